// The X11 backend's windows: creating them, their properties and hints for the window manager,
// geometry, opacity, shapes, mapping and stacking.
#include "platform/backends/x11/private/X11Impl.h"

#include <xcb/shape.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <iterator>

namespace vb {

using namespace x11;

xcb_window_t X11Backend::Impl::makeWindow(NativeRecord& r, const TRect& rect) {
    r.id = xcb_generate_id(connection_);
    r.geometry = rect;
    r.parent = root_;
    // A managed window hears of what the window manager writes on it (its frame's extents).
    const std::uint32_t events = (r.overrideRedirect ? 0u : std::uint32_t{XCB_EVENT_MASK_PROPERTY_CHANGE}) | XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_KEY_PRESS |
                                 XCB_EVENT_MASK_KEY_RELEASE | XCB_EVENT_MASK_BUTTON_PRESS |
                                 XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION |
                                 XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW |
                                 XCB_EVENT_MASK_FOCUS_CHANGE;
    // No background: the server does not clear what we are about to paint.
    const std::uint32_t values[] = {XCB_BACK_PIXMAP_NONE, 0, XCB_GRAVITY_NORTH_WEST,
                                    r.overrideRedirect ? 1u : 0u, r.overrideRedirect ? 1u : 0u, events};
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, r.id, root_, ToCoord(rect.Left), ToCoord(rect.Top),
                      ToSide(rect.Width()), ToSide(rect.Height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen_->root_visual,
                      XCB_CW_BACK_PIXMAP | XCB_CW_BORDER_PIXEL | XCB_CW_BIT_GRAVITY | XCB_CW_OVERRIDE_REDIRECT |
                          XCB_CW_SAVE_UNDER | XCB_CW_EVENT_MASK,
                      values);
    setFixedProperties(r);
    return r.id;
}

NativeWindow X11Backend::Impl::create(const NativeWindowState& state) {
    // A menu takes a window that an earlier one left, with its shared segment: no window or
    // segment is made, and its properties are sent again only where they differ.
    if (state.role != WindowRole::Normal && !spareWindows_.empty()) {
        // The window mapped ahead from its kept picture, or one that keeps none, or the last.
        auto from = std::find_if(spareWindows_.begin(), spareWindows_.end(),
                                 [&](const NativeRecord& w) { return shownAhead_ && w.id == shownAhead_; });
        if (from == spareWindows_.end()) {
            const auto none = std::find_if(spareWindows_.rbegin(), spareWindows_.rend(), [](const NativeRecord& w) { return !w.keptKey; });
            from = none != spareWindows_.rend() ? std::prev(none.base()) : spareWindows_.end() - 1;
        }
        NativeRecord spare = std::move(*from);
        spareWindows_.erase(from);
        const xcb_window_t id = spare.id;
        const bool ahead = shownAhead_ && id == shownAhead_;
        shownAhead_ = 0;
        if (!ahead) {
            // What an unmapped window showed is gone, and its kept picture must not show.
            spare.shadowFilled = false;
            spare.fullPutValid = false;
            spare.repairValid = false;
            clearBackdrop(spare);
        }
        spare.keptKey = 0;
        spare.pictureKey = state.pictureKey;
        auto placed = windows_.emplace(id, std::move(spare)).first;
        captureFirstPicture(placed->second);
        update(id, state);
        return id;
    }
    NativeRecord r;
    r.overrideRedirect = state.role != WindowRole::Normal;
    r.pictureKey = state.role != WindowRole::Normal ? state.pictureKey : 0;
    const TRect extents = state.nativeFrame ? state.frameExtents : TRect{};
    const TRect inner = inside(state.rect, extents);
    // Under a window manager the X window's place is its frame's outer corner (north-west gravity).
    const xcb_window_t id = makeWindow(r, Bounds(state.rect.Left, state.rect.Top, inner.Width(), inner.Height()));
    r.geometry = state.rect;
    r.shown = inner;
    r.laidOutExtents = r.toldExtents = extents;
    NativeRecord& made = windows_.emplace(id, std::move(r)).first->second;
    captureFirstPicture(made);
    if (state.role == WindowRole::Normal && state.nativeFrame && state.visible) {
        // The frame's extents are asked for before the window maps; where they are not those the
        // desktop laid the window out with, it maps once it is laid out with them.
        NativeWindowState hidden = state;
        hidden.visible = false;
        update(id, hidden);
        requestFrameExtents(made);
        made.mapDeferred = followExtents(made);
    }
    update(id, state);
    return id;
}

void X11Backend::Impl::requestFrameExtents(NativeRecord& r) {
    if (!requestsExtents_) requestsExtents_ = windowManagerSupports(atoms_[NET_REQUEST_FRAME_EXTENTS]);
    if (!*requestsExtents_) return;
    xcb_client_message_event_t m{};
    m.response_type = XCB_CLIENT_MESSAGE;
    m.format = 32;
    m.window = r.id;
    m.type = atoms_[NET_REQUEST_FRAME_EXTENTS];
    xcb_send_event(connection_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&m));
    xcb_flush(connection_);
    // The answer is the property set on the window; what else comes meanwhile waits its turn.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    for (;;) {
        bool answered = false;
        while (xcb_generic_event_t* e = xcb_poll_for_event(connection_)) {
            XcbPtr<xcb_generic_event_t> event(e);
            if ((e->response_type & 0x7F) == XCB_PROPERTY_NOTIFY) {
                const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e);
                answered = answered || (p->window == r.id && p->atom == atoms_[NET_FRAME_EXTENTS]);
            }
            queued_.push_back(std::move(event));
        }
        if (answered) break;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
        if (left <= 0 || xcb_connection_has_error(connection_)) return;
        pollfd fd{xcb_get_file_descriptor(connection_), POLLIN, 0};
        ::poll(&fd, 1, static_cast<int>(left));
    }
    if (const std::optional<TRect> e = readFrameExtents(r.id)) {
        r.extents = *e;
        if (r.extents != TRect{}) frameEstimate_ = r.extents;
    }
}

