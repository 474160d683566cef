/*
 * Draws bevel lines and frames, simple geometric figures, and a box whose content comes from an
 * event handler, and registers the stored properties of these controls and of the brush and pen.
 * The setters for shape and style ignore an unchanged value and otherwise call Invalidate, so
 * drawing takes place in Paint, which works from the current fields and size. TShape owns its
 * brush and pen, listens to their OnChange, and copies both to the canvas each time it paints.
 * RegisterShapeClasses ties the property names to the getters and setters, with the enum names
 * taken from the small functions above it.
 */
#include "platform/forms/Shapes.h"

#include "platform/forms/private/FrameworkClasses.h"
#include "platform/forms/Properties.h"
#include "platform/gdi/Canvas.h"

#include <algorithm>

namespace vb {

// ---- TBevel --------------------------------------------------------------------------------------

TBevel::TBevel(TComponent* AOwner) : TGraphicControl(AOwner) { SetBounds(0, 0, 50, 50); }
TBevel::~TBevel() { Destroying(); }

void TBevel::SetShape(TBevelShape Value) {
    if (shape_ == Value) return;
    shape_ = Value;
    Invalidate();
}

void TBevel::SetStyle(TBevelStyle Value) {
    if (style_ == Value) return;
    style_ = Value;
    Invalidate();
}

void TBevel::Paint() {
    TCanvas* canvas = Canvas();
    const int w = Width(), h = Height();
    // Lowered: shadow at the top and left, light at the bottom and right; raised the other way.
    const TColor first = style_ == bsLowered ? clBtnShadow : clBtnHighlight;
    // The two colours swap with the style, so the drawing below needs no separate case for raised
    // bevels.
    const TColor second = style_ == bsLowered ? clBtnHighlight : clBtnShadow;
    canvas->Pen()->SetWidth(1);
    canvas->Pen()->SetStyle(psSolid);
    // As in GDI, a line leaves out its end point, so callers pass an end one pixel beyond the last
    // one they want: from 0 to w covers the pixels 0 to w - 1.
    auto line = [&](TColor AColor, int X1, int Y1, int X2, int Y2) {
        canvas->Pen()->SetColor(AColor);
        canvas->MoveTo(X1, Y1);
        canvas->LineTo(X2, Y2);
    };
    // R and B are exclusive. The four lines run clockwise from the bottom left, each starting on
    // the corner the one before left out. The last line ends at L - 1 so that it covers column L,
    // and there it paints over the first line's starting pixel: the bottom left corner gets the
    // BottomRight colour.
    auto box = [&](TColor TopLeft, TColor BottomRight, int L, int T, int R, int B) {
        line(TopLeft, L, B - 1, L, T);
        line(TopLeft, L, T, R - 1, T);
        line(BottomRight, R - 1, T, R - 1, B - 1);
        line(BottomRight, R - 1, B - 1, L - 1, B - 1);
    };
    switch (shape_) {
    case bsBox: box(first, second, 0, 0, w, h); break;
    case bsFrame:
        // Two rings, one pixel apart: the etched (or bumped) frame.
        box(first, first, 0, 0, w - 1, h - 1);
        // At a width of 50 the first ring spans columns 0 to 48 and this one 1 to 49. It is drawn
        // second, so its colour wins where the rings cross.
        box(second, second, 1, 1, w, h);
        break;
    case bsTopLine:
        line(first, 0, 0, w, 0);
        line(second, 0, 1, w, 1);
        break;
    // The same pair of lines as at the top, placed in the last two rows, h - 2 and h - 1, so that
    // both stay inside the control.
    case bsBottomLine:
        line(first, 0, h - 2, w, h - 2);
        line(second, 0, h - 1, w, h - 1);
        break;
    case bsLeftLine:
        line(first, 0, 0, 0, h);
        line(second, 1, 0, 1, h);
        break;
    case bsRightLine:
        line(first, w - 2, 0, w - 2, h);
        line(second, w - 1, 0, w - 1, h);
        break;
    // Takes up room in the layout but draws nothing.
    case bsSpacer: break;
    }
}

// ---- TShape --------------------------------------------------------------------------------------

TShape::TShape(TComponent* AOwner)
    : TGraphicControl(AOwner), brush_(std::make_unique<TBrush>()), pen_(std::make_unique<TPen>()) {
    // Code can change the brush or pen directly, without going through a setter of TShape;
    // OnChange is how the control learns of it.
    brush_->OnChange = TNotifyEvent::Bind<&TShape::toolChanged>(this);
    pen_->OnChange = TNotifyEvent::Bind<&TShape::toolChanged>(this);
    SetBounds(0, 0, 65, 65);
}

TShape::~TShape() { Destroying(); }

void TShape::SetShape(TShapeType Value) {
    if (shape_ == Value) return;
    shape_ = Value;
    Invalidate();
}

// The rectangle the figure is drawn in, in the control's own coordinates. Half the pen's width is
// taken off each side, rounded down: a pen of 1 takes nothing, a pen of 5 takes 2.
TRect TShape::FigureRect() const {
    // The pen's width stays inside the control.
    const int inset = pen_->Width() / 2;
    TRect r{inset, inset, Width() - inset, Height() - inset};
    if (pen_->Width() == 0) r = {0, 0, Width(), Height()};
    if (shape_ == stSquare || shape_ == stRoundSquare || shape_ == stCircle) {
        // The square and circle shapes use the shorter side and are centred along the longer one:
        // a 65 by 41 control with a pen of 1 gives a side of 41 and a left edge of (65 - 41) / 2 =
        // 12, so the figure runs from 12 to 53.
        const int side = std::min(r.Width(), r.Height());
        const int left = r.Left + (r.Width() - side) / 2, top = r.Top + (r.Height() - side) / 2;
        r = {left, top, left + side, top + side};
    }
    return r;
}

void TShape::Paint() {
    TCanvas* canvas = Canvas();
    // The canvas gets the settings of the shape's own pen and brush, which remain the ones that
    // properties read and change.
    canvas->Pen()->Assign(pen_.get());
    canvas->Brush()->Assign(brush_.get());
    const TRect r = FigureRect();
    // The figures' right and bottom edges are exclusive; the pen runs along the inside.
    const int right = r.Right + (pen_->Width() == 0 ? 1 : 0), bottom = r.Bottom + (pen_->Width() == 0 ? 1 : 0);
    // The rounding grows with the figure: a shorter side of 65 gives 65 / 4 = 16, used in both
    // directions.
    const int corner = std::min(r.Width(), r.Height()) / 4;
    switch (shape_) {
    case stRectangle:
    // Shares the call with stRectangle, because FigureRect has already made the sides equal; the
    // round square and the circle rely on this too.
    case stSquare: canvas->Rectangle(r.Left, r.Top, right, bottom); break;
    case stRoundRect:
    case stRoundSquare: canvas->RoundRect(r.Left, r.Top, right, bottom, corner, corner); break;
    case stEllipse:
    case stCircle: canvas->Ellipse(r.Left, r.Top, right, bottom); break;
    }
}

// ---- TPaintBox -----------------------------------------------------------------------------------

TPaintBox::TPaintBox(TComponent* AOwner) : TGraphicControl(AOwner) { SetBounds(0, 0, 105, 105); }
TPaintBox::~TPaintBox() { Destroying(); }

void TPaintBox::Paint() {
    // The font and brush colour are set before the event, so the handler starts with the control's
    // own settings. The control draws nothing itself, and without a handler it stays empty.
    Canvas()->SetFont(Font());
    Canvas()->Brush()->SetColor(Color());
    if (onPaint_) onPaint_(this);
}

// ---- Stored properties ---------------------------------------------------------------------------

namespace {
// The table is a local static, built on the first call and kept from then on, so the returned
// reference stays valid. The names must follow the order of the enum values; the functions below
// work the same way.
const TEnumInfo& bevelShapeType() {
    static const TEnumInfo info{"TBevelShape", {"bsBox", "bsFrame", "bsTopLine", "bsBottomLine", "bsLeftLine",
                                                "bsRightLine", "bsSpacer"}};
    return info;
}
const TEnumInfo& bevelStyleType() {
    static const TEnumInfo info{"TBevelStyle", {"bsLowered", "bsRaised"}};
    return info;
}
const TEnumInfo& shapeTypeType() {
    static const TEnumInfo info{"TShapeType", {"stRectangle", "stSquare", "stRoundRect", "stRoundSquare", "stEllipse", "stCircle"}};
    return info;
}
const TEnumInfo& brushStyleType() {
    static const TEnumInfo info{"TBrushStyle", {"bsSolid", "bsClear"}};
    return info;
}
const TEnumInfo& penStyleType() {
    static const TEnumInfo info{"TPenStyle", {"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear", "psInsideFrame"}};
    return info;
}
} // namespace

void RegisterShapeClasses(TClassRegistry& R) {
    // TBrush and TPen are registered here as well, because TShape stores its Brush and Pen as
    // objects with properties of their own.
    R.Register<TBrush, TGraphicsObject>()
        .Color("Color", &TBrush::Color, &TBrush::SetColor).Default(clWhite)
        .Enumeration("Style", brushStyleType(), &TBrush::Style, &TBrush::SetStyle).Default(bsSolid);
    // A Width of 0 is allowed, and TShape::Paint treats it separately by extending the figure one
    // pixel to the right and bottom.
    R.Register<TPen, TGraphicsObject>()
        .Color("Color", &TPen::Color, &TPen::SetColor).Default(clBlack)
        .Enumeration("Style", penStyleType(), &TPen::Style, &TPen::SetStyle).Default(psSolid)
        .Integer("Width", &TPen::Width, &TPen::SetWidth).Default(1).Range(0, 1000);
    R.Register<TBevel, TGraphicControl>()
        .Enumeration("Shape", bevelShapeType(), &TBevel::Shape, &TBevel::SetShape).Default(bsBox)
        .Enumeration("Style", bevelStyleType(), &TBevel::Style, &TBevel::SetStyle).Default(bsLowered);
    R.Register<TShape, TGraphicControl>()
        .Object("Brush", &TShape::Brush, &TShape::SetBrush)
        .Object("Pen", &TShape::Pen, &TShape::SetPen)
        .Enumeration("Shape", shapeTypeType(), &TShape::Shape, &TShape::SetShape).Default(stRectangle);
    // The event is the one property registered here for TPaintBox itself, as its drawing comes
    // from the handler.
    R.Register<TPaintBox, TGraphicControl>().Event("OnPaint", &TPaintBox::OnPaint, &TPaintBox::SetOnPaint);
}

} // namespace vb
