// The whole text syntax of form files: lists, collections, floats, object headers, names; each is
// read, written as the framework writes it, and read again to the same tree.
#include "platform/forms/Form.h"
#include "platform/forms/FormReader.h"
#include "platform/forms/FormText.h"
#include "platform/forms/FormWriter.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/StdCtrls.h"
#include "platform/menus/Menus.h"

#include <gtest/gtest.h>

#include <memory>

namespace vb {
namespace {

// Checks the form syntax at two levels: as a bare tree through ParseFormText and PrintFormText,
// and as live components through ReadComponentFromText and WriteComponent. Good input goes round:
// text is read, written and read again, and both the result and the second writing must match the
// first. Bad input must raise EReadError, with file name, line and wording compared against the
// message, so a changed message breaks these tests. The tests share constant texts and no changing
// state, so they can run in any order.
struct SyntaxCase {
    const char* what;
    const char* input;   // as a person or another program may write it
    const char* written; // as the framework writes it
};

// The written column must be stable: parsing and printing it again has to give the same text, or
// the last check of the loop fails. Strings joined with + come out as one, so 'd' + 'e' is written
// 'de', while #13'c' stays a single element. Floats keep the spelling of the input: 1.5E-5 and
// 1e+20 differ in the case of the E and in the plus sign, and both come back unchanged.
const SyntaxCase kSyntaxCases[] = {
    {"string list", "object A: T\n  Items.Strings = ( 'a' 'b' #13'c'\n 'd' + 'e' )\nend\n",
     "object A: T\n  Items.Strings = (\n    'a'\n    'b'\n    #13'c'\n    'de')\nend\n"},
    {"integer list", "object A: T\n  DesignSize = (401 815)\nend\n",
     "object A: T\n  DesignSize = (\n    401\n    815)\nend\n"},
    {"empty list", "object A: T\n  Lines.Strings = ( )\nend\n", "object A: T\n  Lines.Strings = ()\nend\n"},
    {"list of mixed values", "object A: T\n  Values = ( -3 $0000FF00 clRed [a, b] 2.5 ( 1 ) )\nend\n",
     "object A: T\n  Values = (\n    -3\n    $0000FF00\n    clRed\n    [a, b]\n    2.5\n    (\n      1))\nend\n"},
    {"collection", "object A: T\n  Panels = < item Text = 'x' Width = 50 end item Width = 7 end >\nend\n",
     "object A: T\n  Panels = <\n    item\n      Text = 'x'\n      Width = 50\n    end\n    item\n      Width = 7\n    end>\nend\n"},
    {"empty collection", "object A: T\n  Columns = <>\nend\n", "object A: T\n  Columns = <>\nend\n"},
    {"collection item with an index and nested values",
     "object A: T\n  Bands = <item [2] Lines.Strings = ('x') Sub = <> end>\nend\n",
     "object A: T\n  Bands = <\n    item [2]\n      Lines.Strings = (\n        'x')\n      Sub = <>\n    end>\nend\n"},
    {"empty item", "object A: T\n  Panels = < item end >\nend\n", "object A: T\n  Panels = <\n    item\n    end>\nend\n"},
    {"floats", "object A: T\n  Scale = 2.000000000000000000\n  Low = -0.500000000000000000\n  Tiny = 1.5E-5\n  Big = 1e+20\n  Cost = 1.25c\nend\n",
     "object A: T\n  Scale = 2.000000000000000000\n  Low = -0.500000000000000000\n  Tiny = 1.5E-5\n  Big = 1e+20\n  Cost = 1.25c\nend\n"},
    {"binary in a collection", "object A: T\n  Items = <item Data = {0102} end>\nend\n",
     "object A: T\n  Items = <\n    item\n      Data = {\n        0102}\n    end>\nend\n"},
    {"headers", "inherited Form2: TForm2\n  inherited Button1: TButton [2]\n  end\n  inline Frame11: TFrame1\n    object B: TButton [0]\n    end\n  end\nend\n",
     "inherited Form2: TForm2\n  inherited Button1: TButton [2]\n  end\n  inline Frame11: TFrame1\n    object B: TButton [0]\n    end\n  end\nend\n"},
    {"names in other scripts and keywords as names",
     "object Форма1: TForm\n  object End: TButton\n  end\n  object Object: TButton\n    Caption = 'ü'\n  end\n  object Größe_2: TLabel\n  end\nend\n",
     "object Форма1: TForm\n  object End: TButton\n  end\n  object Object: TButton\n    Caption = 'ü'\n  end\n  object Größe_2: TLabel\n  end\nend\n"},
};

TEST(FormSyntax, EachFormIsWrittenAsTheFrameworkWritesItAndReadsBack) {
    for (const SyntaxCase& c : kSyntaxCases) {
        // The rows share the same assertions, so the trace is what tells a failure which row it
        // belongs to.
        SCOPED_TRACE(c.what);
        const TFormObject tree = ParseFormText(c.input, "in.vfm");
        const std::string written = PrintFormText(tree);
        EXPECT_EQ(written, c.written);
        // The second file name differs from the first, so a parse error shows whether the input or
        // the printed text was refused.
        const TFormObject again = ParseFormText(written, "written.vfm");
        // Matching text does not prove that the values survived. Comparing trees also catches a
        // value that the printer wrote in a way that parses to something else.
        EXPECT_TRUE(again == tree);
        EXPECT_EQ(PrintFormText(again), written);
    }
}

TEST(FormSyntax, BadListsCollectionsAndFloatsNameTheirLine) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"object A: T\n  X = ( 1\n", "in.vfm:3: Expected ')' but found end of file"},
        {"object A: T\n  X = < item\n    Y = 1\n", "in.vfm:4: Expected 'end' of item but found end of file"},
        {"object A: T\n  X = 1.\nend\n", "in.vfm:2: Invalid numeric value: digits expected after '.'"},
        {"object A: T\n  X = 1.5E\nend\n", "in.vfm:2: Invalid numeric value: digits expected in the exponent"},
        {"object A: T\n  X = 1.5x\nend\n", "in.vfm:2: Invalid numeric value: unexpected 'x'"},
        {"object A: T [\nend\n", "in.vfm:2: Expected a child order index but found 'end'"},
        {"object A: T [1\nend\n", "in.vfm:2: Expected ']' but found 'end'"},
        {"object A: T\n  X = <item [x] end>\nend\n", "in.vfm:2: Expected an item index but found 'x'"},
    };
    for (const auto& c : cases) {
        try {
            // The tree is dropped because the exception is what counts. If nothing is thrown,
            // ADD_FAILURE records it and the loop goes on with the remaining rows.
            ParseFormText(c.text, "in.vfm");
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Message(), c.error) << c.text;
        }
    }
    // Nested lists count toward the nesting limit as objects do.
    std::string deep = "object A: T\n  X = ";
    // One object and 100 open lists must exceed the limit. None of the lists is closed, so the
    // limit has to be noticed on the way down; a parser that reached the end of the text would
    // complain about a missing ')' instead.
    for (int i = 0; i < 100; ++i) deep += "(";
    try {
        ParseFormText(deep, "in.vfm");
        ADD_FAILURE();
    } catch (const EReadError& e) {
        // A part of the message is matched, so the test does not depend on the file position or
        // the rest of the wording.
        EXPECT_NE(e.Message().find("nested too deeply"), std::string::npos) << e.Message();
    }
}

