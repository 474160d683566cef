// The window table: creation and destruction, z-order, visibility, styles, geometry and DCs.
#include "platform/windows/Windows.h"

#include "platform/core/Exceptions.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/SurfaceDC.h"
#include "platform/windows/private/DesktopState.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <utility>

namespace vb {

using namespace win;

namespace {

// Positions are kept within 16,777,216 either way, which leaves room in a 32-bit int when offsets
// are added.
constexpr std::int32_t kMaxCoordinate = 1 << 24;

// A negative size becomes 0, so a window may be empty but not inside out.
int ClampSide(int v) { return std::clamp(v, 0, kMaxWindowSide); }
int ClampCoordinate(int v) { return std::clamp(v, -kMaxCoordinate, kMaxCoordinate); }

// Style bits are unsigned; with the top bit set, as in WS_POPUP, the LONG comes out negative while
// the bits stay the same.
LONG ToLong(std::uint32_t v) { return static_cast<LONG>(v); }

bool IsTopmost(const WindowRecord& r) { return (r.exStyle & WS_EX_TOPMOST) != 0; }

// The sibling list a window lives in.
std::vector<HWND>& Siblings(DesktopState& s, WindowRecord& r) {
    // These lists run from the bottom window at the front to the top one at the back; every
    // function that orders or searches windows relies on that. A child whose parent cannot be
    // found falls back to the top-level list.
    if (r.IsChild()) {
        if (WindowRecord* p = s.Find(r.parent)) return p->children;
    }
    return s.zorder;
}

void RemoveFrom(std::vector<HWND>& list, HWND h) { list.erase(std::remove(list.begin(), list.end(), h), list.end()); }

// Puts a window at the top of its band (topmost windows above the others) and its owned windows
// above it.
void PlaceTop(DesktopState& s, HWND hwnd, int depth = 0) {
    WindowRecord* r = s.Find(hwnd);
    // The depth limit ends the recursion if windows own each other in a circle.
    if (!r || depth > 64) return;
    std::vector<HWND>& list = Siblings(s, *r);
    RemoveFrom(list, hwnd);
    if (r->IsChild() || IsTopmost(*r)) {
        list.push_back(hwnd);
    } else {
        // Non-topmost windows go in just before the first topmost one, which keeps the two bands
        // apart. With the list A, B, T and T topmost, raising A gives B, A, T.
        auto firstTopmost = std::find_if(list.begin(), list.end(), [&](HWND h) {
            WindowRecord* o = s.Find(h);
            return o && IsTopmost(*o);
        });
        list.insert(firstTopmost, hwnd);
    }
    if (!r->IsChild()) {
        // The owned windows are collected first, because the recursive calls reorder the list
        // being read. They are then raised in their present order, so those in one band keep their
        // order among themselves.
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
    RemoveFrom(list, hwnd);
    // A topmost window at the bottom of the list would break the rule that all topmost windows
    // come last, so it loses the bit.
    if (!r->IsChild()) r->exStyle &= ~WS_EX_TOPMOST;
    list.insert(list.begin(), hwnd);
    s.restackNeeded = true;
}

// Puts hwnd directly below after.
void PlaceBelow(DesktopState& s, HWND hwnd, HWND after) {
    WindowRecord* r = s.Find(hwnd);
    WindowRecord* a = s.Find(after);
    // Both windows must share one sibling list. Children of different parents, or a child and a
    // top-level window, are left where they are.
    if (!r || !a || a == r || &Siblings(s, *a) != &Siblings(s, *r)) return;
    std::vector<HWND>& list = Siblings(s, *r);
    RemoveFrom(list, hwnd);
    if (!r->IsChild()) {
        // The window joins the band of the one it is placed under, which keeps topmost windows
        // together at the end of the list.
        if (IsTopmost(*a))
            r->exStyle |= WS_EX_TOPMOST;
        else
            r->exStyle &= ~WS_EX_TOPMOST;
    }
    // The position is searched for after the removal, since that shifts the entries. Inserting
    // before an entry means lying below it: with A, B, C, putting A below C gives B, A, C.
    auto it = std::find(list.begin(), list.end(), after);
    list.insert(it, hwnd);
    s.restackNeeded = true;
}

// The window itself counts as part of its subtree, while owned windows do not, as the climb
// follows child links and stops at a top-level window. The depth limit ends a damaged, circular
// chain.
bool InSubtree(DesktopState& s, HWND root, HWND h) {
    for (int depth = 0; h && depth < 256; ++depth) {
        if (h == root) return true;
        WindowRecord* r = s.Find(h);
        if (!r || !r->IsChild()) return false;
        h = r->parent;
    }
    return false;
}

Pixel BackgroundPixel(const WindowRecord& r) {
    // The background has two forms: a small number is a system colour index plus one, anything
    // else is a brush handle. The plus one lets 0 mean that there is no brush. If the handle
    // yields no LOGBRUSH, the button-face colour is used.
    if (r.background > 0 && r.background <= COLOR_COUNT)
        return ColorToPixel(GetSysColor(static_cast<std::uint32_t>(r.background - 1)));
    LOGBRUSH lb{};
    if (r.background && GetObjectA(r.background, sizeof lb, &lb) == sizeof lb) return ColorToPixel(ColorToRGB(lb.lbColor));
    return ColorToPixel(GetSysColor(COLOR_BTNFACE));
}

HWND ActivateWindow(DesktopState& s, HWND hwnd, WPARAM how);

// Gives the activation to another window when hwnd stops being able to hold it.
void ActivateNext(DesktopState& s, HWND leaving) {
    HWND next = 0;
    if (WindowRecord* r = s.Find(leaving)) {
        // The owner is the first choice, so closing a dialog returns to the window it belongs to.
        // An owner of 0 finds no record and falls through to the search below.
        if (WindowRecord* o = s.Find(r->owner); o && s.Activatable(*o)) next = o->handle;
    }
    if (!next) {
        // Runs from the top window downwards. If none qualifies, next stays 0.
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
        // Later exceptions are dropped; DestroyWindow raises the first one again after the records
        // are freed.
        if (!error) error = std::current_exception();
    }
}

// Sends WM_DESTROY to a window and then to its children.
void SendDestroy(DesktopState& s, HWND hwnd, std::exception_ptr& error) {
    SendDuringDestroy(hwnd, WM_DESTROY, error);
    WindowRecord* r = s.Find(hwnd);
    if (!r) return;
    // A copy, because handlers may add or destroy children during the walk. Each child is looked
    // up again before use for the same reason.
    const std::vector<HWND> children = r->children;
    for (HWND c : children) {
        if (WindowRecord* cr = s.Find(c)) {
            // From here on Live no longer returns the child, and a DestroyWindow call on it
            // returns FALSE, so a handler cannot start a second tear-down.
            cr->destroying = true;
            SendDestroy(s, c, error);
        }
    }
}

// Frees a window and its children, children first, with WM_NCDESTROY on the way.
void FreeWindow(DesktopState& s, HWND hwnd, std::exception_ptr& error) {
    WindowRecord* r = s.Find(hwnd);
    if (!r) return;
    const std::vector<HWND> children = r->children;
    // The children are freed before the parent gets WM_NCDESTROY, the reverse of the order used
    // for WM_DESTROY.
    for (HWND c : children) FreeWindow(s, c, error);
    SendDuringDestroy(hwnd, WM_NCDESTROY, error);
    r = s.Find(hwnd);
    if (!r) return;
    // Timers go with the window, otherwise they would stay in the list with a handle that no
    // longer exists.
    s.timers.erase(std::remove_if(s.timers.begin(), s.timers.end(), [&](const Timer& t) { return t.hwnd == hwnd; }),
                   s.timers.end());
    // SetWindowRgn took over this handle, so the window has to delete it.
    if (r->regionHandle) DeleteObject(r->regionHandle);
    r->regionHandle = 0;
    // A caller may still hold DCs for this window. They have to let go of the surface before the
    // record that contains it is erased below.
    s.DetachDcs(hwnd);
    if (r->native) s.backend->DestroyNativeWindow(r->native);
    // These are reset without messages, since the window can no longer receive any. DestroyWindow
    // has already sent what was due.
    if (s.capture == hwnd) s.capture = 0;
    if (s.focus == hwnd) s.focus = 0;
    if (s.active == hwnd) s.active = 0;
    if (s.moving == hwnd) s.moving = 0;
    if (r->IsChild()) {
        if (WindowRecord* p = s.Find(r->parent)) RemoveFrom(p->children, hwnd);
    } else {
        RemoveFrom(s.zorder, hwnd);
        s.restackNeeded = true;
    }
    // Destroys the record together with its surface; r must not be used after this.
    s.windows.erase(hwnd);
}

} // namespace

// ---- DesktopState helpers --------------------------------------------------------------------

WindowRecord* DesktopState::Find(HWND hwnd) {
    // The table holds each record through a pointer of its own, so adding other windows does not
    // move it. The result stays valid until the window is freed, which any sent message can cause;
    // look the window up again after sending one.
    if (!hwnd) return nullptr;
    auto it = windows.find(hwnd);
    return it == windows.end() ? nullptr : it->second.get();
}

// Like Find, but without windows that are being torn down. Use it where a window is to be changed
// or handed new work.
WindowRecord* DesktopState::Live(HWND hwnd) {
    WindowRecord* r = Find(hwnd);
    return r && !r->destroying ? r : nullptr;
}

// A child's rectangle is relative to its parent's client area, so each step adds the parent's
// position and its client offset. A child at 10,10 in a window at 100,50 whose client starts at
// 4,23 lies at 114,83.
TPoint DesktopState::ScreenOrigin(const WindowRecord& r) {
    TPoint p = r.rect.TopLeft();
    const WindowRecord* c = &r;
    for (int depth = 0; c->IsChild() && depth < 256; ++depth) {
        WindowRecord* parent = Find(c->parent);
        if (!parent) break;
        // Added in 64 bits and then clamped, so deep nesting cannot overflow a 32-bit coordinate.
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

// The window and each of its parents must carry WS_VISIBLE; a child of a hidden window is not
// visible although its own bit is set. A missing parent, or a chain that does not end, counts as
// hidden.
bool DesktopState::Visible(const WindowRecord& r) {
    const WindowRecord* c = &r;
    for (int depth = 0; depth < 256; ++depth) {
        if ((c->style & WS_VISIBLE) == 0) return false;
        if (!c->IsChild()) return true;
        c = Find(c->parent);
        if (!c) return false;
    }
    return false;
}

// Just top-level windows can be activated. The destroying test matters to ActivateNext, which runs
// during a tear-down and must not choose a dying window.
bool DesktopState::Activatable(const WindowRecord& r) {
    return !r.IsChild() && !r.desktopWindow && !r.menuWindow && !r.destroying && (r.exStyle & WS_EX_NOACTIVATE) == 0 &&
           Visible(r) && Enabled(r);
}

// Looks at the parents as well, so a child of a disabled window counts as disabled.
// IsWindowEnabled differs: it reports the window's own bit alone.
bool DesktopState::Enabled(const WindowRecord& r) {
    const WindowRecord* c = &r;
    for (int depth = 0; depth < 256; ++depth) {
        if ((c->style & WS_DISABLED) != 0) return false;
        if (!c->IsChild()) return true;
        c = Find(c->parent);
        if (!c) return false;
    }
    return false;
}

// Returns hwnd itself for a top-level window, and 0 for an unknown handle or a broken chain. Since
// Find accepts 0, callers can pass the result straight on.
HWND DesktopState::Root(HWND hwnd) {
    for (int depth = 0; depth < 256; ++depth) {
        WindowRecord* r = Find(hwnd);
        if (!r) return 0;
        if (!r->IsChild()) return hwnd;
        hwnd = r->parent;
    }
    return 0;
}

// Has to run whenever the surface is resized or the client area moves. Open DCs hold a surface, an
// origin and a clip of their own, and would otherwise keep drawing by the old geometry.
void DesktopState::RefreshDcs(HWND hwnd) {
    WindowRecord* r = Find(hwnd);
    if (!r) return;
    for (auto& [dc, rec] : dcs) {
        if (rec.window != hwnd || WindowOfDC(dc) != hwnd) continue;
        switch (rec.kind) {
        case DcRecord::Kind::Client:
        case DcRecord::Kind::Paint:
            RetargetSurfaceDC(dc, &r->surface, r->nc.client.TopLeft());
            SetSurfaceDCClip(dc, Region::FromRect(r->nc.client));
            break;
        case DcRecord::Kind::Window:
            RetargetSurfaceDC(dc, &r->surface, {0, 0});
            SetSurfaceDCClip(dc, Region::FromRect(r->surface.Bounds()));
            break;
        case DcRecord::Kind::Screen: break;
        }
    }
}

void DesktopState::DetachDcs(HWND hwnd) {
    for (auto& [dc, rec] : dcs) {
        // The entries stay in the table, so the holder can still release the DC after its window
        // is gone.
        if (rec.window == hwnd) RetargetSurfaceDC(dc, nullptr, {0, 0});
    }
}

namespace win {

// Computes all parts in window coordinates and changes nothing itself. It may run the menu-bar
// hook, though, so pointers to records held by the caller can be stale afterwards. Relayout
// compares the result with the stored layout and applies it.
NcLayout ComputeLayout(DesktopState& s, HWND hwnd) {
    NcLayout l;
    WindowRecord* r = s.Find(hwnd);
    if (!r) return l;
    const int w = std::max(0, r->rect.Width());
    const int h = std::max(0, r->rect.Height());
    if (r->desktopWindow) {
        l.client = {0, 0, w, h};
        return l;
    }
    // The first match decides the frame. WS_CAPTION contains the dialog-frame bit, so a captioned
    // window without WS_THICKFRAME gets the fixed frame of 3.
    if (r->menuWindow) {
        l.frameKind = FrameKind::Menu;
        l.frame = 3;
    } else if (r->style & WS_THICKFRAME) {
        l.frameKind = FrameKind::Sizable;
        l.frame = 4;
    } else if ((r->style & WS_DLGFRAME) || (r->exStyle & WS_EX_DLGMODALFRAME)) {
        l.frameKind = FrameKind::Fixed;
        l.frame = 3;
    } else if (r->style & WS_BORDER) {
        l.frameKind = FrameKind::Border;
        l.frame = 1;
    }
    int top = l.frame;
    // WS_CAPTION consists of two bits, WS_BORDER and WS_DLGFRAME. Comparing for equality requires
    // both; a test for non-zero would give a caption to any bordered window.
    if ((r->style & WS_CAPTION) == WS_CAPTION && !r->menuWindow) {
        const bool tool = (r->exStyle & WS_EX_TOOLWINDOW) != 0;
        const int height = tool ? 16 : 19;
        // The rectangle is one row lower than the height reserved, and PaintNonClient fills that
        // last row. For a sizable window 200 wide the caption is 4,4 to 196,22 and the next part
        // starts at 23.
        l.caption = {l.frame, l.frame, w - l.frame, l.frame + height - 1};
        if (r->style & WS_SYSMENU) {
            const int bw = tool ? 13 : 16;
            const int bh = tool ? 11 : 14;
            // In that 200-pixel window the close button runs from 178 to 194 across and 6 to 20
            // down. Maximise then takes 160 to 176 and minimise 144 to 160, touching each other.
            l.closeButton = {l.caption.Right - 2 - bw, l.caption.Top + 2, l.caption.Right - 2, l.caption.Top + 2 + bh};
            // Minimise and maximise sit together left of the close button; a window with one of
            // the two boxes shows the other greyed.
            if (!tool && (r->style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX))) {
                l.maxButton = {l.closeButton.Left - 2 - bw, l.closeButton.Top, l.closeButton.Left - 2, l.closeButton.Bottom};
                l.minButton = {l.maxButton.Left - bw, l.maxButton.Top, l.maxButton.Left, l.maxButton.Bottom};
            }
            // Tool windows and windows with a modal dialog frame have no icon, and their caption
            // text starts further left.
            if (!tool && !(r->exStyle & WS_EX_DLGMODALFRAME))
                l.sysMenuIcon = {l.caption.Left + 2, l.caption.Top + 1, l.caption.Left + 18, l.caption.Top + 17};
        }
        top += height;
    }
    if (r->menuBar.height && !r->IsChild()) {
        const auto heightOf = r->menuBar.height;  // the hook may call back into the window layer
        // The hook is given the width inside the frame, and its answer is limited to the window's
        // height. It may destroy the window, hence the new lookup.
        const int barHeight = std::clamp(heightOf(hwnd, std::max(0, w - 2 * l.frame)), 0, h);
        r = s.Find(hwnd);
        if (!r) return l;
        if (barHeight > 0) l.menuBar = {l.frame, top, w - l.frame, top + barHeight};
        top += barHeight;
    }
    l.clientEdge = (r->exStyle & WS_EX_CLIENTEDGE) ? 2 : 0;
    TRect c{l.frame + l.clientEdge, top + l.clientEdge, w - l.frame - l.clientEdge, h - l.frame - l.clientEdge};
    // Keeps the client rectangle from turning inside out in a tiny window. At a width of 5 with a
    // frame of 4, the left is 4 and the right would be 1; the right is raised to 4 and the width
    // becomes 0. Left must be limited first, since the right depends on it.
    c.Left = std::min(c.Left, w);
    c.Top = std::min(c.Top, h);
    c.Right = std::max(c.Right, c.Left);
    c.Bottom = std::max(c.Bottom, c.Top);
    l.client = c;
    return l;
}

// Returns true when the layout changed. It can run the menu-bar hook and send WM_SIZE, so callers
// have to look the window up again.
bool Relayout(DesktopState& s, HWND hwnd) {
    NcLayout l = ComputeLayout(s, hwnd);
    WindowRecord* r = s.Find(hwnd);
    if (!r || r->nc == l) return false;
    const TSize oldClient{r->nc.client.Width(), r->nc.client.Height()};
    r->nc = l;
    r->ncDirty = true;
    // Open DCs follow the new client origin before any message is sent, so a WM_SIZE handler that
    // draws through one hits the right place.
    s.RefreshDcs(hwnd);
    MarkPresent(s, hwnd);
    const TSize newClient{l.client.Width(), l.client.Height()};
    // A client area that merely moved inside the window gets no WM_SIZE. The new layout is already
    // stored when the message goes out, so the handler reads the new sizes.
    if (newClient != oldClient) {
        InvalidateWhole(s, hwnd, true, true);
        SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(newClient.cx, newClient.cy));
    }
    return true;
}

void MarkPresent(DesktopState& s, HWND hwnd) {
    // The area to be presented is kept on the top-level window; for a child, the whole surface of
    // its root is marked.
    if (WindowRecord* r = s.Find(s.Root(hwnd))) r->presentArea = r->surface.Bounds();
}

void MarkPresentArea(DesktopState& s, HWND hwnd, const TRect& area) {
    WindowRecord* w = s.Find(hwnd);
    WindowRecord* r = s.Find(s.Root(hwnd));
    if (!w || !r) return;
    // From hwnd's window coordinates to its root's.
    const TPoint at = s.ScreenOrigin(*w);
    const TPoint rootAt = s.ScreenOrigin(*r);
    // For a child at 30,20 in a root whose client starts at 4,23, the area 0,0 to 10,10 becomes
    // 34,43 to 44,53.
    const TRect local = IntersectRect(OffsetRect(NormalizeRect(area), at.X - rootAt.X, at.Y - rootAt.Y), r->surface.Bounds());
    if (local.IsEmpty()) return;
    // Separate areas grow into one bounding rectangle. An empty one means that nothing is waiting,
    // so it is replaced instead of joined.
    r->presentArea = r->presentArea.IsEmpty() ? local : UnionRect(r->presentArea, local);
}

void InvalidateWhole(DesktopState& s, HWND hwnd, bool erase, bool frame) {
    WindowRecord* r = s.Find(hwnd);
    if (!r) return;
    // Replaces the old region instead of adding to it: the whole client covers every part, and
    // leftovers from a larger client size disappear. The two flags can be raised here, not
    // lowered.
    r->update = Region::FromRect({0, 0, r->nc.client.Width(), r->nc.client.Height()});
    if (erase) r->erasePending = true;
    if (frame) r->ncDirty = true;
    MarkPresent(s, hwnd);
}

void DestroyAll(DesktopState& s) {
    // Destroying a window can create others, or remove several at once, so the list is read anew
    // each time. The guard ends the loop if it does not become empty.
    for (int guard = 0; guard < 100000 && !s.zorder.empty(); ++guard) DestroyWindow(s.zorder.back());
    // Screen DCs and DCs that were not released outlive the windows and are freed here.
    for (auto& [dc, rec] : s.dcs) DeleteSurfaceDC(dc);
    s.dcs.clear();
    s.timers.clear();
}

HWND HitWindow(DesktopState& s, TPoint screen, const std::vector<HWND>& skip, bool skipDisabledChildren) {
    // Another program's window covers ours where the pointer is.
    if (s.cursorOutside && screen == s.cursor) return 0;
    auto skipped = [&](HWND h) { return std::find(skip.begin(), skip.end(), h) != skip.end(); };
    // Tests the rectangle and then the window region, which is kept in window coordinates. Outside
    // its region a window lets the point through to what lies below.
    auto contains = [&](WindowRecord& r) {
        const TRect sr = s.ScreenRect(r);
        if (!sr.Contains(screen)) return false;
        if (r.region && !r.region->Contains({screen.X - sr.Left, screen.Y - sr.Top})) return false;
        return true;
    };
    // Goes from the top window down. The first one that takes the point decides the result, and
    // windows below it are not considered.
    for (auto it = s.zorder.rbegin(); it != s.zorder.rend(); ++it) {
        WindowRecord* r = s.Find(*it);
        if (!r || r->destroying || (r->style & WS_VISIBLE) == 0 || skipped(*it) || !contains(*r)) continue;
        if ((r->exStyle & WS_EX_LAYERED) && s.backend->SupportsOpacity()) {
            // Not shown yet, or a pixel of the colour key: the point belongs to what lies below.
            if (!r->layered.set) continue;
            if (r->layered.flags & LWA_COLORKEY) {
                const TPoint local{screen.X - r->rect.Left, screen.Y - r->rect.Top};
                // The mask drops the top byte of the pixel, so the comparison covers the three
                // colour bytes, just as the stored key does.
                if ((r->surface.At(local.X, local.Y) & 0x00FFFFFFu) == ColorToPixel(r->layered.key)) continue;
            }
        }
        // Down to the deepest child under the point.
        HWND found = *it;
        for (int depth = 0; depth < 256; ++depth) {
            WindowRecord* cur = s.Find(found);
            if (!cur) break;
            const TRect sr = s.ScreenRect(*cur);
            const TRect client = OffsetRect(cur->nc.client, sr.Left, sr.Top);
            // Children are reached through the client area alone. A point on the frame, caption or
            // menu bar stays with the window found so far.
            if (!client.Contains(screen)) break;
            HWND next = 0;
            for (auto c = cur->children.rbegin(); c != cur->children.rend(); ++c) {
                WindowRecord* cr = s.Find(*c);
                if (!cr || cr->destroying || (cr->style & WS_VISIBLE) == 0 || skipped(*c)) continue;
                // The disabled child is passed over, so a sibling beneath it or the parent
                // receives the point. Disabled top-level windows are still found.
                if (skipDisabledChildren && (cr->style & WS_DISABLED)) continue;
                if (contains(*cr)) {
                    next = *c;
                    break;
                }
            }
            if (!next) break;
            found = next;
        }
        return found;
    }
    return 0;
}

BYTE ModifierKeyState(DesktopState& s, UINT vk) { return s.keys[vk & 0xFF]; }

} // namespace win

DesktopState* win::State() {
    // Null while there is no current desktop; every public function has to expect that.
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

namespace {

// Sets s even when the window is not found. A non-null result implies a valid s, so callers test
// just the record. A failed lookup leaves ERROR_INVALID_WINDOW_HANDLE behind, except without a
// desktop, where there is nowhere to store it.
WindowRecord* Lookup(DesktopState*& s, HWND hwnd) {
    s = State();
    if (!s) return nullptr;
    WindowRecord* r = s->Find(hwnd);
    if (!r) s->lastError = ERROR_INVALID_WINDOW_HANDLE;
    return r;
}

} // namespace

// ---- Metrics ---------------------------------------------------------------------------------

BOOL MessageBeep(UINT) {
    DesktopState* s = State();
    if (!s) return FALSE;
    // No sound is made here; the beeps are counted.
    ++s->beeps;
    return TRUE;
}


int GetSystemMetrics(int index) {
    DesktopState* s = State();
    const int sw = s ? s->options.width : 0;
    const int sh = s ? s->options.height : 0;
    // The frame, edge and caption sizes repeat the numbers ComputeLayout uses: 19 and 16 for
    // captions, 4, 3 and 1 for frames, 2 for the client edge. Both places have to change together.
    switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN: return sw;
    case SM_CYSCREEN: return sh;
    case SM_CYFULLSCREEN: return std::max(0, sh - 19);
    case SM_CXVSCROLL:
    case SM_CYHSCROLL: return 16;
    case SM_CYCAPTION: return 19;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CYMENU: return 19;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CYSMCAPTION: return 16;
    case SM_CXMENUSIZE:
    case SM_CYMENUSIZE: return 18;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK: return 13;
    default: return 0;
    }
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
        WindowRecord* p = s->Live(parent);
        // The desktop is no valid parent for a child; a child needs a living, ordinary window.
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
        // The owner is the top-level window above the given parent, so a dialog created from a
        // button belongs to the button's form. The desktop as parent means no owner.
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
    r.handle = s->nextHandle++;
    r.className = className ? className : "";
    r.text = windowName ? windowName : "";
    r.parent = child ? parent : 0;
    r.owner = owner;
    // WS_VISIBLE is held back until creation has succeeded. ShowWindow then makes the change, with
    // its message, invalidation and activation.
    r.style = style & ~WS_VISIBLE;
    r.exStyle = exStyle;
    r.menuWindow = r.className == kMenuWindowClass;
    r.background = r.menuWindow ? COLOR_MENU + 1 : COLOR_BTNFACE + 1;
    r.rect = Bounds(ClampCoordinate(x), ClampCoordinate(y), ClampSide(width), ClampSide(height));
    // For a child the menu argument carries its identifier, as in the Windows call.
    r.id = child ? static_cast<LONG_PTR>(menu) : 0;
    if (proc) r.proc = std::make_shared<WNDPROC>(std::move(proc));
    r.surface = Surface(r.rect.Width(), r.rect.Height(), BackgroundPixel(r));
    const HWND h = r.handle;
    // The table takes over the record, which stays at the same address. The handle was copied
    // before, as later steps look the window up by it.
    s->windows.emplace(h, std::move(rec));
    if (child) {
        s->Find(parent)->children.push_back(h);
    } else {
        PlaceTop(*s, h);
    }
    // Stored directly instead of through Relayout, which would send WM_SIZE before the window has
    // seen WM_NCCREATE.
    s->Find(h)->nc = ComputeLayout(*s, h);
    if (!child) {
        WindowRecord* w = s->Find(h);
        // Just top-level windows get a native window; a child is reached through its root's
        // presentation area.
        NativeWindowState ns;
        ns.window = h;
        ns.rect = w->rect;
        ns.topmost = IsTopmost(*w);
        w->native = s->backend->CreateNativeWindow(ns);
    }

    // A procedure that throws while the window is being made leaves no half-made window behind.
    struct CreationGuard {
        HWND window;
        bool done = false;
        ~CreationGuard() {
            // The guard also covers the plain returns below, such as a refused WM_NCCREATE. If the
            // window has already gone, DestroyWindow finds nothing and returns.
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
    // Size and position are taken from the record, so the procedure sees the defaults and limits
    // already applied. The style is the requested one and may still contain WS_VISIBLE.
    cs.cx = s->Find(h)->rect.Width();
    cs.cy = s->Find(h)->rect.Height();
    cs.x = s->Find(h)->rect.Left;
    cs.y = s->Find(h)->rect.Top;
    cs.style = ToLong(style);
    cs.lpszName = windowName;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;
    // WM_NCCREATE refuses with 0 and WM_CREATE with -1. Either handler may also have destroyed the
    // window, so it must still be alive after each of them.
    if (SendMessageA(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) == 0 || !s->Live(h)) return 0;
    if (SendMessageA(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1 || !s->Live(h)) return 0;
    {
        WindowRecord* w = s->Find(h);
        // Both values are read before WM_SIZE is sent, because its handler may destroy the window
        // and with it the record.
        const TSize client{w->nc.client.Width(), w->nc.client.Height()};
        const TPoint origin{w->rect.Left + w->nc.client.Left, w->rect.Top + w->nc.client.Top};
        SendMessageA(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.cx, client.cy));
        if (s->Live(h)) SendMessageA(h, WM_MOVE, 0, MAKELPARAM(origin.X, origin.Y));
    }
    if (!s->Live(h)) return 0;
    // Creation counts as complete from here, so an exception while the window is being shown does
    // not destroy it.
    guard.done = true;
    InvalidateWhole(*s, h, true, true);
    if (style & WS_VISIBLE) ShowWindow(h, SW_SHOW);
    return s->Live(h) ? h : 0;
}

BOOL DestroyWindow(HWND hwnd) {
    DesktopState* s = nullptr;
    WindowRecord* r = Lookup(s, hwnd);
    // The destroying flag stops a handler that calls DestroyWindow on the same window from
    // entering again.
    if (!r || r->destroying || r->desktopWindow) return FALSE;
    r->destroying = true;

    // Owned windows go first.
    std::vector<HWND> owned;
    // The owned windows are collected before any of them is destroyed, since that changes zorder.
    // They are then taken from the top down.
    for (HWND h : s->zorder) {
        WindowRecord* o = s->Find(h);
        if (o && o->owner == hwnd) owned.push_back(h);
    }
    for (auto it = owned.rbegin(); it != owned.rend(); ++it) DestroyWindow(*it);

    r = s->Find(hwnd);
    if (!r) return TRUE;
    // Read now, as the visible bit is cleared further down.
    const bool wasVisible = s->Visible(*r);
    // Capture and focus are taken away while the windows can still receive messages. The focus is
    // cleared before WM_KILLFOCUS, so the handler already sees that nothing has it.
    if (s->capture && InSubtree(*s, hwnd, s->capture)) ReleaseCapture();
    if (s->focus && InSubtree(*s, hwnd, s->focus)) {
        const HWND f = s->focus;
        s->focus = 0;
        SendMessageA(f, WM_KILLFOCUS, 0, 0);
    }
    // The activation moves on before WM_DESTROY. The window cannot be chosen again, because it is
    // already marked as being destroyed.
    if (s->active == hwnd) ActivateNext(*s, hwnd);
    if (wasVisible) MarkPresent(*s, hwnd);
    if (WindowRecord* w = s->Find(hwnd)) w->style &= ~WS_VISIBLE;

    std::exception_ptr error;
    // WM_DESTROY reaches the whole tree while all records still exist; just then are they freed.
    // An exception from a handler waits until both steps are done.
    SendDestroy(*s, hwnd, error);
    FreeWindow(*s, hwnd, error);
    if (error) std::rethrow_exception(error);
    return TRUE;
}

BOOL IsWindow(HWND hwnd) {
    DesktopState* s = State();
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
    // Asking for the state the window already has sends no WM_ENABLE. The result is the previous
    // state: TRUE if the window was disabled.
    if (enable == !wasDisabled) return wasDisabled;
    if (enable) {
        r->style &= ~WS_DISABLED;
    } else {
        r->style |= WS_DISABLED;
        // Disabling a window also disables its children, as Enabled shows, so focus or capture
        // anywhere below it has to go.
        if (s->focus && InSubtree(*s, hwnd, s->focus)) SetFocus(0);
        if (s->capture && InSubtree(*s, hwnd, s->capture)) ReleaseCapture();
    }
    SendMessageA(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled;
}

BOOL ShowWindow(HWND hwnd, int command) {
    DesktopState* s = nullptr;
    WindowRecord* r = Lookup(s, hwnd);
    if (!r || r->destroying || r->desktopWindow) return FALSE;
    const BOOL wasVisible = (r->style & WS_VISIBLE) ? TRUE : FALSE;
    // There is no iconic state here: the minimise commands hide the window just as SW_HIDE does.
    const bool show = !(command == SW_HIDE || command == SW_MINIMIZE || command == SW_SHOWMINIMIZED ||
                        command == SW_SHOWMINNOACTIVE);
    const bool activate = show && command != SW_SHOWNA && command != SW_SHOWNOACTIVATE;
    // Compares the window's own bit and ignores its parents. WM_SHOWWINDOW goes out before the bit
    // changes, and just when it will change.
    if (show != static_cast<bool>(wasVisible)) {
        SendMessageA(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
        r = s->Live(hwnd);
        if (!r) return wasVisible;
        if (show) {
            r->style |= WS_VISIBLE;
            InvalidateWhole(*s, hwnd, true, true);
        } else {
            // The bit has to be cleared before ActivateNext, so that the window being hidden no
            // longer counts as activatable.
            r->style &= ~WS_VISIBLE;
            MarkPresent(*s, hwnd);
            if (s->capture && InSubtree(*s, hwnd, s->capture)) ReleaseCapture();
            if (s->focus && InSubtree(*s, hwnd, s->focus)) SetFocus(0);
            if (s->active == hwnd) ActivateNext(*s, hwnd);
        }
        s->restackNeeded = true;
    }
    r = s->Live(hwnd);
    // Also runs when the window was visible already, so SW_SHOW brings the activation to a window
    // that is merely in the background.
    if (r && activate && s->Activatable(*r)) ActivateWindow(*s, hwnd, WA_ACTIVE);
    return wasVisible;
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    DesktopState* s = nullptr;
    WindowRecord* r = Lookup(s, hwnd);
    if (!r || r->destroying || r->desktopWindow) return FALSE;
    TRect rect = r->rect;
    // Moving keeps the old size and sizing keeps the position, so the two flags can be combined
    // freely. With both set the rectangle stays unchanged and just the order or the frame is
    // affected.
    if (!(flags & SWP_NOMOVE)) rect = Bounds(ClampCoordinate(x), ClampCoordinate(y), rect.Width(), rect.Height());
    if (!(flags & SWP_NOSIZE)) rect = Bounds(rect.Left, rect.Top, ClampSide(cx), ClampSide(cy));
    const bool moved = rect.TopLeft() != r->rect.TopLeft();
    const bool sized = rect.Width() != r->rect.Width() || rect.Height() != r->rect.Height();
    if (moved || sized) MarkPresent(*s, hwnd);
    r->rect = rect;
    if (sized) {
        r->surface.Resize(rect.Width(), rect.Height(), BackgroundPixel(*r));
        // The DCs are refreshed right after the surface has changed, because Relayout may run the
        // menu-bar hook, which could draw through one that is open.
        s->RefreshDcs(hwnd);
        Relayout(*s, hwnd);
        // Comes after Relayout, since it uses the size of the new client area.
        InvalidateWhole(*s, hwnd, true, true);
    } else if (flags & SWP_FRAMECHANGED) {
        Relayout(*s, hwnd);
        if (WindowRecord* w = s->Find(hwnd)) w->ncDirty = true;
    }
    if (moved && s->Live(hwnd)) {
        WindowRecord* w = s->Find(hwnd);
        // WM_MOVE carries the client area's origin, not the window's corner: screen coordinates
        // for a top-level window, the parent's client coordinates for a child.
        SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(w->rect.Left + w->nc.client.Left, w->rect.Top + w->nc.client.Top));
    }
    r = s->Live(hwnd);
    if (!r) return TRUE;
    if (!(flags & SWP_NOZORDER)) {
        if (insertAfter == HWND_TOP) {
            PlaceTop(*s, hwnd);
        } else if (insertAfter == HWND_BOTTOM) {
            PlaceBottom(*s, hwnd);
        } else if (insertAfter == HWND_TOPMOST) {
            // The bit is set before PlaceTop, which reads it to choose the band. Children have no
            // topmost band and are simply raised among their siblings.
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

BOOL BringWindowToTop(HWND hwnd) { return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

// ---- Window longs ----------------------------------------------------------------------------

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
    // The old value may rightly be 0, the same as a failure. With the error cleared first, a
    // caller can tell the two apart through GetLastError.
    s->lastError = 0;
    switch (index) {
    case GWL_STYLE: {
        const DWORD old = r->style;
        DWORD next = static_cast<DWORD>(value);
        next = (next & ~WS_CHILD) | (old & WS_CHILD);  // a window does not change between child and top-level
        r->style = next;
        const DWORD frameBits = WS_CAPTION | WS_THICKFRAME | WS_SYSMENU;
        if ((old ^ next) & WS_VISIBLE) {
            s->restackNeeded = true;
            // Setting the bit this way shows the window without WM_SHOWWINDOW and without
            // activating it; ShowWindow does both.
            if (next & WS_VISIBLE) InvalidateWhole(*s, hwnd, true, true);
        }
        // A new layout is needed just when a bit changes that ComputeLayout turns into frame or
        // caption. WS_CAPTION already includes the border bits.
        if ((old ^ next) & frameBits) Relayout(*s, hwnd);
        MarkPresent(*s, hwnd);
        return ToLong(old);
    }
    case GWL_EXSTYLE: {
        const DWORD old = r->exStyle;
        DWORD next = static_cast<DWORD>(value);
        next = (next & ~WS_EX_TOPMOST) | (old & WS_EX_TOPMOST);  // topmost changes through SetWindowPos
        r->exStyle = next;
        // Turning layering on or off forgets the old attributes. While none are set, HitWindow
        // lets points pass through a layered window if the backend supports opacity.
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
        if (r->IsChild()) return static_cast<LONG_PTR>(r->parent);
        const HWND old = r->owner;
        const HWND owner = static_cast<HWND>(value);
        // A window may not be owned by itself or by one of its own children, since that would make
        // it its own owner.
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
    // Goes through unsigned types so that the low 32 bits are kept exactly; a 64-bit value loses
    // its upper half.
    return static_cast<LONG>(static_cast<std::uint32_t>(static_cast<std::uintptr_t>(GetWindowLongPtrA(hwnd, index))));
}

LONG SetWindowLongA(HWND hwnd, int index, LONG value) {
    LONG_PTR wide = value;
    // Styles are bit sets and must not be sign-extended: 0x80000000 stays that value instead of
    // gaining 32 upper one bits. Other values keep their sign, so a user value of -1 remains -1.
    if (index == GWL_STYLE || index == GWL_EXSTYLE) wide = static_cast<LONG_PTR>(static_cast<std::uint32_t>(value));
    return static_cast<LONG>(static_cast<std::uint32_t>(static_cast<std::uintptr_t>(SetWindowLongPtrA(hwnd, index, wide))));
}

WNDPROC GetWindowProc(HWND hwnd) {
    DesktopState* s = nullptr;
    WindowRecord* r = Lookup(s, hwnd);
    if (!r || !r->proc) return {};
    return *r->proc;
}

WNDPROC SetWindowProc(HWND hwnd, WNDPROC proc) {
    DesktopState* s = nullptr;
    WindowRecord* r = Lookup(s, hwnd);
    if (!r) return {};
    WNDPROC old = r->proc ? *r->proc : WNDPROC{};
    // An empty procedure is stored as a null pointer, which GetWindowProc reports as an empty one.
    r->proc = proc ? std::make_shared<WNDPROC>(std::move(proc)) : nullptr;
    return old;
}

LRESULT CallWindowProcA(const WNDPROC& proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // A procedure that replaced an empty one can pass messages on without testing, as they then
    // end in the default handling.
    if (!proc) return DefWindowProcA(hwnd, message, wParam, lParam);
    return proc(hwnd, message, wParam, lParam);
}

namespace {

// The class values live in each window's record, so changing one affects this window alone and not
// others of the same class name. Null stands for an unknown window or index.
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
    return std::exchange(*field, value);
}

namespace {

int CopyOut(const std::string& text, char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    // The size includes the terminating zero. With "Button" and a size of 4, the buffer receives
    // "But" and the result is 3; a size of 1 gives an empty string.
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
    // Goes through WM_SETTEXT, so the window's procedure can react or refuse; the default handling
    // stores the text and repaints the caption. Null is sent as an empty text.
    return IsWindow(hwnd) && SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE
                                                                                                            : FALSE;
}

int GetWindowTextA(HWND hwnd, char* buffer, int size) {
    DesktopState* s = nullptr;
    WindowRecord* r = Lookup(s, hwnd);
    // Read straight from the record without sending WM_GETTEXT, so a procedure that answers that
    // message is not asked.
    return r ? CopyOut(r->text, buffer, size) : 0;
}

int GetWindowTextLengthA(HWND hwnd) {
    DesktopState* s = nullptr;
    WindowRecord* r = Lookup(s, hwnd);
    return r ? static_cast<int>(r->text.size()) : 0;
}

std::string GetWindowTextString(HWND hwnd) {
    DesktopState* s = nullptr;
    WindowRecord* r = Lookup(s, hwnd);
    return r ? r->text : std::string();
}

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
    case GA_PARENT: return r->IsChild() ? r->parent : s->desktopHandle;
    case GA_ROOT: return s->Root(hwnd);
    case GA_ROOTOWNER: {
        HWND h = s->Root(hwnd);
        // Climbs from owner to owner until a window has none. The limit ends a circular chain.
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
    // A child has a parent but no owner, so the answer for it is 0.
    if (command == GW_OWNER) return r->IsChild() ? 0 : r->owner;
    if (command == GW_CHILD) {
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
    // Next means further down, which is one place nearer the front of the list. With A, B, C the
    // next window of B is A and the previous one is C.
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
    // The search starts at the parent, so a window is not its own child; any depth below counts.
    return InSubtree(*s, parent, r->parent) ? TRUE : FALSE;
}

HWND GetDesktopWindow() {
    DesktopState* s = State();
    return s ? s->desktopHandle : 0;
}

// ---- Geometry --------------------------------------------------------------------------------

BOOL GetClientRect(HWND hwnd, TRect* rect) {
    DesktopState* s = nullptr;
    WindowRecord* r = Lookup(s, hwnd);
    if (!r || !rect) return FALSE;
    *rect = {0, 0, r->nc.client.Width(), r->nc.client.Height()};
    return TRUE;
}

BOOL GetWindowRect(HWND hwnd, TRect* rect) {
    DesktopState* s = nullptr;
    WindowRecord* r = Lookup(s, hwnd);
    if (!r || !rect) return FALSE;
    *rect = s->ScreenRect(*r);
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, TPoint* point) {
    DesktopState* s = nullptr;
    WindowRecord* r = Lookup(s, hwnd);
    if (!r || !point) return FALSE;
    const TPoint o = s->ScreenOrigin(*r);
    point->X = Clamp32(std::int64_t{point->X} + o.X + r->nc.client.Left);
    point->Y = Clamp32(std::int64_t{point->Y} + o.Y + r->nc.client.Top);
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, TPoint* point) {
    DesktopState* s = nullptr;
    WindowRecord* r = Lookup(s, hwnd);
    if (!r || !point) return FALSE;
    const TPoint o = s->ScreenOrigin(*r);
    point->X = Clamp32(std::int64_t{point->X} - o.X - r->nc.client.Left);
    point->Y = Clamp32(std::int64_t{point->Y} - o.Y - r->nc.client.Top);
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, TPoint* points, UINT count) {
    DesktopState* s = State();
    if (!s) return 0;
    TPoint origin{0, 0};
    TPoint target{0, 0};
    if (from && !ClientToScreen(from, &origin)) return 0;
    if (to && !ClientToScreen(to, &target)) return 0;
    // One shift serves all points, because both origins are in screen coordinates. A window of 0
    // stands for the screen and leaves its origin at 0,0.
    const int dx = origin.X - target.X;
    const int dy = origin.Y - target.Y;
    for (UINT i = 0; points && i < count; ++i) {
        points[i].X = Clamp32(std::int64_t{points[i].X} + dx);
        points[i].Y = Clamp32(std::int64_t{points[i].Y} + dy);
    }
    // Packs the shift into two 16-bit halves, y above x. A shift of -5,7 gives 0x0007FFFB. A shift
    // of 0,0 gives 0, which is also the result on failure.
    return static_cast<int>((static_cast<std::uint32_t>(dx) & 0xFFFFu) | (static_cast<std::uint32_t>(dy) << 16));
}

HWND WindowFromPoint(TPoint screen) {
    DesktopState* s = State();
    if (!s) return 0;
    const HWND h = HitWindow(*s, screen, {}, false);
    return h ? h : s->desktopHandle;
}

HWND ChildWindowFromPoint(HWND parent, TPoint client) {
    DesktopState* s = nullptr;
    WindowRecord* r = Lookup(s, parent);
    if (!r) return 0;
    if (!TRect{0, 0, r->nc.client.Width(), r->nc.client.Height()}.Contains(client)) return 0;
    // Looks at direct children alone, from the top down. Hidden and disabled ones are found too,
    // unlike in HitWindow, and a point that hits no child returns the parent.
    for (auto it = r->children.rbegin(); it != r->children.rend(); ++it) {
        WindowRecord* c = s->Find(*it);
        if (!c || !c->rect.Contains(client)) continue;
        if (c->region && !c->region->Contains({client.X - c->rect.Left, client.Y - c->rect.Top})) continue;
        return *it;
    }
    return parent;
}

// ---- Device contexts -------------------------------------------------------------------------

HDC GetDC(HWND hwnd) {
    DesktopState* s = State();
    if (!s) return 0;
    if (!hwnd || hwnd == s->desktopHandle) {
        WindowRecord& d = s->DesktopRecord();
        const HDC dc = CreateSurfaceDC(&d.surface, {0, 0}, 0);
        if (dc) s->dcs[dc] = {s->desktopHandle, DcRecord::Kind::Screen};
        return dc;
    }
    WindowRecord* r = s->Find(hwnd);
    if (!r) {
        s->lastError = ERROR_INVALID_WINDOW_HANDLE;
        return 0;
    }
    // The origin moves to the client's corner and the clip keeps drawing off the frame. The table
    // entry lets RefreshDcs keep both current.
    const HDC dc = CreateSurfaceDC(&r->surface, r->nc.client.TopLeft(), Region::FromRect(r->nc.client), hwnd);
    if (dc) s->dcs[dc] = {hwnd, DcRecord::Kind::Client};
    return dc;
}

HDC GetWindowDC(HWND hwnd) {
    DesktopState* s = State();
    if (!s) return 0;
    if (!hwnd || hwnd == s->desktopHandle) return GetDC(0);
    WindowRecord* r = s->Find(hwnd);
    if (!r) {
        s->lastError = ERROR_INVALID_WINDOW_HANDLE;
        return 0;
    }
    // The origin is the window's own corner, so the frame and caption can be drawn, with the same
    // coordinates as in NcLayout.
    const HDC dc = CreateSurfaceDC(&r->surface, {0, 0}, hwnd);
    if (dc) s->dcs[dc] = {hwnd, DcRecord::Kind::Window};
    return dc;
}

int ReleaseDC(HWND hwnd, HDC dc) {
    DesktopState* s = State();
    if (!s) return 0;
    auto it = s->dcs.find(dc);
    // Paint DCs have to go through EndPaint, which marks just the painted part.
    if (it == s->dcs.end() || it->second.kind == DcRecord::Kind::Paint) return 0;
    // Copied because the entry is erased before the values are used for the last time.
    const DcRecord rec = it->second;
    const bool screen = rec.kind == DcRecord::Kind::Screen;
    if (screen ? (hwnd != 0 && hwnd != s->desktopHandle) : hwnd != rec.window) return 0;
    s->dcs.erase(it);
    DeleteSurfaceDC(dc);
    // What was drawn is not tracked for these DCs, so the whole root window is marked.
    if (!screen) MarkPresent(*s, rec.window);
    return 1;
}

HWND WindowFromDC(HDC dc) {
    const HWND h = WindowOfDC(dc);
    return h && IsWindow(h) ? h : 0;
}

// ---- Regions and layered windows -------------------------------------------------------------

int SetWindowRgn(HWND hwnd, HRGN region, BOOL redraw) {
    DesktopState* s = nullptr;
    WindowRecord* r = Lookup(s, hwnd);
    if (!r || r->desktopWindow) return 0;
    const Region* shape = region ? RegionOfHandle(region) : nullptr;
    if (region && !shape) {
        s->lastError = ERROR_INVALID_HANDLE;
        return 0;
    }
    // Setting the same handle again must stop here, otherwise the deletion below would destroy the
    // region in use.
    if (region && region == r->regionHandle) return 1;
    const HRGN old = r->regionHandle;
    // The window owns the handle from now on, and the caller must not delete it. The shape is
    // copied as well, so painting and hit tests do not depend on the handle.
    r->regionHandle = region;
    if (shape)
        r->region = *shape;
    else
        r->region.reset();
    if (old) DeleteObject(old);
    // The surface keeps its pixels; only the screen changes, whatever redraw says.
    (void)redraw;
    MarkPresent(*s, hwnd);
    return 1;
}

int GetWindowRgn(HWND hwnd, HRGN region) {
    DesktopState* s = nullptr;
    WindowRecord* r = Lookup(s, hwnd);
    if (!r || !r->region || !RegionOfHandle(region)) return ERROR;
    // CombineRgn works on handles, so the stored shape is wrapped in a temporary one that is
    // deleted right after. The caller's region has to exist beforehand, and its own content is
    // replaced.
    const HRGN copy = CreateRegionHandle(*r->region);
    const int kind = CombineRgn(region, copy, 0, RGN_COPY);
    DeleteObject(copy);
    return kind;
}

int GetWindowRgnBox(HWND hwnd, TRect* box) {
    DesktopState* s = nullptr;
    WindowRecord* r = Lookup(s, hwnd);
    if (!r || !r->region || !box) return ERROR;
    *box = r->region->Bounds();
    return r->region->IsEmpty() ? NULLREGION : r->region->IsRect() ? SIMPLEREGION : COMPLEXREGION;
}

BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags) {
    DesktopState* s = nullptr;
    WindowRecord* r = Lookup(s, hwnd);
    if (!r) return FALSE;
    if (!(r->exStyle & WS_EX_LAYERED) || (flags & ~(LWA_COLORKEY | LWA_ALPHA)) != 0) {
        s->lastError = ERROR_INVALID_PARAMETER;
        return FALSE;
    }
    if (!s->backend->SupportsOpacity()) {
        s->lastError = ERROR_NOT_SUPPORTED;
        return FALSE;
    }
    // Setting the first member marks the attributes as present, after which HitWindow treats the
    // window as shown. The key is reduced to its three colour bytes.
    r->layered = {true, ColorToRGB(key) & 0x00FFFFFFu, alpha, flags};
    MarkPresent(*s, hwnd);
    return TRUE;
}

BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* key, BYTE* alpha, DWORD* flags) {
    DesktopState* s = nullptr;
    WindowRecord* r = Lookup(s, hwnd);
    if (!r || !(r->exStyle & WS_EX_LAYERED) || !r->layered.set) return FALSE;
    if (key) *key = r->layered.key;
    if (alpha) *alpha = r->layered.alpha;
    if (flags) *flags = r->layered.flags;
    return TRUE;
}

BOOL UpdateLayeredWindow(HWND hwnd, HDC destination, TPoint* position, TSize* size, HDC source,
                         TPoint* sourcePosition, COLORREF key, BLENDFUNCTION* blend, DWORD flags) {
    (void)destination;
    DesktopState* s = nullptr;
    WindowRecord* r = Lookup(s, hwnd);
    if (!r || !(r->exStyle & WS_EX_LAYERED) || !s->backend->SupportsOpacity()) return FALSE;
    if ((flags & ~(ULW_COLORKEY | ULW_ALPHA | ULW_OPAQUE)) != 0) return FALSE;
    if (position || size) {
        // SetWindowPos changes the record and sends messages, so the old rectangle is copied first
        // and the window is looked up again afterwards.
        const TRect now = r->rect;
        SetWindowPos(hwnd, 0, position ? position->X : now.Left, position ? position->Y : now.Top,
                     size ? size->cx : now.Width(), size ? size->cy : now.Height(),
                     SWP_NOZORDER | SWP_NOACTIVATE | (position ? 0 : SWP_NOMOVE) | (size ? 0 : SWP_NOSIZE));
        r = s->Find(hwnd);
        if (!r) return FALSE;
    }
    if (source) {
        const HDC dc = GetWindowDC(hwnd);
        const TPoint from = sourcePosition ? *sourcePosition : TPoint{0, 0};
        // Copied after the resize, so the whole new surface is filled. Releasing the DC then marks
        // the window for presentation.
        BitBlt(dc, 0, 0, r->rect.Width(), r->rect.Height(), source, from.X, from.Y, SRCCOPY);
        ReleaseDC(hwnd, dc);
        r = s->Find(hwnd);
        if (!r) return FALSE;
    }
    // Translates the ULW flags into the LWA flags that SetLayeredWindowAttributes stores.
    // ULW_OPAQUE adds no bit, and alpha then stays at 255. ULW_ALPHA takes the constant alpha of
    // the blend function and is ignored if blend is null.
    DWORD lwa = 0;
    BYTE alpha = 255;
    if ((flags & ULW_ALPHA) && blend) {
        lwa |= LWA_ALPHA;
        alpha = blend->SourceConstantAlpha;
    }
    if (flags & ULW_COLORKEY) lwa |= LWA_COLORKEY;
    r->layered = {true, ColorToRGB(key) & 0x00FFFFFFu, alpha, lwa};
    MarkPresent(*s, hwnd);
    return TRUE;
}

} // namespace vb
