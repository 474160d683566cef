// The clipboard and the primary selection on a real X server, traded with xclip: a copy in an
// edit or a memo is read by xclip, xclip's text is pasted, large texts go in parts (INCR) both
// ways, and an owner that stops answering or goes away gives an empty paste in bounded time.
#include "tests/x11/ClipboardTexts.h"
#include "tests/x11/XServer.h"

#include "platform/backends/x11/X11Backend.h"
#include "platform/forms/Application.h"
#include "platform/forms/Clipbrd.h"
#include "platform/forms/Form.h"
#include "platform/forms/Memo.h"
#include "platform/forms/StdCtrls.h"
#include "platform/windows/Desktop.h"
#include "platform/windows/Windows.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace vb::test {
namespace {

using namespace std::chrono_literals;

// The stream is a temporary, so it is flushed and closed at the end of the statement and the file
// is complete before a program started next reads it. Binary mode keeps "\r\n" as it is.
void WriteFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Each test gets its own X server, desktop and form. The desktop answers other programs from the
// test's thread, while its messages are processed, so a wait on an outside program has to run Pump
// between its checks; a plain blocking wait would leave that program without its answer.
class ClipboardOnX11 : public ::testing::Test {
protected:
    void SetUp() override {
        // FAIL returns from SetUp, and gtest then skips the test body but still runs TearDown,
        // which therefore has to cope with pointers and a folder that were never set.
        try {
            server = std::make_unique<XServer>(640, 480);
        } catch (const std::exception& e) {
            FAIL() << "cannot start the X server for the test: " << e.what();
        }
        desktop = CreateX11Desktop({server->Display()});
        app = std::make_unique<TApplication>();
        // The form is given the application as its owner, and the edit and the memo are given the
        // form. The fixture keeps plain pointers and deletes none of them; they must not be used
        // after app.reset().
        form = new TForm(app.get());
        form->SetBounds(20, 20, 320, 240);
        edit = new TEdit(form);
        edit->SetParent(form);
        edit->SetBounds(8, 8, 200, 21);
        memo = new TMemo(form);
        memo->SetParent(form);
        memo->SetBounds(8, 40, 200, 150);
        form->Show();
        Pump();
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal. The folder member is set after the check, so a failure leaves it
        // empty.
        char dir[] = "/tmp/vb-clipboard-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        folder = dir;
    }
    void TearDown() override {
        // The application and its form go while their desktop still exists, and the desktop goes
        // while its X server still runs. Resetting an empty pointer does nothing, so a test may
        // already have done both itself.
        app.reset();
        desktop.reset();
        if (!folder.empty()) std::filesystem::remove_all(folder);
    }

    // The first pass handles what is already queued, the short wait lets answers from the server
    // arrive, and the second pass handles those. One call is a small step and promises no result;
    // tests repeat it through WaitUntil.
    void Pump() {
        desktop->ProcessMessages();
        desktop->GetBackend().WaitForEvent(2);
        desktop->ProcessMessages();
    }
    // Runs xclip with these arguments while the desktop answers it; its output.
    std::string Xclip(const std::vector<std::string>& args) {
        std::vector<std::string> argv{"xclip"};
        argv.insert(argv.end(), args.begin(), args.end());
        const std::string out = folder + "/xclip.out";
        ChildProcess xclip = server->Start(argv, out);
        // When the desktop owns the selection, xclip ends after this thread has answered it, hence
        // the Pump between checks. The expectation is not a fatal one because ASSERT macros cannot
        // be used in a function that returns a value.
        EXPECT_TRUE(WaitUntil([&] { return !xclip.Running(); }, [this] { Pump(); }, 20s)) << "xclip did not end";
        return ReadFile(out);
    }
    // xclip owning the selection with the file's text, in the foreground, until it is stopped.
    ChildProcess XclipOffers(const std::string& text, const std::string& selection = "clipboard") {
        const std::string file = folder + "/offered.txt";
        WriteFile(file, text);
        // PRIMARY is an atom predefined by the protocol, while CLIPBOARD has to be looked up by
        // name on the server.
        const xcb_atom_t atom = selection == "clipboard" ? server->Atom("CLIPBOARD") : xcb_atom_t{XCB_ATOM_PRIMARY};
        // The earlier owner is remembered because "somebody owns it" is not enough: after a copy
        // of our own the selection already has an owner, and the wait below would end before xclip
        // had taken it.
        const xcb_window_t before = SelectionOwner(atom);
        ChildProcess xclip = server->Start({"xclip", "-quiet", "-i", "-selection", selection, file}, folder + "/offer.out");
        EXPECT_TRUE(WaitUntil([&] { return SelectionOwner(atom) != XCB_NONE && SelectionOwner(atom) != before; }, [this] { Pump(); }, 10s))
            << "xclip took no selection";
        return xclip;
    }
    xcb_window_t SelectionOwner(xcb_atom_t selection) const {
        xcb_connection_t* c = server->Connection();
        // xcb replies are allocated with malloc, hence std::free as the deleter. A failed query
        // gives no reply and is reported like a selection without an owner.
        std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> reply(
            xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr), &std::free);
        return reply ? reply->owner : XCB_NONE;
    }
    // The pump lets the focus change take effect before a test sends keys through the server.
    void Focus(TWinControl* control) {
        control->SetFocus();
        Pump();
    }

