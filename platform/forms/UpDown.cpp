/*
 * Shows a pair of arrow buttons that step a number and write it as text into an associated
 * control. Mouse presses, the repeat timer and the Up and Down keys of the associate all go
 * through Step, which first takes over a number typed into the associate, then asks OnChanging,
 * moves, shows the text and calls OnClick. Attaching installs a key filter that points back to
 * this object, so detach must run before either link is dropped. While a form is loading, values
 * are stored as read, and Loaded clamps and shows them.
 */
#include "platform/forms/UpDown.h"

#include "platform/forms/Properties.h"
#include "platform/forms/private/ControlPaint.h"
#include "platform/forms/private/FrameworkClasses.h"
#include "platform/forms/ScrollBarParts.h"
#include "platform/gdi/Canvas.h"
#include "platform/windows/Windows.h"

#include <algorithm>
#include <cctype>

namespace vb {

namespace {
constexpr UINT_PTR kRepeatTimer = ScrollBarTracker::kTimerId;
// Milliseconds between steps while a button is held, once the tracker's longer first delay has
// passed.
constexpr UINT kRepeat = 100;
} // namespace

// The control is no tab stop; the arrow keys reach it through the associate's key filter.
TUpDown::TUpDown(TComponent* AOwner) : TCustomControl(AOwner) {
    SetTabStop(false);
    SetBounds(0, 0, 17, 25);
}

// The key filter captures this, so it must be taken off the associate before the object is gone.
TUpDown::~TUpDown() {
    Destroying();
    detach();
}

// Setting the position again brings it into the new range and rewrites the associate's text. Max
// is not moved along, as a Min above Max is allowed. While loading this waits for Loaded, since
// the other limit may not have been read yet.
void TUpDown::SetMin(int Value) {
    min_ = Value;
    if (!ComponentState().Contains(csLoading)) SetPosition(position_);
    Invalidate();
}

void TUpDown::SetMax(int Value) {
    max_ = Value;
    if (!ComponentState().Contains(csLoading)) SetPosition(position_);
    Invalidate();
}

void TUpDown::SetPosition(int Value) {
    // Min may be above Max (the buttons then count down); the position stays between them.
    const int low = std::min(min_, max_), high = std::max(min_, max_);
    position_ = ComponentState().Contains(csLoading) ? Value : std::clamp(Value, low, high);
    if (!ComponentState().Contains(csLoading)) showPosition();
}

void TUpDown::SetThousands(bool Value) {
    thousands_ = Value;
    if (!ComponentState().Contains(csLoading)) showPosition();
}

void TUpDown::SetOrientation(TUDOrientation Value) {
    orientation_ = Value;
    Invalidate();
}

// The sign is put on last, so commas are counted over digits alone: -1234567 becomes -1,234,567.
// Widening before the negation keeps the smallest int from overflowing.
std::string TUpDown::PositionText() const {
    std::string digits = std::to_string(position_ < 0 ? -static_cast<long long>(position_) : position_);
    // Works from the right, so an insertion does not shift the places still to come. The test at >
    // 0 avoids a leading comma: 123456 gets one at 3 and stops at 0.
    if (thousands_)
        for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<std::size_t>(at), ",");
    return position_ < 0 ? "-" + digits : digits;
}

void TUpDown::showPosition() {
    if (associate_) associate_->SetCaption(PositionText());
}

void TUpDown::readAssociate() {
    // The number typed into the associate is where the step starts; other text is left alone.
    if (!associate_) return;
    // Commas are dropped so that the text PositionText wrote reads back: 1,234 gives 1234.
    std::string digits;
    for (char c : associate_->Caption())
        if (c != ',' && c != ' ') digits += c;
    // At most 12 characters, sign included, always fit a long long, so stoll cannot run out of
    // range here.
    if (digits.empty() || digits.size() > 12) return;
    std::size_t used = 0;
    try {
        const long long value = std::stoll(digits, &used);
        // Requires the whole text to be a number: for 12abc used is 2, not 5, and the position
        // stays. Text with no number at all makes stoll throw, which also leaves it. An accepted
        // number is clamped, so 500 in 0 to 100 becomes 100.
        if (used == digits.size())
            position_ = static_cast<int>(std::clamp<long long>(value, std::min(min_, max_), std::max(min_, max_)));
    } catch (const std::exception&) {
    }
}

