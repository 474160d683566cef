// The desktop scheme against a mock settings portal (python3-dbusmock) on a private session bus:
// read at the start (ReadOne, or Read with the value in one more variant as Debian 12's portal
// answers), followed live through SettingChanged on a headless desktop and by the demo in a real
// window under Xvfb; without a portal, classic.
#include "tests/dbus/PrivateBus.h"
#include "tests/x11/XServer.h"

#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/dbus/Bus.h"
#include "platform/look/DesktopLook.h"
#include "platform/look/SchemeChoice.h"
#include "platform/windows/Desktop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <thread>

namespace vb::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* kPython = "/usr/bin/python3";  // python3-dbusmock is for the system Python

// The test's private bus is the session bus of the test and of everything it starts.
class SessionBus {
public:
    // The member bus_ is built before this body runs, so its address is ready. The object must
    // exist before anything connects to the session bus or starts a child process, because both
    // take the address from the environment.
    SessionBus() {
        if (const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS")) saved_ = old;
        ::setenv("DBUS_SESSION_BUS_ADDRESS", bus_.Address().c_str(), 1);
    }
    // Runs before bus_ is destroyed, so the environment stops naming the private bus while that
    // bus still exists.
    ~SessionBus() {
        if (saved_) ::setenv("DBUS_SESSION_BUS_ADDRESS", saved_->c_str(), 1);
        else ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }

private:
    PrivateBus bus_;
    // Empty means the variable was not set at all, which the destructor restores by unsetting it
    // and not by writing an empty string.
    std::optional<std::string> saved_;
};

// A settings portal that answers what the test tells it.
class PortalMock {
public:
    // Starts dbusmock as a child process and asks the bus every 20 ms, for up to 10 seconds,
    // whether the portal's name has an owner. A SessionBus must already be in place, or the mock
    // and this connection would go to some other bus. When the constructor returns, the name is
    // taken and Answer and Change can reach the mock.
    PortalMock()
        : process_({kPython, "-m", "dbusmock", "--session", "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                    "org.freedesktop.portal.Settings"},
                   {}) {
        dbus::Bus bus = dbus::Bus::Session();
        const bool up = WaitUntil(
            [&] {
                // The question goes to the bus daemon itself, which can answer before the portal
                // exists.
                dbus::Message call = bus.NewCall("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner");
                call.Append("s", "org.freedesktop.portal.Desktop");
                int owned = 0;
                bus.Call(call).Read("b", &owned);
                return owned != 0;
            },
            [] { std::this_thread::sleep_for(20ms); }, 10000ms);
        if (!up) throw std::runtime_error("the mock portal did not come up");
    }
    // The portal's Read methods answer Values (a Python dict from (namespace, key) to a value);
    // Wrapped: only Read, with each value in one more variant, as Debian 12's portal has it.
    void Answer(const std::string& values, bool wrapped = false) {
        // Builds the Python body that the mock runs for each call, with the call's namespace and
        // key in args. A pair that is not in the dict raises NotFound, which is how a setting the
        // desktop lacks looks to the reader. In the wrapped form the value is rebuilt in its own
        // type one variant deeper: dbus.UInt32(1) becomes UInt32(1, variant_level=2).
        const std::string code = "values = " + values +
                                 "\nif (args[0], args[1]) not in values:\n"
                                 "    raise dbus.exceptions.DBusException('no such setting', name='org.freedesktop.portal.Error.NotFound')\n"
                                 "ret = values[(args[0], args[1])]\n" +
                                 (wrapped ? "ret = dbus.types.__dict__[type(ret).__name__](ret, variant_level=2)\n" : "");
        // Just one of the two methods is added. With Wrapped the mock has no ReadOne, so a reader
        // that knows only that method gets nothing from it.
        python("mock.AddMethod('org.freedesktop.portal.Settings', '" + std::string(wrapped ? "Read" : "ReadOne") +
               "', 'ss', 'v', " + quoted(code) + ")");
    }
    // Sends SettingChanged for one setting (Value in Python).
    void Change(const std::string& ns, const std::string& key, const std::string& value) {
        // Value is inserted as a Python expression and so must carry its D-Bus type, as in
        // dbus.UInt32(2); the namespace and key are put between quotes unescaped. Only the signal
        // is sent: the dict given to Answer stays as it was, and reading the setting again would
        // return the old value.
        python("mock.EmitSignal('org.freedesktop.portal.Settings', 'SettingChanged', 'ssv', ['" + ns + "', '" + key + "', " +
               value + "])");
    }

private:
    // Makes one single-quoted Python literal of a text. Backslashes and single quotes get a
    // backslash, and a line break becomes a backslash and an n, because such a literal may not
    // span lines. Without this the multi-line code from Answer would break the statement that it
    // is placed in.
    static std::string quoted(const std::string& text) {
        std::string q = "'";
        for (char c : text) {
            if (c == '\\' || c == '\'') q += '\\';
            q += c == '\n' ? std::string("\\n") : std::string(1, c);
        }
        return q + "'";
    }
    // Each statement runs in a Python process of its own, with the mock's control interface ready
    // as "mock". The call blocks until the mock has replied, so once this returns the method is in
    // place or the signal has been sent. An exit code other than 0 throws with the statement in
    // the message.
    void python(const std::string& statement) {
        ChildProcess p({kPython, "-c",
                        "import dbus\nmock = dbus.Interface(dbus.SessionBus().get_object('org.freedesktop.portal.Desktop', "
                        "'/org/freedesktop/portal/desktop'), 'org.freedesktop.DBus.Mock')\n" +
                            statement},
                       {});
        if (p.Wait(10000ms) != 0) throw std::runtime_error("the mock portal refused: " + statement);
    }
    ChildProcess process_;
};

// Python source, evaluated inside the mock's method, where the dbus types are known. It has no
// contrast and no font-rgba-order, so a request for either is answered with NotFound.
const char* kDarkAtStart =
    "{('org.freedesktop.appearance', 'color-scheme'): dbus.UInt32(1),"
    " ('org.freedesktop.appearance', 'accent-color'): dbus.Struct((0.0, 0.5, 0.25), signature='ddd'),"
    " ('org.gnome.desktop.interface', 'font-name'): dbus.String('DejaVu Serif 10'),"
    " ('org.gnome.desktop.interface', 'font-antialiasing'): dbus.String('none'),"
    " ('org.gnome.desktop.interface', 'font-hinting'): dbus.String('slight')}";

// Member order matters: session comes first, so the private bus is in the environment before the
// desktop is made and until after it is gone. No portal runs by default. A test that wants one
// creates a PortalMock and calls Answer before UseScheme, because that is when the settings are
// first read.
class SettingsPortal : public ::testing::Test {
protected:
    SessionBus session;
    std::unique_ptr<Desktop> desktop = CreateHeadlessDesktop({320, 200, 96});