    // Members are destroyed in reverse order, so the server, declared first, outlives the desktop
    // and the application even without TearDown's resets.
    std::unique_ptr<XServer> server;
    std::unique_ptr<Desktop> desktop;
    std::unique_ptr<TApplication> app;
    TForm* form = nullptr;
    TEdit* edit = nullptr;
    TMemo* memo = nullptr;
    std::string folder;
};

TEST_F(ClipboardOnX11, ACopyIsReadByOtherProgramsInEachKindOfText) {
    // The keys come from the server, as a person presses them.
    Focus(edit);
    edit->SetText("Grüße, velbrant €");
    // Keys sent through the server go to the window that has its focus, so they must wait until
    // the form is in the foreground.
    ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == form->Handle(); }, [this] { Pump(); }, 10s));
    server->Xdotool({"key", "ctrl+a", "ctrl+c"});
    ASSERT_TRUE(WaitUntil([&] { return Clipboard()->AsText() == "Grüße, velbrant €"; }, [this] { Pump(); }, 10s))
        << "Ctrl+A, Ctrl+C selected " << edit->SelLength();
    EXPECT_EQ(Xclip({"-o", "-selection", "clipboard"}), "Grüße, velbrant €");
    EXPECT_EQ(Xclip({"-o", "-selection", "clipboard", "-t", "UTF8_STRING"}), "Grüße, velbrant €");
    EXPECT_EQ(Xclip({"-o", "-selection", "clipboard", "-t", "text/plain;charset=utf-8"}), "Grüße, velbrant €");
    // STRING is Latin-1: what it lacks becomes '?'.
    EXPECT_EQ(Xclip({"-o", "-selection", "clipboard", "-t", "STRING"}), "Gr\xFC\xDF" "e, velbrant ?");
    const std::string targets = Xclip({"-o", "-selection", "clipboard", "-t", "TARGETS"});
    for (const char* target : {"TARGETS", "TIMESTAMP", "UTF8_STRING", "STRING", "TEXT", "text/plain"})
        EXPECT_NE(targets.find(target), std::string::npos) << target << " is not offered: " << targets;
    // What is not text is refused, and xclip says so.
    EXPECT_NE(Xclip({"-o", "-selection", "clipboard", "-t", "image/png"}).find("not available"), std::string::npos);

    // The selection is the primary selection; the clipboard stays.
    desktop->PressKey(VK_END);
    // Ten steps to the left from the end select "velbrant €": eight letters, the space and the
    // euro sign. The steps count characters, not bytes; the euro sign alone takes three bytes in
    // UTF-8.
    for (int i = 0; i < 10; ++i) desktop->PressKey(VK_LEFT, kmShift);
    Pump();
    EXPECT_EQ(Xclip({"-o", "-selection", "primary"}), "velbrant €");
    EXPECT_EQ(Xclip({"-o", "-selection", "clipboard"}), "Grüße, velbrant €");
}

