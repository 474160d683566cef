/*
 * Joins a range of positions, the bar geometry and a mouse tracker into one focusable control.
 * Mouse messages go to the tracker, which calls back for layout and range and reports moves; keys
 * work out their target directly. Both routes end in userScroll, which lets OnScroll alter the
 * target and then sets it through SetParams, where range, page and position are made to agree and
 * OnChange is raised. While the bar is loading the position is stored as read, and Loaded() brings
 * it into range afterwards.
 */
#include "platform/forms/ScrollBar.h"

#include "platform/forms/Properties.h"
#include "platform/forms/private/ControlPaint.h"
#include "platform/forms/private/FrameworkClasses.h"
#include "platform/gdi/Canvas.h"
#include "platform/windows/Windows.h"

#include <algorithm>

namespace vb {

TScrollBar::TScrollBar(TComponent* AOwner) : TCustomControl(AOwner) {
    SetTabStop(true);
    SetBounds(0, 0, 121, GetSystemMetrics(SM_CYHSCROLL));
    // The tracker keeps no copy of range or layout but asks each time, so a range changed by a
    // handler in the middle of a press counts from the next step. The functions capture this, so
    // the tracker belongs to this one bar.
    tracker_.Layout = [this] { return Layout(); };
    tracker_.Range = [this] { return range(); };
    tracker_.Scroll = [this](TScrollCode Code, int APosition) { userScroll(Code, APosition); };
}

TScrollBar::~TScrollBar() { Destroying(); }

ScrollRange TScrollBar::range() const {
    ScrollRange r;
    r.Min = min_;
    r.Max = max_;
    r.Page = pageSize_;
    r.Position = position_;
    r.Line = smallChange_;
    r.PageStep = largeChange_;
    return r;
}

ScrollBarLayout TScrollBar::Layout() const { return LayOutScrollBar(ClientRect(), kind_ == sbVertical, range()); }

void TScrollBar::SetKind(TScrollBarKind Value) {
    if (kind_ == Value) return;
    kind_ = Value;
    // Height is passed as the width and width as the height: a bar of 121 by 17 becomes 17 by 121,
    // with its top left corner unmoved.
    if (!ComponentState().Contains(csLoading)) SetBounds(Left(), Top(), Height(), Width());
    Invalidate();
}

void TScrollBar::SetParams(int APosition, int AMin, int AMax) {
    min_ = AMin;
    // An AMax below AMin is raised to it: SetParams(5, 10, 3) gives the range 10..10 and position
    // 10.
    max_ = std::max(AMin, AMax);
    // The page can't exceed the number of positions: with 0..9 a page of 25 becomes 10. The count
    // is taken in long long because Max - Min + 1 can overflow an int, and the cap keeps the cast
    // in range. This also runs while loading, so a page read before both ends of the range could
    // be cut to a half-read one.
    pageSize_ = std::min(pageSize_, static_cast<int>(std::min<long long>(static_cast<long long>(max_) - min_ + 1, 1 << 30)));
    const int before = position_;
    position_ = ComponentState().Contains(csLoading) ? APosition : range().Clamp(APosition);
    Invalidate();
    // The comparison uses the clamped position: at 100 in 0..100 with no page, asking for 150
    // raises nothing.
    if (position_ != before && !ComponentState().Contains(csLoading) && onChange_) onChange_(this);
}

void TScrollBar::SetMin(int Value) { SetParams(position_, Value, std::max(Value, max_)); }

void TScrollBar::SetMax(int Value) {
    // Min gives way, since SetParams would otherwise raise Max back to it: with 0..100, SetMax(-5)
    // gives -5..-5.
    const int min = std::min(min_, Value);
    SetParams(position_, min, Value);
}

void TScrollBar::SetPosition(int Value) { SetParams(Value, min_, max_); }

void TScrollBar::SetPageSize(int Value) {
    const long long span = static_cast<long long>(max_) - min_ + 1;
    const int page = ComponentState().Contains(csLoading) ? std::max(0, Value)
                                                          : static_cast<int>(std::clamp<long long>(Value, 0, span));
    if (page == pageSize_) return;
    pageSize_ = page;
    // A larger page lowers the last position, so the position is clamped again and OnChange may
    // follow: in 0..100 at 95, a page of 20 moves it to 81.
    SetParams(position_, min_, max_);
}

void TScrollBar::Loaded() {
    TCustomControl::Loaded();
    // The page is settled first because Clamp depends on it. Both fields are assigned directly, so
    // finishing the load raises no OnChange.
    pageSize_ = static_cast<int>(std::min<long long>(pageSize_, static_cast<long long>(max_) - min_ + 1));
    position_ = range().Clamp(position_);
}

void TScrollBar::userScroll(TScrollCode Code, int Position) {
    int pos = Position;
    if (onScroll_) onScroll_(this, Code, pos);
    // The handler's value needs no check of its own, since SetPosition clamps it.
    SetPosition(pos);
    Invalidate();
}

void TScrollBar::KeyDown(UINT Key, std::uint8_t Shift) {
    const ScrollRange r = range();
    // Widened so that adding or subtracting a large step can't overflow before Clamp sees it.
    const long long p = position_;
    switch (Key) {
    case VK_UP:
    case VK_LEFT: userScroll(scLineUp, r.Clamp(p - smallChange_)); break;
    case VK_DOWN:
    case VK_RIGHT: userScroll(scLineDown, r.Clamp(p + smallChange_)); break;
    case VK_PRIOR: userScroll(scPageUp, r.Clamp(p - largeChange_)); break;
    case VK_NEXT: userScroll(scPageDown, r.Clamp(p + largeChange_)); break;
    case VK_HOME: userScroll(scTop, r.Min); break;
    case VK_END: userScroll(scBottom, r.Last()); break;
    default: TCustomControl::KeyDown(Key, Shift); return;
    }
    // Reached only by the scrolling keys, as the default case returns. A held key repeats KeyDown,
    // yet the flag makes KeyUp send a single scEndScroll.
    keyScrolling_ = true;
}

void TScrollBar::KeyUp(UINT Key, std::uint8_t Shift) {
    if (keyScrolling_) {
        keyScrolling_ = false;
        userScroll(scEndScroll, position_);
    }
    TCustomControl::KeyUp(Key, Shift);
}

LRESULT TScrollBar::WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) {
    switch (Msg) {
    case WM_LBUTTONDOWN:
        // Focus is settled before the tracker takes the capture; when it is refused, the press is
        // dropped with no scrolling.
        if (!FocusOnPress()) return 0;
        tracker_.Press(handle_, PointFromLParam(LParam));
        Invalidate();
        return 0;
    case WM_MOUSEMOVE:
        tracker_.Move(PointFromLParam(LParam));
        return 0;
    case WM_LBUTTONUP:
        tracker_.Release();
        Invalidate();
        return 0;
    case WM_TIMER:
        if (WParam == ScrollBarTracker::kTimerId) {
            tracker_.Timer();
            return 0;
        }
        break;
    case WM_CAPTURECHANGED:
        // LParam is the window gaining the capture. Losing it to another window ends the press
        // through Cancel, which reports no scroll code, so OnScroll gets no scEndScroll here.
        if (tracker_.Tracking() && static_cast<HWND>(LParam) != handle_) {
            tracker_.Cancel();
            Invalidate();
        }
        return 0;
    default: break;
    }
    return TCustomControl::WndProc(Msg, WParam, LParam);
}

