/*
 * Keeps a position between two limits and paints it as a row of blocks or one solid bar. The
 * setters for the limits move each other and the position as needed, so the range is never
 * reversed, and a change asks for a repaint; Paint then takes the length of the bar from
 * FilledRect. While the form is being read, SetPosition stores its value unclamped, and Loaded
 * brings it into range afterwards. The registration at the end names the properties for reading
 * and writing, with defaults equal to the values of a new object.
 */
#include "platform/forms/ComCtrls.h"

#include "platform/forms/Properties.h"
#include "platform/forms/private/ControlPaint.h"
#include "platform/forms/private/FrameworkClasses.h"
#include "platform/gdi/Canvas.h"

#include <algorithm>

namespace vb {

namespace {
constexpr int kFrame = 1; // the sunken frame's width
constexpr int kGap = 2;   // between the blocks, and around them
} // namespace

TProgressBar::TProgressBar(TComponent* AOwner) : TCustomControl(AOwner) {
    // Registered below with a default of true; the two have to agree.
    SetParentColor(true);
    SetTabStop(false);
    SetBounds(0, 0, 150, 16);
}

// Called while the object is still a whole TProgressBar; from the base destructor, virtual calls
// would no longer reach this class.
TProgressBar::~TProgressBar() { Destroying(); }

void TProgressBar::SetMin(int Value) {
    if (min_ == Value) return;
    min_ = Value;
    // Max moves first, since std::clamp needs its bounds in order. With 0 to 100 at 40,
    // SetMin(120) gives 120 to 120 at 120.
    max_ = std::max(max_, min_);
    position_ = std::clamp(position_, min_, max_);
    Invalidate();
}

void TProgressBar::SetMax(int Value) {
    if (max_ == Value) return;
    max_ = Value;
    min_ = std::min(min_, max_);
    position_ = std::clamp(position_, min_, max_);
    Invalidate();
}

void TProgressBar::SetPosition(int Value) {
    // While read, Min and Max may follow.
    Value = ComponentState().Contains(csLoading) ? Value : std::clamp(Value, min_, max_);
    if (position_ == Value) return;
    position_ = Value;
    Invalidate();
}

void TProgressBar::Loaded() {
    TCustomControl::Loaded();
    position_ = std::clamp(position_, min_, max_);
}

void TProgressBar::StepBy(int Delta) {
    // Added in 64 bits, because a large Delta could overflow an int; the clamped sum lies between
    // two ints and fits again.
    const long long next = static_cast<long long>(position_) + Delta;
    SetPosition(static_cast<int>(std::clamp<long long>(next, min_, max_)));
}

void TProgressBar::SetSmooth(bool Value) {
    if (smooth_ == Value) return;
    smooth_ = Value;
    Invalidate();
}

void TProgressBar::SetOrientation(TProgressBarOrientation Value) {
    if (orientation_ == Value) return;
    orientation_ = Value;
    Invalidate();
}

TRect TProgressBar::FilledRect() const {
    const TRect inside{kFrame, kFrame, std::max(kFrame, Width() - kFrame), std::max(kFrame, Height() - kFrame)};
    // In 64 bits, as the distance between a very low Min and a very high Max does not fit an int.
    const long long range = static_cast<long long>(max_) - min_;
    const long long done = std::clamp<long long>(static_cast<long long>(position_) - min_, 0, range);
    if (orientation_ == pbHorizontal) {
        // Multiplied before dividing, so the fraction is not lost early: 148 pixels inside at 40
        // of 100 give 5920 / 100 = 59. An empty range fills nothing.
        const int length = range > 0 ? static_cast<int>(inside.Width() * done / range) : 0;
        return {inside.Left, inside.Top, inside.Left + length, inside.Bottom};
    }
    const int length = range > 0 ? static_cast<int>(inside.Height() * done / range) : 0;
    return {inside.Left, inside.Bottom - length, inside.Right, inside.Bottom};
}

void TProgressBar::Paint() {
    TCanvas* canvas = Canvas();
    const TRect client = ClientRect();
    const HDC dc = canvas->Handle();
    FillSolid(dc, client, ColorToRGB(Color()));
    // The sunken frame.
    const COLORREF shadow = ColorToRGB(clBtnShadow), light = ColorToRGB(clBtnHighlight);
    FillSolid(dc, {client.Left, client.Top, client.Right, client.Top + 1}, shadow);
    FillSolid(dc, {client.Left, client.Top, client.Left + 1, client.Bottom}, shadow);
    // The light edges come after the shadow and so own the corners at the bottom left and top
    // right.
    FillSolid(dc, {client.Left, client.Bottom - 1, client.Right, client.Bottom}, light);
    FillSolid(dc, {client.Right - 1, client.Top, client.Right, client.Bottom}, light);
    const TRect filled = FilledRect();
    const COLORREF bar = ColorToRGB(clHighlight);
    if (smooth_) {
        FillSolid(dc, filled, bar);
        return;
    }
    // Blocks two thirds as long as the bar is thick, a gap apart; the last one may be cut.
    if (orientation_ == pbHorizontal) {
        // At the default height of 16 the filled part is 14 high, thick is 10 and block 6, so
        // blocks start at x = 3, 11, 19 and so on.
        const int thick = std::max(1, filled.Height() - 2 * kGap);
        const int block = std::max(1, thick * 2 / 3);
        for (int x = filled.Left + kGap; x < filled.Right; x += block + kGap)
            FillSolid(dc, {x, filled.Top + kGap, std::min(x + block, filled.Right), filled.Bottom - kGap}, bar);
    } else {
        const int thick = std::max(1, filled.Width() - 2 * kGap);
        const int block = std::max(1, thick * 2 / 3);
        // Here y is the lower edge of a block, and the blocks climb from the bottom.
        for (int y = filled.Bottom - kGap; y > filled.Top; y -= block + kGap)
            FillSolid(dc, {filled.Left + kGap, std::max(y - block, filled.Top), filled.Right - kGap, y}, bar);
    }
}

void RegisterCommonControlClasses(TClassRegistry& R) {
    static const TEnumInfo orientation{"TProgressBarOrientation", {"pbHorizontal", "pbVertical"}};
    R.Register<TProgressBar, TCustomControl>()
        .Redeclare("ParentColor").Default(true)
        .Integer("Max", &TProgressBar::Max, &TProgressBar::SetMax).Default(100)
        .WrittenBefore("TabOrder")
        .Integer("Min", &TProgressBar::Min, &TProgressBar::SetMin).Default(0)
        .WrittenBefore("TabOrder")
        .Enumeration("Orientation", orientation, &TProgressBar::Orientation, &TProgressBar::SetOrientation)
        .Default(pbHorizontal)
        .WrittenBefore("TabOrder")
        .Integer("Position", &TProgressBar::Position, &TProgressBar::SetPosition).Default(0)
        .WrittenBefore("TabOrder")
        .Boolean("Smooth", &TProgressBar::Smooth, &TProgressBar::SetSmooth).Default(false)
        .WrittenBefore("TabOrder")
        .Integer("Step", &TProgressBar::Step, &TProgressBar::SetStep).Default(10)
        .WrittenBefore("TabOrder");
}


} // namespace vb
