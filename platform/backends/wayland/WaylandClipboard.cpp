// The Wayland backend's clipboard: the seat's selection and primary selection, offered and read.
#include "platform/backends/wayland/private/WaylandClipboard.h"

#include "platform/backends/wayland/private/WaylandImpl.h"
#include "platform/core/Format.h"
#include "platform/windows/Desktop.h"
#include "platform/windows/PumpWatch.h"

#include "primary-selection-unstable-v1-client.h"

#include <wayland-client.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace vb::wayland {

namespace {

// The types our text is offered as, and read as in this order of preference.
constexpr const char* kOfferedTypes[] = {"text/plain;charset=utf-8", "text/plain", "UTF8_STRING", "TEXT", "STRING"};
// Not the order of the offer: the two names that state UTF-8 come before those that leave the
// encoding open.
constexpr const char* kReadTypes[] = {"text/plain;charset=utf-8", "UTF8_STRING", "text/plain", "TEXT", "STRING"};

// The most a paste takes from another program.
constexpr std::size_t kReadLimit = std::size_t{256} << 20;
// A reader that takes nothing for this long is given up.
constexpr int kWritePatienceMs = 10000;

// Writes without SIGPIPE: a reader that went away makes the write fail with EPIPE instead.
ssize_t WriteQuietly(int fd, const char* bytes, std::size_t size) {
    // SIGPIPE is blocked for this thread alone. A write to a closed pipe then leaves it pending,
    // where it can be taken away before the old mask returns and would deliver it.
    sigset_t pipe, old;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, &old);
    const ssize_t written = ::write(fd, bytes, size);
    // Kept aside because the signal calls below may change errno, which the callers inspect to
    // tell EAGAIN and EINTR from real failures.
    const int error = errno;
    if (written < 0 && error == EPIPE) {
        // A zero timeout makes sigtimedwait take a pending signal or return at once, so it does
        // not wait.
        const timespec none{};
        sigtimedwait(&pipe, nullptr, &none);  // the signal that was raised meanwhile
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    errno = error;
    return written;
}

// The rest of a text for a reader's pipe, written from the pump as the reader takes it.
class PipeWriter : public PumpWatch {
public:
    // Takes over the descriptor and starts the first deadline. sent is the count of bytes the
    // reader already has.
    PipeWriter(int fd, std::string data, std::size_t sent) : fd_(fd), data_(std::move(data)), sent_(sent) { moved(); }
    // Closes the pipe if the writer is dropped before the text is out. After a finished Dispatch
    // fd_ is -1 and there is nothing to close.
    ~PipeWriter() override {
        if (fd_ >= 0) ::close(fd_);
    }
    int Descriptor() const override { return fd_; }
    short Events() const override { return POLLOUT; }
    // Rounded up: with 0.4 ms left it says 1, not 0, so that a wait of this length does not end
    // just short of the deadline.
    int TimeoutMs() const override {
        if (fd_ < 0) return 0;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now()).count();
        return static_cast<int>(std::max<std::int64_t>(0, left));
    }
    // Writes until the text is out, the pipe is full or the write fails. It also has to run when
    // the timeout ends without the pipe becoming writable, since the deadline is checked here.
    void Dispatch() override {
        if (fd_ < 0) return;
        bool finished = false;
        for (;;) {
            if (sent_ == data_.size()) {
                finished = true;
                break;
            }
            const ssize_t n = WriteQuietly(fd_, data_.data() + sent_, data_.size() - sent_);
            if (n > 0) {
                // Progress moves the deadline, so a slow reader may take any length of time in
                // total as long as it keeps reading.
                sent_ += static_cast<std::size_t>(n);
                moved();
                continue;
            }
            // An interrupted write took nothing and is simply repeated. Past this point EAGAIN
            // before the deadline means waiting for the next call, while any other result, such as
            // EPIPE, ends the transfer.
            if (n < 0 && errno == EINTR) continue;
            // Full for now, unless the reader stopped taking anything for too long.
            finished = !(n < 0 && errno == EAGAIN) || std::chrono::steady_clock::now() >= deadline_;
            break;
        }
        if (!finished) return;
        ::close(fd_);
        // Cleared before the removal so that the destructor does not close the same number twice.
        // The desktop owns this object, so the removal stays the last thing done here.
        fd_ = -1;
        if (Desktop* desktop = Desktop::Current()) desktop->RemoveWatch(id);
    }
    // Filled in by Send once the desktop has assigned it. Dispatch needs it to remove its own
    // watch.
    int id = -1;

private:
    void moved() { deadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWritePatienceMs); }
    int fd_;
    // A copy of its own, because the channel's text may be replaced or cleared while a reader is
    // still taking the old one.
    std::string data_;
    std::size_t sent_;
    std::chrono::steady_clock::time_point deadline_;
};