void TScrollBar::Paint() {
    const HDC dc = Canvas()->Handle();
    const ScrollBarLayout layout = Layout();
    PaintScrollBar(dc, layout, range(), tracker_.Pressed(), IsEnabled());
    if (Focused() && !layout.Thumb.IsEmpty()) {
        const TRect focus = InflateRect(layout.Thumb, -2, -2);
        DrawFocusRect(dc, &focus);
    }
}

// Position has no fixed limits here because its bounds depend on Min, Max and PageSize; the
// setters and Loaded() apply them. The lower limit of 1 on both steps matches their setters.
void RegisterScrollBarClass(TClassRegistry& R) {
    static const TEnumInfo kind{"TScrollBarKind", {"sbHorizontal", "sbVertical"}};
    // The designer writes PageSize always; the range comes before the position.
    R.Register<TScrollBar, TCustomControl>()
        .Redeclare("Color").Default(clBtnFace)
        .Redeclare("TabStop").Default(true)
        .Enumeration("Kind", kind, &TScrollBar::Kind, &TScrollBar::SetKind).Default(sbHorizontal)
        .WrittenBefore("TabOrder")
        .Integer("LargeChange", &TScrollBar::LargeChange, &TScrollBar::SetLargeChange).Default(1).Range(1, 1 << 30)
        .WrittenBefore("TabOrder")
        .Integer("Max", &TScrollBar::Max, &TScrollBar::SetMax).Default(100)
        .WrittenBefore("TabOrder")
        .Integer("Min", &TScrollBar::Min, &TScrollBar::SetMin).Default(0)
        .WrittenBefore("TabOrder")
        .Integer("PageSize", &TScrollBar::PageSize, &TScrollBar::SetPageSize).NoDefault().Range(0, 1 << 30)
        .WrittenBefore("TabOrder")
        .Integer("Position", &TScrollBar::Position, &TScrollBar::SetPosition).Default(0)
        .WrittenBefore("TabOrder")
        .Integer("SmallChange", &TScrollBar::SmallChange, &TScrollBar::SetSmallChange).Default(1).Range(1, 1 << 30)
        .WrittenBefore("TabOrder")
        .Event("OnChange", &TScrollBar::OnChange, &TScrollBar::SetOnChange)
        .Event("OnScroll", &TScrollBar::OnScroll, &TScrollBar::SetOnScroll);
}

} // namespace vb