std::optional<TRect> X11Backend::Impl::readFrameExtents(xcb_window_t w) const {
    XcbPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, w, atoms_[NET_FRAME_EXTENTS], XCB_ATOM_CARDINAL, 0, 4), nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 16) return std::nullopt;
    const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // Left, right, top, bottom; a frame thicker than a screen is nobody's.
    const auto side = [](std::uint32_t x) { return static_cast<int>(std::min<std::uint32_t>(x, 4096)); };
    return TRect{side(v[0]), side(v[2]), side(v[1]), side(v[3])};
}

bool X11Backend::Impl::followExtents(NativeRecord& r) {
    if (!r.nativeFrame || r.extents == r.toldExtents) return false;
    r.toldExtents = r.extents;
    NativeEvent n;
    n.kind = NativeEventKind::Frames;
    n.window = r.id;
    n.rect = r.extents;
    events_.push_back(n);
    return true;
}

TRect X11Backend::Impl::frameExtents(NativeWindow window) const {
    if (!windowManagerFrames()) return {};
    const NativeRecord* r = find(static_cast<xcb_window_t>(window));
    return r ? r->extents : frameEstimate_;
}

void X11Backend::Impl::changeProperty(xcb_window_t w, xcb_atom_t property, xcb_atom_t type, std::uint8_t format, std::uint32_t count,
                                      const void* data) {
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, w, property, type, format, count, data);
}

void X11Backend::Impl::setFixedProperties(NativeRecord& r) {
    const std::string cls = className_ + '\0' + "Velbrant" + '\0';
    changeProperty(r.id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, static_cast<std::uint32_t>(cls.size()), cls.data());
    changeProperty(r.id, atoms_[NET_WM_PID], XCB_ATOM_CARDINAL, 32, 1, &pid_);
    if (r.overrideRedirect) return;
    const xcb_atom_t protocols[] = {atoms_[WM_DELETE_WINDOW], atoms_[NET_WM_PING]};
    changeProperty(r.id, atoms_[WM_PROTOCOLS], XCB_ATOM_ATOM, 32, 2, protocols);
    // WM_HINTS: takes input, starts normal.
    const std::uint32_t hints[9] = {1u | 2u, 1, 1, 0, 0, 0, 0, 0, 0};
    changeProperty(r.id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, hints);
}

