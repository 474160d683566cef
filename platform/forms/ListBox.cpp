#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/forms/FormsObserver.h"
#include "platform/forms/StdCtrls.h"
#include "platform/forms/private/ControlPaint.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Canvas.h"
#include "platform/windows/Windows.h"

#include <algorithm>
#include <cctype>

namespace vb {

namespace {

constexpr int kBorder = 2;
constexpr int kTextIndent = 2;
constexpr int kMinThumb = 8;

bool StartsWithNoCase(const std::string& Text, char32_t Ch) {
    if (Text.empty() || Ch >= 0x80) return false;
    return std::tolower(static_cast<unsigned char>(Text[0])) == std::tolower(static_cast<int>(Ch));
}

bool SameText(const std::string& A, const std::string& B) {
    if (A.size() != B.size()) return false;
    for (std::size_t i = 0; i < A.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(A[i])) != std::tolower(static_cast<unsigned char>(B[i]))) return false;
    return true;
}

} // namespace

TListBox::TListBox(TComponent* AOwner) : TCustomControl(AOwner), items_(std::make_unique<TStrings>()) {
    items_->OnChange = [this] { itemsChanged(); };
    SetColor(clWindow);
    SetTabStop(true);
    SetBounds(0, 0, 121, 97);
}

TListBox::~TListBox() { Destroying(); }

void TListBox::SetItems(std::vector<std::string> Value) {
    items_->SetLines(std::move(Value));
    itemIndex_ = -1;
    selected_.assign(static_cast<std::size_t>(Count()), false);
    anchor_ = -1;
    topIndex_ = 0;
    Invalidate();
}

void TListBox::itemsChanged() {
    if (itemIndex_ >= Count()) itemIndex_ = -1;
    selected_.resize(static_cast<std::size_t>(Count()), false);
    if (anchor_ >= Count()) anchor_ = -1;
    topIndex_ = std::clamp(topIndex_, 0, std::max(0, Count() - 1));
    Invalidate();
}

void TListBox::Add(const std::string& Item) { items_->Add(Item); }

void TListBox::Clear() { SetItems({}); }

const std::string& TListBox::Item(int Index) const {
    if (Index < 0 || Index >= Count()) throw EListError(Format("List index out of bounds (%d)", {Index}));
    return items_->Strings(Index);
}

int TListBox::IndexOf(const std::string& Text) const {
    for (int i = 0; i < Count(); ++i)
        if (SameText(items_->Lines()[static_cast<std::size_t>(i)], Text)) return i;
    return -1;
}

// A set height wins; at 0 the font is measured anew on each call. The result is at least 1, as
// callers divide by it.
int TListBox::ItemHeight() {
    if (itemHeight_ > 0) return itemHeight_;
    const HDC dc = GetDC(0);
    if (!dc) return 13;
    const HGDIOBJ old = SelectObject(dc, Font()->Handle());
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(0, dc);
    return std::max(1, static_cast<int>(tm.tmHeight));
}

void TListBox::SetItemHeight(int Value) {
    // 0 goes back to the height of the font.
    itemHeight_ = std::clamp(Value, 0, 1000);
    Invalidate();
}

void TListBox::FontChanged() {
    TCustomControl::FontChanged();
    // A new line height changes how many lines fit, so the top index is clamped again: with a
    // smaller font the old one may lie past maxTop.
    SetTopIndex(topIndex_);
}

// Counts whole lines: at height 97 and 13 per line, 93 / 13 = 7. A box too low for one line still
// counts one, so paging and scrolling move on.
int TListBox::VisibleLines() { return std::max(1, (Height() - 2 * kBorder) / ItemHeight()); }

// 10 items with 7 lines visible give 3, which puts the last item on the last whole line.
int TListBox::maxTop() { return std::max(0, Count() - VisibleLines()); }

void TListBox::SetTopIndex(int Value) {
    const int top = std::clamp(Value, 0, maxTop());
    if (top == topIndex_) return;
    topIndex_ = top;
    Invalidate();
}

void TListBox::SetItemIndex(int Value) {
    const int index = Value < 0 || Value >= Count() ? -1 : Value;
    if (index >= 0) {
        if (index < topIndex_) SetTopIndex(index);
        else if (index >= topIndex_ + VisibleLines()) SetTopIndex(index - VisibleLines() + 1);
    }
    if (index == itemIndex_) return;
    itemIndex_ = index;
    Invalidate();
    NotifyControlChanged(this);
}

