// The page control: its tabs' places and paint, changing pages by mouse and keys with
// OnChanging and OnChange, hidden tabs, the focus moving with the page, and storage.
#include "platform/forms/FormReader.h"
#include "platform/forms/FormWriter.h"
#include "platform/forms/PageControl.h"
#include "platform/forms/StdCtrls.h"
#include "tests/controls/ControlsFixture.h"

#include <string>
#include <vector>

namespace vb::test {
namespace {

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
        pages->SetOnChanging(TTabChangingEvent::Bind<&PageControlTest::changing>(this));
        pages->SetOnChange(TNotifyEvent::Bind<&PageControlTest::changed>(this));
    }
    void changing(TObject*, bool& allow) {
        events.push_back("changing " + std::to_string(pages->ActivePageIndex()));
        allow = allowChange;
    }
    void changed(TObject*) { events.push_back("change " + std::to_string(pages->ActivePageIndex())); }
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
    EXPECT_EQ(sheets[1]->BoundsRect(), Rect(4, tabs + 4, 276, 176));
    // Tabs in a row; the active one two pixels larger on each side and above.
    const TRect first = pages->TabRect(0), second = pages->TabRect(1);
    EXPECT_EQ(first.Left, 0);
    EXPECT_EQ(first.Top, 0);
    EXPECT_EQ(second.Top, 2);
    EXPECT_EQ(second.Left, first.Right - 2);
    EXPECT_GT(second.Width(), 12);
    // The tabs' highlight edges; the frame's top line shows beside the tabs but not under the active one.
    const TRect third = pages->TabRect(2);
    EXPECT_EQ(Rgb(PixelAt(pages, third.Left, third.Top + 5)), Rgb(clBtnHighlight));
    EXPECT_EQ(Rgb(PixelAt(pages, third.Left + 5, third.Top)), Rgb(clBtnHighlight));
    EXPECT_EQ(Rgb(PixelAt(pages, third.Right - 1, third.Top + 5)), Rgb(cl3DDkShadow));
    // The active tab overlaps its neighbour's left edge.
    EXPECT_EQ(Rgb(PixelAt(pages, second.Left, second.Top + 5)), Rgb(clBtnShadow));
    EXPECT_EQ(Rgb(PixelAt(pages, 250, tabs + 1)), Rgb(clBtnHighlight));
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
    EXPECT_EQ(events, (std::vector<std::string>{"changing 2"}));
    // The program's own changes raise nothing.
    events.clear();
    pages->SetTabIndex(1);
    EXPECT_EQ(pages->ActivePage(), sheets[1]);
    EXPECT_TRUE(events.empty());
}

TEST_F(PageControlTest, CtrlTabTurnsThePagesFromAControlOnThemAndTheFocusFollows) {
    ShowForm();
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
    EXPECT_EQ(events.size(), 8u);
    // On the focused page control the arrows move between the tabs and stop at the ends.
    pages->SetFocus();
    Pump();
    Key(VK_LEFT);
    EXPECT_EQ(pages->ActivePage(), sheets[1]);
    Key(VK_HOME);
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
    EXPECT_EQ(sheets[1]->TabIndex(), -1);
    EXPECT_EQ(sheets[2]->TabIndex(), 1);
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
    delete sheets[1];
    EXPECT_EQ(pages->PageCount(), 2);
    EXPECT_NE(pages->ActivePage(), nullptr);
    EXPECT_THROW(pages->Pages(2), EListError);
}

TEST_F(PageControlTest, ItIsStoredAsTheDesignerWritesIt) {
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
    options.AllowUnboundMethods = true;
    TKeptFormNames kept;
    options.KeptNames = &kept;
    std::unique_ptr<TComponent> read(ReadComponentFromText(text, "Pages.vfm", nullptr, options));
    auto* stored = As<TPageControl>(read->FindComponent("PageControl1"));
    ASSERT_NE(stored, nullptr);
    ASSERT_EQ(stored->PageCount(), 2);
    EXPECT_EQ(stored->ActivePage(), read->FindComponent("TabSheet2"));
    EXPECT_FALSE(stored->Pages(1)->TabVisible());
    EXPECT_EQ(stored->Pages(0)->BoundsRect(), Rect(4, stored->TabHeight() + 4, 285, 189));
    EXPECT_EQ(read->FindComponent("Button1")->GetParentComponent(), stored->Pages(0));
    EXPECT_EQ(WriteComponent(read.get(), kept), text);
}

} // namespace
} // namespace vb::test
