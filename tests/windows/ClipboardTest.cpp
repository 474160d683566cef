// The desktop's clipboard in memory: opening, data in both text formats, owners, listeners and
// the errors of each call.
#include "tests/windows/Fixture.h"

#include <cstring>
#include <string>

namespace vb::test {
namespace {

// Makes global memory blocks from text and reads them back. A block that SetClipboardData accepts
// belongs to the clipboard from then on, so the tests free no block they have put down.
class ClipboardTest : public DesktopTest {
protected:
    static HGLOBAL Block(const void* bytes, std::size_t size) {
        const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
        // A moveable block's handle is not its address; GlobalLock gives the address, valid until
        // the unlock.
        std::memcpy(GlobalLock(memory), bytes, size);
        GlobalUnlock(memory);
        return memory;
    }
    static HGLOBAL Ansi(const std::string& text) { return Block(text.c_str(), text.size() + 1); }
    // The terminating zero is counted in, as the readers below stop at it: u"" makes a block of 2
    // bytes.
    static HGLOBAL Unicode(const std::u16string& text) { return Block(text.c_str(), (text.size() + 1) * sizeof(char16_t)); }
    static std::string AnsiOf(HANDLE memory) {
        const auto* bytes = static_cast<const char*>(GlobalLock(memory));
        // Copied while the block is locked, so the text outlives the unlock and later changes of
        // the clipboard.
        std::string text(bytes);
        GlobalUnlock(memory);
        return text;
    }
    static std::u16string UnicodeOf(HANDLE memory) {
        const auto* units = static_cast<const char16_t*>(GlobalLock(memory));
        std::u16string text(units);
        GlobalUnlock(memory);
        return text;
    }
};

// Puts down one format per case and reads both, so each conversion between UTF-8 and UTF-16 is
// covered, with the empty text too.
TEST_F(ClipboardTest, TextPutDownInOneFormatIsGivenInTheOther) {
    const HWND w = Make({0, 0, 50, 50});
    struct Case {
        bool unicode;
        std::string utf8;
        std::u16string utf16;
    };
    // The emoji lies outside the basic plane: four bytes in UTF-8, a surrogate pair in UTF-16.
    for (const Case& c : {Case{false, "plain", u"plain"}, Case{false, "Grüße \xF0\x9F\x98\x80", u"Grüße \U0001F600"},
                          Case{true, "Grüße \xF0\x9F\x98\x80", u"Grüße \U0001F600"}, Case{true, "", u""}}) {
        SCOPED_TRACE(c.utf8);
        ASSERT_TRUE(OpenClipboard(w));
        ASSERT_TRUE(EmptyClipboard());
        const HGLOBAL put = c.unicode ? Unicode(c.utf16) : Ansi(c.utf8);
        EXPECT_EQ(SetClipboardData(c.unicode ? CF_UNICODETEXT : CF_TEXT, put), put);
        ASSERT_TRUE(CloseClipboard());
        EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
        EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
        // One block was put down, yet two formats count, the converted one included.
        EXPECT_EQ(CountClipboardFormats(), 2);
        ASSERT_TRUE(OpenClipboard(w));
        EXPECT_EQ(AnsiOf(GetClipboardData(CF_TEXT)), c.utf8);
        EXPECT_EQ(UnicodeOf(GetClipboardData(CF_UNICODETEXT)), c.utf16);
        // Enumeration gives the format put down first and the converted one after it.
        EXPECT_EQ(EnumClipboardFormats(0), c.unicode ? CF_UNICODETEXT : CF_TEXT);
        EXPECT_EQ(EnumClipboardFormats(EnumClipboardFormats(0)), c.unicode ? CF_TEXT : CF_UNICODETEXT);
        // The sum less the format put down is the other one, which comes last. Zero after it means
        // the end of the list, and ERROR_SUCCESS below tells that from a failure.
        EXPECT_EQ(EnumClipboardFormats(CF_TEXT + CF_UNICODETEXT - (c.unicode ? CF_UNICODETEXT : CF_TEXT)), 0u);
        EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
        ASSERT_TRUE(CloseClipboard());
    }
}

TEST_F(ClipboardTest, AnUnpairedSurrogateBecomesTheReplacementCharacter) {
    ASSERT_TRUE(OpenClipboard(0));
    EmptyClipboard();
    SetClipboardData(CF_UNICODETEXT, Unicode(std::u16string{u'a', char16_t(0xD800), u'b'}));
    // The lone high surrogate becomes U+FFFD, three bytes in UTF-8. The literal is split because
    // "\xBDb" would read the b as another hex digit.
    EXPECT_EQ(AnsiOf(GetClipboardData(CF_TEXT)), "a\xEF\xBF\xBD" "b");
    CloseClipboard();
}

TEST_F(ClipboardTest, TheWindowThatEmptiesOwnsAndTheOwnerBeforeIsTold) {
    const HWND first = Make({0, 0, 50, 50});
    const HWND second = Make({0, 0, 50, 50});
    EXPECT_EQ(GetClipboardOwner(), 0u);
    {
        // The guard closes the clipboard at the end of its block, so no window has it open
        // afterwards while the ownership stays.
        const ClipboardGuard open(first);
        ASSERT_TRUE(open);
        EXPECT_EQ(GetOpenClipboardWindow(), first);
        EmptyClipboard();
        SetClipboardData(CF_TEXT, Ansi("one"));
    }
    EXPECT_EQ(GetOpenClipboardWindow(), 0u);
    EXPECT_EQ(GetClipboardOwner(), first);
    {
        const ClipboardGuard open(second);
        EmptyClipboard();
        SetClipboardData(CF_TEXT, Ansi("two"));
    }
    // The first window is told once, when the second empties the clipboard; its own emptying, with
    // no owner before it, sent it nothing.
    EXPECT_EQ(Count(first, WM_DESTROYCLIPBOARD), 1);
    EXPECT_EQ(GetClipboardOwner(), second);
    DestroyWindow(second);
    EXPECT_EQ(GetClipboardOwner(), 0u);  // the data stays
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
}

TEST_F(ClipboardTest, ListenersHearOfEachChangeOnce) {
    const HWND listener = Make({0, 0, 50, 50});
    ASSERT_TRUE(AddClipboardFormatListener(listener));
    ASSERT_TRUE(AddClipboardFormatListener(listener));  // once is enough
    const DWORD before = GetClipboardSequenceNumber();
    {
        // Emptying and two puts within one opening count as a single change: one message and a
        // sequence number one higher.
        const ClipboardGuard open(0);
        EmptyClipboard();
        SetClipboardData(CF_TEXT, Ansi("a"));
        SetClipboardData(CF_UNICODETEXT, Unicode(u"a"));
    }
    {
        const ClipboardGuard open(0);  // read only: no change
        GetClipboardData(CF_TEXT);
    }
    // The update message reaches the listener through the queue, so it is counted only after the
    // messages are processed.
    desktop().ProcessMessages();
    EXPECT_EQ(Count(listener, WM_CLIPBOARDUPDATE), 1);
    EXPECT_EQ(GetClipboardSequenceNumber(), before + 1);
    ASSERT_TRUE(RemoveClipboardFormatListener(listener));
    // One removal undoes both additions, so the second finds nothing to remove.
    EXPECT_FALSE(RemoveClipboardFormatListener(listener));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// Runs the failing calls in an order that builds the state each one needs, first closed, then
// open, then holding a block, and compares the results at the end.
TEST_F(ClipboardTest, EachCallFailsAsTheClassicOneDoes) {
    const HWND w = Make({0, 0, 50, 50});
    const HWND other = Make({0, 0, 50, 50});
    // A refused SetClipboardData leaves the block with the caller, so this one handle serves every
    // failing call until it is accepted below.
    const HGLOBAL text = Ansi("x");
    struct Case {
        const char* what;
        bool failed;
        DWORD error;
        DWORD expected;
    };
    std::vector<Case> cases;
    // The call is made before the error it set is read.
    const auto check = [&](const char* what, bool failed, DWORD expected) { cases.push_back({what, failed, GetLastError(), expected}); };
    check("close without open", !CloseClipboard(), ERROR_CLIPBOARD_NOT_OPEN);
    check("empty without open", !EmptyClipboard(), ERROR_CLIPBOARD_NOT_OPEN);
    check("set without open", !SetClipboardData(CF_TEXT, text), ERROR_CLIPBOARD_NOT_OPEN);
    check("get without open", !GetClipboardData(CF_TEXT), ERROR_CLIPBOARD_NOT_OPEN);
    check("enum without open", !EnumClipboardFormats(0), ERROR_CLIPBOARD_NOT_OPEN);
    check("open a dead window", !OpenClipboard(0xDEAD0), ERROR_INVALID_WINDOW_HANDLE);
    ASSERT_TRUE(OpenClipboard(w));
    EXPECT_TRUE(OpenClipboard(w));  // again by the same window
    check("open while another has it", !OpenClipboard(other), ERROR_ACCESS_DENIED);
    // Leaves no format behind, which the absent format check further down relies on.
    EmptyClipboard();
    check("format 0", !SetClipboardData(0, text), ERROR_INVALID_PARAMETER);
    check("delayed rendering", !SetClipboardData(CF_TEXT, 0), ERROR_NOT_SUPPORTED);
    check("no block", !SetClipboardData(CF_TEXT, 0x1234), ERROR_INVALID_HANDLE);
    check("absent format", !GetClipboardData(CF_TEXT), ERROR_NOT_FOUND);
    // From here the clipboard owns the block: it can be neither put down a second time nor freed
    // by the test.
    ASSERT_EQ(SetClipboardData(CF_TEXT, text), text);
    check("the clipboard's block again", !SetClipboardData(CF_UNICODETEXT, text), ERROR_INVALID_HANDLE);
    // GlobalFree returns the handle when it fails and null when it succeeds, so getting the handle
    // back is the failure.
    check("free the clipboard's block", GlobalFree(text) == text, ERROR_ACCESS_DENIED);
    CloseClipboard();
    const HGLOBAL unlocked = Ansi("y");
    check("unlock a block not locked", !GlobalUnlock(unlocked), ERROR_NOT_LOCKED);
    check("a block too large", !GlobalAlloc(GMEM_MOVEABLE, kGlobalMemoryLimit + 1), ERROR_NOT_ENOUGH_MEMORY);
    check("lock no block", !GlobalLock(0x77), ERROR_INVALID_HANDLE);
    check("listen on no window", !AddClipboardFormatListener(0), ERROR_INVALID_WINDOW_HANDLE);
    // Each failure is reported under its own description, and one wrong case does not hide those
    // after it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(c.failed);
        EXPECT_EQ(c.error, c.expected);
    }
}

TEST_F(ClipboardTest, GlobalBlocksLockCountAndFree) {
    // GHND asks for a moveable block filled with zeros, which the look at the last byte relies on.
    const HGLOBAL memory = GlobalAlloc(GHND, 16);
    ASSERT_NE(memory, 0u);
    EXPECT_EQ(GlobalSize(memory), 16u);
    auto* bytes = static_cast<unsigned char*>(GlobalLock(memory));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(bytes[15], 0);
    // A second lock gives the same address and raises the count to two.
    EXPECT_EQ(GlobalLock(memory), bytes);
    EXPECT_TRUE(GlobalUnlock(memory));
    // The first unlock returns true as one lock remains. The second brings the count to zero and
    // returns false, with ERROR_SUCCESS to show that this is no failure.
    EXPECT_FALSE(GlobalUnlock(memory));
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_EQ(GlobalFree(memory), 0u);
    // A freed handle has size 0, and the error tells it from a block that is merely empty.
    EXPECT_EQ(GlobalSize(memory), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

// Text set as the primary selection must not show up as a clipboard format, and reading it before
// any was set fails with ERROR_NOT_FOUND.
TEST_F(ClipboardTest, ThePrimarySelectionIsApartFromTheClipboard) {
    std::string text;
    EXPECT_FALSE(GetPrimarySelectionText(text));
    EXPECT_EQ(GetLastError(), ERROR_NOT_FOUND);
    ASSERT_TRUE(SetPrimarySelectionText("selected"));
    ASSERT_TRUE(SetPrimarySelectionText(""));  // a collapsed selection keeps the last
    ASSERT_TRUE(GetPrimarySelectionText(text));
    EXPECT_EQ(text, "selected");
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
}

// A plain TEST without the fixture, so no desktop exists here. Even allocating a block fails then,
// not only the clipboard calls.
TEST(ClipboardWithoutDesktop, EveryCallFails) {
    EXPECT_FALSE(OpenClipboard(0));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, 4), 0u);
    EXPECT_EQ(GetClipboardOwner(), 0u);
    std::string text;
    EXPECT_FALSE(GetPrimarySelectionText(text));
}

} // namespace
} // namespace vb::test
