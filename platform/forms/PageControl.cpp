#include "platform/forms/PageControl.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/forms/Form.h"
#include "platform/forms/Properties.h"
#include "platform/forms/private/ControlPaint.h"
#include "platform/forms/private/FrameworkClasses.h"
#include "platform/gdi/Canvas.h"
#include "platform/gdi/GdiGuards.h"
#include "platform/menus/ImageList.h"
#include "platform/windows/Windows.h"

#include <algorithm>

namespace vb {

namespace {
constexpr int kTabPadding = 6; // on each side of a tab's caption
constexpr int kRowLeft = 2;    // the first tab's left edge
constexpr int kRaise = 2;      // how much larger the active tab is
constexpr int kFrame = 2;      // the raised frame around the pages
constexpr int kSheetInset = 4; // from the control's edges to the pages
constexpr int kImageGap = 3;   // between a tab's image and its caption

// The size of a caption in Font, with its & taken as the mnemonic's mark.
TSize captionSize(TFont* AFont, const std::string& Caption) {
    TSize size{0, 13};
    const HDC dc = GetDC(0);
    if (!dc) return size;
    const HGDIOBJ old = SelectObject(dc, AFont->Handle());
    TRect measure{0, 0, 0, 0};
    const std::string text = Caption.empty() ? std::string(" ") : Caption;
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &measure, DT_SINGLELINE | DT_CALCRECT);
    SelectObject(dc, old);
    ReleaseDC(0, dc);
    size = {Caption.empty() ? 0 : measure.Width(), std::max(1, measure.Height())};
    return size;
}
} // namespace

// ---- TTabSheet -------------------------------------------------------------------------------

TTabSheet::TTabSheet(TComponent* AOwner) : TCustomControl(AOwner) {
    SetVisible(false);
    SetParentColor(false);
}

TTabSheet::~TTabSheet() {
    Destroying();
    if (pageControl_) pageControl_->removePage(this);
}

void TTabSheet::SetPageControl(TPageControl* Value) { SetParent(Value); }

void TTabSheet::SetParent(TWinControl* AParent) {
    if (AParent == Parent()) return;
    if (pageControl_) pageControl_->removePage(this);
    TWinControl::SetParent(AParent);
    if (auto* pages = As<TPageControl>(AParent)) pages->insertPage(this);
}

int TTabSheet::PageIndex() const {
    if (!pageControl_) return -1;
    const auto& pages = pageControl_->pages_;
    return static_cast<int>(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

void TTabSheet::SetPageIndex(int Value) {
    if (pageControl_) pageControl_->movePage(this, Value);
}

void TTabSheet::SetTabVisible(bool Value) {
    if (tabVisible_ == Value) return;
    tabVisible_ = Value;
    if (!pageControl_) return;
    // A page whose tab goes stays shown only until another is chosen, as the user cannot reach it.
    pageControl_->layout();
    pageControl_->Invalidate();
}

int TTabSheet::TabIndex() const {
    if (!pageControl_ || !tabVisible_) return -1;
    int index = 0;
    for (const TTabSheet* page : pageControl_->pages_) {
        if (page == this) return index;
        if (page->tabVisible_) ++index;
    }
    return -1;
}

void TTabSheet::SetImageIndex(int Value) {
    if (imageIndex_ == Value) return;
    imageIndex_ = Value;
    if (!pageControl_) return;
    pageControl_->layout();
    pageControl_->Invalidate();
}

void TTabSheet::CaptionChanged() {
    if (!pageControl_) return;
    pageControl_->layout();
    pageControl_->Invalidate();
}

// ---- TPageControl ----------------------------------------------------------------------------

TPageControl::TPageControl(TComponent* AOwner) : TCustomControl(AOwner) {
    SetTabStop(true);
    SetBounds(0, 0, 289, 193);
    measureTabHeight();
}

void TPageControl::measureTabHeight() {
    tabHeight_ = captionSize(Font(), "0").cy + 7;
    if (images_) tabHeight_ = std::max(tabHeight_, images_->Height() + 7);
}

void TPageControl::SetImages(TCustomImageList* Value) {
    if (images_ == Value) return;
    if (images_) RemoveFreeNotification(images_);
    images_ = nullptr;
    if (Value) FreeNotification(Value);
    images_ = Value;
    measureTabHeight();
    layout();
    Invalidate();
}

void TPageControl::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == images_) {
        images_ = nullptr;
        if (!ComponentState().Contains(csDestroying)) {
            measureTabHeight();
            layout();
            Invalidate();
        }
    }
}

int TPageControl::TabImage(int Index) const {
    const std::vector<TTabSheet*> tabs = visibleTabs();
    if (!images_ || Index < 0 || Index >= static_cast<int>(tabs.size())) return -1;
    const int image = tabs[static_cast<std::size_t>(Index)]->imageIndex_;
    return image >= 0 && image < images_->Count() ? image : -1;
}

