// The X11 backend's clipboard: the CLIPBOARD and PRIMARY selections, answered and read.
#include "platform/backends/x11/private/X11Clipboard.h"

#include "platform/core/Format.h"

#include <xcb/xfixes.h>

#include <poll.h>

#include <algorithm>
#include <cstring>

namespace vb::x11 {

namespace {

// Exchanges text with other X programs through the CLIPBOARD and PRIMARY selections, using one
// unmapped window as owner and requestor. Offer takes a selection and keeps its text; Handle then
// answers the requests for it, sending large texts part by part as the requestor deletes each one.
// Reading runs the other way: convert asks the owner, and readProperty collects the reply from the
// window's property. Each wait goes through waitFor, which keeps handling clipboard events
// meanwhile and puts foreign ones in the queue shared with the backend. The connection is shared
// too, so nothing here may drop an event it does not own.
constexpr std::array<const char*, 13> kClipboardAtomNames = {
    "CLIPBOARD", "UTF8_STRING", "TEXT", "TARGETS", "TIMESTAMP", "INCR", "MULTIPLE", "SAVE_TARGETS",
    "CLIPBOARD_MANAGER", "text/plain;charset=utf-8", "text/plain", "VELBRANT_SELECTION", "VELBRANT_TIME"};

// The most a paste takes from another program.
constexpr std::size_t kReadLimit = std::size_t{256} << 20;
// The most one property of an answer holds; larger answers go in parts of this size (INCR).
constexpr std::size_t kPartBytes = std::size_t{256} << 10;
// A requestor that takes no part for this long is given up.
constexpr auto kTransferPatience = std::chrono::seconds(10);

// Each Latin-1 byte is its own code point, so those from 0x80 up become two bytes: 0xE9 gives 0xC3
// 0xA9.
std::string Latin1ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | (b >> 6));
            out += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return out;
}

// STRING is Latin-1: characters beyond it become '?'.
std::string Utf8ToLatin1(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        // The lead byte tells the length. A stray continuation byte or an impossible lead counts
        // as one byte and ends as a single '?'.
        std::size_t length = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 1;
        // A sequence cut off by the end of the text is taken byte by byte, which keeps the reads
        // below inside it.
        if (i + length > text.size()) length = 1;
        if (length == 1) {
            out += b < 0x80 ? static_cast<char>(b) : '?';
        } else if (length == 2 && (b & 0x1F) <= 3 && (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) {
            // Leads with low bits up to 3 reach no further than U+00FF, the last Latin-1
            // character: 0xC3 0xA9 gives (3 << 6) | 0x29, which is 0xE9.
            out += static_cast<char>(((b & 0x1F) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3F));
        } else {
            out += '?';
        }
        // The whole sequence is skipped, so a three-byte character such as the euro sign leaves
        // one '?' and not three.
        i += length;
    }
    return out;
}

const char* NameOf(Selection selection) { return selection == Selection::Clipboard ? "clipboard" : "primary selection"; }

} // namespace

Clipboard::Clipboard(xcb_connection_t* connection, xcb_window_t root, std::uint8_t xfixesEvent,
                     std::deque<XcbPtr<xcb_generic_event_t>>& queued)
    : connection_(connection), root_(root), xfixesEvent_(xfixesEvent), queued_(queued) {
    // All requests go out before the first reply is read, so the atoms cost about one round trip
    // together and not one each.
    std::array<xcb_intern_atom_cookie_t, kAtoms> cookies{};
    for (std::size_t i = 0; i < kAtoms; ++i)
        cookies[i] = xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(kClipboardAtomNames[i])), kClipboardAtomNames[i]);
    // Replies are stored at the index of their name, so the order of kClipboardAtomNames must
    // match the index constants used with atoms_.
    for (std::size_t i = 0; i < kAtoms; ++i) {
        XcbPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection_, cookies[i], nullptr));
        atoms_[i] = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }
    window_ = xcb_generate_id(connection_);
    // Property events on our own window are what serverTime and the reading in parts wait for.
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, root_, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    // XFixes also reports changes between other programs, which core X tells nobody but the old
    // owner. An xfixesEvent_ of 0 means it is not there, and then only the loss of our own
    // selection is noticed.
    if (xfixesEvent_) {
        for (const xcb_atom_t selection : {atoms_[aCLIPBOARD], xcb_atom_t{XCB_ATOM_PRIMARY}})
            xcb_xfixes_select_selection_input(connection_, window_, selection,
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                                  XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                                  XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    }
    // The server counts in units of four bytes: a limit of 65535 units is 262140 bytes.
    maxRequestBytes_ = std::size_t{xcb_get_maximum_request_length(connection_)} * 4;
    xcb_flush(connection_);
}