void TListBox::SetMultiSelect(bool Value) {
    if (multiSelect_ == Value) return;
    multiSelect_ = Value;
    selected_.assign(static_cast<std::size_t>(Count()), false);
    if (Value && itemIndex_ >= 0) selected_[static_cast<std::size_t>(itemIndex_)] = true;
    anchor_ = itemIndex_;
    Invalidate();
}

bool TListBox::Selected(int Index) const {
    if (Index < 0 || Index >= Count()) throw EListError(Format("List index out of bounds (%d)", {Index}));
    if (!multiSelect_) return Index == itemIndex_;
    return static_cast<std::size_t>(Index) < selected_.size() && selected_[static_cast<std::size_t>(Index)];
}

void TListBox::SetSelected(int Index, bool Value) {
    if (Index < 0 || Index >= Count()) throw EListError(Format("List index out of bounds (%d)", {Index}));
    if (!multiSelect_) {
        if (Value) SetItemIndex(Index);
        else if (Index == itemIndex_) SetItemIndex(-1);
        return;
    }
    selected_.resize(static_cast<std::size_t>(Count()), false);
    selected_[static_cast<std::size_t>(Index)] = Value;
    Invalidate();
}

int TListBox::SelCount() const {
    if (!multiSelect_) return itemIndex_ >= 0 ? 1 : 0;
    return static_cast<int>(std::count(selected_.begin(), selected_.end(), true));
}

void TListBox::multiSelectByUser(int Index, std::uint8_t Shift, bool Toggle) {
    if (Count() == 0) return;
    Index = std::clamp(Index, 0, Count() - 1);
    selected_.resize(static_cast<std::size_t>(Count()), false);
    const std::vector<bool> before = selected_;
    const bool shift = (Shift & ShiftBit(TShiftStateFlag::ssShift)) != 0;
    const bool ctrl = (Shift & ShiftBit(TShiftStateFlag::ssCtrl)) != 0;
    if (!extendedSelect_) {
        if (Toggle) selected_[static_cast<std::size_t>(Index)] = !selected_[static_cast<std::size_t>(Index)];
    } else if (shift && anchor_ >= 0) {
        // From the anchor to the line; with Ctrl added to what was selected.
        if (!ctrl) std::fill(selected_.begin(), selected_.end(), false);
        for (int i = std::min(anchor_, Index); i <= std::max(anchor_, Index); ++i) selected_[static_cast<std::size_t>(i)] = true;
    } else if (ctrl) {
        if (Toggle) selected_[static_cast<std::size_t>(Index)] = !selected_[static_cast<std::size_t>(Index)];
        anchor_ = Index;
    } else {
        std::fill(selected_.begin(), selected_.end(), false);
        selected_[static_cast<std::size_t>(Index)] = true;
        anchor_ = Index;
    }
    const bool moved = Index != itemIndex_;
    SetItemIndex(Index);
    Invalidate();
    if (moved || selected_ != before) Click();
}

void TListBox::selectByUser(int Index) {
    if (Count() == 0) return;
    Index = std::clamp(Index, 0, Count() - 1);
    const bool changed = Index != itemIndex_;
    SetItemIndex(Index);
    if (changed) Click();
}

TRect TListBox::ScrollBarRect() {
    // An empty rectangle means that there is no bar, and the callers test for that.
    if (Count() <= VisibleLines()) return {};
    const int width = GetSystemMetrics(SM_CXVSCROLL);
    return {Width() - kBorder - width, kBorder, Width() - kBorder, Height() - kBorder};
}

TRect TListBox::ItemRect(int Index) {
    const int h = ItemHeight();
    const TRect bar = ScrollBarRect();
    const int right = bar.IsEmpty() ? Width() - kBorder : bar.Left;
    // Not limited to the box: items above the top index get a position above it.
    const int top = kBorder + (Index - topIndex_) * h;
    return {kBorder, top, right, top + h};
}

