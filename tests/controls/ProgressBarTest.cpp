// The progress bar: how much of it is filled, its blocks in the selection colour, and storage.
#include "platform/forms/ComCtrls.h"
#include "platform/forms/FormReader.h"
#include "platform/forms/FormWriter.h"
#include "tests/controls/ControlsFixture.h"

namespace vb::test {
namespace {

class ProgressBarTest : public ControlsFixture {};

TEST_F(ProgressBarTest, ThePositionFillsItsShareInBlocksOrSmoothly) {
    auto* bar = new TProgressBar(form);
    bar->SetParent(form);
    bar->SetBounds(10, 10, 202, 20);
    bar->SetPosition(50);
    ShowForm();
    EXPECT_EQ(bar->FilledRect(), Rect(1, 1, 101, 19));
    // The first block starts after the gap; blocks are two thirds as long as they are thick.
    EXPECT_EQ(Rgb(PixelAt(bar, 3, 10)), Rgb(clHighlight));
    EXPECT_EQ(Rgb(PixelAt(bar, 3 + 8, 10)), Rgb(clHighlight));
    EXPECT_NE(Rgb(PixelAt(bar, 3 + 10, 10)), Rgb(clHighlight)); // the gap after the first block
    EXPECT_EQ(Rgb(PixelAt(bar, 3 + 11, 10)), Rgb(clHighlight));
    EXPECT_NE(Rgb(PixelAt(bar, 150, 10)), Rgb(clHighlight));
    EXPECT_EQ(Rgb(PixelAt(bar, 0, 10)), Rgb(clBtnShadow));
    EXPECT_EQ(Rgb(PixelAt(bar, 201, 10)), Rgb(clBtnHighlight));
    bar->SetSmooth(true);
    Pump();
    EXPECT_EQ(Rgb(PixelAt(bar, 3 + 10, 10)), Rgb(clHighlight));
    EXPECT_EQ(Rgb(PixelAt(bar, 100, 1)), Rgb(clHighlight));
    // Steps stop at Max; the position stays within the range.
    for (int i = 0; i < 10; ++i) bar->StepIt();
    EXPECT_EQ(bar->Position(), 100);
    bar->SetMax(40);
    EXPECT_EQ(bar->Position(), 40);
    bar->SetMin(60);
    EXPECT_EQ(bar->Max(), 60);
    EXPECT_EQ(bar->Position(), 60);
    bar->SetOrientation(pbVertical);
    bar->SetMin(0);
    bar->SetPosition(30);
    EXPECT_EQ(bar->FilledRect(), Rect(1, 10, 201, 19));
}

TEST_F(ProgressBarTest, ItIsStoredAsTheDesignerWritesIt) {
    const std::string text = R"(object Form2: TForm
  Left = 0
  Top = 0
  Caption = 'Progress'
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  ClientHeight = 200
  ClientWidth = 300
  object ProgressBar1: TProgressBar
    Left = 8
    Top = 8
    Width = 150
    Height = 17
    Max = 500
    Min = 100
    Position = 250
    Smooth = True
    Step = 25
    TabOrder = 0
  end
end
)";
    std::unique_ptr<TComponent> read(ReadComponentFromText(text, "Progress.vfm", nullptr));
    auto* bar = As<TProgressBar>(read->FindComponent("ProgressBar1"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->Position(), 250);
    EXPECT_EQ(WriteComponent(read.get()), text);
}

} // namespace
} // namespace vb::test
