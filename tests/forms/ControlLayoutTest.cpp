// The layout of a form's controls: Align in the framework's order and ties, margins, padding,
// anchors when the parent resizes, constraints, auto size, and what the designer stores of it.
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/Form.h"
#include "platform/forms/FormReader.h"
#include "platform/forms/FormWriter.h"
#include "platform/forms/StdCtrls.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vb {
namespace {

// A panel of a form of 400 x 300, as the designer writes it; Extra goes after its bounds, Before
// before them.
std::string panel(const std::string& name, int left, int top, int width, int height, const std::string& extra = "",
                  const std::string& children = "", const std::string& before = "") {
    // The children text goes in just before the panel's end, so it must bring its own indentation
    // and end lines. The before text exists for AlignWithMargins, which the designer stores ahead
    // of Left.
    return "  object " + name + ": TPanel\n" + before + "    Left = " + std::to_string(left) + "\n    Top = " + std::to_string(top) +
           "\n    Width = " + std::to_string(width) + "\n    Height = " + std::to_string(height) + "\n" + extra +
           "    TabOrder = 0\n" + children + "  end\n";
}

// Wraps the controls in a form with a client area of 400 x 300, the size behind the expected
// numbers below. Controls become children in the order of the text, which is what decides ties in
// alignment.
std::unique_ptr<TForm> readForm(const std::string& controls) {
    const std::string text = "object Form1: TForm\n  ClientHeight = 300\n  ClientWidth = 400\n" + controls + "end\n";
    std::unique_ptr<TComponent> root(ReadComponentFromText(text, "Layout.vfm", nullptr));
    auto form = std::unique_ptr<TForm>(As<TForm>(root.get()));
    // Both pointers hold the same object until root lets go of it here. If the component read is
    // not a TForm, root keeps it and frees it, and the caller gets null.
    if (form) root.release();
    return form;
}

// Throws on an unknown name, so a misspelt control ends the test with its name instead of
// comparing an empty rectangle.
TRect boundsOf(TForm& form, const char* name) {
    auto* c = As<TControl>(form.FindComponent(name));
    if (!c) throw std::runtime_error(std::string("no control ") + name);
    return c->BoundsRect();
}

// The rectangle holds edges, not sizes: {370, 40, 400, 300} is 30 wide and 260 high.
struct Expected {
    const char* name;
    TRect bounds;
};

struct LayoutCase {
    const char* what;
    std::string controls;
    std::vector<Expected> expected;
};

TEST(ControlLayout, AlignedControlsTakeTheirEdgesInTheFrameworksOrder) {
    // Each aligned control takes a strip off what the earlier ones left. With margins, Top begins
    // at 3, is 30 high and ends at 33; its bottom margin of 3 puts Client at 36. In the padding
    // case Inner starts at 8, from a border of 2, a bevel of 1 and a left padding of 5, and ends
    // at 397, where no padding adds to the border and bevel. Big and Bigger overlap, so Client
    // would run from 250 up to 50; its bottom is held at 250 and its height is 0.
    const LayoutCase cases[] = {
        {"an explorer: tool bar, status bar, tree at the left, view filling the rest",
         panel("View", 50, 50, 10, 10, "    Align = alClient\n") + panel("Tree", 0, 0, 120, 10, "    Align = alLeft\n") +
             panel("Status", 0, 0, 10, 19, "    Align = alBottom\n") + panel("Tools", 0, 0, 10, 29, "    Align = alTop\n"),
         {{"Tools", {0, 0, 400, 29}}, {"Status", {0, 281, 400, 300}}, {"Tree", {0, 29, 120, 281}}, {"View", {120, 29, 400, 281}}}},
        {"top and bottom go before left and right, whatever the child order",
         panel("Right", 0, 0, 30, 10, "    Align = alRight\n") + panel("Top", 0, 0, 10, 40, "    Align = alTop\n"),
         {{"Top", {0, 0, 400, 40}}, {"Right", {370, 40, 400, 300}}}},
        {"alTop children stack by Top; the one higher up is nearer the edge",
         panel("Second", 0, 50, 10, 20, "    Align = alTop\n") + panel("First", 0, 10, 10, 30, "    Align = alTop\n"),
         {{"First", {0, 0, 400, 30}}, {"Second", {0, 30, 400, 50}}}},
        {"alTop ties keep the child order",
         panel("A", 0, 0, 10, 20, "    Align = alTop\n") + panel("B", 0, 0, 10, 30, "    Align = alTop\n"),
         {{"A", {0, 0, 400, 20}}, {"B", {0, 20, 400, 50}}}},
        {"alBottom ties put the later child nearer the bottom edge",
         panel("A", 0, 0, 10, 20, "    Align = alBottom\n") + panel("B", 0, 0, 10, 20, "    Align = alBottom\n"),
         {{"B", {0, 280, 400, 300}}, {"A", {0, 260, 400, 280}}}},
        {"alRight ties put the later child nearer the right edge, like alBottom",
         panel("A", 0, 0, 20, 10, "    Align = alRight\n") + panel("B", 0, 0, 20, 10, "    Align = alRight\n"),
         {{"B", {380, 0, 400, 300}}, {"A", {360, 0, 380, 300}}}},
        {"alLeft children stack by Left",
         panel("Far", 200, 0, 20, 10, "    Align = alLeft\n") + panel("Near", 100, 0, 30, 10, "    Align = alLeft\n"),
         {{"Near", {0, 0, 30, 300}}, {"Far", {30, 0, 50, 300}}}},
        {"with AlignWithMargins the margins (3 by default) are kept around",
         panel("Top", 0, 0, 10, 30, "    Margins.Left = 8\n    Align = alTop\n", "", "    AlignWithMargins = True\n") +
             panel("Client", 0, 0, 10, 10, "    Align = alClient\n"),
         {{"Top", {8, 3, 397, 33}}, {"Client", {0, 36, 400, 300}}}},
        {"a panel's padding and bevel come inside it",
         panel("Outer", 0, 0, 10, 10, "    Align = alClient\n    BorderWidth = 2\n    Padding.Left = 5\n    Padding.Top = 4\n",
               "    object Inner: TPanel\n      Left = 0\n      Top = 0\n      Width = 10\n      Height = 10\n"
               "      Align = alClient\n      TabOrder = 0\n    end\n"),
         {{"Outer", {0, 0, 400, 300}}, {"Inner", {8, 7, 397, 297}}}},
        {"a hidden aligned control leaves its room",
         panel("Hidden", 0, 0, 10, 40, "    Align = alTop\n    Visible = False\n") +
             panel("Client", 0, 0, 10, 10, "    Align = alClient\n"),
         {{"Client", {0, 0, 400, 300}}, {"Hidden", {0, 0, 10, 40}}}},
        {"constraints bound what alignment gives",
         panel("Side", 0, 0, 300, 10, "    Align = alLeft\n    Constraints.MaxWidth = 150\n") +
             panel("Rest", 0, 0, 10, 10, "    Align = alClient\n    Constraints.MaxHeight = 100\n"),
         {{"Side", {0, 0, 150, 300}}, {"Rest", {150, 0, 400, 100}}}},
        {"what is left never turns inside out",
         panel("Big", 0, 0, 10, 250, "    Align = alTop\n") + panel("Bigger", 0, 0, 10, 250, "    Align = alBottom\n") +
             panel("Client", 0, 0, 10, 10, "    Align = alClient\n"),
         {{"Big", {0, 0, 400, 250}}, {"Bigger", {0, 50, 400, 300}}, {"Client", {0, 250, 400, 250}}}},
        {"alNone and alCustom stay where they were put",
         panel("Free", 17, 23, 50, 60) + panel("Custom", 5, 6, 7, 8, "    Align = alCustom\n"),
         {{"Free", {17, 23, 67, 83}}, {"Custom", {5, 6, 12, 14}}}},
    };
    // Every case reads a fresh form, so no layout carries over into the next.
    for (const LayoutCase& c : cases) {
        auto form = readForm(c.controls);
        ASSERT_NE(form, nullptr) << c.what;
        for (const Expected& e : c.expected) EXPECT_EQ(boundsOf(*form, e.name), e.bounds) << c.what << ": " << e.name;
    }
}

TEST(ControlLayout, AnchorsKeepTheirDistancesWhenTheParentResizes) {
    // The controls cover the kinds of anchoring: fixed to one corner, stretched one way, stretched
    // both ways and tied to no side. Close sits in an aligned panel, so it moves only because
    // alignment widens its parent first.
    auto form = readForm(
        "  object OK: TButton\n    Left = 240\n    Top = 264\n    Width = 75\n    Height = 25\n"
        "    Anchors = [akRight, akBottom]\n    Caption = 'OK'\n    TabOrder = 0\n  end\n"
        "  object Name1: TEdit\n    Left = 8\n    Top = 8\n    Width = 384\n    Height = 21\n"
        "    Anchors = [akLeft, akTop, akRight]\n    TabOrder = 1\n  end\n"
        "  object List: TListBox\n    Left = 8\n    Top = 40\n    Width = 384\n    Height = 216\n"
        "    Anchors = [akLeft, akTop, akRight, akBottom]\n    TabOrder = 2\n  end\n"
        "  object Centre: TPanel\n    Left = 150\n    Top = 100\n    Width = 100\n    Height = 50\n"
        "    Anchors = []\n    TabOrder = 3\n  end\n"
        "  object Tools: TPanel\n    Left = 0\n    Top = 0\n    Width = 400\n    Height = 20\n    Align = alTop\n"
        "    TabOrder = 4\n"
        "    object Close: TButton\n      Left = 370\n      Top = 2\n      Width = 28\n      Height = 16\n"
        "      Anchors = [akTop, akRight]\n      TabOrder = 0\n    end\n  end\n");
    ASSERT_NE(form, nullptr);
    // OK is designed 85 from the right and 11 from the bottom, so at 600 x 400 its right edge is
    // 515 and its bottom 389, with its size unchanged. Centre has no anchors and its middle moves
    // in proportion: from 200 of 400 to 300 of 600 across, and from 125 of 300 to about 166.7 of
    // 400 down, which puts its top at 142 after rounding.
    const struct {
        int width, height;
        std::vector<Expected> expected;
    } sizes[] = {
        {600, 400,
         {{"OK", {440, 364, 515, 389}}, {"Name1", {8, 8, 592, 29}}, {"List", {8, 40, 592, 356}},
          {"Centre", {250, 142, 350, 192}}, {"Tools", {0, 0, 600, 20}}, {"Close", {570, 2, 598, 18}}}},
        // Smaller than designed, then back: the distances are those of the design, not of the last size.
        {200, 150,
         {{"OK", {40, 114, 115, 139}}, {"Name1", {8, 8, 192, 29}}, {"List", {8, 40, 192, 106}},
          {"Centre", {50, 38, 150, 88}}, {"Close", {170, 2, 198, 18}}}},
        {400, 300,
         {{"OK", {240, 264, 315, 289}}, {"Name1", {8, 8, 392, 29}}, {"List", {8, 40, 392, 256}},
          {"Centre", {150, 100, 250, 150}}, {"Close", {370, 2, 398, 18}}}},
    };
    for (const auto& s : sizes) {
        // Width and height change one after the other, so the controls pass through an in-between
        // size such as 600 x 300. Each row also starts from the size the row before left. The
        // result must depend on the final size alone.
        form->SetClientWidth(s.width);
        form->SetClientHeight(s.height);
        for (const Expected& e : s.expected)
            EXPECT_EQ(boundsOf(*form, e.name), e.bounds) << s.width << " x " << s.height << ": " << e.name;
    }
    // A control moved by hand keeps its new distances.
    auto* ok = As<TControl>(form->FindComponent("OK"));
    // The form is back at 400 x 300 here. The new right edge of 375 leaves a distance of 25, so at
    // a width of 500 the button ends at 475. The height stays the same, and so does the top.
    ok->SetBounds(300, 250, 75, 25);
    form->SetClientWidth(500);
    EXPECT_EQ(ok->BoundsRect(), (TRect{400, 250, 475, 275}));
}

TEST(ControlLayout, ShowingHidingAndResizingAlignedControlsRealigns) {
    // The steps below build on one another: each expected rectangle follows from the state the
    // previous step left, so they cannot be reordered on their own.
    auto form = readForm(panel("Tools", 0, 0, 10, 30, "    Align = alTop\n") +
                         panel("Status", 0, 0, 10, 20, "    Align = alBottom\n") +
                         panel("View", 0, 0, 10, 10, "    Align = alClient\n"));
    ASSERT_NE(form, nullptr);
    auto* tools = As<TPanel>(form->FindComponent("Tools"));
    EXPECT_EQ(boundsOf(*form, "View"), (TRect{0, 30, 400, 280}));
    // A hidden control gives up its strip, so View grows to the top edge, and showing it again
    // takes the same 30 back.
    tools->SetVisible(false);
    EXPECT_EQ(boundsOf(*form, "View"), (TRect{0, 0, 400, 280}));
    tools->SetVisible(true);
    EXPECT_EQ(boundsOf(*form, "View"), (TRect{0, 30, 400, 280}));
    tools->SetHeight(50);
    EXPECT_EQ(boundsOf(*form, "Tools"), (TRect{0, 0, 400, 50}));
    EXPECT_EQ(boundsOf(*form, "View"), (TRect{0, 50, 400, 280}));
    // Changing Align lays out at once; back to alNone, the control is where it was put.
    auto* status = As<TPanel>(form->FindComponent("Status"));
    // Alignment had stretched the panel to 400 wide. Its own width of 10 must have been
    // remembered, and alRight below uses that width again.
    status->SetAlign(alNone);
    EXPECT_EQ(status->BoundsRect(), (TRect{0, 0, 10, 20}));
    status->SetAlign(alRight);
    EXPECT_EQ(status->BoundsRect(), (TRect{390, 50, 400, 300}));
    EXPECT_EQ(boundsOf(*form, "View"), (TRect{0, 50, 390, 300}));
    // A margin change of a control that aligns with them lays out again.
    status->SetAlignWithMargins(true);
    EXPECT_EQ(status->BoundsRect(), (TRect{387, 53, 397, 297}));
    status->Margins()->SetRight(0);
    EXPECT_EQ(status->BoundsRect(), (TRect{390, 53, 400, 297}));
    // Constraints hold for sizes set by hand too.
    status->Constraints()->SetMinWidth(40);
    EXPECT_EQ(status->Width(), 40);
    EXPECT_EQ(boundsOf(*form, "View"), (TRect{0, 50, 357, 300}));
}

TEST(ControlLayout, AnAutoSizedPanelFitsItsChildren) {
    // Both panels have bvNone, so no bevel adds to the sizes expected below.
    auto form = readForm(panel("Box", 10, 10, 300, 200, "    AutoSize = True\n    BevelOuter = bvNone\n",
                               "    object A: TButton\n      Left = 4\n      Top = 4\n      Width = 75\n      Height = 25\n"
                               "      TabOrder = 0\n    end\n"
                               "    object B: TButton\n      Left = 90\n      Top = 40\n      Width = 75\n      Height = 25\n"
                               "      TabOrder = 1\n    end\n") +
                         panel("Bar", 0, 0, 10, 100, "    Align = alBottom\n    AutoSize = True\n    BevelOuter = bvNone\n",
                               "    object C: TButton\n      Left = 4\n      Top = 4\n      Width = 75\n      Height = 25\n"
                               "      TabOrder = 0\n    end\n"));
    ASSERT_NE(form, nullptr);
    // The size reaches to the furthest child edges: B ends at 90 + 75 = 165 and 40 + 25 = 65.
    // Added to the panel's corner at (10, 10), that gives 175 and 75. The space left of and above
    // the children stays.
    EXPECT_EQ(boundsOf(*form, "Box"), (TRect{10, 10, 175, 75}));
    // Aligned at the bottom it keeps the form's width and fits only its height.
    EXPECT_EQ(boundsOf(*form, "Bar"), (TRect{0, 271, 400, 300}));
    // A hidden child no longer counts, so A alone decides: 79 x 29, ending at 89 and 39.
    As<TControl>(form->FindComponent("B"))->SetVisible(false);
    EXPECT_EQ(boundsOf(*form, "Box"), (TRect{10, 10, 89, 39}));
}

// What the designer writes of a layout comes back as it was read: margins, alignment, anchors,
// constraints, padding, the explicit bounds of aligned controls and the design size.
TEST(ControlLayout, LayoutPropertiesAreWrittenAsRead) {
    // Compared character by character, so the order of properties and the indentation matter, and
    // so does what is left out: of the margins only Bottom appears, because the others have their
    // default of 3. Panel1's stored bounds already agree with the layout: Left is the form's
    // padding of 4 plus the margin of 3, and Width is 400 - 7 - 3 = 390. Bounds that disagreed
    // would come back changed by the alignment.
    const std::string text = R"(object Form1: TForm
  Left = 0
  Top = 0
  Caption = 'Layout'
  Color = clBtnFace
  Constraints.MinHeight = 200
  Constraints.MinWidth = 300
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  Padding.Left = 4
  ClientHeight = 300
  ClientWidth = 400
  object Panel1: TPanel
    AlignWithMargins = True
    Left = 7
    Top = 3
    Width = 390
    Height = 41
    Margins.Bottom = 0
    Align = alTop
    Caption = 'Panel1'
    TabOrder = 0
    ExplicitLeft = 8
    ExplicitTop = 8
    ExplicitWidth = 185
    DesignSize = (
      390
      41)
    object Button1: TButton
      Left = 307
      Top = 8
      Width = 75
      Height = 25
      Anchors = [akTop, akRight]
      Caption = 'Go'
      TabOrder = 0
    end
  end
end
)";
    std::unique_ptr<TComponent> form(ReadComponentFromText(text, "Layout.vfm", nullptr));
    EXPECT_EQ(WriteComponent(form.get()), text);
    auto* panel1 = As<TPanel>(form->FindComponent("Panel1"));
    EXPECT_EQ(panel1->BoundsRect(), (TRect{7, 3, 397, 44}));
    // ExplicitHeight is absent from the text, so the height falls back to the panel's own 41: 8 +
    // 41 = 49.
    EXPECT_EQ(panel1->ExplicitBounds(), (TRect{8, 8, 193, 49}));
    EXPECT_EQ(panel1->DesignSize(), (std::vector<std::int64_t>{390, 41}));
}

