/*
 * Draws a slider and turns keys, thumb drags and channel presses into a position between Min and
 * Max. User input ends in SetPosition, which clamps, repaints and calls OnChange, so the input
 * code works out a target and leaves the rest to it. Painting and hit testing share one geometry:
 * ChannelRect gives the track, PositionToPixel maps a position onto it, and ThumbRect and
 * PixelToPosition build on that. WndProc holds the mouse state, either dragging or paging, from
 * the press until the release or the loss of the capture.
 */
#include "platform/forms/TrackBar.h"

#include "platform/forms/Properties.h"
#include "platform/forms/private/ControlPaint.h"
#include "platform/forms/private/FrameworkClasses.h"
#include "platform/forms/ScrollBarParts.h"
#include "platform/gdi/Canvas.h"
#include "platform/windows/Windows.h"

#include <algorithm>

namespace vb {

namespace {
constexpr int kMargin = 8;      // from the control's edge to the channel's ends, and to its side
constexpr int kChannel = 4;     // the channel's thickness
constexpr int kTick = 3;        // a tick's length
constexpr int kTickGap = 2;     // between the thumb and the ticks
constexpr UINT_PTR kPageTimer = ScrollBarTracker::kTimerId;
} // namespace

TTrackBar::TTrackBar(TComponent* AOwner) : TCustomControl(AOwner) {
    SetTabStop(true);
    SetBounds(0, 0, 150, 45);
}

TTrackBar::~TTrackBar() { Destroying(); }

// Max is raised before SetPosition runs, because std::clamp needs its lower bound not above its
// upper one. Setting Min to 20 on a 0 to 10 bar at position 0 gives Max 20 and position 20, and
// OnChange runs because the position moved.
void TTrackBar::SetMin(int Value) {
    if (min_ == Value) return;
    min_ = Value;
    max_ = std::max(max_, min_);
    SetPosition(position_);
    Invalidate();
}

// The mirror of SetMin: Max -5 on a 0 to 10 bar pulls Min down to -5 first, then the position.
void TTrackBar::SetMax(int Value) {
    if (max_ == Value) return;
    max_ = Value;
    min_ = std::min(min_, max_);
    SetPosition(position_);
    Invalidate();
}

// An unchanged position returns early, without a repaint or OnChange, so a handler that sets the
// same value again does not recurse. position_ is stored before OnChange runs, so the handler
// reads the new value.
void TTrackBar::SetPosition(int Value) {
    const bool loading = ComponentState().Contains(csLoading);
    // While read, Min and Max may follow.
    const int next = loading ? Value : std::clamp(Value, min_, max_);
    if (next == position_) return;
    position_ = next;
    Invalidate();
    if (!loading && onChange_) onChange_(this);
}

// Makes up for the clamp SetPosition leaves out while loading, now that both limits are known. It
// writes position_ directly, so reading a form does not call OnChange.
void TTrackBar::Loaded() {
    TCustomControl::Loaded();
    position_ = std::clamp(position_, min_, max_);
}

// The lower limit of 1 matters to TickPositions, whose loop advances by this value and would stand
// still with 0.
void TTrackBar::SetFrequency(int Value) {
    frequency_ = std::max(1, Value);
    Invalidate();
}

void TTrackBar::SetOrientation(TTrackBarOrientation Value) {
    if (orientation_ == Value) return;
    orientation_ = Value;
    // Height is passed as the width and the other way round: 150 by 45 becomes 45 by 150. While
    // loading, the bounds are left as they were read, since a swap would turn them a second time.
    if (!ComponentState().Contains(csLoading)) SetBounds(Left(), Top(), Height(), Width());
    Invalidate();
}

void TTrackBar::SetTickMarks(TTickMark Value) {
    tickMarks_ = Value;
    Invalidate();
}

void TTrackBar::SetTickStyle(TTickStyle Value) {
    tickStyle_ = Value;
    Invalidate();
}

// The selection is stored unchecked, so it may lie outside Min to Max or be reversed. Paint copes
// with both, and the position is not touched.
void TTrackBar::SetSelStart(int Value) {
    selStart_ = Value;
    Invalidate();
}

void TTrackBar::SetSelEnd(int Value) {
    selEnd_ = Value;
    Invalidate();
}

void TTrackBar::SetThumbLength(int Value) {
    thumbLength_ = std::clamp(Value, 4, 1000);
    Invalidate();
}

void TTrackBar::SetSliderVisible(bool Value) {
    sliderVisible_ = Value;
    Invalidate();
}

// ---- Geometry ------------------------------------------------------------------------------------

TRect TTrackBar::ChannelRect() const {
    // The channel sits on the side away from the ticks (in the middle with ticks on both sides).
    const int across = vertical() ? Width() : Height();
    // With the default height of 45 the channel's top is at 8 for tmBottomRight, at 45 - 8 - 4 =
    // 33 for tmTopLeft and at (45 - 4) / 2 = 20 for tmBoth.
    int at = kMargin;
    if (tickMarks_ == tmTopLeft) at = across - kMargin - kChannel;
    if (tickMarks_ == tmBoth) at = (across - kChannel) / 2;
    const int length = vertical() ? Height() : Width();
    // A control shorter than two margins gets an empty channel here, not one whose end lies before
    // its start.
    const int end = std::max(kMargin, length - kMargin);
    return vertical() ? TRect{at, kMargin, at + kChannel, end} : TRect{kMargin, at, end, at + kChannel};
}

// Gives the centre of the thumb, not its edge: half a thumb is kept free at each end so that the
// thumb stays within the channel. At the default size the channel runs from 8 to 142 and the thumb
// is 20 / 2 + 1 = 11 long, so start is 13 and span 123. Position 5 of 0 to 10 lands at 13 + 123 *
// 5 / 10 = 74.
int TTrackBar::PositionToPixel(int Position) const {
    const TRect channel = ChannelRect();
    const int thumb = thumbLength_ / 2 + 1;
    const int start = (vertical() ? channel.Top : channel.Left) + thumb / 2;
    const int span = std::max(0, (vertical() ? channel.Height() : channel.Width()) - thumb);
    // Taken in long long, because Max - Min can exceed an int when the limits lie far apart.
    const long long range = static_cast<long long>(max_) - min_;
    if (range <= 0) return start;
    // Positions outside the range map to the nearer end, which also serves selection limits that
    // were never clamped.
    const long long done = std::clamp<long long>(static_cast<long long>(Position) - min_, 0, range);
    return start + static_cast<int>(span * done / range);
}

// The inverse of PositionToPixel, using its pixels for Min and Max as the ends so that the two
// agree. Adding half the divisor rounds to the nearest position: with ends 13 and 136, pixel 20
// gives (7 * 10 + 61) / 123 = 1, while pixel 19 gives 121 / 123 = 0.
int TTrackBar::PixelToPosition(int Pixel) const {
    const int start = PositionToPixel(min_), end = PositionToPixel(max_);
    // Covers an empty range and a channel with no room for the thumb to move; the division below
    // would otherwise be by zero.
    if (end <= start) return min_;
    const long long range = static_cast<long long>(max_) - min_;
    const long long offset = std::clamp(Pixel, start, end) - start;
    return static_cast<int>(min_ + (offset * range + (end - start) / 2) / (end - start));
}

// At the default size and position 5 the centre is 74, so the thumb spans 69 to 80 along the
// channel. Across, it is centred on 8 + 2 = 10 and spans 0 to 20.
TRect TTrackBar::ThumbRect() const {
    const TRect channel = ChannelRect();
    const int thumb = thumbLength_ / 2 + 1;
    const int center = PositionToPixel(position_);
    const int first = center - thumb / 2;
    // Across, the thumb is centred on the channel.
    const int mid = vertical() ? channel.Left + kChannel / 2 : channel.Top + kChannel / 2;
    const int side = mid - thumbLength_ / 2;
    return vertical() ? TRect{side, first, side + thumbLength_, first + thumb}
                      : TRect{first, side, first + thumb, side + thumbLength_};
}

std::vector<int> TTrackBar::TickPositions() const {
    std::vector<int> ticks;
    if (tickStyle_ == tsNone) return ticks;
    ticks.push_back(min_);
    // Counts in long long so that a step past the largest int ends the loop instead of
    // overflowing. Max is left to the line after the loop, so it gets its tick even when Frequency
    // does not meet it: 0 to 10 by 3 gives 0, 3, 6, 9, 10. The cap of 10000 bounds the work for
    // huge ranges.
    if (tickStyle_ == tsAuto)
        for (long long p = static_cast<long long>(min_) + frequency_; p < max_ && ticks.size() < 10000; p += frequency_)
            ticks.push_back(static_cast<int>(p));
    if (max_ != min_) ticks.push_back(max_);
    return ticks;
}

// ---- Keys and the mouse --------------------------------------------------------------------------

void TTrackBar::KeyDown(UINT Key, std::uint8_t Shift) {
    // The sums are made in long long and limited before the cast, so a large LineSize or PageSize
    // near the ends of int cannot wrap round.
    const long long p = position_;
    switch (Key) {
    case VK_LEFT:
    case VK_UP: SetPosition(static_cast<int>(std::max<long long>(min_, p - lineSize_))); return;
    case VK_RIGHT:
    case VK_DOWN: SetPosition(static_cast<int>(std::min<long long>(max_, p + lineSize_))); return;
    case VK_PRIOR: SetPosition(static_cast<int>(std::max<long long>(min_, p - pageSize_))); return;
    case VK_NEXT: SetPosition(static_cast<int>(std::min<long long>(max_, p + pageSize_))); return;
    case VK_HOME: SetPosition(min_); return;
    case VK_END: SetPosition(max_); return;
    default: TCustomControl::KeyDown(Key, Shift);
    }
}

// Moves one PageSize towards the pixel, and not at all when the thumb already covers it. The
// thumb's far edge is exclusive, hence >= on that side.
void TTrackBar::pageTowards(int APixel) {
    const TRect thumb = ThumbRect();
    const int first = vertical() ? thumb.Top : thumb.Left, last = vertical() ? thumb.Bottom : thumb.Right;
    const long long p = position_;
    if (APixel < first) SetPosition(static_cast<int>(std::max<long long>(min_, p - pageSize_)));
    else if (APixel >= last) SetPosition(static_cast<int>(std::min<long long>(max_, p + pageSize_)));
}

LRESULT TTrackBar::WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) {
    switch (Msg) {
    case WM_LBUTTONDOWN: {
        // When FocusOnPress returns false the press is dropped whole: no drag, timer or capture
        // starts.
        if (!FocusOnPress()) return 0;
        const TPoint p = PointFromLParam(LParam);
        const TRect thumb = ThumbRect();
        if (sliderVisible_ && thumb.Contains(p)) {
            dragging_ = true;
            // Keeps the distance from the thumb's centre to the pointer, so that the thumb does
            // not jump when taken off centre. Taken at 78 with the centre at 74, grab_ is 4;
            // moving to 90 then looks up pixel 86, which is position 6.
            grab_ = along(p) - PositionToPixel(position_);
        } else {
            // The first page step happens at once; the timer repeats it after the longer first
            // delay. With the slider hidden, presses on the thumb's place come here too.
            paging_ = true;
            pagePixel_ = along(p);
            pageTowards(pagePixel_);
            SetTimer(handle_, kPageTimer, ScrollBarTracker::kFirstDelay);
        }
        SetCapture(handle_);
        return 0;
    }
    // A drag changes the position straight away, while paging just records the pointer's new place
    // for the next timer tick.
    case WM_MOUSEMOVE:
        if (dragging_) SetPosition(PixelToPosition(along(PointFromLParam(LParam)) - grab_));
        else if (paging_) pagePixel_ = along(PointFromLParam(LParam));
        return 0;
    case WM_TIMER:
        if (WParam == kPageTimer) {
            if (paging_) {
                // Setting the same timer id again replaces the first delay with the repeat
                // interval. It is done before the step, so if the step's OnChange ends the paging,
                // the timer killed there is not started again.
                SetTimer(handle_, kPageTimer, ScrollBarTracker::kRepeat);
                pageTowards(pagePixel_);
            } else {
                KillTimer(handle_, kPageTimer);
            }
            return 0;
        }
        break;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
        // Windows names the window that gains the capture in LParam; if that is this one, the
        // press goes on.
        if (Msg == WM_CAPTURECHANGED && static_cast<HWND>(LParam) == handle_) return 0;
        if (paging_) KillTimer(handle_, kPageTimer);
        // The state is cleared before ReleaseCapture, which sends WM_CAPTURECHANGED back into this
        // procedure; that second pass then finds nothing left to end.
        dragging_ = paging_ = false;
        if (Msg == WM_LBUTTONUP && GetCapture() == handle_) ReleaseCapture();
        return 0;
    default: break;
    }
    return TCustomControl::WndProc(Msg, WParam, LParam);
}