Clipboard::~Clipboard() {
    // The selections go with the window.
    xcb_destroy_window(connection_, window_);
    // The connection is not closed here, so the request has to be pushed out.
    xcb_flush(connection_);
}

xcb_atom_t Clipboard::atomOf(Selection selection) const {
    return selection == Selection::Clipboard ? atoms_[aCLIPBOARD] : xcb_atom_t{XCB_ATOM_PRIMARY};
}

// Every atom but PRIMARY lands on the clipboard's state, so a caller with an atom from outside
// must check it first, as answer does.
Clipboard::Owned& Clipboard::owned(xcb_atom_t selection) { return selection == XCB_ATOM_PRIMARY ? primary_ : clipboard_; }

bool Clipboard::Offers(Selection selection) const {
    return selection == Selection::Clipboard ? clipboard_.owned : primary_.owned;
}

// A time from the server (a property appended with nothing tells it), so that the selection is
// taken at a time no other program's earlier change can follow.
xcb_timestamp_t Clipboard::serverTime() {
    xcb_change_property(connection_, XCB_PROP_MODE_APPEND, window_, atoms_[aTime], XCB_ATOM_INTEGER, 32, 0, nullptr);
    xcb_flush(connection_);
    // Clipboard requests that arrive during this wait are answered inside it, so the state of both
    // selections can change before it returns.
    XcbPtr<xcb_generic_event_t> e = waitFor(
        [this](const xcb_generic_event_t* ev) {
            // The top bit marks events sent by another client; the mask removes it so that the
            // type compares.
            if ((ev->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) return false;
            const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(ev);
            return p->window == window_ && p->atom == atoms_[aTime];
        },
        1000);
    // When no time comes within the second, XCB_CURRENT_TIME is used. It is 0, so answer then
    // finds no request older than the ownership.
    return e ? reinterpret_cast<const xcb_property_notify_event_t*>(e.get())->time : xcb_timestamp_t{XCB_CURRENT_TIME};
}

bool Clipboard::Offer(Selection selection, const std::string& utf8) {
    problem_.clear();
    const xcb_atom_t atom = atomOf(selection);
    Owned& o = owned(atom);
    // While we hold the selection a new text just replaces the old one, and the ownership and its
    // time stay. Transfers under way have their own copy and finish with the old text.
    if (o.owned) {
        o.text = utf8;
        return true;
    }
    const xcb_timestamp_t time = serverTime();
    xcb_set_selection_owner(connection_, window_, atom, time);
    // Taking a selection has no reply, and the server ignores it when its time is older than the
    // last change. Asking who owns it now is the way to know.
    XcbPtr<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, atom), nullptr));
    if (!reply || reply->owner != window_) {
        problem_ = Format("the X server did not give us the %s", {NameOf(selection)});
        return false;
    }
    o.owned = true;
    o.since = time;
    o.text = utf8;
    // A mark left from an earlier loss would swallow the notice of a later change.
    o.cleared = false;
    return true;
}

void Clipboard::Release(Selection selection) {
    const xcb_atom_t atom = atomOf(selection);
    Owned& o = owned(atom);
    if (!o.owned) return;
    // Given up before serverTime waits below: a request handled during that wait must be refused,
    // not answered with the released text.
    o.owned = false;
    o.text.clear();
    // Our own release comes back as an XFixes notice, and this mark lets Handle drop it instead of
    // reporting a change. Without XFixes no notice would come to clear the mark.
    o.releasing = xfixesEvent_ != 0;
    xcb_set_selection_owner(connection_, XCB_NONE, atom, serverTime());
    xcb_flush(connection_);
}

