/*
 * Runs the sample form on either kind of desktop behind one set of calls: with a server_ the input
 * goes through xdotool and pictures come from the root window, without one both go straight to the
 * headless desktop. The input helpers end in Settle, so the next step sees what the last one
 * caused. ShootMenus then captures the open menu windows as the screen shows them, and
 * CompareShots holds an X11 set against a headless one. A global test environment at the end runs
 * the layered-window probe before the first test.
 */
#include "tests/x11/FormSession.h"

#include "platform/gdi/SurfaceDC.h"
#include "support/KvLayeredWindows.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/menus/MenuLayout.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <thread>

namespace vb::test {

// The desktop comes first because the application, the form and its windows are made on it. The
// menu handlers are in place before the form shows, so no input can run an item unrecorded.
FormSession::FormSession(const XServer* server, bool headlessOpacity) : server_(server) {
    if (server_)
        desktop_ = CreateX11Desktop({server_->Display()});
    else
        desktop_ = CreateHeadlessDesktop({1024, 768, 96}, {headlessOpacity});
    app_ = std::make_unique<TApplication>();
    file_ = std::make_unique<tool::TFormFile>(SampleFormPath());
    form_ = As<TForm>(file_->Root());
    app_->InitializeForm(form_);
    for (const char* menu : {"ToolMenu", "MainMenu", "SamplePopup"})
        if (auto* m = Find<TMenu>(menu)) record(m->Items());
    form_->Show();
    PumpUntil([&] { return form_->HandleAllocated() && IsWindowVisible(form_->Handle()); });
    Settle();
}

// Undoes the constructor in reverse, closing open menus while their desktop still exists. Left to
// member destruction, ran_ would go first, being declared last, while handlers that write to it
// could still exist.
FormSession::~FormSession() {
    if (Desktop::Current()) MenuSystem::Get().CloseAll();
    file_.reset();
    app_.reset();
    desktop_.reset();
}

// Walks the item tree depth first. Only leaves that are not separators get a handler, since an
// item with children opens a level instead of running. The handler keeps this, so the session must
// outlive the items.
void FormSession::record(TMenuItem* item) {
    for (int i = 0; i < item->Count(); ++i) {
        TMenuItem* child = item->Items(i);
        if (child->Count() == 0 && !child->IsLine())
            child->SetOnClick(TNotifyEvent::FromCallable([this, child](TObject*) { ran_.push_back(child->Name()); }));
        record(child);
    }
}

void FormSession::Pump() {
    desktop_->ProcessMessages();
    if (server_) desktop_->GetBackend().WaitForEvent(5);
}

bool FormSession::PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    return WaitUntil(done, [&] { Pump(); }, timeout);
}

void FormSession::Settle() {
    // Let the first events of the last input arrive, then handle everything.
    for (int i = 0; i < (server_ ? 10 : 1); ++i) Pump();
    if (X11Backend* x = X11()) {
        // The pump between the two syncs handles events the first one brought in, and the second
        // covers the requests that handling sent. The last sync is for the test's own connection
        // to the server.
        x->Sync();
        Pump();
        x->Sync();
        server_->Sync();
    }
}

void FormSession::MoveTo(TPoint p) {
    if (server_) {
        server_->Xdotool({"mousemove", std::to_string(p.X), std::to_string(p.Y)});
        // The pointer moves in another process, so the session pumps until the cursor position it
        // reads back is the one asked for.
        PumpUntil([&] {
            TPoint c{};
            GetCursorPos(&c);
            return c == p;
        });
    } else {
        desktop_->MoveMouse(p.X, p.Y);
    }
    Settle();
}

void FormSession::ClickAt(TPoint p, MouseButton button) {
    if (server_) {
        // X numbers the buttons 1 left, 2 middle, 3 right; a button that is neither Left nor Right
        // is sent as 2.
        const char* b = button == MouseButton::Left ? "1" : button == MouseButton::Right ? "3" : "2";
        server_->Xdotool({"mousemove", std::to_string(p.X), std::to_string(p.Y), "click", b});
    } else {
        desktop_->Click(p.X, p.Y, button);
    }
    Settle();
}

// Settles after every key, so a drop-down opened by "alt+f" is up before "Down" reaches it.
// Headless, a name without a twin fails the test but the remaining keys are still pressed.
void FormSession::Keys(const std::vector<std::string>& keys) {
    for (const std::string& k : keys) {
        if (server_) {
            server_->Xdotool({"key", k});
        } else {
            // The headless twin of what xdotool types.
            if (k == "alt+f") {
                desktop_->KeyDown(VK_MENU);
                desktop_->PressKey('F', kmAlt);
                desktop_->KeyUp(VK_MENU);
            } else if (k == "Down") {
                desktop_->PressKey(VK_DOWN);
            } else if (k == "Return") {
                desktop_->PressKey(VK_RETURN);
            } else if (k == "Escape") {
                desktop_->PressKey(VK_ESCAPE);
            } else {
                ADD_FAILURE() << "no headless twin for key " << k;
            }
        }
        Settle();
    }
}

bool FormSession::Tracking() { return MenuSystem::Get().TrackingMenu() != nullptr; }
int FormSession::Levels() { return MenuSystem::Get().LevelCount(); }
HWND FormSession::LevelWindow(int level) { return MenuSystem::Get().Level(level).window; }

TPoint FormSession::BarItemCentre(int index) {
    const TRect r = MenuSystem::Get().BarItemScreenRect(form_->Handle(), index);
    // An empty rectangle has no centre to aim at, so the caller gets a default point.
    if (r.IsEmpty()) return {};
    return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
}