TEST_F(ClipboardOnX11, AnotherProgramsTextIsPastedAndTakingTheClipboardTellsTheListeners) {
    const HWND listener = CreateWindowExA(0, "Test", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
    int updates = 0;
    // The filter captures locals by reference and the desktop outlives the test body, so it is
    // removed again further down.
    const int filter = desktop->AddMessageFilter([&](const MSG& m) {
        if (m.message == WM_CLIPBOARDUPDATE && m.hwnd == listener) ++updates;
        return false;
    });
    ASSERT_TRUE(AddClipboardFormatListener(listener));
    Clipboard()->SetAsText("ours first");
    Pump();
    EXPECT_EQ(Xclip({"-o", "-selection", "clipboard"}), "ours first");
    // Counted after our own copy has been processed, so that the updates it caused are not taken
    // for the one xclip must cause.
    const int before = updates;

    ChildProcess xclip = XclipOffers("from xclip ✓\r\nsecond line\n");
    EXPECT_TRUE(WaitUntil([&] { return updates > before; }, [this] { Pump(); }, 5s)) << "no WM_CLIPBOARDUPDATE";
    // The owner is now a window of another program, for which there is no handle here.
    EXPECT_EQ(GetClipboardOwner(), 0u);
    EXPECT_TRUE(Clipboard()->HasFormat(CF_TEXT));
    EXPECT_TRUE(Clipboard()->HasFormat(CF_UNICODETEXT));
    Focus(memo);
    server->Xdotool({"key", "ctrl+v"});
    // The line break offered as "\r\n" reads back from the memo as "\n".
    EXPECT_TRUE(WaitUntil([&] { return memo->Text() == "from xclip ✓\nsecond line\n"; }, [this] { Pump(); }, 10s)) << memo->Text();
    Focus(edit);
    edit->SetText("");
    server->Xdotool({"key", "shift+Insert"});
    // The edit has a single line and keeps the text up to the first line break.
    EXPECT_TRUE(WaitUntil([&] { return edit->Text() == "from xclip ✓"; }, [this] { Pump(); }, 10s)) << edit->Text();
    desktop->RemoveMessageFilter(filter);

    // The primary selection of another program goes where the middle button is pressed.
    ChildProcess primary = XclipOffers("selected elsewhere", "primary");
    memo->SetText("");
    const TPoint p = memo->ClientToScreen(Point(6, 6));
    // xdotool takes root coordinates, hence ClientToScreen above. Button 2 is the middle one.
    server->Xdotool({"mousemove", std::to_string(p.X), std::to_string(p.Y), "click", "2"});
    EXPECT_TRUE(WaitUntil([&] { return memo->Text() == "selected elsewhere"; }, [this] { Pump(); }, 10s)) << memo->Text();
}

TEST_F(ClipboardOnX11, ALargeTextGoesInPartsBothWays) {
    // At least 3 MiB, that is 3145728 bytes; LargeText stops after a whole line, so the size is
    // slightly above that.
    const std::string large = LargeText(3 << 20);
    memo->SetText(large);
    memo->SelectAll();
    memo->CopyToClipboard();
    Pump();
    const std::string read = Xclip({"-o", "-selection", "clipboard"});
    EXPECT_EQ(read.size(), large.size());
    // Compared inside EXPECT_TRUE, since EXPECT_EQ would print megabytes of text on a difference.
    EXPECT_TRUE(read == large) << "xclip read other bytes";

    // The tail has no line break and occurs nowhere else in the text, so losing the last bytes
    // shows.
    const std::string theirs = LargeText(2 << 20) + "the end";
    ChildProcess xclip = XclipOffers(theirs);
    memo->SetText("");
    // The paste is checked without a Pump in between: the call itself has to collect all the parts
    // before it returns.
    memo->PasteFromClipboard();
    EXPECT_EQ(memo->Text().size(), theirs.size());
    EXPECT_TRUE(memo->Text() == theirs) << "the paste differs";
}

TEST_F(ClipboardOnX11, AnOwnerThatStopsAnsweringOrGoesAwayGivesAnEmptyPasteSoon) {
    // The limit belongs with the bounds below: a paste must take at least 250 ms, a little under
    // the 300 set here, and less than 3 s.
    SetClipboardTimeout(300);
    memo->SetText("kept");
    ChildProcess xclip = XclipOffers("never read");
    // A stopped process keeps its X connection open, so it still owns the selection but never
    // answers. Killing it, further down, closes the connection and gives the other case, no owner
    // at all.
    ASSERT_EQ(kill(xclip.Pid(), SIGSTOP), 0);
    const auto start = std::chrono::steady_clock::now();
    memo->PasteFromClipboard();
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(memo->Text(), "kept");
    EXPECT_LT(waited, 3s) << "the paste waited too long";
    EXPECT_GE(waited, 250ms) << "the paste did not wait for the owner at all";
    Pump();  // the desktop goes on
    kill(xclip.Pid(), SIGKILL);
    kill(xclip.Pid(), SIGCONT);
    xclip.Wait(5s);
    // The server clears the ownership once the killed program's connection is closed. Waiting for
    // that makes the next paste meet an unowned clipboard, and lets the later wait for any owner
    // mean the thread below.
    ASSERT_TRUE(WaitUntil([&] { return SelectionOwner(server->Atom("CLIPBOARD")) == XCB_NONE; }, [this] { Pump(); }, 5s));
    memo->PasteFromClipboard();
    EXPECT_EQ(memo->Text(), "kept");

    // An owner that goes away in the middle of a large answer: the parts stop coming.
    std::atomic<bool> asked{false};
    // PasteFromClipboard blocks this thread, so the owner that answers it has to run on another.
    // It uses a connection of its own, because closing that is what makes its window and its
    // ownership vanish.
    std::thread owner([&] {
        xcb_connection_t* c = xcb_connect(server->Display().c_str(), nullptr);
        const xcb_window_t w = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, server->Root(), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        const xcb_atom_t clipboard = server->Atom("CLIPBOARD"), incr = server->Atom("INCR");
        xcb_set_selection_owner(c, w, clipboard, XCB_CURRENT_TIME);
        xcb_flush(c);
        // The deadline lets the thread end, and join return, even if no request ever comes.
        const auto until = std::chrono::steady_clock::now() + 10s;
        while (!asked && std::chrono::steady_clock::now() < until) {
            xcb_generic_event_t* e = xcb_poll_for_event(c);
            if (!e) {
                std::this_thread::sleep_for(1ms);
                continue;
            }
            if ((e->response_type & 0x7F) == XCB_SELECTION_REQUEST) {
                auto* r = reinterpret_cast<xcb_selection_request_event_t*>(e);
                // An INCR answer carries a single 32-bit number, a lower bound of the size to
                // come, here 1048576 bytes. The data would follow in parts, which this owner never
                // sends.
                const std::uint32_t size = 1 << 20;
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, r->requestor, r->property, incr, 32, 1, &size);
                // The property is written before the notice is sent, because the requestor reads
                // it as soon as the notice arrives.
                xcb_selection_notify_event_t n{};
                n.response_type = XCB_SELECTION_NOTIFY;
                n.requestor = r->requestor;
                n.selection = r->selection;
                n.target = r->target;
                n.property = r->property;
                n.time = r->time;
                xcb_send_event(c, 0, r->requestor, 0, reinterpret_cast<const char*>(&n));
                xcb_flush(c);
                asked = true;
            }
            std::free(e);
        }
        xcb_disconnect(c);  // gone before the first part
    });
    ASSERT_TRUE(WaitUntil([&] { return SelectionOwner(server->Atom("CLIPBOARD")) != XCB_NONE; }, [this] { Pump(); }, 5s));
    const auto again = std::chrono::steady_clock::now();
    memo->PasteFromClipboard();
    owner.join();
    // Shows that the paste reached this owner; without it, "kept" could also mean that nothing was
    // requested.
    EXPECT_TRUE(asked);
    EXPECT_EQ(memo->Text(), "kept");
    EXPECT_LT(std::chrono::steady_clock::now() - again, 3s);
}

