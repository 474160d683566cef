// A window's attributes: the window longs (styles, owner, id, user data), the window procedure,
// the per-window class longs and the window text.
#include "platform/windows/Windows.h"

#include "platform/windows/private/DesktopState.h"
#include "platform/windows/private/WindowLookup.h"

#include <algorithm>
#include <cstring>

namespace vb {

using namespace win;

// Answers questions about a window, and changes it, through fields of its WindowRecord. The
// accessors pass the handle to Lookup, which yields the record and fills in the desktop state;
// without a record they return zero, an empty value or FALSE. Setters whose change shows on screen
// go on to lay out, invalidate or mark the window for presenting, while the others just store the
// value. The 32-bit window-long calls are wrappers around the pointer-sized ones. Setting the text
// is the exception: it travels as a message, so the window's own procedure decides what happens.
LONG_PTR GetWindowLongPtrA(HWND hwnd, int index) {
    DesktopState* s = nullptr;
    WindowRecord* r = Lookup(s, hwnd);
    if (!r) return 0;
    switch (index) {
    case GWL_STYLE: return ToLong(r->style);
    case GWL_EXSTYLE: return ToLong(r->exStyle);
    case GWL_USERDATA: return r->userData;
    case GWL_ID: return r->id;
    case GWL_HWNDPARENT: return static_cast<LONG_PTR>(r->IsChild() ? r->parent : r->owner);
    default: s->lastError = ERROR_INVALID_PARAMETER; return 0;
    }
}

LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
    DesktopState* s = nullptr;
    WindowRecord* r = Lookup(s, hwnd);
    if (!r) return 0;
    // Cleared because 0 is also a valid old value: a caller that gets 0 back tells failure from
    // success by looking at the last error afterwards.
    s->lastError = 0;
    switch (index) {
    case GWL_STYLE: {
        const DWORD old = r->style;
        DWORD next = static_cast<DWORD>(value);
        next = (next & ~WS_CHILD) | (old & WS_CHILD);  // a window does not change between child and top-level
        r->style = next;
        const DWORD frameBits = WS_CAPTION | WS_THICKFRAME | WS_SYSMENU;
        // XOR leaves the bits that differ, so this runs on a real change of visibility. Unlike
        // ShowWindow, this path sends no WM_SHOWWINDOW and hands over neither focus nor
        // activation.
        if ((old ^ next) & WS_VISIBLE) {
            s->restackNeeded = true;
            if (next & WS_VISIBLE) InvalidateWhole(*s, hwnd, true, true);
        }
        // These bits decide which frame parts surround the client area, so the layout has to be
        // worked out again when one of them changes.
        if ((old ^ next) & frameBits) Relayout(*s, hwnd);
        MarkPresent(*s, hwnd);
        return ToLong(old);
    }
    case GWL_EXSTYLE: {
        const DWORD old = r->exStyle;
        DWORD next = static_cast<DWORD>(value);
        next = (next & ~WS_EX_TOPMOST) | (old & WS_EX_TOPMOST);  // topmost changes through SetWindowPos
        r->exStyle = next;
        // Turning the style on or off forgets the key, alpha and flags. A window made layered
        // again therefore counts as not set, and HitWindow passes over it where opacity is
        // supported, until new attributes arrive.
        if ((old ^ next) & WS_EX_LAYERED) r->layered = {};
        if ((old ^ next) & (WS_EX_CLIENTEDGE | WS_EX_TOOLWINDOW | WS_EX_DLGMODALFRAME)) Relayout(*s, hwnd);
        MarkPresent(*s, hwnd);
        return ToLong(old);
    }
    case GWL_USERDATA: {
        const LONG_PTR old = r->userData;
        r->userData = value;
        return old;
    }
    case GWL_ID: {
        const LONG_PTR old = r->id;
        r->id = value;
        return old;
    }
    case GWL_HWNDPARENT: {
        // A child's parent is reported but not changed here.
        if (r->IsChild()) return static_cast<LONG_PTR>(r->parent);
        const HWND old = r->owner;
        const HWND owner = static_cast<HWND>(value);
        // Ownership runs between top-level windows, so the checks and the stored value use the
        // root of the given window. A dead owner is refused, and so is one whose root is hwnd,
        // since a window would then own itself. Owner 0 skips the checks and removes the
        // ownership.
        if (owner && (!s->Live(owner) || InSubtree(*s, hwnd, s->Root(owner)) || s->Root(owner) == hwnd)) {
            s->lastError = ERROR_INVALID_WINDOW_HANDLE;
            return 0;
        }
        r->owner = owner ? s->Root(owner) : 0;
        return static_cast<LONG_PTR>(old);
    }
    default: s->lastError = ERROR_INVALID_PARAMETER; return 0;
    }
}

LONG GetWindowLongA(HWND hwnd, int index) {
    // Keeps the low 32 bits. A style of 0x80000000 (WS_POPUP) comes back as a negative LONG with
    // the same bit pattern.
    return static_cast<LONG>(static_cast<std::uint32_t>(static_cast<std::uintptr_t>(GetWindowLongPtrA(hwnd, index))));
}

LONG SetWindowLongA(HWND hwnd, int index, LONG value) {
    LONG_PTR wide = value;
    // Styles are bit patterns, so they are widened with zeros: WS_POPUP arrives as 0x80000000, not
    // with its sign bit copied upwards. Other values keep their sign, so an id of -1 stays -1.
    if (index == GWL_STYLE || index == GWL_EXSTYLE) wide = static_cast<LONG_PTR>(static_cast<std::uint32_t>(value));
    return static_cast<LONG>(static_cast<std::uint32_t>(static_cast<std::uintptr_t>(SetWindowLongPtrA(hwnd, index, wide))));
}