// ---- Answering -----------------------------------------------------------------------------------

bool Clipboard::Handle(const xcb_generic_event_t* e) {
    // The result says whether the event was the clipboard's: true means it is used up, false
    // leaves it to the caller to queue or pass on.
    const std::uint8_t type = e->response_type & 0x7F;
    switch (type) {
    case XCB_SELECTION_REQUEST: {
        const auto* ev = reinterpret_cast<const xcb_selection_request_event_t*>(e);
        if (ev->owner != window_) return false;
        answer(ev);
        return true;
    }
    case XCB_SELECTION_CLEAR: {
        const auto* ev = reinterpret_cast<const xcb_selection_clear_event_t*>(e);
        if (ev->owner != window_) return false;
        Owned& o = owned(ev->selection);
        // Release has lowered the flag already, so the clear that follows it is not reported as a
        // loss.
        if (!o.owned) return true;
        o.owned = false;
        o.text.clear();
        // With XFixes the same loss is told a second time by its own notice; the mark makes that
        // one silent.
        o.cleared = xfixesEvent_ != 0;
        // The second argument tells the cases apart: true when we lost the selection, false below
        // when it changed between others.
        if (Changed) Changed(ev->selection == XCB_ATOM_PRIMARY ? Selection::Primary : Selection::Clipboard, true);
        return true;
    }
    case XCB_SELECTION_NOTIFY: {
        // An answer that came after we stopped waiting for it.
        const auto* ev = reinterpret_cast<const xcb_selection_notify_event_t*>(e);
        if (ev->requestor != window_) return false;
        // Nobody will read the late data, so it is removed from our window.
        if (ev->property != XCB_NONE) xcb_delete_property(connection_, window_, ev->property);
        return true;
    }
    case XCB_PROPERTY_NOTIFY: {
        const auto* ev = reinterpret_cast<const xcb_property_notify_event_t*>(e);
        // Changes on our own window matter only to a wait, and waitFor shows each event to its
        // match before it comes here.
        if (ev->window == window_) return true;
        // A deletion is the requestor's sign that it has taken the last part and wants the next.
        if (ev->state != XCB_PROPERTY_DELETE) return false;
        for (Transfer& t : transfers_)
            if (t.requestor == ev->window && t.property == ev->atom) {
                sendPart(t);
                // Finished transfers are erased here and not in sendPart, which still uses its
                // reference and walks the list. Erasing moves the elements, so the loop must be
                // left straight after.
                transfers_.erase(std::remove_if(transfers_.begin(), transfers_.end(), [](const Transfer& x) { return x.done; }),
                                 transfers_.end());
                return true;
            }
        return false;
    }
    default: break;
    }
    // The server assigns the extension's event numbers at run time, so this type cannot be a case
    // of the switch.
    if (xfixesEvent_ && type == xfixesEvent_ + XCB_XFIXES_SELECTION_NOTIFY) {
        const auto* ev = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(e);
        if (ev->window != window_) return false;
        // Our own taking of the selection is no news.
        if (ev->owner == window_) return true;
        Owned& o = owned(ev->selection);
        // Only a notice without a new owner is the echo of Release.
        if (o.releasing && ev->owner == XCB_NONE) {
            o.releasing = false;
            return true;
        }
        if (o.cleared) {
            o.cleared = false;  // told with the SelectionClear
            return true;
        }
        if (Changed) Changed(ev->selection == XCB_ATOM_PRIMARY ? Selection::Primary : Selection::Clipboard, false);
        return true;
    }
    return false;
}

