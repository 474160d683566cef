// Invalidation and painting, the non-client area, the menu-bar hook and the default window
// procedure.
#include "platform/gdi/Gdi.h"
#include "platform/gdi/SystemLook.h"
#include "platform/gdi/SurfaceDC.h"
#include "platform/windows/Windows.h"
#include "platform/windows/private/DesktopState.h"

#include <algorithm>
#include <cstring>

namespace vb {

using namespace win;

namespace {

// A window DC for the window layer's own painting, released on every exit.
class OwnWindowDc {
public:
    // GetWindowDC may give 0, for instance for a window that is gone, so users test Get() before
    // drawing; the destructor then has nothing to release.
    explicit OwnWindowDc(HWND hwnd) : hwnd_(hwnd), dc_(GetWindowDC(hwnd)) {}
    ~OwnWindowDc() {
        if (dc_) ReleaseDC(hwnd_, dc_);
    }
    // Not copyable: two owners would release the same DC twice.
    OwnWindowDc(const OwnWindowDc&) = delete;
    OwnWindowDc& operator=(const OwnWindowDc&) = delete;
    HDC Get() const { return dc_; }

private:
    HWND hwnd_;
    HDC dc_;
};

// A font made for one paint, selected into a DC; restored and deleted on every exit.
class ScopedFont {
public:
    // A font of 0 (creation failed) leaves the DC as it was: old_ stays 0 and the destructor does
    // nothing.
    ScopedFont(HDC dc, HFONT font) : dc_(dc), font_(font), old_(font ? SelectObject(dc, font) : 0) {}
    ~ScopedFont() {
        // The old font goes back in before the deletion, so the DC is not left holding a deleted
        // font.
        if (old_) SelectObject(dc_, old_);
        if (font_) DeleteObject(font_);
    }
    ScopedFont(const ScopedFont&) = delete;
    ScopedFont& operator=(const ScopedFont&) = delete;

private:
    HDC dc_;
    HFONT font_;
    HGDIOBJ old_;
};

// The whole client area in client coordinates, the coordinates update regions are kept in; its
// corner is therefore 0,0 and not nc.client's place in the window.
Region ClientBounds(const WindowRecord& r) { return Region::FromRect({0, 0, r.nc.client.Width(), r.nc.client.Height()}); }

void FillPixels(Surface& surface, const TRect& area, Pixel p) {
    // Rows are written through raw pointers, so the area is cut to the surface first.
    const TRect a = IntersectRect(area, surface.Bounds());
    for (int y = a.Top; y < a.Bottom; ++y) std::fill(surface.Row(y) + a.Left, surface.Row(y) + a.Right, p);
}

// Blends each column linearly between the two caption colours and writes straight to the surface,
// so the caller has to paint it before the buttons, icon and text that lie on it.
void PaintCaptionGradient(Surface& surface, const TRect& caption, bool active) {
    const TColor from = GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
    const TColor to = GetSysColor(active ? COLOR_GRADIENTACTIVECAPTION : COLOR_GRADIENTINACTIVECAPTION);
    const TRect a = IntersectRect(caption, surface.Bounds());
    // Width less one, so that the last column gets exactly the end colour; at least 1, because a
    // caption one pixel wide would otherwise divide by zero.
    const int span = std::max(1, caption.Width() - 1);
    for (int x = a.Left; x < a.Right; ++x) {
        // Counted from the caption's own left edge, not from the clipped one, so a caption that is
        // partly cut off keeps its colours in place. With a span of 100 and a channel going from 0
        // to 200, column 50 gets 100.
        const int t = x - caption.Left;
        auto mix = [&](int c1, int c2) { return static_cast<std::uint8_t>(c1 + (c2 - c1) * t / span); };
        const Pixel p = ColorToPixel(RGB(mix(GetRValue(from), GetRValue(to)), mix(GetGValue(from), GetGValue(to)),
                                         mix(GetBValue(from), GetBValue(to))));
        for (int y = a.Top; y < a.Bottom; ++y) surface.At(x, y) = p;
    }
}

// The classic close glyph: a cross 8 pixels wide and 7 high, strokes 2 pixels wide.
void PaintCloseGlyph(Surface& surface, const TRect& button) {
    const Pixel ink = ColorToPixel(GetSysColor(COLOR_BTNTEXT));
    // Centres the glyph, rounding down: in a button 16 wide and 14 high it starts 4 pixels in and
    // 3 down.
    const int x0 = button.Left + (button.Width() - 8) / 2;
    const int y0 = button.Top + (button.Height() - 7) / 2;
    auto put = [&](int x, int y) {
        if (surface.Bounds().Contains({x, y})) surface.At(x, y) = ink;
    };
    // Each row sets two pixels of either stroke: row 0 sets columns 0, 1 and 6, 7; in row 3 both
    // strokes meet at columns 3 and 4; row 6 mirrors row 0.
    for (int i = 0; i < 7; ++i) {
        put(x0 + i, y0 + i);
        put(x0 + i + 1, y0 + i);
        put(x0 + 6 - i, y0 + i);
        put(x0 + 7 - i, y0 + i);
    }
}

// Minimise: a bar 6 pixels wide and 2 high at the bottom; maximise: a 9 x 9 box with a 2-pixel
// top. A button whose box the window lacks is drawn embossed in grey.
void PaintCaptionGlyph(Surface& surface, const TRect& button, bool maximise, bool enabled) {
    const Pixel ink = ColorToPixel(GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_BTNSHADOW));
    const Pixel light = ColorToPixel(GetSysColor(COLOR_BTNHIGHLIGHT));
    // Both glyphs are placed in a 9 x 9 cell centred in the button, so the minimise bar and the
    // box share a baseline: rows 7 and 8 of the cell hold the bar, row 8 the box's bottom line.
    const int x0 = button.Left + (button.Width() - 9) / 2;
    const int y0 = button.Top + (button.Height() - 9) / 2;
    auto put = [&](int x, int y, Pixel p) {
        if (surface.Bounds().Contains({x, y})) surface.At(x, y) = p;
    };
    // Draws the glyph moved by dx both to the right and down, which lets the embossed look reuse
    // the same shape.
    auto shape = [&](int dx, Pixel p) {
        if (!maximise) {
            for (int x = 1; x < 7; ++x)
                for (int y = 7; y < 9; ++y) put(x0 + x + dx, y0 + y + dx, p);
            return;
        }
        for (int x = 0; x < 9; ++x) {
            put(x0 + x + dx, y0 + dx, p);
            put(x0 + x + dx, y0 + 1 + dx, p);
            put(x0 + x + dx, y0 + 8 + dx, p);
        }
        for (int y = 0; y < 9; ++y) {
            put(x0 + dx, y0 + y + dx, p);
            put(x0 + 8 + dx, y0 + y + dx, p);
        }
    };
    // The highlight goes first, one pixel down and right; the grey shape then covers all but its
    // lower right rim. The other order would let the highlight hide part of the grey.
    if (!enabled) shape(1, light);
    shape(0, ink);
}

// The generic application icon of the system menu: a small window with a blue title bar.
void PaintApplicationIcon(Surface& surface, const TRect& icon) {
    const Pixel frame = ColorToPixel(GetSysColor(COLOR_WINDOWFRAME));
    const Pixel title = ColorToPixel(GetSysColor(COLOR_ACTIVECAPTION));
    const Pixel body = ColorToPixel(GetSysColor(COLOR_WINDOW));
    // Inset by 1 at the sides and 2 at top and bottom: a 16 x 16 place gives a little window 14
    // wide and 12 high.
    const TRect w{icon.Left + 1, icon.Top + 2, icon.Right - 1, icon.Bottom - 2};
    for (int y = w.Top; y < w.Bottom; ++y)
        for (int x = w.Left; x < w.Right; ++x) {
            if (!surface.Bounds().Contains({x, y})) continue;
            // The edge test comes first, so of the four title rows the topmost is frame and three
            // show the title colour.
            const bool edge = x == w.Left || x == w.Right - 1 || y == w.Top || y == w.Bottom - 1;
            surface.At(x, y) = edge ? frame : y < w.Top + 4 ? title : body;
        }
}

// A window's own icon, centred in the icon's place and blended by its opacity.
void PaintCaptionIcon(WindowRecord& r, const TRect& icon) {
    const Surface& picture = r.captionIcon;
    const int w = picture.Width(), h = picture.Height();
    // A picture larger than its place gives a start outside it; the test on each pixel below then
    // cuts off the overhang evenly on both sides.
    const int left = icon.Left + (icon.Width() - w) / 2, top = icon.Top + (icon.Height() - h) / 2;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const TPoint at{left + x, top + y};
            if (!icon.Contains(at) || !r.surface.Bounds().Contains(at)) continue;
            const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x);
            // The opacity holds one value for each pixel, row by row as in the picture; an empty
            // table means a fully opaque picture.
            const unsigned a = r.captionIconAlpha.empty() ? 255 : r.captionIconAlpha[i];
            const Pixel src = picture.At(x, y) & 0xFFFFFF, dst = r.surface.At(at.X, at.Y);
            Pixel out = 0;
            for (int shift = 0; shift < 24; shift += 8) {
                const unsigned sc = (src >> shift) & 0xFF, dc = (dst >> shift) & 0xFF;
                // Adding 127 before the division rounds to the nearest value. With source 200,
                // destination 100 and opacity 128 the sum is 25600 + 12700 + 127 = 38427, which
                // gives 150.
                out |= static_cast<Pixel>((sc * a + dc * (255 - a) + 127) / 255) << shift;
            }
            // Only the three colour bytes are blended; the surface keeps its own top byte.
            r.surface.At(at.X, at.Y) = out | (dst & 0xFF000000);
        }
}

