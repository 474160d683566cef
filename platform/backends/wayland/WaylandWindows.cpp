// The Wayland backend's windows: surfaces with their roles (xdg_toplevel for forms, xdg_popup for
// menus and other popups), placement through xdg_positioner, and what the compositor's configures
// and requests tell the desktop.
#include "platform/backends/wayland/private/WaylandImpl.h"

#include "viewporter-client.h"
#include "xdg-decoration-unstable-v1-client.h"
#include "xdg-shell-client.h"

#include "platform/windows/Desktop.h"
#include "platform/windows/Painting.h"
#include "platform/windows/WindowGeometry.h"

#include <wayland-client.h>

#include <algorithm>
#include <cstdint>

namespace vb::wayland {

namespace {

TSize SizeOf(const TRect& r) { return {r.Width(), r.Height()}; }

bool IsMenu(WindowRole role) { return role == WindowRole::PopupMenu || role == WindowRole::DropdownMenu; }

// The xdg_positioner value (anchor or gravity) of PlacementEdge bits.
std::uint32_t PositionerEdge(std::uint8_t edges) {
    const bool top = edges & peTop, bottom = edges & peBottom, left = edges & peLeft, right = edges & peRight;
    if (top && left) return XDG_POSITIONER_ANCHOR_TOP_LEFT;
    if (top && right) return XDG_POSITIONER_ANCHOR_TOP_RIGHT;
    if (bottom && left) return XDG_POSITIONER_ANCHOR_BOTTOM_LEFT;
    if (bottom && right) return XDG_POSITIONER_ANCHOR_BOTTOM_RIGHT;
    if (top) return XDG_POSITIONER_ANCHOR_TOP;
    if (bottom) return XDG_POSITIONER_ANCHOR_BOTTOM;
    if (left) return XDG_POSITIONER_ANCHOR_LEFT;
    if (right) return XDG_POSITIONER_ANCHOR_RIGHT;
    return XDG_POSITIONER_ANCHOR_NONE;
}

std::uint32_t PositionerAdjustment(std::uint8_t adjustments) {
    std::uint32_t a = 0;
    if (adjustments & adjSlideX) a |= XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_SLIDE_X;
    if (adjustments & adjSlideY) a |= XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_SLIDE_Y;
    if (adjustments & adjFlipX) a |= XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_FLIP_X;
    if (adjustments & adjFlipY) a |= XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_FLIP_Y;
    if (adjustments & adjResizeY) a |= XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_RESIZE_Y;
    return a;
}

// The place and size of a popup's configure. Constraint adjustment only ever makes a popup
// smaller than it asked; a height greater than asked comes from wlroots 0.15 (sway 1.7), whose
// resize adjustment adds what sticks out past the output's edge instead of taking it off: the
// height meant is then the asked one less that overflow.
TRect PopupGeometry(const TRect& given, TSize asked) {
    TRect g = given;
    if (asked.cy > 0 && g.Height() > asked.cy) g.Bottom = g.Top + std::max(1, asked.cy - (g.Height() - asked.cy));
    if (asked.cx > 0 && g.Width() > asked.cx) g.Right = g.Left + asked.cx;
    return g;
}

void DecorationConfigure(void* data, zxdg_toplevel_decoration_v1*, std::uint32_t mode) {
    auto* w = static_cast<Window*>(data);
    w->connection->OnDecorationConfigure(*w, mode == ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
}
const zxdg_toplevel_decoration_v1_listener kDecorationListener = {DecorationConfigure};

void SurfaceConfigure(void* data, xdg_surface*, std::uint32_t serial) {
    auto* w = static_cast<Window*>(data);
    w->connection->OnSurfaceConfigure(*w, serial);
}
const xdg_surface_listener kSurfaceListener = {SurfaceConfigure};

void ToplevelConfigure(void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array* states) {
    auto* w = static_cast<Window*>(data);
    bool activated = false;
    const auto* s = static_cast<const std::uint32_t*>(states->data);
    for (std::size_t i = 0; i < states->size / sizeof(std::uint32_t); ++i)
        if (s[i] == XDG_TOPLEVEL_STATE_ACTIVATED) activated = true;
    w->pendingSize = {width, height};
    w->pendingActivated = activated;
}
void ToplevelClose(void* data, xdg_toplevel*) {
    auto* w = static_cast<Window*>(data);
    w->connection->OnToplevelClose(*w);
}
const xdg_toplevel_listener kToplevelListener = {ToplevelConfigure, ToplevelClose};

void PopupConfigure(void* data, xdg_popup*, int32_t x, int32_t y, int32_t width, int32_t height) {
    static_cast<Window*>(data)->pendingGeometry = Bounds(x, y, width, height);
}
void PopupDone(void* data, xdg_popup*) {
    auto* w = static_cast<Window*>(data);
    w->connection->OnPopupDone(*w);
}
void PopupRepositioned(void*, xdg_popup*, std::uint32_t) {}
const xdg_popup_listener kPopupListener = {PopupConfigure, PopupDone, PopupRepositioned};

} // namespace

Window* Connection::Find(NativeWindow id) {
    auto it = windows.find(id);
    return it == windows.end() ? nullptr : it->second.get();
}

Window* Connection::FindSurface(const wl_surface* surface) {
    if (!surface) return nullptr;
    for (auto& [id, w] : windows)
        if (w->surface == surface) return w.get();
    return nullptr;
}

NativeWindow Connection::Create(const NativeWindowState& state) {
    auto w = std::make_unique<Window>();
    w->connection = this;
    w->id = next++;
    const NativeWindow id = w->id;
    windows.emplace(id, std::move(w));
    Update(id, state);
    return id;
}

void Connection::Update(NativeWindow id, const NativeWindowState& state) {
    Window* w = Find(id);
    if (!w) return;
    const NativeWindowState before = w->state;
    const bool hadShape = w->shape.has_value();
    const bool shapeChanged = (state.shape != nullptr) != hadShape || (state.shape && !(*state.shape == *w->shape));
    w->state = state;
    if (state.shape)
        w->shape = *state.shape;
    else
        w->shape.reset();
    w->state.shape = w->shape ? &*w->shape : nullptr;

    // A window that shows in another role is made again.
    if (w->surface && (before.role != state.role || !state.visible)) unmapWindow(*w);
    if (!state.visible) return;
    if (!w->surface) {
        mapWindow(*w);
        return;
    }
    if (w->toplevel) {
        if (before.title != state.title) xdg_toplevel_set_title(w->toplevel, state.title.c_str());
        if (before.fixedSize != state.fixedSize || (state.fixedSize && SizeOf(before.rect) != SizeOf(state.rect))) applySizeHints(*w);
        FollowLook(*w);
    }
    // A popup whose size changes while it shows is placed anew by the compositor where it can
    // (xdg_popup.reposition); elsewhere the buffer of the new size shows where it was.
    if (w->popup && w->configured && SizeOf(before.rect) != SizeOf(state.rect) &&
        xdg_popup_get_version(w->popup) >= XDG_POPUP_REPOSITION_SINCE_VERSION)
        reposition(*w);
    const bool looksChanged = shapeChanged || before.layered != state.layered || before.alpha != state.alpha ||
                              before.useColorKey != state.useColorKey || before.colorKey != state.colorKey;
    if (looksChanged && w->haveImage) {
        for (ShmBuffer& b : w->buffers) b.stale = w->image.Bounds();
        Show(*w, w->image.Bounds());
    }
}

void Connection::Destroy(NativeWindow id) {
    Window* w = Find(id);
    if (!w) return;
    unmapWindow(*w);
    if (pointerWindow == id) pointerWindow = 0;
    windows.erase(id);
}

NativeWindow Connection::popupParent(const Window& w) const {
    auto mappedToplevel = [&](NativeWindow id) {
        auto it = windows.find(id);
        return it != windows.end() && it->second->toplevel && it->second->configured;
    };
    if (IsMenu(w.state.role)) {
        // A grabbing popup's parent is the topmost grabbing popup, else the form it opens over.
        for (auto it = popups.rbegin(); it != popups.rend(); ++it)
            if (*it != w.id) return *it;
    }
    if (mappedToplevel(w.state.owner)) return w.state.owner;
    for (const auto& [id, other] : windows)
        if (other->toplevel && other->configured && other->activated) return id;
    for (const auto& [id, other] : windows)
        if (mappedToplevel(id)) return id;
    return 0;
}

void Connection::mapWindow(Window& w) {
    const NativeWindowState& s = w.state;
    Window* parent = nullptr;
    if (s.role != WindowRole::Normal) {
        parent = Find(popupParent(w));
        // A popup needs a surface to hang from; without one it cannot show.
        if (!parent || !parent->xdgSurface) return;
    }
    w.surface = wl_compositor_create_surface(compositor);
    // A fractional scale shows the buffer through a viewport at the surface's size; a whole one
    // says it as the buffer's scale.
    if (Viewported())
        w.viewport = wp_viewporter_get_viewport(viewporter, w.surface);
    else if (scale120 > 120)
        wl_surface_set_buffer_scale(w.surface, scale120 / 120);
    w.viewportSize = {};
    w.xdgSurface = xdg_wm_base_get_xdg_surface(wmBase, w.surface);
    xdg_surface_add_listener(w.xdgSurface, &kSurfaceListener, &w);
    w.configured = false;
    w.waitForSize = false;
    w.committedBuffer = -1;
    for (ShmBuffer& b : w.buffers) b.stale = w.image.Bounds();
    const int width = std::max(1, ToSurface(s.rect.Width()));
    const int height = std::max(1, ToSurface(s.rect.Height()));
    if (s.role == WindowRole::Normal) {
        w.toplevel = xdg_surface_get_toplevel(w.xdgSurface);
        xdg_toplevel_add_listener(w.toplevel, &kToplevelListener, &w);
        xdg_toplevel_set_title(w.toplevel, s.title.c_str());
        xdg_toplevel_set_app_id(w.toplevel, "velbrant");
        if (Window* owner = Find(s.owner); owner && owner->toplevel) xdg_toplevel_set_parent(w.toplevel, owner->toplevel);
        w.serverFrame = w.pendingServerFrame = false;
        if (s.fixedSize) applySizeHints(w);
        // In the classic look the desktop draws the frame and the compositor is asked to draw
        // none; in any other the compositor is asked for its own (it may keep to ours).
        if (decorations) {
            w.decoration = zxdg_decoration_manager_v1_get_toplevel_decoration(decorations, w.toplevel);
            zxdg_toplevel_decoration_v1_add_listener(w.decoration, &kDecorationListener, &w);
            w.askedServerFrame = WantsServerFrames();
            zxdg_toplevel_decoration_v1_set_mode(w.decoration, w.askedServerFrame ? ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE
                                                                                  : ZXDG_TOPLEVEL_DECORATION_V1_MODE_CLIENT_SIDE);
        }
    } else {
        xdg_positioner* positioner = makePositioner(w, *parent);
        w.popup = xdg_surface_get_popup(w.xdgSurface, parent->xdgSurface, positioner);
        xdg_positioner_destroy(positioner);
        xdg_popup_add_listener(w.popup, &kPopupListener, &w);
        w.parent = parent->id;
        // A menu grabs with the serial of the input that opened it.
        if (IsMenu(s.role) && seat) {
            xdg_popup_grab(w.popup, seat, inputSerial);
            w.grabbing = true;
            popups.push_back(w.id);
        }
    }
    xdg_surface_set_window_geometry(w.xdgSurface, 0, 0, width, height);
    wl_surface_commit(w.surface);
}

xdg_positioner* Connection::makePositioner(Window& w, const Window& parent) {
    const NativeWindowState& s = w.state;
    const int width = std::max(1, ToSurface(s.rect.Width()));
    const int height = std::max(1, ToSurface(s.rect.Height()));
    xdg_positioner* positioner = xdg_wm_base_create_positioner(wmBase);
    xdg_positioner_set_size(positioner, width, height);
    w.askedSize = {width, height};
    // The anchor is relative to the parent's window geometry: what its surface shows.
    const TPoint origin = SurfaceOrigin(parent);
    const TRect parentShown = ShownArea(parent);
    const int parentWidth = std::max(1, ToSurface(parentShown.Width()));
    const int parentHeight = std::max(1, ToSurface(parentShown.Height()));
    TRect anchor{};
    std::uint32_t anchorEdge = XDG_POSITIONER_ANCHOR_TOP_LEFT;
    std::uint32_t gravity = XDG_POSITIONER_GRAVITY_BOTTOM_RIGHT;
    std::uint32_t adjustment = XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_SLIDE_X | XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_SLIDE_Y;
    TPoint offset{};
    if (s.placement.IsSet()) {
        const TRect a = OffsetRect(s.placement.anchor, -origin.X, -origin.Y);
        anchor = Rect(ToSurface(a.Left), ToSurface(a.Top), ToSurface(a.Right), ToSurface(a.Bottom));
        anchorEdge = PositionerEdge(s.placement.anchorEdges);
        gravity = PositionerEdge(s.placement.gravity);
        adjustment = PositionerAdjustment(s.placement.adjustments);
        offset = {ToSurface(s.placement.offset.X), ToSurface(s.placement.offset.Y)};
    } else {
        const TRect r = OffsetRect(s.rect, -origin.X, -origin.Y);
        anchor = Bounds(ToSurface(r.Left), ToSurface(r.Top), 1, 1);
    }
    // The anchor lies within the parent's window geometry, as the protocol asks.
    anchor.Left = std::clamp(anchor.Left, 0, parentWidth - 1);
    anchor.Top = std::clamp(anchor.Top, 0, parentHeight - 1);
    anchor.Right = std::clamp(anchor.Right, anchor.Left + 1, parentWidth);
    anchor.Bottom = std::clamp(anchor.Bottom, anchor.Top + 1, parentHeight);
    xdg_positioner_set_anchor_rect(positioner, anchor.Left, anchor.Top, anchor.Width(), anchor.Height());
    xdg_positioner_set_anchor(positioner, anchorEdge);
    xdg_positioner_set_gravity(positioner, gravity);
    xdg_positioner_set_constraint_adjustment(positioner, adjustment);
    xdg_positioner_set_offset(positioner, offset.X, offset.Y);
    return positioner;
}

TRect Connection::ShownArea(const Window& w) const {
    const TRect whole = Bounds(0, 0, w.state.rect.Width(), w.state.rect.Height());
    if (!w.serverFrame || !w.state.window) return whole;
    TRect client{};
    TPoint origin{};
    if (!GetClientRect(w.state.window, &client) || !ClientToScreen(w.state.window, &origin)) return whole;
    TRect shown = Bounds(origin.X - w.state.rect.Left, origin.Y - w.state.rect.Top, client.Width(), client.Height());
    // The menu bar, below the caption, stays: it is the form's, not the frame's.
    if (TRect bar{}; GetMenuBarRect(w.state.window, &bar) && !bar.IsEmpty()) shown = UnionRect(shown, bar);
    shown = IntersectRect(shown, whole);
    return shown.IsEmpty() ? whole : shown;
}

bool Connection::WantsServerFrames() const {
    const Desktop* desktop = Desktop::Current();
    return decorations && desktop && desktop->Look().DesktopFrames;
}

void Connection::FollowLook(Window& w) {
    if (!w.decoration) return;
    const bool want = WantsServerFrames();
    if (want == w.askedServerFrame) return;
    w.askedServerFrame = want;
    zxdg_toplevel_decoration_v1_set_mode(w.decoration, want ? ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE
                                                            : ZXDG_TOPLEVEL_DECORATION_V1_MODE_CLIENT_SIDE);
}

void Connection::OnDecorationConfigure(Window& w, bool serverSide) { w.pendingServerFrame = serverSide; }

void Connection::applySizeHints(Window& w) {
    if (!w.toplevel) return;
    const TRect shown = ShownArea(w);
    const int width = w.state.fixedSize ? std::max(1, ToSurface(shown.Width())) : 0;
    const int height = w.state.fixedSize ? std::max(1, ToSurface(shown.Height())) : 0;
    xdg_toplevel_set_min_size(w.toplevel, width, height);
    xdg_toplevel_set_max_size(w.toplevel, width, height);
}

void Connection::reposition(Window& w) {
    const Window* parent = Find(w.parent);
    if (!parent || !parent->xdgSurface) return;
    xdg_positioner* positioner = makePositioner(w, *parent);
    xdg_popup_reposition(w.popup, positioner, ++repositionToken);
    xdg_positioner_destroy(positioner);
    ++stats.repositions;
    // Pixels of the new size wait for the configure that says where it went.
    w.repositioning = true;
    w.waitForSize = true;
    w.configuredSize = {-1, -1};
}

void Connection::unmapWindow(Window& w) {
    // Popups go in reverse order: those above this one first.
    if (auto it = std::find(popups.begin(), popups.end(), w.id); it != popups.end()) {
        const std::vector<NativeWindow> above(it + 1, popups.end());
        for (auto a = above.rbegin(); a != above.rend(); ++a)
            if (Window* other = Find(*a)) unmapWindow(*other);
        popups.erase(std::find(popups.begin(), popups.end(), w.id));
    }
    // Popups of other kinds that hang from this window go too.
    for (auto& [id, other] : windows)
        if (other.get() != &w && other->popup && other->parent == w.id) unmapWindow(*other);
    if (w.decoration) zxdg_toplevel_decoration_v1_destroy(w.decoration);
    if (w.viewport) wp_viewport_destroy(w.viewport);
    w.viewport = nullptr;
    if (w.popup) xdg_popup_destroy(w.popup);
    if (w.toplevel) xdg_toplevel_destroy(w.toplevel);
    if (w.xdgSurface) xdg_surface_destroy(w.xdgSurface);
    if (w.surface) wl_surface_destroy(w.surface);
    w.decoration = nullptr;
    w.popup = nullptr;
    w.toplevel = nullptr;
    w.xdgSurface = nullptr;
    w.surface = nullptr;
    w.configured = false;
    w.repositioning = false;
    w.waitForSize = false;
    w.grabbing = false;
    w.needsCommit = false;
    w.committedBuffer = -1;
    w.parent = 0;
    if (w.activated) {
        w.activated = false;
        NativeEvent e;
        e.kind = NativeEventKind::Activate;
        e.window = w.id;
        e.active = false;
        Push(e);
    }
    for (ShmBuffer& b : w.buffers) b.Release();
    if (pointerWindow == w.id) pointerWindow = 0;
    if (popups.empty()) dismissed = false;
}

void Connection::OnSurfaceConfigure(Window& w, std::uint32_t serial) {
    xdg_surface_ack_configure(w.xdgSurface, serial);
    const bool first = !w.configured;
    w.configured = true;
    if (w.toplevel) {
        // The frame the compositor granted: under its own the surface shows the client area. Ours
        // stays where the look asked for it, whatever the compositor says: sway 1.7 grants its
        // own in the first configure, before it has read what was asked, and ours in the next.
        bool frameChanged = false;
        if (const bool granted = w.pendingServerFrame && w.askedServerFrame; granted != w.serverFrame) {
            w.serverFrame = granted;
            frameChanged = true;
            applySizeHints(w);
        }
        if (w.pendingActivated != w.activated) {
            w.activated = w.pendingActivated;
            NativeEvent e;
            e.kind = NativeEventKind::Activate;
            e.window = w.id;
            e.active = w.activated;
            Push(e);
        }
        // A size in the compositor's units that is the window's own, rounded, leaves it as it is;
        // under the compositor's frame it is that of the client area, and ours goes around it.
        const TRect shown = ShownArea(w);
        const TSize frame{w.state.rect.Width() - shown.Width(), w.state.rect.Height() - shown.Height()};
        const TSize size{PixelsOf(w.pendingSize.cx, shown.Width()) + frame.cx, PixelsOf(w.pendingSize.cy, shown.Height()) + frame.cy};
        if (!w.state.fixedSize && w.pendingSize.cx > 0 && w.pendingSize.cy > 0 && size != SizeOf(w.state.rect)) {
            NativeEvent e;
            e.kind = NativeEventKind::Configure;
            e.window = w.id;
            e.rect = Bounds(w.state.rect.Left, w.state.rect.Top, size.cx, size.cy);
            Push(e);
        }
        if (frameChanged && w.haveImage) {
            for (ShmBuffer& b : w.buffers) b.stale = w.image.Bounds();
            w.needsCommit = false;
            Show(w, w.image.Bounds());
            return;
        }
    } else if (w.popup) {
        if (w.repositioning) {
            w.repositioning = false;
            w.waitForSize = false;
        }
        const Window* parent = Find(w.parent);
        const TPoint origin = parent ? SurfaceOrigin(*parent) : w.state.rect.TopLeft();
        const TRect g = PopupGeometry(w.pendingGeometry, w.askedSize);
        const TRect rect = Bounds(origin.X + ToPixels(g.Left), origin.Y + ToPixels(g.Top),
                                  g.Width() > 0 ? PixelsOf(g.Width(), w.state.rect.Width()) : w.state.rect.Width(),
                                  g.Height() > 0 ? PixelsOf(g.Height(), w.state.rect.Height()) : w.state.rect.Height());
        if (rect != w.state.rect) {
            NativeEvent e;
            e.kind = NativeEventKind::Configure;
            e.window = w.id;
            e.rect = rect;
            Push(e);
            // Until the desktop shows the size given, no buffer of the old one goes out.
            if (SizeOf(rect) != SizeOf(w.state.rect)) {
                w.configuredSize = SizeOf(rect);
                w.waitForSize = true;
            }
            w.state.rect = rect;
        }
    }
    // Pixels presented while the configure was on its way are in a buffer already.
    if (w.needsCommit && !w.waitForSize) {
        Commit(w);
    } else if (first && w.haveImage && !w.needsCommit) {
        for (ShmBuffer& b : w.buffers) b.stale = w.image.Bounds();
        Show(w, w.image.Bounds());
    }
}

void Connection::OnToplevelClose(Window& w) {
    NativeEvent e;
    e.kind = NativeEventKind::Close;
    e.window = w.id;
    Push(e);
}

void Connection::OnPopupDone(Window& w) {
    (void)w;
    if (dismissed) return;
    dismissed = true;
    ++stats.popupsDone;
    // The compositor ended the chain (a click elsewhere): the menus close as they do for a click
    // outside them, which runs nothing.
    for (NativeEventKind kind : {NativeEventKind::ButtonDown, NativeEventKind::ButtonUp}) {
        NativeEvent e;
        e.kind = kind;
        e.point = {-32768, -32768};
        e.outside = true;
        Push(e);
    }
}

} // namespace vb::wayland
