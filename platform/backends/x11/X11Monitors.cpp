// The X11 backend's monitors (RandR) and work area (_NET_WORKAREA), kept and asked again ahead
// when the server tells of a change.
#include "platform/backends/x11/private/X11Impl.h"

#include <cstring>

namespace vb {

using namespace x11;

// Takes the reply to a request that askScreenLayout() usually sent earlier, so this waits only if
// the reply has not come yet. Without RandR, or when the request fails, an empty list is kept as
// the answer until forgetScreenLayout() drops it, so callers must expect no monitors.
std::vector<TRect> X11Backend::Impl::monitors() const {
    if (!monitors_) {
        askScreenLayout();
        std::vector<TRect> out;
        XcbPtr<xcb_randr_get_monitors_reply_t> reply(
            monitorsAsked_ ? xcb_randr_get_monitors_reply(connection_, *monitorsAsked_, nullptr) : nullptr);
        monitorsAsked_.reset();
        if (reply)
            for (xcb_randr_monitor_info_iterator_t m = xcb_randr_get_monitors_monitors_iterator(reply.get()); m.rem;
                 xcb_randr_monitor_info_next(&m))
                out.push_back(Bounds(m.data->x, m.data->y, m.data->width, m.data->height));
        monitors_ = std::move(out);
    }
    return *monitors_;
}

TRect X11Backend::Impl::workArea() const {
    if (!workArea_) {
        askScreenLayout();
        // The request is under way by now: askScreenLayout() sends one whenever neither a value
        // nor a request is there.
        XcbPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection_, *workAreaAsked_, nullptr));
        workAreaAsked_.reset();
        // Set before the reply is checked, so a missing or malformed property is remembered as an
        // empty rectangle and not asked for on each call.
        workArea_ = TRect{};
        if (reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) >= 16) {
            std::uint32_t v[4];
            std::memcpy(v, xcb_get_property_value(reply.get()), sizeof v);
            workArea_ = Bounds(static_cast<std::int32_t>(v[0]), static_cast<std::int32_t>(v[1]),
                               static_cast<std::int32_t>(v[2]), static_cast<std::int32_t>(v[3]));
        }
    }
    return *workArea_;
}

void X11Backend::Impl::askScreenLayout() const {
    if (!monitors_ && !monitorsAsked_ && randr_) monitorsAsked_ = xcb_randr_get_monitors(connection_, root_, 1);
    if (!workArea_ && !workAreaAsked_)
        workAreaAsked_ = xcb_get_property(connection_, 0, root_, atoms_[NET_WORKAREA], XCB_ATOM_CARDINAL, 0, 4);
}

void X11Backend::Impl::forgetScreenLayout(bool monitors, bool workArea) {
    if (monitors) {
        // A reply nobody takes would stay in xcb's memory, and it may describe the layout from
        // before the change.
        if (monitorsAsked_) xcb_discard_reply(connection_, monitorsAsked_->sequence);
        monitorsAsked_.reset();
        monitors_.reset();
    }
    if (workArea) {
        if (workAreaAsked_) xcb_discard_reply(connection_, workAreaAsked_->sequence);
        workAreaAsked_.reset();
        workArea_.reset();
    }
    askScreenLayout();
}
} // namespace vb