TEST(FormSyntax, PeekRootClassReadsEveryHeader) {
    // The result is the class as spelled after the colon, without the leading word or the object
    // name: "inherited Form2: TForm2" gives "TForm2".
    EXPECT_EQ(PeekRootClass("inherited Form2: TForm2\nend\n"), "TForm2");
    EXPECT_EQ(PeekRootClass("inline Frame1: TFrame1\nend\n"), "TFrame1");
    // A class name with letters beyond ASCII must come back whole, not cut at the first such
    // letter.
    EXPECT_EQ(PeekRootClass("object Форма: TФорма\nend\n"), "TФорма");
}

// An embedded frame owns the components nested in it: their names may repeat the form's, plain
// references inside it find its own components, and the form reaches them as Frame1.Name.
const char* const kFrameForm = R"(inherited Form1: TForm
  Left = 0
  Top = 0
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  ClientHeight = 240
  ClientWidth = 320
  inline Frame1: TPanel [1]
    Left = 8
    Top = 8
    Width = 100
    Height = 50
    TabOrder = 0
    object Button1: TButton
      Left = 4
      Top = 4
      Width = 75
      Height = 25
      PopupMenu = PopupMenu1
      TabOrder = 0
    end
    object PopupMenu1: TPopupMenu
      object Item1: TMenuItem
        Caption = 'In the frame'
      end
    end
  end
  object End: TButton
    Left = 8
    Top = 80
    Width = 75
    Height = 25
    Caption = 'Ende'
    PopupMenu = Frame1.PopupMenu1
    TabOrder = 1
  end
  object PopupMenu1: TPopupMenu
    object Кнопка1: TMenuItem
      Caption = 'In the form'
    end
  end
