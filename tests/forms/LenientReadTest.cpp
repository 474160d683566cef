// The lenient read: a form of another program, with controls and properties this one lacks,
// loads around its menus, and writes back with nothing lost.
#include "platform/forms/Form.h"
#include "platform/forms/FormReader.h"
#include "platform/forms/FormText.h"
#include "platform/forms/FormWriter.h"
#include "platform/forms/StandIn.h"
#include "platform/forms/StdCtrls.h"
#include "platform/menus/Menus.h"

#include <gtest/gtest.h>

#include <memory>

namespace vb {
namespace {

// As such a program's designer writes it (unknown: TJvStatusBar, TJvToolBar, TJvToolButton,
// TJvPopupMenu, TStringGrid; properties that none of our classes has: ItemHeight's neighbours,
// Panels, ColWidths, Scale).
const char* const kForeignForm = R"(object MainForm: TMainForm
  Left = 192
  Top = 114
  Caption = 'Calculator'
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  Font.Quality = fqClearType
  ClientHeight = 300
  ClientWidth = 400
  Menu = MainMenu1
  OnCreate = FormCreate
  object ListBox1: TListBox
    Left = 8
    Top = 8
    Width = 121
    Height = 97
    ItemHeight = 13
    Items.Strings = (
      'one'
      'two')
    PopupMenu = JvPopupMenu1
    TabOrder = 0
  end
  object StatusBar1: TJvStatusBar
    Left = 0
    Top = 281
    Width = 400
    Height = 19
    Panels = <
      item
        Text = 'Ready'
        Width = 50
      end>
  end
  object ToolBar1: TJvToolBar
    Left = 0
    Top = 0
    Width = 400
    Height = 29
    object ToolButton1: TJvToolButton
      Left = 0
      Top = 2
      Caption = 'New'
    end
    object Button1: TButton
      Left = 30
      Top = 2
      Width = 75
      Height = 25
      Caption = 'Go'
      TabOrder = 0
    end
  end
  object Grid1: TStringGrid
    Left = 136
    Top = 8
    Width = 200
    Height = 100
    ColWidths = (
      64
      64)
    Scale = 2.000000000000000000
  end
  object MainMenu1: TMainMenu
    object File1: TMenuItem
      Caption = '&File'
      object Exit1: TMenuItem
        Caption = 'E&xit'
        ShortCut = 32883
        OnClick = Exit1Click
      end
    end
  end
  object JvPopupMenu1: TJvPopupMenu
    Style = msOffice
    object Copy1: TMenuItem
      Caption = 'Copy'
    end
  end
end
)";

struct LenientRead {
    TKeptFormNames kept;
    std::vector<std::string> skipped;
    std::unique_ptr<TComponent> root;

