// The scroll bar: where its thumb is, the arrows, the track and the thumb under the mouse, keys,
// the scroll events, and storage.
#include "platform/forms/FormReader.h"
#include "platform/forms/FormWriter.h"
#include "platform/forms/ScrollBar.h"
#include "tests/controls/ControlsFixture.h"

#include <string>
#include <vector>

namespace vb::test {
namespace {

class ScrollBarTest : public ControlsFixture {
protected:
    TScrollBar* Make(TScrollBarKind kind) {
        auto* bar = new TScrollBar(form);
        bar->SetName("Bar");
        bar->SetParent(form);
        bar->SetKind(kind);
        if (kind == sbHorizontal)
            bar->SetBounds(10, 10, 216, 16);
        else
            bar->SetBounds(10, 10, 16, 116);
        bar->SetOnScroll(TScrollEvent::FromCallable([this](TObject*, TScrollCode code, int& pos) {
            codes.push_back(code);
            if (limit >= 0) pos = std::min(pos, limit);
        }));
        bar->SetOnChange(TNotifyEvent::FromCallable([this](TObject*) { ++changes; }));
        return bar;
    }
    void Drag(const TControl* c, TPoint from, TPoint to) {
        const TPoint a = c->ClientToScreen(from), b = c->ClientToScreen(to);
        desktop->MoveMouse(a.X, a.Y);
        desktop->PressButton();
        desktop->MoveMouse(b.X, b.Y);
        desktop->ReleaseButton();
        Pump();
    }
    std::vector<TScrollCode> codes;
    int changes = 0;
    int limit = -1;
};

TEST_F(ScrollBarTest, TheThumbShowsThePositionAcrossOrUpright) {
    for (TScrollBarKind kind : {sbHorizontal, sbVertical}) {
        SCOPED_TRACE(kind);
        TScrollBar* bar = Make(kind);
        bar->SetPosition(50);
        ShowForm();
        const ScrollBarLayout l = bar->Layout();
        // Square arrows at the ends, a square thumb halfway along the track between them.
        const int along = kind == sbHorizontal ? l.Thumb.Left : l.Thumb.Top;
        EXPECT_EQ(kind == sbHorizontal ? l.Less.Width() : l.Less.Height(), 16);
        EXPECT_EQ(along, 16 + ((kind == sbHorizontal ? 184 : 84) - 16) / 2);
        EXPECT_EQ(kind == sbHorizontal ? l.Thumb.Width() : l.Thumb.Height(), 16);
        // The thumb is raised button face with a light edge; the track a dither of face and light.
        const TPoint mid = Point(l.Thumb.Left + 8, l.Thumb.Top + 8);
        EXPECT_EQ(Rgb(PixelAt(bar, mid.X, mid.Y)), Rgb(clBtnFace));
        EXPECT_EQ(Rgb(PixelAt(bar, l.Thumb.Left + 1, l.Thumb.Top + 1)), Rgb(clBtnHighlight));
        const TPoint track = kind == sbHorizontal ? Point(20, 8) : Point(8, 20);
        const TColor a = PixelAt(bar, track.X, track.Y);
        const TColor b = PixelAt(bar, track.X + 1, track.Y);
        EXPECT_NE(Rgb(a), Rgb(b));
        // The arrow's triangle in the button text colour, pointing left or up.
        const TPoint arrow = kind == sbHorizontal ? Point(6, 7) : Point(7, 6);
        EXPECT_EQ(Rgb(PixelAt(bar, arrow.X, arrow.Y)), Rgb(clBtnText));
        // PageSize makes the thumb the page's share of the track, and the last position Max - Page + 1.
        bar->SetPageSize(51);
        bar->SetPosition(100);
        EXPECT_EQ(bar->Position(), 50);
        const ScrollBarLayout paged = bar->Layout();
        const int track0 = kind == sbHorizontal ? 184 : 84;
        EXPECT_EQ(kind == sbHorizontal ? paged.Thumb.Width() : paged.Thumb.Height(), track0 * 51 / 101);
        EXPECT_EQ(kind == sbHorizontal ? paged.Thumb.Right : paged.Thumb.Bottom, 16 + track0);
        form->Hide();
        delete bar;
    }
}

TEST_F(ScrollBarTest, ArrowsTrackAndThumbMoveThePositionAndReportHow) {
    TScrollBar* bar = Make(sbHorizontal);
    bar->SetSmallChange(2);
    bar->SetLargeChange(10);
    ShowForm();
    ClickAt(bar, 216 - 8, 8);
    EXPECT_EQ(bar->Position(), 2);
    ClickAt(bar, 8, 8);
    EXPECT_EQ(bar->Position(), 0);
    ClickAt(bar, 8, 8); // at Min already: reported, not changed
    EXPECT_EQ(bar->Position(), 0);
    EXPECT_EQ(codes, (std::vector<TScrollCode>{scLineDown, scEndScroll, scLineUp, scEndScroll, scLineUp, scEndScroll}));
    EXPECT_EQ(changes, 2);
    codes.clear();
    ClickAt(bar, 150, 8);
    EXPECT_EQ(bar->Position(), 10);
    // Held on the track, the page repeats after a delay until the thumb reaches the mouse.
    const TPoint p = bar->ClientToScreen(Point(150, 8));
    desktop->MoveMouse(p.X, p.Y);
    desktop->PressButton();
    Pump();
    EXPECT_EQ(bar->Position(), 20);
    EXPECT_EQ(Rgb(PixelAt(bar, 150, 8)), Rgb(cl3DDkShadow)); // the held part of the track is dark
    desktop->AdvanceTime(ScrollBarTracker::kFirstDelay + 10);
    Pump();
    EXPECT_EQ(bar->Position(), 30);
    for (int i = 0; i < 20; ++i) {
        desktop->AdvanceTime(ScrollBarTracker::kRepeat + 1);
        Pump();
    }
    const ScrollBarLayout l = bar->Layout();
    EXPECT_LE(l.Thumb.Left, 150);
    EXPECT_GT(l.Thumb.Right + 10 * 168 / 100, 150);
    desktop->ReleaseButton();
    Pump();
    // A drag of the thumb tracks it, then sets the position where it was let go.
    codes.clear();
    bar->SetPosition(0);
    Drag(bar, Point(20, 8), Point(20 + 84, 8));
    EXPECT_EQ(bar->Position(), 50);
    EXPECT_EQ(codes, (std::vector<TScrollCode>{scTrack, scPosition, scEndScroll}));
    // OnScroll may change where a move goes.
    limit = 40;
    Drag(bar, Point(bar->Layout().Thumb.Left + 4, 8), Point(300, 8));
    EXPECT_EQ(bar->Position(), 40);
}

TEST_F(ScrollBarTest, KeysMoveByTheChangesAndToTheEnds) {
    TScrollBar* bar = Make(sbVertical);
    bar->SetSmallChange(3);
    bar->SetLargeChange(25);
    ShowForm();
    bar->SetFocus();
    Pump();
    struct Step {
        UINT key;
        int position;
        TScrollCode code;
    };
    const Step steps[] = {{VK_DOWN, 3, scLineDown}, {VK_RIGHT, 6, scLineDown}, {VK_NEXT, 31, scPageDown},
                          {VK_UP, 28, scLineUp},    {VK_PRIOR, 3, scPageUp},   {VK_END, 100, scBottom},
                          {VK_NEXT, 100, scPageDown}, {VK_HOME, 0, scTop}};
    for (const Step& s : steps) {
        codes.clear();
        Key(s.key);
        EXPECT_EQ(bar->Position(), s.position) << s.key;
        EXPECT_EQ(codes, (std::vector<TScrollCode>{s.code, scEndScroll})) << s.key;
    }
}

TEST_F(ScrollBarTest, ItIsStoredAsTheDesignerWritesIt) {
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
  object ScrollBar1: TScrollBar
    Left = 8
    Top = 8
    Width = 121
    Height = 17
    PageSize = 0
    TabOrder = 0
  end
  object ScrollBar2: TScrollBar
    Left = 8
    Top = 40
    Width = 17
    Height = 121
    Kind = sbVertical
    LargeChange = 20
    Max = 500
    Min = 100
    PageSize = 50
    Position = 300
    SmallChange = 5
    TabOrder = 1
  end
end
)";
    std::unique_ptr<TComponent> read(ReadComponentFromText(text, "Scroll.vfm", nullptr));
    auto* bar = As<TScrollBar>(read->FindComponent("ScrollBar2"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->Position(), 300);
    EXPECT_EQ(bar->Height(), 121); // the kind read does not turn the stored bounds
    EXPECT_EQ(WriteComponent(read.get()), text);
    bar->SetPosition(460); // no further than Max - PageSize + 1
    EXPECT_EQ(bar->Position(), 451);
    bar->SetKind(sbHorizontal); // turned by hand
    EXPECT_EQ(bar->Width(), 121);
    EXPECT_EQ(bar->Height(), 17);
}

} // namespace
} // namespace vb::test
