// XSETTINGS: the property's bytes in both byte orders and malformed ones; a settings manager on a
// real X server (Xvfb) whose font and dark theme an X11 desktop takes without a portal.
#include "tests/dbus/PrivateBus.h"
#include "tests/x11/XServer.h"

#include "platform/backends/x11/X11Backend.h"
#include "platform/backends/x11/X11Settings.h"
#include "platform/look/DesktopLook.h"
#include "platform/look/SchemeChoice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

namespace vb::test {
namespace {

// An _XSETTINGS_SETTINGS property, most significant byte first or last.
class SettingsBytes {
public:
    // Writes the 12-byte header: the byte order (1 for most significant first, 0 for last), three
    // bytes of padding, the serial and the number of settings. The count starts at 0 at offset 8
    // and is rewritten there by head for each setting added, so Bytes gives a consistent property
    // at any point of the chain.
    explicit SettingsBytes(bool msb) : msb_(msb) {
        bytes_ += static_cast<char>(msb ? 1 : 0);
        bytes_.append(3, '\0');
        card32(7);       // serial
        countAt_ = bytes_.size();
        card32(0);       // settings, counted below
    }
    SettingsBytes& Integer(const std::string& name, std::int32_t value) {
        head(0, name);
        card32(static_cast<std::uint32_t>(value));
        return *this;
    }
    // The length written is that of the text alone. "Adwaita" is stored as length 7 followed by 8
    // bytes, and a reader has to step over the padding by itself.
    SettingsBytes& Text(const std::string& name, const std::string& value) {
        head(1, name);
        card32(static_cast<std::uint32_t>(value.size()));
        padded(value);
        return *this;
    }
    // A colour is four 16-bit channels, so 8 bytes follow the head. Their value does not matter;
    // the setting is there to be skipped.
    SettingsBytes& Colour(const std::string& name) {
        head(2, name);
        bytes_.append(8, '\x7f');
        return *this;
    }
    // Returns a copy, because the chains that call it run on a temporary builder that is gone at
    // the end of the statement.
    std::string Bytes() const { return bytes_; }

private:
    // Writes what every setting begins with: type, an unused byte, name length, padded name and
    // the serial of its last change. The caller must append the value straight after it.
    void head(char type, const std::string& name) {
        bytes_ += type;
        bytes_ += '\0';
        card16(static_cast<std::uint16_t>(name.size()));
        padded(name);
        card32(0);  // last change
        ++count_;
        std::string count;
        // The shift picks the byte order. For a count of 3 it runs 24, 16, 8, 0 with the most
        // significant byte first, giving 00 00 00 03, and 0, 8, 16, 24 otherwise, giving 03 00 00
        // 00.
        for (int i = 0; i < 4; ++i) count += static_cast<char>((count_ >> (msb_ ? 24 - 8 * i : 8 * i)) & 0xFF);
        bytes_.replace(countAt_, 4, count);
    }
    void card16(std::uint16_t v) {
        for (int i = 0; i < 2; ++i) bytes_ += static_cast<char>((v >> (msb_ ? 8 - 8 * i : 8 * i)) & 0xFF);
    }
    void card32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes_ += static_cast<char>((v >> (msb_ ? 24 - 8 * i : 8 * i)) & 0xFF);
    }
    void padded(const std::string& s) {
        bytes_ += s;
        // Fills up to a multiple of four. The outer remainder handles texts that already fit: 7
        // bytes get 1 more, while 8 bytes get (4 - 0) % 4 = 0 and not 4. Everything else is
        // written in groups of four bytes, so this keeps the whole property aligned.
        bytes_.append((4 - s.size() % 4) % 4, '\0');
    }
    bool msb_;
    std::string bytes_;
    std::size_t countAt_ = 0;
    std::uint32_t count_ = 0;
};

// The same settings are built in both byte orders and must read the same. The colour stands
// between settings that are used, so a parser that took it for the wrong length would misread all
// that follows. Parsing must also be all or nothing: a refused property leaves the caller's values
// as they were.
TEST(XSettings, AreReadInEitherByteOrderAndMalformedOnesChangeNothing) {
    for (bool msb : {false, true}) {
        const std::string bytes = SettingsBytes(msb)
                                      .Integer("Xft/Antialias", 1)
                                      .Colour("Gtk/Color")
                                      .Text("Gtk/FontName", "Cantarell 11")
                                      .Text("Xft/RGBA", "rgb")
                                      .Text("Net/ThemeName", "Adwaita-dark")
                                      .Integer("Xft/Hinting", 1)
                                      .Text("Xft/HintStyle", "hintslight")
                                      .Bytes();
        X11DesktopSettings s;
        ASSERT_TRUE(ParseXSettings(bytes, s)) << msb;
        EXPECT_TRUE(s.settingsManager);
        EXPECT_EQ(s.fontName, "Cantarell 11");
        EXPECT_EQ(s.themeName, "Adwaita-dark");
        EXPECT_EQ(s.antialias, true);
        EXPECT_EQ(s.rgba, "rgb");
        EXPECT_EQ(s.hintStyle, "hintslight");
        EXPECT_EQ(s.hinting, true);
        // Every shorter piece is refused whole.
        for (std::size_t n = 0; n < bytes.size(); n += 3) {
            X11DesktopSettings cut;
            // A value set beforehand shows whether a failed parse wrote anything before it gave
            // up.
            cut.fontName = "kept";
            if (ParseXSettings(bytes.substr(0, n), cut)) continue;  // a prefix that ends between settings
            EXPECT_EQ(cut.fontName, "kept") << n;
            EXPECT_FALSE(cut.settingsManager);
        }
    }
    X11DesktopSettings s;
    EXPECT_FALSE(ParseXSettings("", s));
    // The length is given because the text contains zero bytes. The first byte is neither of the
    // two byte orders, and the header stops after 4 of its 12 bytes.
    EXPECT_FALSE(ParseXSettings(std::string("\x02\0\0\0", 4), s));
    // A builder without settings leaves the bare header, whose last four bytes, 8 to 11, are the
    // count.
    std::string huge = SettingsBytes(false).Bytes();
    huge[8] = '\xff';  // four billion settings in twelve bytes
    huge[9] = huge[10] = huge[11] = '\xff';
    EXPECT_FALSE(ParseXSettings(huge, s));
}

// Takes the settings twice, first straight from the display and then through a desktop. The
// private bus keeps a portal of the surrounding session from answering in place of the X server.
TEST(XSettings, ASettingsManagerOnTheDisplayGivesTheLookWithoutAPortal) {
    PrivateBus bus;  // a session bus without a portal on it
    const std::string oldBus = std::getenv("DBUS_SESSION_BUS_ADDRESS") ? std::getenv("DBUS_SESSION_BUS_ADDRESS") : "";
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.Address().c_str(), 1);
    XServer server;
    xcb_connection_t* c = server.Connection();
    // The window is never looked at; it only has to hold the property and own the selection.
    const xcb_window_t manager = server.MakeWindow({0, 0, 1, 1}, 0);
    const std::string bytes = SettingsBytes(false)
                                  .Text("Gtk/FontName", "DejaVu Serif 10")
                                  .Text("Net/ThemeName", "Adwaita-dark")
                                  .Integer("Xft/Antialias", 0)
                                  .Bytes();
    const xcb_atom_t settings = server.Atom("_XSETTINGS_SETTINGS");
    // The property is set before the selection is taken, so whoever finds the owner also finds its
    // settings. Format 8 makes the server pass the bytes on untouched, which leaves the byte order
    // to the property's first byte.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, manager, settings, settings, 8, static_cast<std::uint32_t>(bytes.size()),
                        bytes.data());
    // Owning _XSETTINGS_S0 is what makes a window the settings manager of screen 0.
    xcb_set_selection_owner(c, manager, server.Atom("_XSETTINGS_S0"), XCB_CURRENT_TIME);
    // The reader gets a display name and not this connection, so requests still waiting in this
    // connection's buffer would be invisible to it.
    server.Sync();

    const std::optional<X11DesktopSettings> read = ReadX11DesktopSettings(server.Display());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->fontName, "DejaVu Serif 10");

    const char* oldDisplay = std::getenv("DISPLAY");
    // Copied before setenv replaces the variable, as the pointer from getenv may not outlive that.
    // From then on oldDisplay is only tested for null.
    const std::string savedDisplay = oldDisplay ? oldDisplay : "";
    ::setenv("DISPLAY", server.Display().c_str(), 1);
    {
        // The block ends this desktop before the selection is given up, so the second desktop
        // starts afresh and shows what a display without a manager gives from the outset.
        std::unique_ptr<Desktop> desktop = CreateX11Desktop({server.Display()});
        UseScheme(*desktop, "desktop");
        EXPECT_FALSE(DesktopLookFollower::Of(*desktop)->HasPortal());
        // X settings carry no colour scheme of their own here; dark comes from the theme's name,
        // "Adwaita-dark".
        EXPECT_EQ(desktop->Look().Colors.Name, "desktop: dark");
        EXPECT_EQ(desktop->Look().Fonts.Menu.Name, "DejaVu Serif");
        // Follows from Xft/Antialias being 0.
        EXPECT_EQ(desktop->Look().Fonts.Smoothing, TextSmoothing::Mono);
    }
    // Without the manager the display says nothing: classic.
    xcb_set_selection_owner(c, XCB_WINDOW_NONE, server.Atom("_XSETTINGS_S0"), XCB_CURRENT_TIME);
    server.Sync();
    {
        std::unique_ptr<Desktop> desktop = CreateX11Desktop({server.Display()});
        UseScheme(*desktop, "desktop");
        EXPECT_EQ(desktop->Look(), SystemLook{});
    }
    ::setenv("DBUS_SESSION_BUS_ADDRESS", oldBus.c_str(), 1);
    if (oldDisplay) ::setenv("DISPLAY", savedDisplay.c_str(), 1);
    else ::unsetenv("DISPLAY");
}