void X11Backend::Impl::sendHints(NativeRecord& r, const NativeWindowState& s) {
    const bool first = !r.hintsSent;
    if (first || s.role != r.role) {
        xcb_atom_t type = atoms_[NET_WM_WINDOW_TYPE_NORMAL];
        switch (s.role) {
        case WindowRole::Normal: type = atoms_[s.owner ? NET_WM_WINDOW_TYPE_DIALOG : NET_WM_WINDOW_TYPE_NORMAL]; break;
        case WindowRole::Popup: type = atoms_[NET_WM_WINDOW_TYPE_TOOLTIP]; break;
        case WindowRole::PopupMenu: type = atoms_[NET_WM_WINDOW_TYPE_POPUP_MENU]; break;
        case WindowRole::DropdownMenu: type = atoms_[NET_WM_WINDOW_TYPE_DROPDOWN_MENU]; break;
        }
        changeProperty(r.id, atoms_[NET_WM_WINDOW_TYPE], XCB_ATOM_ATOM, 32, 1, &type);
        // A role that changes between managed and unmanaged takes effect at the next map.
        const bool redirect = s.role != WindowRole::Normal;
        if (redirect != r.overrideRedirect && !r.mapped) {
            const std::uint32_t v = redirect ? 1 : 0;
            xcb_change_window_attributes(connection_, r.id, XCB_CW_OVERRIDE_REDIRECT, &v);
            r.overrideRedirect = redirect;
            if (!redirect) setFixedProperties(r);
        }
        r.role = s.role;
    }
    if (first || s.owner != r.owner) {
        const auto owner = static_cast<xcb_window_t>(s.owner);
        if (owner) changeProperty(r.id, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &owner);
        else xcb_delete_property(connection_, r.id, XCB_ATOM_WM_TRANSIENT_FOR);
        r.owner = s.owner;
    }
    if (r.overrideRedirect) {
        r.hintsSent = true;
        return;
    }
    if (first || s.title != r.title) {
        const auto n = static_cast<std::uint32_t>(s.title.size());
        changeProperty(r.id, atoms_[NET_WM_NAME], atoms_[UTF8_STRING], 8, n, s.title.data());
        changeProperty(r.id, XCB_ATOM_WM_NAME, atoms_[UTF8_STRING], 8, n, s.title.data());
        changeProperty(r.id, XCB_ATOM_WM_ICON_NAME, atoms_[UTF8_STRING], 8, n, s.title.data());
        r.title = s.title;
    }
    if (first || s.icons != r.icons) {
        // _NET_WM_ICON: each size as its width, height and ARGB pixels, one cardinal each.
        if (s.icons) {
            std::vector<std::uint32_t> data;
            for (const NativeIconImage& i : *s.icons) {
                data.push_back(static_cast<std::uint32_t>(i.width));
                data.push_back(static_cast<std::uint32_t>(i.height));
                data.insert(data.end(), i.argb.begin(), i.argb.end());
            }
            changeProperty(r.id, atoms_[NET_WM_ICON], XCB_ATOM_CARDINAL, 32, static_cast<std::uint32_t>(data.size()), data.data());
        } else if (!first) {
            xcb_delete_property(connection_, r.id, atoms_[NET_WM_ICON]);
        }
        r.icons = s.icons;
    }
    const TSize size{s.rect.Width(), s.rect.Height()};
    if (first || s.fixedSize != r.fixedSize || s.canMaximize != r.canMaximize || s.canMinimize != r.canMinimize ||
        s.nativeFrame != r.nativeFrame || (s.fixedSize && size != r.hintedSize)) {
        // WM_NORMAL_HINTS: the program's position, and for a fixed form its one size.
        std::uint32_t hints[18] = {};
        hints[0] = 1u | 4u | 8u;  // USPosition, PPosition, PSize
        hints[1] = static_cast<std::uint32_t>(s.rect.Left);
        hints[2] = static_cast<std::uint32_t>(s.rect.Top);
        hints[3] = ToSide(size.cx);
        hints[4] = ToSide(size.cy);
        if (s.fixedSize) {
            hints[0] |= 16u | 32u;  // PMinSize, PMaxSize
            hints[5] = hints[7] = ToSide(size.cx);
            hints[6] = hints[8] = ToSide(size.cy);
        }
        changeProperty(r.id, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
        // Motif hints: what the window manager may do, and no frame of its own unless the
        // desktop frames the window (then ours is not drawn).
        std::uint32_t functions = 4u | 32u;  // move, close
        if (!s.fixedSize) functions |= 2u;   // resize
        if (s.canMinimize) functions |= 8u;
        if (s.canMaximize) functions |= 16u;
        const std::uint32_t motif[5] = {s.nativeFrame ? 1u : 1u | 2u, functions, 0, 0, 0};
        changeProperty(r.id, atoms_[MOTIF_WM_HINTS], atoms_[MOTIF_WM_HINTS], 32, 5, motif);
        r.nativeFrame = s.nativeFrame;
        r.fixedSize = s.fixedSize;
        r.canMaximize = s.canMaximize;
        r.canMinimize = s.canMinimize;
        r.hintedSize = size;
    }
    r.hintsSent = true;
}

void X11Backend::Impl::update(NativeWindow window, const NativeWindowState& s) {
    auto it = windows_.find(static_cast<xcb_window_t>(window));
    if (it == windows_.end()) return;
    NativeRecord& r = it->second;
    if (r.overrideRedirect && s.pictureKey != r.pictureKey) {
        r.pictureKey = s.pictureKey;
        captureFirstPicture(r);
    }
    const bool wasFramed = r.nativeFrame;
    sendHints(r, s);
    const TRect extents = s.nativeFrame ? s.frameExtents : TRect{};
    if (s.nativeFrame && !wasFramed) {
        // Framed by the window manager from now on: the desktop laid it out with the extents it
        // asked for, and hears of the window manager's where they differ.
        r.toldExtents = extents;
        followExtents(r);
    }
    if (r.mapDeferred && (!s.nativeFrame || extents == r.toldExtents)) r.mapDeferred = false;
    if (s.rect != r.geometry || extents != r.laidOutExtents) {
        r.geometry = s.rect;
        r.laidOutExtents = extents;
        askGeometry(r);
    }
    // Opacity: the property a compositing manager reads; none for an opaque window.
    const std::uint32_t opacity = s.layered ? static_cast<std::uint32_t>(s.alpha) * 0x01010101u : 0xFFFFFFFFu;
    if (opacity != r.opacity) {
        if (opacity == 0xFFFFFFFFu) xcb_delete_property(connection_, r.id, atoms_[NET_WM_WINDOW_OPACITY]);
        else changeProperty(r.id, atoms_[NET_WM_WINDOW_OPACITY], XCB_ATOM_CARDINAL, 32, 1, &opacity);
        r.opacity = opacity;
    }
    if (shape_) updateShape(r, s.shape);
    if (s.visible != r.mapped && !(s.visible && r.mapDeferred)) {
        if (s.visible) {
            xcb_map_window(connection_, r.id);
            // Sent at once: the server maps the window while its pixels are made ready, and
            // they follow at the commit.
            xcb_flush(connection_);
            r.fullPutValid = false;
            r.mapped = true;
        } else {
            xcb_unmap_window(connection_, r.id);
            r.mapped = false;
            repairUncovered(r);
        }
    }
}

void X11Backend::Impl::askGeometry(NativeRecord& r) {
    // The frame's outer corner (a window manager places the frame there: north-west gravity), and
    // the size of what lies inside the frame.
    const TRect inner = inside(r.geometry, r.laidOutExtents);
    const std::uint32_t v[] = {static_cast<std::uint32_t>(ToCoord(r.geometry.Left)), static_cast<std::uint32_t>(ToCoord(r.geometry.Top)),
                               ToSide(inner.Width()), ToSide(inner.Height())};
    r.configureSequence =
        xcb_configure_window(connection_, r.id, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, v)
            .sequence;
    r.configureAsked = true;
    r.shown = inner;
    if (r.parent != root_) {
        r.answerDue = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
        r.heldNotice.reset();
    }
}

void X11Backend::Impl::updateShape(NativeRecord& r, const Region* shape) {
    if (!shape) {
        if (r.hasShape) {
            xcb_shape_mask(connection_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, r.id, 0, 0, XCB_PIXMAP_NONE);
            r.hasShape = false;
            r.shape.clear();
        }
        return;
    }
    if (r.hasShape && shape->Rects() == r.shape) return;
    std::vector<xcb_rectangle_t> rects;
    rects.reserve(shape->Rects().size());
    for (const TRect& t : shape->Rects())
        rects.push_back({ToCoord(t.Left), ToCoord(t.Top), static_cast<std::uint16_t>(std::clamp(t.Width(), 0, 32767)),
                         static_cast<std::uint16_t>(std::clamp(t.Height(), 0, 32767))});
    xcb_shape_rectangles(connection_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED, r.id, 0, 0,
                         static_cast<std::uint32_t>(rects.size()), rects.data());
    r.hasShape = true;
    r.shape = shape->Rects();
}

void X11Backend::Impl::destroy(NativeWindow window) {
    auto it = windows_.find(static_cast<xcb_window_t>(window));
    if (it == windows_.end()) return;
    NativeRecord& r = it->second;
    std::erase(stacking_, window);
    if (r.overrideRedirect && spareWindows_.size() < kSpareWindows) {
        // Unmapped first, and what it covered painted at once; the window and its segment wait
        // for the next menu.
        if (r.mapped) {
            xcb_unmap_window(connection_, r.id);
            r.mapped = false;
            repairUncovered(r);
        }
        xcb_flush(connection_);
        keepFirstPicture(r);
        spareWindows_.push_back(std::move(r));
        windows_.erase(it);
        return;
    }
    xcb_destroy_window(connection_, r.id);
    if (r.mapped && r.overrideRedirect) repairUncovered(r);
    xcb_flush(connection_);
    // The pool's segments are written again only after the server read them.
    r.shadow.Recycle(pool_);
    windows_.erase(it);
}

void X11Backend::Impl::repairUncovered(const NativeRecord& gone) {
    // Our windows below show their copies where the window was, in the same flush as the
    // unmap; the exposures the server sends for those parts come later and are skipped.
    for (auto& [id, r] : windows_) {
        // The server paints a window whose background is its copy by itself.
        if (&r == &gone || !r.mapped || !r.shadowFilled || paintsItself(r)) continue;
        const TRect shown = inside(r.geometry, r.laidOutExtents);
        const TRect onScreen = IntersectRect(inside(gone.geometry, gone.laidOutExtents), shown);
        if (onScreen.IsEmpty()) continue;
        const TRect area = IntersectRect(OffsetRect(onScreen, -shown.Left, -shown.Top),
                                         TRect{0, 0, r.shadow.Width(), r.shadow.Height()});
        if (area.IsEmpty()) continue;
        r.repairSequence = put(r, area);
        // Only the last repair is kept: an exposure of an older one that comes late is painted
        // again, which is harmless, where a union could skip one that came between them.
        r.repaired = area;
        r.repairValid = true;
    }
}

void X11Backend::Impl::restack(std::span<const NativeWindow> order) {
    if (std::equal(order.begin(), order.end(), stacking_.begin(), stacking_.end())) return;
    for (std::size_t i = 1; i < order.size(); ++i) {
        const std::uint32_t v[] = {static_cast<std::uint32_t>(order[i - 1]), XCB_STACK_MODE_ABOVE};
        xcb_configure_window(connection_, static_cast<xcb_window_t>(order[i]),
                             XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, v);
    }
    stacking_.assign(order.begin(), order.end());
}

NativeRecord* X11Backend::Impl::find(xcb_window_t w) {
    auto it = windows_.find(w);
    return it == windows_.end() ? nullptr : &it->second;
}

const NativeRecord* X11Backend::Impl::find(xcb_window_t w) const {
    auto it = windows_.find(w);
    return it == windows_.end() ? nullptr : &it->second;
}
} // namespace vb