void TListBox::KeyDown(UINT Key, std::uint8_t Shift) {
    const int page = std::max(1, VisibleLines() - 1);
    const int current = itemIndex_;
    if (multiSelect_) {
        // The focus moves; a plain key selects its line, Shift extends, Ctrl only moves (and
        // Ctrl+Space, or Space in a simple multiple list, toggles).
        const bool ctrl = (Shift & ShiftBit(TShiftStateFlag::ssCtrl)) != 0;
        int to = -2;
        switch (Key) {
        case VK_UP: to = current < 0 ? 0 : current - 1; break;
        case VK_DOWN: to = current + 1; break;
        case VK_PRIOR: to = current < 0 ? 0 : current - page; break;
        case VK_NEXT: to = current < 0 ? page : current + page; break;
        case VK_HOME: to = 0; break;
        case VK_END: to = Count() - 1; break;
        case VK_SPACE:
            if (current >= 0 && (ctrl || !extendedSelect_)) multiSelectByUser(current, Shift, true);
            return;
        default: break;
        }
        if (to != -2) {
            if (Count() == 0) return;
            if (ctrl || !extendedSelect_) SetItemIndex(std::clamp(to, 0, Count() - 1));
            else multiSelectByUser(to, Shift, false);
            Invalidate();
            return;
        }
    }
    switch (Key) {
    case VK_UP: selectByUser(current < 0 ? 0 : current - 1); return;
    case VK_DOWN: selectByUser(current + 1); return;
    case VK_PRIOR: selectByUser(current < 0 ? 0 : current - page); return;
    case VK_NEXT: selectByUser(current < 0 ? page : current + page); return;
    case VK_HOME: selectByUser(0); return;
    case VK_END: selectByUser(Count() - 1); return;
    default: TCustomControl::KeyDown(Key, Shift);
    }
}

void TListBox::KeyPress(char32_t Key) {
    if (Key < 32 || Count() == 0) return;
    for (int step = 1; step <= Count(); ++step) {
        const int i = (std::max(itemIndex_, -1) + step) % Count();
        if (StartsWithNoCase(items_->Lines()[static_cast<std::size_t>(i)], Key)) {
            selectByUser(i);
            return;
        }
    }
}

TListBox::ScrollParts TListBox::scrollParts() {
    ScrollParts parts;
    parts.bar = ScrollBarRect();
    if (parts.bar.IsEmpty()) return parts;
    const TRect& bar = parts.bar;
    // The arrows are square until the bar is too low for two; then they share its height and the
    // track shrinks to nothing or a single row.
    const int arrow = std::min(bar.Width(), bar.Height() / 2);
    parts.up = {bar.Left, bar.Top, bar.Right, bar.Top + arrow};
    parts.down = {bar.Left, bar.Bottom - arrow, bar.Right, bar.Bottom};
    parts.track = {bar.Left, bar.Top + arrow, bar.Right, bar.Bottom - arrow};
    const int trackLength = parts.track.Height();
    // The thumb takes the visible share of the track, but at least kMinThumb: a track of 59 with 7
    // of 10 items visible gives 41.
    const int thumbLength =
        std::clamp(trackLength * VisibleLines() / std::max(1, Count()), kMinThumb, std::max(kMinThumb, trackLength));
    // The thumb travels the rest of the track: with 18 left over and maxTop 3, top index 1 puts it
    // 6 below the track's top.
    const int thumbTop = parts.track.Top + (maxTop() > 0 ? (trackLength - thumbLength) * topIndex_ / maxTop() : 0);
    // Cut at the track's end, since kMinThumb can be longer than a short track.
    parts.thumb = {bar.Left, thumbTop, bar.Right, std::min(parts.track.Bottom, thumbTop + thumbLength)};
    return parts;
}

void TListBox::scrollBarClick(TPoint P) {
    const ScrollParts parts = scrollParts();
    if (P.Y < parts.track.Top) {
        SetTopIndex(topIndex_ - 1);
    } else if (P.Y >= parts.down.Top) {
        SetTopIndex(topIndex_ + 1);
    } else if (P.Y < parts.thumb.Top) {
        SetTopIndex(topIndex_ - VisibleLines());
    } else if (P.Y >= parts.thumb.Bottom) {
        SetTopIndex(topIndex_ + VisibleLines());
    } else {
        thumbDragging_ = true;
        thumbGrab_ = P.Y - parts.thumb.Top;
        SetCapture(handle_);
    }
}