// The way InvalidateRect, InvalidateRgn and RedrawWindow add damage. The area is in client
// coordinates and is cut to the client area; if nothing remains, neither the erase flag nor the
// paint request is touched. An erase once asked for stays pending when a later call adds area
// without asking for one.
void AddToUpdate(DesktopState& s, WindowRecord& r, const Region& area, bool erase) {
    Region part = area;
    part.IntersectRect({0, 0, r.nc.client.Width(), r.nc.client.Height()});
    if (part.IsEmpty()) return;
    r.update = Region::Combine(r.update, part, CombineOp::Or);
    if (erase) r.erasePending = true;
    s.WantsPaint(r);
}

// Adds the windows of list and their descendants to the paint order, parents first.
void AddToPaintOrder(DesktopState& s, const std::vector<HWND>& list, int depth) {
    // Bounds the recursion; windows nested deeper than this do not enter the order.
    if (depth > 256) return;
    for (HWND h : list) {
        WindowRecord* r = s.Find(h);
        if (!r) continue;
        // The window remembers its place in the order, so WantsPaint can move the search back to
        // it without looking through the list.
        r->paintIndex = s.paintOrder.size();
        s.paintOrder.push_back(h);
        AddToPaintOrder(s, r->children, depth + 1);
    }
}

// Works on the layout stored by the last Relayout, with the point turned from screen to window
// coordinates. The order of the tests matters: buttons and icon lie inside the caption, so they
// have to be asked before it.
LRESULT HitTestNonClient(DesktopState& s, HWND hwnd, TPoint screen) {
    WindowRecord* r = s.Find(hwnd);
    if (!r) return HTNOWHERE;
    const TRect wr = s.ScreenRect(*r);
    if (!wr.Contains(screen)) return HTNOWHERE;
    const TPoint p{screen.X - wr.Left, screen.Y - wr.Top};
    const NcLayout& l = r->nc;
    if (l.client.Contains(p)) return HTCLIENT;
    if (l.menuBar.Contains(p)) return HTMENU;
    if (l.closeButton.Contains(p)) return HTCLOSE;
    if (l.maxButton.Contains(p)) return HTMAXBUTTON;
    if (l.minButton.Contains(p)) return HTMINBUTTON;
    if (l.sysMenuIcon.Contains(p)) return HTSYSMENU;
    // The caption rectangle stops one row short of the caption's full height; that row, painted in
    // the button face colour, still counts as caption.
    if (!l.caption.IsEmpty() && TRect{l.caption.Left, l.caption.Top, l.caption.Right, l.caption.Bottom + 1}.Contains(p))
        return HTCAPTION;
    if (l.frameKind == FrameKind::Sizable) {
        const int w = r->rect.Width();
        const int h = r->rect.Height();
        // The edges are as thick as the frame: with a width of 200 and a frame of 4, x from 0 to 3
        // is left and from 196 on is right. Corners are tested first, since a corner point also
        // satisfies both of its edges.
        const bool left = p.X < l.frame, right = p.X >= w - l.frame, top = p.Y < l.frame, bottom = p.Y >= h - l.frame;
        if (top && left) return HTTOPLEFT;
        if (top && right) return HTTOPRIGHT;
        if (bottom && left) return HTBOTTOMLEFT;
        if (bottom && right) return HTBOTTOMRIGHT;
        if (left) return HTLEFT;
        if (right) return HTRIGHT;
        if (top) return HTTOP;
        if (bottom) return HTBOTTOM;
    }
    // What remains is a fixed frame, the sunken client edge or a native frame, none of which can
    // be dragged to size the window.
    return HTBORDER;
}