// The listeners are registered with a Channel as their data. It leads to its owner and tells which
// selection is meant, so both protocols end in the same Clipboard methods.
Clipboard::Channel& ChannelOf(void* data) { return *static_cast<Clipboard::Channel*>(data); }

// ---- wl_data_device_manager ----
void DataOfferType(void* data, wl_data_offer* offer, const char* type) { ChannelOf(data).owner->OfferType(ChannelOf(data), offer, type); }
// Does nothing but has to exist: libwayland aborts when an event arrives for which the listener
// has a null entry. The same goes for the other empty handlers.
void DataOfferActions(void*, wl_data_offer*, std::uint32_t) {}
void DataOfferAction(void*, wl_data_offer*, std::uint32_t) {}
const wl_data_offer_listener kDataOfferListener = {DataOfferType, DataOfferActions, DataOfferAction};

void DataSourceTarget(void*, wl_data_source*, const char*) {}
void DataSourceSend(void* data, wl_data_source*, const char* type, int32_t fd) { ChannelOf(data).owner->Send(ChannelOf(data), type, fd); }
void DataSourceCancelled(void* data, wl_data_source* source) { ChannelOf(data).owner->Cancelled(ChannelOf(data), source); }
void DataSourceDropped(void*, wl_data_source*) {}
void DataSourceFinished(void*, wl_data_source*) {}
void DataSourceAction(void*, wl_data_source*, std::uint32_t) {}
const wl_data_source_listener kDataSourceListener = {DataSourceTarget,  DataSourceSend,     DataSourceCancelled,
                                                     DataSourceDropped, DataSourceFinished, DataSourceAction};

// An offer's types are sent right after it is introduced, so its listener is attached here, before
// another event is dispatched. The selection event that names the offer comes after the types.
void DataDeviceOffer(void* data, wl_data_device*, wl_data_offer* offer) {
    wl_data_offer_add_listener(offer, &kDataOfferListener, data);
    ChannelOf(data).owner->NewOffer(ChannelOf(data), offer);
}
// Drags are not accepted. An offer made for one still enters the channel's list through
// DataDeviceOffer and goes with the next NewSelection.
void DataDeviceEnter(void*, wl_data_device*, std::uint32_t, wl_surface*, wl_fixed_t, wl_fixed_t, wl_data_offer*) {}
void DataDeviceLeave(void*, wl_data_device*) {}
void DataDeviceMotion(void*, wl_data_device*, std::uint32_t, wl_fixed_t, wl_fixed_t) {}
void DataDeviceDrop(void*, wl_data_device*) {}
// offer is null when nothing is selected any more.
void DataDeviceSelection(void* data, wl_data_device*, wl_data_offer* offer) { ChannelOf(data).owner->NewSelection(ChannelOf(data), offer); }
const wl_data_device_listener kDataDeviceListener = {DataDeviceOffer,  DataDeviceEnter, DataDeviceLeave,
                                                     DataDeviceMotion, DataDeviceDrop,  DataDeviceSelection};

