/*
 * Supplies the geometry, painting and mouse handling of a scroll bar apart from any control.
 * LayOutScrollBar turns a range into rectangles, PartAt finds the part under a point, and
 * ScrollPositionForThumb turns a thumb offset back into a position. The tracker follows one press
 * from Press to Release or Cancel, fetching layout and range afresh through its callbacks and
 * reporting moves through Scroll. It never stores a position, so the callbacks must be set before
 * the first press, and the owner has to apply what Scroll reports.
 */
#include "platform/forms/ScrollBarParts.h"

#include "platform/forms/private/ControlPaint.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/GraphicsObjects.h"
#include "platform/graphics/Color.h"
#include "platform/windows/Windows.h"

#include <algorithm>

namespace vb {

namespace {
// Serves both as the shortest thumb and as the shortest track that gets one, which keeps the
// bounds of the thumb's clamp in order.
constexpr int kMinThumb = 8;
} // namespace

int ScrollRange::Last() const {
    // The last page must still end at Max: 0..100 with a page of 10 stops at 91. Pages of 0 and 1
    // both reach Max, and a page larger than the range leaves only Min.
    const long long last = static_cast<long long>(Max) - std::max(Page - 1, 0);
    return static_cast<int>(std::max<long long>(Min, last));
}

// Last() is never below Min, so the bounds are valid while Min fits the range. Taking long long
// lets callers add a step first without overflow.
int ScrollRange::Clamp(long long Value) const { return static_cast<int>(std::clamp<long long>(Value, Min, Last())); }

ScrollPart ScrollBarLayout::PartAt(TPoint P) const {
    if (!Bar.Contains(P)) return ScrollPart::None;
    if (Less.Contains(P)) return ScrollPart::LessArrow;
    if (More.Contains(P)) return ScrollPart::MoreArrow;
    // Without a thumb the track has no sides to choose from, so a press there hits nothing; the
    // arrows above are still found.
    if (Thumb.IsEmpty()) return ScrollPart::None;
    if (Thumb.Contains(P)) return ScrollPart::Thumb;
    const int at = Vertical ? P.Y : P.X;
    return at < (Vertical ? Thumb.Top : Thumb.Left) ? ScrollPart::LessTrack : ScrollPart::MoreTrack;
}

ScrollBarLayout LayOutScrollBar(const TRect& Bar, bool Vertical, const ScrollRange& Range) {
    ScrollBarLayout l;
    l.Vertical = Vertical;
    l.Bar = Bar;
    const int length = Vertical ? Bar.Height() : Bar.Width();
    const int thick = Vertical ? Bar.Width() : Bar.Height();
    // Arrows are square; a bar too short for two squares shares its length between them.
    const int arrow = std::min(thick, length / 2);
    if (Vertical) {
        l.Less = {Bar.Left, Bar.Top, Bar.Right, Bar.Top + arrow};
        l.More = {Bar.Left, Bar.Bottom - arrow, Bar.Right, Bar.Bottom};
        l.Track = {Bar.Left, l.Less.Bottom, Bar.Right, l.More.Top};
    } else {
        l.Less = {Bar.Left, Bar.Top, Bar.Left + arrow, Bar.Bottom};
        l.More = {Bar.Right - arrow, Bar.Top, Bar.Right, Bar.Bottom};
        l.Track = {l.Less.Right, Bar.Top, l.More.Left, Bar.Bottom};
    }
    const int track = Vertical ? l.Track.Height() : l.Track.Width();
    const int last = Range.Last();
    // Also keeps the division below from a zero divisor, since last is above Min from here on.
    if (last <= Range.Min || track < kMinThumb) return l; // nothing to scroll: no thumb
    const long long span = static_cast<long long>(Range.Max) - Range.Min + 1;
    // The thumb is to the track as the page is to the range: a track of 87 with 0..100 and a page
    // of 20 gives 87 * 20 / 101 = 17. With no page it is as long as the bar is thick.
    int thumb = Range.Page > 0 ? static_cast<int>(track * std::min<long long>(Range.Page, span) / span) : thick;
    thumb = std::clamp(thumb, kMinThumb, track);
    // Position Min puts the thumb at the start of the track and Last() at its end. In the same
    // example, position 40 gives (87 - 17) * 40 / 81 = 34 pixels.
    const long long offset =
        static_cast<long long>(track - thumb) * (static_cast<long long>(Range.Clamp(Range.Position)) - Range.Min) /
        (static_cast<long long>(last) - Range.Min);
    if (Vertical) {
        const int top = l.Track.Top + static_cast<int>(offset);
        l.Thumb = {Bar.Left, top, Bar.Right, top + thumb};
    } else {
        const int left = l.Track.Left + static_cast<int>(offset);
        l.Thumb = {left, Bar.Top, left + thumb, Bar.Bottom};
    }
    return l;
}

int ScrollPositionForThumb(const ScrollBarLayout& Layout, const ScrollRange& Range, int Offset) {
    const int track = Layout.Vertical ? Layout.Track.Height() : Layout.Track.Width();
    const int thumb = Layout.Vertical ? Layout.Thumb.Height() : Layout.Thumb.Width();
    const int free = track - thumb;
    // A thumb filling the track has nowhere to go, so the position stays; this also avoids
    // dividing by zero.
    if (free <= 0) return Range.Clamp(Range.Position);
    const long long span = static_cast<long long>(Range.Last()) - Range.Min;
    const long long offset = std::clamp(Offset, 0, free);
    // Adding free / 2 rounds to the nearest position. Pixels can be coarser than positions: with
    // 70 free pixels for 81 steps, position 40 is drawn at offset 34, which reads back as 39.
    return Range.Clamp(Range.Min + (offset * span + free / 2) / free);
}

void PaintScrollBar(HDC DC, const ScrollBarLayout& Layout, const ScrollRange& Range, ScrollPart Pressed, bool Enabled) {
    // An arrow's last argument is true only while the position can still move its way, so at Min
    // just the second arrow gets it.
    const bool scrolls = Enabled && !Layout.Thumb.IsEmpty();
    const int position = Range.Clamp(Range.Position);
    DrawArrowButton(DC, Layout.Less, Layout.Vertical ? adUp : adLeft, Pressed == ScrollPart::LessArrow,
                    scrolls && position > Range.Min);
    DrawArrowButton(DC, Layout.More, Layout.Vertical ? adDown : adRight, Pressed == ScrollPart::MoreArrow,
                    scrolls && position < Range.Last());
    if (Layout.Track.IsEmpty()) return;
    // The classic track: a dither of the button face and the highlight. The brush copies the
    // shared pattern's pixels, so the pattern bitmap never takes a handle of its own.
    TBrush dither;
    dither.SetBitmap(AllocPatternBitmap(clBtnFace, clBtnHighlight));
    FillRect(DC, &Layout.Track, dither.Handle());
    if (!scrolls) return;
    // The part of the track held down is dark while it repeats.
    if (Pressed == ScrollPart::LessTrack || Pressed == ScrollPart::MoreTrack) {
        TRect dark = Layout.Track;
        if (Pressed == ScrollPart::LessTrack)
            (Layout.Vertical ? dark.Bottom : dark.Right) = Layout.Vertical ? Layout.Thumb.Top : Layout.Thumb.Left;
        else
            (Layout.Vertical ? dark.Top : dark.Left) = Layout.Vertical ? Layout.Thumb.Bottom : Layout.Thumb.Right;
        FillSolid(DC, dark, GetSysColor(COLOR_3DDKSHADOW));
    }
    // DrawEdge takes a rectangle it may write to, so it gets a copy of the const layout's thumb.
    TRect thumb = Layout.Thumb;
    DrawEdge(DC, &thumb, EDGE_RAISED, BF_RECT | BF_MIDDLE);
}

// ---- ScrollBarTracker ----------------------------------------------------------------------------

bool ScrollBarTracker::Press(HWND Window, TPoint P) {
    const ScrollBarLayout layout = Layout();
    const ScrollPart part = layout.PartAt(P);
    // No press starts here, but the result still tells the caller whether the point was on the
    // bar.
    if (part == ScrollPart::None) return layout.Bar.Contains(P); // on a bar with nothing to scroll
    window_ = Window;
    pressed_ = part;
    mouse_ = P;
    dragged_ = false;
    // With the capture, moves and the release arrive even when the mouse leaves the window.
    SetCapture(window_);
    if (part == ScrollPart::Thumb) {
        // The distance from the thumb's start to the mouse is kept through the drag, so the thumb
        // doesn't jump to put its start under the pointer.
        grab_ = layout.Vertical ? P.Y - layout.Thumb.Top : P.X - layout.Thumb.Left;
        return true;
    }
    step();
    // The Scroll callback inside step() may have ended the press; a timer started then would have
    // no press left to stop it.
    if (pressed_ != ScrollPart::None) SetTimer(window_, kTimerId, kFirstDelay);
    return true;
}

void ScrollBarTracker::step() {
    const ScrollBarLayout layout = Layout();
    const ScrollRange range = Range();
    // A page press stops once the thumb has come to the mouse.
    if (layout.PartAt(mouse_) != pressed_) return;
    // A range without a page step moves by its page, and by at least 1, so a track press can't
    // stand still for lack of a step.
    const int page = std::max(1, range.PageStep > 0 ? range.PageStep : range.Page);
    switch (pressed_) {
    case ScrollPart::LessArrow: Scroll(scLineUp, range.Clamp(static_cast<long long>(range.Position) - range.Line)); break;
    case ScrollPart::MoreArrow: Scroll(scLineDown, range.Clamp(static_cast<long long>(range.Position) + range.Line)); break;
    case ScrollPart::LessTrack: Scroll(scPageUp, range.Clamp(static_cast<long long>(range.Position) - page)); break;
    case ScrollPart::MoreTrack: Scroll(scPageDown, range.Clamp(static_cast<long long>(range.Position) + page)); break;
    default: break;
    }
}

void ScrollBarTracker::Move(TPoint P) {
    // Recorded for every part, since step() compares it with the pressed one on each timer tick.
    mouse_ = P;
    if (pressed_ != ScrollPart::Thumb) return;
    const ScrollBarLayout layout = Layout();
    const ScrollRange range = Range();
    const int offset = (layout.Vertical ? P.Y - layout.Track.Top : P.X - layout.Track.Left) - grab_;
    const int position = ScrollPositionForThumb(layout, range, offset);
    dragged_ = true;
    Scroll(scTrack, position);
}

void ScrollBarTracker::Timer() {
    if (pressed_ == ScrollPart::None || pressed_ == ScrollPart::Thumb) return;
    // Setting the same timer id replaces the first, longer wait with the repeat interval. It comes
    // before step() so that a Cancel from the callback also kills this timer.
    SetTimer(window_, kTimerId, kRepeat);
    step();
}

void ScrollBarTracker::Release() {
    if (pressed_ == ScrollPart::None) return;
    const ScrollPart was = pressed_;
    // The press ends before the callbacks run, so a handler finds the capture released. A drag
    // then reports scPosition and scEndScroll; a click on the thumb without a move reports only
    // scEndScroll.
    Cancel();
    const ScrollRange range = Range();
    if (was == ScrollPart::Thumb && dragged_) Scroll(scPosition, range.Clamp(range.Position));
    Scroll(scEndScroll, range.Clamp(range.Position));
}

void ScrollBarTracker::Cancel() {
    if (pressed_ == ScrollPart::None) return;
    // Cleared first because ReleaseCapture sends WM_CAPTURECHANGED before it returns; a nested
    // Cancel then stops at the check above.
    pressed_ = ScrollPart::None;
    if (window_) {
        KillTimer(window_, kTimerId);
        // Another window may hold the capture by now, and it must keep it.
        if (GetCapture() == window_) ReleaseCapture();
    }
}

} // namespace vb
