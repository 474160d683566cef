// XSETTINGS and the Xft resources, read on a connection of their own.
#include "platform/backends/x11/X11Settings.h"

#include "platform/windows/PumpWatch.h"

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace vb {
namespace {

// Reads the desktop's look from an X display, parses the settings manager's property bytes, and
// watches that manager for changes. ReadX11DesktopSettings fills in the Xft resources first and
// then lets ParseXSettings write the manager's values over them. WatchX11DesktopSettings opens a
// second, lasting connection and hands it to a SettingsWatch, which reports that something changed
// but not what, so the values have to be read again. Replies, events and connections are held in
// owning pointers, so an early return frees them too.
struct Free {
    void operator()(void* p) const { std::free(p); }
};
// For replies and events, which xcb allocates with malloc and leaves to the caller to free.
template <class T>
using XcbPtr = std::unique_ptr<T, Free>;

struct Disconnect {
    void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};

// Requests are sent first and their replies taken after, so that requests that do not depend on
// each other share one round trip to the server.
xcb_intern_atom_cookie_t askAtom(xcb_connection_t* c, const std::string& name) {
    // The 1 asks only for an atom that already exists: a name nobody has interned comes back as
    // XCB_ATOM_NONE and is not created.
    return xcb_intern_atom(c, 1, static_cast<std::uint16_t>(name.size()), name.c_str());
}

// Blocks until the reply is in. A failed request gives XCB_ATOM_NONE, the same answer as a name
// that does not exist.
xcb_atom_t atomOf(xcb_connection_t* c, xcb_intern_atom_cookie_t asked) {
    XcbPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, asked, nullptr));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

xcb_get_property_cookie_t askProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name, xcb_atom_t type) {
    // The length is counted in 32-bit units, so up to 65536 * 4 = 262144 bytes are asked for. The
    // first 0 leaves the property in place after the read.
    return xcb_get_property(c, 0, window, name, type, 0, 1 << 16);
}

std::string propertyOf(xcb_connection_t* c, xcb_get_property_cookie_t asked) {
    XcbPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, asked, nullptr));
    // A property that is not set answers with format 0, so it ends up as an empty string just like
    // a failed request.
    if (!reply || reply->format != 8) return {};
    const int length = xcb_get_property_value_length(reply.get());
    return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())), static_cast<std::size_t>(length > 0 ? length : 0));
}

// A reader of the property's bytes that never reads past their end.
class Reader {
public:
    Reader(const std::string& bytes, bool msbFirst) : bytes_(bytes), msb_(msbFirst) {}
    bool Skip(std::size_t n) {
        // Compared with what is left rather than as at_ + n, which a huge length from the data
        // could overflow. at_ never passes the size, so the subtraction cannot wrap.
        if (n > bytes_.size() - at_) return false;
        at_ += n;
        return true;
    }
    bool Card8(std::uint32_t& v) {
        if (at_ + 1 > bytes_.size()) return false;
        v = static_cast<unsigned char>(bytes_[at_++]);
        return true;
    }
    bool Card16(std::uint32_t& v) { return number(2, v); }
    bool Card32(std::uint32_t& v) { return number(4, v); }
    // Reads n bytes and then the padding up to a multiple of four: the 11 bytes of "Xft/Hinting"
    // are followed by (4 - 3) % 4 = 1, a text of 12 by none. Missing padding fails the read as
    // well.
    bool Text(std::size_t n, std::string& v) {
        if (n > bytes_.size() - at_) return false;
        v.assign(bytes_, at_, n);
        at_ += n;
        return Skip((4 - n % 4) % 4);
    }

private:
    bool number(std::size_t n, std::uint32_t& v) {
        if (n > bytes_.size() - at_) return false;
        v = 0;
        for (std::size_t i = 0; i < n; ++i) {
            // Takes the most significant byte first in either order. The bytes 02 01 read least
            // significant first give 01, then 02: 0x0102, or 258.
            const std::uint32_t byte = static_cast<unsigned char>(bytes_[at_ + (msb_ ? i : n - 1 - i)]);
            v = (v << 8) | byte;
        }
        at_ += n;
        return true;
    }
    // Only a reference, so the string must outlive the reader.
    const std::string& bytes_;
    bool msb_;
    std::size_t at_ = 0;
};

} // namespace