// ---- zwp_primary_selection_device_manager_v1 ----
void PrimaryOfferType(void* data, zwp_primary_selection_offer_v1* offer, const char* type) {
    ChannelOf(data).owner->OfferType(ChannelOf(data), offer, type);
}
const zwp_primary_selection_offer_v1_listener kPrimaryOfferListener = {PrimaryOfferType};

void PrimarySourceSend(void* data, zwp_primary_selection_source_v1*, const char* type, int32_t fd) {
    ChannelOf(data).owner->Send(ChannelOf(data), type, fd);
}
void PrimarySourceCancelled(void* data, zwp_primary_selection_source_v1* source) {
    ChannelOf(data).owner->Cancelled(ChannelOf(data), source);
}
const zwp_primary_selection_source_v1_listener kPrimarySourceListener = {PrimarySourceSend, PrimarySourceCancelled};

void PrimaryDeviceOffer(void* data, zwp_primary_selection_device_v1*, zwp_primary_selection_offer_v1* offer) {
    zwp_primary_selection_offer_v1_add_listener(offer, &kPrimaryOfferListener, data);
    ChannelOf(data).owner->NewOffer(ChannelOf(data), offer);
}
void PrimaryDeviceSelection(void* data, zwp_primary_selection_device_v1*, zwp_primary_selection_offer_v1* offer) {
    ChannelOf(data).owner->NewSelection(ChannelOf(data), offer);
}
const zwp_primary_selection_device_v1_listener kPrimaryDeviceListener = {PrimaryDeviceOffer, PrimaryDeviceSelection};

// ---- The globals, bound by a registry of the clipboard's own ----
struct Globals {
    wl_data_device_manager* manager = nullptr;
    zwp_primary_selection_device_manager_v1* primary = nullptr;
};
// The first global of each kind is bound and later ones are passed over. The data device manager
// is held to version 3, the newest whose events the tables above cover: a compositor with 2 gives
// 2, one with 4 gives 3.
void RegistryGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
    auto* g = static_cast<Globals*>(data);
    const std::string_view i(interface);
    if (i == wl_data_device_manager_interface.name && !g->manager)
        g->manager = static_cast<wl_data_device_manager*>(wl_registry_bind(registry, name, &wl_data_device_manager_interface, std::min(version, 3u)));
    else if (i == zwp_primary_selection_device_manager_v1_interface.name && !g->primary)
        g->primary = static_cast<zwp_primary_selection_device_manager_v1*>(
            wl_registry_bind(registry, name, &zwp_primary_selection_device_manager_v1_interface, 1));
}
void RegistryGlobalRemove(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener kRegistryListener = {RegistryGlobal, RegistryGlobalRemove};

const char* NameOf(Selection selection) { return selection == Selection::Clipboard ? "clipboard" : "primary selection"; }

} // namespace

// Finds the managers first, then makes a device for each selection the compositor supports. A
// selection without a device stays usable as an object: Offer reports the problem for it.
Clipboard::Clipboard(Connection& connection) : connection_(connection) {
    clipboard_.owner = primary_.owner = this;
    clipboard_.which = Selection::Clipboard;
    primary_.which = Selection::Primary;
    Globals globals;
    wl_registry* registry = wl_display_get_registry(connection_.display);
    wl_registry_add_listener(registry, &kRegistryListener, &globals);
    connection_.Roundtrip();
    // The round trip has delivered the globals by now. The registry goes before this function
    // returns because its listener points at the local variable.
    wl_registry_destroy(registry);
    manager_ = globals.manager;
    primaryManager_ = globals.primary;
    // The managers stay set without a seat, and the destructor still frees them. Devices cannot be
    // made, as they belong to a seat.
    if (!connection_.seat) return;
    if (manager_) {
        auto* device = wl_data_device_manager_get_data_device(manager_, connection_.seat);
        wl_data_device_add_listener(device, &kDataDeviceListener, &clipboard_);
        clipboard_.device = device;
    }
    if (primaryManager_) {
        auto* device = zwp_primary_selection_device_manager_v1_get_device(primaryManager_, connection_.seat);
        zwp_primary_selection_device_v1_add_listener(device, &kPrimaryDeviceListener, &primary_);
        primary_.device = device;
    }
    // The selections there are now come to a device made while the keyboard is with us.
    connection_.Roundtrip();
}

