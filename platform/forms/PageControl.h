#pragma once
// TPageControl: pages of controls behind a row of tabs, one page shown at a time. Each page is a
// TTabSheet whose parent is the page control (the order of the pages is PageIndex); its Caption
// is the tab's text, and with TabVisible false it has no tab (and cannot be chosen by the user).
//
// The tabs stand in a row along the top, each as wide as its caption and some padding; the
// active page's tab stands out, two pixels larger, joined to the raised frame around the page.
// The user changes pages by clicking a tab, with Left and Right while the page control has the
// focus, with Ctrl+Tab and Ctrl+Shift+Tab from anywhere on it (wrapping round), and with
// Alt+mnemonic of a tab's caption. With Images, a page's ImageIndex (an image of the list; -1 or
// one the list does not have: none) is drawn on its tab before the caption, and the tab is wider
// by the image and a gap; the row of tabs grows to the images' height. Each such change asks OnChanging first (AllowChange false
// keeps the page) and raises OnChange after it; setting ActivePage or TabIndex from the program
// raises neither. When the focus was on the page that goes, it moves to the first control of the
// new page (or the page control).
#include "platform/forms/Control.h"

#include <vector>

namespace vb {

class TCustomImageList;
class TPageControl;

using TTabChangingEvent = TMethod<void(TObject* Sender, bool& AllowChange)>;

class TTabSheet : public TCustomControl {
    VB_CLASS(TTabSheet, TCustomControl)
public:
    explicit TTabSheet(TComponent* AOwner);
    ~TTabSheet() override;

    // The page control is the parent; setting one moves the page to the end of its pages.
    TPageControl* PageControl() const { return pageControl_; }
    void SetPageControl(TPageControl* Value);
    void SetParent(TWinControl* AParent) override;
    // The place among the page control's pages; -1 without one.
    int PageIndex() const;
    void SetPageIndex(int Value);
    bool TabVisible() const { return tabVisible_; }
    void SetTabVisible(bool Value);
    // The place of the page's tab among the tabs shown; -1 when it has none.
    int TabIndex() const;
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int Value);

protected:
    void CaptionChanged() override;

private:
    friend class TPageControl;
    TPageControl* pageControl_ = nullptr;
    bool tabVisible_ = true;
    int imageIndex_ = 0;
};

class TPageControl : public TCustomControl {
    VB_CLASS(TPageControl, TCustomControl)
public:
    explicit TPageControl(TComponent* AOwner);
    ~TPageControl() override;

    int PageCount() const { return static_cast<int>(pages_.size()); }
    // Raises EListError outside 0 to PageCount - 1.
    TTabSheet* Pages(int Index) const;
    TTabSheet* ActivePage() const { return activePage_; }
    // Shows Page (one of this control's pages, or nil for none).
    void SetActivePage(TTabSheet* Page);
    int ActivePageIndex() const { return activePage_ ? activePage_->PageIndex() : -1; }
    void SetActivePageIndex(int Value);
    // The active page's tab among the tabs shown; -1 for none. Setting shows the page of that tab.
    int TabIndex() const { return activePage_ ? activePage_->TabIndex() : -1; }
    void SetTabIndex(int Value);
    // The next (or previous) page after the active one, wrapping round; with CheckTabVisible only
    // pages with a tab. nil when there is none.
    TTabSheet* FindNextPage(TTabSheet* Current, bool GoForward, bool CheckTabVisible) const;
    // Goes to the next or previous page with a tab as the user does (OnChanging, OnChange).
    void SelectNextPage(bool GoForward);
    TCustomImageList* Images() const { return images_; }
    void SetImages(TCustomImageList* Value);
    // The image a tab shows (-1: none), and where, client coordinates (empty for none).
    int TabImage(int Index) const;
    TRect TabImageRect(int Index) const;

    const TTabChangingEvent& OnChanging() const { return onChanging_; }
    void SetOnChanging(TTabChangingEvent Value) { onChanging_ = std::move(Value); }
    const TNotifyEvent& OnChange() const { return onChange_; }
    void SetOnChange(TNotifyEvent Value) { onChange_ = std::move(Value); }

    // The rectangle of tab Index (among the tabs shown), client coordinates; empty for none.
    TRect TabRect(int Index) const;
    // The tab at a client point, -1 for none.
    int IndexOfTabAt(int X, int Y) const;
    // The height of the row of tabs.
    int TabHeight() const { return tabHeight_; }
    // Where the pages are: inside the frame below the tabs.
    TRect DisplayRect() const;
    TRect AlignRect() const override;

    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    bool DialogChar(char32_t Key) override;
    unsigned WantKeys() const override { return wkArrows; }
    void Loaded() override;

protected:
    void Paint() override;
    void KeyDown(UINT Key, std::uint8_t Shift) override;
    void FontChanged() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    LRESULT WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) override;

private:
    friend class TTabSheet;
    void insertPage(TTabSheet* Page);
    void removePage(TTabSheet* Page);
    void movePage(TTabSheet* Page, int Index);
    // The tabs and the pages' bounds, laid out again after any change of them.
    void layout();
    // A change by the user: asks OnChanging, changes, raises OnChange; false when refused.
    bool changeByUser(TTabSheet* Page);
    std::vector<TTabSheet*> visibleTabs() const;
    void measureTabHeight();

    std::vector<TTabSheet*> pages_;
    TTabSheet* activePage_ = nullptr;
    std::vector<TRect> tabRects_; // of the tabs shown, in order
    int tabHeight_ = 20;
    TCustomImageList* images_ = nullptr;
    TTabChangingEvent onChanging_;
    TNotifyEvent onChange_;
};

} // namespace vb