// Offers a message to the window's menu-bar hook.
bool OfferToMenuBar(DesktopState& s, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    WindowRecord* r = s.Find(hwnd);
    if (!r || !r->menuBar.message) return false;
    // Called through a copy, because the hook may replace itself or end the window while it runs.
    // After this call the caller's window record may be gone too, so callers return at once when
    // the message was taken.
    const auto handler = r->menuBar.message;
    return handler(hwnd, message, wParam, lParam, result);
}

// Climbs from the focused window through its parents and answers false when it meets hwnd.
// Activating a window thus leaves the focus on a control inside it; with no focus, or focus in
// another top-level window, the answer is true.
bool WantsFocus(DesktopState& s, HWND hwnd) {
    for (HWND f = s.focus; f; ) {
        if (f == hwnd) return false;
        WindowRecord* r = s.Find(f);
        if (!r || !r->IsChild()) break;
        f = r->parent;
    }
    return true;
}

} // namespace

// ---- The paint order ----

void DesktopState::WantsPaint(const WindowRecord& r) {
    // Besides noting that something waits, this moves the search start back to the window if it
    // lies earlier: with paintFrom at 7, a window at 3 sets it to 3, while one at 9 changes
    // nothing. The handle is compared because a window's index may be left over from an earlier
    // order.
    paintWaiting = true;
    // A stale order is made again and looked through from its start.
    if (!paintOrderStale && r.paintIndex < paintFrom && r.paintIndex < paintOrder.size() &&
        paintOrder[r.paintIndex] == r.handle)
        paintFrom = r.paintIndex;
}

// Rebuilds the order only when it was marked stale. The search start returns to 0, since the old
// position means nothing in the new list.
void DesktopState::UpdatePaintOrder() {
    if (!paintOrderStale) return;
    paintOrder.clear();
    AddToPaintOrder(*this, zorder, 0);
    paintOrderStale = false;
    paintFrom = 0;
}