// Goes from the inside out: offers and sources, then the devices they came from or were set on,
// then the managers.
Clipboard::~Clipboard() {
    for (Channel* c : {&clipboard_, &primary_}) {
        while (!c->offers.empty()) destroyOffer(*c, c->offers.begin()->first);
        if (c->source) destroySource(*c, c->source);
    }
    if (clipboard_.device) wl_data_device_destroy(static_cast<wl_data_device*>(clipboard_.device));
    if (primary_.device) zwp_primary_selection_device_v1_destroy(static_cast<zwp_primary_selection_device_v1*>(primary_.device));
    if (manager_) wl_data_device_manager_destroy(manager_);
    if (primaryManager_) zwp_primary_selection_device_manager_v1_destroy(primaryManager_);
}

// Destroys the protocol object and forgets it both in the list and as the current selection, so
// that textType cannot find a dead pointer.
void Clipboard::destroyOffer(Channel& c, void* offer) {
    if (!offer) return;
    if (c.which == Selection::Clipboard) wl_data_offer_destroy(static_cast<wl_data_offer*>(offer));
    else zwp_primary_selection_offer_v1_destroy(static_cast<zwp_primary_selection_offer_v1*>(offer));
    c.offers.erase(offer);
    if (c.current == offer) c.current = nullptr;
}

// c.source is cleared only if it is this very source: Offer calls this for the old one when the
// new one is already stored there.
void Clipboard::destroySource(Channel& c, void* source) {
    if (c.which == Selection::Clipboard) wl_data_source_destroy(static_cast<wl_data_source*>(source));
    else zwp_primary_selection_source_v1_destroy(static_cast<zwp_primary_selection_source_v1*>(source));
    if (c.source == source) c.source = nullptr;
}

// True from our Offer until Release or the compositor's cancel, that is, while the selection is
// ours.
bool Clipboard::Offers(Selection selection) const { return channel(selection).source != nullptr; }

// Makes text the selection, or just swaps the text behind a source that is already ours. A return
// of true means the request was sent, not that the compositor accepted it.
bool Clipboard::Offer(Selection selection, const std::string& utf8) {
    problem_.clear();
    Channel& c = channel(selection);
    if (!c.device) {
        problem_ = Format("the Wayland compositor offers no %s", {NameOf(selection)});
        return false;
    }
    // Send reads the text when a reader asks, so a source already in place serves the new text
    // from this line on.
    c.text = utf8;
    // The latest serial of an event to us: the compositor takes a selection only with one. While
    // no newer one came, what we offer answers with the text of now; a newer one sets it again,
    // in case the compositor refused the older (a copy made before any input).
    const std::uint32_t serial = std::max(connection_.inputSerial, connection_.focusSerial);
    // After a copy at serial 40, a second copy at 40 changes only the text. Once a key press has
    // brought 41, the next copy makes a new source.
    if (c.source && c.serial == serial) return true;
    void* old = c.source;
    if (selection == Selection::Clipboard) {
        wl_data_source* source = wl_data_device_manager_create_data_source(manager_);
        for (const char* type : kOfferedTypes) wl_data_source_offer(source, type);
        wl_data_source_add_listener(source, &kDataSourceListener, &c);
        wl_data_device_set_selection(static_cast<wl_data_device*>(c.device), source, serial);
        c.source = source;
    } else {
        zwp_primary_selection_source_v1* source = zwp_primary_selection_device_manager_v1_create_source(primaryManager_);
        for (const char* type : kOfferedTypes) zwp_primary_selection_source_v1_offer(source, type);
        zwp_primary_selection_source_v1_add_listener(source, &kPrimarySourceListener, &c);
        zwp_primary_selection_device_v1_set_selection(static_cast<zwp_primary_selection_device_v1*>(c.device), source, serial);
        c.source = source;
    }
    // The source before goes after the new one took its place, so that no moment is without one.
    if (old) destroySource(c, old);
    // libwayland drops events for a destroyed object, so the replaced source's cancel does not
    // arrive to clear the new text.
    c.serial = serial;
    // A mark left from an earlier loss would make NewSelection swallow the next change by another
    // program.
    c.cancelled = false;
    // Requests wait in the client's buffer until a flush, and other programs would not see the
    // selection before that.
    wl_display_flush(connection_.display);
    return true;
}