TRect TPageControl::TabImageRect(int Index) const {
    if (TabImage(Index) < 0) return {0, 0, 0, 0};
    const TRect r = TabRect(Index);
    const bool selected = Index == TabIndex();
    // Centred down the tab's face, as the caption is.
    const int top = r.Top + (selected ? 1 : 2), bottom = r.Bottom - (selected ? 2 : 1);
    const int y = top + (bottom - top - images_->Height()) / 2;
    const int x = r.Left + kTabPadding + (selected ? kRaise : 0);
    return {x, y, x + images_->Width(), y + images_->Height()};
}

TPageControl::~TPageControl() {
    Destroying();
    for (TTabSheet* page : pages_) page->pageControl_ = nullptr;
    pages_.clear();
    activePage_ = nullptr;
}

TTabSheet* TPageControl::Pages(int Index) const {
    if (Index < 0 || Index >= PageCount()) throw EListError(Format("List index out of bounds (%d)", {Index}));
    return pages_[static_cast<std::size_t>(Index)];
}

void TPageControl::insertPage(TTabSheet* Page) {
    pages_.push_back(Page);
    Page->pageControl_ = this;
    Page->SetVisible(false);
    layout();
    // The first page of a control made by the program shows at once; a stored one names its page.
    if (!activePage_ && !ComponentState().Contains(csLoading) && !Page->ComponentState().Contains(csLoading))
        SetActivePage(Page);
    Invalidate();
}

void TPageControl::removePage(TTabSheet* Page) {
    const auto it = std::find(pages_.begin(), pages_.end(), Page);
    if (it == pages_.end()) return;
    TTabSheet* next = Page == activePage_ ? FindNextPage(Page, true, true) : activePage_;
    if (next == Page) next = nullptr;
    pages_.erase(it);
    Page->pageControl_ = nullptr;
    if (Page == activePage_) {
        activePage_ = nullptr;
        if (!ComponentState().Contains(csDestroying)) SetActivePage(next);
    }
    if (!ComponentState().Contains(csDestroying)) {
        layout();
        Invalidate();
    }
}

void TPageControl::movePage(TTabSheet* Page, int Index) {
    const auto it = std::find(pages_.begin(), pages_.end(), Page);
    if (it == pages_.end()) return;
    pages_.erase(it);
    const std::size_t at = Index < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(Index), pages_.size());
    pages_.insert(pages_.begin() + static_cast<std::ptrdiff_t>(at), Page);
    layout();
    Invalidate();
}

void TPageControl::SetActivePage(TTabSheet* Page) {
    if (Page && Page->pageControl_ != this) return;
    if (Page == activePage_) return;
    TForm* form = GetParentForm();
    TTabSheet* old = activePage_;
    // Whether the focus is on the page that goes.
    bool focusWasOnOld = false;
    if (old && form)
        for (TControl* c = form->ActiveControl(); c; c = c->Parent())
            if (c == old) focusWasOnOld = true;
    activePage_ = Page;
    if (Page) {
        layout();
        Page->SetVisible(true);
    }
    if (old) old->SetVisible(false);
    if (focusWasOnOld && form && form->Visible()) {
        TWinControl* target = Page ? Page->FindNextControl(nullptr, true, true) : nullptr;
        if (!target && CanFocus()) target = this;
        if (target && target->CanFocus()) target->SetFocus();
    }
    Invalidate();
}

void TPageControl::SetActivePageIndex(int Value) {
    SetActivePage(Value >= 0 && Value < PageCount() ? pages_[static_cast<std::size_t>(Value)] : nullptr);
}

std::vector<TTabSheet*> TPageControl::visibleTabs() const {
    std::vector<TTabSheet*> tabs;
    for (TTabSheet* page : pages_)
        if (page->tabVisible_) tabs.push_back(page);
    return tabs;
}

void TPageControl::SetTabIndex(int Value) {
    const std::vector<TTabSheet*> tabs = visibleTabs();
    SetActivePage(Value >= 0 && Value < static_cast<int>(tabs.size()) ? tabs[static_cast<std::size_t>(Value)] : nullptr);
}

TTabSheet* TPageControl::FindNextPage(TTabSheet* Current, bool GoForward, bool CheckTabVisible) const {
    const int n = PageCount();
    if (n == 0) return nullptr;
    int start = Current ? Current->PageIndex() : -1;
    if (start < 0 || start >= n) start = GoForward ? n - 1 : 0;
    for (int step = 1; step <= n; ++step) {
        const int i = ((GoForward ? start + step : start - step) % n + n) % n;
        TTabSheet* page = pages_[static_cast<std::size_t>(i)];
        if (!CheckTabVisible || page->tabVisible_) return page;
    }
    return nullptr;
}