// Reading the associate comes first, so OnChanging and the step both start from the typed number.
// When the handler clears allow, neither the text nor OnClick follows.
void TUpDown::Step(TUDBtnType Button) {
    readAssociate();
    bool allow = true;
    if (onChanging_) onChanging_(this, allow);
    if (!allow) return;
    // btNext moves towards Max, whichever way the range runs: with Min 10 and Max 0 it counts down
    // and btPrev counts up.
    const bool up = (Button == btNext) == (max_ >= min_);
    const int low = std::min(min_, max_), high = std::max(min_, max_);
    long long next = static_cast<long long>(position_) + (up ? increment_ : -static_cast<long long>(increment_));
    // Wrapping goes to the opposite end and drops the overshoot: 98 plus 5 in 0 to 100 gives 0,
    // not 2. Without wrap_ it stops at 100. The sum is in long long, so it cannot overflow before
    // these tests.
    if (next > high) next = wrap_ ? low : high;
    if (next < low) next = wrap_ ? high : low;
    position_ = static_cast<int>(next);
    showPosition();
    if (onClick_) onClick_(this, Button);
}

// The old associate is released before the new one is stored, since detach works on associate_.
// FreeNotification asks to be told when the new one is destroyed, which Notification relies on. A
// control cannot be its own associate.
void TUpDown::SetAssociate(TWinControl* Value) {
    if (Value == this) Value = nullptr;
    if (associate_ == Value) return;
    detach();
    associate_ = Value;
    if (!associate_) return;
    FreeNotification(associate_);
    attach(!ComponentState().Contains(csLoading));
}

void TUpDown::attach(bool Place) {
    if (!associate_) return;
    // arrowKeys_ is read at each key, so changing it needs no new attach. The filter answers true
    // just for a key it has stepped on.
    associate_->SetKeyFilter([this](UINT Key) {
        if (!arrowKeys_ || (Key != VK_UP && Key != VK_DOWN)) return false;
        Step(Key == VK_UP ? btNext : btPrev);
        return true;
    });
    // Bounds are relative to the parent, so placing makes sense just when both share one. With
    // udRight, an associate at 10 and 121 wide beside a 17 wide control shrinks to 104, and the
    // buttons go to 114.
    if (Place && associate_->Parent() == Parent()) {
        // Against the associate's side, as tall as it; the associate gives up the room.
        const TRect a = associate_->BoundsRect();
        const int w = Width();
        if (alignButton_ == udRight) {
            associate_->SetBounds(a.Left, a.Top, std::max(0, a.Width() - w), a.Height());
            SetBounds(a.Left + associate_->Width(), a.Top, w, a.Height());
        } else {
            associate_->SetBounds(a.Left + w, a.Top, std::max(0, a.Width() - w), a.Height());
            SetBounds(a.Left, a.Top, w, a.Height());
        }
    }
    if (!ComponentState().Contains(csLoading)) showPosition();
}

// Undoes what SetAssociate and attach set up; with no associate it does nothing, so it may be
// called at any time.
void TUpDown::detach() {
    if (!associate_) return;
    associate_->SetKeyFilter(nullptr);
    RemoveFreeNotification(associate_);
    associate_ = nullptr;
}

void TUpDown::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomControl::Notification(AComponent, Operation);
    // The associate is being removed, so its pointer is dropped without calling into it.
    if (Operation == opRemove && AComponent == associate_) associate_ = nullptr;
}

void TUpDown::Loaded() {
    TCustomControl::Loaded();
    position_ = std::clamp(position_, std::min(min_, max_), std::max(min_, max_));
    // The designer stored the places already: the associate only shows the position.
    showPosition();
}

// The second button takes the odd pixel, so the two leave no gap: a height of 25 gives btNext 0 to
// 12 and btPrev 12 to 25.
TRect TUpDown::ButtonRect(TUDBtnType Button) const {
    const int w = Width(), h = Height();
    if (orientation_ == udVertical) {
        const int half = h / 2;
        return Button == btNext ? TRect{0, 0, w, half} : TRect{0, half, w, h};
    }
    const int half = w / 2;
    return Button == btNext ? TRect{half, 0, w, h} : TRect{0, 0, half, h};
}