// Gives up a selection we hold and does nothing otherwise. A source exists only where there is a
// device, so the device needs no check.
void Clipboard::Release(Selection selection) {
    Channel& c = channel(selection);
    if (!c.source) return;
    const std::uint32_t serial = std::max(connection_.inputSerial, connection_.focusSerial);
    if (selection == Selection::Clipboard) wl_data_device_set_selection(static_cast<wl_data_device*>(c.device), nullptr, serial);
    else zwp_primary_selection_device_v1_set_selection(static_cast<zwp_primary_selection_device_v1*>(c.device), nullptr, serial);
    destroySource(c, c.source);
    c.text.clear();
    wl_display_flush(connection_.display);
}

// Runs inside event dispatch and owns fd. It writes what the pipe takes at once and hands any rest
// to a PipeWriter, so that a slow reader does not hold up the program.
void Clipboard::Send(Channel& c, const char* type, int fd) {
    (void)type;  // every type we offer is the UTF-8 text
    // Without O_NONBLOCK a text larger than the pipe would block here until the reader took it.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    std::size_t sent = 0;
    // An empty text skips the loop and the pipe is closed below at once, which the reader sees as
    // an empty result.
    while (sent < c.text.size()) {
        const ssize_t n = WriteQuietly(fd, c.text.data() + sent, c.text.size() - sent);
        if (n > 0) sent += static_cast<std::size_t>(n);
        else if (!(n < 0 && errno == EINTR)) break;
    }
    Desktop* desktop = Desktop::Current();
    // Closing is what tells the reader that the text has ended. A rest can only be written later
    // if there is a desktop to run the watch.
    if (sent == c.text.size() || errno != EAGAIN || !desktop) {
        ::close(fd);
        return;
    }
    // The rest as the reader takes it.
    auto writer = std::make_unique<PipeWriter>(fd, c.text, sent);
    // The pointer is kept because ownership moves into AddWatch, and the id it returns still has
    // to reach the writer. If a pipe took 65536 of 100000 bytes, the writer goes on from 65536.
    PipeWriter* w = writer.get();
    w->id = desktop->AddWatch(std::move(writer));
}

// Another program's selection has replaced ours, or the compositor refused it.
void Clipboard::Cancelled(Channel& c, void* source) {
    // Compared before destroySource, which sets c.source to null and would make the answer false.
    const bool ours = source == c.source;
    destroySource(c, source);
    if (!ours) return;
    c.text.clear();
    // Remembers that Changed is told here, so that the selection event belonging to the same
    // change is not reported a second time.
    c.cancelled = true;
    if (Changed) Changed(c.which, true);
}

// The subscript creates an empty list of types under the offer, which OfferType then fills.
void Clipboard::NewOffer(Channel& c, void* offer) { c.offers[offer]; }

// Types for an offer that is not in the list, such as one already destroyed, are ignored.
void Clipboard::OfferType(Channel& c, void* offer, const char* type) {
    const auto it = c.offers.find(offer);
    if (it != c.offers.end()) it->second.emplace_back(type);
}

// Sets the current offer, with its types already collected, or null for an empty selection.
// Changed is called with false here, and with true only from Cancelled.
void Clipboard::NewSelection(Channel& c, void* offer) {
    // Offers that are not the selection any more go.
    std::vector<void*> old;
    // Collected first, because destroyOffer erases from the map this loop walks over.
    for (const auto& [o, types] : c.offers)
        if (o != offer) old.push_back(o);
    for (void* o : old) destroyOffer(c, o);
    c.current = offer;
    if (c.source) return;  // our own selection, come back to us
    if (c.cancelled) {
        c.cancelled = false;  // told with the cancel
        return;
    }
    if (Changed) Changed(c.which, false);
}