LRESULT TListBox::WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) {
    switch (Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        if (!FocusOnPress()) return 0;
        const TPoint p = PointFromLParam(LParam);
        if (ScrollBarRect().Contains(p)) {
            scrollBarClick(p);
            return 0;
        }
        if (p.Y >= kBorder && p.Y < Height() - kBorder) {
            const int index = topIndex_ + (p.Y - kBorder) / ItemHeight();
            if (index < Count()) {
                if (multiSelect_) multiSelectByUser(index, MouseShiftState(WParam), true);
                else selectByUser(index);
            }
        }
        return 0;
    }
    case WM_MOUSEMOVE:
        if (thumbDragging_) {
            const ScrollParts parts = scrollParts();
            const int span = std::max(1, parts.track.Height() - parts.thumb.Height());
            const int y = PointFromLParam(LParam).Y - parts.track.Top - thumbGrab_;
            SetTopIndex(static_cast<int>((static_cast<std::int64_t>(y) * maxTop() + span / 2) / span));
        }
        return 0;
    case WM_LBUTTONUP:
        if (thumbDragging_) {
            thumbDragging_ = false;
            if (GetCapture() == handle_) ReleaseCapture();
        }
        return 0;
    case WM_CAPTURECHANGED:
        thumbDragging_ = false;
        return 0;
    case WM_MOUSEWHEEL: {
        const int notches = GET_WHEEL_DELTA_WPARAM(WParam) / WHEEL_DELTA;
        SetTopIndex(topIndex_ - 3 * notches);
        return 0;
    }
    default: return TCustomControl::WndProc(Msg, WParam, LParam);
    }
}

void TListBox::paintScrollBar() {
    const HDC dc = Canvas()->Handle();
    const ScrollParts parts = scrollParts();
    const bool enabled = IsEnabled();
    DrawScrollArrow(dc, parts.up, true, false, enabled && topIndex_ > 0);
    DrawScrollArrow(dc, parts.down, false, false, enabled && topIndex_ < maxTop());
    // Nothing is left between the arrows in a very low bar, so neither track nor thumb is drawn.
    if (parts.track.IsEmpty()) return;
    // The classic track: a dither of the button face and the highlight. The brush copies the
    // shared pattern's pixels, so the pattern bitmap never takes a handle of its own.
    TBrush dither;
    dither.SetBitmap(AllocPatternBitmap(clBtnFace, clBtnHighlight));
    FillRect(dc, &parts.track, dither.Handle());
    TRect thumb = parts.thumb;
    DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_SOFT);
}

void TListBox::Paint() {
    TCanvas* canvas = Canvas();
    const HDC dc = canvas->Handle();
    TRect inner{};
    DrawSunkenFrame(dc, ClientRect(), inner);
    FillSolid(dc, inner, ColorToRGB(IsEnabled() ? Color() : clBtnFace));
    const TRect bar = ScrollBarRect();
    if (!bar.IsEmpty()) paintScrollBar();
    canvas->SetFont(Font());
    const HDC textDc = canvas->Handle();
    const int saved = SaveDC(textDc);
    IntersectClipRect(textDc, inner.Left, inner.Top, bar.IsEmpty() ? inner.Right : bar.Left, inner.Bottom);
    SetBkMode(textDc, TRANSPARENT);
    const bool focused = Focused();
    const int last = std::min(Count(), topIndex_ + VisibleLines() + 1);
    for (int i = topIndex_; i < last; ++i) {
        const TRect r = ItemRect(i);
        const bool selected = multiSelect_ ? Selected(i) : i == itemIndex_;
        if (selected) FillSolid(textDc, r, GetSysColor(COLOR_HIGHLIGHT));
        SetTextColor(textDc, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                      : ColorToRGB(IsEnabled() ? Font()->Color() : clGrayText));
        const std::string& text = items_->Lines()[static_cast<std::size_t>(i)];
        TRect textRect{r.Left + kTextIndent, r.Top, r.Right, r.Bottom};
        DrawTextA(textDc, text.c_str(), static_cast<int>(text.size()), &textRect,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        if (i == itemIndex_ && focused) DrawFocusRect(textDc, &r);
    }
    if (focused && itemIndex_ < 0) {
        const TRect r = ItemRect(topIndex_);
        DrawFocusRect(textDc, &r);
    }
    RestoreDC(textDc, saved);
}

} // namespace vb