// Children added one at a time in code stand after each addition where a whole layout of the
// parent puts them, whatever happened before: aligned and anchored children, one removed, a
// hidden anchored child shown again, the parent resized, alignment held back.
TEST(ControlLayout, ChildrenAddedInCodeStandWhereALayoutPutsThem) {
    TComponent owner{nullptr};
    auto* parent = new TPanel(&owner);
    parent->SetBounds(0, 0, 300, 200);
    std::vector<TPanel*> children;
    // Sets bounds, anchors and alignment before the parent, so the child joins complete and is
    // placed in that one step. The bounds are edges: {5, 50, 40, 70} makes a panel of 35 x 20.
    const auto add = [&](TRect bounds, TAlign align = alNone, TAnchors anchors = kDefaultAnchors) {
        auto* c = new TPanel(&owner);
        c->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
        c->SetAnchors(anchors);
        c->SetAlign(align);
        c->SetParent(parent);
        children.push_back(c);
        return c;
    };
    // Notes where the children stand, forces a whole layout and expects nobody to move. No
    // positions are written down, since the full layout is the reference. Realign also leaves the
    // parent fully laid out, so a check gives the next step a settled start. It must not be called
    // while alignment is held back.
    const auto checkLaidOut = [&](const char* when) {
        std::vector<TRect> before;
        for (TPanel* c : children) before.push_back(c->BoundsRect());
        parent->Realign();
        for (std::size_t i = 0; i < children.size(); ++i)
            EXPECT_EQ(before[i], children[i]->BoundsRect()) << when << ": child " << i;
    };
    add({0, 0, 10, 30}, alTop);
    add({5, 50, 40, 70});
    checkLaidOut("a plain child after an aligned one");
    // Its right edge is 10 from the parent's, so when the parent grows to 400 below, it has to
    // move along.
    TPanel* right = add({250, 100, 290, 120}, alNone, (1u << akRight) | (1u << akTop));
    add({0, 0, 10, 20}, alBottom);
    parent->SetBounds(0, 0, 400, 250);
    add({1, 1, 5, 5});
    checkLaidOut("a plain child after the parent grew");
    // The parent shrinks while this child is hidden. Once shown, it must stand where the new width
    // of 350 puts it, not where it was at 400.
    right->SetVisible(false);
    parent->SetBounds(0, 0, 350, 250);
    right->SetVisible(true);
    add({2, 2, 6, 6});
    checkLaidOut("a plain child after an anchored one came back");
    // The first child is the alTop one, whose strip becomes free when it leaves. It also has to go
    // from the list, because a layout of the parent no longer places it.
    TPanel* top = children.front();
    top->SetParent(nullptr);
    children.erase(children.begin());
    add({3, 3, 7, 7});
    checkLaidOut("a plain child after an aligned one left");
    // Both additions up to EnableAlign are made while layout is held. The one after it is placed
    // on its own, so it shows whether the held work was caught up.
    parent->DisableAlign();
    add({0, 0, 10, 15}, alTop);
    add({4, 4, 8, 8});
    parent->EnableAlign();
    add({5, 5, 9, 9});
    checkLaidOut("plain children after a held layout");
    add({0, 0, 30, 10}, alLeft);
    checkLaidOut("an aligned child");
    // This panel has had no parent since it was taken out above, and it is deleted while its owner
    // still exists.
    delete top;
}

} // namespace
} // namespace vb