WNDPROC GetWindowProc(HWND hwnd) {
    DesktopState* s = nullptr;
    WindowRecord* r = Lookup(s, hwnd);
    // An empty result also stands for a window with no procedure of its own; CallWindowProcA
    // accepts it and falls back to DefWindowProcA.
    if (!r || !r->proc) return {};
    return *r->proc;
}

WNDPROC SetWindowProc(HWND hwnd, WNDPROC proc) {
    DesktopState* s = nullptr;
    WindowRecord* r = Lookup(s, hwnd);
    if (!r) return {};
    WNDPROC old = r->proc ? *r->proc : WNDPROC{};
    // A new shared object replaces the pointer instead of overwriting the old function in place,
    // so a holder of the previous pointer can finish running it. The old procedure is returned by
    // value, for the new one to chain to through CallWindowProcA.
    r->proc = proc ? std::make_shared<WNDPROC>(std::move(proc)) : nullptr;
    return old;
}

LRESULT CallWindowProcA(const WNDPROC& proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!proc) return DefWindowProcA(hwnd, message, wParam, lParam);
    return proc(hwnd, message, wParam, lParam);
}

namespace {

// Maps an index to the field that holds it, so the getter and the setter accept the same indices.
// It takes a null record, which lets both pass Lookup's result straight in. The fields belong to
// one window's record, so a change does not reach other windows of the class.
std::uintptr_t* ClassLong(WindowRecord* r, int index) {
    if (!r) return nullptr;
    if (index == GCL_HBRBACKGROUND) return &r->background;
    if (index == GCL_STYLE) return &r->classStyle;
    return nullptr;
}

} // namespace

std::uintptr_t GetClassLongPtrA(HWND hwnd, int index) {
    DesktopState* s = nullptr;
    const std::uintptr_t* value = ClassLong(Lookup(s, hwnd), index);
    return value ? *value : 0;
}

std::uintptr_t SetClassLongPtrA(HWND hwnd, int index, std::uintptr_t value) {
    DesktopState* s = nullptr;
    std::uintptr_t* field = ClassLong(Lookup(s, hwnd), index);
    if (!field) return 0;
    // Stores without repainting; a new background shows when something next fills with it. A
    // returned 0 can be the old value or a failure.
    return std::exchange(*field, value);
}

namespace {

// The size counts the terminator. "Caption" into a buffer of 5 copies min(7, 4) = 4 characters,
// "Capt", adds the zero and returns 4; a size of 1 gives an empty string.
int CopyOut(const std::string& text, char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    const int n = static_cast<int>(std::min<std::size_t>(text.size(), static_cast<std::size_t>(size - 1)));
    std::memcpy(buffer, text.data(), static_cast<std::size_t>(n));
    buffer[n] = '\0';
    return n;
}

} // namespace

int GetClassNameA(HWND hwnd, char* buffer, int size) {
    DesktopState* s = nullptr;
    WindowRecord* r = Lookup(s, hwnd);
    return r ? CopyOut(r->className, buffer, size) : 0;
}

BOOL SetWindowTextA(HWND hwnd, const char* text) {
    // A null text is sent as an empty string, so handlers of WM_SETTEXT receive a valid pointer
    // from here. The result is TRUE when the procedure answers with a nonzero value.
    return IsWindow(hwnd) && SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE
                                                                                                            : FALSE;
}

BOOL SetWindowCaptionIcon(HWND hwnd, const Surface& picture, const std::vector<std::uint8_t>& alpha) {
    DesktopState* s = nullptr;
    WindowRecord* r = Lookup(s, hwnd);
    if (!r) return FALSE;
    const std::size_t pixels = static_cast<std::size_t>(picture.Width()) * static_cast<std::size_t>(picture.Height());
    r->captionIcon = picture;
    // The alpha is kept when it has one byte per pixel, 256 for a 16 by 16 picture. With any other
    // length the picture is stored without it.
    r->captionIconAlpha = alpha.size() == pixels ? alpha : std::vector<std::uint8_t>{};
    RedrawWindow(hwnd, nullptr, 0, RDW_FRAME | RDW_INVALIDATE);
    return TRUE;
}

BOOL SetWindowIcons(HWND hwnd, std::vector<NativeIconImage> images) {
    DesktopState* s = nullptr;
    WindowRecord* r = Lookup(s, hwnd);
    if (!r) return FALSE;
    // Drops images whose pixel count does not match their size. The signs are tested first, so a
    // negative side is not turned into a huge unsigned one by the casts.
    std::erase_if(images, [](const NativeIconImage& i) {
        return i.width <= 0 || i.height <= 0 || i.argb.size() != static_cast<std::size_t>(i.width) * static_cast<std::size_t>(i.height);
    });
    // Shared and const, so a holder of the old set is unaffected by the replacement. If no usable
    // image is left, the window's icons are cleared.
    r->icons = images.empty() ? nullptr : std::make_shared<const std::vector<NativeIconImage>>(std::move(images));
    return TRUE;
}

int GetWindowTextA(HWND hwnd, char* buffer, int size) {
    DesktopState* s = nullptr;
    WindowRecord* r = Lookup(s, hwnd);
    return r ? CopyOut(r->text, buffer, size) : 0;
}

int GetWindowTextLengthA(HWND hwnd) {
    DesktopState* s = nullptr;
    WindowRecord* r = Lookup(s, hwnd);
    // Excludes the terminator, so a buffer for GetWindowTextA needs one character more.
    return r ? static_cast<int>(r->text.size()) : 0;
}

std::string GetWindowTextString(HWND hwnd) {
    DesktopState* s = nullptr;
    WindowRecord* r = Lookup(s, hwnd);
    return r ? r->text : std::string();
}

} // namespace vb
