#pragma once
// TCanvas: drawing with a font, a brush and a pen on a device context.
//
// A canvas does not own the DC it draws on unless a derived class makes it (a bitmap's canvas).
// Its tools are selected into the DC when drawing needs them (reading Handle() selects all
// three), and taken out again when a tool changes, when the canvas gets another DC and when it
// is freed, so every tool's handle can be deleted afterwards.
//
// Brush realisation sets the DC's background: a solid brush makes it OPAQUE in the brush's
// colour, a clear brush makes it TRANSPARENT. Font realisation sets the text colour to the
// font's colour.
#include "platform/core/Closure.h"
#include "platform/core/Object.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GraphicsObjects.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace vb {

class TBitmap;
using TCopyMode = DWORD;

class TCanvas : public TPersistent {
    VB_CLASS(TCanvas, TPersistent)
public:
    TCanvas();
    ~TCanvas() override;

    // The DC, with font, brush and pen selected. A canvas without DC asks CreateHandle for one;
    // a plain canvas raises EInvalidOperation "Canvas does not allow drawing" then.
    HDC Handle();
    // Takes the tools out of the current DC (if any) and draws on dc from now on; 0 detaches.
    void SetHandle(HDC dc);
    bool HandleAllocated() const { return handle_ != 0; }

    TFont* Font() { return font_.get(); }
    TBrush* Brush() { return brush_.get(); }
    TPen* Pen() { return pen_.get(); }
    // Copy the attributes into the canvas's own tools (the objects are never replaced).
    void SetFont(TFont* value) { font_->Assign(value); }
    void SetBrush(TBrush* value) { brush_->Assign(value); }
    void SetPen(TPen* value) { pen_->Assign(value); }

    TCopyMode CopyMode() const { return copyMode_; }
    void SetCopyMode(TCopyMode value) { copyMode_ = value; }

    TPoint PenPos();
    void SetPenPos(TPoint value) { MoveTo(value.X, value.Y); }
    void MoveTo(int x, int y);
    // Draws with the pen from the pen position to (x, y), without the end point.
    void LineTo(int x, int y);
    void Polyline(std::span<const TPoint> points);
    void Polygon(std::span<const TPoint> points);
    void Rectangle(int x1, int y1, int x2, int y2);
    void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
    void RoundRect(int x1, int y1, int x2, int y2, int x3, int y3);
    void Ellipse(int x1, int y1, int x2, int y2);
    void Ellipse(const TRect& r) { Ellipse(r.Left, r.Top, r.Right, r.Bottom); }

    // Fills with the brush.
    void FillRect(const TRect& r);
    // A one-pixel frame along the inside of r in the brush.
    void FrameRect(const TRect& r);
    void DrawFocusRect(const TRect& r);

    TColor Pixel(int x, int y);
    void SetPixel(int x, int y, TColor color);

    // Places the bitmap's top-left corner at (x, y). A Transparent bitmap leaves its
    // transparent colour out. Both clip to the canvas.
    void Draw(int x, int y, TBitmap* graphic);
    // Scales the bitmap to the rectangle (nearest neighbour), honouring transparency likewise.
    void StretchDraw(const TRect& rect, TBitmap* graphic);
    // Copies the source rectangle of another canvas to dest (scaled when the sizes differ) with
    // CopyMode. Only the part of source that lies inside the source canvas's surface is
    // transferred; destination pixels whose source lies outside keep their colour.
    void CopyRect(const TRect& dest, TCanvas* canvas, const TRect& source);

    // Text in the font, with the brush's background (none for a clear brush).
    void TextOut(int x, int y, std::string_view text);
    // Text at (x, y), clipped to rect; a solid brush fills rect first.
    void TextRect(const TRect& rect, int x, int y, std::string_view text);
    TSize TextExtent(std::string_view text);
    int TextWidth(std::string_view text) { return TextExtent(text).cx; }
    int TextHeight(std::string_view text) { return TextExtent(text).cy; }

    // What can be drawn on, in logical coordinates.
    TRect ClipRect();

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

protected:
    // The DC as it is, without selecting the tools.
    HDC RawHandle() const { return handle_; }
    // Called when a DC is needed and none is set; derived canvases make one here.
    virtual void CreateHandle();
    // Raised around every drawing call.
    virtual void Changing();
    virtual void Changed();

private:
    enum StateBit : unsigned { kFontValid = 1, kPenValid = 2, kBrushValid = 4 };
    HDC require(unsigned bits);
    void deselectHandles();
    void fontChanged(TObject*);
    void penChanged(TObject*);
    void brushChanged(TObject*);

    HDC handle_ = 0;
    unsigned state_ = 0;
    // The system colours the selected tools were resolved with (SystemColorsGeneration).
    std::uint32_t colorsGeneration_ = 0;
    TCopyMode copyMode_ = SRCCOPY;
    std::unique_ptr<TFont> font_;
    std::unique_ptr<TBrush> brush_;
    std::unique_ptr<TPen> pen_;
};

} // namespace vb
