#pragma once
// TScrollBox: a windowed container whose children may lie beyond its edges; scroll bars along the
// right and the bottom bring them into view, moving the children. With AutoScroll (the default)
// each bar shows while the children (with the bar's Margin) reach past the box's client area, or
// while its Range is larger; without it a bar shows its Range only. BorderStyle bsSingle gives a
// sunken edge. The wheel scrolls the vertical bar by three increments a notch.
#include "platform/forms/Control.h"
#include "platform/forms/ScrollBarParts.h"

#include <memory>

namespace vb {

enum TBorderStyle : int { bsNoBorder = 0, bsSingleBorder = 1 };
enum TScrollBarStyle : int { ssRegular, ssFlat, ssHotTrack };

class TScrollBox;

// One scroll bar of a scroll box, stored as HorzScrollBar or VertScrollBar.
class TControlScrollBar : public TPersistent {
    VB_CLASS(TControlScrollBar, TPersistent)
public:
    TControlScrollBar(TScrollBox* Box, bool Vertical) : box_(Box), vertical_(Vertical) {}
    // The scrolled extent in pixels (with AutoScroll the children's extent when that is larger).
    int Range() const { return range_; }
    void SetRange(int Value);
    // Pixels scrolled; setting it moves the children.
    int Position() const { return position_; }
    void SetPosition(int Value);
    int Increment() const { return increment_; }
    void SetIncrement(int Value) { increment_ = std::max(1, Value); }
    bool Visible() const { return visible_; }
    void SetVisible(bool Value);
    int Margin() const { return margin_; }
    void SetMargin(int Value) { margin_ = std::max(0, Value); }
    // Stored as read; the bar scrolls as the thumb moves whatever they say.
    bool Tracking() const { return tracking_; }
    void SetTracking(bool Value) { tracking_ = Value; }
    bool Smooth() const { return smooth_; }
    void SetSmooth(bool Value) { smooth_ = Value; }
    TScrollBarStyle Style() const { return style_; }
    void SetStyle(TScrollBarStyle Value) { style_ = Value; }
    // Whether the bar shows now, and the extent it scrolls.
    bool IsScrollBarVisible() const { return shown_; }
    int ScrollRange() const;
    void Assign(TPersistent* Source) override;

private:
    friend class TScrollBox;
    TScrollBox* box_;
    bool vertical_;
    int range_ = 0, position_ = 0, increment_ = 8, margin_ = 0;
    bool visible_ = true, tracking_ = false, smooth_ = false;
    TScrollBarStyle style_ = ssRegular;
    bool shown_ = false;
};

class TScrollBox : public TCustomControl {
    VB_CLASS(TScrollBox, TCustomControl)
public:
    explicit TScrollBox(TComponent* AOwner);
    ~TScrollBox() override;

    TControlScrollBar* HorzScrollBar() { return horz_.get(); }
    void SetHorzScrollBar(TControlScrollBar* Value) { horz_->Assign(Value); }
    TControlScrollBar* VertScrollBar() { return vert_.get(); }
    void SetVertScrollBar(TControlScrollBar* Value) { vert_->Assign(Value); }
    bool AutoScroll() const { return autoScroll_; }
    void SetAutoScroll(bool Value);
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle Value);

    // Moves the children by (DeltaX, DeltaY).
    void ScrollBy(int DeltaX, int DeltaY);
    // Scrolls so that the child is in view.
    void ScrollInView(TControl* Control);
    // Shows, hides and sizes the bars for the children as they are now.
    void UpdateScrollBars();
    // The client area without the bars (and without the edge, which is outside it).
    TRect ClientRect() const override;
    // The bars' windows (0 while hidden), and their parts in the bar windows' coordinates.
    HWND ScrollBarHandle(bool Vertical) const;
    ScrollBarLayout ScrollBarParts(bool Vertical) const;
    void Loaded() override;

protected:
    void CreateParams(DWORD& Style, DWORD& ExStyle) override;
    void CreateWnd() override;
    LRESULT WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) override;
    void Paint() override;

private:
    friend class TControlScrollBar;
    struct Bar;
    // The children's extent, scroll offset included.
    int contentExtent(bool Vertical) const;
    void scrollTo(bool Vertical, int Position);
    ScrollRange range(bool Vertical) const;

    std::unique_ptr<TControlScrollBar> horz_;
    std::unique_ptr<TControlScrollBar> vert_;
    std::unique_ptr<Bar> horzBar_;
    std::unique_ptr<Bar> vertBar_;
    bool autoScroll_ = true;
    TBorderStyle borderStyle_ = bsSingleBorder;
    bool updating_ = false;
};

} // namespace vb