void Clipboard::answer(const xcb_selection_request_event_t* request) {
    dropStaleTransfers();
    // Clients of old name no property: the target names it then.
    const xcb_atom_t property = request->property != XCB_NONE ? request->property : request->target;
    // The selection is checked because owned gives the clipboard's state for an unknown atom as
    // well.
    const bool known = request->selection == atoms_[aCLIPBOARD] || request->selection == XCB_ATOM_PRIMARY;
    const Owned& o = owned(request->selection);
    // A request dated before we took the selection was meant for the former owner and is refused.
    // sendTarget stands last, so it writes to the requestor only when all else holds, and before
    // the notify that sends the requestor to read.
    const bool ok = known && o.owned && (request->time == XCB_CURRENT_TIME || request->time >= o.since) &&
                    sendTarget(request->requestor, property, request->target, o);
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request->time;
    notify.requestor = request->requestor;
    notify.selection = request->selection;
    notify.target = request->target;
    // A property of NONE tells the requestor it was refused; the notify goes out either way, so
    // that it does not wait in vain.
    notify.property = ok ? property : xcb_atom_t{XCB_NONE};
    xcb_send_event(connection_, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
    xcb_flush(connection_);
}

// Writes the selection in the form asked for onto the requestor's property. False means nothing
// was written and the request is refused.
bool Clipboard::sendTarget(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t target, const Owned& from) {
    if (target == atoms_[aTARGETS]) {
        const std::array<xcb_atom_t, 8> targets = {atoms_[aTARGETS], atoms_[aTIMESTAMP], atoms_[aSAVE_TARGETS], atoms_[aUTF8_STRING],
                                                   atoms_[aTextPlainUtf8], atoms_[aTEXT], xcb_atom_t{XCB_ATOM_STRING}, atoms_[aTextPlain]};
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, requestor, property, XCB_ATOM_ATOM, 32,
                            static_cast<std::uint32_t>(targets.size()), targets.data());
        return true;
    }
    if (target == atoms_[aTIMESTAMP]) {
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, requestor, property, XCB_ATOM_INTEGER, 32, 1, &from.since);
        return true;
    }
    if (target == atoms_[aSAVE_TARGETS]) {
        // Asked by a clipboard manager of itself: nothing to give but the yes.
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, requestor, property, atoms_[aSAVE_TARGETS], 32, 0, nullptr);
        return true;
    }
    xcb_atom_t type = target;
    std::string data;
    if (target == atoms_[aUTF8_STRING] || target == atoms_[aTEXT] || target == atoms_[aTextPlainUtf8] || target == atoms_[aTextPlain]) {
        // TEXT leaves the encoding to the owner, so the property must name the real one.
        if (target == atoms_[aTEXT]) type = atoms_[aUTF8_STRING];
        data = from.text;
    } else if (target == XCB_ATOM_STRING) {
        data = Utf8ToLatin1(from.text);
    } else {
        return false;  // MULTIPLE and every other target are refused
    }
    // 1024 bytes are left for the request around the data. With a limit of 262140 bytes a part is
    // 261116; with a much larger one it stays at kPartBytes, 262144.
    const std::size_t part = std::min(kPartBytes, maxRequestBytes_ > 1024 ? maxRequestBytes_ - 1024 : kPartBytes);
    if (data.size() <= part) {
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, requestor, property, type, 8, static_cast<std::uint32_t>(data.size()),
                            data.data());
        return true;
    }
    // In parts: the size first, then a part each time the requestor deletes the property.
    const std::uint32_t size = static_cast<std::uint32_t>(std::min<std::size_t>(data.size(), UINT32_MAX));
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // Deletions on another program's window reach us only if we ask for them, and this must come
    // before the property is written or the first one could be missed.
    xcb_change_window_attributes(connection_, requestor, XCB_CW_EVENT_MASK, &events);
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, requestor, property, atoms_[aINCR], 32, 1, &size);
    // The text is moved into the transfer, so it lasts even if the selection is released or
    // changed meanwhile. No part is sent yet; the first follows the requestor's deletion of the
    // size.
    transfers_.push_back({requestor, property, type, std::move(data), 0, false, std::chrono::steady_clock::now()});
    return true;
}

