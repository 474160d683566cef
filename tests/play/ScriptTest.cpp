// The script language: every command, key chords, and the messages of malformed lines.
#include "drive/play/Script.h"

#include "platform/windows/Messages.h"

#include <gtest/gtest.h>

#include <string>

namespace vb::play {
namespace {

// Feeds text to the parser and compares the steps, chords or errors that come back; no desktop or
// form is involved. Each step keeps the number of its source line, counted with blank and comment
// lines included, so that an error can point to it. The chord and error tests walk through tables
// and name the current row in a trace, so a failure tells which input caused it.
TEST(ScriptTest, EveryCommandWithItsLineSkippingBlanksAndComments) {
    const Script s = ParseScript("# a comment\n"
                                 "\n"
                                 "move 10 20\n"
                                 "click 30 40\n"
                                 "   click -5 +6 right\n"
                                 "down 1 2 right\r\n"
                                 "up 3 4\n"
                                 "\t# an indented comment\n"
                                 "wheel 5 6 -3\n"
                                 "key Alt+F4\n"
                                 "type  two  blanks kept \n"
                                 "wait 400\n"
                                 "shot out/a b.png\n"
                                 "dump -\n",
                                 "s.txt");
    // Fourteen lines less two comments and one blank line leave eleven steps.
    ASSERT_EQ(s.Steps.size(), 11u);
    EXPECT_EQ(s.Path, "s.txt");
    const Step& move = s.Steps[0];
    EXPECT_EQ(move.Kind, StepKind::Move);
    EXPECT_EQ(move.Line, 3);
    EXPECT_EQ(move.At, (TPoint{10, 20}));
    EXPECT_EQ(s.Steps[1].Kind, StepKind::Click);
    // With no button word the left one is meant.
    EXPECT_EQ(s.Steps[1].Button, MouseButton::Left);
    // Leading blanks are skipped, and a number may carry either sign, so "+6" reads as 6.
    EXPECT_EQ(s.Steps[2].At, (TPoint{-5, 6}));
    EXPECT_EQ(s.Steps[2].Button, MouseButton::Right);
    EXPECT_EQ(s.Steps[2].Line, 5);
    EXPECT_EQ(s.Steps[3].Kind, StepKind::Down);
    // This line ends in a carriage return and a line feed; the return must not stick to the word
    // "right".
    EXPECT_EQ(s.Steps[3].Button, MouseButton::Right);
    EXPECT_EQ(s.Steps[4].Kind, StepKind::Up);
    EXPECT_EQ(s.Steps[4].At, (TPoint{3, 4}));
    EXPECT_EQ(s.Steps[5].Kind, StepKind::Wheel);
    EXPECT_EQ(s.Steps[5].Line, 9);
    EXPECT_EQ(s.Steps[5].Notches, -3);
    EXPECT_EQ(s.Steps[6].Kind, StepKind::Key);
    EXPECT_EQ(s.Steps[6].Key.VirtualKey, VK_F4);
    EXPECT_EQ(s.Steps[6].Key.Modifiers, kmAlt);
    EXPECT_EQ(s.Steps[7].Kind, StepKind::Type);
    // Only the one blank after the command is a separator. The second blank, the double one inside
    // and the one at the end all belong to the text.
    EXPECT_EQ(s.Steps[7].Text, " two  blanks kept ");
    EXPECT_EQ(s.Steps[8].Kind, StepKind::Wait);
    EXPECT_EQ(s.Steps[8].Milliseconds, 400u);
    EXPECT_EQ(s.Steps[9].Kind, StepKind::Shot);
    // A path runs to the end of its line, so it can hold blanks without quoting.
    EXPECT_EQ(s.Steps[9].Text, "out/a b.png");
    EXPECT_EQ(s.Steps[10].Kind, StepKind::Dump);
    EXPECT_EQ(s.Steps[10].Text, "-");
    EXPECT_EQ(s.Steps[10].Line, 14);
}

TEST(ScriptTest, TypedTextMayHoldAnyCharacter) {
    // Sequences of two, three, three and four bytes. The third is U+FFFD, which decoders often put
    // in place of bad input; here it is valid text and must not be taken for an error.
    const std::string text = "\xc3\xa9\xe2\x82\xac\xef\xbf\xbd\xf0\x9f\x98\x80";
    EXPECT_EQ(ParseScript("type " + text + "\n", "s").Steps.at(0).Text, text);
}

TEST(ScriptTest, AnEmptyScriptHasNoSteps) {
    EXPECT_TRUE(ParseScript("", "s").Steps.empty());
    EXPECT_TRUE(ParseScript("\n\n# nothing\n", "s").Steps.empty());
}

// Each row gives the text, the expected key and modifiers, and the name that KeyChordName writes
// back. Case does not matter in the input, and "a" gives the key A without Shift. The name comes
// out in one fixed form: "Shift+Ctrl+Alt+7" returns as "Ctrl+Alt+Shift+7". Alt with nothing after
// it is a key of its own, not a modifier.
TEST(ScriptTest, KeyChords) {
    struct Case {
        const char* text;
        UINT vk;
        KeyModifiers modifiers;
        const char* name;
    };
    const Case cases[] = {
        {"Return", VK_RETURN, kmNone, "Return"},
        {"escape", VK_ESCAPE, kmNone, "Escape"},
        {"Tab", VK_TAB, kmNone, "Tab"},
        {"Shift+Tab", VK_TAB, kmShift, "Shift+Tab"},
        {"Space", VK_SPACE, kmNone, "Space"},
        {"Up", VK_UP, kmNone, "Up"},
        {"Down", VK_DOWN, kmNone, "Down"},
        {"Left", VK_LEFT, kmNone, "Left"},
        {"Right", VK_RIGHT, kmNone, "Right"},
        {"Home", VK_HOME, kmNone, "Home"},
        {"End", VK_END, kmNone, "End"},
        {"Apps", VK_APPS, kmNone, "Apps"},
        {"F1", VK_F1, kmNone, "F1"},
        {"f12", VK_F12, kmNone, "F12"},
        {"Alt+F4", VK_F4, kmAlt, "Alt+F4"},
        {"a", 'A', kmNone, "A"},
        {"Ctrl+x", 'X', kmCtrl, "Ctrl+X"},
        {"Shift+Ctrl+Alt+7", '7', kmCtrl | kmAlt | kmShift, "Ctrl+Alt+Shift+7"},
        {"Alt", VK_MENU, kmNone, "Alt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto chord = ParseKeyChord(c.text);
        ASSERT_TRUE(chord);
        EXPECT_EQ(chord->VirtualKey, c.vk);
        EXPECT_EQ(chord->Modifiers, c.modifiers);
        EXPECT_EQ(KeyChordName(*chord), c.name);
    }
    // Function keys run from F1 to F12 without a leading zero, a chord must end in a key, and plus
    // is only a separator. The accented letter is refused because a letter key has to be one of A
    // to Z.
    for (const char* bad : {"", "F0", "F13", "F01", "Meta+A", "Ctrl+", "Ctrl++", "AB", "+", "Ctrl+Foo", "é"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ParseKeyChord(bad));
    }
}

// A bad line is named by the script and its line; the message says what is wrong.
TEST(ScriptTest, MalformedLinesNameTheScriptAndLine) {
    struct Case {
        const char* line;
        const char* message;
    };
    // The expected texts are fragments, so a row can stop early where another row already shows
    // the full wording. Commands are case sensitive, unlike key names. The rows that are not UTF-8
    // cover bytes that never occur in it, an encoded surrogate, an overlong form and a sequence
    // cut short.
    const Case cases[] = {
        {"jump 1 2", "unknown command 'jump' (use move, click, down, up, wheel, key, type, wait, shot or dump)"},
        {"Click 1 2", "unknown command 'Click'"},
        {"move 1", "move needs X Y (a screen point)"},
        {"move 1 2 3", "move needs X Y"},
        {"move x 2", "'x' is not a coordinate (an integer)"},
        {"move 1.5 2", "'1.5' is not a coordinate"},
        {"move 100001 0", "coordinate 100001 lies outside -100000 to 100000"},
        {"click 1", "click needs X Y and, for another button than the left one, right or middle"},
        {"down 1 2 sideways", "'sideways' is not a mouse button (use right, middle or left)"},
        {"up 1 2 right 4", "up needs X Y"},
        {"wheel 1 2", "wheel needs X Y N (N notches, positive away from the user)"},
        {"wheel 1 2 x", "'x' is not a number of notches"},
        {"wheel 1 2 101", "wheel 101: the notches lie between -100 and 100"},
        {"key", "key needs one key name, such as Return, Alt+F4 or Ctrl+Shift+X"},
        {"key Ctrl X", "key needs one key name"},
        {"key Foo", "'Foo' is not a key (Foo is not a key name: use a letter, a digit, Return"},
        {"key Meta+A", "'Meta+A' is not a key (Meta is not Ctrl, Alt or Shift)"},
        {"type", "type needs the text to type"},
        {"type ", "type needs the text to type"},
        {"type \xff\xfe", "the text to type is not UTF-8"},
        {"type \xed\xa0\x80", "the text to type is not UTF-8"},
        {"type \xc0\xaf", "the text to type is not UTF-8"},
        {"type ab\xe2\x82", "the text to type is not UTF-8"},
        {"wait", "wait needs MS (milliseconds)"},
        {"wait -1", "wait -1: the milliseconds lie between 0 and 86400000"},
        {"wait soon", "'soon' is not a number of milliseconds"},
        {"shot", "shot needs the path of the file to write"},
        {"dump   ", "dump needs the path of the file to write"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The comment, the blank line and a good step put the bad line at number 4, which shows
        // that skipped lines are counted. The good step after it must not hide the error.
        const std::string text = "# first\n\nmove 1 1\n" + std::string(c.line) + "\nclick 2 2\n";
        try {
            ParseScript(text, "dir/s.txt");
            // Reached only if the parser accepted the line; without it such a row would pass
            // unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const EScriptError& e) {
            EXPECT_EQ(e.Message().rfind("dir/s.txt:4: ", 0), 0u) << e.Message();
            EXPECT_NE(e.Message().find(c.message), std::string::npos) << e.Message();
        }
    }
}

TEST(ScriptTest, TheFirstBadLineIsReported) {
    try {
        ParseScript("move 1 1\r\nbad\r\nworse\r\n", "s");
        ADD_FAILURE() << "no error";
    } catch (const EScriptError& e) {
        EXPECT_EQ(e.Message(), "s:2: unknown command 'bad' (use move, click, down, up, wheel, key, type, wait, shot or dump)");
    }
}

TEST(ScriptTest, AMissingScriptIsAFileError) {
    // A script that cannot be opened has no line to blame, so the error is the file's own type and
    // not EScriptError.
    EXPECT_THROW(ReadScript("/nonexistent/script.txt"), EFOpenError);
}


// A word of any size or bytes is quoted short and printable.
TEST(ScriptTest, MessagesQuoteAShortPrintablePartOfAWord) {
    const std::string huge(1 << 20, 'q');
    // Each input goes through a different message: an unknown command, a coordinate, a key name
    // and a number of milliseconds. The word of 1,048,576 letters tests the length, the control
    // bytes the printing.
    const std::string cases[] = {huge + " 1 2", "move " + huge + " 2", "key \x01\x02" + huge, "wait \x1b[2J"};
    for (const std::string& line : cases) {
        try {
            ParseScript(line + "\n", "s.txt");
            ADD_FAILURE() << "no error";
        } catch (const EScriptError& e) {
            EXPECT_LT(e.Message().size(), 400u);
            // The cast matters where char is signed: a byte of 0x80 or more would otherwise be
            // negative and fail the comparison.
            for (const char c : e.Message()) EXPECT_GE(static_cast<unsigned char>(c), 0x20) << e.Message();
        }
    }
}

} // namespace
} // namespace vb::play