    // Pumps the desktop until the look is Name, for at most a second.
    bool LookBecomes(const std::string& name) {
        return WaitUntil([&] { return desktop->Look().Colors.Name == name; },
                         [&] {
                             // Pumping between the checks lets a signal that waits on the bus
                             // reach the look; the short sleep keeps the loop from spinning.
                             desktop->ProcessMessages();
                             std::this_thread::sleep_for(2ms);
                         },
                         1000ms);
    }
};

TEST_F(SettingsPortal, WithoutAPortalTheDesktopSchemeIsClassic) {
    UseScheme(*desktop, "desktop");
    // The follower exists even when nobody answers on the bus; HasPortal tells the two cases
    // apart.
    ASSERT_TRUE(DesktopLookFollower::Of(*desktop));
    EXPECT_FALSE(DesktopLookFollower::Of(*desktop)->HasPortal());
    EXPECT_EQ(desktop->Look(), SystemLook{});
    // Settling on classic when the look is classic already does not count as a change.
    EXPECT_EQ(desktop->LookChanges(), 0u);
}

TEST_F(SettingsPortal, IsReadAtTheStartAndFollowedLive) {
    PortalMock portal;
    portal.Answer(kDarkAtStart);
    UseScheme(*desktop, "desktop");
    const DesktopLookFollower* follower = DesktopLookFollower::Of(*desktop);
    ASSERT_TRUE(follower && follower->HasPortal());
    const SystemLook& look = desktop->Look();
    EXPECT_EQ(look.Colors.Name, "desktop: dark");
    // The accent (0.0, 0.5, 0.25) times 255 is 0, 127.5 and 63.75, which is rounded and not cut
    // off: 0, 128, 64.
    EXPECT_EQ(look.Colors.Colors[COLOR_HIGHLIGHT], RGB(0, 128, 64));
    EXPECT_EQ(look.Fonts.Menu.Name, "DejaVu Serif");
    EXPECT_EQ(look.Fonts.Menu.Points, 10);
    EXPECT_EQ(look.Fonts.Smoothing, TextSmoothing::Mono);
    EXPECT_EQ(look.Fonts.Hinting, FontHinting::Slight);
    // No window is open, so this pixel is the bare desktop: the scheme has to reach the painted
    // screen and not only the look's data.
    EXPECT_EQ(PixelToColor(desktop->Screenshot().At(5, 5)), BuiltInScheme("dark")->Colors[COLOR_BACKGROUND]);
    // Subpixels in the screen's order, live.
    portal.Change("org.gnome.desktop.interface", "font-rgba-order", "dbus.String('vbgr')");
    // Sent after the order, so that once the wait below sees Subpixel, the order has arrived as
    // well and can be checked without another wait.
    portal.Change("org.gnome.desktop.interface", "font-antialiasing", "dbus.String('rgba')");
    EXPECT_TRUE(WaitUntil([&] { return desktop->Look().Fonts.Smoothing == TextSmoothing::Subpixel; },
                          [&] {
                              desktop->ProcessMessages();
                              std::this_thread::sleep_for(2ms);
                          },
                          1000ms));
    EXPECT_EQ(desktop->Look().Fonts.Subpixels, SubpixelLayout::Vbgr);

    portal.Change("org.freedesktop.appearance", "color-scheme", "dbus.UInt32(2)");
    ASSERT_TRUE(LookBecomes("desktop: light")) << desktop->Look().Colors.Name;
    EXPECT_EQ(PixelToColor(desktop->Screenshot().At(5, 5)), BuiltInScheme("light")->Colors[COLOR_BACKGROUND]);
    // The signal carried only the colour scheme, so the accent read at the start has to be
    // remembered and combined with it.
    EXPECT_EQ(desktop->Look().Colors.Colors[COLOR_HIGHLIGHT], RGB(0, 128, 64)) << "the accent stays";
    portal.Change("org.freedesktop.appearance", "contrast", "dbus.UInt32(1)");
    // Contrast alone was sent; the "light" half of the name comes from the colour scheme received
    // before.
    ASSERT_TRUE(LookBecomes("desktop: contrast-light"));
    // A setting the look does not depend on changes nothing.
    const unsigned changes = desktop->LookChanges();
    // Two ways to change nothing: a key that the look does not use, and a key that it does use
    // with the value it already has.
    portal.Change("org.gnome.desktop.interface", "clock-format", "dbus.String('24h')");
    portal.Change("org.freedesktop.appearance", "contrast", "dbus.UInt32(1)");
    desktop->ProcessMessages();
    // There is no event to wait for when nothing should happen, so late signals get 100 ms to
    // arrive and are then pumped before the count is compared.
    std::this_thread::sleep_for(100ms);
    desktop->ProcessMessages();
    EXPECT_EQ(desktop->LookChanges(), changes);
}

TEST_F(SettingsPortal, AnOlderPortalWithReadAloneAndAVariantMoreReadsTheSame) {
    PortalMock portal;
    portal.Answer("{('org.freedesktop.appearance', 'color-scheme'): dbus.UInt32(1)}", true);
    UseScheme(*desktop, "desktop");
    // Getting dark here takes two steps: falling back from the absent ReadOne to Read, and opening
    // the additional variant around the number.
    EXPECT_EQ(desktop->Look().Colors.Name, "desktop: dark");
    EXPECT_EQ(desktop->Look().Fonts.Menu.Points, 9) << "fontconfig's sans-serif at 9 points";
}

#ifdef VB_DEMO_PROGRAM
// The colour most pixels of an image have.
Pixel MostCommon(const Surface& image) {
    std::map<Pixel, int> counts;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) ++counts[image.At(x, y)];
    Pixel most = 0;
    int n = 0;
    // The map runs in rising pixel order and only a larger count replaces the leader, so a tie
    // goes to the smaller pixel value. An image without pixels gives 0.
    for (const auto& [p, k] : counts)
        if (k > n) std::tie(most, n) = std::tie(p, k);
    return most;
}

// The demo is a separate process that finds the mock through the session bus address set by the
// fixture, so the mock must be answering before the demo starts. What is checked is the colour on
// the X server's screen: the button face fills most of the window, so its most common pixel tells
// which scheme is in use.
TEST_F(SettingsPortal, TheDemoInARealWindowFollowsTheDesktopWithinASecond) {
    PortalMock portal;
    portal.Answer(kDarkAtStart);
    XServer server;
    ChildProcess demo = server.Start({VB_DEMO_PROGRAM});
    const Pixel darkFace = ColorToPixel(BuiltInScheme("dark")->Colors[COLOR_BTNFACE]);
    const Pixel lightFace = ColorToPixel(BuiltInScheme("light")->Colors[COLOR_BTNFACE]);
    xcb_window_t window = 0;
    // Captures window by reference, so it can be written before the window is found. Call it only
    // when window is no longer 0.
    auto face = [&] { return MostCommon(server.RootImage(server.Geometry(window))); };
    ASSERT_TRUE(WaitUntil(
        [&] {
            for (xcb_window_t w : server.WindowsOfPid(demo.Pid()))
                if (server.TextProperty(w, "_NET_WM_NAME") == "Velbrant Demo") window = w;
            // The order of the tests matters: the geometry is asked for only once a window is
            // known, and the image is fetched only once that window has a real size.
            return window != 0 && server.Geometry(window).Width() > 1 && face() == darkFace;
        },
        [] { std::this_thread::sleep_for(20ms); }, 10000ms))
        << "the demo showed no dark window";

    portal.Change("org.freedesktop.appearance", "color-scheme", "dbus.UInt32(2)");
    // Taken after Change returns, which includes starting and ending a Python process, so the
    // second allowed covers only the demo's own reaction.
    const auto changed = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitUntil([&] { return face() == lightFace; }, [] { std::this_thread::sleep_for(10ms); }, 1000ms))
        << "the window is still " << std::hex << face();
    EXPECT_LT(std::chrono::steady_clock::now() - changed, 1000ms);
    // A right colour could also be the last picture of a demo that has since ended.
    EXPECT_TRUE(demo.Running());
}
#endif

} // namespace
} // namespace vb::test