namespace win {

// Paints frame, caption, buttons, icon, text, client edge and menu bar, in that order, from the
// stored layout. Gradient and glyphs are written straight to the window's surface while edges and
// text go through a window DC; both use window coordinates, so they can be mixed freely.
void PaintNonClient(DesktopState& s, HWND hwnd) {
    WindowRecord* r = s.Find(hwnd);
    if (!r || r->desktopWindow || r->surface.Empty()) return;
    // A copy, so that the rectangles stay valid even if the menu-bar hook, called last, makes the
    // window lay itself out again.
    const NcLayout l = r->nc;
    if (l.frame == 0 && l.clientEdge == 0 && l.caption.IsEmpty() && l.menuBar.IsEmpty()) return;
    // Compared by root, so a child window with a caption looks active whenever its top-level
    // window is.
    const bool active = s.active == s.Root(hwnd);
    const int w = r->rect.Width();
    const int h = r->rect.Height();
    OwnWindowDc windowDc(hwnd);
    const HDC dc = windowDc.Get();
    if (!dc) return;

    TRect outer{0, 0, w, h};
    switch (l.frameKind) {
    case FrameKind::None: break;
    case FrameKind::Border: FrameRect(dc, &outer, GetSysColorBrush(COLOR_WINDOWFRAME)); break;
    case FrameKind::Fixed:
    case FrameKind::Sizable:
    case FrameKind::Menu: {
        TRect edge = outer;
        // The raised edge takes the outer two pixels; the loop below fills what is left of the
        // frame with one-pixel rings: rings 2 and 3 for a sizable frame of 4, ring 2 alone for a
        // frame of 3.
        DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
        const int fill = l.frameKind == FrameKind::Menu ? COLOR_MENU
                         : l.frameKind == FrameKind::Sizable ? (active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER)
                                                             : COLOR_BTNFACE;
        for (int i = 2; i < l.frame; ++i) {
            TRect ring = InflateRect(outer, -i, -i);
            FrameRect(dc, &ring, GetSysColorBrush(fill));
        }
        break;
    }
    }
    if (!l.caption.IsEmpty()) {
        PaintCaptionGradient(r->surface, l.caption, active);
        // The layout leaves one row between the caption and what follows; it is filled here, as
        // the gradient does not reach it.
        FillPixels(r->surface, {l.caption.Left, l.caption.Bottom, l.caption.Right, l.caption.Bottom + 1},
                   ColorToPixel(GetSysColor(COLOR_BTNFACE)));
        if (!l.closeButton.IsEmpty()) {
            TRect button = l.closeButton;
            DrawEdge(dc, &button, EDGE_RAISED, BF_RECT | BF_MIDDLE);
            PaintCloseGlyph(r->surface, l.closeButton);
        }
        // ComputeLayout sets the minimise and maximise rectangles together, so testing one is
        // enough for both.
        if (!l.minButton.IsEmpty()) {
            TRect minButton = l.minButton;
            TRect maxButton = l.maxButton;
            DrawEdge(dc, &minButton, EDGE_RAISED, BF_RECT | BF_MIDDLE);
            DrawEdge(dc, &maxButton, EDGE_RAISED, BF_RECT | BF_MIDDLE);
            PaintCaptionGlyph(r->surface, l.minButton, false, (r->style & WS_MINIMIZEBOX) != 0);
            PaintCaptionGlyph(r->surface, l.maxButton, true, (r->style & WS_MAXIMIZEBOX) != 0);
        }
        if (!l.sysMenuIcon.IsEmpty()) {
            if (r->captionIcon.Width() > 0 && r->captionIcon.Height() > 0)
                PaintCaptionIcon(*r, l.sysMenuIcon);
            else
                PaintApplicationIcon(r->surface, l.sysMenuIcon);
        }
        // The caption font, bold, at the screen's density (8-point Tahoma in the classic look).
        const SystemFont& captionFont = GetSystemLook().Fonts.Caption;
        // The cell height follows the system look's caption font; the weight is forced to bold
        // here whatever that look says.
        ScopedFont font(dc, CreateFontA(SystemFontHeight(captionFont), 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0,
                                        0, 0, 0, captionFont.Name.c_str()));
        // Without this the text would be drawn on a solid box and hide the gradient.
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
        const int textLeft = l.sysMenuIcon.IsEmpty() ? l.caption.Left + 3 : l.sysMenuIcon.Right + 2;
        // The text ends 2 pixels before the leftmost button. The + 2 in the case without buttons
        // cancels the - 2 below, so the text may then run to the caption's right end.
        const int textRight = !l.minButton.IsEmpty() ? l.minButton.Left : !l.closeButton.IsEmpty() ? l.closeButton.Left : l.caption.Right + 2;
        TRect textRect{textLeft, l.caption.Top, textRight - 2, l.caption.Bottom};
        const std::string text = r->text;
        if (!text.empty() && !textRect.IsEmpty())
            DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &textRect,
                      DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    if (l.clientEdge) {
        // The sunken edge lies outside the client area, so its rectangle is the client area grown
        // by the edge's 2 pixels on each side.
        TRect edge = InflateRect(l.client, l.clientEdge, l.clientEdge);
        DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
    }
    if (!l.menuBar.IsEmpty() && r->menuBar.paint) {
        const auto paint = r->menuBar.paint;  // the hook may call back into the window layer
        paint(hwnd, dc, l.menuBar);
    }
}

} // namespace win

// ---- Invalidation ----------------------------------------------------------------------------

BOOL InvalidateRect(HWND hwnd, const TRect* rect, BOOL erase) {
    // Only records the damage; painting happens later, through WM_PAINT. The rectangle is in
    // client coordinates and may have its corners swapped; null means the whole client area, and a
    // window of 0 means all top-level windows.
    DesktopState* s = State();
    if (!s) return FALSE;
    if (!hwnd) {
        for (HWND h : std::vector<HWND>(s->zorder)) InvalidateRect(h, nullptr, erase);
        return TRUE;
    }
    WindowRecord* r = s->Find(hwnd);
    if (!r) return FALSE;
    if (rect)
        AddToUpdate(*s, *r, Region::FromRect(NormalizeRect(*rect)), erase != FALSE);
    else
        AddToUpdate(*s, *r, ClientBounds(*r), erase != FALSE);
    return TRUE;
}

BOOL InvalidateRgn(HWND hwnd, HRGN region, BOOL erase) {
    DesktopState* s = State();
    WindowRecord* r = s ? s->Find(hwnd) : nullptr;
    if (!r) return FALSE;
    // A region of 0 stands for the whole client area, while a handle that is no region fails. The
    // shape is copied into the update region, so the caller keeps its own region.
    if (!region) return InvalidateRect(hwnd, nullptr, erase);
    const Region* shape = RegionOfHandle(region);
    if (!shape) return FALSE;
    AddToUpdate(*s, *r, *shape, erase != FALSE);
    return TRUE;
}

// Takes area out of the update region without painting it. Only the call for the whole window also
// drops a pending internal paint.
BOOL ValidateRect(HWND hwnd, const TRect* rect) {
    DesktopState* s = State();
    WindowRecord* r = s ? s->Find(hwnd) : nullptr;
    if (!r) return FALSE;
    if (rect) {
        r->update = Region::Combine(r->update, Region::FromRect(NormalizeRect(*rect)), CombineOp::Diff);
    } else {
        r->update = Region();
        r->internalPaint = false;
    }
    // With no area left there is nothing to erase; a flag left standing would make the next,
    // unrelated damage erase its background.
    if (r->update.IsEmpty()) r->erasePending = false;
    // Tells UpdateWindow that the window procedure dealt with its damage, even if some area is
    // still left.
    ++r->paintSerial;
    return TRUE;
}

// Reports the bounding box of the damage but does not validate it: a later WM_PAINT still finds
// the same region. The answer is worked out before the erase message is sent, so it describes the
// state on entry.
BOOL GetUpdateRect(HWND hwnd, TRect* rect, BOOL erase) {
    DesktopState* s = State();
    WindowRecord* r = s ? s->Find(hwnd) : nullptr;
    if (!r) return FALSE;
    if (rect) *rect = r->update.Bounds();
    const bool any = !r->update.IsEmpty();
    if (any && erase && r->erasePending) {
        Region clip = r->update;
        // The update region is in client coordinates, the surface in window coordinates: with the
        // client area at 4,23 a damaged square from 0,0 to 10,10 becomes 4,23 to 14,33.
        clip.Offset(r->nc.client.Left, r->nc.client.Top);
        if (r->desktopWindow) s->DesktopSurface();
        const HDC dc = CreateSurfaceDC(&r->surface, r->nc.client.TopLeft(), clip, hwnd);
        // Cleared before the message goes out, so a handler that asks again or begins a paint does
        // not start a second erase.
        r->erasePending = false;
        // The DC is registered only while the handler runs and is taken out again before it is
        // deleted, so no entry for a dead DC stays in the table.
        s->dcs[dc] = {hwnd, DcRecord::Kind::Paint};
        SendMessageA(hwnd, WM_ERASEBKGND, static_cast<WPARAM>(dc), 0);
        s->dcs.erase(dc);
        DeleteSurfaceDC(dc);
        MarkPresent(*s, hwnd);
    }
    return any ? TRUE : FALSE;
}

// Paints at once by sending the messages directly: first the frame, then the client area. Either
// handler may destroy the window, so the record is looked up again after each send.
BOOL UpdateWindow(HWND hwnd) {
    DesktopState* s = State();
    WindowRecord* r = s ? s->Find(hwnd) : nullptr;
    if (!r) return FALSE;
    // A window that is not visible keeps its damage for when it is shown; this is not a failure.
    if (!s->Visible(*r)) return TRUE;
    if (r->ncDirty) {
        r->ncDirty = false;
        SendMessageA(hwnd, WM_NCPAINT, 1, 0);
        r = s->Find(hwnd);
        if (!r) return TRUE;
    }
    if (!r->update.IsEmpty() || r->internalPaint) {
        // The serial is compared rather than the region, because a procedure may paint properly
        // and invalidate itself again meanwhile. That new damage must survive; only a procedure
        // that called neither BeginPaint nor ValidateRect has its region cleared.
        const int serial = r->paintSerial;
        SendMessageA(hwnd, WM_PAINT, 0, 0);
        r = s->Find(hwnd);
        // A procedure that neither painted nor validated would be asked again and again.
        if (r && r->paintSerial == serial) ValidateRect(hwnd, nullptr);
    }
    return TRUE;
}

// Works in three steps: mark this window, mark its children, then paint if asked to. Marking
// everything first lets the parent paint before its children with all damage known.
BOOL RedrawWindow(HWND hwnd, const TRect* rect, HRGN region, UINT flags) {
    DesktopState* s = State();
    if (!s) return FALSE;
    if (!hwnd) {
        for (HWND h : std::vector<HWND>(s->zorder)) RedrawWindow(h, nullptr, 0, flags | RDW_ALLCHILDREN);
        return TRUE;
    }
    WindowRecord* r = s->Find(hwnd);
    if (!r) return FALSE;
    const Region* shape = region ? RegionOfHandle(region) : nullptr;
    // A valid region wins over the rectangle; with neither, the whole client area is meant.
    Region area = shape ? *shape : rect ? Region::FromRect(NormalizeRect(*rect)) : ClientBounds(*r);
    if (flags & RDW_INVALIDATE) {
        AddToUpdate(*s, *r, area, (flags & RDW_ERASE) != 0);
        if (flags & RDW_FRAME) r->ncDirty = true;
        if (flags & RDW_INTERNALPAINT) r->internalPaint = true;
        // AddToUpdate asks for painting only when some client area was damaged. A frame or
        // internal paint needs it even with an empty area.
        if (flags & (RDW_FRAME | RDW_INTERNALPAINT)) s->WantsPaint(*r);
    }
    if (flags & RDW_VALIDATE) {
        r->update = Region::Combine(r->update, area, CombineOp::Diff);
        if (flags & RDW_NOFRAME) r->ncDirty = false;
        if (flags & RDW_NOINTERNALPAINT) r->internalPaint = false;
        if (r->update.IsEmpty()) r->erasePending = false;
    }
    if (flags & RDW_NOERASE) r->erasePending = false;
    if (flags & RDW_ALLCHILDREN) {
        // A copy, since the calls below may change the window tree.
        const std::vector<HWND> children = r->children;
        for (HWND c : children) {
            WindowRecord* cr = s->Find(c);
            if (!cr) continue;
            if (rect && !region) {
                // Turns the parent's client coordinates into the child's: 50,40 to 90,80 for a
                // child at 30,20 becomes 20,20 to 60,60. With a region, children are marked whole
                // instead.
                const TRect local = OffsetRect(NormalizeRect(*rect), -cr->rect.Left, -cr->rect.Top);
                // The immediate flags are held back from the children, or a child would paint
                // before its parent and its siblings were marked.
                RedrawWindow(c, &local, 0, flags & ~(RDW_UPDATENOW | RDW_ERASENOW));
            } else {
                RedrawWindow(c, nullptr, 0, flags & ~(RDW_UPDATENOW | RDW_ERASENOW));
            }
        }
    }
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) {
        UpdateWindow(hwnd);
        if (flags & RDW_ALLCHILDREN) {
            // Painting may have ended the window or changed its children, so the list is read
            // afresh.
            r = s->Find(hwnd);
            const std::vector<HWND> children = r ? r->children : std::vector<HWND>{};
            // Without the invalidate and validate flags this only carries out what is already
            // marked, going down level by level.
            for (HWND c : children) RedrawWindow(c, nullptr, 0, RDW_UPDATENOW | RDW_ALLCHILDREN);
        }
    }
    MarkPresent(*s, hwnd);
    return TRUE;
}