void Clipboard::sendPart(Transfer& t) {
    const std::size_t part = std::min(kPartBytes, maxRequestBytes_ > 1024 ? maxRequestBytes_ - 1024 : kPartBytes);
    // Once everything is sent this is 0, and the empty property is written all the same, as the
    // end mark. With parts of 262144, a text of 600000 bytes goes as 262144, 262144, 75712 and 0.
    const std::size_t n = std::min(part, t.data.size() - t.sent);
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, t.requestor, t.property, t.type, 8, static_cast<std::uint32_t>(n),
                        t.data.data() + t.sent);
    t.sent += n;
    t.lastMove = std::chrono::steady_clock::now();
    if (n == 0) {
        // The empty part ends it.
        t.done = true;
        // The event mask belongs to the window and not to one transfer, so it is lowered only when
        // no other transfer to the same requestor still depends on it.
        const bool more = std::any_of(transfers_.begin(), transfers_.end(),
                                      [&](const Transfer& x) { return &x != &t && !x.done && x.requestor == t.requestor; });
        if (!more) {
            const std::uint32_t none = XCB_EVENT_MASK_NO_EVENT;
            xcb_change_window_attributes(connection_, t.requestor, XCB_CW_EVENT_MASK, &none);
        }
    }
    xcb_flush(connection_);
}

void Clipboard::dropStaleTransfers() {
    const auto now = std::chrono::steady_clock::now();
    // The patience runs from the last part sent, not from the start, so a slow but steady
    // requestor keeps its transfer however long the text.
    transfers_.erase(std::remove_if(transfers_.begin(), transfers_.end(),
                                    [&](const Transfer& t) { return t.done || now - t.lastMove > kTransferPatience; }),
                     transfers_.end());
}

// ---- Reading -------------------------------------------------------------------------------------

void Clipboard::TakeNotices() {
    while (xcb_generic_event_t* raw = xcb_poll_for_event(connection_)) {
        XcbPtr<xcb_generic_event_t> e(raw);
        // Type 0 is an error report and not an event, so it goes to the queue without passing
        // through Handle. What Handle uses up is freed by e.
        if ((raw->response_type & 0x7F) != 0 && Handle(raw)) continue;
        queued_.push_back(std::move(e));
    }
}

XcbPtr<xcb_generic_event_t> Clipboard::waitFor(const std::function<bool(const xcb_generic_event_t*)>& match, int timeoutMs) {
    // A negative timeout counts as 0, which still reads what has already arrived before giving up.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, timeoutMs));
    // Requests still in the buffer would never be answered, and the wait would run to its end.
    xcb_flush(connection_);
    for (;;) {
        // Emptied before each poll, because events xcb has already read from the socket would not
        // wake it.
        while (xcb_generic_event_t* raw = xcb_poll_for_event(connection_)) {
            XcbPtr<xcb_generic_event_t> e(raw);
            // The matched event goes to the caller without passing through Handle.
            if (match(raw)) return e;
            if ((raw->response_type & 0x7F) != 0 && Handle(raw)) continue;
            queued_.push_back(std::move(e));
        }
        if (xcb_connection_has_error(connection_)) return nullptr;
        // Rounded up, so a remainder under a millisecond still sleeps for one instead of polling
        // with 0 in a busy loop.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) return nullptr;
        pollfd fd{xcb_get_file_descriptor(connection_), POLLIN, 0};
        ::poll(&fd, 1, static_cast<int>(left));
    }
}

// Asks the owner for one target and has three outcomes: no value with problem_ set when the
// exchange failed, type 0 when the owner refused the target, else the type and bytes that came.
std::optional<std::pair<xcb_atom_t, std::string>> Clipboard::convert(xcb_atom_t selection, xcb_atom_t target, int timeoutMs) {
    // Anything left from an earlier exchange goes first, so that it cannot be read as this answer.
    xcb_delete_property(connection_, window_, atoms_[aProperty]);
    xcb_convert_selection(connection_, window_, selection, target, atoms_[aProperty], XCB_CURRENT_TIME);
    const std::uint8_t ownerGone = xfixesEvent_ ? xfixesEvent_ + XCB_XFIXES_SELECTION_NOTIFY : 0;
    XcbPtr<xcb_generic_event_t> e = waitFor(
        [&](const xcb_generic_event_t* ev) {
            const std::uint8_t type = ev->response_type & 0x7F;
            if (type == XCB_SELECTION_NOTIFY) {
                const auto* n = reinterpret_cast<const xcb_selection_notify_event_t*>(ev);
                // The target is compared too, so a late answer to an earlier request for another
                // kind is not taken for this one.
                return n->requestor == window_ && n->selection == selection && n->target == target;
            }
            // An owner that has gone will not answer, so this notice ends the wait early instead
            // of letting it run out.
            if (ownerGone && type == ownerGone) {
                const auto* n = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(ev);
                // The owner's client or window went (a notice of a new owner may be older than our request).
                return n->window == window_ && n->selection == selection && n->owner == XCB_NONE &&
                       n->subtype != XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER;
            }
            return false;
        },
        timeoutMs);
    const char* which = selection == XCB_ATOM_PRIMARY ? "primary selection" : "clipboard";
    if (!e) {
        problem_ = Format("the program that owns the %s did not answer within %d ms", {which, timeoutMs});
        return std::nullopt;
    }
    if (ownerGone && (e->response_type & 0x7F) == ownerGone) {
        // The match kept this notice from Handle, so it is passed on here; otherwise the change of
        // owner would go unreported.
        Handle(e.get());
        problem_ = Format("the program that owned the %s went away before it answered", {which});
        return std::nullopt;
    }
    if (reinterpret_cast<const xcb_selection_notify_event_t*>(e.get())->property == XCB_NONE) return std::pair<xcb_atom_t, std::string>{0, {}};
    xcb_atom_t type = 0;
    std::optional<std::string> data = readProperty(type, timeoutMs);
    if (!data) return std::nullopt;
    return std::pair{type, std::move(*data)};
}

