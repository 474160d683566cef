// The page control: its tabs' places and paint, changing pages by mouse and keys with
// OnChanging and OnChange, hidden tabs, the focus moving with the page, and storage.
#include "platform/forms/FormReader.h"
#include "platform/forms/FormWriter.h"
#include "platform/forms/PageControl.h"
#include "platform/forms/StdCtrls.h"
#include "platform/menus/ImageList.h"
#include "tests/controls/ControlsFixture.h"

#include <string>
#include <vector>

namespace vb::test {
namespace {

// Drives a three-page control with simulated mouse clicks and keys and compares its state, its tab
// geometry and single painted pixels with expected values. The constructor puts one edit on each
// sheet and connects two handlers, which append to a shared event log that the tests compare or
// clear between steps. Tests change pages first and show the form afterwards, or pump messages
// after a change, before they read pixels or focus. The storage tests leave that control alone:
// they read a form from text, check the resulting objects and write it back to the same text.
class PageControlTest : public ControlsFixture {
protected:
    PageControlTest() : pages(new TPageControl(form)) {
        pages->SetParent(form);
        pages->SetBounds(10, 10, 280, 180);
        for (const char* caption : {"&General", "View", "Advanced"}) {
            auto* sheet = new TTabSheet(form);
            sheet->SetCaption(caption);
            sheet->SetPageControl(pages);
            auto* edit = new TEdit(form);
            edit->SetParent(sheet);
            edit->SetBounds(8, 8, 100, 21);
            sheets.push_back(sheet);
            edits.push_back(edit);
        }
        // The handlers are connected last, so the log holds nothing from adding the sheets.
        pages->SetOnChanging(TTabChangingEvent::Bind<&PageControlTest::changing>(this));
        pages->SetOnChange(TNotifyEvent::Bind<&PageControlTest::changed>(this));
    }
    // Runs while the old page is still active, so the index logged here is the page being left.
    // The answer goes back through the reference.
    void changing(TObject*, bool& allow) {
        events.push_back("changing " + std::to_string(pages->ActivePageIndex()));
        allow = allowChange;
    }
    // Runs once the new page is active: going from page 0 to page 2 logs "changing 0" and then
    // "change 2".
    void changed(TObject*) { events.push_back("change " + std::to_string(pages->ActivePageIndex())); }
    // The index counts tabs that show, as TabRect does. A tab without a place has an empty
    // rectangle and cannot be clicked this way.
    void ClickTab(int index) {
        const TRect r = pages->TabRect(index);
        ClickAt(pages, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }

    TPageControl* pages;
    std::vector<TTabSheet*> sheets;
    std::vector<TEdit*> edits;
    std::vector<std::string> events;
    bool allowChange = true;
};

TEST_F(PageControlTest, TheFirstPageShowsAndTheActiveTabStandsOut) {
    ShowForm();
    EXPECT_EQ(pages->ActivePage(), sheets[0]);
    EXPECT_EQ(pages->TabIndex(), 0);
    EXPECT_TRUE(sheets[0]->Visible());
    EXPECT_FALSE(sheets[1]->Visible());
    // The pages fill the frame below the tabs.
    const int tabs = pages->TabHeight();
    // The frame takes four pixels on each side: 280 - 4 = 276 and 180 - 4 = 176. The second sheet
    // is measured although it is not showing, so hidden pages have their bounds too.
    EXPECT_EQ(sheets[1]->BoundsRect(), Rect(4, tabs + 4, 276, 176));
    // Tabs in a row; the active one two pixels larger on each side and above.
    const TRect first = pages->TabRect(0), second = pages->TabRect(1);
    EXPECT_EQ(first.Left, 0);
    EXPECT_EQ(first.Top, 0);
    EXPECT_EQ(second.Top, 2);
    // The active tab's two extra pixels on the right lie over the start of its neighbour.
    EXPECT_EQ(second.Left, first.Right - 2);
    // Twelve is the padding alone, six pixels on either side, so a wider tab has room for its
    // caption.
    EXPECT_GT(second.Width(), 12);
    // The tabs' highlight edges; the frame's top line shows beside the tabs but not under the active one.
    const TRect third = pages->TabRect(2);
    // The third tab is used because it does not touch the active one, so its own left edge is not
    // covered.
    EXPECT_EQ(Rgb(PixelAt(pages, third.Left, third.Top + 5)), Rgb(clBtnHighlight));
    EXPECT_EQ(Rgb(PixelAt(pages, third.Left + 5, third.Top)), Rgb(clBtnHighlight));
    EXPECT_EQ(Rgb(PixelAt(pages, third.Right - 1, third.Top + 5)), Rgb(cl3DDkShadow));
    // The active tab overlaps its neighbour's left edge.
    EXPECT_EQ(Rgb(PixelAt(pages, second.Left, second.Top + 5)), Rgb(clBtnShadow));
    EXPECT_EQ(Rgb(PixelAt(pages, 250, tabs + 1)), Rgb(clBtnHighlight));
    // Face colour here means the line is broken under the active tab, which joins it to its page.
    EXPECT_EQ(Rgb(PixelAt(pages, (first.Left + first.Right) / 2, tabs + 1)), Rgb(clBtnFace));
    EXPECT_EQ(Rgb(PixelAt(pages, (second.Left + second.Right) / 2, tabs + 1)), Rgb(clBtnHighlight));
}

TEST_F(PageControlTest, AClickOnATabChangesThePageWithTheEvents) {
    ShowForm();
    ClickTab(2);
    EXPECT_EQ(pages->ActivePage(), sheets[2]);
    EXPECT_TRUE(sheets[2]->Visible());
    EXPECT_FALSE(sheets[0]->Visible());
    EXPECT_TRUE(pages->Focused());
    EXPECT_EQ(events, (std::vector<std::string>{"changing 0", "change 2"}));
    // OnChanging can keep the page.
    events.clear();
    allowChange = false;
    ClickTab(0);
    EXPECT_EQ(pages->ActivePage(), sheets[2]);
    // A refused change ends after OnChanging; no "change" entry may follow.
    EXPECT_EQ(events, (std::vector<std::string>{"changing 2"}));
    // The program's own changes raise nothing.
    events.clear();
    pages->SetTabIndex(1);
    EXPECT_EQ(pages->ActivePage(), sheets[1]);
    EXPECT_TRUE(events.empty());
}

TEST_F(PageControlTest, CtrlTabTurnsThePagesFromAControlOnThemAndTheFocusFollows) {
    ShowForm();
    // The focus is on an edit inside the page, so the key has to reach the page control from a
    // child.
    edits[0]->SetFocus();
    Pump();
    Key(VK_TAB, kmCtrl);
    EXPECT_EQ(pages->ActivePage(), sheets[1]);
    EXPECT_TRUE(edits[1]->Focused());
    Key(VK_TAB, kmCtrl);
    Key(VK_TAB, kmCtrl); // wraps round
    EXPECT_EQ(pages->ActivePage(), sheets[0]);
    Key(VK_TAB, static_cast<KeyModifiers>(kmCtrl | kmShift));
    EXPECT_EQ(pages->ActivePage(), sheets[2]);
    EXPECT_TRUE(edits[2]->Focused());
    // Four key presses changed the page, and each logged one "changing" and one "change".
    EXPECT_EQ(events.size(), 8u);
    // On the focused page control the arrows move between the tabs and stop at the ends.
    pages->SetFocus();
    Pump();
    Key(VK_LEFT);
    EXPECT_EQ(pages->ActivePage(), sheets[1]);
    Key(VK_HOME);
    // Home has already reached page 0, so this press must leave it there; unlike Ctrl+Tab, the
    // arrows do not wrap.
    Key(VK_LEFT);
    EXPECT_EQ(pages->ActivePage(), sheets[0]);
    // Alt+mnemonic of a tab.
    Key(VK_END);
    desktop->PressKey('G', kmAlt);
    Pump();
    EXPECT_EQ(pages->ActivePage(), sheets[0]);
}

TEST_F(PageControlTest, AHiddenTabIsSkippedAndHasNoPlace) {
    sheets[1]->SetTabVisible(false);
    ShowForm();
    // TabIndex counts only tabs that show: the hidden sheet has none, and the third sheet moves up
    // to 1 although its page index is still 2.
    EXPECT_EQ(sheets[1]->TabIndex(), -1);
    EXPECT_EQ(sheets[2]->TabIndex(), 1);
    // TabRect takes that same tab index. With two tabs showing, 2 is past the end and gives an
    // empty rectangle.
    EXPECT_EQ(pages->TabRect(2).Width(), 0);
    pages->SelectNextPage(true);
    EXPECT_EQ(pages->ActivePage(), sheets[2]);
    EXPECT_EQ(pages->TabIndex(), 1);
    // The program can still show it.
    pages->SetActivePage(sheets[1]);
    EXPECT_EQ(pages->TabIndex(), -1);
    EXPECT_TRUE(sheets[1]->Visible());
    // Reordering and freeing pages.
    sheets[2]->SetPageIndex(0);
    EXPECT_EQ(pages->Pages(0), sheets[2]);
    // The sheet deleted here is the active one, so the control must drop it from its list and
    // choose another page. The pointer left in sheets is not to be used after this.
    delete sheets[1];
    EXPECT_EQ(pages->PageCount(), 2);
    EXPECT_NE(pages->ActivePage(), nullptr);
    EXPECT_THROW(pages->Pages(2), EListError);
}

TEST_F(PageControlTest, ItIsStoredAsTheDesignerWritesIt) {
    // ActivePage names a sheet that comes later in the text, so the reader can resolve it only
    // after the children exist. That sheet's tab is hidden, and reading must still keep it active.
    const std::string text = R"(object Form2: TForm
  Left = 0
  Top = 0
  Caption = 'Pages'
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  ClientHeight = 200
  ClientWidth = 300
  object PageControl1: TPageControl
    Left = 8
    Top = 8
    Width = 289
    Height = 193
    ActivePage = TabSheet2
    TabOrder = 0
    OnChange = PageControl1Change
    object TabSheet1: TTabSheet
      Caption = 'First'
      object Button1: TButton
        Left = 16
        Top = 16
        Width = 75
        Height = 25
        Caption = 'Go'
        TabOrder = 0
      end
    end
    object TabSheet2: TTabSheet
      Caption = 'Second'
      TabVisible = False
    end
  end
end
)";
    TReadOptions options;
    // The text names a handler, PageControl1Change, that this test has no method for. The option
    // lets the read go on without it.
    options.AllowUnboundMethods = true;
    TKeptFormNames kept;
    // Collects the names that could not be bound, so the writer can put the OnChange line back. It
    // is handed over again in the WriteComponent call below.
    options.KeptNames = &kept;
    std::unique_ptr<TComponent> read(ReadComponentFromText(text, "Pages.vfm", nullptr, options));
    auto* stored = As<TPageControl>(read->FindComponent("PageControl1"));
    ASSERT_NE(stored, nullptr);
    // Stops the test here on a wrong count, since Pages throws for an index past the end.
    ASSERT_EQ(stored->PageCount(), 2);
    EXPECT_EQ(stored->ActivePage(), read->FindComponent("TabSheet2"));
    EXPECT_FALSE(stored->Pages(1)->TabVisible());
    // The text has no bounds for the sheets; they follow from the control's size: 289 - 4 = 285
    // and 193 - 4 = 189.
    EXPECT_EQ(stored->Pages(0)->BoundsRect(), Rect(4, stored->TabHeight() + 4, 285, 189));
    EXPECT_EQ(read->FindComponent("Button1")->GetParentComponent(), stored->Pages(0));
    EXPECT_EQ(WriteComponent(read.get(), kept), text);
}

TEST_F(PageControlTest, ATabShowsItsImageBeforeTheCaptionAndIsWiderForIt) {
    ShowForm();
    // Measured before any image list is set, as the base for the widths and the height compared
    // below.
    const int plainWidth = pages->TabRect(1).Width();
    const int plainHeight = pages->TabHeight();
    auto* images = new TImageList(form);
    images->SetWidth(16);
    images->SetHeight(16);
    images->AddPixels(Surface(16, 16, ColorToPixel(clRed)), {});
    images->AddPixels(Surface(16, 16, ColorToPixel(clLime)), {});
    // The image indexes run against the tab order, so using the tab's own index by mistake would
    // show the wrong colour.
    sheets[0]->SetImageIndex(1);
    sheets[1]->SetImageIndex(0);
    sheets[2]->SetImageIndex(-1);
    pages->SetImages(images);
    Pump();
    // The row grows to the images; a tab with an image is wider by it and the gap.
    EXPECT_GT(pages->TabHeight(), plainHeight);
    EXPECT_EQ(pages->TabRect(1).Width(), plainWidth + 16 + 3);
    EXPECT_EQ(pages->TabImage(2), -1);
    EXPECT_TRUE(pages->TabImageRect(2).IsEmpty());
    // Drawn at the tab's left, inside its padding, before the caption.
    for (int tab : {0, 1}) {
        const TRect image = pages->TabImageRect(tab);
        const TRect r = pages->TabRect(tab);
        EXPECT_EQ(image.Width(), 16);
        // The active tab's rectangle starts two pixels further left, so its image lies eight
        // pixels in instead of six.
        EXPECT_EQ(image.Left - r.Left, tab == pages->TabIndex() ? 6 + 2 : 6);
        EXPECT_EQ(Rgb(PixelAt(pages, image.Left + 8, image.Top + 8)), Rgb(tab == 0 ? clLime : clRed)) << tab;
    }
    // The caption follows the image: nothing of it under the image, ink right after it.
    const TRect image = pages->TabImageRect(1);
    bool ink = false;
    // Starts after the three-pixel gap and stops before the right padding, so the tab's borders
    // are not taken for text.
    for (int x = image.Right + 3; x < pages->TabRect(1).Right - 6; ++x)
        for (int y = image.Top; y < image.Bottom; ++y)
            if (Rgb(PixelAt(pages, x, y)) == Rgb(clBtnText)) ink = true;
    EXPECT_TRUE(ink);
    // The tab without an image has none.
    const TRect third = pages->TabRect(2);
    int coloured = 0;
    for (int x = third.Left; x < third.Right; ++x)
        for (int y = third.Top; y < third.Bottom; ++y)
            if (const auto c = Rgb(PixelAt(pages, x, y)); c == Rgb(clRed) || c == Rgb(clLime)) ++coloured;
    EXPECT_EQ(coloured, 0);
    // An index the list does not have draws nothing and widens nothing; without the list neither.
    sheets[1]->SetImageIndex(5);
    EXPECT_EQ(pages->TabRect(1).Width(), plainWidth);
    // A valid index again, so that the width lost below can only come from losing the list.
    sheets[1]->SetImageIndex(0);
    // The control must notice that the list is being freed and forget it; otherwise Images would
    // return a dangling pointer.
    delete images;
    EXPECT_EQ(pages->Images(), nullptr);
    EXPECT_EQ(pages->TabRect(1).Width(), plainWidth);
    EXPECT_EQ(pages->TabHeight(), plainHeight);
}

TEST_F(PageControlTest, TheImagesAndImageIndexAreStoredAsTheDesignerWritesThem) {
    const std::string text = R"(object Form2: TForm
  Left = 0
  Top = 0
  Caption = 'Pages'
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  ClientHeight = 200
  ClientWidth = 300
  object PageControl1: TPageControl
    Left = 8
    Top = 8
    Width = 289
    Height = 193
    ActivePage = TabSheet1
    Images = ImageList1
    TabOrder = 0
    object TabSheet1: TTabSheet
      Caption = 'First'
    end
    object TabSheet2: TTabSheet
      Caption = 'Second'
      ImageIndex = 1
    end
    object TabSheet3: TTabSheet
      Caption = 'Third'
      ImageIndex = -1
    end
  end
  object ImageList1: TImageList
    Left = 8
    Top = 40
  end
end
)";
    std::unique_ptr<TComponent> read(ReadComponentFromText(text, "Pages.vfm", nullptr));
    auto* stored = As<TPageControl>(read->FindComponent("PageControl1"));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->Images(), read->FindComponent("ImageList1"));
    // The first sheet has no ImageIndex line, so 0 is the default. That is why the third sheet has
    // to store its -1.
    EXPECT_EQ(stored->Pages(0)->ImageIndex(), 0);
    EXPECT_EQ(stored->Pages(1)->ImageIndex(), 1);
    EXPECT_EQ(stored->Pages(2)->ImageIndex(), -1);
    EXPECT_EQ(WriteComponent(read.get()), text);
}

} // namespace
} // namespace vb::test
