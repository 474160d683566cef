// The window table: creation and destruction, z-order, visibility and activation hand-over,
// the relations between windows, and the last error.
#include "platform/windows/Windows.h"

#include "platform/core/Exceptions.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/SurfaceDC.h"
#include "platform/windows/Monitors.h"
#include "platform/windows/SystemMetrics.h"
#include "platform/windows/private/DesktopState.h"
#include "platform/windows/private/WindowLookup.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <utility>

namespace vb {

using namespace win;

namespace {

// Keeps the set of windows and runs their life from creation through ordering, showing and
// activation to destruction. Records sit in numbered slots, and a handle combines the slot with a
// use count, so Find can reject a handle whose window is gone. Order is held in vectors with the
// topmost window at the back: one for top-level windows and one in each parent for its children.
// CreateWindowExA links a record in before it sends the creation messages, and DestroyWindow sends
// the farewell messages before it frees anything. Window procedures run in between and may destroy
// windows, so records are looked up again by handle after messages.
constexpr std::int32_t kMaxCoordinate = 1 << 24;

int ClampSide(int v) { return std::clamp(v, 0, kMaxWindowSide); }
// 1 << 24 is 16777216, so a position of 40000000 becomes 16777216, which leaves plenty of 32-bit
// range for adding offsets.
int ClampCoordinate(int v) { return std::clamp(v, -kMaxCoordinate, kMaxCoordinate); }

bool IsTopmost(const WindowRecord& r) { return (r.exStyle & WS_EX_TOPMOST) != 0; }

// The sibling list a window lives in.
std::vector<HWND>& Siblings(DesktopState& s, WindowRecord& r) {
    // A child whose parent cannot be found falls through to the top-level list.
    if (r.IsChild()) {
        if (WindowRecord* p = s.Find(r.parent)) return p->children;
    }
    return s.zorder;
}

// Takes a window out of a sibling list, looking from the top: windows mostly leave from there
// (the last made, the one just raised, children freed top first).
void RemoveFrom(DesktopState& s, std::vector<HWND>& list, HWND h) {
    const auto at = std::find(list.rbegin(), list.rend(), h);
    if (at == list.rend()) return;
    // A reverse iterator's base is one element further on, hence the next. In [A, B, C] with h =
    // B, at.base() refers to C and std::next(at).base() to B.
    list.erase(std::next(at).base());
    s.TreeChanged();
}

// Puts a window at the top of its band (topmost windows above the others) and its owned windows
// above it.
void PlaceTop(DesktopState& s, HWND hwnd, int depth = 0) {
    WindowRecord* r = s.Find(hwnd);
    // The depth limit ends the recursion if owners form a loop.
    if (!r || depth > 64) return;
    std::vector<HWND>& list = Siblings(s, *r);
    // Children have no bands, and topmost windows form the highest one, so both go to the very end
    // of the list.
    if (r->IsChild() || IsTopmost(*r)) {
        // Already at the top: nothing moves.
        if (list.empty() || list.back() != hwnd) {
            RemoveFrom(s, list, hwnd);
            list.push_back(hwnd);
            s.TreeChanged();
        }
    } else {
        RemoveFrom(s, list, hwnd);
        // An ordinary window goes just under the first topmost one. Raising A in [A, B, T], with T
        // topmost, gives [B, A, T].
        auto firstTopmost = std::find_if(list.begin(), list.end(), [&](HWND h) {
            WindowRecord* o = s.Find(h);
            return o && IsTopmost(*o);
        });
        list.insert(firstTopmost, hwnd);
        s.TreeChanged();
    }
    if (!r->IsChild()) {
        // Collected first, because each PlaceTop below reorders the list being read. They are
        // gathered and raised from bottom to top, so among themselves they keep their order.
        std::vector<HWND> owned;
        for (HWND h : s.zorder) {
            WindowRecord* o = s.Find(h);
            if (o && o->owner == hwnd) owned.push_back(h);
        }
        for (HWND h : owned) PlaceTop(s, h, depth + 1);
        s.restackNeeded = true;
    }
}

void PlaceBottom(DesktopState& s, HWND hwnd) {
    WindowRecord* r = s.Find(hwnd);
    if (!r) return;
    std::vector<HWND>& list = Siblings(s, *r);
    RemoveFrom(s, list, hwnd);
    // At the bottom it lies under ordinary windows, so it must not stay topmost: PlaceTop relies
    // on the topmost windows sitting together at the end.
    if (!r->IsChild()) r->exStyle &= ~WS_EX_TOPMOST;
    list.insert(list.begin(), hwnd);
    s.TreeChanged();
    s.restackNeeded = true;
}

// Puts hwnd directly below after.
void PlaceBelow(DesktopState& s, HWND hwnd, HWND after) {
    WindowRecord* r = s.Find(hwnd);
    WindowRecord* a = s.Find(after);
    // Windows in different sibling lists have no order between them, so the request is ignored.
    if (!r || !a || a == r || &Siblings(s, *a) != &Siblings(s, *r)) return;
    std::vector<HWND>& list = Siblings(s, *r);
    RemoveFrom(s, list, hwnd);
    // The window joins the band of its new neighbour, which keeps the topmost windows together.
    if (!r->IsChild()) {
        if (IsTopmost(*a))
            r->exStyle |= WS_EX_TOPMOST;
        else
            r->exStyle &= ~WS_EX_TOPMOST;
    }
    // Searched after the removal, which may have shifted positions. Putting C below B in [A, B, C]
    // leaves [A, B] first, and inserting before B gives [A, C, B].
    auto it = std::find(list.begin(), list.end(), after);
    list.insert(it, hwnd);
    s.TreeChanged();
    s.restackNeeded = true;
}

// A background from 1 to COLOR_COUNT is a system colour index plus one; another nonzero value is
// tried as a brush handle. Zero, or a handle that yields no LOGBRUSH, gives the button face
// colour.
Pixel BackgroundPixel(const WindowRecord& r) {
    if (r.background > 0 && r.background <= COLOR_COUNT)
        return ColorToPixel(GetSysColor(static_cast<std::uint32_t>(r.background - 1)));
    LOGBRUSH lb{};
    if (r.background && GetObjectA(r.background, sizeof lb, &lb) == sizeof lb) return ColorToPixel(ColorToRGB(lb.lbColor));
    return ColorToPixel(GetSysColor(COLOR_BTNFACE));
}

// A menu window's surface, in the storage of one that went when one holds enough pixels (the
// smallest such), filled as any new window's is.
Surface MenuSurface(DesktopState& s, const WindowRecord& r) {
    const auto needed = static_cast<std::size_t>(r.rect.Width()) * static_cast<std::size_t>(r.rect.Height());
    auto best = s.spareSurfaces.end();
    // With spare capacities of 5000 and 12000 pixels and 4000 needed, the 5000 one is taken and
    // the larger stays for a bigger menu.
    for (auto it = s.spareSurfaces.begin(); it != s.spareSurfaces.end(); ++it)
        if (it->capacity() >= needed && (best == s.spareSurfaces.end() || it->capacity() < best->capacity())) best = it;
    if (best == s.spareSurfaces.end()) return Surface(r.rect.Width(), r.rect.Height(), BackgroundPixel(r));
    // The storage is moved out first, because erasing the entry would free it.
    std::vector<Pixel> storage = std::move(*best);
    s.spareSurfaces.erase(best);
    return Surface(r.rect.Width(), r.rect.Height(), BackgroundPixel(r), std::move(storage));
}

HWND ActivateWindow(DesktopState& s, HWND hwnd, WPARAM how);

// Gives the activation to another window when hwnd stops being able to hold it.
void ActivateNext(DesktopState& s, HWND leaving) {
    // The owner is preferred if it can be active, then the highest other window that can. If there
    // is none, next stays 0 and that is what SetActiveWindow receives.
    HWND next = 0;
    if (WindowRecord* r = s.Find(leaving)) {
        if (WindowRecord* o = s.Find(r->owner); o && s.Activatable(*o)) next = o->handle;
    }
    if (!next) {
        for (auto it = s.zorder.rbegin(); it != s.zorder.rend(); ++it) {
            WindowRecord* o = s.Find(*it);
            if (*it != leaving && o && s.Activatable(*o)) {
                next = *it;
                break;
            }
        }
    }
    ActivateWindow(s, next, WA_ACTIVE);
}

HWND ActivateWindow(DesktopState&, HWND hwnd, WPARAM) { return SetActiveWindow(hwnd); }

// Sends a message during destruction; a procedure that throws does not stop the tear-down, and
// the first exception is raised again once the windows are gone.
void SendDuringDestroy(HWND hwnd, UINT message, std::exception_ptr& error) {
    try {
        SendMessageA(hwnd, message, 0, 0);
    } catch (...) {
        if (!error) error = std::current_exception();
    }
}

// Sends WM_DESTROY to a window and then to its children.
void SendDestroy(DesktopState& s, HWND hwnd, std::exception_ptr& error) {
    SendDuringDestroy(hwnd, WM_DESTROY, error);
    WindowRecord* r = s.Find(hwnd);
    // By index rather than over a copy: destroying allocates nothing, so that it also works
    // when memory has run out.
    for (std::size_t i = 0;; ++i) {
        // Looked up on each round, since a handler may have freed the window or changed its list
        // of children.
        r = s.Find(hwnd);
        if (!r || i >= r->children.size()) return;
        const HWND c = r->children[i];
        if (WindowRecord* cr = s.Find(c)) {
            // Set before the message goes out, so a handler that calls DestroyWindow on this child
            // gets FALSE and does not start a second tear-down.
            cr->destroying = true;
            SendDestroy(s, c, error);
        }
    }
}

// Frees a window and its children, children first, with WM_NCDESTROY on the way.
void FreeWindow(DesktopState& s, HWND hwnd, std::exception_ptr& error) {
    WindowRecord* r = s.Find(hwnd);
    if (!r) return;
    // Each child freed leaves the list, so the last one left is the next: the top one first, and
    // no list moves up behind it.
    while ((r = s.Find(hwnd)) && !r->children.empty()) {
        // The recursive call unlinks the child from this list. A handle without a record has
        // nothing to unlink it, so it is popped directly, or the loop would not advance.
        const HWND c = r->children.back();
        if (s.Find(c))
            FreeWindow(s, c, error);
        else
            r->children.pop_back();
    }
    // Sent once the children are gone but while the window's own record still exists, so the
    // handler can still read its attributes.
    SendDuringDestroy(hwnd, WM_NCDESTROY, error);
    r = s.Find(hwnd);
    if (!r) return;
    // A timer left behind would still carry the handle of a window that no longer exists.
    s.timers.erase(std::remove_if(s.timers.begin(), s.timers.end(), [&](const Timer& t) { return t.hwnd == hwnd; }),
                   s.timers.end());
    // The window has owned this handle since SetWindowRgn accepted it.
    if (r->regionHandle) DeleteObject(r->regionHandle);
    r->regionHandle = 0;
    // Contexts still held outside point at this record's surface, so they are detached before its
    // storage is taken or freed.
    s.DetachDcs(hwnd);
    if (r->native) s.backend->DestroyNativeWindow(r->native);
    // The references to the window are cleared directly, without messages; DestroyWindow has
    // already done the polite hand-over for the window it was called on.
    if (s.capture == hwnd) s.capture = 0;
    if (s.focus == hwnd) s.focus = 0;
    if (s.active == hwnd) s.active = 0;
    if (s.moving == hwnd) s.moving = 0;
    if (r->IsChild()) {
        if (WindowRecord* p = s.Find(r->parent)) RemoveFrom(s, p->children, hwnd);
    } else {
        RemoveFrom(s, s.zorder, hwnd);
        s.restackNeeded = true;
    }
    s.TreeChanged();
    // Both limits bound the memory kept for later menus: the number of spare buffers and the
    // pixels in each. The product is made in 64 bits so that it cannot wrap.
    if (r->menuWindow && s.spareSurfaces.size() < DesktopState::kSpareSurfaces &&
        r->surface.Width() * std::int64_t{r->surface.Height()} <= DesktopState::kSpareSurfacePixels)
        s.spareSurfaces.push_back(r->surface.ReleaseStorage());
    // Must come last, as the record r points to is gone afterwards.
    s.RemoveWindow(hwnd);
}

} // namespace

// ---- DesktopState helpers --------------------------------------------------------------------

WindowRecord* DesktopState::Find(HWND hwnd) {
    // The low kSlotBits bits of a handle hold the slot number plus kFirstHandle, and the bits
    // above them hold the slot's use count.
    constexpr HWND lowMask = (HWND{1} << kSlotBits) - 1;
    const HWND low = hwnd & lowMask;
    if (low < kFirstHandle) return nullptr;
    const std::size_t slot = low - kFirstHandle;
    if (slot >= slots.size()) return nullptr;
    WindowRecord* r = slots[slot].record.get();
    // The whole handle is compared. A handle to an earlier window in the same slot has the same
    // low bits but another use count, so it does not match.
    return r && r->handle == hwnd ? r : nullptr;
}

WindowRecord* DesktopState::AddWindow(std::unique_ptr<WindowRecord> record) {
    if (freeSlots.empty()) {
        if (slots.size() >= kMaxWindows) return nullptr;
        // Room first, so that a failure changes nothing and freeing a window never allocates.
        const std::size_t room = std::max<std::size_t>(16, slots.size() * 2);
        // With 16 slots used and a capacity of 16, room is 32 and both vectors grow to at least
        // that, so the next sixteen windows need no more table space.
        if (slots.capacity() == slots.size()) slots.reserve(room);
        if (freeSlots.capacity() <= slots.size()) freeSlots.reserve(std::max(room, slots.capacity()));
        slots.emplace_back();
        freeSlots.push_back(static_cast<std::uint32_t>(slots.size() - 1));
    }
    // The slot freed last is used first.
    const std::size_t slot = freeSlots.back();
    freeSlots.pop_back();
    Slot& place = slots[slot];
    // The use count goes into the handle and is then raised, so the next window in this slot gets
    // a different handle.
    record->handle = kFirstHandle + slot + (static_cast<HWND>(place.uses) << kSlotBits);
    ++place.uses;
    place.record = std::move(record);
    ++windowCount;
    TreeChanged();
    return place.record.get();
}

void DesktopState::RemoveWindow(HWND hwnd) {
    if (!Find(hwnd)) return;
    const std::size_t slot = (hwnd & ((HWND{1} << kSlotBits) - 1)) - kFirstHandle;
    // The slot is free before the record goes, so that a window made while it goes (by a
    // destructor) finds the table as it should be. Freeing allocates nothing: the free list has
    // room for every slot.
    std::unique_ptr<WindowRecord> record = std::move(slots[slot].record);
    // Everything is in order before record leaves scope at the end of the function, which is when
    // the window's data is destroyed.
    freeSlots.push_back(static_cast<std::uint32_t>(slot));
    --windowCount;
    TreeChanged();
}

WindowRecord* DesktopState::Live(HWND hwnd) {
    WindowRecord* r = Find(hwnd);
    // Leaves out windows already being destroyed, which Find still returns until they are freed.
    return r && !r->destroying ? r : nullptr;
}

TPoint DesktopState::ScreenOrigin(const WindowRecord& r) {
    TPoint p = r.rect.TopLeft();
    const WindowRecord* c = &r;
    // A child's rect is relative to its parent's client area, so each step adds the parent's
    // position and client offset. A child at (10, 20) in a window at (100, 50) with its client
    // area at (4, 23) is at (114, 93). The depth limit guards against a loop of parents.
    for (int depth = 0; c->IsChild() && depth < 256; ++depth) {
        WindowRecord* parent = Find(c->parent);
        if (!parent) break;
        p.X = Clamp32(std::int64_t{p.X} + parent->rect.Left + parent->nc.client.Left);
        p.Y = Clamp32(std::int64_t{p.Y} + parent->rect.Top + parent->nc.client.Top);
        c = parent;
    }
    return p;
}

TRect DesktopState::ScreenRect(const WindowRecord& r) {
    const TPoint o = ScreenOrigin(r);
    return Bounds(o.X, o.Y, r.rect.Width(), r.rect.Height());
}

bool DesktopState::Visible(const WindowRecord& r) {
    const WindowRecord* c = &r;
    // The window and each ancestor up to the top-level one must have WS_VISIBLE. A missing parent
    // or a chain beyond the limit counts as hidden.
    for (int depth = 0; depth < 256; ++depth) {
        if ((c->style & WS_VISIBLE) == 0) return false;
        if (!c->IsChild()) return true;
        c = Find(c->parent);
        if (!c) return false;
    }
    return false;
}

bool DesktopState::Activatable(const WindowRecord& r) {
    return !r.IsChild() && !r.desktopWindow && !r.menuWindow && !r.destroying && (r.exStyle & WS_EX_NOACTIVATE) == 0 &&
           Visible(r) && Enabled(r);
}

bool DesktopState::Enabled(const WindowRecord& r) {
    const WindowRecord* c = &r;
    // Disabling an ancestor disables everything inside it. IsWindowEnabled differs, as it reads
    // the window's own bit alone.
    for (int depth = 0; depth < 256; ++depth) {
        if ((c->style & WS_DISABLED) != 0) return false;
        if (!c->IsChild()) return true;
        c = Find(c->parent);
        if (!c) return false;
    }
    return false;
}

// Climbs parents, not owners, so an owned dialog is its own root. A dead handle or a broken chain
// gives 0.
HWND DesktopState::Root(HWND hwnd) {
    for (int depth = 0; depth < 256; ++depth) {
        WindowRecord* r = Find(hwnd);
        if (!r) return 0;
        if (!r->IsChild()) return hwnd;
        hwnd = r->parent;
    }
    return 0;
}

namespace win {

// A window counts as part of its own subtree. Owned windows do not, because the climb stops at a
// top-level window.
bool InSubtree(DesktopState& s, HWND root, HWND h) {
    for (int depth = 0; h && depth < 256; ++depth) {
        if (h == root) return true;
        WindowRecord* r = s.Find(h);
        if (!r || !r->IsChild()) return false;
        h = r->parent;
    }
    return false;
}

void DestroyAll(DesktopState& s) {
    // Handlers may create windows while others go, and DestroyWindow may decline one, so the
    // number of rounds is limited.
    for (int guard = 0; guard < 100000 && !s.zorder.empty(); ++guard) DestroyWindow(s.zorder.back());
    // Contexts that nobody released, screen ones included, are deleted once the windows are gone.
    for (auto& [dc, rec] : s.dcs) DeleteSurfaceDC(dc);
    s.dcs.clear();
    s.timers.clear();
}

} // namespace win

DesktopState* win::State() {
    // Null while no desktop is current; callers then answer as if there were no windows.
    Desktop* d = Desktop::Current();
    return d ? &d->State() : nullptr;
}

// ---- Errors ----------------------------------------------------------------------------------

DWORD GetLastError() {
    DesktopState* s = State();
    return s ? s->lastError : 0;
}

void SetLastError(DWORD error) {
    if (DesktopState* s = State()) s->lastError = error;
}

// ---- Creation and destruction ----------------------------------------------------------------

HWND CreateWindowExA(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, WNDPROC proc,
                     void* createParams) {
    DesktopState* s = State();
    if (!s) return 0;
    const bool child = (style & WS_CHILD) != 0;
    HWND owner = 0;
    if (child) {
        // A child needs a live parent other than the desktop.
        WindowRecord* p = s->Live(parent);
        if (!p || p->desktopWindow) {
            s->lastError = ERROR_INVALID_WINDOW_HANDLE;
            return 0;
        }
    } else if (parent) {
        WindowRecord* p = s->Live(parent);
        if (!p) {
            s->lastError = ERROR_INVALID_WINDOW_HANDLE;
            return 0;
        }
        // A child given as owner is replaced by its top-level window, and the desktop means no
        // owner. The parent is then cleared, as a top-level window has none.
        owner = p->desktopWindow ? 0 : s->Root(parent);
        parent = 0;
        // Owned windows stay above their owner, so the windows of a topmost owner are topmost too.
        if (WindowRecord* o = s->Find(owner); o && (o->exStyle & WS_EX_TOPMOST)) exStyle |= WS_EX_TOPMOST;
    }
    if (x == CW_USEDEFAULT) x = 0;
    if (y == CW_USEDEFAULT) y = 0;
    if (width == CW_USEDEFAULT) width = child ? 0 : 640;
    if (height == CW_USEDEFAULT) height = child ? 0 : 480;

    auto rec = std::make_unique<WindowRecord>();
    WindowRecord& r = *rec;
    r.className = className ? className : "";
    r.text = windowName ? windowName : "";
    r.parent = child ? parent : 0;
    r.owner = owner;
    // Visibility is held back until the creation messages have been answered; ShowWindow at the
    // end sets the bit along with its messages and activation.
    r.style = style & ~WS_VISIBLE;
    r.exStyle = exStyle;
    r.menuWindow = r.className == kMenuWindowClass;
    r.background = r.menuWindow ? COLOR_MENU + 1 : COLOR_BTNFACE + 1;
    r.rect = Bounds(ClampCoordinate(x), ClampCoordinate(y), ClampSide(width), ClampSide(height));
    // For a child, the menu argument carries its id.
    r.id = child ? static_cast<LONG_PTR>(menu) : 0;
    if (proc) r.proc = std::make_shared<WNDPROC>(std::move(proc));
    r.surface = r.menuWindow ? MenuSurface(*s, r) : Surface(r.rect.Width(), r.rect.Height(), BackgroundPixel(r));
    // The move transfers the pointer and not the record, so r stays valid on success. On failure
    // the record is already gone, and r must not be touched.
    if (!s->AddWindow(std::move(rec))) {
        s->lastError = ERROR_NOT_ENOUGH_MEMORY;
        return 0;
    }
    const HWND h = r.handle;
    if (child) {
        try {
            // Growing the list may throw. The record is then taken out again, so that no window
            // stays in the table without being in its parent's list.
            s->Find(parent)->children.push_back(h);
        } catch (...) {
            s->RemoveWindow(h);
            throw;
        }
    } else {
        PlaceTop(*s, h);
    }
    s->Find(h)->nc = ComputeLayout(*s, h);
    if (!child) {
        WindowRecord* w = s->Find(h);
        NativeWindowState ns;
        ns.window = h;
        // A menu window is a menu from the start, so a backend can give it a menu's native window.
        if (w->menuWindow && !w->desktopWindow) ns.role = WindowRole::PopupMenu;
        ns.rect = w->rect;
        ns.topmost = IsTopmost(*w);
        // Top-level windows get a native window; children reach the screen through their root.
        w->native = s->backend->CreateNativeWindow(ns);
    }

    // A procedure that throws while the window is being made leaves no half-made window behind.
    struct CreationGuard {
        HWND window;
        bool done = false;
        // Covers the early returns below as well as exceptions: a refused WM_NCCREATE or WM_CREATE
        // also destroys the window. Errors are swallowed, since one leaving a destructor during
        // unwinding would end the program.
        ~CreationGuard() {
            if (done) return;
            try {
                DestroyWindow(window);
            } catch (...) {
                // the creation error is the one the caller sees
            }
        }
    } guard{h};

    CREATESTRUCTA cs;
    cs.lpCreateParams = createParams;
    cs.hInstance = instance;
    cs.hMenu = menu;
    cs.hwndParent = child ? parent : owner;
    cs.cx = s->Find(h)->rect.Width();
    cs.cy = s->Find(h)->rect.Height();
    cs.x = s->Find(h)->rect.Left;
    cs.y = s->Find(h)->rect.Top;
    // The caller's style goes in with WS_VISIBLE intact, although the record does not have that
    // bit yet.
    cs.style = ToLong(style);
    cs.lpszName = windowName;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;
    // Zero from WM_NCCREATE or -1 from WM_CREATE refuses the window. The handler may also have
    // destroyed it, hence the second test.
    if (SendMessageA(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) == 0 || !s->Live(h)) return 0;
    if (SendMessageA(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1 || !s->Live(h)) return 0;
    {
        WindowRecord* w = s->Find(h);
        // Size and origin are read before either message is sent, so a WM_SIZE handler that moves
        // or destroys the window does not disturb the values for WM_MOVE.
        const TSize client{w->nc.client.Width(), w->nc.client.Height()};
        const TPoint origin{w->rect.Left + w->nc.client.Left, w->rect.Top + w->nc.client.Top};
        SendMessageA(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.cx, client.cy));
        if (s->Live(h)) SendMessageA(h, WM_MOVE, 0, MAKELPARAM(origin.X, origin.Y));
    }
    if (!s->Live(h)) return 0;
    // From here on the window is complete, and an exception while showing it no longer destroys
    // it.
    guard.done = true;
    InvalidateWhole(*s, h, true, true);
    if (style & WS_VISIBLE) ShowWindow(h, SW_SHOW);
    return s->Live(h) ? h : 0;
}

BOOL DestroyWindow(HWND hwnd) {
    DesktopState* s = nullptr;
    WindowRecord* r = Lookup(s, hwnd);
    // The flag makes a nested call from a handler return FALSE, and the desktop window cannot be
    // destroyed this way.
    if (!r || r->destroying || r->desktopWindow) return FALSE;
    r->destroying = true;

    // Owned windows go first, the topmost first. A window is freed whatever fails on the way
    // (a handler, or memory running out), and the first error is raised after.
    std::exception_ptr error;
    try {
        // The search starts again from the top each round, because each destruction changes the
        // list. It stops if a call returns FALSE, since the same window might otherwise be picked
        // forever.
        for (;;) {
            HWND next = 0;
            for (auto it = s->zorder.rbegin(); it != s->zorder.rend() && !next; ++it) {
                const WindowRecord* o = s->Find(*it);
                if (o && o->owner == hwnd && !o->destroying) next = *it;
            }
            if (!next || !DestroyWindow(next)) break;
        }
    } catch (...) {
        error = std::current_exception();
    }

    // Handlers of the owned windows have run, so the old pointer cannot be relied on.
    r = s->Find(hwnd);
    if (!r) {
        if (error) std::rethrow_exception(error);
        return TRUE;
    }
    try {
        const bool wasVisible = s->Visible(*r);
        if (s->capture && InSubtree(*s, hwnd, s->capture)) ReleaseCapture();
        if (s->focus && InSubtree(*s, hwnd, s->focus)) {
            const HWND f = s->focus;
            // Cleared before the message, so a handler that asks for the focus no longer finds it
            // on the window that is leaving.
            s->focus = 0;
            SendMessageA(f, WM_KILLFOCUS, 0, 0);
        }
        // The destroying flag already keeps this window from being chosen as its own successor.
        if (s->active == hwnd) ActivateNext(*s, hwnd);
        if (wasVisible) MarkPresent(*s, hwnd);
    } catch (...) {
        if (!error) error = std::current_exception();
    }
    // Outside the try block, so the window is hidden even when a handler above has thrown.
    if (WindowRecord* w = s->Find(hwnd)) w->style &= ~WS_VISIBLE;

    // For a parent P with a child C the order is WM_DESTROY to P, then to C, and WM_NCDESTROY to
    // C, then to P. Both passes collect the first exception in error instead of stopping.
    SendDestroy(*s, hwnd, error);
    FreeWindow(*s, hwnd, error);
    if (error) std::rethrow_exception(error);
    return TRUE;
}

BOOL IsWindow(HWND hwnd) {
    DesktopState* s = State();
    // True also while a window is being destroyed, until its record is removed.
    return s && s->Find(hwnd) ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd) {
    DesktopState* s = State();
    WindowRecord* r = s ? s->Find(hwnd) : nullptr;
    return r && s->Visible(*r) ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
    DesktopState* s = State();
    WindowRecord* r = s ? s->Find(hwnd) : nullptr;
    return r && (r->style & WS_DISABLED) == 0 ? TRUE : FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    DesktopState* s = nullptr;
    WindowRecord* r = Lookup(s, hwnd);
    if (!r) return FALSE;
    const BOOL wasDisabled = (r->style & WS_DISABLED) ? TRUE : FALSE;
    // The window is already in the requested state, so nothing changes and no WM_ENABLE is sent.
    // The return value tells whether it was disabled before the call.
    if (enable == !wasDisabled) return wasDisabled;
    if (enable) {
        r->style &= ~WS_DISABLED;
    } else {
        r->style |= WS_DISABLED;
        // A disabled window must not keep the input, so focus and capture are taken from it and
        // from its children before WM_ENABLE goes out.
        if (s->focus && InSubtree(*s, hwnd, s->focus)) SetFocus(0);
        if (s->capture && InSubtree(*s, hwnd, s->capture)) ReleaseCapture();
    }
    SendMessageA(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled;
}

namespace {

bool Minimizes(int command) {
    return command == SW_MINIMIZE || command == SW_SHOWMINIMIZED || command == SW_SHOWMINNOACTIVE;
}

TRect WorkArea() {
    TRect work{};
    // If the work area is unavailable or has no width, the full screen size is used instead.
    if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0) || work.Width() <= 0)
        work = Rect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    return work;
}

// Moves the window to `rect` and reports its show state by WM_SIZE, also when the size stayed.
void PlaceForState(DesktopState& s, HWND hwnd, const TRect& rect) {
    WindowRecord* r = s.Live(hwnd);
    if (!r) return;
    const bool sized = rect.Width() != r->rect.Width() || rect.Height() != r->rect.Height();
    const TSize before{r->nc.client.Width(), r->nc.client.Height()};
    SetWindowPos(hwnd, 0, rect.Left, rect.Top, rect.Width(), rect.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    r = s.Live(hwnd);
    if (!r) return;
    const TSize after{r->nc.client.Width(), r->nc.client.Height()};
    // A state change must be reported even when the size is the same, for example when a window
    // already fills the work area. It is sent here if the outer size or the client size stayed as
    // it was.
    if (!sized || before == after) SendMessageA(hwnd, WM_SIZE, SizeKind(*r), MAKELPARAM(after.cx, after.cy));
}

void ReportState(DesktopState& s, HWND hwnd) {
    if (WindowRecord* r = s.Live(hwnd))
        SendMessageA(hwnd, WM_SIZE, SizeKind(*r), MAKELPARAM(r->nc.client.Width(), r->nc.client.Height()));
}

}  // namespace

static BOOL ShowVisibility(HWND hwnd, int command) {
    DesktopState* s = nullptr;
    WindowRecord* r = Lookup(s, hwnd);
    if (!r || r->destroying || r->desktopWindow) return FALSE;
    const BOOL wasVisible = (r->style & WS_VISIBLE) ? TRUE : FALSE;
    const bool show = !(command == SW_HIDE || command == SW_MINIMIZE || command == SW_SHOWMINIMIZED ||
                        command == SW_SHOWMINNOACTIVE);
    // SW_SHOWNA and SW_SHOWNOACTIVATE show the window but leave the activation where it is.
    const bool activate = show && command != SW_SHOWNA && command != SW_SHOWNOACTIVATE;
    if (show != static_cast<bool>(wasVisible)) {
        // Sent before the style bit changes, so a handler still sees the old state. It may destroy
        // the window, hence the new lookup.
        SendMessageA(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
        r = s->Live(hwnd);
        if (!r) return wasVisible;
        if (show) {
            r->style |= WS_VISIBLE;
            InvalidateWhole(*s, hwnd, true, true);
        } else {
            // The bit goes first, so the capture, focus and activation steps below already see the
            // window as hidden.
            r->style &= ~WS_VISIBLE;
            MarkPresent(*s, hwnd);
            if (s->capture && InSubtree(*s, hwnd, s->capture)) ReleaseCapture();
            if (s->focus && InSubtree(*s, hwnd, s->focus)) SetFocus(0);
            if (s->active == hwnd) ActivateNext(*s, hwnd);
        }
        s->restackNeeded = true;
    }
    r = s->Live(hwnd);
    // Reached also when the window was visible before, so showing it again can still activate it.
    if (r && activate && s->Activatable(*r)) ActivateWindow(*s, hwnd, WA_ACTIVE);
    return wasVisible;
}

BOOL ShowWindow(HWND hwnd, int command) {
    DesktopState* s = nullptr;
    WindowRecord* r = Lookup(s, hwnd);
    if (!r || r->destroying || r->desktopWindow) return FALSE;
    if (r->IsChild()) return ShowVisibility(hwnd, command);
    const BOOL wasVisible = (r->style & WS_VISIBLE) ? TRUE : FALSE;
    if (Minimizes(command)) {
        if (!r->iconic) {
            // The normal rectangle is saved when leaving the normal state. A maximised window
            // saved it earlier, and its present rect must not overwrite that.
            if (!r->zoomed) r->normalRect = r->rect;
            r->iconic = true;
            ShowVisibility(hwnd, command);
            // The rect is not changed by minimising; the state is told through WM_SIZE alone.
            ReportState(*s, hwnd);
        }
        return wasVisible;
    }
    if (command == SW_MAXIMIZE) {
        if (!r->iconic && !r->zoomed) r->normalRect = r->rect;
        // Maximising again does not move the window or repeat WM_SIZE, though it is still shown
        // and activated.
        const bool changed = r->iconic || !r->zoomed;
        r->iconic = false;
        r->zoomed = true;
        if (changed) PlaceForState(*s, hwnd, WorkArea());
        if (s->Live(hwnd)) ShowVisibility(hwnd, command);
        return wasVisible;
    }
    // Hiding keeps iconic and zoomed, so the window comes back from its earlier state.
    if (command == SW_HIDE) return ShowVisibility(hwnd, command);
    if (r->iconic) {
        // Any showing brings a minimised window back; SW_RESTORE and SW_SHOWNORMAL also end a
        // maximised state it had before.
        r->iconic = false;
        // A window that was maximised and then minimised returns maximised with SW_SHOW, but goes
        // back to normalRect with SW_RESTORE.
        const bool unzoom = r->zoomed && (command == SW_RESTORE || command == SW_SHOWNORMAL);
        if (unzoom) r->zoomed = false;
        ShowVisibility(hwnd, command);
        if (unzoom)
            PlaceForState(*s, hwnd, r->normalRect);
        else
            ReportState(*s, hwnd);
        return wasVisible;
    }
    if (r->zoomed && (command == SW_RESTORE || command == SW_SHOWNORMAL)) {
        r->zoomed = false;
        PlaceForState(*s, hwnd, r->normalRect);
    }
    if (s->Live(hwnd)) ShowVisibility(hwnd, command);
    return wasVisible;
}

BOOL IsIconic(HWND hwnd) {
    DesktopState* s = nullptr;
    const WindowRecord* r = Lookup(s, hwnd);
    return r && r->iconic ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd) {
    DesktopState* s = nullptr;
    const WindowRecord* r = Lookup(s, hwnd);
    // zoomed stays set beneath a minimised window to remember what to return to, so iconic has to
    // be ruled out here.
    return r && r->zoomed && !r->iconic ? TRUE : FALSE;
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement) {
    DesktopState* s = nullptr;
    const WindowRecord* r = Lookup(s, hwnd);
    if (!r) return FALSE;
    if (!placement) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *placement = WINDOWPLACEMENT{};
    placement->showCmd = r->iconic ? SW_SHOWMINIMIZED : r->zoomed ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    // normalRect is read in the two special states alone; in the normal state the current rect is
    // the normal one.
    placement->rcNormalPosition = (r->iconic || r->zoomed) ? r->normalRect : r->rect;
    return TRUE;
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    DesktopState* s = nullptr;
    WindowRecord* r = Lookup(s, hwnd);
    if (!r || r->destroying || r->desktopWindow) return FALSE;
    TRect rect = r->rect;
    // Position and size are settled separately, so each flag keeps its half of the old rectangle.
    if (!(flags & SWP_NOMOVE)) rect = Bounds(ClampCoordinate(x), ClampCoordinate(y), rect.Width(), rect.Height());
    if (!(flags & SWP_NOSIZE)) rect = Bounds(rect.Left, rect.Top, ClampSide(cx), ClampSide(cy));
    const bool moved = rect.TopLeft() != r->rect.TopLeft();
    const bool sized = rect.Width() != r->rect.Width() || rect.Height() != r->rect.Height();
    if (moved || sized) MarkPresent(*s, hwnd);
    r->rect = rect;
    if (sized) {
        // The order matters: the surface gets its new size, open contexts are aimed at it, the
        // layout finds the new client area, and that area is then invalidated as a whole.
        r->surface.Resize(rect.Width(), rect.Height(), BackgroundPixel(*r));
        s->RefreshDcs(hwnd);
        Relayout(*s, hwnd);
        InvalidateWhole(*s, hwnd, true, true);
    } else if (flags & SWP_FRAMECHANGED) {
        Relayout(*s, hwnd);
        if (WindowRecord* w = s->Find(hwnd)) {
            w->ncDirty = true;
            s->WantsPaint(*w);
        }
    }
    if (moved && s->Live(hwnd)) {
        WindowRecord* w = s->Find(hwnd);
        // WM_MOVE carries the corner of the client area: (104, 73) for a window at (100, 50) whose
        // client area starts at (4, 23).
        SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(w->rect.Left + w->nc.client.Left, w->rect.Top + w->nc.client.Top));
    }
    r = s->Live(hwnd);
    // The move has taken place even if a handler then destroyed the window, so this is still a
    // success.
    if (!r) return TRUE;
    if (!(flags & SWP_NOZORDER)) {
        if (insertAfter == HWND_TOP) {
            PlaceTop(*s, hwnd);
        } else if (insertAfter == HWND_BOTTOM) {
            PlaceBottom(*s, hwnd);
        } else if (insertAfter == HWND_TOPMOST) {
            // Set before PlaceTop, which reads the bit to choose the band.
            if (!r->IsChild()) r->exStyle |= WS_EX_TOPMOST;
            PlaceTop(*s, hwnd);
        } else if (insertAfter == HWND_NOTOPMOST) {
            if (!r->IsChild()) r->exStyle &= ~WS_EX_TOPMOST;
            PlaceTop(*s, hwnd);
        } else {
            PlaceBelow(*s, hwnd, insertAfter);
        }
        MarkPresent(*s, hwnd);
    }
    // Showing comes after the reordering, so the window appears at its new level.
    if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
    r = s->Live(hwnd);
    if (r && !(flags & SWP_NOACTIVATE) && !(flags & SWP_HIDEWINDOW) && s->Activatable(*r))
        ActivateWindow(*s, hwnd, WA_ACTIVE);
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    return SetWindowPos(hwnd, 0, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// Without SWP_NOACTIVATE this also activates the window if it can be active.
BOOL BringWindowToTop(HWND hwnd) { return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

// ---- Relations -------------------------------------------------------------------------------

HWND GetParent(HWND hwnd) {
    DesktopState* s = nullptr;
    WindowRecord* r = Lookup(s, hwnd);
    if (!r) return 0;
    return r->IsChild() ? r->parent : r->owner;
}

HWND GetAncestor(HWND hwnd, UINT flags) {
    DesktopState* s = nullptr;
    WindowRecord* r = Lookup(s, hwnd);
    if (!r || r->desktopWindow) return 0;
    switch (flags) {
    // For a top-level window the desktop is the parent, while GetParent gives its owner.
    case GA_PARENT: return r->IsChild() ? r->parent : s->desktopHandle;
    case GA_ROOT: return s->Root(hwnd);
    case GA_ROOTOWNER: {
        HWND h = s->Root(hwnd);
        // Each step goes from a window to its owner, and the limit ends the climb if owners form a
        // loop.
        for (int depth = 0; depth < 256; ++depth) {
            WindowRecord* w = s->Find(h);
            if (!w || !w->owner) break;
            h = w->owner;
        }
        return h;
    }
    default: return 0;
    }
}

HWND GetWindow(HWND hwnd, UINT command) {
    DesktopState* s = nullptr;
    WindowRecord* r = Lookup(s, hwnd);
    if (!r) return 0;
    if (command == GW_OWNER) return r->IsChild() ? 0 : r->owner;
    if (command == GW_CHILD) {
        // The desktop keeps no child list of its own here: its children are the top-level windows.
        const std::vector<HWND>& list = r->desktopWindow ? s->zorder : r->children;
        return list.empty() ? 0 : list.back();
    }
    if (r->desktopWindow) return 0;
    const std::vector<HWND>& list = Siblings(*s, *r);
    if (list.empty()) return 0;
    auto it = std::find(list.begin(), list.end(), hwnd);
    switch (command) {
    case GW_HWNDFIRST: return list.back();
    case GW_HWNDLAST: return list.front();
    // Next means lower, towards the front of the vector. In [A, B, C] with C on top, the next of B
    // is A and the previous is C; past either end the answer is 0.
    case GW_HWNDNEXT: return it == list.begin() || it == list.end() ? 0 : *(it - 1);
    case GW_HWNDPREV: return it == list.end() || it + 1 == list.end() ? 0 : *(it + 1);
    default: return 0;
    }
}

BOOL IsChild(HWND parent, HWND hwnd) {
    DesktopState* s = State();
    if (!s || !parent || parent == hwnd) return FALSE;
    WindowRecord* r = s->Find(hwnd);
    if (!r || !r->IsChild()) return FALSE;
    // The climb starts at the parent of hwnd, so descendants at any level up to the depth limit
    // count, but not the window itself or windows it owns.
    return InSubtree(*s, parent, r->parent) ? TRUE : FALSE;
}

HWND GetDesktopWindow() {
    DesktopState* s = State();
    return s ? s->desktopHandle : 0;
}

} // namespace vb