bool TPageControl::changeByUser(TTabSheet* Page) {
    if (!Page || Page == activePage_) return false;
    bool allow = true;
    if (onChanging_) onChanging_(this, allow);
    if (!allow) return false;
    SetActivePage(Page);
    if (onChange_) onChange_(this);
    return true;
}

void TPageControl::SelectNextPage(bool GoForward) { changeByUser(FindNextPage(activePage_, GoForward, true)); }

void TPageControl::layout() {
    tabRects_.clear();
    int x = kRowLeft;
    for (TTabSheet* page : pages_) {
        if (!page->tabVisible_) continue;
        int width = captionSize(Font(), page->Caption()).cx + 2 * kTabPadding;
        if (images_ && page->imageIndex_ >= 0 && page->imageIndex_ < images_->Count())
            width += images_->Width() + (page->Caption().empty() ? 0 : kImageGap);
        tabRects_.push_back({x, kRaise, x + width, tabHeight_});
        x += width;
    }
    const TRect display = DisplayRect();
    for (TTabSheet* page : pages_)
        page->SetAlignedBounds(display.Left, display.Top, std::max(0, display.Width()), std::max(0, display.Height()));
}

TRect TPageControl::TabRect(int Index) const {
    if (Index < 0 || Index >= static_cast<int>(tabRects_.size())) return {0, 0, 0, 0};
    TRect r = tabRects_[static_cast<std::size_t>(Index)];
    if (Index == TabIndex()) r = {r.Left - kRaise, 0, r.Right + kRaise, r.Bottom + kFrame};
    return r;
}

int TPageControl::IndexOfTabAt(int X, int Y) const {
    // The active tab stands over its neighbours.
    const int active = TabIndex();
    if (TabRect(active).Contains(Point(X, Y))) return active;
    for (int i = 0; i < static_cast<int>(tabRects_.size()); ++i)
        if (TabRect(i).Contains(Point(X, Y))) return i;
    return -1;
}

TRect TPageControl::DisplayRect() const {
    const int top = tabRects_.empty() ? 0 : tabHeight_;
    return {kSheetInset, top + kSheetInset, std::max(kSheetInset, Width() - kSheetInset),
            std::max(top + kSheetInset, Height() - kSheetInset)};
}

TRect TPageControl::AlignRect() const { return DisplayRect(); }

void TPageControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    layout();
}

void TPageControl::FontChanged() {
    TCustomControl::FontChanged();
    measureTabHeight();
    layout();
}

void TPageControl::Loaded() {
    TCustomControl::Loaded();
    layout();
    if (!activePage_) SetActivePage(FindNextPage(nullptr, true, true));
}

bool TPageControl::DialogChar(char32_t Key) {
    const std::vector<TTabSheet*> tabs = visibleTabs();
    for (TTabSheet* page : tabs)
        if (page->Accelerator() == Key && page->IsEnabled() && IsEnabled() && Showing()) {
            changeByUser(page);
            if (CanFocus() && !Focused()) SetFocus();
            return true;
        }
    return TCustomControl::DialogChar(Key);
}

void TPageControl::KeyDown(UINT Key, std::uint8_t Shift) {
    if (Key == VK_LEFT || Key == VK_RIGHT) {
        // Arrows stop at the ends, as the tabs of the desktop's own controls do.
        const std::vector<TTabSheet*> tabs = visibleTabs();
        const int at = TabIndex() + (Key == VK_RIGHT ? 1 : -1);
        if (at >= 0 && at < static_cast<int>(tabs.size())) changeByUser(tabs[static_cast<std::size_t>(at)]);
        return;
    }
    if (Key == VK_HOME || Key == VK_END) {
        const std::vector<TTabSheet*> tabs = visibleTabs();
        if (!tabs.empty()) changeByUser(Key == VK_HOME ? tabs.front() : tabs.back());
        return;
    }
    TCustomControl::KeyDown(Key, Shift);
}

LRESULT TPageControl::WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (Msg == WM_LBUTTONDOWN || Msg == WM_LBUTTONDBLCLK) {
        const TPoint p = PointFromLParam(LParam);
        const int tab = IndexOfTabAt(p.X, p.Y);
        if (tab >= 0 && IsEnabled()) {
            const std::vector<TTabSheet*> tabs = visibleTabs();
            changeByUser(tabs[static_cast<std::size_t>(tab)]);
            if (handle_ && IsWindow(handle_)) FocusOnPress();
            return 0;
        }
    }
    return TCustomControl::WndProc(Msg, WParam, LParam);
}