bool ParseXSettings(const std::string& bytes, X11DesktopSettings& out) {
    if (bytes.empty() || (bytes[0] != 0 && bytes[0] != 1)) return false;
    // The first byte states the byte order of all the numbers that follow: 1 for most significant
    // first, 0 for least.
    Reader r(bytes, bytes[0] == 1);
    std::uint32_t serial = 0, count = 0;
    // Skips the byte order with its three unused bytes. The serial is read only to get past it.
    if (!r.Skip(4) || !r.Card32(serial) || !r.Card32(count)) return false;
    // Filled in as a copy, so that a failure halfway leaves out as it was. Values the property
    // does not name keep what out already held.
    X11DesktopSettings s = out;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t type = 0, nameLength = 0, changed = 0;
        std::string name;
        if (!r.Card8(type) || !r.Skip(1) || !r.Card16(nameLength) || !r.Text(nameLength, name) || !r.Card32(changed))
            return false;
        if (type == 0) {  // an integer
            std::uint32_t value = 0;
            if (!r.Card32(value)) return false;
            // -1 is "the default": left unsaid.
            if (name == "Xft/Antialias" && static_cast<std::int32_t>(value) >= 0) s.antialias = value != 0;
            else if (name == "Xft/Hinting" && static_cast<std::int32_t>(value) >= 0) s.hinting = value != 0;
        } else if (type == 1) {  // a string
            std::uint32_t length = 0;
            std::string value;
            if (!r.Card32(length) || !r.Text(length, value)) return false;
            if (name == "Gtk/FontName") s.fontName = value;
            else if (name == "Net/ThemeName") s.themeName = value;
            else if (name == "Xft/RGBA") s.rgba = value;
            else if (name == "Xft/HintStyle") s.hintStyle = value;
        } else if (type == 2) {  // a colour
            // Four 16-bit channels, none of them used here.
            if (!r.Skip(8)) return false;
        } else {
            // The length of an unknown type is not known, so the start of the next setting cannot
            // be found.
            return false;
        }
    }
    s.settingsManager = true;
    out = s;
    return true;
}

std::optional<X11DesktopSettings> ReadX11DesktopSettings(const std::string& display) {
    int screenNumber = 0;
    // xcb_connect returns an object even when it fails, so the error has to be asked for
    // separately, and that object is disconnected as well.
    std::unique_ptr<xcb_connection_t, Disconnect> c(xcb_connect(display.empty() ? nullptr : display.c_str(), &screenNumber));
    if (!c || xcb_connection_has_error(c.get())) return std::nullopt;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c.get()));
    // Screens can only be reached by stepping through the list. Running out before the wanted
    // number leaves rem at 0.
    for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
    if (!it.rem) return std::nullopt;
    const xcb_window_t root = it.data->root;

    X11DesktopSettings s;
    const auto resourcesAsked = askProperty(c.get(), root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING);
    const auto selectionAsked = askAtom(c.get(), "_XSETTINGS_S" + std::to_string(screenNumber));
    const auto settingsAsked = askAtom(c.get(), "_XSETTINGS_SETTINGS");
    // The Xft resources first; the settings manager's values win.
    const std::string resources = propertyOf(c.get(), resourcesAsked);
    // A last line without a newline ends at the size of the text; at then lies one past it, which
    // ends the loop.
    for (std::size_t at = 0; at < resources.size();) {
        std::size_t end = resources.find('\n', at);
        if (end == std::string::npos) end = resources.size();
        const std::string line = resources.substr(at, end - at);
        at = end + 1;
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        const std::string key = line.substr(0, colon);
        std::string value = line.substr(colon + 1);
        // For a value of blanks alone the search gives npos and everything is erased. The next
        // line then finds npos too, and npos + 1 is 0, which is fine on an empty string.
        value.erase(0, value.find_first_not_of(" \t"));
        value.erase(value.find_last_not_of(" \t\r") + 1);
        const bool yes = value == "1" || value == "true" || value == "True";
        if (key == "Xft.antialias") s.antialias = yes;
        else if (key == "Xft.hinting") s.hinting = yes;
        else if (key == "Xft.hintstyle") s.hintStyle = value;
        else if (key == "Xft.rgba") s.rgba = value;
    }

    const xcb_atom_t selection = atomOf(c.get(), selectionAsked);
    const xcb_atom_t settings = atomOf(c.get(), settingsAsked);
    XcbPtr<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c.get(), xcb_get_selection_owner(c.get(), selection), nullptr));
    // The property's type is the same atom as its name. The result can be ignored: bytes that do
    // not parse leave s with the values of the resources.
    if (owner && owner->owner != XCB_WINDOW_NONE)
        ParseXSettings(propertyOf(c.get(), askProperty(c.get(), owner->owner, settings, settings)), s);
    return s;
}

