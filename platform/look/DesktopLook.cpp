/*
 * Builds the desktop's look from two sources, the settings portal on D-Bus and the hints of the
 * display, and hands it to the desktop with SetLook. Portal values land in portalSettings through
 * take, whether read at the start or sent by a signal. Each apply starts again from a copy of
 * them, fills the gaps from the last display hints and turns the result into a look, so a value
 * the display once filled in never sticks. The follower lives as a part of the desktop, and its
 * callbacks point into its State, so they must not outlive it.
 */
#include "platform/look/DesktopLook.h"

#ifdef VB_HAVE_DBUS
#include "platform/dbus/Bus.h"
#endif
#include "platform/windows/Backend.h"
#include "platform/windows/Desktop.h"
#include "platform/windows/PumpWatch.h"

#include <cctype>
#include <chrono>
#include <optional>
#include <string>

namespace vb {
namespace {

// Only the address matters: it is the key under which the desktop stores and finds this part.
const char kPartKey = 0;

#ifdef VB_HAVE_DBUS
constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kSettings = "org.freedesktop.portal.Settings";
constexpr const char* kAppearance = "org.freedesktop.appearance";
constexpr const char* kInterface = "org.gnome.desktop.interface";
// A portal answers at once; one that does not is treated as none, and the program starts classic.
constexpr std::chrono::milliseconds kReadTimeout{1000};
#endif

// Only Text is lowered, so Word must be given in lower case.
bool containsWord(std::string Text, std::string Word) {
    for (char& c : Text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return Text.find(Word) != std::string::npos;
}

// What an X display's settings manager says fills in what the portal left unsaid. Without a
// settings manager the display says nothing (its Xft resources only refine the smoothing then).
void fillFromDisplay(DesktopSettings& S, const std::optional<DisplayLookHints>& X) {
    // Hints without a settings manager count only once the portal has said something; otherwise
    // they would turn the classic look into a desktop one.
    if (!X || (!X->settingsManager && !S.SaysAnything())) return;
    if (X->themeName) {
        // A ColorScheme of 0 from the portal counts as said, so the theme name does not override
        // it.
        if (!S.ColorScheme && containsWord(*X->themeName, "dark")) S.ColorScheme = 1;
        // "HighContrastInverse" has no "dark" in it: it sets Contrast to 1 here and ColorScheme to
        // 1 below, which leads to contrast-dark.
        if (!S.Contrast && containsWord(*X->themeName, "highcontrast")) {
            S.Contrast = 1;
            if (!S.ColorScheme && containsWord(*X->themeName, "inverse")) S.ColorScheme = 1;
        }
    }
    if (!S.InterfaceFont && X->fontName) S.InterfaceFont = ParseFontName(*X->fontName);
    // Antialiasing off gives Mono; on with "rgb" gives Subpixel; on with "none" or no order gives
    // Grey, because order is then empty.
    const std::optional<SubpixelLayout> order = X->rgba ? SubpixelsFrom(*X->rgba) : std::nullopt;
    if (!S.Smoothing && X->antialias)
        S.Smoothing = !*X->antialias ? TextSmoothing::Mono : order ? TextSmoothing::Subpixel : TextSmoothing::Grey;
    if (!S.Subpixels && order) S.Subpixels = order;
    if (!S.Hinting) {
        // Hinting switched off wins over whatever style is named beside it.
        if (X->hinting == false) S.Hinting = FontHinting::None;
        else if (X->hintStyle) S.Hinting = HintingFrom(*X->hintStyle);
    }
}

} // namespace

struct DesktopLookFollower::State {
    Desktop* desktop = nullptr;
    // Kept apart from settings so that display values never mix into it; apply can then drop a
    // hint that has gone away.
    DesktopSettings portalSettings;  // what the portal says
    DesktopSettings settings;        // with what the display fills in
    std::optional<DisplayLookHints> display;
    // The id of the watch on the display's hints; 0 while there is none.
    int displayWatch = 0;
    bool portal = false;
    // The raw texts of two settings that arrive one by one, though the smoothing depends on both.
    std::string antialiasing, rgbaOrder;

    // The look of what the portal and the display say now.
    void apply() {
        settings = portalSettings;
        fillFromDisplay(settings, display);
        desktop->SetLook(LookFromSettings(settings));
    }
    void displayChanged() {
        display = desktop->GetBackend().LookHints();
        apply();
    }
#ifdef VB_HAVE_DBUS
    // Declared before changes, so that the subscription is destroyed before its bus.
    std::optional<dbus::Bus> bus;
    // Held in an optional: a default-made Slot cannot be made outside the D-Bus room.
    std::optional<dbus::Slot> changes;
    // Starts with ReadOne; the first UnknownMethod reply turns it off for the later reads too.
    bool readOne = true;