// ---- Painting ------------------------------------------------------------------------------------

void TTrackBar::Paint() {
    const HDC dc = Canvas()->Handle();
    const TRect client = ClientRect();
    FillSolid(dc, client, ColorToRGB(Color()));
    TRect channel = ChannelRect();
    DrawEdge(dc, &channel, EDGE_SUNKEN, BF_RECT | BF_MIDDLE);
    // Leaves the outermost line of the sunken edge visible around the window-coloured inside.
    const TRect inside = InflateRect(channel, -1, -1);
    FillSolid(dc, inside, GetSysColor(COLOR_WINDOW));
    // An empty or reversed selection draws nothing. The end pixel is included by b + 1: at the
    // default size, 2 to 4 fills 37 up to but not including 63.
    if (selEnd_ > selStart_) {
        const int a = PositionToPixel(selStart_), b = PositionToPixel(selEnd_);
        const TRect band = vertical() ? TRect{inside.Left, a, inside.Right, b + 1} : TRect{a, inside.Top, b + 1, inside.Bottom};
        FillSolid(dc, band, GetSysColor(COLOR_HIGHLIGHT));
    }
    // Ticks beside the thumb, on the sides TickMarks names.
    const TRect thumb = ThumbRect();
    const COLORREF ink = GetSysColor(COLOR_BTNTEXT);
    for (int p : TickPositions()) {
        const int at = PositionToPixel(p);
        // Each test excludes the opposite side, so tmBoth passes both of them. At the default size
        // the thumb ends at 20, and the lower ticks run from 22 to 25.
        if (tickMarks_ != tmTopLeft) {
            const int from = (vertical() ? thumb.Right : thumb.Bottom) + kTickGap;
            FillSolid(dc, vertical() ? TRect{from, at, from + kTick, at + 1} : TRect{at, from, at + 1, from + kTick}, ink);
        }
        if (tickMarks_ != tmBottomRight) {
            const int to = (vertical() ? thumb.Left : thumb.Top) - kTickGap;
            FillSolid(dc, vertical() ? TRect{to - kTick, at, to, at + 1} : TRect{at, to - kTick, at + 1, to}, ink);
        }
    }
    // Drawn after the channel and the selection so that the thumb covers them. Hiding it leaves
    // the tick places unchanged, as they come from ThumbRect either way.
    if (sliderVisible_) {
        TRect face = thumb;
        DrawEdge(dc, &face, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_SOFT);
    }
    if (Focused()) {
        const TRect focus = InflateRect(client, -1, -1);
        DrawFocusRect(dc, &focus);
    }
}

