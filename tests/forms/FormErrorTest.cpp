// Malformed form files: each gives an EReadError naming the file, the line and the fault, and
// leaves nothing of what the failed read created.
#include "TestClasses.h"
#include "platform/forms/FormReader.h"
#include "platform/forms/FormText.h"
#include "platform/forms/FormWriter.h"

#include <gtest/gtest.h>

namespace vb::test {
namespace {

// Feeds malformed texts to the reader and compares the complete message, then checks that the
// failed read left no components behind. A BadFile is one such pair, run by
// EachBadFileNamesFileLineAndFault both into an existing form and through ReadComponentFromText,
// which creates the root itself. The later tests take limits at their exact edge: nesting, bytes,
// nodes and text length. Others print trees or components and parse them back, so that what the
// writer produces stays readable.
struct BadFile {
    const char* text;
    const char* message; // the whole message after "bad.vfm:"
};

const BadFile kBadFiles[] = {
    // Syntax.
    {"", "1: Expected 'object' but found end of file"},
    {"objekt Form1: TTestForm\nend\n", "1: Expected 'object' but found 'objekt'"},
    {"object Form1 TTestForm\nend\n", "1: Expected ':' but found 'TTestForm'"},
    {"object Form1:\nend\n", "2: Expected a class name but found 'end'"},
    {"object Form1: TTestForm\n  Caption 'x'\nend\n", "2: Expected '=' but found '''"},
    {"object Form1: TTestForm\n  Caption = \nend\n", "3: Expected a property value but found 'end'"},
    {"object Form1: TTestForm\n  Caption =", "2: Expected a property value but found end of file"},
    {"object Form1: TTestForm\n  Caption = 'x\nend\n", "2: Unterminated string"},
    {"object Form1: TTestForm\n  Caption = 'x' +\nend\n", "3: Expected a string after '+' but found 'end'"},
    {"object Form1: TTestForm\n  Caption = 'x'\n", "3: Expected 'end' of object Form1 but found end of file"},
    {"object Form1: TTestForm\nend\nend\n", "3: Expected end of file but found 'end'"},
    {"object Form1: TTestForm\n  Caption = #55296\nend\n", "2: Invalid character code"},
    {"object Form1: TTestForm\n  Caption = 'bad \xC3('\nend\n", "2: Invalid UTF-8 text in string"},
    {"object Form1: TTestForm\n  Settings.Width = 1.5\nend\n", "2: Invalid property value 1.5 for Form1.Settings.Width: expected an integer"},
    {"object Form1: TTestForm\n  Settings.Big = 99999999999999999999\nend\n", "2: Integer value is out of range"},
    {"object Form1: TTestForm\n  Settings.Data = {4F4B0\n}\nend\n", "3: Invalid binary value: odd number of hexadecimal digits"},
    {"object Form1: TTestForm\n  Settings.Data = {\n 4F4BZZ}\nend\n", "3: Invalid binary value: 'ZZ' is not a hexadecimal digit"},
    {"object Form1: TTestForm\n  Settings.Data = {4F4B", "2: Expected '}' but found end of file"},
    {"object Form1: TTestForm\n  object A: TTestItem [x]\n  end\nend\n", "2: Expected a child order index but found 'x'"},
    {"object Form1: TTestForm\n  Settings.Width = 1.5.2\nend\n", "2: Invalid numeric value: unexpected '.'"},
    {"object Form1: TTestForm\n  Caption = ( 'a'\nend\n", "3: Expected a property value but found 'end'"},
    {"object Form1: TTestForm\n  Caption = < item\n  end\n  item X = 1 >\nend\n", "4: Expected a property name but found '>'"},
    {"object Form1: TTestForm\n  Caption = < thing >\nend\n", "2: Expected 'item' or '>' but found 'thing'"},
    // Meaning.
    {"object Form1: TNoSuchForm\nend\n", "1: Class TNoSuchForm not found: register it before reading, with RegisterClass<TNoSuchForm, Base>()"},
    {"object Form1: TTestMenu\nend\n", "1: The form file describes a TTestMenu, not a TTestForm"},
    {"object Form1: TTestForm\n  Settings.Widht = 3\nend\n", "2: Property Settings.Widht does not exist"},
    {"object Form1: TTestForm\n  Caption.Length = 3\nend\n", "2: Property Caption.Length does not exist"},
    {"object Form1: TTestForm\n  object X: TNoSuchClass\n  end\nend\n", "2: Class TNoSuchClass not found: register it before reading, with RegisterClass<TNoSuchClass, Base>()"},
    {"object Form1: TTestForm\n  object X: TTestFont\n  end\nend\n", "2: Class TTestFont is not a component class"},
    // The bar menus are registered by one call of their unit, which this program never made.
    {"object Form1: TTestForm\n  object M: TKvBarPopupMenu\n  end\nend\n",
     "2: Class TKvBarPopupMenu not found: call RegisterVelbrantClasses() before reading form files that name the bar menus"},
    {"object Form1: TTestForm\n  Settings.Width = 'wide'\nend\n",
     "2: Invalid property value 'wide' for Form1.Settings.Width: expected an integer"},
    {"object Form1: TTestForm\n  Settings.Width = 10001\nend\n",
     "2: Invalid property value 10001 for Form1.Settings.Width: the value must lie between 0 and 10000"},
    {"object Form1: TTestForm\n  Settings.Font.Height = 2147483648\nend\n",
     "2: Invalid property value 2147483648 for Form1.Settings.Font.Height: the value must lie between -2147483648 "
     "and 2147483647"},
    {"object Form1: TTestForm\n  Settings.Visible = Yes\nend\n",
     "2: Invalid property value Yes for Form1.Settings.Visible: expected True or False"},
    {"object Form1: TTestForm\n  Settings.Side = tsUp\nend\n",
     "2: Invalid property value tsUp for Form1.Settings.Side: tsUp is not a TTestSide value"},
    {"object Form1: TTestForm\n  Settings.Font.Style = [tfBold, tfWide]\nend\n",
     "2: Invalid property value [tfBold, tfWide] for Form1.Settings.Font.Style: tfWide is not a TTestStyle value"},
    {"object Form1: TTestForm\n  Color = clPink\nend\n",
     "2: Invalid property value clPink for Form1.Color: clPink is not a colour name"},
    {"object Form1: TTestForm\n  Color = $100000000\nend\n",
     "2: Invalid property value $100000000 for Form1.Color: a colour is a 32-bit value"},
    {"object Form1: TTestForm\n  Settings = 3\nend\n",
     "2: Invalid property value 3 for Form1.Settings: Settings is an object; store its properties as "
     "Settings.Name = value"},
    {"object Form1: TTestForm\n  Settings.Data = {0102}\nend\n",
     "2: Error reading Form1.Settings.Data: Bitmap image is not valid"},
    {"object Form1: TTestForm\n  Menu = Menu2\n  object Menu1: TTestMenu\n  end\nend\n",
     "2: Unresolved reference to Menu2 in Form1.Menu"},
    {"object Form1: TTestForm\n  Menu = Item1\n  object Menu1: TTestMenu\n    object Item1: TTestItem\n    end\n  end\nend\n",
     "2: Invalid property value Item1 for Form1.Menu: Item1 is a TTestItem, not a TTestMenu"},
    {"object Form1: TTestForm\n  Menu = Form2.Menu1\nend\n",
     "2: Unresolved reference to Form2.Menu1 in Form1.Menu"},
    {"object Form1: TTestForm\n  Menu = Form2.Menu1.Items\nend\n",
     "2: Invalid property value Form2.Menu1.Items for Form1.Menu: references to other forms are not supported"},
    {"object Form1: TTestForm\n  OnCreate = FormCreat\nend\n",
     "2: Method FormCreat referenced by Form1.OnCreate does not exist"},
    {"object Form1: TTestForm\n  OnCreate = ItemPaint\nend\n",
     "2: Method ItemPaint referenced by Form1.OnCreate has an incompatible parameter list"},
    {"object Form1: TTestForm\n  object Menu1: TTestMenu\n  end\n  object menu1: TTestMenu\n  end\nend\n",
     "4: Invalid component name menu1: A component named menu1 already exists"},
    {"object Form1: TTestForm\n  object M: TTestMenu\n    object Item1: TTestItem\n      object Menu1: TTestMenu\n"
     "      end\n    end\n  end\nend\n",
     "4: A TTestMenu cannot be placed in Item1 (TTestItem)"},
    {"object Form1: TTestForm\n  object Item1: TTestItem\n  end\nend\n",
     "2: Cannot place Item1 in Form1: A TTestItem belongs in a TTestMenu or a TTestItem"},
};

TEST(FormErrors, EachBadFileNamesFileLineAndFault) {
    RegisterTestClasses();
    // A form that is already in use must not notice anything.
    TTestForm shown(nullptr);
    // Holds a resolved reference and a nested item, so damage to either by a later failed read
    // would show in the two checks after the loop.
    ReadComponent(&shown, "object Shown: TTestForm\n  Menu = Menu1\n  object Menu1: TTestMenu\n"
                          "    object Item1: TTestItem\n    end\n  end\nend\n",
                  "shown.vfm");
    // Taken before the first bad file and compared after the last one.
    const std::string shownText = WriteComponent(&shown);

    for (const BadFile& bad : kBadFiles) {
        // A new form for each row, so that nothing left by one failure can hide or cause another.
        TTestForm form(nullptr);
        try {
            ReadComponent(&form, bad.text, "bad.vfm");
            ADD_FAILURE() << "no error for:\n" << bad.text;
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Message(), std::string("bad.vfm:") + bad.message) << bad.text;
        }
        EXPECT_EQ(form.ComponentCount(), 0) << bad.text;
        // The loading state must end on the failure path too, or the form would go on being
        // treated as half read.
        EXPECT_FALSE(form.ComponentState().Contains(csLoading)) << bad.text;

        // Creating the root by class leaves nothing behind either (the sanitizer build checks leaks).
        TComponent owner(nullptr);
        // Skips the row whose root is a TTestMenu. Its error comes from the mismatch with an
        // existing TTestForm, and here there is no form to mismatch, so the text need not fail.
        if (std::string(bad.message).find("describes a") == std::string::npos) {
            EXPECT_THROW(ReadComponentFromText(bad.text, "bad.vfm", &owner), EReadError) << bad.text;
        }
        // The root was to be owned by this component, so a root left over from the failed read
        // would be counted here.
        EXPECT_EQ(owner.ComponentCount(), 0) << bad.text;
    }
    EXPECT_EQ(WriteComponent(&shown), shownText);
    EXPECT_EQ(shown.Menu(), shown.FindComponent("Menu1"));
}

TEST(FormErrors, NestingAndSizeLimits) {
    std::string deep;
    for (int i = 0; i < 70; ++i) deep += "object A" + std::to_string(i) + ": TTestItem\n";
    for (int i = 0; i < 70; ++i) deep += "end\n";
    try {
        ParseFormText(deep, "deep.vfm");
        ADD_FAILURE();
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), "deep.vfm:65: Objects are nested too deeply (more than 64 levels)");
    }
    TFormTextLimits small;
    // The text below has 28 bytes, well over 16, though its syntax is valid; the size alone makes
    // it fail.
    small.maxBytes = 16;
    EXPECT_THROW(ParseFormText("object Form1: TTestForm\nend\n", "big.vfm", small), EReadError);
}