namespace {

// The settings manager watched: XFixes tells of every change of the selection's owner, and the
// owner's PropertyNotify of every new value of its settings.
class SettingsWatch : public PumpWatch {
public:
    SettingsWatch(std::unique_ptr<xcb_connection_t, Disconnect> c, xcb_atom_t selection, xcb_atom_t settings, xcb_window_t root,
                  std::uint8_t xfixesEvent, std::function<void()> changed)
        : c_(std::move(c)), xfixesEvent_(xfixesEvent), changed_(std::move(changed)), selection_(selection), settings_(settings) {
        // Selected before the owner is asked for, so that a change between the two still arrives
        // as an event.
        xcb_xfixes_select_selection_input(c_.get(), root, selection_,
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
        XcbPtr<xcb_get_selection_owner_reply_t> owner(
            xcb_get_selection_owner_reply(c_.get(), xcb_get_selection_owner(c_.get(), selection_), nullptr));
        watchOwner(owner ? owner->owner : static_cast<xcb_window_t>(XCB_WINDOW_NONE));
        xcb_flush(c_.get());
    }

    // A lost connection says nothing more (and would be ready for ever): the look stays as it
    // was last said.
    int Descriptor() const override { return xcb_connection_has_error(c_.get()) ? -1 : xcb_get_file_descriptor(c_.get()); }

    // Takes all the waiting events before it reports, so that a burst of them runs the callback
    // once.
    void Dispatch() override {
        bool changed = false;
        while (XcbPtr<xcb_generic_event_t> e{xcb_poll_for_event(c_.get())}) {
            // The top bit only marks events that a client sent with SendEvent.
            const std::uint8_t type = e->response_type & 0x7F;
            if (type == XCB_PROPERTY_NOTIFY) {
                const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e.get());
                // A former owner's window may still send notices; only the present owner's count.
                if (p->window == owner_ && p->atom == settings_) changed = true;
            } else if (type == xfixesEvent_ + XCB_XFIXES_SELECTION_NOTIFY) {
                const auto* n = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(e.get());
                if (n->selection == selection_) {
                    // The other two subtypes mean that the owner's window or its client has gone,
                    // so there is nobody left to watch.
                    watchOwner(n->subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER ? n->owner
                                                                                            : static_cast<xcb_window_t>(XCB_WINDOW_NONE));
                    changed = true;
                }
            }
        }
        // watchOwner only queues its request. Without the flush it could stay in the buffer, and
        // the new owner's changes would go unheard.
        xcb_flush(c_.get());
        if (changed && changed_) changed_();
    }

private:
    void watchOwner(xcb_window_t owner) {
        owner_ = owner;
        if (owner_ == XCB_WINDOW_NONE) return;
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        // Event masks are kept per client, so this does not disturb what others selected on the
        // owner's window.
        xcb_change_window_attributes(c_.get(), owner_, XCB_CW_EVENT_MASK, &mask);
    }

    std::unique_ptr<xcb_connection_t, Disconnect> c_;
    std::uint8_t xfixesEvent_;
    std::function<void()> changed_;
    xcb_atom_t selection_, settings_;
    xcb_window_t owner_ = XCB_WINDOW_NONE;
};

} // namespace

// The first values are not reported: changed runs only for what happens after the watch is set up.
std::unique_ptr<PumpWatch> WatchX11DesktopSettings(const std::string& display, std::function<void()> changed) {
    int screenNumber = 0;
    std::unique_ptr<xcb_connection_t, Disconnect> c(xcb_connect(display.empty() ? nullptr : display.c_str(), &screenNumber));
    if (!c || xcb_connection_has_error(c.get())) return nullptr;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c.get()));
    for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
    if (!it.rem) return nullptr;
    const xcb_window_t root = it.data->root;
    // Sent ahead, so that the extension query shares the round trip of the two atoms.
    xcb_prefetch_extension_data(c.get(), &xcb_xfixes_id);
    const auto selectionAsked = askAtom(c.get(), "_XSETTINGS_S" + std::to_string(screenNumber));
    const auto settingsAsked = askAtom(c.get(), "_XSETTINGS_SETTINGS");
    // This reply belongs to the connection's cache and must not be freed, unlike the others here.
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(c.get(), &xcb_xfixes_id);
    const xcb_atom_t selection = atomOf(c.get(), selectionAsked);
    const xcb_atom_t settings = atomOf(c.get(), settingsAsked);
    if (!xfixes || !xfixes->present) return nullptr;
    // XFixes expects a client to state its version before it makes other requests, so this comes
    // before the watch selects its input.
    XcbPtr<xcb_xfixes_query_version_reply_t> version(
        xcb_xfixes_query_version_reply(c.get(), xcb_xfixes_query_version(c.get(), 5, 0), nullptr));
    if (!version) return nullptr;
    return std::make_unique<SettingsWatch>(std::move(c), selection, settings, root, xfixes->first_event, std::move(changed));
}

} // namespace vb
