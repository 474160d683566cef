// The track bar and the up-down: where the thumb and the ticks are, keys, the mouse, an up-down
// beside its edit, and storage.
#include "platform/forms/FormReader.h"
#include "platform/forms/FormWriter.h"
#include "platform/forms/StdCtrls.h"
#include "platform/forms/TrackBar.h"
#include "platform/forms/UpDown.h"
#include "tests/controls/ControlsFixture.h"

#include <string>
#include <vector>

namespace vb::test {
namespace {

// Checks the track bar and the up-down, each with a fixture whose Make builds the control and
// hooks an event to a recorder. The track bar cases compare the thumb, ticks and channel with
// pixels, then move the position by keys and mouse. The up-down cases tie the control to an edit
// and follow the position as it passes between the two. One storage case for each control reads a
// form from text and expects the same text when it is written back.
class TrackBarTest : public ControlsFixture {
protected:
    // Gives a horizontal bar of 216 by 45 with the default range, 0 to 10. Each OnChange adds one
    // to changes, so a test can tell how often the position was reported.
    TTrackBar* Make() {
        auto* bar = new TTrackBar(form);
        bar->SetParent(form);
        bar->SetBounds(10, 10, 216, 45);
        bar->SetOnChange(TNotifyEvent::FromCallable([this](TObject*) { ++changes; }));
        return bar;
    }
    int changes = 0;
};

TEST_F(TrackBarTest, TheThumbAndTheTicksShowThePositionAlongTheChannel) {
    TTrackBar* bar = Make();
    bar->SetPosition(5);
    ShowForm();
    const TRect channel = bar->ChannelRect();
    EXPECT_EQ(channel, Rect(8, 8, 208, 12));
    // The thumb's middle is halfway between the first and the last place; ticks at every position.
    const TRect thumb = bar->ThumbRect();
    EXPECT_EQ(thumb.Width(), 11);
    EXPECT_EQ(thumb.Height(), 20);
    // The thumb is 11 wide, so its middle starts 5 pixels into the channel and can travel 200 - 11
    // = 189 pixels.
    EXPECT_EQ(bar->PositionToPixel(0), 8 + 5);
    EXPECT_EQ(bar->PositionToPixel(10), 8 + 5 + 189);
    EXPECT_EQ((thumb.Left + thumb.Right) / 2, bar->PositionToPixel(5));
    // The range 0 to 10 has both ends ticked, which makes 11 ticks and not 10.
    EXPECT_EQ(bar->TickPositions().size(), 11u);
    const int tickY = thumb.Bottom + 3;
    EXPECT_EQ(Rgb(PixelAt(bar, bar->PositionToPixel(2), tickY)), Rgb(clBtnText));
    // Ticks are about 19 pixels apart here, so three pixels to the side lies between two of them.
    EXPECT_NE(Rgb(PixelAt(bar, bar->PositionToPixel(2) + 3, tickY)), Rgb(clBtnText));
    EXPECT_EQ(Rgb(PixelAt(bar, thumb.Left, thumb.Top + 5)), Rgb(clBtnHighlight)); // the raised thumb
    EXPECT_EQ(Rgb(PixelAt(bar, 30, 9)), Rgb(clWindow)); // inside the channel
    // Every Frequency positions, and the ends; a selection range in the channel.
    bar->SetFrequency(4);
    // Steps of 4 from 0 give 0, 4 and 8; the end, 10, is added although it is no multiple of 4.
    EXPECT_EQ(bar->TickPositions(), (std::vector<int>{0, 4, 8, 10}));
    bar->SetSelStart(2);
    bar->SetSelEnd(4);
    Pump();
    // Position 3 is inside the selection and well clear of the thumb, which stands at 5 and would
    // cover the channel.
    EXPECT_EQ(Rgb(PixelAt(bar, bar->PositionToPixel(3), 9)), Rgb(clHighlight));
    // Upright, turned.
    bar->SetOrientation(trVertical);
    // Turning the bar swaps its sides, so the old height of 45 becomes the width and the channel's
    // coordinates change places.
    EXPECT_EQ(bar->Width(), 45);
    EXPECT_EQ(bar->ChannelRect(), Rect(8, 8, 12, 208));
}

TEST_F(TrackBarTest, KeysAndTheMouseMoveIt) {
    TTrackBar* bar = Make();
    bar->SetMax(100);
    bar->SetPageSize(10);
    ShowForm();
    bar->SetFocus();
    Pump();
    // Each pair is a key and the position after it, carried on from the pair before. The second
    // VK_PRIOR would go from 1 to -9 and stops at 0.
    const std::pair<UINT, int> steps[] = {{VK_RIGHT, 1}, {VK_DOWN, 2}, {VK_NEXT, 12}, {VK_LEFT, 11},
                                          {VK_PRIOR, 1}, {VK_PRIOR, 0}, {VK_END, 100}, {VK_HOME, 0}};
    for (const auto& [key, position] : steps) {
        Key(key);
        EXPECT_EQ(bar->Position(), position) << key;
    }
    // All eight keys moved the position, so there is one OnChange for each; setting Max and
    // PageSize raised none.
    EXPECT_EQ(changes, 8);
    // A drag takes the thumb along; a press beside it pages towards the mouse.
    const TRect thumb = bar->ThumbRect();
    // Five pixels in is the middle of the thumb, so a drag to the pixel of position 40 lands on 40
    // with no offset.
    const TPoint a = bar->ClientToScreen(Point(thumb.Left + 5, thumb.Top + 5));
    const TPoint b = bar->ClientToScreen(Point(bar->PositionToPixel(40), thumb.Top + 5));
    desktop->MoveMouse(a.X, a.Y);
    desktop->PressButton();
    desktop->MoveMouse(b.X, b.Y);
    desktop->ReleaseButton();
    Pump();
    EXPECT_EQ(bar->Position(), 40);
    desktop->AdvanceTime(1000);
    ClickAt(bar, bar->PositionToPixel(90), thumb.Top + 5);
    // The press at 90 moves one PageSize of 10 from 40; it does not jump to the mouse.
    EXPECT_EQ(bar->Position(), 50);
}

TEST_F(TrackBarTest, ItIsStoredAsTheDesignerWritesIt) {
    const std::string text = R"(object Form2: TForm
  Left = 0
  Top = 0
  Caption = 'Slide'
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  ClientHeight = 200
  ClientWidth = 300
  object TrackBar1: TTrackBar
    Left = 8
    Top = 8
    Width = 150
    Height = 45
    TabOrder = 0
  end
  object TrackBar2: TTrackBar
    Left = 200
    Top = 8
    Width = 45
    Height = 150
    Frequency = 5
    Max = 50
    Orientation = trVertical
    PageSize = 5
    Position = 20
    SelEnd = 30
    SelStart = 10
    TabOrder = 1
    TickMarks = tmBoth
    TickStyle = tsManual
  end
end
)";
    std::unique_ptr<TComponent> read(ReadComponentFromText(text, "Slide.vfm", nullptr));
    auto* bar = As<TTrackBar>(read->FindComponent("TrackBar2"));
    ASSERT_NE(bar, nullptr);
    // 20 is above the default Max of 10, so it holds only because Max is stored before Position.
    EXPECT_EQ(bar->Position(), 20);
    // Orientation is read after Width and Height. Setting it on a live bar swaps the sides, but
    // here the stored size must stay as it is.
    EXPECT_EQ(bar->Height(), 150);
    // With tsManual only the two ends have ticks, whatever Frequency says.
    EXPECT_EQ(bar->TickPositions(), (std::vector<int>{0, 50}));
    EXPECT_EQ(WriteComponent(read.get()), text);
}

class UpDownTest : public ControlsFixture {
protected:
    // Leaves the up-down without an associate, so that a test can set width, range and position
    // before SetAssociate places it.
    void Make() {
        edit = new TEdit(form);
        edit->SetName("Edit1");
        edit->SetParent(form);
        edit->SetBounds(10, 10, 121, 21);
        updown = new TUpDown(form);
        updown->SetName("UpDown1");
        updown->SetParent(form);
        updown->SetOnClick(TUDClickEvent::FromCallable([this](TObject*, TUDBtnType b) { clicks.push_back(b); }));
    }
    // Null until Make has run, as is the up-down, so a test calls Make first.
    TEdit* edit = nullptr;
    TUpDown* updown = nullptr;
    std::vector<TUDBtnType> clicks;
};

TEST_F(UpDownTest, ItSitsBesideItsEditAndShowsThePositionThere) {
    Make();
    updown->SetWidth(16);
    updown->SetMax(5000);
    updown->SetPosition(1500);
    updown->SetAssociate(edit);
    // The up-down takes its 16 pixels from the edit: 121 - 16 = 105. It then starts at 10 + 105 =
    // 115 and ends where the edit used to, at 131.
    EXPECT_EQ(edit->Width(), 105);
    EXPECT_EQ(updown->BoundsRect(), Rect(115, 10, 131, 31));
    EXPECT_EQ(edit->Text(), "1,500");
    updown->SetThousands(false);
    EXPECT_EQ(edit->Text(), "1500");
    ShowForm();
    // The upper button steps up, the lower down; both raise OnClick with their button.
    updown->SetIncrement(100);
    // The control is 21 high, so a click at 3 hits the upper button and one at 18 the lower.
    ClickAt(updown, 8, 3);
    EXPECT_EQ(updown->Position(), 1600);
    desktop->AdvanceTime(1000);
    ClickAt(updown, 8, 18);
    EXPECT_EQ(updown->Position(), 1500);
    EXPECT_EQ(clicks, (std::vector<TUDBtnType>{btNext, btPrev}));
    // Held, the button repeats.
    const TPoint p = updown->ClientToScreen(Point(8, 3));
    desktop->MoveMouse(p.X, p.Y);
    desktop->PressButton();
    Pump();
    EXPECT_EQ(Rgb(PixelAt(updown, 0, 0)), Rgb(clBtnShadow)); // pushed in
    desktop->AdvanceTime(410);
    Pump();
    desktop->AdvanceTime(110);
    Pump();
    desktop->ReleaseButton();
    Pump();
    // One press held through both waits makes three steps of 100, from 1500 to 1800.
    EXPECT_EQ(updown->Position(), 1800);
    // The arrow keys in the edit step it; a number typed there is where the step starts.
    edit->SetFocus();
    Pump();
    Key(VK_DOWN);
    EXPECT_EQ(edit->Text(), "1700");
    edit->SetText("42");
    Key(VK_UP);
    // The step starts from the typed 42, giving 42 + 100 = 142; from the old position of 1700 it
    // would have been 1800.
    EXPECT_EQ(updown->Position(), 142);
    EXPECT_EQ(edit->Text(), "142");
}

TEST_F(UpDownTest, TheEndsStopOrWrapAndOnChangingMayRefuse) {
    Make();
    updown->SetMax(3);
    updown->SetAssociate(edit);
    // More steps than the range holds: the position reaches 3 after three and the other two change
    // nothing.
    for (int i = 0; i < 5; ++i) updown->Step(btNext);
    EXPECT_EQ(updown->Position(), 3);
    updown->SetWrap(true);
    updown->Step(btNext);
    EXPECT_EQ(updown->Position(), 0);
    updown->Step(btPrev);
    EXPECT_EQ(updown->Position(), 3);
    updown->SetOnChanging(TUDChangingEvent::FromCallable([](TObject*, bool& allow) { allow = false; }));
    updown->Step(btPrev);
    // Without the refusal this step down would have given 2; the edit's text must not change
    // either.
    EXPECT_EQ(updown->Position(), 3);
    EXPECT_EQ(edit->Text(), "3");
    // The associate going takes the up-down's link with it.
    delete edit;
    EXPECT_EQ(updown->Associate(), nullptr);
}

TEST_F(UpDownTest, ItIsStoredAsTheDesignerWritesItWithItsAssociateInPlace) {
    const std::string text = R"(object Form2: TForm
  Left = 0
  Top = 0
  Caption = 'Count'
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  ClientHeight = 200
  ClientWidth = 300
  object Edit1: TEdit
    Left = 8
    Top = 8
    Width = 105
    Height = 21
    TabOrder = 0
    Text = '7'
  end
  object UpDown1: TUpDown
    Left = 113
    Top = 8
    Width = 16
    Height = 21
    Associate = Edit1
    Max = 10
    Position = 7
    TabOrder = 1
    Wrap = True
  end
end
)";
    std::unique_ptr<TComponent> read(ReadComponentFromText(text, "Count.vfm", nullptr));
    auto* ud = As<TUpDown>(read->FindComponent("UpDown1"));
    ASSERT_NE(ud, nullptr);
    EXPECT_EQ(ud->Associate(), read->FindComponent("Edit1"));
    // The stored edit already has its narrowed width: 8 + 105 = 113, where the up-down starts.
    // Reading Associate must not take the 16 pixels off again, or the edit would be written with a
    // width of 89.
    EXPECT_EQ(WriteComponent(read.get()), text);
}

} // namespace
} // namespace vb::test
