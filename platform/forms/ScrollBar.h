#pragma once
// TScrollBar: a bar across (sbHorizontal) or upright (sbVertical) whose thumb shows Position
// between Min and Max; PageSize is the part in view at once (0: a square thumb), and the position
// goes no further than Max - PageSize + 1. The arrows move by SmallChange, a press on the track
// by LargeChange (both repeat while held), the thumb follows a drag. Keys: the arrows move by
// SmallChange, Page Up and Page Down by LargeChange, Home and End to the ends.
//
// Each move by the user raises OnScroll with its scroll code and the new position, which the
// handler may change; then the position is set. OnChange follows every change of Position, made
// by the user or by the program (not while the bar is read from a form file).
#include "platform/forms/Control.h"
#include "platform/forms/ScrollBarParts.h"

namespace vb {

enum TScrollBarKind : int { sbHorizontal, sbVertical };

using TScrollEvent = TMethod<void(TObject* Sender, TScrollCode ScrollCode, int& ScrollPos)>;

class TScrollBar : public TCustomControl {
    VB_CLASS(TScrollBar, TCustomControl)
public:
    explicit TScrollBar(TComponent* AOwner);
    ~TScrollBar() override;

    // Changing the kind turns the bar: width and height swap (not while read from a file).
    TScrollBarKind Kind() const { return kind_; }
    void SetKind(TScrollBarKind Value);
    int Min() const { return min_; }
    int Max() const { return max_; }
    // A Min above Max moves Max along (and the other way); the position stays in the range.
    void SetMin(int Value);
    void SetMax(int Value);
    int Position() const { return position_; }
    void SetPosition(int Value);
    void SetParams(int APosition, int AMin, int AMax);
    int PageSize() const { return pageSize_; }
    void SetPageSize(int Value);
    int SmallChange() const { return smallChange_; }
    void SetSmallChange(int Value) { smallChange_ = std::max(1, Value); }
    int LargeChange() const { return largeChange_; }
    void SetLargeChange(int Value) { largeChange_ = std::max(1, Value); }
    const TNotifyEvent& OnChange() const { return onChange_; }
    void SetOnChange(TNotifyEvent Value) { onChange_ = std::move(Value); }
    const TScrollEvent& OnScroll() const { return onScroll_; }
    void SetOnScroll(TScrollEvent Value) { onScroll_ = std::move(Value); }

    // The arrows, the track and the thumb as they are now, client coordinates.
    ScrollBarLayout Layout() const;
    unsigned WantKeys() const override { return wkArrows; }
    void Loaded() override;

protected:
    void Paint() override;
    LRESULT WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) override;
    void KeyDown(UINT Key, std::uint8_t Shift) override;
    void KeyUp(UINT Key, std::uint8_t Shift) override;

private:
    ScrollRange range() const;
    // A move by the user: OnScroll may change where it goes.
    void userScroll(TScrollCode Code, int Position);

    TScrollBarKind kind_ = sbHorizontal;
    int min_ = 0, max_ = 100, position_ = 0, pageSize_ = 0;
    int smallChange_ = 1, largeChange_ = 1;
    bool keyScrolling_ = false;
    ScrollBarTracker tracker_;
    TNotifyEvent onChange_;
    TScrollEvent onScroll_;
};

} // namespace vb
