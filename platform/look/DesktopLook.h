#pragma once
// The "desktop" scheme: the look the desktop's settings portal gives, followed live.
//
// The portal is org.freedesktop.portal.Settings on the session bus (org.freedesktop.portal.Desktop,
// /org/freedesktop/portal/desktop): org.freedesktop.appearance's color-scheme, contrast and
// accent-color, and org.gnome.desktop.interface's font-name, font-antialiasing, font-hinting and
// font-rgba-order. Each is read once at the start (ReadOne, or Read where the portal lacks it;
// a value wrapped in one variant more, as older portals send it, reads the same), then followed
// through SettingChanged: the bus joins the desktop's pump, and every change that alters the look
// is one Desktop::SetLook. On X11 the XSETTINGS of the display's settings manager fill in what
// the portal leaves unsaid (Gtk/FontName, a Net/ThemeName with dark or HighContrast in it,
// Xft/Antialias, Xft/RGBA, Xft/Hinting and Xft/HintStyle), read at the start and followed as the
// backend tells of their changes (Backend::WatchLookHints: a new value, a new settings manager, or
// none). Without a portal and a settings manager the look is classic.
//
// The follower is a part of the desktop, made by Follow and destroyed with it.
#include "platform/look/DesktopSettings.h"
#include "platform/windows/Desktop.h"

#include <memory>

namespace vb {

class DesktopLookFollower : public DesktopPart {
public:
    // Sets the look of what the portal says now and follows its changes. Again on the same
    // desktop it reads the portal anew.
    static DesktopLookFollower& Follow(Desktop& D);
    // The follower of D, or nil.
    static DesktopLookFollower* Of(Desktop& D);
    ~DesktopLookFollower() override;

    // Whether a portal answered; what it said.
    bool HasPortal() const;
    const DesktopSettings& Settings() const;

    struct State;

private:
    explicit DesktopLookFollower(Desktop& D);
    std::unique_ptr<State> state_;
};

} // namespace vb