TEST(FormErrors, TreesTooDeepToReadAreNotWritten) {
    RegisterTestClasses();
    TTestForm form(nullptr);
    auto* menu = new TTestMenu(&form);
    TTestItem* item = new TTestItem(&form);
    menu->Add(item);
    // The form is level 1, the menu level 2 and the first item level 3, so the loop starts at 4
    // and its last item lies exactly on level 64. The form is passed as owner of every item, while
    // Add decides where an item is nested.
    for (int depth = 4; depth <= 64; ++depth) {
        auto* child = new TTestItem(&form);
        item->Add(child);
        item = child;
    }
    const std::string text = WriteComponent(&form);
    TTestForm back(nullptr);
    // The items have no names: they are written as "object TTestItem".
    EXPECT_NE(text.find("\n    object TTestItem\n"), std::string::npos);
    // A tree at the limit must still be readable, and writing it again must give the same text.
    EXPECT_NO_THROW(ReadComponent(&back, text, "deep.vfm"));
    EXPECT_EQ(WriteComponent(&back), text);
    // The variable still points at the deepest item, so this child would be on level 65. The
    // writer refuses it, because the reader would not accept the resulting file.
    item->Add(new TTestItem(&form));
    EXPECT_THROW(WriteComponent(&form), EWriteError);
}

