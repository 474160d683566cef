#pragma once
// Controls without a window that only paint: TBevel (a framed or lined 3D edge), TShape (a
// figure in its Pen and Brush) and TPaintBox (painted by its OnPaint on its Canvas). All paint
// in the system colours, as the other controls do.
#include "platform/forms/Control.h"

#include <memory>

namespace vb {

enum TBevelShape : int { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
enum TBevelStyle : int { bsLowered, bsRaised };

// A 3D edge: a box of light and shadow lines (sunken with bsLowered), a frame of two rings, or a
// line along one side. bsSpacer paints nothing.
class TBevel : public TGraphicControl {
    VB_CLASS(TBevel, TGraphicControl)
public:
    explicit TBevel(TComponent* AOwner);
    ~TBevel() override;
    TBevelShape Shape() const { return shape_; }
    void SetShape(TBevelShape Value);
    TBevelStyle Style() const { return style_; }
    void SetStyle(TBevelStyle Value);

protected:
    void Paint() override;

private:
    TBevelShape shape_ = bsBox;
    TBevelStyle style_ = bsLowered;
};

enum TShapeType : int { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };

// A figure filled with Brush and outlined with Pen; the square and circle kinds are centred in
// the control, as large as its shorter side.
class TShape : public TGraphicControl {
    VB_CLASS(TShape, TGraphicControl)
public:
    explicit TShape(TComponent* AOwner);
    ~TShape() override;
    TShapeType Shape() const { return shape_; }
    void SetShape(TShapeType Value);
    TBrush* Brush() { return brush_.get(); }
    void SetBrush(TBrush* Value) { brush_->Assign(Value); }
    TPen* Pen() { return pen_.get(); }
    void SetPen(TPen* Value) { pen_->Assign(Value); }
    // The rectangle the figure is drawn in, client coordinates.
    TRect FigureRect() const;

protected:
    void Paint() override;

private:
    void toolChanged(TObject*) { Invalidate(); }
    TShapeType shape_ = stRectangle;
    std::unique_ptr<TBrush> brush_;
    std::unique_ptr<TPen> pen_;
};

// A place a program paints on: OnPaint draws on Canvas whenever the box is painted.
class TPaintBox : public TGraphicControl {
    VB_CLASS(TPaintBox, TGraphicControl)
public:
    explicit TPaintBox(TComponent* AOwner);
    ~TPaintBox() override;
    const TNotifyEvent& OnPaint() const { return onPaint_; }
    void SetOnPaint(TNotifyEvent Value) { onPaint_ = std::move(Value); }

protected:
    void Paint() override;

private:
    TNotifyEvent onPaint_;
};

} // namespace vb
