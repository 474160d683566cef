// The splitter and the scroll box: dragging an aligned neighbour's edge, its limits and styles;
// children that do not fit, the scroll bars that bring them into view; storage.
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/FormReader.h"
#include "platform/forms/FormWriter.h"
#include "platform/forms/ScrollBox.h"
#include "platform/forms/Splitter.h"
#include "platform/forms/StdCtrls.h"
#include "tests/controls/ControlsFixture.h"

#include <string>
#include <vector>

namespace vb::test {
namespace {

// Simulates mouse work on splitters and scroll boxes and checks the layout that results. The
// splitter fixture lines up a panel, a splitter and a filling panel; its Drag presses, moves,
// samples the state while the button is down, and then releases, so tests can tell resizing during
// a drag from resizing at its end. The scroll box fixture places one button whose bottom edge
// decides whether bars are needed. In both, tests choose properties, show the form and pump
// messages before measuring. Each storage test expects a form read from text to be written back
// unchanged.
class SplitterTest : public ControlsFixture {
protected:
    // A left panel, the splitter, and a panel filling the rest (300 x 200).
    void Make(TAlign side = alLeft) {
        left = new TPanel(form);
        left->SetParent(form);
        left->SetBounds(0, 0, 100, 100);
        left->SetAlign(side);
        splitter = new TSplitter(form);
        splitter->SetParent(form);
        splitter->SetAlign(side);
        // Placed beyond the panel's edge so that alignment puts the splitter after the panel; it
        // then closes up against it, at 100.
        if (side == alLeft) splitter->SetLeft(200);
        else splitter->SetTop(150);
        // The default thickness of three is a width, so a splitter lying across needs its height
        // set.
        if (side == alTop) splitter->SetHeight(3);
        rest = new TPanel(form);
        rest->SetParent(form);
        rest->SetAlign(alClient);
        splitter->SetOnMoved(TNotifyEvent::FromCallable([this](TObject*) { ++moved; }));
    }
    // Presses at (1, 5), which lies inside an upright splitter only; a three-pixel-high one needs
    // its own press point. Targets are worked out from the first point, so a splitter moving along
    // does not shift them. With dx = 50 and three steps the offsets are 16, 33 and 50.
    void Drag(int dx, int dy, int steps = 1) {
        const TPoint a = splitter->ClientToScreen(Point(1, 5));
        desktop->MoveMouse(a.X, a.Y);
        desktop->PressButton();
        for (int i = 1; i <= steps; ++i) desktop->MoveMouse(a.X + dx * i / steps, a.Y + dy * i / steps);
        Pump();
        // Read before the button is released, to show whether the panel already follows the mouse.
        during = left->Width();
        // Holds the splitter's Dragging state; no pixels are looked at here.
        lineShown = splitter->Dragging();
        desktop->ReleaseButton();
        Pump();
    }
    TPanel* left = nullptr;
    TSplitter* splitter = nullptr;
    TPanel* rest = nullptr;
    int moved = 0;
    int during = 0;
    bool lineShown = false;
};

TEST_F(SplitterTest, ADragResizesTheNeighbourOnRelease) {
    Make();
    ShowForm();
    EXPECT_EQ(splitter->BoundsRect(), Rect(100, 0, 103, 200));
    EXPECT_EQ(splitter->Neighbour(), left);
    Drag(50, 0, 3);
    EXPECT_EQ(during, 100); // rsPattern: a line shows meanwhile, the panel waits
    EXPECT_TRUE(lineShown);
    EXPECT_EQ(left->Width(), 150);
    EXPECT_EQ(splitter->Left(), 150);
    EXPECT_EQ(rest->Left(), 153);
    // Three mouse moves in one drag still give one OnMoved.
    EXPECT_EQ(moved, 1);
    // rsUpdate follows the mouse.
    splitter->SetResizeStyle(rsUpdate);
    Drag(-20, 0, 2);
    // 150 - 20 is reached before the release, unlike in the drag above.
    EXPECT_EQ(during, 130);
    EXPECT_EQ(left->Width(), 130);
}

TEST_F(SplitterTest, BothSidesKeepMinSizeAndAutoSnapSnapsToNothing) {
    Make();
    splitter->SetResizeStyle(rsUpdate);
    ShowForm();
    // 100 - 80 would leave 20, which is held at 30. The next drag, from 30 to 10, is far enough
    // below for the snap.
    Drag(-80, 0);
    EXPECT_EQ(left->Width(), 30); // not below MinSize
    Drag(-20, 0);
    EXPECT_EQ(left->Width(), 0); // well below it: snapped
    // Turned off so that the far side stops at its minimum instead of snapping shut.
    splitter->SetAutoSnap(false);
    const TPoint a = splitter->ClientToScreen(Point(1, 5));
    desktop->MoveMouse(a.X, a.Y);
    desktop->PressButton();
    // Well past the form's right edge, so only the limit can stop the splitter.
    desktop->MoveMouse(a.X + 500, a.Y);
    desktop->ReleaseButton();
    Pump();
    EXPECT_EQ(rest->Width(), 30); // the other side keeps MinSize too
    EXPECT_EQ(left->Width(), 300 - 3 - 30);
    // OnCanResize may refuse.
    splitter->SetOnCanResize(TCanResizeEvent::FromCallable([](TObject*, int&, bool& accept) { accept = false; }));
    // 267 - 50 = 217 is within both limits, so only the refusal can keep the width.
    Drag(-50, 0);
    EXPECT_EQ(left->Width(), 300 - 3 - 30);
}

TEST_F(SplitterTest, ATopSplitterResizesTheHeight) {
    Make(alTop);
    splitter->SetResizeStyle(rsLine);
    ShowForm();
    EXPECT_EQ(splitter->BoundsRect(), Rect(0, 100, 300, 103));
    // The splitter is three pixels high, so the press has to be at a small Y.
    const TPoint a = splitter->ClientToScreen(Point(5, 1));
    desktop->MoveMouse(a.X, a.Y);
    desktop->PressButton();
    desktop->MoveMouse(a.X, a.Y + 40);
    Pump();
    // A dark line shows where the splitter will go, over the panel.
    const TRect line = splitter->LineRect();
    // The line lies where the splitter would land: 100 + 40 = 140, three pixels high.
    EXPECT_EQ(line, Rect(0, 140, 300, 143));
    EXPECT_EQ(Rgb(PixelAt(form, 150, 141)), Rgb(clWindowText));
    desktop->ReleaseButton();
    Pump();
    EXPECT_EQ(left->Height(), 140);
    EXPECT_EQ(Rgb(PixelAt(form, 150, 120)), Rgb(clBtnFace)); // the line has gone
    // The splitter itself now covers this row, in its own colours.
    EXPECT_NE(Rgb(PixelAt(form, 150, 141)), Rgb(clWindowText));
}

TEST_F(SplitterTest, ItIsStoredAsTheDesignerWritesIt) {
    // The stored bounds already agree with the alignment: 121 + 3 + 176 = 300, and inside Panel2
    // the second splitter starts at 1 + 100. Aligning the controls after reading therefore moves
    // nothing, and the text can come back the same.
    const std::string text = R"(object Form2: TForm
  Left = 0
  Top = 0
  Caption = 'Split'
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  ClientHeight = 200
  ClientWidth = 300
  object Panel1: TPanel
    Left = 0
    Top = 0
    Width = 121
    Height = 200
    Align = alLeft
    TabOrder = 0
  end
  object Splitter1: TSplitter
    Left = 121
    Top = 0
    Height = 200
  end
  object Panel2: TPanel
    Left = 124
    Top = 0
    Width = 176
    Height = 200
    Align = alClient
    TabOrder = 1
    object Panel3: TPanel
      Left = 1
      Top = 1
      Width = 174
      Height = 100
      Align = alTop
      TabOrder = 0
    end
    object Splitter2: TSplitter
      Left = 1
      Top = 101
      Width = 174
      Height = 4
      Align = alTop
      Cursor = crVSplit
      AutoSnap = False
      Beveled = True
      MinSize = 50
      ResizeStyle = rsUpdate
    end
  end
end
)";
    std::unique_ptr<TComponent> read(ReadComponentFromText(text, "Split.vfm", nullptr));
    auto* s = As<TSplitter>(read->FindComponent("Splitter1"));
    ASSERT_NE(s, nullptr);
    // Neither Align nor Width is in the text for this splitter, so both values are defaults.
    EXPECT_EQ(s->Align(), alLeft);
    EXPECT_EQ(s->Width(), 3);
    EXPECT_EQ(s->Neighbour(), read->FindComponent("Panel1"));
    // The neighbour is looked for among the splitter's own siblings, here inside Panel2.
    EXPECT_EQ(As<TSplitter>(read->FindComponent("Splitter2"))->Neighbour(), read->FindComponent("Panel3"));
    EXPECT_EQ(WriteComponent(read.get()), text);
}

class ScrollBoxTest : public ControlsFixture {
protected:
    // Puts the button's bottom edge at childBottom. The box is 150 high with a two-pixel edge all
    // round, so 146 is the most that fits.
    void Make(int childBottom) {
        box = new TScrollBox(form);
        box->SetParent(form);
        box->SetBounds(10, 10, 200, 150);
        far = new TButton(form);
        far->SetParent(box);
        far->SetBounds(10, childBottom - 25, 75, 25);
    }
    TScrollBox* box = nullptr;
    TButton* far = nullptr;
};

TEST_F(ScrollBoxTest, ChildrenThatFitShowNoBars) {
    Make(100);
    ShowForm();
    EXPECT_FALSE(box->VertScrollBar()->IsScrollBarVisible());
    EXPECT_FALSE(box->HorzScrollBar()->IsScrollBarVisible());
    EXPECT_EQ(box->ClientRect(), Rect(0, 0, 196, 146)); // inside the sunken edge
    EXPECT_EQ(Rgb(PixelAt(box, 0, 0)), Rgb(clBtnFace));
}

TEST_F(ScrollBoxTest, AChildBelowTheBoxBringsTheVerticalBarThatScrollsIt) {
    Make(400);
    ShowForm();
    ASSERT_TRUE(box->VertScrollBar()->IsScrollBarVisible());
    EXPECT_FALSE(box->HorzScrollBar()->IsScrollBarVisible());
    // The bar takes 16 pixels of width. The button ends at 85, well within the remaining 180, so
    // no horizontal bar follows.
    EXPECT_EQ(box->ClientRect(), Rect(0, 0, 196 - 16, 146));
    // The range comes from the lowest child's bottom edge.
    EXPECT_EQ(box->VertScrollBar()->ScrollRange(), 400);
    // The bar on the right, above the children, with its arrows.
    const HWND bar = box->ScrollBarHandle(true);
    ASSERT_NE(bar, static_cast<HWND>(0));
    TRect r{};
    GetWindowRect(bar, &r);
    // The first column to the right of the client area, where the bar has to begin.
    const TPoint corner = box->ClientToScreen(Point(180, 0));
    EXPECT_EQ(r.Left, corner.X);
    EXPECT_EQ(r.Height(), 146);
    // Its lower arrow scrolls by the increment; the children move up.
    const ScrollBarLayout parts = box->ScrollBarParts(true);
    TPoint p = Point(parts.More.Left + 8, parts.More.Top + 8);
    // The parts are measured from the bar's own corner, so the bar's window is used for the
    // conversion, not the box.
    ClientToScreen(bar, &p);
    desktop->Click(p.X, p.Y);
    Pump();
    EXPECT_EQ(box->VertScrollBar()->Position(), 8);
    EXPECT_EQ(far->Top(), 400 - 25 - 8);
    // Setting the position scrolls, no further than the end.
    box->VertScrollBar()->SetPosition(1000);
    // The last position shows the end of the range at the bottom edge: 400 - 146 = 254, which puts
    // the button at 375 - 254 = 121.
    EXPECT_EQ(box->VertScrollBar()->Position(), 400 - 146);
    EXPECT_EQ(far->Top(), 146 - 25);
    // The button is already in full view, so nothing may move.
    box->ScrollInView(far);
    EXPECT_EQ(far->Top(), 146 - 25);
    // The wheel scrolls back up.
    const TPoint inside = box->ClientToScreen(Point(50, 50));
    desktop->MoveMouse(inside.X, inside.Y);
    desktop->Wheel(120);
    Pump();
    // One wheel notch, 120, moves three increments of 8.
    EXPECT_EQ(box->VertScrollBar()->Position(), 400 - 146 - 24);
    // Both bars when a child reaches past both edges; the children come back when they go.
    far->SetLeft(300);
    Pump();
    EXPECT_TRUE(box->HorzScrollBar()->IsScrollBarVisible());
    // The horizontal bar takes 16 pixels of height as well: 146 - 16 = 130.
    EXPECT_EQ(box->ClientRect(), Rect(0, 0, 180, 130));
    box->VertScrollBar()->SetVisible(false);
    Pump();
    EXPECT_FALSE(box->VertScrollBar()->IsScrollBarVisible());
    // Hiding the bar also takes the scrolling back; otherwise the button would stay shifted with
    // no bar to return it.
    EXPECT_EQ(box->VertScrollBar()->Position(), 0);
    EXPECT_EQ(far->Top(), 400 - 25);
}

TEST_F(ScrollBoxTest, ItIsStoredAsTheDesignerWritesIt) {
    // AutoScroll is off, so the range of 600 is stored and must be kept as it is, although the
    // label ends at 513.
    const std::string text = R"(object Form2: TForm
  Left = 0
  Top = 0
  Caption = 'Scroll'
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  ClientHeight = 200
  ClientWidth = 300
  object ScrollBox1: TScrollBox
    Left = 8
    Top = 8
    Width = 185
    Height = 113
    HorzScrollBar.Visible = False
    VertScrollBar.Range = 600
    VertScrollBar.Tracking = True
    AutoScroll = False
    BorderStyle = bsNone
    TabOrder = 0
    object Label1: TLabel
      Left = 8
      Top = 500
      Width = 25
      Height = 13
      Caption = 'Label'
    end
  end
end
)";
    std::unique_ptr<TComponent> read(ReadComponentFromText(text, "Scroll.vfm", nullptr));
    auto* b = As<TScrollBox>(read->FindComponent("ScrollBox1"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->VertScrollBar()->Range(), 600);
    EXPECT_FALSE(b->HorzScrollBar()->Visible());
    EXPECT_EQ(WriteComponent(read.get()), text);
}

} // namespace
} // namespace vb::test