TEST(FormErrors, PrintedTreesParseBackEqual) {
    TFormObject root;
    root.name = "Form1";
    root.className = "TTestForm";
    // Properties are appended to a list, not looked up by key, so the repeated "S", "N", "E" and
    // "B" entries all stay in the tree and each is compared.
    auto add = [&](std::string key, TFormValue v) { root.properties.push_back({std::move(key), std::move(v), 0}); };
    TFormValue s;
    s.kind = TFormValue::String;
    // Values that are easy to quote wrongly: an empty text, quotes at the start, inside and at the
    // end, control characters, a character of four UTF-8 bytes, and a plain "#13" that must not
    // come back as a carriage return.
    for (const char* text : {"", "'", "''x''", "a\tb\x01\x7F", "\xF0\x9F\x98\x80 emoji", "#13", "trailing '"}) {
        s.text = text;
        add("S", s);
    }
    TFormValue n;
    n.kind = TFormValue::Integer;
    // The smallest value is written as a subtraction because 9223372036854775808 does not fit a
    // long long, and the minus sign would be applied only after the literal.
    for (long long v : {0ll, -1ll, 2147483647ll, -9223372036854775807ll - 1, 9223372036854775807ll}) {
        n.integer = v;
        add("N", n);
    }
    n.hexadecimal = true;
    // Has bit 31 set: it must come back as 2147483675 and not as a negative 32-bit number.
    n.integer = 0x8000001B;
    add("H", n);
    TFormValue set;
    set.kind = TFormValue::Set;
    // An empty set first, then one with two names; the binary value below likewise goes in empty
    // before it is filled.
    add("E", set);
    set.set = {"a", "b"};
    add("E", set);
    TFormValue bin;
    bin.kind = TFormValue::Binary;
    add("B", bin);
    // The cast keeps the low byte, so the values wrap: i = 37 gives 259, stored as 3.
    for (int i = 0; i < 100; ++i) bin.bytes.push_back(static_cast<std::uint8_t>(i * 7));
    add("B", bin);
    // Copies the root into its own list while that list is still empty, so the child has the same
    // properties but no children, and the nesting ends there.
    root.children.push_back(root);
    TFormObject unnamed;
    unnamed.className = "TTestItem";
    root.children.push_back(unnamed);
    EXPECT_EQ(ParseFormText(PrintFormText(root), "printed.vfm"), root);
}