    // Takes one setting in; true when it is one the look depends on.
    bool take(std::string_view Ns, std::string_view Key, const dbus::Value& Value) {
        const dbus::Value& v = Value.Unwrapped();
        if (Ns == kAppearance) {
            if (Key == "color-scheme") {
                // A value of another type clears the setting, and the mask keeps the number within
                // 0 to 3.
                portalSettings.ColorScheme = v.AsUInt() ? std::optional<int>(static_cast<int>(*v.AsUInt() & 3)) : std::nullopt;
            } else if (Key == "contrast") {
                portalSettings.Contrast = v.AsUInt() ? std::optional<int>(static_cast<int>(*v.AsUInt() & 1)) : std::nullopt;
            } else if (Key == "accent-color") {
                // Cleared first, so that a malformed or out-of-range colour leaves no accent
                // rather than the old one.
                portalSettings.Accent.reset();
                if (v.Type == 'r' && v.Items.size() == 3) {
                    const auto r = v.Items[0].AsDouble(), g = v.Items[1].AsDouble(), b = v.Items[2].AsDouble();
                    if (r && g && b) portalSettings.Accent = AccentFromChannels(*r, *g, *b);
                }
            } else {
                return false;
            }
            return true;
        }
        if (Ns == kInterface) {
            if (Key == "font-name") {
                const auto text = v.AsString();
                portalSettings.InterfaceFont = text ? ParseFontName(*text) : std::nullopt;
            } else if (Key == "font-antialiasing" || Key == "font-rgba-order") {
                (Key == "font-antialiasing" ? antialiasing : rgbaOrder) = v.AsString().value_or("");
                // Worked out again when either text changes: "rgba" with no order yet gives
                // Subpixel, and a later order of "none" turns that into Grey.
                portalSettings.Smoothing = SmoothingFrom(antialiasing, rgbaOrder);
                portalSettings.Subpixels = SubpixelsFrom(rgbaOrder);
            } else if (Key == "font-hinting") {
                portalSettings.Hinting = HintingFrom(v.AsString().value_or(""));
            } else {
                return false;
            }
            return true;
        }
        return false;
    }

    // One setting read through ReadOne, or Read on portals without it. Nothing when the portal
    // does not know it; raises EDBusError when there is no portal.
    std::optional<dbus::Value> read(const char* Ns, const char* Key) {
        // Runs at most twice: after the switch to Read, a second UnknownMethod is thrown on to the
        // caller.
        for (;;) {
            dbus::Message call = bus->NewCall(kPortal, kPortalPath, kSettings, readOne ? "ReadOne" : "Read");
            call.Append("ss", Ns, Key);
            try {
                dbus::Message reply = bus->Call(call, kReadTimeout);
                const dbus::Value value = reply.ReadValue();
                // Copies the inner value out, since value itself ends with this block.
                return dbus::Value(value.Unwrapped());
            } catch (const dbus::EDBusError& e) {
                if (readOne && e.Name() == "org.freedesktop.DBus.Error.UnknownMethod") {
                    readOne = false;
                    continue;
                }
                if (e.Name().ends_with(".NotFound")) return std::nullopt;
                throw;
            }
        }
    }

    // Reads the settings and then subscribes, without applying anything: Follow applies once
    // afterwards. A failure at any step, even after some settings were read, undoes everything, so
    // the portal counts either whole or not at all.
    void start() {
        try {
            bus.emplace(dbus::Bus::Session());
            static constexpr std::pair<const char*, const char*> kKeys[] = {
                {kAppearance, "color-scheme"}, {kAppearance, "contrast"},       {kAppearance, "accent-color"},
                {kInterface, "font-name"},     {kInterface, "font-antialiasing"}, {kInterface, "font-rgba-order"},
                {kInterface, "font-hinting"},
            };
            // A setting the portal does not know is skipped and stays empty, for the display or
            // the defaults to fill.
            for (const auto& [ns, key] : kKeys)
                if (std::optional<dbus::Value> value = read(ns, key)) take(ns, key, *value);
            portal = true;
            changes.emplace(bus->MatchSignal(kPortal, kPortalPath, kSettings, "SettingChanged", [this](dbus::Message& m) {
                const char* ns = nullptr;
                const char* key = nullptr;
                // The arguments must be read in the order of the message: namespace, key, then
                // value.
                m.Read("ss", &ns, &key);
                const dbus::Value value = m.ReadValue();
                // Signals for settings the look does not use end here without a new SetLook.
                if (take(ns ? ns : "", key ? key : "", value)) apply();
            }));
            bus->JoinPump(*desktop);
        } catch (const Exception&) {
            // No session bus, or no portal on it: the desktop says nothing.
            changes.reset();
            // Goes after changes, as the subscription belongs to this bus.
            bus.reset();
            portal = false;
            portalSettings = {};
        }
    }
#else
    void start() {}
#endif
};

DesktopLookFollower::DesktopLookFollower(Desktop& D) : state_(std::make_unique<State>()) { state_->desktop = &D; }

DesktopLookFollower::~DesktopLookFollower() {
    // The watch's callback refers to the State, so it is removed before state_ is destroyed.
    if (state_->displayWatch) state_->desktop->RemoveWatch(state_->displayWatch);
}

DesktopLookFollower* DesktopLookFollower::Of(Desktop& D) { return static_cast<DesktopLookFollower*>(D.Part(&kPartKey)); }

// Makes the follower on the first call and reuses it later. The old subscription and bus are
// dropped before the portal is read anew, while the display watch is kept, so repeated calls do
// not pile up watches.
DesktopLookFollower& DesktopLookFollower::Follow(Desktop& D) {
    DesktopLookFollower* follower = Of(D);
    if (!follower) follower = static_cast<DesktopLookFollower*>(
        &D.AddPart(&kPartKey, std::unique_ptr<DesktopPart>(new DesktopLookFollower(D))));
#ifdef VB_HAVE_DBUS
    follower->state_->changes.reset();
    follower->state_->bus.reset();
#endif
    // The State is held by pointer, so this reference stays good for the watch's callback as long
    // as the follower lives.
    State& state = *follower->state_;
    state.portalSettings = {};
    state.start();
    // The display's settings are followed as the portal's are, where the backend tells of changes.
    if (!state.displayWatch)
        if (std::unique_ptr<PumpWatch> watch = D.GetBackend().WatchLookHints([&state] { state.displayChanged(); }))
            state.displayWatch = D.AddWatch(std::move(watch));
    // Reads the display and applies in one go; this is the call that sets the look, also when
    // neither source says anything.
    state.displayChanged();
    return *follower;
}

bool DesktopLookFollower::HasPortal() const { return state_->portal; }
const DesktopSettings& DesktopLookFollower::Settings() const { return state_->settings; }

} // namespace vb
