/*
 * Draws on a device context by selecting a font, pen and brush into it only when a call needs
 * them. Drawing calls pass through require(), which obtains the DC and selects the missing tools,
 * and then wrap the output in Changing() and Changed(). The bits in state_ record which tools are
 * selected at the moment. A change to a tool puts a stock object in its place and clears its bit,
 * so the next call that needs the tool selects it afresh. Bitmaps take another path: they are
 * copied straight to the DC's target surface.
 */
#include "platform/gdi/Canvas.h"

#include "platform/core/Exceptions.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/private/GdiTable.h"
#include "platform/graphics/ColorScheme.h"
#include "platform/graphics/Raster.h"

#include <vector>

namespace vb {

namespace gdi {
raster::Brush RasterBrush(DcObject& dc, const BrushObject* brush);
}

TCanvas::TCanvas()
    : font_(std::make_unique<TFont>()), brush_(std::make_unique<TBrush>()), pen_(std::make_unique<TPen>()) {
    // Callers edit the tools through Font(), Brush() and Pen(), so these events are how the canvas
    // learns that a selected handle is out of date.
    font_->OnChange = TNotifyEvent::Bind<&TCanvas::fontChanged>(this);
    brush_->OnChange = TNotifyEvent::Bind<&TCanvas::brushChanged>(this);
    pen_->OnChange = TNotifyEvent::Bind<&TCanvas::penChanged>(this);
}

// The body runs before the members are destroyed, so the tools are out of the DC by the time they
// go; DeleteObject refuses an object that is still selected.
TCanvas::~TCanvas() { SetHandle(0); }

// Makes nothing here, so require() still finds no DC and raises its exception.
void TCanvas::CreateHandle() {}

void TCanvas::Changing() {
    if (OnChanging) OnChanging(this);
}

void TCanvas::Changed() {
    if (OnChange) OnChange(this);
}

HDC TCanvas::Handle() { return require(kFontValid | kPenValid | kBrushValid); }

void TCanvas::SetHandle(HDC dc) {
    // Setting the same DC again keeps the selected tools and their bits.
    if (dc == handle_) return;
    if (handle_) deselectHandles();
    handle_ = dc;
    state_ = 0;
}

void TCanvas::deselectHandles() {
    // Put the stock tools back so that the canvas's own handles are free to be deleted.
    if (state_ & kFontValid) SelectObject(handle_, GetStockObject(SYSTEM_FONT));
    // Only the objects are swapped. The mixing mode, text colour and background that require() set
    // stay in the DC until it sets them again.
    if (state_ & kPenValid) SelectObject(handle_, GetStockObject(BLACK_PEN));
    if (state_ & kBrushValid) SelectObject(handle_, GetStockObject(WHITE_BRUSH));
    state_ = 0;
}

// Returns the DC with at least the tools in bits selected. Tools whose bit is already set cost
// nothing, and require(0) asks for the DC alone.
HDC TCanvas::require(unsigned bits) {
    if (!handle_) {
        CreateHandle();
        if (!handle_) throw EInvalidOperation("Canvas does not allow drawing");
    }
    // After a change of scheme the tools are selected again, so that system colours resolve anew.
    if (colorsGeneration_ != SystemColorsGeneration()) {
        colorsGeneration_ = SystemColorsGeneration();
        // Clears all three bits, but only the tools asked for are selected below; the others wait
        // for a call that needs them.
        deselectHandles();
    }
    if ((bits & kFontValid) && !(state_ & kFontValid)) {
        SelectObject(handle_, font_->Handle());
        SetTextColor(handle_, ColorToRGB(font_->Color()));
        state_ |= kFontValid;
    }
    if ((bits & kPenValid) && !(state_ & kPenValid)) {
        SelectObject(handle_, pen_->Handle());
        SetROP2(handle_, PenModeToRop2(pen_->Mode()));
        state_ |= kPenValid;
    }
    if ((bits & kBrushValid) && !(state_ & kBrushValid)) {
        SelectObject(handle_, brush_->Handle());
        const TColor c = ColorToRGB(brush_->Color());
        if (brush_->Style() == bsSolid || brush_->Bitmap()) {
            SetBkColor(handle_, c);
            SetBkMode(handle_, OPAQUE);
        } else {
            // The background becomes the complement of the brush colour: $0000FF gives $FFFF00.
            // The mask matters because ~ also sets the top bit, which would mark the value as a
            // system colour.
            SetBkColor(handle_, ~c & 0xFFFFFFu);
            SetBkMode(handle_, TRANSPARENT);
        }
        state_ |= kBrushValid;
    }
    return handle_;
}

// With the bit clear there is nothing to undo, as the next require() takes the font as it is then.
// The pen and brush handlers work the same way.
void TCanvas::fontChanged(TObject*) {
    if (state_ & kFontValid) {
        SelectObject(handle_, GetStockObject(SYSTEM_FONT));
        state_ &= ~kFontValid;
    }
}

void TCanvas::penChanged(TObject*) {
    if (state_ & kPenValid) {
        SelectObject(handle_, GetStockObject(BLACK_PEN));
        state_ &= ~kPenValid;
    }
}

void TCanvas::brushChanged(TObject*) {
    if (state_ & kBrushValid) {
        SelectObject(handle_, GetStockObject(WHITE_BRUSH));
        state_ &= ~kBrushValid;
    }
}

TPoint TCanvas::PenPos() {
    TPoint p{};
    GetCurrentPositionEx(require(0), &p);
    return p;
}

void TCanvas::MoveTo(int x, int y) { MoveToEx(require(0), x, y, nullptr); }

void TCanvas::LineTo(int x, int y) {
    // The brush is needed too, because it sets the background colour and mode that decide how the
    // gaps of a broken line look. Calling require() before Changing() means that a canvas without
    // a DC raises its exception before any event.
    const HDC dc = require(kPenValid | kBrushValid);
    Changing();
    // Without vb:: the name would find this member function instead of the API call.
    vb::LineTo(dc, x, y);
    Changed();
}

void TCanvas::Polyline(std::span<const TPoint> points) {
    const HDC dc = require(kPenValid | kBrushValid);
    Changing();
    vb::Polyline(dc, points.data(), static_cast<int>(points.size()));
    Changed();
}

void TCanvas::Polygon(std::span<const TPoint> points) {
    const HDC dc = require(kPenValid | kBrushValid);
    Changing();
    vb::Polygon(dc, points.data(), static_cast<int>(points.size()));
    Changed();
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    const HDC dc = require(kPenValid | kBrushValid);
    Changing();
    vb::Rectangle(dc, x1, y1, x2, y2);
    Changed();
}

void TCanvas::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3) {
    const HDC dc = require(kPenValid | kBrushValid);
    Changing();
    vb::RoundRect(dc, x1, y1, x2, y2, x3, y3);
    Changed();
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
    const HDC dc = require(kPenValid | kBrushValid);
    Changing();
    vb::Ellipse(dc, x1, y1, x2, y2);
    Changed();
}