// Turns the pending damage into a DC clipped to it and clears the damage. Every successful call
// needs an EndPaint, which frees the DC and presents the result. A failure to make the DC returns
// before the damage is cleared, so it is not lost.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint) {
    DesktopState* s = State();
    WindowRecord* r = s ? s->Find(hwnd) : nullptr;
    if (!r || !paint) return 0;
    if (r->ncDirty) {
        // Cleared before the send, so that painting the frame cannot lead back here for the same
        // frame.
        r->ncDirty = false;
        SendMessageA(hwnd, WM_NCPAINT, 1, 0);
        r = s->Find(hwnd);
        if (!r) return 0;
    }
    Region area = r->update;
    // The client area may have shrunk since the damage was recorded, so the region is cut to its
    // present size.
    area.IntersectRect({0, 0, r->nc.client.Width(), r->nc.client.Height()});
    Region clip = area;
    clip.Offset(r->nc.client.Left, r->nc.client.Top);
    if (r->desktopWindow) s->DesktopSurface();
    const HDC dc = CreateSurfaceDC(&r->surface, r->nc.client.TopLeft(), clip, hwnd);
    if (!dc) return 0;
    s->dcs[dc] = {hwnd, DcRecord::Kind::Paint};
    const bool erase = r->erasePending;
    // Cleared before the erase message and before the caller draws: whatever is invalidated from
    // here on belongs to the next paint and is kept.
    r->update = Region();
    r->internalPaint = false;
    r->erasePending = false;
    ++r->paintSerial;
    *paint = PAINTSTRUCT{};
    paint->hdc = dc;
    // The bounding box in client coordinates. It may be larger than the damaged region, but
    // drawing is still clipped to the region itself.
    paint->rcPaint = area.Bounds();
    paint->fErase = FALSE;
    // A handler that returns 0 did not erase the background; fErase then tells the painter to do
    // it.
    if (erase) paint->fErase = SendMessageA(hwnd, WM_ERASEBKGND, static_cast<WPARAM>(dc), 0) == 0 ? TRUE : FALSE;
    return dc;
}