    explicit LenientRead(const std::string& text) {
        TReadOptions options;
        options.Lenient = true;
        options.AllowUnboundMethods = true;
        options.UnregisteredRootAsForm = true;
        options.KeptNames = &kept;
        options.OnSkipped = [this](const TSkippedItem& item) {
            skipped.push_back(item.FileName + ":" + std::to_string(item.Line) + ": skipped " + item.What);
        };
        root.reset(ReadComponentFromText(text, "Main.dfm", nullptr, options));
    }
};

TEST(LenientRead, UnknownControlsBecomeStandInsAroundTheMenus) {
    LenientRead read(kForeignForm);
    EXPECT_EQ(read.skipped, (std::vector<std::string>{
                                "Main.dfm:11: skipped property Font.Quality of MainForm",
                                "Main.dfm:25: skipped reference to JvPopupMenu1 in ListBox1.PopupMenu, which is a stand-in",
                                "Main.dfm:28: skipped class TJvStatusBar of StatusBar1: read as a stand-in",
                                "Main.dfm:39: skipped class TJvToolBar of ToolBar1: read as a stand-in",
                                "Main.dfm:44: skipped class TJvToolButton of ToolButton1: read as a stand-in",
                                "Main.dfm:58: skipped class TStringGrid of Grid1: read as a stand-in",
                                "Main.dfm:78: skipped class TJvPopupMenu of JvPopupMenu1: read as a stand-in",
                            }));
    auto* form = As<TForm>(read.root.get());
    ASSERT_NE(form, nullptr);
    // The menus are whole, and the form's menu is set.
    auto* menu = As<TMainMenu>(form->FindComponent("MainMenu1"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(form->Menu(), menu);
    EXPECT_EQ(menu->Items()->Items(0)->Items(0)->Caption(), "E&xit");
    // Stand-ins keep name, place, size and children.
    auto* bar = As<TStandInControl>(form->FindComponent("ToolBar1"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->StoredClassName(), "TJvToolBar");
    EXPECT_EQ(bar->Width(), 400);
    EXPECT_EQ(bar->Parent(), form);
    auto* button = As<TButton>(form->FindComponent("Button1"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->Parent(), bar);
    // ToolButton1 has no size: it is a plain component stand-in, nested in the bar.
    EXPECT_NE(As<TStandInComponent>(form->FindComponent("ToolButton1")), nullptr);
    EXPECT_NE(As<TStandInComponent>(form->FindComponent("JvPopupMenu1")), nullptr);
    // The reference to a stand-in reads as none.
    EXPECT_EQ(As<TListBox>(form->FindComponent("ListBox1"))->PopupMenu(), nullptr);
}

TEST(LenientRead, AResaveLosesNothingAndIsStable) {
    LenientRead read(kForeignForm);
    const std::string first = WriteComponent(read.root.get(), read.kept);
    // Every line of the file comes back, in its place.
    EXPECT_EQ(first, kForeignForm);
    LenientRead again(first);
    EXPECT_EQ(WriteComponent(again.root.get(), again.kept), first);
}

// An embedded frame of a class this program lacks, without a size, still owns what is nested
// in it: it is written back `inline`, so that a reference into it reads again.
TEST(LenientRead, AnUnknownFrameWithoutASizeStaysAFrame) {
    const std::string text = "object Form1: TForm\n"
                             "  inline Frame1: TForeignFrame\n"
                             "    object PopupMenu1: TPopupMenu\n"
                             "    end\n"
                             "  end\n"
                             "  object Button1: TButton\n"
                             "    PopupMenu = Frame1.PopupMenu1\n"
                             "  end\n"
                             "end\n";
    LenientRead read(text);
    const std::string first = WriteComponent(read.root.get(), read.kept);
    EXPECT_NE(first.find("  inline Frame1: TForeignFrame\n    object PopupMenu1: TPopupMenu\n"), std::string::npos) << first;
    LenientRead again(first);
    EXPECT_EQ(WriteComponent(again.root.get(), again.kept), first);
}

// An unknown object with a size nested in a menu, which holds no controls, is written at the top
// of the form; it is a control there from the first read on, so that the second resave is the
// first (found by fuzzing the reader: it moved among the controls on the second round).
TEST(LenientRead, ASizedStandInInAMenuIsAControlOfTheForm) {
    const std::string text = "object Form1: TForm\n"
                             "  object Button1: TButton\n"
                             "    TabOrder = 0\n"
                             "  end\n"
                             "  inline Frame1: TForeignFrame\n"
                             "  end\n"
                             "  object PopupMenu1: TPopupMenu\n"
                             "    object Gauge1: TForeignGauge\n"
                             "      Height = 25\n"
                             "      TabOrder = 1\n"
                             "    end\n"
                             "  end\n"
                             "end\n";
    LenientRead read(text);
    auto* gauge = As<TStandInControl>(read.root->FindComponent("Gauge1"));
    ASSERT_NE(gauge, nullptr);
    EXPECT_EQ(gauge->Parent(), read.root.get());
    const std::string first = WriteComponent(read.root.get(), read.kept);
    LenientRead again(first);
    EXPECT_EQ(WriteComponent(again.root.get(), again.kept), first);
}

// A file may name a stand-in's class itself; the stand-in stands in for nothing then and is
// written back under that class, not under an empty name that reads no more (found by fuzzing).
TEST(LenientRead, AStandInClassNamedByTheFileIsWrittenUnderItsName) {
    const std::string text = "object Form1: TForm\n"
                             "  object Odd1: TStandInComponent\n"
                             "    Whatever = 1\n"
                             "  end\n"
                             "end\n";
    LenientRead read(text);
    const std::string first = WriteComponent(read.root.get(), read.kept);
    EXPECT_NE(first.find("  object Odd1: TStandInComponent\n    Whatever = 1\n"), std::string::npos) << first;
    LenientRead again(first);
    EXPECT_EQ(WriteComponent(again.root.get(), again.kept), first);
}

// Tab orders with gaps and repeats, around a stand-in: the controls take their places by the
// values read (ties in file order), every place is written back, and a second resave is the first.
TEST(LenientRead, GappyAndRepeatedTabOrdersResaveStably) {
    auto control = [](const char* name, const char* cls, int top, int order) {
        return std::string("  object ") + name + ": " + cls + "\n    Left = 8\n    Top = " + std::to_string(top) +
               "\n    Width = 121\n    Height = 21\n    TabOrder = " + std::to_string(order) + "\n  end\n";
    };
    const std::string text = std::string("object Form1: TForm1\n  Caption = 'Tabs'\n") +
                             control("Edit1", "TEdit", 8, 3) + control("Grid1", "TStringGrid", 40, 1) +
                             control("Edit2", "TEdit", 80, 1) + control("Button1", "TButton", 120, 7) +
                             control("Button2", "TButton", 150, 0) + "end\n";
    LenientRead read(text);
    auto* form = As<TForm>(read.root.get());
    ASSERT_NE(form, nullptr);
    std::vector<std::string> order;
    for (TWinControl* c : form->TabList()) order.push_back(c->Name());
    EXPECT_EQ(order, (std::vector<std::string>{"Button2", "Grid1", "Edit2", "Edit1", "Button1"}));
    const std::string first = WriteComponent(read.root.get(), read.kept);
    EXPECT_NE(first.find("object Grid1: TStringGrid\n    Left = 8\n    Top = 40\n    Width = 121\n    Height = 21\n    TabOrder = 1\n"),
              std::string::npos) << first;
    EXPECT_NE(first.find("object Button1: TButton\n    Left = 8\n    Top = 120\n    Width = 121\n    Height = 21\n    TabOrder = 4\n"),
              std::string::npos) << first;
    LenientRead again(first);
    const std::string second = WriteComponent(again.root.get(), again.kept);
    EXPECT_EQ(second, first);
    LenientRead third(second);
    EXPECT_EQ(WriteComponent(third.root.get(), third.kept), second);
}

// A stand-in that stores no tab order keeps the place it was read in, while the others take theirs
// by value around it; the resave writes their places, and reading that back gives the same order.
TEST(LenientRead, AStandInWithoutATabOrderKeepsItsPlaceAcrossResaves) {
    auto control = [](const char* name, const char* cls, int top, int order) {
        std::string text = std::string("  object ") + name + ": " + cls + "\n    Left = 8\n    Top = " +
                           std::to_string(top) + "\n    Width = 121\n    Height = 21\n";
        if (order >= 0) text += "    TabOrder = " + std::to_string(order) + "\n";
        return text + "  end\n";
    };
    struct Case {
        std::string children;
        std::vector<std::string> order;
    };
    const Case cases[] = {
        {control("Grid1", "TStringGrid", 8, -1) + control("Edit1", "TEdit", 40, -1), {"Grid1", "Edit1"}},
        {control("Grid1", "TStringGrid", 8, -1) + control("Edit1", "TEdit", 40, 1), {"Grid1", "Edit1"}},
        {control("Edit1", "TEdit", 8, 5) + control("Edit2", "TEdit", 40, 6) + control("Grid1", "TStringGrid", 80, -1),
         {"Edit1", "Edit2", "Grid1"}},
        {control("Edit1", "TEdit", 8, 5) + control("Grid1", "TStringGrid", 40, -1) + control("Edit2", "TEdit", 80, 0),
         {"Edit2", "Grid1", "Edit1"}},
    };
    for (const Case& c : cases) {
        const std::string text = "object Form1: TForm1\n  Caption = 'Tabs'\n" + c.children + "end\n";
        LenientRead read(text);
        auto* form = As<TForm>(read.root.get());
        ASSERT_NE(form, nullptr);
        std::vector<std::string> order;
        for (TWinControl* w : form->TabList()) order.push_back(w->Name());
        EXPECT_EQ(order, c.order) << text;
        const std::string first = WriteComponent(read.root.get(), read.kept);
        LenientRead again(first);
        const std::string second = WriteComponent(again.root.get(), again.kept);
        EXPECT_EQ(second, first) << text;
        LenientRead third(second);
        EXPECT_EQ(WriteComponent(third.root.get(), third.kept), second) << text;
    }
}

// A skipped line goes back after the line it followed, whatever the case that line's key was
// spelt in (the key is written once, in its registered spelling, with every line kept after any
// of its spellings); one that followed a line no longer written goes after the last line.
TEST(LenientRead, SkippedLinesGoBackAfterTheirKeyInAnySpelling) {
    const std::string text = "object Form1: TForm\n  Caption = 'A'\n  X1 = 1\n  CAPTION = 'B'\n  X2 = 2\n"
                             "  caption = 'C'\n  X3 = 3\n  Tag = 0\n  X4 = 4\n  ClientWidth = 300\n  X5 = 5\n"
                             "  Left = 7\n  X6 = 6\n  cAPTION = 'D'\n  X7 = 7\n  object Panel1: TWinControl\n"
                             "    Zed = 1\n    Width = 5\n    Zed = 2\n  end\nend\n";
    const std::string font = "Font.Charset = DEFAULT_CHARSET\n  Font.Color = clWindowText\n  Font.Height = -11\n"
                             "  Font.Name = 'Tahoma'\n  Font.Style = []\n";
    LenientRead read(text);
    const std::string written = WriteComponent(read.root.get(), read.kept);
    EXPECT_EQ(written, "object Form1: TForm\n  Left = 7\n  X6 = 6\n  Top = 0\n  Caption = 'D'\n  X1 = 1\n  X2 = 2\n"
                       "  X3 = 3\n  X7 = 7\n  Color = clBtnFace\n  " + font + "  ClientHeight = 240\n"
                       "  ClientWidth = 300\n  X5 = 5\n  X4 = 4\n  object Panel1: TWinControl\n    Zed = 1\n"
                       "    Left = 0\n    Top = 0\n    Width = 5\n    Zed = 2\n    Height = 0\n    Color = clBtnFace\n"
                       "    Font.Charset = DEFAULT_CHARSET\n    Font.Color = clWindowText\n    Font.Height = -11\n"
                       "    Font.Name = 'Tahoma'\n    Font.Style = []\n  end\nend\n");
    LenientRead again(written);
    EXPECT_EQ(WriteComponent(again.root.get(), again.kept), written);
}

TEST(LenientRead, StrictReadingStopsAtTheFirstUnknownProperty) {
    try {
        TReadOptions options;
        options.UnregisteredRootAsForm = true;
        options.AllowUnboundMethods = true;
        delete ReadComponentFromText(kForeignForm, "Main.dfm", nullptr, options);
        ADD_FAILURE();
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), "Main.dfm:11: Property Font.Quality does not exist");
    }
}

// A tree given away to the reader is freed as it is read, and makes the same form as a tree that
// stays: the same components written back, the same lines skipped, every object seen in order.
TEST(LenientRead, AUsedUpTreeReadsAsAKeptOne) {
    struct Outcome {
        std::string text;
        std::vector<std::string> skipped;
        std::vector<std::string> objects;
    };
    const auto read = [](bool useUp) {
        Outcome outcome;
        TKeptFormNames kept;
        TReadOptions options;
        options.Lenient = true;
        options.AllowUnboundMethods = true;
        options.UnregisteredRootAsForm = true;
        options.KeptNames = &kept;
        options.OnSkipped = [&](const TSkippedItem& item) { outcome.skipped.push_back(std::to_string(item.Line) + item.What); };
        options.OnObject = [&](const TFormObject& node) {
            outcome.objects.push_back(node.name + "@" + std::to_string(node.line));
        };
        TFormObject tree = ParseFormText(kForeignForm, "Main.dfm");
        std::unique_ptr<TComponent> root(useUp ? ReadComponentFromTree(std::move(tree), "Main.dfm", nullptr, options)
                                               : ReadComponentFromTree(tree, "Main.dfm", nullptr, options));
        if (useUp) {
            EXPECT_TRUE(tree.children.empty() || tree.children[0].properties.empty());
        } else {
            EXPECT_FALSE(tree.children.empty());
        }
        outcome.text = WriteComponent(root.get(), kept);
        return outcome;
    };
    const Outcome kept = read(false);
    const Outcome usedUp = read(true);
    EXPECT_EQ(usedUp.text, kept.text);
    EXPECT_EQ(usedUp.skipped, kept.skipped);
    EXPECT_EQ(usedUp.objects, kept.objects);
    EXPECT_EQ(kept.objects.size(), 12u);
    EXPECT_EQ(kept.objects.front(), "MainForm@1");
    EXPECT_EQ(kept.objects.back(), "Copy1@80");
}

} // namespace
} // namespace vb