// The brush is passed directly and the pen is not involved, so the pen's mixing mode does not
// affect the fill as it does in Rectangle.
void TCanvas::FillRect(const TRect& r) {
    const HDC dc = require(kBrushValid);
    Changing();
    vb::FillRect(dc, &r, brush_->Handle());
    Changed();
}

void TCanvas::FrameRect(const TRect& r) {
    const HDC dc = require(kBrushValid);
    Changing();
    vb::FrameRect(dc, &r, brush_->Handle());
    Changed();
}

void TCanvas::DrawFocusRect(const TRect& r) {
    const HDC dc = require(kBrushValid);
    Changing();
    vb::DrawFocusRect(dc, &r);
    Changed();
}

TColor TCanvas::Pixel(int x, int y) { return GetPixel(require(0), x, y); }

void TCanvas::SetPixel(int x, int y, TColor color) {
    const HDC dc = require(kBrushValid);
    Changing();
    vb::SetPixel(dc, x, y, ColorToRGB(color));
    Changed();
}

namespace {

// Draws a bitmap's pixels into a DC, scaled to dest (logical coordinates), leaving out the
// transparent colour of a transparent bitmap.
void drawBitmap(HDC handle, const TRect& dest, TBitmap& bitmap) {
    if (bitmap.Empty()) return;
    gdi::DcObject* dc = gdi::Table().Dc(handle);
    // An unknown handle or a DC without a surface draws nothing and raises nothing.
    if (!dc || !dc->target) return;
    const Surface& pixels = bitmap.Pixels();
    std::optional<Pixel> key;
    // The colour is resolved first, so a system colour can serve as the key, and is then cut to
    // its 24 colour bits.
    if (bitmap.Transparent()) key = ColorToPixel(ColorToRGB(bitmap.TransparentColor()) & 0xFFFFFFu);
    const raster::Clip clip(dc->EffectiveClip());
    const TRect target = dc->ToTarget(dest);
    // Sizes are compared after mapping to the target: a 16 x 16 bitmap is copied pixel for pixel
    // into a 16 x 16 area, but goes through StretchPixels for 32 x 16.
    if (target.Width64() == pixels.Width() && target.Height64() == pixels.Height()) {
        if (key)
            raster::CopyPixelsKeyed(*dc->target, clip, target.TopLeft(), pixels, pixels.Bounds(), *key);
        else
            raster::CopyPixels(*dc->target, clip, target.TopLeft(), pixels, pixels.Bounds());
    } else {
        raster::StretchPixels(*dc->target, clip, target, pixels, pixels.Bounds(), key);
    }
}

} // namespace

