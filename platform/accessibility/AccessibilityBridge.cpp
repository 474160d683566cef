// The AT-SPI2 server: the status watch on the session bus, the connection to the accessibility
// bus, the method calls of the accessible interfaces, and the events sent at idle.
#include "platform/accessibility/AccessibilityBridge.h"

#include "platform/core/Exceptions.h"
#include "platform/dbus/Bus.h"
#include "platform/forms/Application.h"
#include "platform/forms/FormsObserver.h"
#include "platform/menus/MenuSystem.h"
#include "platform/windows/Windows.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace vb {

namespace a11y {

using dbus::Bus;
using dbus::EDBusError;
using dbus::Message;

namespace {

constexpr const char* kPathPrefix = "/org/a11y/atspi/accessible";
constexpr const char* kRootPath = "/org/a11y/atspi/accessible/root";
// The path for no object at all. appendRef gives it for a null node, and it stands in for the
// application's parent until the registry has answered Embed.
constexpr const char* kNullPath = "/org/a11y/atspi/null";
constexpr const char* kInvalidArgs = "org.freedesktop.DBus.Error.InvalidArgs";
constexpr const char* kUnknownObject = "org.freedesktop.DBus.Error.UnknownObject";
constexpr const char* kUnknownMethod = "org.freedesktop.DBus.Error.UnknownMethod";
constexpr const char* kRegistry = "org.a11y.atspi.Registry";
// Bounds each of the three start questions: the bus address, which turnOn waits for, and the
// registry's listeners and Embed, which are answered later from the pump.
constexpr auto kStartTimeout = std::chrono::milliseconds(3000);

// AT-SPI2's numbers for our roles and states (atspi-constants.h).
constexpr std::array<std::uint32_t, 20> kRoleNumbers = {75, 23, 16, 2, 34, 33, 41, 35, 8, 45, 50, 43, 7, 29, 61, 31, 32, 39, 27, 20};
// Entry i is the AT-SPI2 number of bit i in a node's States, so the order must follow our state
// bits. GetState turns each number into a word and a bit.
constexpr std::array<std::uint32_t, kAccessibleStateCount> kStateNumbers = {8, 24, 11, 12, 23, 25, 30, 4, 41, 1, 16, 9, 10, 7, 26, 22, 17};

// Node 0 is the application and has the fixed root path; any other id becomes the last part, as 12
// gives /org/a11y/atspi/accessible/12. IdOfPath is the way back.
std::string PathOf(std::uint32_t id) { return id == 0 ? std::string(kRootPath) : std::string(kPathPrefix) + "/" + std::to_string(id); }

// The node's path into Out, reusing its memory.
std::string_view PathInto(std::string& out, std::uint32_t id) {
    if (id == 0) return out.assign(kRootPath);
    // An id has at most ten digits (4294967295), so to_chars cannot run out of room here and its
    // error code is not looked at.
    char digits[12];
    const auto end = std::to_chars(digits, digits + sizeof digits, id).ptr;
    // The view returned points into the caller's string and dies with its next change. send uses
    // one string for the event's name and then its paths, so each view must be finished with
    // before the next is made.
    return out.assign(kPathPrefix).append(1, '/').append(digits, end);
}

// The node id of an object path of ours; false for any other path.
bool IdOfPath(std::string_view path, std::uint32_t& id) {
    if (path == kRootPath) {
        id = 0;
        return true;
    }
    const std::string_view prefix = std::string_view(kPathPrefix);
    // Refuses the bare prefix, the prefix with nothing after its slash, and a longer word that
    // merely begins like the prefix.
    if (path.size() <= prefix.size() + 1 || path.substr(0, prefix.size()) != prefix || path[prefix.size()] != '/') return false;
    std::uint64_t v = 0;
    for (const char c : path.substr(prefix.size() + 1)) {
        // The check comes before the multiplication, so v stays far inside 64 bits. With v at
        // 429496729 one more digit is still taken, and a 9 gives 4294967299, which the range check
        // after the loop refuses.
        if (c < '0' || c > '9' || v > 0xFFFFFFFFu / 10) return false;
        v = v * 10 + static_cast<std::uint64_t>(c - '0');
    }
    // Id 0 is the application, which is named by the root path and not by a digit, so a path
    // ending in /0 is no object of ours.
    if (v == 0 || v > 0xFFFFFFFFu) return false;
    id = static_cast<std::uint32_t>(v);
    return true;
}

// Byte offset of character Index in UTF-8 text (the end for an index past it).
std::size_t ByteOf(std::string_view text, int index) {
    // AT-SPI2 counts characters while the text is stored as UTF-8, so the bytes are walked from
    // the start and those of the form 10xxxxxx, which continue a character, are not counted. In
    // "héllo" character 2 begins at byte 3, because é takes two bytes.
    if (index <= 0) return 0;
    int n = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (n == index) return i;
            ++n;
        }
    }
    return text.size();
}