end
)";

TEST(FormSyntax, FramesOwnTheirComponentsAndHeadersAreKept) {
    TKeptFormNames kept;
    TReadOptions options;
    // The reader fills kept through this pointer, and the writer takes it later, so kept has to
    // outlive both calls.
    options.KeptNames = &kept;
    std::unique_ptr<TComponent> form(ReadComponentFromText(kFrameForm, "Frame.vfm", nullptr, options));
    auto* frame = As<TPanel>(form->FindComponent("Frame1"));
    ASSERT_NE(frame, nullptr);
    // The same name is looked up from two starting points, the frame and the form. Finding two
    // different menus shows that the frame has a name space of its own.
    auto* framePopup = As<TPopupMenu>(frame->FindComponent("PopupMenu1"));
    auto* formPopup = As<TPopupMenu>(form->FindComponent("PopupMenu1"));
    ASSERT_NE(framePopup, nullptr);
    ASSERT_NE(formPopup, nullptr);
    EXPECT_NE(framePopup, formPopup);
    EXPECT_EQ(framePopup->Owner(), frame);
    auto* button1 = As<TButton>(frame->FindComponent("Button1"));
    ASSERT_NE(button1, nullptr);
    EXPECT_EQ(button1->Parent(), frame);
    // Button1 names PopupMenu1 before that object appears in the text, so the reference can be
    // settled only after the menu has been read.
    EXPECT_EQ(button1->PopupMenu(), framePopup);
    auto* end = As<TButton>(form->FindComponent("End"));
    ASSERT_NE(end, nullptr);
    // The button End belongs to the form, where a plain PopupMenu1 would mean formPopup. The
    // dotted name is what leads it into the frame.
    EXPECT_EQ(end->PopupMenu(), framePopup);
    EXPECT_NE(form->FindComponent("Кнопка1"), nullptr);
    EXPECT_TRUE(kept.Inherited(form.get()));
    // The [1] of the frame's header, which a component has no place for.
    EXPECT_EQ(kept.ChildIndex(frame), 1);

    // Written with what the read kept, the file comes back byte for byte.
    const std::string written = WriteComponent(form.get(), kept);
    EXPECT_EQ(written, kFrameForm);
    // Without it, only the header details that no component holds are gone.
    const std::string plain = WriteComponent(form.get());
    // rfind with position 0 tests whether the text starts this way. The root's header falls back
    // from inherited to object.
    EXPECT_EQ(plain.rfind("object Form1: TForm\n", 0), 0u) << plain;
    // The index [1] is dropped but inline stays. It has to, because the name PopupMenu1 occurs
    // twice and can load again only if the frame owns its own copy.
    EXPECT_NE(plain.find("  inline Frame1: TPanel\n"), std::string::npos) << plain;
    std::unique_ptr<TComponent> again(ReadComponentFromText(plain, "plain.vfm", nullptr));
    EXPECT_EQ(WriteComponent(again.get()), plain);
}

TEST(FormSyntax, ValuesOfOtherKindsAreRefusedByTypedProperties) {
    const struct {
        const char* line;
        const char* error;
    } cases[] = {
        {"Caption = ( 'a' )", "Frame.vfm:2: Invalid property value ('a') for Form1.Caption: expected a string"},
        {"Left = 1.5", "Frame.vfm:2: Invalid property value 1.5 for Form1.Left: expected an integer"},
        {"Color = <>", "Frame.vfm:2: Invalid property value <> for Form1.Color: expected a colour"},
    };
    for (const auto& c : cases) {
        const std::string text = std::string("object Form1: TForm\n  ") + c.line + "\nend\n";
        try {
            // The expected exception leaves before delete runs; if the read succeeds by mistake,
            // delete frees the component.
            delete ReadComponentFromText(text, "Frame.vfm", nullptr);
            ADD_FAILURE() << "no error for " << c.line;
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Message(), c.error);
        }
    }
}

TEST(FormSyntax, AnInheritedObjectIsReadIntoTheComponentOfThatName) {
    const char* text = "object Form1: TForm\n  object B: TButton\n  end\n  inherited B: TButton\n  end\nend\n";
    try {
        delete ReadComponentFromText(text, "Twice.vfm", nullptr);
        ADD_FAILURE();
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), "Twice.vfm:4: Component B is read twice");
    }
}

} // namespace
} // namespace vb