// The best type the current offer has, or an empty string when it has no text. An offer of STRING
// and text/plain gives text/plain, whatever order the program listed them in.
std::string Clipboard::textType(const Channel& c) const {
    if (!c.current) return {};
    const auto it = c.offers.find(c.current);
    if (it == c.offers.end()) return {};
    for (const char* wanted : kReadTypes)
        if (std::find(it->second.begin(), it->second.end(), wanted) != it->second.end()) return wanted;
    return {};
}

// Events handled in here go to the listeners above, so Changed may be called before this returns.
void Clipboard::TakeNotices() { connection_.Pump(0); }

bool Clipboard::HasText(Selection selection, int timeoutMs) {
    (void)timeoutMs;  // the types came with the offer
    problem_.clear();
    connection_.Pump(0);
    const Channel& c = channel(selection);
    // Our own text is known without asking. An empty one counts as no text.
    if (c.source) return !c.text.empty();
    return !textType(c).empty();
}

// Returns nothing with an empty problem when there is no text on offer, and nothing with the
// problem filled in when reading failed.
std::optional<std::string> Clipboard::ReadText(Selection selection, int timeoutMs) {
    problem_.clear();
    connection_.Pump(0);
    Channel& c = channel(selection);
    // Answered from memory, and not only for speed: through a pipe, this loop would wait for a
    // Send that cannot run until the loop returns.
    if (c.source) return c.text;
    const std::string type = textType(c);
    if (type.empty()) return std::nullopt;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        problem_ = std::string("no pipe to read the ") + NameOf(selection) + ": " + std::strerror(errno);
        return std::nullopt;
    }
    if (selection == Selection::Clipboard) wl_data_offer_receive(static_cast<wl_data_offer*>(c.current), type.c_str(), fds[1]);
    else zwp_primary_selection_offer_v1_receive(static_cast<zwp_primary_selection_offer_v1*>(c.current), type.c_str(), fds[1]);
    ::close(fds[1]);
    // Our copy of the write end is closed by now, as the end of the text would otherwise not show.
    // The flush matters as much: without it the owner is not asked and the wait below runs out.
    wl_display_flush(connection_.display);
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n > 0) {
            // Checked before appending, so text does not grow beyond the limit. A text of exactly
            // that size is accepted.
            if (text.size() + static_cast<std::size_t>(n) > kReadLimit) {
                problem_ = "the text on offer is too large to paste";
                ::close(fds[0]);
                return std::nullopt;
            }
            text.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n == 0) break;  // the writer closed its end: all of it came
        if (errno == EINTR) continue;
        if (errno != EAGAIN) {
            problem_ = std::string("reading the ") + NameOf(selection) + " failed: " + std::strerror(errno);
            ::close(fds[0]);
            return std::nullopt;
        }
        // The pipe is empty but still open. Each wait gets the full timeout again, so it limits
        // the owner's silence and not the whole transfer.
        pollfd p{fds[0], POLLIN, 0};
        // A negative timeout becomes 0, since poll would take it as waiting forever. An
        // interrupted poll returns -1 and just leads back to the read.
        if (::poll(&p, 1, std::max(0, timeoutMs)) == 0) {
            problem_ = Format("the program that owns the %s did not answer within %d ms (after %d bytes)",
                              {NameOf(selection), timeoutMs, static_cast<int>(text.size())});
            ::close(fds[0]);
            return std::nullopt;
        }
    }
    ::close(fds[0]);
    // Cuts at the first null, which some programs send along: the 4 bytes "abc" and null become 3.
    // With no null, find gives npos and the size stays.
    text.resize(std::min(text.size(), text.find('\0')));
    return text;
}

} // namespace vb::wayland