// Counts code points by their first bytes, the same rule as ByteOf, so an index up to this count
// is a valid place to cut the text.
int CharacterCount(std::string_view text) {
    int n = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

// Cuts out characters start to end, end not included. For "héllo" with 1 and 3 the byte offsets
// are 1 and 4, which gives "él".
std::string Slice(std::string_view text, int start, int end) {
    const int count = CharacterCount(text);
    // A negative end means the end of the text. This must come before the clamp of start, which
    // needs an upper bound that is not below 0; a start past the end then gives an empty string.
    if (end < 0 || end > count) end = count;
    start = std::clamp(start, 0, end);
    const std::size_t a = ByteOf(text, start), b = ByteOf(text, end);
    return std::string(text.substr(a, b - a));
}

// Index counts characters, not bytes. An index at or past the end is no space, so a loop that
// looks for spaces stops there.
bool IsSpace(std::string_view text, int index) {
    const std::size_t b = ByteOf(text, index);
    return b < text.size() && (text[b] == ' ' || text[b] == '\t' || text[b] == '\n');
}

// The event's name as listeners register it ("object:state-changed:focused").
// Into Out, reusing its memory (an event is named for every listener it is matched with).
std::string_view EventName(std::string& out, const AccessibleEvent& e) {
    // Only the state change is built in Out; the other names are literals, and Out keeps what it
    // had. The spelling must match what Normalized makes of a registration, or Hears finds no
    // listener for it.
    switch (e.Kind) {
    case AccessibleEvent::Type::StateChanged: return out.assign("object:state-changed:").append(e.Detail);
    case AccessibleEvent::Type::Focus: return "focus:";
    case AccessibleEvent::Type::WindowCreate: return "window:create";
    case AccessibleEvent::Type::WindowDestroy: return "window:destroy";
    case AccessibleEvent::Type::WindowActivate: return "window:activate";
    case AccessibleEvent::Type::WindowDeactivate: return "window:deactivate";
    case AccessibleEvent::Type::ChildAdded: return "object:children-changed:add";
    case AccessibleEvent::Type::ChildRemoved: return "object:children-changed:remove";
    case AccessibleEvent::Type::NameChanged: return "object:property-change:accessible-name";
    }
    return "";
}

// An event name as the registry hands it out ("Object:StateChanged:Focused", "Focus::") in the
// spelling listeners register ("object:state-changed:focused", "focus").
std::string Normalized(std::string_view registered) {
    std::string out;
    bool wordStart = true;
    for (const char c : registered) {
        if (c >= 'A' && c <= 'Z') {
            // A capital inside a word starts a new part, so StateChanged becomes state-changed.
            // After a colon or a hyphen no hyphen is added, which leaves names already in the
            // listeners' spelling unchanged.
            if (!wordStart && !out.empty() && out.back() != '-') out += '-';
            out += static_cast<char>(c - 'A' + 'a');
        } else {
            out += c;
        }
        wordStart = c == ':' || c == '-';
    }
    while (!out.empty() && out.back() == ':') out.pop_back();
    return out;
}

// Whether a listener registered for Registered (Normalized) hears Event.
bool Hears(const std::string& registered, std::string_view event) {
    // A registration that names no event, such as one that was empty or only colons before
    // Normalized, asks for everything.
    if (registered.empty() || registered == "all") return true;
    // A registration covers whole parts of a name: "object:state-changed" hears
    // "object:state-changed:focused", while "object:state" does not, as a hyphen follows it there.
    // The comparison fails first for an event shorter than the registration, so the index after it
    // stays in range.
    return event.compare(0, registered.size(), registered) == 0 &&
           (event.size() == registered.size() || event[registered.size()] == ':');
}

} // namespace

// Serves the accessible tree over D-Bus and sends its events. Form and menu observers feed the
// model, bus calls read it through handle, and Idle, run by the desktop's pump, does what must not
// happen inside a bus handler: tearing down, following the desktop's status, doing clicks and
// sending events. Begin is called once; after it turnOn and turnOff may alternate with the status
// until a failure, which is final because failed_ is not cleared again.
class AtspiServer final : public TFormsObserver, public TMenuSystemObserver {
public:
    AtspiServer() = default;
    // The idle watch holds a reference to this server, so it must leave the pump before the server
    // dies. It is removed only while the desktop it was added to is still the current one.
    ~AtspiServer() { turnOff(); if (desktop_ && idleWatch_ && Desktop::Current() == desktop_) desktop_->RemoveWatch(idleWatch_); }
    AtspiServer(const AtspiServer&) = delete;
    AtspiServer& operator=(const AtspiServer&) = delete;

    void Begin();
    bool On() const { return a11y_.has_value(); }
    // Being connected is not enough: with no listener the observers below just mark the model
    // stale, which spares following each change for nobody.
    bool Listening() const { return On() && !listeners_.empty(); }
    std::string BusName() const { return On() ? a11y_->UniqueName() : ""; }

    // Work for the idle watch; true when it may have posted messages (an action's input), false
    // when it only sent events.
    bool Due() const { return failed_ != failureTold_ || statusChanged_ || !actions_.empty() || (Listening() && model_.HasEvents()); }
    bool Idle();

    // ---- Observers ----
    // While a listener hears events, each change updates the model at once (the objects are
    // whole now) and the events go out at idle; else the model is only marked stale and taken
    // anew when it is read next.
    void FormStateChanged(TForm* form) override { Listening() ? model_.FormChanged(form) : model_.MarkStale(); }
    void FocusChanged(TWinControl*, bool) override { Listening() ? model_.FocusChanged() : model_.MarkStale(); }
    void ControlChanged(TControl* control) override { Listening() ? model_.ControlChanged(control) : model_.MarkStale(); }
    void ControlInserted(TWinControl*, TControl* control) override { Listening() ? model_.ControlInserted(control) : model_.MarkStale(); }
    void ControlRemoved(TWinControl*, TControl* control, bool freed) override {
        // A freed control's ids are forgotten even while nobody listens: its paths must answer
        // that it is gone, never name a control made later at its address.
        if (!Listening()) model_.MarkStale();
        model_.ControlRemoved(control, freed);
    }
    void MenuLevelOpened(int level) override { Listening() ? model_.LevelOpened(level) : model_.MarkStale(); }
    void MenuLevelClosing(int level) override { Listening() ? model_.LevelClosing(level) : model_.MarkStale(); }
    void MenuSelectionChanged(int level) override { Listening() ? model_.SelectionChanged(level) : model_.MarkStale(); }
    void MenuItemsChanged() override { Listening() ? model_.MenuItemsChanged() : model_.MarkStale(); }

private:
    void readStatus();
    void turnOn();
    void turnOff();
    void fail(const std::string& why);
    std::string findAddress();
    // Takes the model anew when a change was only marked, so method calls see the present state
    // even while no listener keeps it up to date. References into an earlier tree should not be
    // kept across a call that may rebuild.
    const AccessibleTree& tree() {
        if (model_.Stale()) model_.Rebuild();
        return model_.Tree();
    }
    void listenersChanged();
    void send(const AccessibleEvent& e);
    bool handle(Message& call);
    bool handleProperties(Message& call, const AccessibleNode& n);
    void appendRef(Message& m, const AccessibleNode* n);
    void appendProperty(Message& m, const AccessibleNode& n, std::string_view interface, std::string_view name, bool& known);
    std::vector<std::string> interfacesOf(const AccessibleNode& n) const;
    TRect extentsIn(const AccessibleNode& n, std::uint32_t coordType);
    TPoint pointFrom(const AccessibleNode& n, int x, int y, std::uint32_t coordType);

    Desktop* desktop_ = nullptr;
    int idleWatch_ = 0;
    // Set by the environment. The desktop's status is then neither asked for nor followed.
    bool forced_ = false;
    bool statusOn_ = false;
    // Set from bus handlers, both for a new status and for a lost session bus; Idle clears it and
    // acts on it.
    bool statusChanged_ = false;
    // These two differ from the moment of a failure until Idle has printed it and turned the
    // server off. That difference is what makes the watch due.
    bool failed_ = false;
    bool failureTold_ = false;
    std::string failure_;
    // Stays empty when the environment turns accessibility on, and is dropped when the session bus
    // is lost or the server fails.
    std::optional<Bus> session_;
    dbus::Slot statusMatch_;

