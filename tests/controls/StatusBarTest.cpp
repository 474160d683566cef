// The status bar: its panels' places and paint, the simple panel, the size grip, the hint it
// shows, and its panels stored as a collection.
#include "platform/forms/FormReader.h"
#include "platform/forms/FormWriter.h"
#include "platform/forms/StatusBar.h"
#include "tests/controls/ControlsFixture.h"

namespace vb::test {
namespace {

// Checks a status bar on the fixture's form by its rectangles, its pixels, a mouse drag and its
// stored text. The constructor puts an empty bar on the form, and the layout cases fill it through
// AddPanel before the form is shown. Panel places depend on the panel widths, the form's border
// style and the simple panel switch, so the cases set these and ask for the rectangles again. The
// storage cases leave that bar alone and read their own form from text.
class StatusBarTest : public ControlsFixture {
protected:
    StatusBarTest() : bar(new TStatusBar(form)) { bar->SetParent(form); }
    // Appends a panel, so the order of the calls is the order of the indexes the tests use. The
    // bevel is lowered unless a test says otherwise.
    TStatusPanel* AddPanel(const std::string& text, int width, TStatusPanelBevel bevel = pbLowered) {
        TStatusPanel* panel = bar->Panels()->Add();
        panel->SetText(text);
        panel->SetWidth(width);
        panel->SetBevel(bevel);
        return panel;
    }
    TStatusBar* bar;
};

TEST_F(StatusBarTest, ItLiesAlongTheBottomAndItsPanelsFollowTheirWidths) {
    AddPanel("Ready", 100);
    AddPanel("Line 1", 60, pbRaised);
    AddPanel("", 50, pbNone);
    form->SetBorderStyle(bsSizeable);
    ShowForm();
    // The client area is 300 by 200 and the bar 19 high, so its top is 200 - 19 = 181.
    EXPECT_EQ(bar->BoundsRect(), Rect(0, 181, 300, 200));
    EXPECT_EQ(bar->PanelRect(0), Rect(0, 2, 100, 19));
    // Two pixels lie between panels: the first ends at 100, this one starts at 102 and ends at 102
    // + 60 = 162.
    EXPECT_EQ(bar->PanelRect(1), Rect(102, 2, 162, 19));
    // The last panel reaches the size grip.
    EXPECT_EQ(bar->PanelRect(2), Rect(164, 2, 286, 19));
    // The grip is 14 pixels square in the bottom right corner, so the last panel stops at 300 - 14
    // = 286 and its own width of 50 does not count.
    EXPECT_EQ(bar->SizeGripRect(), Rect(286, 5, 300, 19));
    // Lowered: shadow above and left, highlight below and right; raised the other way round.
    EXPECT_EQ(Rgb(PixelAt(bar, 50, 2)), Rgb(clBtnShadow));
    EXPECT_EQ(Rgb(PixelAt(bar, 0, 10)), Rgb(clBtnShadow));
    // Right and bottom are exclusive: a panel whose rectangle ends at 19 has its last row at 18.
    EXPECT_EQ(Rgb(PixelAt(bar, 50, 18)), Rgb(clBtnHighlight));
    EXPECT_EQ(Rgb(PixelAt(bar, 120, 2)), Rgb(clBtnHighlight));
    // The last column of the raised panel, which ends at 162.
    EXPECT_EQ(Rgb(PixelAt(bar, 161, 10)), Rgb(clBtnShadow));
    EXPECT_EQ(Rgb(PixelAt(bar, 200, 2)), Rgb(clBtnFace));
    // The text is painted inside its panel.
    int ink = 0;
    // The area lies inside the first panel and clear of its bevel, so text colour found here comes
    // from "Ready".
    for (int x = 3; x < 60; ++x)
        for (int y = 4; y < 17; ++y)
            if (Rgb(PixelAt(bar, x, y)) == Rgb(clBtnText)) ++ink;
    EXPECT_GT(ink, 20);
    EXPECT_EQ(bar->PanelAt(Point(130, 10)), 1);
    // 101 falls in the gap between the first panel, which ends at 100, and the second, which
    // starts at 102.
    EXPECT_EQ(bar->PanelAt(Point(101, 10)), -1);
    // The grip's lines: highlight and shadow toward the corner.
    EXPECT_EQ(Rgb(PixelAt(bar, 299, 18 - 11)), Rgb(clBtnHighlight));
    EXPECT_EQ(Rgb(PixelAt(bar, 299, 18 - 10)), Rgb(clBtnShadow));
    // No grip on a form of fixed size.
    form->SetBorderStyle(bsSingle);
    EXPECT_EQ(bar->SizeGripRect().Width(), 0);
    EXPECT_EQ(bar->PanelRect(2), Rect(164, 2, 300, 19));
}

TEST_F(StatusBarTest, TheSimplePanelShowsSimpleTextAcrossTheBar) {
    AddPanel("Ready", 100);
    bar->SetSimpleText("Saving");
    bar->SetSimplePanel(true);
    form->SetBorderStyle(bsSingle);
    ShowForm();
    // Index -1 stands for the simple panel. With no grip on this form it runs the full 300 pixels.
    EXPECT_EQ(bar->PanelRect(-1), Rect(0, 2, 300, 19));
    // While the simple panel shows, an ordinary panel has no place and its rectangle is empty.
    EXPECT_EQ(bar->PanelRect(0).Width(), 0);
    EXPECT_EQ(Rgb(PixelAt(bar, 250, 2)), Rgb(clBtnShadow));
    // AutoHint's text goes to the simple panel, or to the first panel without it.
    bar->ShowHintText("Opens a file");
    EXPECT_EQ(bar->SimpleText(), "Opens a file");
    bar->SetSimplePanel(false);
    bar->ShowHintText("Saves the file");
    EXPECT_EQ(bar->Panels()->Items(0)->Text(), "Saves the file");
}

TEST_F(StatusBarTest, DraggingTheGripResizesTheForm) {
    form->SetBorderStyle(bsSizeable);
    ShowForm();
    const TRect grip = bar->SizeGripRect();
    ASSERT_GT(grip.Width(), 0);
    const int width = form->Width(), height = form->Height();
    // The start is kept in screen coordinates because the bar itself moves as the form grows.
    const TPoint start = bar->ClientToScreen(Point(grip.Left + 6, grip.Top + 6));
    desktop->MoveMouse(start.X, start.Y);
    desktop->PressButton();
    Pump();
    // The form is to grow by just this distance, 40 across and 25 down.
    desktop->MoveMouse(start.X + 40, start.Y + 25);
    Pump();
    desktop->ReleaseButton();
    Pump();
    EXPECT_EQ(form->Width(), width + 40);
    EXPECT_EQ(form->Height(), height + 25);
    // The bar followed the bottom edge.
    EXPECT_EQ(bar->Top() + bar->Height(), form->ClientHeight());
    EXPECT_EQ(bar->Width(), form->ClientWidth());
}

TEST_F(StatusBarTest, ItsPanelsAreStoredAsTheDesignerWritesThem) {
    const std::string text = R"(object Form2: TForm
  Left = 0
  Top = 0
  Caption = 'Status'
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  ClientHeight = 200
  ClientWidth = 300
  object StatusBar1: TStatusBar
    Left = 0
    Top = 181
    Width = 300
    Height = 19
    AutoHint = True
    Panels = <
      item
        Text = 'Ready'
        Width = 120
      end
      item
        Alignment = taCenter
        Bevel = pbRaised
        Width = 50
      end>
    SizeGrip = False
  end
end
)";
    std::unique_ptr<TComponent> read(ReadComponentFromText(text, "Status.vfm", nullptr));
    auto* stored = As<TStatusBar>(read->FindComponent("StatusBar1"));
    ASSERT_NE(stored, nullptr);
    ASSERT_EQ(stored->Panels()->Count(), 2);
    EXPECT_EQ(stored->Panels()->Items(0)->Text(), "Ready");
    // The first item stores neither Alignment nor Bevel, and the second no Text; the writer must
    // leave these out again for the texts to match.
    EXPECT_EQ(stored->Panels()->Items(1)->Alignment(), taCenter);
    EXPECT_EQ(stored->Panels()->Items(1)->Bevel(), pbRaised);
    EXPECT_EQ(stored->Panels()->Items(1)->Index(), 1);
    EXPECT_TRUE(stored->AutoHint());
    EXPECT_FALSE(stored->SizeGrip());
    // Align is not in the text, so alBottom is what the bar starts with.
    EXPECT_EQ(stored->Align(), alBottom);
    EXPECT_EQ(WriteComponent(read.get()), text);
}

TEST_F(StatusBarTest, AWrongPanelIsAnErrorThatNamesIt) {
    struct Case {
        const char* panels;
        const char* message;
    } cases[] = {
        {"Panels = 3", "Status.vfm:4: Invalid property value 3 for StatusBar1.Panels: expected a collection"},
        {"Panels = <\n    item\n      Bevel = pbDeep\n    end>",
         "Status.vfm:6: Invalid property value pbDeep for StatusBar1.Bevel: pbDeep is not a TStatusPanelBevel value"},
        {"Panels = <\n    item\n      Colour = 1\n    end>", "Status.vfm:6: Property Colour does not exist"},
    };
    for (const Case& c : cases) {
        const std::string text = std::string("object Form2: TForm\n  object StatusBar1: TStatusBar\n    Left = 0\n    ") +
                                 c.panels + "\n  end\nend\n";
        try {
            std::unique_ptr<TComponent> read(ReadComponentFromText(text, "Status.vfm", nullptr));
            // Reached only if the read did not throw, which is itself a failure.
            ADD_FAILURE() << "read: " << c.panels;
        } catch (const EReadError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

} // namespace
} // namespace vb::test
