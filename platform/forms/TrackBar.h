#pragma once
// TTrackBar: a slider whose thumb runs along a sunken channel from Min to Max, across
// (trHorizontal) or upright (trVertical, Min at the top), with a tick every Frequency positions
// (TickStyle tsAuto; tsManual: at the ends only; tsNone: none) on the side TickMarks names. A
// selection range (SelStart to SelEnd) shows in the channel in the selection colour.
//
// Keys: Left/Up go back by LineSize, Right/Down on, Page Up/Page Down by PageSize, Home and End
// to the ends. The mouse drags the thumb (the position follows the nearest place); a press on the
// channel beside it moves it by PageSize towards the mouse, repeating while held. OnChange follows
// every change of Position.
#include "platform/forms/Control.h"

namespace vb {

enum TTrackBarOrientation : int { trHorizontal, trVertical };
enum TTickMark : int { tmBottomRight, tmTopLeft, tmBoth };
enum TTickStyle : int { tsNone, tsAuto, tsManual };

class TTrackBar : public TCustomControl {
    VB_CLASS(TTrackBar, TCustomControl)
public:
    explicit TTrackBar(TComponent* AOwner);
    ~TTrackBar() override;

    int Min() const { return min_; }
    int Max() const { return max_; }
    // A Min above Max moves Max along (and the other way); the position stays in the range.
    void SetMin(int Value);
    void SetMax(int Value);
    int Position() const { return position_; }
    void SetPosition(int Value);
    int Frequency() const { return frequency_; }
    void SetFrequency(int Value);
    int LineSize() const { return lineSize_; }
    void SetLineSize(int Value) { lineSize_ = std::max(1, Value); }
    int PageSize() const { return pageSize_; }
    void SetPageSize(int Value) { pageSize_ = std::max(1, Value); }
    // Changing the orientation turns the bar: width and height swap (not while read from a file).
    TTrackBarOrientation Orientation() const { return orientation_; }
    void SetOrientation(TTrackBarOrientation Value);
    TTickMark TickMarks() const { return tickMarks_; }
    void SetTickMarks(TTickMark Value);
    TTickStyle TickStyle() const { return tickStyle_; }
    void SetTickStyle(TTickStyle Value);
    int SelStart() const { return selStart_; }
    void SetSelStart(int Value);
    int SelEnd() const { return selEnd_; }
    void SetSelEnd(int Value);
    // The thumb's size across the channel; along it the thumb is half as long, plus one.
    int ThumbLength() const { return thumbLength_; }
    void SetThumbLength(int Value);
    bool SliderVisible() const { return sliderVisible_; }
    void SetSliderVisible(bool Value);
    const TNotifyEvent& OnChange() const { return onChange_; }
    void SetOnChange(TNotifyEvent Value) { onChange_ = std::move(Value); }

    // The channel, the thumb, and where the tick of a position is along the channel (client
    // coordinates).
    TRect ChannelRect() const;
    TRect ThumbRect() const;
    int PositionToPixel(int Position) const;
    // The position nearest to a pixel along the channel.
    int PixelToPosition(int Pixel) const;
    // The positions that have ticks, in order.
    std::vector<int> TickPositions() const;

    unsigned WantKeys() const override { return wkArrows; }
    void Loaded() override;

protected:
    void Paint() override;
    LRESULT WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) override;
    void KeyDown(UINT Key, std::uint8_t Shift) override;

private:
    bool vertical() const { return orientation_ == trVertical; }
    int along(TPoint P) const { return vertical() ? P.Y : P.X; }
    void pageTowards(int APixel);

    int min_ = 0, max_ = 10, position_ = 0, frequency_ = 1;
    int lineSize_ = 1, pageSize_ = 2;
    int selStart_ = 0, selEnd_ = 0;
    int thumbLength_ = 20;
    bool sliderVisible_ = true;
    TTrackBarOrientation orientation_ = trHorizontal;
    TTickMark tickMarks_ = tmBottomRight;
    TTickStyle tickStyle_ = tsAuto;
    bool dragging_ = false;
    int grab_ = 0;         // where in the thumb the drag took it, along the channel
    bool paging_ = false;  // a press on the channel repeats towards the mouse
    int pagePixel_ = 0;
    TNotifyEvent onChange_;
};

} // namespace vb