LRESULT TUpDown::WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) {
    switch (Msg) {
    case WM_LBUTTONDOWN: {
        if (!IsEnabled()) return 0;
        const TPoint p = PointFromLParam(LParam);
        pressed_ = ButtonRect(btNext).Contains(p) ? btNext : btPrev;
        hot_ = true;
        SetCapture(handle_);
        Invalidate();
        // Step runs handlers that may destroy this control. The window handle is kept in a local
        // so that the test below reads no member unless the window still exists; pressed_ is -1
        // there if the capture was lost meanwhile, and then no repeat starts.
        const HWND self = handle_;
        Step(static_cast<TUDBtnType>(pressed_));
        if (IsWindow(self) && pressed_ >= 0) SetTimer(handle_, kRepeatTimer, ScrollBarTracker::kFirstDelay);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (pressed_ >= 0) {
            // Leaving the held button lifts it and pauses the stepping, coming back resumes it;
            // the repaint is made just on crossing the edge.
            const bool inside = ButtonRect(static_cast<TUDBtnType>(pressed_)).Contains(PointFromLParam(LParam));
            if (inside != hot_) {
                hot_ = inside;
                Invalidate();
            }
        }
        return 0;
    case WM_TIMER:
        if (WParam == kRepeatTimer) {
            if (pressed_ < 0) {
                KillTimer(handle_, kRepeatTimer);
            } else {
                // Set before Step, whose handlers may end the press or destroy the control;
                // nothing after Step touches a member.
                SetTimer(handle_, kRepeatTimer, kRepeat);
                if (hot_) Step(static_cast<TUDBtnType>(pressed_));
            }
            return 0;
        }
        break;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
        if (Msg == WM_CAPTURECHANGED && static_cast<HWND>(LParam) == handle_) return 0;
        if (pressed_ >= 0) {
            // Cleared before ReleaseCapture, whose WM_CAPTURECHANGED comes back here and then
            // finds no press to end.
            pressed_ = -1;
            KillTimer(handle_, kRepeatTimer);
            Invalidate();
        }
        if (Msg == WM_LBUTTONUP && GetCapture() == handle_) ReleaseCapture();
        return 0;
    default: break;
    }
    return TCustomControl::WndProc(Msg, WParam, LParam);
}

void TUpDown::Paint() {
    const HDC dc = Canvas()->Handle();
    const bool vertical = orientation_ == udVertical;
    const bool enabled = IsEnabled();
    for (TUDBtnType b : {btNext, btPrev}) {
        const TArrowDirection direction = vertical ? (b == btNext ? adUp : adDown) : (b == btNext ? adRight : adLeft);
        // A button looks pressed just while the pointer is over it, in step with the repeat in
        // WM_TIMER.
        DrawArrowButton(dc, ButtonRect(b), direction, pressed_ == b && hot_, enabled);
    }
}

// OnClick is redeclared with accessors of TUpDown, as Step passes its handler the button as well
// as the sender.
void RegisterUpDownClass(TClassRegistry& R) {
    static const TEnumInfo align{"TUDAlignButton", {"udLeft", "udRight"}};
    static const TEnumInfo orientation{"TUDOrientation", {"udHorizontal", "udVertical"}};
    R.Register<TUpDown, TCustomControl>()
        .Redeclare("Color").Default(clBtnFace)
        .Enumeration("AlignButton", align, &TUpDown::AlignButton, &TUpDown::SetAlignButton).Default(udRight)
        .WrittenBefore("TabOrder")
        .Boolean("ArrowKeys", &TUpDown::ArrowKeys, &TUpDown::SetArrowKeys).Default(true)
        .WrittenBefore("TabOrder")
        .Reference<TWinControl>("Associate", &TUpDown::Associate, &TUpDown::SetAssociate)
        .WrittenBefore("TabOrder")
        .Integer("Increment", &TUpDown::Increment, &TUpDown::SetIncrement).Default(1)
        .WrittenBefore("TabOrder")
        .Integer("Max", &TUpDown::Max, &TUpDown::SetMax).Default(100)
        .WrittenBefore("TabOrder")
        .Integer("Min", &TUpDown::Min, &TUpDown::SetMin).Default(0)
        .WrittenBefore("TabOrder")
        .Enumeration("Orientation", orientation, &TUpDown::Orientation, &TUpDown::SetOrientation).Default(udVertical)
        .WrittenBefore("TabOrder")
        .Integer("Position", &TUpDown::Position, &TUpDown::SetPosition).Default(0)
        .WrittenBefore("TabOrder")
        .Boolean("Thousands", &TUpDown::Thousands, &TUpDown::SetThousands).Default(true)
        .Boolean("Wrap", &TUpDown::Wrap, &TUpDown::SetWrap).Default(false)
        .Event("OnChanging", &TUpDown::OnChanging, &TUpDown::SetOnChanging)
        .RedeclareEvent("OnClick", &TUpDown::OnClick, &TUpDown::SetOnClick);
}

} // namespace vb