    // Its presence is what On reports. It is declared before the slots that belong to it because
    // members are destroyed in reverse order, so the slots go while their connection still exists.
    std::optional<Bus> a11y_;
    dbus::Slot objects_, cache_, registered_, deregistered_, pendingEvents_, pendingEmbed_;
    std::vector<std::pair<std::string, std::string>> listeners_;  // bus name, event (Normalized)
    // The registry's answer to Embed: the object to name as the application's parent. The bus name
    // is empty until then.
    std::string parentBus_;
    std::string parentPath_ = kNullPath;
    std::string uniqueName_;  // of the connection to the accessibility bus
    dbus::SignalWriter signal_;  // kept for every event, with its memory
    std::string scratch_;        // an event's name and paths, made in turn
    // A number the registry assigns through Properties.Set on the application, kept here just to
    // be read back.
    int appId_ = 0;
    AccessibleModel model_;
    // Ids of nodes a client asked to click, in the order of the DoAction calls, waiting for Idle.
    std::vector<std::uint32_t> actions_;
};

namespace {

// Ties the server to the desktop's pump without a descriptor of its own: the timeout is 0 while
// work is due, so Idle runs at once, and -1 while there is none, so the watch does not wake the
// pump.
class IdleWatch final : public PumpWatch {
public:
    explicit IdleWatch(AtspiServer& server) : server_(server) {}
    int Descriptor() const override { return -1; }
    int TimeoutMs() const override { return server_.Due() ? 0 : -1; }
    // The result is kept for Posted, which tells the pump whether this round may have put messages
    // in the queue or merely sent events.
    void Dispatch() override { posted_ = server_.Idle(); }
    bool Posted() const override { return posted_; }

private:
    AtspiServer& server_;
    bool posted_ = true;
};

} // namespace

void AtspiServer::Begin() {
    desktop_ = Desktop::Current();
    const char* env = std::getenv("VELBRANT_ACCESSIBILITY");
    // With "0" no watch is added and no bus is touched. idleWatch_ stays 0, so the destructor has
    // nothing to remove either.
    if (env && std::strcmp(env, "0") == 0) return;
    forced_ = env && std::strcmp(env, "1") == 0;
    // Added before the first connection attempt, since a failure in turnOn is only recorded there
    // and it is Idle that reports it.
    idleWatch_ = desktop_->AddWatch(std::make_unique<IdleWatch>(*this));
    // Turned on by the environment, the desktop's status does not matter: nothing to follow.
    if (forced_) return turnOn();
    try {
        session_.emplace(Bus::Session());
        session_->JoinPump(*desktop_);
        // Only a flag is set here: dropping the session connection from its own handler would
        // destroy it while it is still dispatching.
        session_->SetDisconnectHandler([this](const std::string&) { statusChanged_ = true; });
        statusMatch_ = session_->MatchSignal("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "PropertiesChanged",
                                             [this](Message& m) {
                                                 // The signal is shared by all interfaces of the
                                                 // object, and its first argument says whose
                                                 // properties changed.
                                                 if (m.ReadString() != "org.a11y.Status") return;
                                                 const dbus::Value changed = m.ReadValue();
                                                 // Starts from the status known so far, so a signal
                                                 // that names neither property changes nothing.
                                                 bool on = statusOn_;
                                                 if (const dbus::Value* v = changed.Find("IsEnabled")) on = v->AsBool().value_or(on);
                                                 if (const dbus::Value* v = changed.Find("ScreenReaderEnabled"))
                                                     on = on || v->AsBool().value_or(false);
                                                 // Repeated signals with the same outcome are
                                                 // dropped, so Idle is not made to run for them.
                                                 if (on != statusOn_) {
                                                     statusOn_ = on;
                                                     statusChanged_ = true;
                                                 }
                                             });
        // Asked after the signal match is in place, so that a change between the two is heard and
        // not lost.
        readStatus();
    } catch (const EDBusError&) {
        // No session bus (or no accessibility bus launcher on it): nobody asks for the tree.
        session_.reset();
        statusMatch_.Reset();
    }
    // Outside the try block, as turnOn handles its own errors and reports them through fail.
    if (statusOn_) turnOn();
}

void AtspiServer::readStatus() {
    statusOn_ = false;
    for (const char* property : {"IsEnabled", "ScreenReaderEnabled"}) {
        Message call = session_->NewCall("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Get");
        call.Append("ss", "org.a11y.Status", property);
        try {
            // This wait blocks the start of the program, so each property gets half a second at
            // most. An error on the first leaves the status off; an error on the second keeps what
            // the first one said.
            Message reply = session_->Call(call, std::chrono::duration_cast<Bus::Timeout>(std::chrono::milliseconds(500)));
            // Either property is enough: the status is on when IsEnabled or ScreenReaderEnabled is
            // true, and a value that is not a boolean counts as false.
            statusOn_ = statusOn_ || reply.ReadValue().AsBool().value_or(false);
        } catch (const EDBusError&) {
            return;  // no status to read: off
        }
    }
}