TPoint FormSession::ItemCentre(int level, const std::string& itemName) {
    const MenuLevelInfo info = MenuSystem::Get().Level(level);
    auto* item = Find<TMenuItem>(itemName);
    // The slot stays -1 when the level has no layout or the form has no item of that name, and a
    // default point is returned.
    const int slot = info.layout && item ? info.layout->IndexOf(item) : -1;
    if (slot < 0) return {};
    const TRect r = MenuSystem::Get().OpenItemScreenRect(level, slot);
    return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
}

// The shots follow the level order, so index i is level i in both kinds of run, which is what
// CompareShots pairs them by.
std::vector<MenuWindowShot> FormSession::ShootMenus() {
    Settle();
    std::vector<MenuWindowShot> shots;
    const Surface* screen = server_ ? nullptr : &desktop_->Screenshot();
    for (int i = 0; i < Levels(); ++i) {
        MenuWindowShot shot;
        const HWND w = LevelWindow(i);
        GetWindowRect(w, &shot.rect);
        // GetWindowRgn copies into a region that must already exist, hence the empty one. ERROR
        // means the window has no region, and shot.region stays unset; otherwise the region is
        // copied before its handle is deleted.
        const HRGN rgn = CreateRectRgn(0, 0, 0, 0);
        if (GetWindowRgn(w, rgn) != ERROR) shot.region = *RegionOfHandle(rgn);
        DeleteObject(rgn);
        if (server_) {
            shot.pixels = server_->RootImage(shot.rect);
        } else {
            // Shot pixels count from the window's corner: with the window at (60,120), shot pixel
            // (3,5) is screen pixel (63,125).
            shot.pixels = Surface(shot.rect.Width(), shot.rect.Height());
            for (int y = 0; y < shot.rect.Height(); ++y)
                for (int x = 0; x < shot.rect.Width(); ++x) shot.pixels.At(x, y) = screen->At(shot.rect.Left + x, shot.rect.Top + y);
        }
        // For a look at what the test saw: VB_X11_SHOTS=folder.
        if (const char* dir = std::getenv("VB_X11_SHOTS")) {
            // Static, so numbering runs on through all sessions of the process and later shots do
            // not reuse a number.
            static int counter = 0;
            SavePng(shot.pixels, std::string(dir) + "/" + std::to_string(++counter) + (server_ ? "-x11" : "-headless") + ".png");
        }
        shots.push_back(std::move(shot));
    }
    return shots;
}

// Checks the window count, then each window's rectangle, then its pixels, and stops at the first
// window that differs. Equal rectangles let one pair of coordinates index both pictures.
std::string CompareShots(const std::vector<MenuWindowShot>& x11, const std::vector<MenuWindowShot>& headless, int tolerance) {
    std::ostringstream out;
    if (x11.size() != headless.size()) {
        out << x11.size() << " menu windows on X11, " << headless.size() << " headless";
        return out.str();
    }
    for (std::size_t i = 0; i < x11.size(); ++i) {
        const MenuWindowShot& a = x11[i];
        const MenuWindowShot& b = headless[i];
        if (a.rect != b.rect) {
            out << "window " << i << " at (" << a.rect.Left << "," << a.rect.Top << ") " << a.rect.Width() << "x"
                << a.rect.Height() << " on X11, (" << b.rect.Left << "," << b.rect.Top << ") " << b.rect.Width() << "x"
                << b.rect.Height() << " headless";
            return out.str();
        }
        int differing = 0;
        TPoint first{-1, -1};
        for (int y = 0; y < a.rect.Height(); ++y)
            for (int x = 0; x < a.rect.Width(); ++x) {
                // Pixels outside the headless region show whatever lies behind the menu, so they
                // do not count.
                if (b.region && !b.region->Contains({x, y})) continue;
                const Pixel p = a.pixels.At(x, y);
                const Pixel q = b.pixels.At(x, y);
                // The channels become signed before subtracting, as an unsigned difference would
                // wrap below zero. The largest one decides: 0x102030 against 0x122030 differs by
                // 2, which passes at tolerance 2 and fails at 1.
                const int dr = std::abs(static_cast<int>((p >> 16) & 255) - static_cast<int>((q >> 16) & 255));
                const int dg = std::abs(static_cast<int>((p >> 8) & 255) - static_cast<int>((q >> 8) & 255));
                const int db = std::abs(static_cast<int>(p & 255) - static_cast<int>(q & 255));
                if (std::max({dr, dg, db}) > tolerance) {
                    if (!differing) first = {x, y};
                    ++differing;
                }
            }
        if (differing) {
            out << "window " << i << ": " << differing << " pixels differ, the first at (" << first.X << "," << first.Y
                << "): X11 " << std::hex << a.pixels.At(first.X, first.Y) << ", headless " << b.pixels.At(first.X, first.Y);
            return out.str();
        }
    }
    return {};
}

} // namespace vb::test

namespace vb::test {
namespace {

// The layered-window probe runs once per process, as in a program at start-up; here it runs on a
// desktop that can be translucent, as every X11 desktop can once a compositing manager runs.
class LayeredWindowsProbeOnce : public ::testing::Environment {
public:
    void SetUp() override {
        // The desktop needs a name to live through the probe; it is gone when SetUp returns,
        // before a session makes its own.
        auto desktop = CreateHeadlessDesktop({64, 64, 96}, {true});
        InitKvLayeredWindows();
    }
};

// Initialising this constant registers the environment before main runs the tests. GoogleTest owns
// the object and deletes it, so nothing here may.
const auto* const kProbe = ::testing::AddGlobalTestEnvironment(new LayeredWindowsProbeOnce);

} // namespace
} // namespace vb::test