// Pumps the desktop until Done holds or two seconds have passed.
bool pumpUntil(Desktop& desktop, const std::function<bool()>& Done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // The condition is tested before the clock, so one that already holds returns true without
    // pumping, and what the last pump brought about still counts after the deadline.
    while (!Done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        desktop.ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// One desktop lives through the whole test while the X side changes under it: new values from the
// same manager, a second manager, then no manager. Each step syncs the test's connection first and
// then pumps the desktop until the look follows.
TEST(XSettings, AreFollowedLiveThroughNewValuesANewManagerAndNone) {
    PrivateBus bus;  // a session bus without a portal on it
    const std::string oldBus = std::getenv("DBUS_SESSION_BUS_ADDRESS") ? std::getenv("DBUS_SESSION_BUS_ADDRESS") : "";
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.Address().c_str(), 1);
    XServer server;
    xcb_connection_t* c = server.Connection();
    const xcb_atom_t settings = server.Atom("_XSETTINGS_SETTINGS");
    const xcb_atom_t selection = server.Atom("_XSETTINGS_S0");
    // Replaces the property as a whole, so a setting left out of the new bytes is withdrawn and
    // does not keep its old value.
    auto publish = [&](xcb_window_t manager, const std::string& bytes) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, manager, settings, settings, 8, static_cast<std::uint32_t>(bytes.size()),
                            bytes.data());
        server.Sync();
    };
    const xcb_window_t first = server.MakeWindow({0, 0, 1, 1}, 0);
    publish(first, SettingsBytes(false).Text("Net/ThemeName", "Adwaita-dark").Text("Gtk/FontName", "DejaVu Sans 10").Bytes());
    xcb_set_selection_owner(c, first, selection, XCB_CURRENT_TIME);
    server.Sync();

    std::unique_ptr<Desktop> desktop = CreateX11Desktop({server.Display()});
    UseScheme(*desktop, "desktop");
    ASSERT_EQ(desktop->Look().Colors.Name, "desktop: dark");
    // Taken after the first look is in place, so later comparisons leave out the change made at
    // the start.
    const unsigned changes = desktop->LookChanges();

    // A new value of the manager's settings: light, smoothed on a BGR screen, slightly hinted.
    publish(first, SettingsBytes(true)
                       .Text("Net/ThemeName", "Adwaita")
                       .Text("Gtk/FontName", "DejaVu Sans 10")
                       .Integer("Xft/Antialias", 1)
                       .Text("Xft/RGBA", "bgr")
                       .Text("Xft/HintStyle", "hintslight")
                       .Bytes());
    // These bytes are most significant first, unlike the first ones, so the byte order has to be
    // taken from each new value.
    EXPECT_TRUE(pumpUntil(*desktop, [&] { return desktop->Look().Colors.Name == "desktop: light"; }))
        << desktop->Look().Colors.Name;
    // Subpixel smoothing needs both settings: antialiasing switched on and an order in Xft/RGBA.
    EXPECT_EQ(desktop->Look().Fonts.Smoothing, TextSmoothing::Subpixel);
    EXPECT_EQ(desktop->Look().Fonts.Subpixels, SubpixelLayout::Bgr);
    EXPECT_EQ(desktop->Look().Fonts.Hinting, FontHinting::Slight);
    EXPECT_EQ(desktop->LookChanges(), changes + 1);  // one change of look for one new value

    // Another manager takes over, with a high-contrast theme and hinting switched off.
    const xcb_window_t second = server.MakeWindow({0, 0, 1, 1}, 0);
    // Published before the selection moves, so the desktop never meets an owner without settings.
    publish(second, SettingsBytes(false).Text("Net/ThemeName", "HighContrast").Integer("Xft/Hinting", 0).Bytes());
    xcb_set_selection_owner(c, second, selection, XCB_CURRENT_TIME);
    server.Sync();
    EXPECT_TRUE(pumpUntil(*desktop, [&] { return desktop->Look().Colors.Name == "desktop: contrast-light"; }))
        << desktop->Look().Colors.Name;
    // Xft/Hinting 0 is enough by itself; this manager sends no hint style.
    EXPECT_EQ(desktop->Look().Fonts.Hinting, FontHinting::None);
    // The first manager's window says no more.
    publish(first, SettingsBytes(false).Text("Net/ThemeName", "Adwaita-dark").Bytes());
    // The first window still exists and its property did change, but it no longer owns the
    // selection, so its dark theme must not come back.
    desktop->ProcessMessages();
    EXPECT_EQ(desktop->Look().Colors.Name, "desktop: contrast-light");

    // The manager goes: the display says nothing, and the look is classic again.
    xcb_destroy_window(c, second);
    server.Sync();
    // The X server drops a selection when the window that owns it is destroyed, so no explicit
    // release is needed.
    EXPECT_TRUE(pumpUntil(*desktop, [&] { return desktop->Look() == SystemLook{}; })) << desktop->Look().Colors.Name;
    // Ended by hand while the private bus address is still set; the server and the bus go
    // afterwards, at the end of the scope.
    desktop.reset();
    ::setenv("DBUS_SESSION_BUS_ADDRESS", oldBus.c_str(), 1);
}

} // namespace
} // namespace vb::test