std::optional<std::string> Clipboard::readProperty(xcb_atom_t& type, int timeoutMs) {
    // Appends one whole property to the string, in as many reads as it takes. The 1 in the request
    // lets the server delete the property once its last bytes are read, and in a transfer by parts
    // that deletion asks for the next part.
    const auto get = [&](std::string& into, xcb_atom_t& gotType) -> bool {
        std::uint32_t offset = 0;
        for (;;) {
            XcbPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
                connection_, xcb_get_property(connection_, 1, window_, atoms_[aProperty], XCB_GET_PROPERTY_TYPE_ANY, offset, kPartBytes / 4),
                nullptr));
            if (!reply) return false;
            gotType = reply->type;
            const int length = xcb_get_property_value_length(reply.get());
            // Counts what the string already holds, so the limit covers all parts together and not
            // each alone.
            if (into.size() + static_cast<std::size_t>(length) > kReadLimit) return false;
            into.append(static_cast<const char*>(xcb_get_property_value(reply.get())), static_cast<std::size_t>(length));
            if (reply->bytes_after == 0) return true;
            // Offsets are in units of four bytes: a full read of 262144 bytes moves on by 65536.
            offset += static_cast<std::uint32_t>(length) / 4;
        }
    };
    std::string data;
    if (!get(data, type)) {
        problem_ = "the text on offer is too large to paste";
        return std::nullopt;
    }
    // An INCR property holds a size and not text, so its bytes are dropped before the parts are
    // gathered.
    if (type != atoms_[aINCR]) return data;
    // In parts: the property deleted above asks for the first; an empty part ends it.
    data.clear();
    // Each part has the full timeout to itself, so a long transfer may take far longer than
    // timeoutMs as long as it keeps moving.
    for (;;) {
        XcbPtr<xcb_generic_event_t> e = waitFor(
            [this](const xcb_generic_event_t* ev) {
                if ((ev->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) return false;
                const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(ev);
                // Our own deletions raise events on the same property, so only new values count.
                return p->window == window_ && p->atom == atoms_[aProperty] && p->state == XCB_PROPERTY_NEW_VALUE;
            },
            timeoutMs);
        if (!e) {
            problem_ = Format("the program that owns the selection stopped sending after %d bytes", {static_cast<int>(data.size())});
            return std::nullopt;
        }
        const std::size_t before = data.size();
        if (!get(data, type)) {
            // A read that stopped early has not deleted the property, so it is done here.
            xcb_delete_property(connection_, window_, atoms_[aProperty]);
            problem_ = "the text on offer is too large to paste";
            return std::nullopt;
        }
        if (data.size() == before) return data;
    }
}

