#pragma once
// The Wayland backend's clipboard: the seat's selection through wl_data_device_manager and, where
// the compositor offers zwp_primary_selection_device_manager_v1, its primary selection.
//
// Offering text makes a source of text/plain;charset=utf-8, text/plain and the X names of text
// (for programs under XWayland) and sets it as the selection with the seat's latest serial; each
// program that asks gets the text written to its pipe from the pump, without blocking (a pump
// watch per transfer). Reading takes the selection's offer, asks for its best text type and reads
// the pipe with a wait of at most the time it is given for each part. The compositor's word that
// another program took the selection (the source's cancelled event) or offers a new one (the
// device's selection event) tells the desktop (NativeClipboard::Changed).
#include "platform/windows/NativeClipboard.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct wl_data_device_manager;
struct zwp_primary_selection_device_manager_v1;

namespace vb::wayland {

class Connection;

class Clipboard : public NativeClipboard {
public:
    explicit Clipboard(Connection& connection);
    ~Clipboard() override;
    Clipboard(const Clipboard&) = delete;
    Clipboard& operator=(const Clipboard&) = delete;

    bool Offer(Selection selection, const std::string& utf8) override;
    void Release(Selection selection) override;
    bool Offers(Selection selection) const override;
    bool HasText(Selection selection, int timeoutMs) override;
    std::optional<std::string> ReadText(Selection selection, int timeoutMs) override;
    void TakeNotices() override;

    // One selection: the device, our source while we offer, and the offers the compositor made.
    struct Channel {
        Clipboard* owner = nullptr;
        Selection which = Selection::Clipboard;
        void* device = nullptr;
        void* source = nullptr;
        std::uint32_t serial = 0;  // the one our source was set with
        std::string text;
        std::map<void*, std::vector<std::string>> offers;  // each offer with its types
        void* current = nullptr;                           // the selection's offer, nil for none
        bool cancelled = false;  // our source was cancelled: the selection event that follows was told
    };
    // What the listeners call.
    void Send(Channel& channel, const char* type, int fd);
    void Cancelled(Channel& channel, void* source);
    void NewOffer(Channel& channel, void* offer);
    void OfferType(Channel& channel, void* offer, const char* type);
    void NewSelection(Channel& channel, void* offer);

private:
    Channel& channel(Selection selection) { return selection == Selection::Clipboard ? clipboard_ : primary_; }
    const Channel& channel(Selection selection) const { return selection == Selection::Clipboard ? clipboard_ : primary_; }
    void destroyOffer(Channel& channel, void* offer);
    void destroySource(Channel& channel, void* source);
    // The best text type of the selection's offer; empty for none.
    std::string textType(const Channel& channel) const;

    Connection& connection_;
    wl_data_device_manager* manager_ = nullptr;
    zwp_primary_selection_device_manager_v1* primaryManager_ = nullptr;
    Channel clipboard_;
    Channel primary_;
};

} // namespace vb::wayland