void TPageControl::Paint() {
    TCanvas* canvas = Canvas();
    canvas->SetFont(Font());
    const HDC dc = canvas->Handle();
    const TRect client = ClientRect();
    FillSolid(dc, client, ColorToRGB(Color()));
    const COLORREF light = ColorToRGB(clBtnHighlight), shadow = ColorToRGB(clBtnShadow),
                   dark = ColorToRGB(cl3DDkShadow), face = ColorToRGB(clBtnFace);
    // The raised frame around the pages.
    const int top = tabRects_.empty() ? 0 : tabHeight_;
    TRect frame{client.Left, top, client.Right, client.Bottom};
    if (frame.Width() > 0 && frame.Height() > 0) DrawEdge(dc, &frame, EDGE_RAISED, BF_RECT);
    const int active = TabIndex();
    auto paintTab = [&](int Index) {
        const TRect r = TabRect(Index);
        const bool selected = Index == active;
        FillSolid(dc, {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom}, face);
        // Highlight on the left and top (with a cut corner), shadow and dark on the right.
        FillSolid(dc, {r.Left, r.Top + 2, r.Left + 1, r.Bottom}, light);
        FillSolid(dc, {r.Left + 2, r.Top, r.Right - 2, r.Top + 1}, light);
        SetPixel(dc, r.Left + 1, r.Top + 1, light);
        FillSolid(dc, {r.Right - 2, r.Top + 1, r.Right - 1, r.Bottom}, shadow);
        FillSolid(dc, {r.Right - 1, r.Top + 2, r.Right, r.Bottom}, dark);
        SetPixel(dc, r.Right - 2, r.Top + 1, dark);
        // The active tab is open toward its page: the frame's top lines are gone under it.
        if (selected) FillSolid(dc, {r.Left + 1, r.Bottom - 3, r.Right - 2, r.Bottom}, face);
        TTabSheet* page = visibleTabs()[static_cast<std::size_t>(Index)];
        const TRect text{r.Left + kTabPadding, r.Top + (selected ? 1 : 2), r.Right - kTabPadding, r.Bottom - (selected ? 2 : 1)};
        TRect captionBox{text.Left - kTabPadding + 1, text.Top, text.Right + kTabPadding - 1, text.Bottom};
        if (const int image = TabImage(Index); image >= 0) {
            // The image first, the caption right after it.
            const TRect at = TabImageRect(Index);
            images_->Draw(canvas, at.Left, at.Top, image, page->IsEnabled() && IsEnabled());
            captionBox = {at.Right + kImageGap, text.Top, r.Right - kTabPadding - (selected ? kRaise : 0), text.Bottom};
        }
        DrawControlText(dc, page->Caption(), captionBox, DT_SINGLELINE | DT_CENTER | DT_VCENTER,
                        page->IsEnabled() && IsEnabled(), ColorToRGB(Font()->Color()));
        if (selected && Focused()) {
            TRect focus = InflateRect(text, 3, 0);
            DrawFocusRect(dc, &focus);
        }
    };
    for (int i = 0; i < static_cast<int>(tabRects_.size()); ++i)
        if (i != active) paintTab(i);
    if (active >= 0) paintTab(active);
}

void RegisterPageControlClasses(TClassRegistry& R) {
    // A page's place and size follow its page control: none of them is stored.
    R.Register<TTabSheet, TCustomControl>()
        .Redeclare("Left").NotStored()
        .Redeclare("Top").NotStored()
        .Redeclare("Width").NotStored()
        .Redeclare("Height").NotStored()
        .Redeclare("Visible").NotStored()
        .Redeclare("ExplicitLeft").NotStored()
        .Redeclare("ExplicitTop").NotStored()
        .Redeclare("ExplicitWidth").NotStored()
        .Redeclare("ExplicitHeight").NotStored()
        .Redeclare("TabOrder").NotStored()
        .Redeclare("Color").Default(clBtnFace)
        .Integer("ImageIndex", &TTabSheet::ImageIndex, &TTabSheet::SetImageIndex).Default(0).Range(-1, 1 << 20)
        .Boolean("TabVisible", &TTabSheet::TabVisible, &TTabSheet::SetTabVisible).Default(true);
    R.Register<TPageControl, TCustomControl>()
        .Reference<TTabSheet>("ActivePage", &TPageControl::ActivePage, &TPageControl::SetActivePage)
        .WrittenBefore("Margins")
        .Reference<TCustomImageList>("Images", &TPageControl::Images, &TPageControl::SetImages)
        .WrittenBefore("Margins")
        .Event("OnChange", &TPageControl::OnChange, &TPageControl::SetOnChange)
        .Event("OnChanging", &TPageControl::OnChanging, &TPageControl::SetOnChanging)
        .Redeclare("Color").Default(clBtnFace)
        .Redeclare("TabStop").Default(true);
}

} // namespace vb
