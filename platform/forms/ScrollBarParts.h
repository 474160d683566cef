#pragma once
// The parts of a scroll bar (its two arrow buttons, the track and the
// thumb), laid out once from a range, painted in the classic look, and the mouse on them. The
// scroll-bar control and the controls with scroll bars of their own (memos, scroll boxes) share it.
#include "platform/gdi/Gdi.h"
#include "platform/graphics/Geometry.h"
#include "platform/windows/Messages.h"

#include <functional>

namespace vb {

// What a scroll bar shows: positions from Min to Max of which Page are in view at once (0: a
// plain bar whose thumb is square). The position runs from Min to Last().
struct ScrollRange {
    int Min = 0;
    int Max = 100;
    int Page = 0;
    int Position = 0;
    int Line = 1;     // what an arrow moves
    int PageStep = 0; // what a press on the track moves (0: Page, at least 1)
    int Last() const;
    // Position within Min and Last.
    int Clamp(long long Value) const;
};

enum class ScrollPart { None, LessArrow, MoreArrow, LessTrack, MoreTrack, Thumb };

// How a user action moved the position (the platform's scroll codes).
enum TScrollCode : int { scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom, scEndScroll };

struct ScrollBarLayout {
    bool Vertical = true;
    TRect Bar, Less, More, Track, Thumb; // Thumb is empty while the range has nothing to scroll
    ScrollPart PartAt(TPoint P) const;
};

ScrollBarLayout LayOutScrollBar(const TRect& Bar, bool Vertical, const ScrollRange& Range);
// The position that puts the thumb's leading edge at Offset pixels into the track.
int ScrollPositionForThumb(const ScrollBarLayout& Layout, const ScrollRange& Range, int Offset);
// Arrows, a dithered track (the pressed part of it dark) and a raised thumb; the arrows are
// grey where the position cannot go further.
void PaintScrollBar(HDC DC, const ScrollBarLayout& Layout, const ScrollRange& Range, ScrollPart Pressed, bool Enabled);

// The mouse on a scroll bar. A press on an arrow steps a line, on the track a page (both repeat
// while held, after a delay, on the window's timer), on the thumb starts a drag that follows the
// mouse (scTrack) and ends with scPosition; every release ends with scEndScroll. The owner keeps
// the range and the layout and tells the tracker its window's messages.
class ScrollBarTracker {
public:
    static constexpr UINT_PTR kTimerId = 0x5C01;
    static constexpr UINT kFirstDelay = 400; // milliseconds before a held press repeats
    static constexpr UINT kRepeat = 50;

    // Asked for the layout and range as they are now; told of each move (code, new position).
    std::function<ScrollBarLayout()> Layout;
    std::function<ScrollRange()> Range;
    std::function<void(TScrollCode Code, int Position)> Scroll;

    ScrollPart Pressed() const { return pressed_; }
    bool Tracking() const { return pressed_ != ScrollPart::None; }
    // A press at P (client coordinates of Window): true when it was on the bar.
    bool Press(HWND Window, TPoint P);
    void Move(TPoint P);
    void Release();
    // WM_TIMER with kTimerId: the held press repeats while the mouse is still on its part.
    void Timer();
    // The mouse was taken away (capture lost): the press ends without a release's scroll.
    void Cancel();

private:
    void step();
    HWND window_ = 0;
    ScrollPart pressed_ = ScrollPart::None;
    TPoint mouse_{0, 0};
    int grab_ = 0; // where in the thumb the drag took it
    bool dragged_ = false;
};

} // namespace vb
