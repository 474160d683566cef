#pragma once
// The X11 backend's clipboard: the CLIPBOARD and PRIMARY selections, owned by a window of its own.
//
// Offering text takes the selection (SetSelectionOwner with a time from the server) and answers
// other programs' SelectionRequests for UTF8_STRING, STRING, TEXT, the text/plain types, TARGETS
// and TIMESTAMP; a text larger than one request goes by INCR. Reading converts the selection to
// UTF8_STRING (else text/plain;charset=utf-8, else STRING) into a property of that window and
// waits for the answer (and each INCR part) at most the time it is given; the events that come
// meanwhile are kept for the pump in order, and requests to our own selections are answered.
// SelectionClear, and XFixes' notices of a new owner, tell the desktop (NativeClipboard::Changed).
// At the end, what we own is handed to a running clipboard manager (SAVE_TARGETS).
#include "platform/backends/x11/private/X11Xcb.h"
#include "platform/windows/NativeClipboard.h"

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vb::x11 {

class Clipboard : public NativeClipboard {
public:
    // Events read while waiting that are not the clipboard's go to queued, for the pump.
    Clipboard(xcb_connection_t* connection, xcb_window_t root, std::uint8_t xfixesEvent,
              std::deque<XcbPtr<xcb_generic_event_t>>& queued);
    ~Clipboard() override;
    Clipboard(const Clipboard&) = delete;
    Clipboard& operator=(const Clipboard&) = delete;

    bool Offer(Selection selection, const std::string& utf8) override;
    void Release(Selection selection) override;
    bool Offers(Selection selection) const override;
    bool HasText(Selection selection, int timeoutMs) override;
    std::optional<std::string> ReadText(Selection selection, int timeoutMs) override;
    bool SaveForLater(int timeoutMs) override;
    void TakeNotices() override;

    // Takes the events that are the clipboard's; false for the others.
    bool Handle(const xcb_generic_event_t* e);

private:
    enum Atom : std::size_t {
        aCLIPBOARD, aUTF8_STRING, aTEXT, aTARGETS, aTIMESTAMP, aINCR, aMULTIPLE, aSAVE_TARGETS,
        aCLIPBOARD_MANAGER, aTextPlainUtf8, aTextPlain, aProperty, aTime, kAtoms
    };
    struct Owned {
        bool owned = false;
        xcb_timestamp_t since = 0;
        std::string text;
        bool cleared = false;      // a SelectionClear came; XFixes' notice of the same change is not told again
        bool releasing = false;    // our own release: XFixes' notice of it is not told
    };
    // A large answer in parts (INCR), sent as the requestor deletes each.
    struct Transfer {
        xcb_window_t requestor = 0;
        xcb_atom_t property = 0;
        xcb_atom_t type = 0;
        std::string data;
        std::size_t sent = 0;
        bool done = false;
        std::chrono::steady_clock::time_point lastMove;
    };

    xcb_atom_t atomOf(Selection selection) const;
    Owned& owned(xcb_atom_t selection);
    xcb_timestamp_t serverTime();
    void answer(const xcb_selection_request_event_t* request);
    bool sendTarget(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t target, const Owned& from);
    void sendPart(Transfer& t);
    void dropStaleTransfers();
    // Reads events until one matches (returned) or timeoutMs goes by (null), handling the
    // clipboard's own requests and keeping the rest for the pump.
    XcbPtr<xcb_generic_event_t> waitFor(const std::function<bool(const xcb_generic_event_t*)>& match, int timeoutMs);
    // Converts the selection to target into our property; the property's type and bytes, or
    // nothing (refused: type 0; no answer in time: problem_ set).
    std::optional<std::pair<xcb_atom_t, std::string>> convert(xcb_atom_t selection, xcb_atom_t target, int timeoutMs);
    std::optional<std::string> readProperty(xcb_atom_t& type, int timeoutMs);

    xcb_connection_t* connection_;
    xcb_window_t root_;
    std::uint8_t xfixesEvent_;
    std::deque<XcbPtr<xcb_generic_event_t>>& queued_;
    xcb_window_t window_ = 0;
    std::array<xcb_atom_t, kAtoms> atoms_{};
    Owned clipboard_;
    Owned primary_;
    std::vector<Transfer> transfers_;
    std::size_t maxRequestBytes_ = 0;
};

} // namespace vb::x11