void TCanvas::Draw(int x, int y, TBitmap* graphic) {
    // Returns before require(), so drawing nothing neither creates a DC nor raises events.
    if (!graphic || graphic->Empty()) return;
    const HDC dc = require(0);
    Changing();
    drawBitmap(dc, Bounds(x, y, graphic->Width(), graphic->Height()), *graphic);
    Changed();
}

void TCanvas::StretchDraw(const TRect& rect, TBitmap* graphic) {
    if (!graphic || graphic->Empty()) return;
    const HDC dc = require(0);
    Changing();
    drawBitmap(dc, rect, *graphic);
    Changed();
}

void TCanvas::CopyRect(const TRect& dest, TCanvas* canvas, const TRect& source) {
    if (!canvas) return;
    const HDC dc = require(kFontValid | kBrushValid);
    // The source canvas may have to make its DC here, and can raise an exception, before the
    // destination announces a change. Only the destination raises events.
    const HDC src = canvas->require(kFontValid | kBrushValid);
    Changing();
    StretchBlt(dc, dest.Left, dest.Top, dest.Width(), dest.Height(), src, source.Left, source.Top, source.Width(),
               source.Height(), copyMode_);
    Changed();
}

void TCanvas::TextOut(int x, int y, std::string_view text) {
    const HDC dc = require(kFontValid | kBrushValid);
    Changing();
    ExtTextOutA(dc, x, y, 0, nullptr, text.data(), static_cast<UINT>(text.size()), nullptr);
    // Leaves the pen position at the right end of the text: x = 10 and a width of 50 give 60. The
    // sum is made in 64 bits and clamped, so a large x cannot overflow.
    MoveToEx(dc, Clamp32(std::int64_t{x} + TextWidth(text)), y, nullptr);
    Changed();
}

void TCanvas::TextRect(const TRect& rect, int x, int y, std::string_view text) {
    const HDC dc = require(kFontValid | kBrushValid);
    Changing();
    UINT options = ETO_CLIPPED;
    // The fill uses the background colour that require() derived from the brush, so a brush with a
    // bitmap fills with its plain colour. Unlike TextOut, this method leaves the pen position
    // alone.
    if (brush_->Style() != bsClear) options |= ETO_OPAQUE;
    ExtTextOutA(dc, x, y, options, &rect, text.data(), static_cast<UINT>(text.size()), nullptr);
    Changed();
}

TSize TCanvas::TextExtent(std::string_view text) {
    // Starts at zero, so a measurement that fails without writing the size yields 0 x 0.
    TSize size{};
    GetTextExtentPoint32A(require(kFontValid), text.data(), static_cast<int>(text.size()), &size);
    return size;
}

TRect TCanvas::ClipRect() {
    TRect r{};
    GetClipBox(require(0), &r);
    return r;
}

} // namespace vb