// Looks in order of cost: the environment, then what the desktop's backend knows, and last a
// blocking question to the session bus. Errors of that question leave as exceptions and end turnOn
// as a failure.
std::string AtspiServer::findAddress() {
    if (const char* env = std::getenv("AT_SPI_BUS_ADDRESS"); env && *env) return env;
    if (desktop_) {
        std::string address = desktop_->GetBackend().AccessibilityBusAddress();
        if (!address.empty()) return address;
    }
    // Turned on by the environment there is no session connection yet: one for the question.
    std::optional<Bus> asked;
    // Lives just for this call. With a session connection already open, that one is asked.
    if (!session_) asked.emplace(Bus::Session());
    Message reply = (session_ ? *session_ : *asked).Call("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                                   std::chrono::duration_cast<Bus::Timeout>(kStartTimeout));
    return reply.ReadString();
}

void AtspiServer::turnOn() {
    // Calling this while on changes nothing, and after a failure it stays off for good, so a later
    // change of status does not try again.
    if (On() || failed_) return;
    try {
        const std::string address = findAddress();
        a11y_.emplace(Bus::Connect(address));
        Bus& bus = *a11y_;
        bus.JoinPump(*desktop_);
        // Kept as a string because each object reference in a reply or an event carries it.
        uniqueName_ = bus.UniqueName();
        // These handlers may run in the middle of the bus's dispatch, so they only record the
        // reason through fail; the connection is destroyed later, by Idle.
        bus.SetDisconnectHandler([this](const std::string& why) { fail("the accessibility bus went away (" + why + ")"); });
        bus.SetErrorHandler([this](const std::string& why) { fail(why); });
        objects_ = bus.ServeObject(kPathPrefix, [this](Message& call) { return handle(call); }, true);
        cache_ = bus.ServeObject("/org/a11y/atspi/cache", [this](Message& call) {
            if (call.Interface() != "org.a11y.atspi.Cache" || call.Member() != "GetItems") return false;
            // An empty cache is a valid answer. Clients then have to ask for the objects one by
            // one through handle, which has the current tree.
            Message reply = a11y_->NewReply(call);
            reply.Open('a', "((so)(so)(so)iiassusau)").Close();
            a11y_->Reply(reply);
            return true;
        });
        // Both matches are set before the present listeners are asked for, so none that registers
        // in between is missed. One may then stand in the list twice, which does no harm to send:
        // a single match is enough and the event goes out once.
        registered_ = bus.MatchSignal(kRegistry, "/org/a11y/atspi/registry", "org.a11y.atspi.Registry", "EventListenerRegistered",
                                      [this](Message& m) {
                                          const std::string who = m.ReadString();
                                          const std::string event = m.ReadString();
                                          listeners_.emplace_back(who, Normalized(event));
                                          listenersChanged();
                                      });
        deregistered_ = bus.MatchSignal(kRegistry, "/org/a11y/atspi/registry", "org.a11y.atspi.Registry", "EventListenerDeregistered",
                                        [this](Message& m) {
                                            const std::string who = m.ReadString();
                                            const std::string event = m.ReadString();
                                            // Takes out one entry, comparing the event after
                                            // Normalized as it was stored. When the list becomes
                                            // empty, Listening turns false and the observers go
                                            // back to marking the model stale.
                                            auto it = std::find(listeners_.begin(), listeners_.end(), std::make_pair(who, Normalized(event)));
                                            if (it != listeners_.end()) listeners_.erase(it);
                                        });
        Message events = bus.NewCall(kRegistry, "/org/a11y/atspi/registry", "org.a11y.atspi.Registry", "GetRegisteredEvents");
        // The answer comes through the pump, so the start does not wait for the registry. Until it
        // arrives only listeners that register anew are known.
        pendingEvents_ = bus.CallAsync(events, [this](Message& reply) {
            if (reply.IsError()) return fail("the registry does not give its listeners: " + reply.ErrorText());
            const dbus::Value list = reply.ReadValue();
            // The list must be an array of structures with the bus name and the event first. An
            // entry with fewer than two fields is skipped.
            if (list.Type != 'a') return fail("the registry's listeners are not a list");
            for (const dbus::Value& entry : list.Items)
                if (entry.Items.size() >= 2) listeners_.emplace_back(entry.Items[0].AsString().value_or(""), Normalized(entry.Items[1].AsString().value_or("")));
            listenersChanged();
        }, std::chrono::duration_cast<Bus::Timeout>(kStartTimeout));
        Message embed = bus.NewCall(kRegistry, kRootPath, "org.a11y.atspi.Socket", "Embed");
        const std::string me = bus.UniqueName();
        // Tells the registry which object to hang into the desktop's tree: our bus name with the
        // root path, as one structure.
        embed.Open('r', "so").Append("s", me.c_str()).Append("o", kRootPath).Close();
        pendingEmbed_ = bus.CallAsync(embed, [this](Message& reply) {
            if (reply.IsError()) return fail("the registry refused to embed the application: " + reply.ErrorText());
            const char* name = nullptr;
            const char* path = nullptr;
            reply.Read("(so)", &name, &path);
            parentBus_ = name ? name : "";
            parentPath_ = path ? path : kNullPath;
        }, std::chrono::duration_cast<Bus::Timeout>(kStartTimeout));
    } catch (const std::exception& e) {
        fail(e.what());
        // Torn down here without waiting for Idle, which is possible because turnOn is called from
        // Begin or Idle and not from a handler of this connection. The message is still printed by
        // Idle.
        turnOff();
        return;
    }
    // Observers are added last, so a start that failed has not let any change through to the
    // model. It is marked stale because whatever happened before this point went unseen.
    AddFormsObserver(this);
    MenuSystem::Get().AddObserver(this);
    model_.MarkStale();
}

// Also called when the server never came on, from the destructor, after a failed start and when
// the status turns off, so every step has to bear having nothing to undo. The observers go first,
// then the slots, and the connection after the slots that hang on it.
void AtspiServer::turnOff() {
    RemoveFormsObserver(this);
    // Instance may give null, in which case there is no menu system to leave.
    if (MenuSystem* menus = MenuSystem::Instance()) menus->RemoveObserver(this);
    objects_.Reset();
    cache_.Reset();
    registered_.Reset();
    deregistered_.Reset();
    pendingEvents_.Reset();
    pendingEmbed_.Reset();
    listeners_.clear();
    actions_.clear();
    a11y_.reset();
    uniqueName_.clear();
    parentBus_.clear();
    parentPath_ = kNullPath;
}

void AtspiServer::fail(const std::string& why) {
    // Told once, torn down at idle: never from inside the bus's own dispatch.
    if (failed_) return;
    failed_ = true;
    failure_ = why;
}

bool AtspiServer::Idle() {
    // Comes before all other work, since nothing should be sent or answered on a broken
    // connection. The session connection goes too, so no later status signal can wake the server.
    if (failed_ && !failureTold_) {
        failureTold_ = true;
        std::fprintf(stderr, "velbrant: accessibility is off: %s\n", failure_.c_str());
        turnOff();
        statusMatch_.Reset();
        session_.reset();
        return true;
    }
    bool posted = false;
    if (statusChanged_) {
        statusChanged_ = false;
        // The session bus itself was lost. The last known status still decides below, so an
        // accessibility connection that works is kept.
        if (session_ && !session_->Connected()) {
            statusMatch_.Reset();
            session_.reset();
        }
        if (forced_ || statusOn_) turnOn();
        else turnOff();
        posted = true;
    }
    if (!actions_.empty()) {
        std::vector<std::uint32_t> now;
        // The list is emptied before the first click. A click may open a modal box whose pump
        // comes back here, and that inner round must not do the same actions again.
        now.swap(actions_);
        // The tree is asked for anew for each id, because the click before may have changed the
        // forms or menus.
        for (const std::uint32_t id : now) DoAccessibleAction(tree(), id);
        posted = true;
    }
    // Sent after the actions, so that events already caused by a click go out in this same round.
    if (Listening() && model_.HasEvents())
        for (const AccessibleEvent& e : model_.TakeEvents()) send(e);
    return posted;
}

void AtspiServer::listenersChanged() {
    // The model is kept up to date only while someone hears its events.
    if (Listening() && model_.Stale()) model_.Rebuild();
}

// ---- Events ----

void AtspiServer::send(const AccessibleEvent& e) {
    // The view may lie in scratch_, which the paths below overwrite, so the name is used only for
    // matching the listeners.
    const std::string_view name = EventName(scratch_, e);
    if (std::none_of(listeners_.begin(), listeners_.end(), [&](const auto& l) { return Hears(l.second, name); })) return;
    // The defaults fit a state change. A control that gets the focus gives StateChanged with
    // "focused", 1, 0 and a variant holding 0; the cases below replace the parts that differ for
    // other kinds.
    const char* interface = "org.a11y.atspi.Event.Object";
    const char* member = "StateChanged";
    std::string_view detail = e.Detail;
    int detail1 = e.On ? 1 : 0;
    switch (e.Kind) {
    case AccessibleEvent::Type::StateChanged: break;
    case AccessibleEvent::Type::Focus:
        interface = "org.a11y.atspi.Event.Focus";
        member = "Focus";
        detail = {};
        detail1 = 0;
        break;
    case AccessibleEvent::Type::WindowCreate:
    case AccessibleEvent::Type::WindowDestroy:
    case AccessibleEvent::Type::WindowActivate:
    case AccessibleEvent::Type::WindowDeactivate:
        interface = "org.a11y.atspi.Event.Window";
        member = e.Kind == AccessibleEvent::Type::WindowCreate    ? "Create"
                 : e.Kind == AccessibleEvent::Type::WindowDestroy ? "Destroy"
                 : e.Kind == AccessibleEvent::Type::WindowActivate ? "Activate"
                                                                   : "Deactivate";
        detail = {};
        detail1 = 0;
        break;
    case AccessibleEvent::Type::ChildAdded:
    case AccessibleEvent::Type::ChildRemoved:
        member = "ChildrenChanged";
        detail = e.Kind == AccessibleEvent::Type::ChildAdded ? "add" : "remove";
        // For changed children the first number is the child's position in its parent, not a flag.
        detail1 = e.Index;
        break;
    case AccessibleEvent::Type::NameChanged:
        member = "PropertyChange";
        detail = "accessible-name";
        detail1 = 0;
        break;
    }
    try {
        // Marshalled here and queued: the pump writes the events of a step together.
        const bool children = e.Kind == AccessibleEvent::Type::ChildAdded || e.Kind == AccessibleEvent::Type::ChildRemoved;
        const bool window = e.Kind == AccessibleEvent::Type::WindowCreate || e.Kind == AccessibleEvent::Type::WindowActivate ||
                            e.Kind == AccessibleEvent::Type::WindowDestroy || e.Kind == AccessibleEvent::Type::WindowDeactivate;
        // The signature is the fixed shape of AT-SPI2 events: a detail text, two numbers, a
        // variant whose type depends on the kind, and a dictionary, left empty here. The values
        // must be written in exactly this order.
        dbus::SignalWriter& signal = signal_.Start(PathInto(scratch_, e.Id), interface, member, "siiva{sv}");
        signal.String(detail).Int32(detail1).Int32(0);
        if (children) {
            // Names the child by reference. For a removed child this still works, as the event
            // itself carries the id and the tree is not asked.
            signal.Variant("(so)").Struct().String(uniqueName_).ObjectPath(PathInto(scratch_, e.Child));
        } else if (e.Kind == AccessibleEvent::Type::NameChanged) {
            signal.Variant("s").String(e.Name);
        } else if (window) {
            // Reads the tree as it stands, without the rebuild that tree() may do. A window that
            // was destroyed may be gone from it, and its name is then sent empty.
            const AccessibleNode* n = model_.Tree().Find(e.Id);
            signal.Variant("s").String(n ? n->Name : "");
        } else {
            signal.Variant("i").Int32(0);
        }
        signal.EmptyArray(8);
        a11y_->Queue(signal);
    } catch (const EDBusError& error) {
        fail(std::string("cannot send an event: ") + error.what());
    }
}

// ---- Method calls ----

void AtspiServer::appendRef(Message& m, const AccessibleNode* n) {
    if (!n) {
        // AT-SPI2 has no null reference on the wire, so a missing object is an empty bus name with
        // the null path. Callers may thus pass the result of Find on without a check.
        m.Open('r', "so").Append("s", "").Append("o", kNullPath).Close();
        return;
    }
    const std::string path = PathOf(n->Id);
    m.Open('r', "so").Append("s", uniqueName_.c_str()).Append("o", path.c_str()).Close();
}

std::vector<std::string> AtspiServer::interfacesOf(const AccessibleNode& n) const {
    // These conditions must stay the same as those in handle and appendProperty, or a client is
    // offered an interface whose calls are then refused.
    std::vector<std::string> out{"org.a11y.atspi.Accessible"};
    if (n.Kind == AccessibleKind::Application) out.emplace_back("org.a11y.atspi.Application");
    else out.emplace_back("org.a11y.atspi.Component");
    if (n.HasAction) out.emplace_back("org.a11y.atspi.Action");
    if (n.HasText) out.emplace_back("org.a11y.atspi.Text");
    return out;
}

// The rectangle of a node relative to what the client chose: 1 is the window, 2 the parent,
// anything else the screen. A button at 130, 90 in a form at 100, 60 gives 30, 30 for the window;
// its size is not changed.
TRect AtspiServer::extentsIn(const AccessibleNode& n, std::uint32_t coordType) {
    const AccessibleTree& t = model_.Tree();
    const TRect r = model_.CurrentExtents(n);
    TPoint origin{0, 0};
    if (coordType == 1) {  // the window: the frame the node is in
        // Climbs from the node itself, so a form is its own window and lies at 0, 0. When no form
        // is found on the way up, the origin stays 0, 0 and the answer is in screen coordinates.
        const AccessibleNode* w = &n;
        while (w->Kind != AccessibleKind::Form && t.Find(w->Parent)) w = t.Find(w->Parent);
        if (w->Kind == AccessibleKind::Form) {
            const TRect p = model_.CurrentExtents(*w);
            origin = {p.Left, p.Top};
        }
    } else if (const AccessibleNode* parent = t.Find(n.Parent); coordType == 2 && parent) {
        const TRect p = model_.CurrentExtents(*parent);
        origin = {p.Left, p.Top};
    }
    return Bounds(r.Left - origin.X, r.Top - origin.Y, r.Width(), r.Height());
}

TPoint AtspiServer::pointFrom(const AccessibleNode& n, int x, int y, std::uint32_t coordType) {
    // Undoes extentsIn by taking the same node in both systems. With its corner at 30, 30 in the
    // window and 130, 90 on the screen, the point 35, 32 becomes 135, 92.
    const TRect in = extentsIn(n, coordType);
    const TRect screen = model_.CurrentExtents(n);
    return {x - in.Left + screen.Left, y - in.Top + screen.Top};
}

// Writes the property as a variant and sets Known, or writes nothing and clears it; GetAll counts
// on that. A property of an interface the node does not have is unknown as well.
void AtspiServer::appendProperty(Message& m, const AccessibleNode& n, std::string_view interface, std::string_view name, bool& known) {
    known = true;
    if (interface == "org.a11y.atspi.Accessible") {
        if (name == "Name") return void(m.Append("v", "s", n.Name.c_str()));
        if (name == "Description") return void(m.Append("v", "s", n.Description.c_str()));
        if (name == "HelpText") return void(m.Append("v", "s", ""));
        if (name == "Locale") return void(m.Append("v", "s", ""));
        if (name == "AccessibleId") return void(m.Append("v", "s", n.ComponentName.c_str()));
        if (name == "ChildCount") return void(m.Append("v", "i", static_cast<int>(n.Children.size())));
        if (name == "Parent") {
            m.Open('v', "(so)");
            // The application has no parent in our own tree; its parent is the object the registry
            // named in reply to Embed, on another connection.
            if (const AccessibleNode* parent = model_.Tree().Find(n.Parent)) appendRef(m, parent);
            else m.Open('r', "so").Append("s", parentBus_.c_str()).Append("o", parentPath_.c_str()).Close();
            m.Close();
            return;
        }
    } else if (interface == "org.a11y.atspi.Application" && n.Kind == AccessibleKind::Application) {
        if (name == "ToolkitName") return void(m.Append("v", "s", "Velbrant"));
        if (name == "Version" || name == "ToolkitVersion") return void(m.Append("v", "s", "0.1.0"));
        if (name == "AtspiVersion") return void(m.Append("v", "s", "2.1"));
        if (name == "InterfaceVersion") return void(m.Append("v", "u", 1u));
        if (name == "Id") return void(m.Append("v", "i", appId_));
    } else if (interface == "org.a11y.atspi.Action" && n.HasAction) {
        if (name == "NActions") return void(m.Append("v", "i", 1));
    } else if (interface == "org.a11y.atspi.Text" && n.HasText) {
        if (name == "CharacterCount") return void(m.Append("v", "i", CharacterCount(n.Text)));
        if (name == "CaretOffset") return void(m.Append("v", "i", n.Caret));
    }
    known = false;
}

bool AtspiServer::handleProperties(Message& call, const AccessibleNode& n) {
    Bus& bus = *a11y_;
    const std::string_view member = call.Member();
    if (member == "Get") {
        const std::string interface = call.ReadString();
        const std::string name = call.ReadString();
        // The reply is begun before the property is known to exist. For an unknown one the
        // exception drops it unsent.
        Message reply = bus.NewReply(call);
        bool known = false;
        appendProperty(reply, n, interface, name, known);
        if (!known) throw EDBusError(kInvalidArgs, "No property " + interface + "." + name);
        bus.Reply(reply);
        return true;
    }
    if (member == "GetAll") {
        const std::string interface = call.ReadString();
        // Every name appendProperty knows must also stand here, or GetAll leaves it out while Get
        // still answers it. Names of other interfaces come back unknown and are skipped, so an
        // interface we do not have gives an empty dictionary.
        static constexpr std::array<std::string_view, 16> names = {
            "Name", "Description", "HelpText", "Locale", "AccessibleId", "ChildCount", "Parent", "ToolkitName", "Version",
            "ToolkitVersion", "AtspiVersion", "InterfaceVersion", "Id", "NActions", "CharacterCount", "CaretOffset"};
        Message reply = bus.NewReply(call);
        reply.Open('a', "{sv}");
        for (const std::string_view name : names) {
            // Each entry is tried on a scratch message first so an unknown one leaves nothing.
            Message probe = bus.NewSignal(kRootPath, "org.a11y.atspi.Probe", "Probe");
            bool known = false;
            appendProperty(probe, n, interface, name, known);
            if (!known) continue;
            reply.Open('e', "sv").Append("s", std::string(name).c_str());
            appendProperty(reply, n, interface, name, known);
            reply.Close();
        }
        reply.Close();
        bus.Reply(reply);
        return true;
    }
    if (member == "Set") {
        const std::string interface = call.ReadString();
        const std::string name = call.ReadString();
        if (interface == "org.a11y.atspi.Application" && name == "Id" && n.Kind == AccessibleKind::Application) {
            // The one property that can be set. A value that is not a whole number is taken as 0.
            appId_ = static_cast<int>(call.ReadValue().AsInt().value_or(0));
            Message reply = bus.NewReply(call);
            bus.Reply(reply);
            return true;
        }
        throw EDBusError(kInvalidArgs, "Property " + interface + "." + name + " cannot be set");
    }
    return false;
}

bool AtspiServer::handle(Message& call) {
    // A call can find the server off, and then there is no connection to make a reply with.
    if (!On()) return false;
    Bus& bus = *a11y_;
    std::uint32_t id = 0;
    if (!IdOfPath(call.Path(), id)) throw EDBusError(kUnknownObject, "No object " + std::string(call.Path()));
    // A reader asking for what is at a point wants where everything is now; moves are not told.
    if (call.Member() == "GetAccessibleAtPoint") model_.Resync();
    model_.Settle();
    // This call rebuilds a stale model, so the node found belongs to the current tree. Every path
    // is looked up again on each call, and an id whose object has gone gives UnknownObject.
    const AccessibleNode* found = tree().Find(id);
    if (!found) throw EDBusError(kUnknownObject, "The object " + std::string(call.Path()) + " is gone");
    const AccessibleNode& n = *found;
    const std::string_view interface = call.Interface();
    const std::string_view member = call.Member();
    // The model was brought up to date just above, so this is the tree that n lies in.
    const AccessibleTree& nodes = tree();
    // Shared by the branches below, which fill it and fall through to the one Reply at the end. A
    // branch that throws leaves it unsent, and handleProperties makes its own.
    Message reply = bus.NewReply(call);

    if (interface == "org.freedesktop.DBus.Properties") return handleProperties(call, n);
    if (interface == "org.freedesktop.DBus.Introspectable" && member == "Introspect") {
        // Lists the names of the interfaces without their methods, enough to see what the node
        // offers.
        std::string xml = "<node>";
        for (const std::string& i : interfacesOf(n)) xml += "<interface name=\"" + i + "\"/>";
        xml += "</node>";
        reply.Append("s", xml.c_str());
    } else if (interface == "org.a11y.atspi.Accessible") {
        if (member == "GetChildAtIndex") {
            std::int32_t index = 0;
            call.Read("i", &index);
            const AccessibleNode* child =
                index >= 0 && index < static_cast<int>(n.Children.size()) ? nodes.Find(n.Children[static_cast<std::size_t>(index)]) : nullptr;
            // An index below 0 or past the last child is no error: the client gets the null
            // reference.
            appendRef(reply, child);
        } else if (member == "GetChildren") {
            reply.Open('a', "(so)");
            for (const std::uint32_t c : n.Children) appendRef(reply, nodes.Find(c));
            reply.Close();
        } else if (member == "GetIndexInParent") {
            reply.Append("i", nodes.IndexInParent(n));
        } else if (member == "GetRelationSet") {
            reply.Open('a', "(ua(so))").Close();
        } else if (member == "GetRole") {
            // The role's own number is the index, so kRoleNumbers must have an entry for each
            // role, in the order of the enumeration.
            reply.Append("u", kRoleNumbers[static_cast<std::size_t>(n.Role)]);
        } else if (member == "GetRoleName" || member == "GetLocalizedRoleName") {
            reply.Append("s", std::string(AccessibleRoleName(n.Role)).c_str());
        } else if (member == "GetState") {
            std::uint32_t words[2] = {0, 0};
            for (int i = 0; i < kAccessibleStateCount; ++i)
                if (n.States & (1u << i)) {
                    const std::uint32_t s = kStateNumbers[static_cast<std::size_t>(i)];
                    // The set travels as 64 bits in two words, the low one first. State number 41
                    // is bit 9 of the second word, as 41 / 32 is 1 and 41 % 32 is 9.
                    words[s / 32] |= 1u << (s % 32);
                }
            reply.Open('a', "u").Append("u", words[0]).Append("u", words[1]).Close();
        } else if (member == "GetAttributes") {
            reply.Open('a', "{ss}");
            reply.Append("{ss}", "toolkit", "Velbrant");
            if (!n.Toolkit.empty()) reply.Append("{ss}", "class", n.Toolkit.c_str());
            if (!n.ComponentName.empty()) reply.Append("{ss}", "id", n.ComponentName.c_str());
            reply.Close();
        } else if (member == "GetApplication") {
            appendRef(reply, &nodes.Root());
        } else if (member == "GetInterfaces") {
            reply.Open('a', "s");
            for (const std::string& i : interfacesOf(n)) reply.Append("s", i.c_str());
            reply.Close();
        } else {
            throw EDBusError(kUnknownMethod, "No method Accessible." + std::string(member));
        }
    } else if (interface == "org.a11y.atspi.Application" && n.Kind == AccessibleKind::Application) {
        if (member == "GetLocale") {
            // The category asked for is read but makes no difference: the answer comes from LANG,
            // or is "C" when that is unset or empty.
            std::uint32_t type = 0;
            call.Read("u", &type);
            const char* lang = std::getenv("LANG");
            reply.Append("s", lang && *lang ? lang : "C");
        } else if (member == "GetApplicationBusAddress") {
            reply.Append("s", "");
        } else {
            throw EDBusError(kUnknownMethod, "No method Application." + std::string(member));
        }
    } else if (interface == "org.a11y.atspi.Component" && n.Kind != AccessibleKind::Application) {
        if (member == "GetExtents") {
            std::uint32_t type = 0;
            call.Read("u", &type);
            const TRect r = extentsIn(n, type);
            reply.Open('r', "iiii").Append("iiii", r.Left, r.Top, r.Width(), r.Height()).Close();
        } else if (member == "GetPosition") {
            std::uint32_t type = 0;
            call.Read("u", &type);
            const TRect r = extentsIn(n, type);
            reply.Append("ii", r.Left, r.Top);
        } else if (member == "GetSize") {
            const TRect r = model_.CurrentExtents(n);
            reply.Append("ii", r.Width(), r.Height());
        } else if (member == "Contains" || member == "GetAccessibleAtPoint") {
            std::int32_t x = 0, y = 0;
            std::uint32_t type = 0;
            call.Read("iiu", &x, &y, &type);
            // From here on the point is in screen coordinates, like the rectangles both answers
            // compare it with.
            const TPoint p = pointFrom(n, x, y, type);
            if (member == "Contains") reply.Append("b", model_.CurrentExtents(n).Contains(p) ? 1 : 0);
            else appendRef(reply, nodes.NodeAt(n, p));
        } else if (member == "GetLayer") {
            const bool window = n.Kind == AccessibleKind::Form;
            const bool popup = n.Kind == AccessibleKind::Level || n.Kind == AccessibleKind::LevelItem;
            // AT-SPI2's layers: 7 for a window, 5 for a popup, which open menu levels and their
            // items are, and 3 for ordinary widgets.
            reply.Append("u", window ? 7u : popup ? 5u : 3u);
        } else if (member == "GetMDIZOrder") {
            // There is no stacking order to give, which -1 says.
            reply.Append("n", static_cast<std::int16_t>(-1));
        } else if (member == "GrabFocus") {
            reply.Append("b", GrabAccessibleFocus(nodes, n.Id) ? 1 : 0);
        } else if (member == "GetAlpha") {
            reply.Append("d", 1.0);
        } else if (member == "SetExtents" || member == "SetPosition" || member == "SetSize" || member == "ScrollTo" ||
                   member == "ScrollToPoint") {
            // Clients cannot move, resize or scroll anything here. The call is known, so it is
            // answered with false and not with an error.
            reply.Append("b", 0);
        } else {
            throw EDBusError(kUnknownMethod, "No method Component." + std::string(member));
        }
    } else if (interface == "org.a11y.atspi.Action" && n.HasAction) {
        std::int32_t index = 0;
        // GetActions has no arguments, so there is no index to read for it.
        if (member != "GetActions") call.Read("i", &index);
        if (member != "GetActions" && index != 0) throw EDBusError(kInvalidArgs, "There is one action, index 0");
        if (member == "GetName" || member == "GetLocalizedName") reply.Append("s", "click");
        else if (member == "GetDescription") reply.Append("s", "");
        else if (member == "GetKeyBinding") reply.Append("s", n.KeyBinding.c_str());
        else if (member == "GetActions") reply.Append("a(sss)", 1, "click", "", n.KeyBinding.c_str());
        else if (member == "DoAction") {
            // Done from the pump once the reply is out: the click may open a modal box.
            actions_.push_back(n.Id);
            // True means the click was accepted, not that it was done. The filled list makes the
            // watch due, and Idle carries the click out.
            reply.Append("b", 1);
        } else {
            throw EDBusError(kUnknownMethod, "No method Action." + std::string(member));
        }
    } else if (interface == "org.a11y.atspi.Text" && n.HasText) {
        const std::string& text = n.Text;
        const int count = CharacterCount(text);
        if (member == "GetText") {
            std::int32_t start = 0, end = 0;
            call.Read("ii", &start, &end);
            reply.Append("s", Slice(text, start, end).c_str());
        } else if (member == "GetCharacterAtOffset") {
            std::int32_t offset = 0;
            call.Read("i", &offset);
            const std::string c = Slice(text, offset, offset + 1);
            // Stays 0 when the slice is empty, as it is for an offset equal to the character
            // count.
            std::int32_t cp = 0;
            if (!c.empty()) {
                const auto b0 = static_cast<unsigned char>(c[0]);
                // The first byte tells the length and gives the top bits, and each further byte
                // adds six. For é the bytes C3 A9 give 3, then 3 * 64 + 41 = 233, its code point.
                cp = b0 < 0x80 ? b0 : b0 < 0xE0 ? b0 & 0x1F : b0 < 0xF0 ? b0 & 0x0F : b0 & 0x07;
                for (std::size_t i = 1; i < c.size(); ++i) cp = (cp << 6) | (static_cast<unsigned char>(c[i]) & 0x3F);
            }
            reply.Append("i", cp);
        } else if (member == "GetTextAtOffset" || member == "GetTextBeforeOffset" || member == "GetTextAfterOffset" ||
                   member == "GetStringAtOffset") {
            std::int32_t offset = 0;
            std::uint32_t boundary = 0;
            call.Read("iu", &offset, &boundary);
            // Clamped before use, so the steps to the left and right below begin inside the text
            // or at its end.
            offset = std::clamp(offset, 0, count);
            int start = 0, end = count;
            // Boundaries: 0 a character, 1 and 2 a word, anything else the whole (single) line.
            const bool word = member == "GetStringAtOffset" ? boundary == 1 : boundary == 1 || boundary == 2;
            const bool character = boundary == 0;
            if (character) {
                start = member == "GetTextBeforeOffset" ? offset - 1 : member == "GetTextAfterOffset" ? offset + 1 : offset;
                // The character after the last one does not exist: both ends then become the count
                // and the text is empty.
                start = std::clamp(start, 0, count);
                end = std::min(start + 1, count);
            } else if (word) {
                // Goes left to the start of the word and right past its end and the spaces after
                // it, so that successive words join without gaps. In "cat dog" offset 1 gives "cat
                // " from 0 to 4, and offset 5 gives "dog" from 4 to 7.
                start = offset;
                while (start > 0 && !IsSpace(text, start - 1)) --start;
                end = offset;
                while (end < count && !IsSpace(text, end)) ++end;
                while (end < count && IsSpace(text, end)) ++end;
            }
            reply.Append("sii", Slice(text, start, end).c_str(), start, end);
        } else if (member == "SetCaretOffset" || member == "AddSelection" || member == "RemoveSelection" || member == "SetSelection") {
            reply.Append("b", 0);
        } else if (member == "GetNSelections") {
            reply.Append("i", 0);
        } else if (member == "GetSelection") {
            // No selection is reported, so both ends are the caret, an empty range.
            reply.Append("ii", n.Caret, n.Caret);
        } else if (member == "GetDefaultAttributes" || member == "GetDefaultAttributeSet") {
            reply.Open('a', "{ss}").Close();
        } else if (member == "GetAttributes" || member == "GetAttributeRun") {
            std::int32_t offset = 0;
            call.Read("i", &offset);
            // The text has no attributes of its own, so one empty set covers it from 0 to the end,
            // whatever the offset.
            reply.Open('a', "{ss}").Close().Append("ii", 0, count);
        } else if (member == "GetCharacterExtents" || member == "GetRangeExtents") {
            const TRect r = model_.CurrentExtents(n);
            reply.Append("iiii", r.Left, r.Top, r.Width(), r.Height());
        } else if (member == "GetOffsetAtPoint") {
            reply.Append("i", -1);
        } else {
            throw EDBusError(kUnknownMethod, "No method Text." + std::string(member));
        }
    } else {
        // Also reached when the interface exists but this node lacks it, such as Text on a node
        // without text.
        throw EDBusError(kUnknownMethod, "No method " + std::string(interface) + "." + std::string(member) + " on " +
                                             std::string(call.Path()));
    }
    bus.Reply(reply);
    return true;
}

} // namespace a11y

