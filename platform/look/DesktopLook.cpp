#include "platform/look/DesktopLook.h"

#ifdef VB_HAVE_DBUS
#include "platform/dbus/Bus.h"
#endif
#include "platform/windows/Backend.h"
#include "platform/windows/Desktop.h"

#include <cctype>
#include <chrono>
#include <optional>
#include <string>

namespace vb {
namespace {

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

bool containsWord(std::string text, std::string word) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text.find(word) != std::string::npos;
}

// What an X display's settings manager says fills in what the portal left unsaid. Without a
// settings manager the display says nothing (its Xft resources only refine the smoothing then).
void fillFromDisplay(DesktopSettings& s, Desktop& d) {
    const std::optional<DisplayLookHints> x = d.GetBackend().LookHints();
    if (!x || (!x->settingsManager && !s.SaysAnything())) return;
    if (x->themeName) {
        if (!s.ColorScheme && containsWord(*x->themeName, "dark")) s.ColorScheme = 1;
        if (!s.Contrast && containsWord(*x->themeName, "highcontrast")) {
            s.Contrast = 1;
            if (!s.ColorScheme && containsWord(*x->themeName, "inverse")) s.ColorScheme = 1;
        }
    }
    if (!s.InterfaceFont && x->fontName) s.InterfaceFont = ParseFontName(*x->fontName);
    if (!s.Smoothing && x->antialias)
        s.Smoothing = !*x->antialias ? TextSmoothing::Mono
                      : x->rgba.value_or("none") == "rgb" ? TextSmoothing::Subpixel
                                                          : TextSmoothing::Grey;
}

} // namespace

struct DesktopLookFollower::State {
    Desktop* desktop = nullptr;
    DesktopSettings settings;
    bool portal = false;
    std::string antialiasing, rgbaOrder;
#ifdef VB_HAVE_DBUS
    std::optional<dbus::Bus> bus;
    // Held in an optional: a default-made Slot cannot be made outside the D-Bus room.
    std::optional<dbus::Slot> changes;
    bool readOne = true;

    // Takes one setting in; true when it is one the look depends on.
    bool take(std::string_view ns, std::string_view key, const dbus::Value& value) {
        const dbus::Value& v = value.Unwrapped();
        if (ns == kAppearance) {
            if (key == "color-scheme") {
                settings.ColorScheme = v.AsUInt() ? std::optional<int>(static_cast<int>(*v.AsUInt() & 3)) : std::nullopt;
            } else if (key == "contrast") {
                settings.Contrast = v.AsUInt() ? std::optional<int>(static_cast<int>(*v.AsUInt() & 1)) : std::nullopt;
            } else if (key == "accent-color") {
                settings.Accent.reset();
                if (v.Type == 'r' && v.Items.size() == 3) {
                    const auto r = v.Items[0].AsDouble(), g = v.Items[1].AsDouble(), b = v.Items[2].AsDouble();
                    if (r && g && b) settings.Accent = AccentFromChannels(*r, *g, *b);
                }
            } else {
                return false;
            }
            return true;
        }
        if (ns == kInterface) {
            if (key == "font-name") {
                const auto text = v.AsString();
                settings.InterfaceFont = text ? ParseFontName(*text) : std::nullopt;
            } else if (key == "font-antialiasing" || key == "font-rgba-order") {
                (key == "font-antialiasing" ? antialiasing : rgbaOrder) = v.AsString().value_or("");
                settings.Smoothing = SmoothingFrom(antialiasing, rgbaOrder);
            } else {
                return false;
            }
            return true;
        }
        return false;
    }

    // One setting read through ReadOne, or Read on portals without it. Nothing when the portal
    // does not know it; raises EDBusError when there is no portal.
    std::optional<dbus::Value> read(const char* ns, const char* key) {
        for (;;) {
            dbus::Message call = bus->NewCall(kPortal, kPortalPath, kSettings, readOne ? "ReadOne" : "Read");
            call.Append("ss", ns, key);
            try {
                dbus::Message reply = bus->Call(call, kReadTimeout);
                const dbus::Value value = reply.ReadValue();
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

    void start() {
        try {
            bus.emplace(dbus::Bus::Session());
            static constexpr std::pair<const char*, const char*> kKeys[] = {
                {kAppearance, "color-scheme"}, {kAppearance, "contrast"},       {kAppearance, "accent-color"},
                {kInterface, "font-name"},     {kInterface, "font-antialiasing"}, {kInterface, "font-rgba-order"},
            };
            for (const auto& [ns, key] : kKeys)
                if (std::optional<dbus::Value> value = read(ns, key)) take(ns, key, *value);
            portal = true;
            changes.emplace(bus->MatchSignal(kPortal, kPortalPath, kSettings, "SettingChanged", [this](dbus::Message& m) {
                const char* ns = nullptr;
                const char* key = nullptr;
                m.Read("ss", &ns, &key);
                const dbus::Value value = m.ReadValue();
                if (take(ns ? ns : "", key ? key : "", value)) desktop->SetLook(LookFromSettings(settings));
            }));
            bus->JoinPump(*desktop);
        } catch (const Exception&) {
            // No session bus, or no portal on it: the desktop says nothing.
            changes.reset();
            bus.reset();
            portal = false;
            settings = {};
        }
    }
#else
    void start() {}
#endif
};

DesktopLookFollower::DesktopLookFollower(Desktop& D) : state_(std::make_unique<State>()) { state_->desktop = &D; }

DesktopLookFollower::~DesktopLookFollower() = default;

DesktopLookFollower* DesktopLookFollower::Of(Desktop& D) { return static_cast<DesktopLookFollower*>(D.Part(&kPartKey)); }

DesktopLookFollower& DesktopLookFollower::Follow(Desktop& D) {
    DesktopLookFollower* follower = Of(D);
    if (!follower) follower = static_cast<DesktopLookFollower*>(
        &D.AddPart(&kPartKey, std::unique_ptr<DesktopPart>(new DesktopLookFollower(D))));
#ifdef VB_HAVE_DBUS
    follower->state_->changes.reset();
    follower->state_->bus.reset();
#endif
    follower->state_->settings = {};
    follower->state_->start();
    fillFromDisplay(follower->state_->settings, D);
    D.SetLook(LookFromSettings(follower->state_->settings));
    return *follower;
}

bool DesktopLookFollower::HasPortal() const { return state_->portal; }
const DesktopSettings& DesktopLookFollower::Settings() const { return state_->settings; }

} // namespace vb