// A clipboard manager of the test's own: it owns CLIPBOARD_MANAGER and, asked to SAVE_TARGETS,
// reads the clipboard's UTF8_STRING from its owner before it says yes.
class ClipboardManager {
public:
    explicit ClipboardManager(const XServer& server) : server_(server) {
        connection_ = xcb_connect(server.Display().c_str(), nullptr);
        window_ = xcb_generate_id(connection_);
        const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, server.Root(), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
        xcb_set_selection_owner(connection_, window_, server.Atom("CLIPBOARD_MANAGER"), XCB_CURRENT_TIME);
        xcb_flush(connection_);
        // Started last, when the connection, the window and the remaining members that serve()
        // uses are ready.
        thread_ = std::thread([this] { serve(); });
    }
    ~ClipboardManager() {
        // The flag ends the polling loop, the join waits for it, and only then may the connection
        // that the thread uses be closed.
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        xcb_disconnect(connection_);
    }
    // What it kept, once it answered (or gave up waiting).
    std::string Kept() {
        // The thread writes kept_ without a lock, so it may be read only after the join. The wait
        // is bounded by the deadline in serve().
        if (thread_.joinable()) thread_.join();
        return kept_;
    }

private:
    void serve() {
        const xcb_atom_t save = server_.Atom("SAVE_TARGETS"), utf8 = server_.Atom("UTF8_STRING"), clipboard = server_.Atom("CLIPBOARD"),
                         into = server_.Atom("KEPT");
        // A copy of the request, because its event is freed at the end of the loop pass while the
        // answer is sent in a later one, once the text has come.
        xcb_selection_request_event_t asked{};
        bool asking = false;
        const auto until = std::chrono::steady_clock::now() + 15s;
        while (!stop_ && std::chrono::steady_clock::now() < until) {
            xcb_generic_event_t* e = xcb_poll_for_event(connection_);
            if (!e) {
                std::this_thread::sleep_for(1ms);
                continue;
            }
            const std::uint8_t type = e->response_type & 0x7F;
            if (type == XCB_SELECTION_REQUEST && reinterpret_cast<xcb_selection_request_event_t*>(e)->target == save) {
                asked = *reinterpret_cast<xcb_selection_request_event_t*>(e);
                asking = true;
                // Asks the clipboard's owner to put its text into a property of this window. The
                // owner must therefore still serve requests while it waits for its own
                // SAVE_TARGETS answer.
                xcb_convert_selection(connection_, window_, clipboard, utf8, into, XCB_CURRENT_TIME);
                xcb_flush(connection_);
            } else if (type == XCB_SELECTION_NOTIFY && asking) {
                // Reads and deletes the property. The length is given in 32-bit units, so 1 << 20
                // allows up to 4 MiB. If the owner refused, the property does not exist and kept_
                // stays empty.
                std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
                    xcb_get_property_reply(connection_, xcb_get_property(connection_, 1, window_, into, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20), nullptr),
                    &std::free);
                if (reply) kept_.assign(static_cast<const char*>(xcb_get_property_value(reply.get())),
                                        static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
                // The answer goes out after the text is stored, since the owner may disappear as
                // soon as it has it. It repeats the fields of the saved request so that the
                // requestor can match it.
                xcb_selection_notify_event_t n{};
                n.response_type = XCB_SELECTION_NOTIFY;
                n.requestor = asked.requestor;
                n.selection = asked.selection;
                n.target = asked.target;
                n.property = asked.property;
                n.time = asked.time;
                xcb_send_event(connection_, 0, asked.requestor, 0, reinterpret_cast<const char*>(&n));
                xcb_flush(connection_);
                // The return skips the free at the end of the loop.
                std::free(e);
                return;
            }
            std::free(e);
        }
    }

    const XServer& server_;
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t window_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::string kept_;
};

TEST_F(ClipboardOnX11, WhatWeOwnGoesToARunningClipboardManagerAtTheEnd) {
    // The manager must own its selection before the desktop ends. It answers on its own thread, so
    // it can serve the desktop while the reset below keeps this one busy.
    ClipboardManager manager(*server);
    Clipboard()->SetAsText("kept after the end");
    Pump();
    app.reset();
    desktop.reset();  // hands the clipboard over
    EXPECT_EQ(manager.Kept(), "kept after the end");
}

} // namespace
} // namespace vb::test