bool Clipboard::HasText(Selection selection, int timeoutMs) {
    problem_.clear();
    const xcb_atom_t atom = atomOf(selection);
    // Our own selection is answered from memory, and an empty text counts as none.
    if (owned(atom).owned) return !owned(atom).text.empty();
    XcbPtr<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, atom), nullptr));
    if (!owner || owner->owner == XCB_NONE) return false;
    const auto targets = convert(atom, atoms_[aTARGETS], timeoutMs);
    if (!targets) return false;
    if (targets->first == 0) return true;  // an owner that lists nothing may still give text
    const std::string& bytes = targets->second;
    // The list arrives as raw bytes, four to an atom; a shorter tail is ignored, so 10 bytes give
    // two atoms. memcpy is used because a string's bytes need not be aligned for an atom.
    for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        xcb_atom_t a = 0;
        std::memcpy(&a, bytes.data() + i, 4);
        if (a == atoms_[aUTF8_STRING] || a == XCB_ATOM_STRING || a == atoms_[aTEXT] || a == atoms_[aTextPlainUtf8] || a == atoms_[aTextPlain])
            return true;
    }
    return false;
}

std::optional<std::string> Clipboard::ReadText(Selection selection, int timeoutMs) {
    problem_.clear();
    const xcb_atom_t atom = atomOf(selection);
    if (owned(atom).owned) return owned(atom).text;
    XcbPtr<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, atom), nullptr));
    if (!owner || owner->owner == XCB_NONE) return std::nullopt;
    // The UTF-8 kinds come first because they carry every character; STRING is the last resort, as
    // it holds only Latin-1.
    for (const xcb_atom_t target : {atoms_[aUTF8_STRING], atoms_[aTextPlainUtf8], xcb_atom_t{XCB_ATOM_STRING}}) {
        auto got = convert(atom, target, timeoutMs);
        // A failed exchange ends the paste instead of trying the next kind, so an owner that hangs
        // costs one timeout and not three.
        if (!got) return std::nullopt;
        if (got->first == 0) continue;  // refused: the next kind
        // Decoded by the type that came and not by the one asked for.
        std::string text = got->first == XCB_ATOM_STRING ? Latin1ToUtf8(got->second) : std::move(got->second);
        // Text ends at the first zero byte. Without one, find gives npos, the largest value, and
        // min keeps the full size.
        text.resize(std::min(text.size(), text.find('\0')));
        return text;
    }
    // The owner refused all three kinds; problem_ stays empty, as this is no failure of the
    // exchange.
    return std::nullopt;
}

bool Clipboard::SaveForLater(int timeoutMs) {
    // Only CLIPBOARD is handed over; a text held as PRIMARY alone gives false.
    if (!clipboard_.owned) return false;
    XcbPtr<xcb_get_selection_owner_reply_t> manager(
        xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, atoms_[aCLIPBOARD_MANAGER]), nullptr));
    if (!manager || manager->owner == XCB_NONE) return false;
    // The targets worth keeping; the manager asks for each while we wait.
    const std::array<xcb_atom_t, 3> keep = {atoms_[aUTF8_STRING], xcb_atom_t{XCB_ATOM_STRING}, atoms_[aTextPlainUtf8]};
    // The property named in the request carries the list of targets to save, so it must be written
    // before the request goes out.
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, atoms_[aProperty], XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(keep.size()), keep.data());
    xcb_convert_selection(connection_, window_, atoms_[aCLIPBOARD_MANAGER], atoms_[aSAVE_TARGETS], atoms_[aProperty], XCB_CURRENT_TIME);
    // The manager fetches the text during this wait: its requests are answered by Handle inside
    // waitFor, in parts where the text is large, before its own notify arrives.
    XcbPtr<xcb_generic_event_t> e = waitFor(
        [this](const xcb_generic_event_t* ev) {
            if ((ev->response_type & 0x7F) != XCB_SELECTION_NOTIFY) return false;
            const auto* n = reinterpret_cast<const xcb_selection_notify_event_t*>(ev);
            return n->requestor == window_ && n->selection == atoms_[aCLIPBOARD_MANAGER];
        },
        timeoutMs);
    xcb_delete_property(connection_, window_, atoms_[aProperty]);
    xcb_flush(connection_);
    // True only if the manager answered in time and did not refuse, which it shows by a property
    // of NONE.
    return e && reinterpret_cast<const xcb_selection_notify_event_t*>(e.get())->property != XCB_NONE;
}

} // namespace vb::x11