// Expects the structure as BeginPaint filled it: hdc finds the DC and rcPaint says which part to
// present.
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
    DesktopState* s = State();
    if (!s || !paint) return FALSE;
    auto it = s->dcs.find(paint->hdc);
    // Accepts only a paint DC that belongs to this window. The entry is removed below, so a second
    // EndPaint with the same structure fails.
    if (it == s->dcs.end() || it->second.kind != DcRecord::Kind::Paint || it->second.window != hwnd) return FALSE;
    s->dcs.erase(it);
    DeleteSurfaceDC(paint->hdc);
    // Only the painted part changed: the paint DC was clipped to it.
    if (WindowRecord* r = s->Find(hwnd))
        MarkPresentArea(*s, hwnd, OffsetRect(paint->rcPaint, r->nc.client.Left, r->nc.client.Top));
    return TRUE;
}

// ---- Menu bars -------------------------------------------------------------------------------

BOOL SetMenuBarHook(HWND hwnd, MenuBarHook hook) {
    DesktopState* s = State();
    WindowRecord* r = s ? s->Live(hwnd) : nullptr;
    // Child windows and the desktop window have no menu bar, so they are refused.
    if (!r || r->IsChild() || r->desktopWindow) return FALSE;
    r->menuBar = std::move(hook);
    // This asks the new hook for its height and may send WM_SIZE, so the window is looked up again
    // afterwards.
    Relayout(*s, hwnd);
    if (WindowRecord* w = s->Find(hwnd)) {
        // Set even if the layout stayed the same: a new hook of equal height still has to draw its
        // own bar.
        w->ncDirty = true;
        s->WantsPaint(*w);
    }
    return TRUE;
}