// ---- The desktop part ----

namespace {
// Its address, not its value, is the key under which the desktop keeps the bridge.
const char kBridgePart = 0;
} // namespace

AccessibilityBridge::AccessibilityBridge() : server_(std::make_unique<a11y::AtspiServer>()) {}
// Defined here because the server's class is complete only in this file, and the unique_ptr needs
// that to delete it.
AccessibilityBridge::~AccessibilityBridge() = default;

AccessibilityBridge& AccessibilityBridge::Start() {
    Desktop* desktop = Desktop::Current();
    if (!desktop) throw EInvalidOperation("There is no desktop to make accessible");
    // A second call gives the bridge the desktop already has, so Begin runs once for each bridge.
    // The cast relies on this key being used for nothing but a bridge.
    if (DesktopPart* part = desktop->Part(&kBridgePart)) return static_cast<AccessibilityBridge&>(*part);
    auto& bridge = static_cast<AccessibilityBridge&>(
        desktop->AddPart(&kBridgePart, std::unique_ptr<AccessibilityBridge>(new AccessibilityBridge())));
    // Begun after the desktop owns the bridge. A bus that cannot be reached does not end up here
    // as an error: the server stays off and says why at idle.
    bridge.server_->Begin();
    return bridge;
}

AccessibilityBridge* AccessibilityBridge::Instance() {
    Desktop* desktop = Desktop::Current();
    // Null without a desktop, and also before Start has been called for the current one.
    return desktop ? static_cast<AccessibilityBridge*>(desktop->Part(&kBridgePart)) : nullptr;
}

// True once the accessibility bus is connected, even if nobody listens yet; Listening also needs a
// registered listener.
bool AccessibilityBridge::Enabled() const { return server_->On(); }
bool AccessibilityBridge::Listening() const { return server_->Listening(); }
std::string AccessibilityBridge::BusName() const { return server_->BusName(); }

} // namespace vb
