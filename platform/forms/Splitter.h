#pragma once
// TSplitter: a bar without a window between aligned controls that resizes the control it is
// aligned against (its neighbour: the sibling with the same Align on the side it faces) when it is
// dragged. The neighbour keeps at least MinSize, and so does the room on the other side; with
// AutoSnap a drag below half of MinSize snaps the neighbour to nothing. ResizeStyle: rsUpdate
// resizes as the mouse moves; rsLine and rsPattern show a dark line (or a dither of black and
// white) where the splitter will be and resize on release; rsNone resizes on release.
// OnCanResize may change or refuse a new size; OnMoved follows each resize.
#include "platform/forms/Control.h"

namespace vb {

enum TResizeStyle : int { rsNone, rsLine, rsUpdate, rsPattern };

using TCanResizeEvent = TMethod<void(TObject* Sender, int& NewSize, bool& Accept)>;

class TSplitter : public TGraphicControl {
    VB_CLASS(TSplitter, TGraphicControl)
public:
    explicit TSplitter(TComponent* AOwner);
    ~TSplitter() override;

    bool AutoSnap() const { return autoSnap_; }
    void SetAutoSnap(bool Value) { autoSnap_ = Value; }
    bool Beveled() const { return beveled_; }
    void SetBeveled(bool Value);
    int MinSize() const { return minSize_; }
    void SetMinSize(int Value) { minSize_ = std::max(0, Value); }
    TResizeStyle ResizeStyle() const { return resizeStyle_; }
    void SetResizeStyle(TResizeStyle Value) { resizeStyle_ = Value; }
    const TCanResizeEvent& OnCanResize() const { return onCanResize_; }
    void SetOnCanResize(TCanResizeEvent Value) { onCanResize_ = std::move(Value); }
    const TNotifyEvent& OnMoved() const { return onMoved_; }
    void SetOnMoved(TNotifyEvent Value) { onMoved_ = std::move(Value); }

    // The control a drag resizes, or nil.
    TControl* Neighbour() const;
    // While a drag with a line shows: where the line is, in the parent's client coordinates.
    bool Dragging() const { return dragging_; }
    TRect LineRect() const { return line_; }

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, std::uint8_t Shift, int X, int Y) override;
    void MouseMove(std::uint8_t Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, std::uint8_t Shift, int X, int Y) override;

private:
    bool across() const { return Align() == alLeft || Align() == alRight; }
    int sizeOf(const TControl* C) const { return across() ? C->Width() : C->Height(); }
    int newSizeAt(int X, int Y);
    void apply(int Size);
    TRect lineFor(int Size) const;
    void showLine(const TRect& R);
    void paintLine(HDC DC, HWND Window);
    void hideLine();

    bool autoSnap_ = true;
    bool beveled_ = false;
    int minSize_ = 30;
    TResizeStyle resizeStyle_ = rsPattern;
    bool dragging_ = false;
    TControl* neighbour_ = nullptr;
    int grab_ = 0;      // where the press was, in the parent's coordinates along the drag
    int startSize_ = 0;
    int maxSize_ = 0;
    int newSize_ = 0;
    TRect line_{0, 0, 0, 0};
    HWND lineWindow_ = 0; // shows the line during a drag
    TCanResizeEvent onCanResize_;
    TNotifyEvent onMoved_;
};

} // namespace vb