// The rectangle is in window coordinates, not client ones. A null rect just asks whether there is
// a bar.
BOOL GetMenuBarRect(HWND hwnd, TRect* rect) {
    DesktopState* s = State();
    WindowRecord* r = s ? s->Find(hwnd) : nullptr;
    if (!r || r->nc.menuBar.IsEmpty()) return FALSE;
    if (rect) *rect = r->nc.menuBar;
    return TRUE;
}

// Repaints the bar after its content changed. If the layout changed with it, the whole frame is
// painted at once; otherwise only the bar is drawn through its hook.
BOOL DrawMenuBar(HWND hwnd) {
    DesktopState* s = State();
    WindowRecord* r = s ? s->Live(hwnd) : nullptr;
    if (!r) return FALSE;
    if (Relayout(*s, hwnd)) {
        // The bar's height changed: the whole frame moves.
        if (WindowRecord* w = s->Find(hwnd); w && s->Visible(*w)) {
            // The frame is painted right here, so the mark left by Relayout is taken off to save a
            // second pass.
            w->ncDirty = false;
            SendMessageA(hwnd, WM_NCPAINT, 1, 0);
        }
        return TRUE;
    }
    r = s->Find(hwnd);
    if (!r || !s->Visible(*r) || r->nc.menuBar.IsEmpty() || !r->menuBar.paint) return TRUE;
    // Rectangle and hook are copied because the hook may change or end the window record while it
    // paints.
    const TRect bar = r->nc.menuBar;
    const auto paint = r->menuBar.paint;
    OwnWindowDc dc(hwnd);
    if (dc.Get()) paint(hwnd, dc.Get(), bar);
    return TRUE;
}

// ---- The default window procedure ------------------------------------------------------------

LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Many cases send further messages, and their handlers may destroy the window. The record r
    // must not be used after such a send without a new lookup, which is why these cases return
    // straight away.
    DesktopState* s = State();
    WindowRecord* r = s ? s->Find(hwnd) : nullptr;
    if (!r) return 0;
    LRESULT result = 0;
    switch (message) {
    case WM_NCCREATE: return TRUE;
    case WM_NCPAINT: PaintNonClient(*s, hwnd); return 0;
    case WM_NCACTIVATE:
        if (s->Visible(*r)) PaintNonClient(*s, hwnd);
        return TRUE;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // Even without drawing anything this validates the window: BeginPaint paints a waiting
        // frame, erases the background and clears the damage.
        if (BeginPaint(hwnd, &ps)) EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: {
        const HDC dc = static_cast<HDC>(wParam);
        TRect box{};
        // The clip box keeps the fill to the damaged part. Returning 1 afterwards makes BeginPaint
        // report that no erasing is left to do.
        if (GetClipBox(dc, &box) == ERROR) return 0;
        FillRect(dc, &box, static_cast<HBRUSH>(r->background));
        return 1;
    }
    case WM_NCHITTEST: return HitTestNonClient(*s, hwnd, PointFromLParam(lParam));
    case WM_SETCURSOR: {
        // The parent may choose first; else the arrow in the client area, the sizing arrows on the
        // frame's edges and corners.
        if (r->IsChild() && SendMessageA(r->parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
        std::uintptr_t id = IDC_ARROW;
        // The low word holds the hit-test code. It is read as signed because some codes are
        // negative.
        switch (static_cast<short>(LOWORD(static_cast<std::uintptr_t>(lParam)))) {
        case HTLEFT:
        case HTRIGHT: id = IDC_SIZEWE; break;
        case HTTOP:
        case HTBOTTOM: id = IDC_SIZENS; break;
        case HTTOPLEFT:
        case HTBOTTOMRIGHT: id = IDC_SIZENWSE; break;
        case HTTOPRIGHT:
        case HTBOTTOMLEFT: id = IDC_SIZENESW; break;
        default: break;
        }
        SetCursor(LoadCursorA(0, id));
        return FALSE;
    }
    case WM_MOUSEACTIVATE:
        if (r->IsChild()) {
            // A parent's answer other than 0 decides; otherwise the window is activated.
            const LRESULT parent = SendMessageA(r->parent, WM_MOUSEACTIVATE, wParam, lParam);
            if (parent) return parent;
        }
        return MA_ACTIVATE;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE && WantsFocus(*s, hwnd)) SetFocus(hwnd);
        return 0;
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_SETTEXT: {
        const char* text = reinterpret_cast<const char*>(lParam);
        r->text = text ? text : "";
        if (!r->nc.caption.IsEmpty() && s->Visible(*r)) PaintNonClient(*s, hwnd);
        return TRUE;
    }
    case WM_GETTEXT: {
        char* buffer = reinterpret_cast<char*>(lParam);
        if (!buffer || wParam == 0) return 0;
        // wParam counts the buffer with its closing zero: a text of 10 characters and a buffer of
        // 5 copy 4, add the zero and return 4. The test for 0 above keeps the subtraction from
        // wrapping round.
        const std::size_t n = std::min<std::size_t>(r->text.size(), wParam - 1);
        std::memcpy(buffer, r->text.data(), n);
        buffer[n] = '\0';
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(r->text.size());
    case WM_CANCELMODE:
        if (s->capture == hwnd) ReleaseCapture();
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits of the command are not part of its identity and are masked off, so
        // 0xF061 still counts as SC_CLOSE (0xF060).
        if ((wParam & 0xFFF0) == SC_CLOSE) {
            SendMessageA(hwnd, WM_CLOSE, 0, 0);
            return 0;
        }
        if ((wParam & 0xFFF0) == SC_MINIMIZE && !r->IsChild()) {
            ShowWindow(hwnd, SW_MINIMIZE);
            return 0;
        }
        if ((wParam & 0xFFF0) == SC_MAXIMIZE && !r->IsChild()) {
            ShowWindow(hwnd, SW_MAXIMIZE);
            return 0;
        }
        if ((wParam & 0xFFF0) == SC_RESTORE && !r->IsChild()) {
            ShowWindow(hwnd, SW_RESTORE);
            return 0;
        }
        // What a child did not handle climbs to its parent, so a menu key pressed in a control
        // reaches the top-level window with the menu bar.
        if (r->IsChild()) return SendMessageA(r->parent, message, wParam, lParam);
        if ((wParam & 0xFFF0) == SC_KEYMENU && OfferToMenuBar(*s, hwnd, message, wParam, lParam, result)) return result;
        return 0;
    case WM_NCLBUTTONDOWN:
        if (wParam == static_cast<WPARAM>(HTMENU) && OfferToMenuBar(*s, hwnd, message, wParam, lParam, result))
            return result;
        if (wParam == static_cast<WPARAM>(HTCAPTION) && !r->IsChild()) {
            // Only notes the window and where it was grabbed: with the cursor at 150,110 and the
            // window at 100,100 the grab is 50,10, the offset that keeps the window under the
            // cursor as it moves.
            s->moving = hwnd;
            s->moveGrab = {s->cursor.X - r->rect.Left, s->cursor.Y - r->rect.Top};
        }
        // The icon opens the system menu, which the window's owner provides.
        if (wParam == static_cast<WPARAM>(HTSYSMENU)) SendMessageA(hwnd, WM_SYSCOMMAND, SC_MOUSEMENU, lParam);
        return 0;
    case WM_NCLBUTTONUP:
        if (wParam == static_cast<WPARAM>(HTMENU) && OfferToMenuBar(*s, hwnd, message, wParam, lParam, result))
            return result;
        // The caption buttons act on release, not on press, and go through WM_SYSCOMMAND so that a
        // window can step in. A greyed minimise or maximise button does nothing.
        if (wParam == static_cast<WPARAM>(HTCLOSE)) SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam);
        if (wParam == static_cast<WPARAM>(HTMINBUTTON) && (r->style & WS_MINIMIZEBOX))
            SendMessageA(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, lParam);
        if (wParam == static_cast<WPARAM>(HTMAXBUTTON) && (r->style & WS_MAXIMIZEBOX))
            SendMessageA(hwnd, WM_SYSCOMMAND, SC_MAXIMIZE, lParam);
        return 0;
    case WM_NCMOUSEMOVE:
    case WM_NCLBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONUP:
    case WM_NCMBUTTONDOWN:
    case WM_NCMBUTTONUP:
        if (wParam == static_cast<WPARAM>(HTMENU) && OfferToMenuBar(*s, hwnd, message, wParam, lParam, result))
            return result;
        return 0;
    case WM_RBUTTONUP: {
        TPoint p = PointFromLParam(lParam);
        // The button message carries client coordinates, WM_CONTEXTMENU screen coordinates.
        ClientToScreen(hwnd, &p);
        SendMessageA(hwnd, WM_CONTEXTMENU, static_cast<WPARAM>(hwnd), MAKELPARAM(p.X, p.Y));
        return 0;
    }
    case WM_CONTEXTMENU:
        if (r->IsChild()) return SendMessageA(r->parent, message, wParam, lParam);
        return 0;
    case WM_KEYUP:
        // A position of -1 marks a context menu asked for by keyboard, with no mouse point to open
        // at.
        if (wParam == VK_APPS) SendMessageA(hwnd, WM_CONTEXTMENU, static_cast<WPARAM>(hwnd), -1);
        return 0;
    case WM_SYSKEYDOWN:
        if (r->IsChild()) return SendMessageA(r->parent, message, wParam, lParam);
        // The menu bar is offered the key first; the closing and context-menu keys below apply
        // only when it declines.
        if (OfferToMenuBar(*s, hwnd, message, wParam, lParam, result)) return result;
        // F10 sends this message without Alt too, so the message alone does not prove that Alt is
        // down; the bit does.
        if (wParam == VK_F4 && (lParam & KF_ALTDOWN_BIT)) {
            SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        } else if (wParam == VK_F10 && (GetKeyState(VK_SHIFT) < 0)) {
            SendMessageA(hwnd, WM_CONTEXTMENU, static_cast<WPARAM>(hwnd), -1);
        }
        return 0;
    case WM_SYSKEYUP:
        if (r->IsChild()) return SendMessageA(r->parent, message, wParam, lParam);
        if (OfferToMenuBar(*s, hwnd, message, wParam, lParam, result)) return result;
        if ((wParam == VK_MENU || wParam == VK_F10) && s->altAlone) {
            // Taken back before the command is sent, so one press of the key enters the menu only
            // once.
            s->altAlone = false;
            SendMessageA(hwnd, WM_SYSCOMMAND, SC_KEYMENU, 0);
        }
        return 0;
    case WM_SYSCHAR:
        if (r->IsChild()) return SendMessageA(r->parent, message, wParam, lParam);
        if (OfferToMenuBar(*s, hwnd, message, wParam, lParam, result)) return result;
        // The typed character travels as the command's parameter, for the menu bar to match a
        // mnemonic; the Alt or F10 case above sends 0, meaning no character.
        SendMessageA(hwnd, WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wParam));
        return 0;
    default: return 0;
    }
}

} // namespace vb