// Publishes the properties under their stored names. The enumeration names follow the order of the
// enumerators in the header, and the defaults repeat the field initialisers and the constructor's
// TabStop, so a change in one place needs the other. The range of ThumbLength matches the clamp in
// its setter.
void RegisterTrackBarClass(TClassRegistry& R) {
    static const TEnumInfo orientation{"TTrackBarOrientation", {"trHorizontal", "trVertical"}};
    static const TEnumInfo tickMark{"TTickMark", {"tmBottomRight", "tmTopLeft", "tmBoth"}};
    static const TEnumInfo tickStyle{"TTickStyle", {"tsNone", "tsAuto", "tsManual"}};
    R.Register<TTrackBar, TCustomControl>()
        .Redeclare("Color").Default(clBtnFace)
        .Redeclare("TabStop").Default(true)
        .Integer("Frequency", &TTrackBar::Frequency, &TTrackBar::SetFrequency).Default(1).Range(1, 1 << 30)
        .WrittenBefore("TabOrder")
        .Integer("LineSize", &TTrackBar::LineSize, &TTrackBar::SetLineSize).Default(1).Range(1, 1 << 30)
        .WrittenBefore("TabOrder")
        .Integer("Max", &TTrackBar::Max, &TTrackBar::SetMax).Default(10)
        .WrittenBefore("TabOrder")
        .Integer("Min", &TTrackBar::Min, &TTrackBar::SetMin).Default(0)
        .WrittenBefore("TabOrder")
        .Enumeration("Orientation", orientation, &TTrackBar::Orientation, &TTrackBar::SetOrientation)
        .Default(trHorizontal)
        .WrittenBefore("TabOrder")
        .Integer("PageSize", &TTrackBar::PageSize, &TTrackBar::SetPageSize).Default(2).Range(1, 1 << 30)
        .WrittenBefore("TabOrder")
        .Integer("Position", &TTrackBar::Position, &TTrackBar::SetPosition).Default(0)
        .WrittenBefore("TabOrder")
        .Integer("SelEnd", &TTrackBar::SelEnd, &TTrackBar::SetSelEnd).Default(0)
        .WrittenBefore("TabOrder")
        .Integer("SelStart", &TTrackBar::SelStart, &TTrackBar::SetSelStart).Default(0)
        .WrittenBefore("TabOrder")
        .Boolean("SliderVisible", &TTrackBar::SliderVisible, &TTrackBar::SetSliderVisible).Default(true)
        .WrittenBefore("TabOrder")
        .Integer("ThumbLength", &TTrackBar::ThumbLength, &TTrackBar::SetThumbLength).Default(20).Range(4, 1000)
        .WrittenBefore("TabOrder")
        .Enumeration("TickMarks", tickMark, &TTrackBar::TickMarks, &TTrackBar::SetTickMarks).Default(tmBottomRight)
        .Enumeration("TickStyle", tickStyle, &TTrackBar::TickStyle, &TTrackBar::SetTickStyle).Default(tsAuto)
        .Event("OnChange", &TTrackBar::OnChange, &TTrackBar::SetOnChange);
}

} // namespace vb
