#pragma once
// What an X display says about the desktop's look: the XSETTINGS of its settings manager (the
// owner of _XSETTINGS_S<screen>; GNOME's, Xfce's and others' settings daemons) and the Xft
// resources (RESOURCE_MANAGER). Read on a connection of its own, so it touches nothing the
// backend does.
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vb {

struct X11DesktopSettings {
    bool settingsManager = false;              // an XSETTINGS manager answered
    std::optional<std::string> fontName;       // Gtk/FontName ("Cantarell 11")
    std::optional<std::string> themeName;      // Net/ThemeName ("Adwaita-dark")
    std::optional<bool> antialias;             // Xft/Antialias, else the Xft.antialias resource
    std::optional<std::string> rgba;           // Xft/RGBA, else Xft.rgba: none, rgb, bgr, vrgb, vbgr
    std::optional<bool> hinting;               // Xft/Hinting, else Xft.hinting
    std::optional<std::string> hintStyle;      // Xft/HintStyle, else Xft.hintstyle: hintnone … hintfull
};

// Reads the settings of Display (empty: $DISPLAY); nothing when it cannot be opened. A settings
// property that is malformed is ignored as a whole.
std::optional<X11DesktopSettings> ReadX11DesktopSettings(const std::string& display = {});

// Parses the bytes of an _XSETTINGS_SETTINGS property into Out (Gtk/FontName, Net/ThemeName,
// Xft/Antialias, Xft/RGBA, Xft/Hinting, Xft/HintStyle); false, with out unchanged, for bytes that are not such a property.
bool ParseXSettings(const std::string& bytes, X11DesktopSettings& out);

// Follows the settings of Display on a connection of its own: Changed runs from Dispatch (the
// desktop's pump) when the settings manager's _XSETTINGS_SETTINGS property changes, when another
// manager takes the _XSETTINGS_S<screen> selection and when the manager goes. Nil when the display
// cannot be opened or has no XFixes to tell of owner changes.
class PumpWatch;
std::unique_ptr<PumpWatch> WatchX11DesktopSettings(const std::string& display, std::function<void()> changed);

} // namespace vb
