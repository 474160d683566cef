// The non-client layout: where the caption, frame, edges, menu bar and client area of a window
// lie, from its style.
#include "platform/windows/Windows.h"

#include "platform/windows/private/DesktopState.h"

#include <algorithm>

namespace vb::win {

bool NativelyFramed(DesktopState& s, const WindowRecord& r) {
    return !r.desktopWindow && !r.menuWindow && !r.IsChild() && (r.style & WS_CAPTION) == WS_CAPTION &&
           s.drawing.Look().DesktopFrames && s.FramesWindows();
}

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
    // Framed by the desktop: the window is the client area and the menu bar, all of it ours.
    const bool native = NativelyFramed(s, *r);
    if (!native) r->frameExtents.reset();
    if (native) {
        // The native frame lies around what we draw: the window's rectangle is its outside.
        if (!r->frameExtents) r->frameExtents = s.backend->FrameExtents(r->native);
        const TRect e = *r->frameExtents;
        const auto side = [](int v, int room) { return std::clamp(v, 0, std::max(0, room)); };
        l.nativeFrame = {side(e.Left, w / 2), side(e.Top, h / 2), side(e.Right, w / 2), side(e.Bottom, h / 2)};
    } else if (r->menuWindow) {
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
    int top = l.frame + l.nativeFrame.Top;
    if ((r->style & WS_CAPTION) == WS_CAPTION && !r->menuWindow && !native) {
        const bool tool = (r->exStyle & WS_EX_TOOLWINDOW) != 0;
        // Caption and buttons follow the screen's density (19, 16 and 14 pixels at 96).
        const int height = GetSystemMetrics(tool ? SM_CYSMCAPTION : SM_CYCAPTION);
        l.caption = {l.frame, l.frame, w - l.frame, l.frame + height - 1};
        if (r->style & WS_SYSMENU) {
            const int bw = (tool ? 13 : 16) * height / (tool ? 16 : 19);
            const int bh = (tool ? 11 : 14) * height / (tool ? 16 : 19);
            l.closeButton = {l.caption.Right - 2 - bw, l.caption.Top + 2, l.caption.Right - 2, l.caption.Top + 2 + bh};
            // Minimise and maximise sit together left of the close button; a window with one of
            // the two boxes shows the other greyed.
            if (!tool && (r->style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX))) {
                l.maxButton = {l.closeButton.Left - 2 - bw, l.closeButton.Top, l.closeButton.Left - 2, l.closeButton.Bottom};
                l.minButton = {l.maxButton.Left - bw, l.maxButton.Top, l.maxButton.Left, l.maxButton.Bottom};
            }
            if (!tool && !(r->exStyle & WS_EX_DLGMODALFRAME))
                l.sysMenuIcon = {l.caption.Left + 2, l.caption.Top + 1, l.caption.Left + 18, l.caption.Top + 17};
        }
        top += height;
    }
    if (r->menuBar.height && !r->IsChild()) {
        const auto heightOf = r->menuBar.height;  // the hook may call back into the window layer
        const int inner = w - 2 * l.frame - l.nativeFrame.Left - l.nativeFrame.Right;
        const int barHeight = std::clamp(heightOf(hwnd, std::max(0, inner)), 0, h);
        r = s.Find(hwnd);
        if (!r) return l;
        if (barHeight > 0) l.menuBar = {l.frame + l.nativeFrame.Left, top, w - l.frame - l.nativeFrame.Right, top + barHeight};
        top += barHeight;
    }
    l.clientEdge = (r->exStyle & WS_EX_CLIENTEDGE) ? 2 : 0;
    TRect c{l.frame + l.nativeFrame.Left + l.clientEdge, top + l.clientEdge, w - l.frame - l.nativeFrame.Right - l.clientEdge,
            h - l.frame - l.nativeFrame.Bottom - l.clientEdge};
    c.Left = std::min(c.Left, w);
    c.Top = std::min(c.Top, h);
    c.Right = std::max(c.Right, c.Left);
    c.Bottom = std::max(c.Bottom, c.Top);
    l.client = c;
    return l;
}

bool Relayout(DesktopState& s, HWND hwnd) {
    NcLayout l = ComputeLayout(s, hwnd);
    WindowRecord* r = s.Find(hwnd);
    if (!r || r->nc == l) return false;
    const TSize oldClient{r->nc.client.Width(), r->nc.client.Height()};
    r->nc = l;
    r->ncDirty = true;
    s.WantsPaint(*r);
    s.RefreshDcs(hwnd);
    MarkPresent(s, hwnd);
    const TSize newClient{l.client.Width(), l.client.Height()};
    if (newClient != oldClient) {
        InvalidateWhole(s, hwnd, true, true);
        SendMessageA(hwnd, WM_SIZE, SizeKind(*r), MAKELPARAM(newClient.cx, newClient.cy));
    }
    return true;
}

void RelayoutTopLevel(DesktopState& s, HWND hwnd) {
    if (WindowRecord* r = s.Live(hwnd); r && !r->IsChild() && Relayout(s, hwnd))
        RedrawWindow(hwnd, nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

void RelayoutTopLevels(DesktopState& s) {
    const std::vector<HWND> order = s.zorder;  // a window told of its size may make or end others
    for (HWND h : order) RelayoutTopLevel(s, h);
}

} // namespace vb::win