TEST(FormErrors, InvalidUtf8IsWrittenAsReplacementCharacter) {
    // The literal is split because "\xFFb" would be read as one longer hexadecimal escape. 0xFF
    // cannot occur in UTF-8, so it becomes U+FFFD, which is 65533, written as a character code
    // between the quoted parts.
    EXPECT_EQ(QuoteFormString("a\xFF" "b"), "'a'#65533'b'");
    // With no printable character there are no quotes at all, just the codes.
    EXPECT_EQ(QuoteFormString("\r\n"), "#13#10");
}

} // namespace
} // namespace vb::test

namespace vb::test {
namespace {

// The tree's memory is bounded by its number of nodes, whatever the text's size: the line that
// passes the limit is named.
TEST(FormErrors, TheNodesOfATreeAreBounded) {
    TFormTextLimits limits;
    limits.maxNodes = 101; // the object and 50 lines of two nodes each
    std::string text = "object F: TTestForm\n";
    for (int i = 0; i < 50; ++i) text += "  Tag=1\n";
    // Exactly 1 + 50 * 2 = 101 nodes, which still parses.
    EXPECT_EQ(ParseFormText(text + "end\n", "n.vfm", limits).properties.size(), 50u);
    try {
        ParseFormText(text + "  List = (1 2)\nend\n", "n.vfm", limits);
        ADD_FAILURE() << "parsed";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), "n.vfm:52: The form text has more than 101 objects, property lines and values; a form "
                               "file may have at most that many");
    }
}

// A name of any size is quoted short; a text longer than one may be is refused at its line.
TEST(FormErrors, HugeNamesAreQuotedShortAndHugeTextsRefused) {
    RegisterTestClasses();
    const std::string huge(4 << 20, 'Q');
    // The 4 MiB name stands in turn as the root's class, a child's class, a property name and a
    // reference, since each of these leads to a different message that quotes it.
    const std::string cases[] = {
        "object Form1: T" + huge + "\nend\n",
        "object Form1: TTestForm\n  object X: T" + huge + "\n  end\nend\n",
        "object Form1: TTestForm\n  " + huge + " = 1\nend\n",
        "object Form1: TTestForm\n  Menu = " + huge + "\nend\n",
    };
    for (const std::string& text : cases) {
        try {
            // Deletes the component should the read succeed, so a failing test does not leak as
            // well.
            delete ReadComponentFromText(text, "huge.vfm", nullptr);
            ADD_FAILURE() << "read";
        } catch (const EReadError& e) {
            EXPECT_LT(e.Message().size(), 300u) << e.Message().substr(0, 300);
        }
    }
    // One byte more than a text may have; the read further down uses exactly 65536 and must
    // succeed.
    const std::string caption = "object Form1: TTestForm\n  Caption = '" + std::string(65537, 'c') + "'\nend\n";
    try {
        delete ReadComponentFromText(caption, "caption.vfm", nullptr);
        ADD_FAILURE() << "read";
    } catch (const EReadError& e) {
        // The message is checked in two pieces, its start and the reason, because the shortened
        // quotation between them is not fixed by this test.
        EXPECT_EQ(e.Message().rfind("caption.vfm:2: Invalid property value '", 0), 0u) << e.Message().substr(0, 300);
        EXPECT_NE(e.Message().find("a text of 65537 bytes, more than the 65536 that one may have"), std::string::npos)
            << e.Message().substr(0, 300);
    }
    // No owner is passed, so the caller has to free the root.
    std::unique_ptr<TComponent> fits(ReadComponentFromText(
        "object Form1: TTestForm\n  Caption = '" + std::string(65536, 'c') + "'\nend\n", "fits.vfm", nullptr));
    EXPECT_EQ(static_cast<TTestForm*>(fits.get())->Caption().size(), 65536u);
}

} // namespace
} // namespace vb::test
