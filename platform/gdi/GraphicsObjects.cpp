/*
 * Turns the attributes of fonts, brushes and pens into GDI handles on demand and retires those
 * handles when the attributes change. Setters return early on an equal value, otherwise they store
 * it and call Changed, which detaches the old handle, notifies OnChange and only then deletes the
 * handle. The next Handle call builds a new one from the current attributes. A handle that cannot
 * be deleted yet waits in the tool's retired list and is tried again at each later retirement.
 * Brushes and pens also rebuild when the system colours have moved on since their handle was made.
 */
#include "platform/gdi/GraphicsObjects.h"

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/private/GdiTable.h"
#include "platform/graphics/ColorScheme.h"

#include <algorithm>
#include <cstring>

namespace vb {

// Font sizes depend on this rounding: 8 points at 96 pixels per inch is 768 / 72, biased to 804 /
// 72 = 11. The way back is 792 / 96, biased to 840 / 96 = 8, so the size survives the round trip.
int MulDiv(int a, int b, int c) {
    if (c == 0) return -1;
    const std::int64_t product = std::int64_t{a} * b;
    const std::int64_t half = (c < 0 ? -std::int64_t{c} : std::int64_t{c}) / 2;
    // Round half away from zero: bias the magnitude before the truncating division.
    const bool negative = (product < 0) != (c < 0);
    const std::int64_t magnitude = (product < 0 ? -product : product) + half;
    const std::int64_t q = magnitude / (c < 0 ? -std::int64_t{c} : std::int64_t{c});
    return Clamp32(negative ? -q : q);
}

void TGraphicsObject::Changed() {
    if (OnChange) OnChange(this);
}

namespace {

// Releases a stale handle, or keeps it for later when a DC still holds it.
template <class H>
void retire(H& handle, std::vector<H>& retired) {
    if (handle && !DeleteObject(handle)) retired.push_back(handle);
    handle = 0;
    // The sweep runs even when the handle passed in is 0, so any change or destruction gives older
    // handles another chance to go.
    retired.erase(std::remove_if(retired.begin(), retired.end(), [](H h) { return DeleteObject(h) != FALSE; }),
                  retired.end());
}

} // namespace

// ---- TFont ----------------------------------------------------------------------------------

TFont::TFont() : pixelsPerInch_(GetScreenPixelsPerInch()), height_(-MulDiv(DefaultSize, pixelsPerInch_, 72)) {}

TFont::~TFont() { releaseHandle(); }

void TFont::releaseHandle() { retire(handle_, retired_); }

void TFont::Changed() {
    // The handle stands for the font record only: a change of colour, or an assignment of the
    // same attributes, keeps it. The listener hears of every change.
    if (handle_) {
        const LOGFONTA now = LogFont();
        // Comparing raw bytes works because LogFont zeroes the whole record first, so the bytes
        // after a short face name are equal too.
        if (std::memcmp(&now, &handleLog_, sizeof now) == 0) {
            TGraphicsObject::Changed();
            return;
        }
    }
    // Tell the listener first (a canvas takes the old handle out of its DC), then drop the
    // handle, so that it is not selected anywhere when it is deleted.
    const HFONT old = handle_;
    // Cleared before the listener runs, so a listener that calls Handle() gets a font with the new
    // attributes. Only the local copy is retired afterwards, which leaves such a new handle alone.
    handle_ = 0;
    TGraphicsObject::Changed();
    HFONT stale = old;
    retire(stale, retired_);
}

void TFont::SetName(const TFontName& value) {
    if (value == name_) return;
    name_ = value;
    Changed();
}

void TFont::SetHeight(int value) {
    if (value == height_) return;
    height_ = value;
    Changed();
}

int TFont::Size() const { return -MulDiv(height_, 72, pixelsPerInch_); }

void TFont::SetPixelsPerInch(int value) {
    // Values out of range are ignored. No change is raised, since the pixel height and thus the
    // handle stay as they are; only Size() reads differently: height -11 is 8 points at 96 but 4
    // at 192.
    if (value >= 1 && value <= 4800) pixelsPerInch_ = value;
}

void TFont::SetSize(int value) { SetHeight(-MulDiv(value, pixelsPerInch_, 72)); }

void TFont::SetStyle(TFontStyles value) {
    if (value == style_) return;
    style_ = value;
    Changed();
}

void TFont::SetColor(TColor value) {
    if (value == color_) return;
    color_ = value;
    Changed();
}

void TFont::SetCharset(TFontCharset value) {
    if (value == charset_) return;
    charset_ = value;
    Changed();
}

void TFont::SetPitch(TFontPitch value) {
    if (value == pitch_) return;
    pitch_ = value;
    Changed();
}

LOGFONTA TFont::LogFont() const {
    LOGFONTA lf{};
    lf.lfHeight = height_;
    lf.lfWeight = style_.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = style_.Contains(fsItalic) ? 1 : 0;
    lf.lfUnderline = style_.Contains(fsUnderline) ? 1 : 0;
    lf.lfStrikeOut = style_.Contains(fsStrikeOut) ? 1 : 0;
    lf.lfCharSet = charset_;
    lf.lfPitchAndFamily = pitch_ == fpFixed ? FIXED_PITCH : pitch_ == fpVariable ? VARIABLE_PITCH : DEFAULT_PITCH;
    // The record holds 31 bytes of name; never cut a UTF-8 sequence in two.
    std::size_t n = std::min<std::size_t>(name_.size(), LF_FACESIZE - 1);
    // If the first byte left out is a continuation byte, the cut moves back to the start of that
    // character. A two-byte character at bytes 30 and 31 gives n = 31, then 30, and is dropped
    // whole. The zeroed record supplies the terminator.
    if (n < name_.size())
        while (n > 0 && (static_cast<unsigned char>(name_[n]) & 0xC0) == 0x80) --n;
    std::memcpy(lf.lfFaceName, name_.data(), n);
    return lf;
}

HFONT TFont::Handle() {
    if (!handle_) {
        // Kept so that Changed can tell whether a later change really needs another font.
        handleLog_ = LogFont();
        handle_ = CreateFontIndirectA(&handleLog_);
    }
    return handle_;
}

// The density is left out: fonts of equal pixel height match even if their Size() differs.
bool TFont::SameAs(const TFont& o) const {
    return name_ == o.name_ && height_ == o.height_ && style_ == o.style_ && color_ == o.color_ &&
           charset_ == o.charset_ && pitch_ == o.pitch_;
}

void TFont::Assign(TPersistent* source) {
    if (auto* f = dynamic_cast<TFont*>(source)) {
        if (f == this) return;
        // The fields are written directly, since going through the setters would notify once per
        // attribute and expose half-copied states. The density comes along so that Size() reads
        // the same as in the source.
        name_ = f->name_;
        pixelsPerInch_ = f->pixelsPerInch_;
        height_ = f->height_;
        style_ = f->style_;
        color_ = f->color_;
        charset_ = f->charset_;
        pitch_ = f->pitch_;
        Changed();
        return;
    }
    TGraphicsObject::Assign(source);
}

// ---- TBrush ---------------------------------------------------------------------------------

TBrush::~TBrush() { releaseHandle(); }

void TBrush::releaseHandle() { retire(handle_, retired_); }

// Unlike the font, a brush drops its handle on every change, without comparing.
void TBrush::Changed() {
    const HBRUSH old = handle_;
    handle_ = 0;
    TGraphicsObject::Changed();
    HBRUSH stale = old;
    retire(stale, retired_);
}

void TBrush::SetColor(TColor value) {
    // An equal colour on a clear brush must still go through, because it turns the brush solid.
    if (value == color_ && style_ == bsSolid) return;
    color_ = value;
    style_ = bsSolid;
    Changed();
}

void TBrush::SetStyle(TBrushStyle value) {
    if (value == style_) return;
    style_ = value;
    Changed();
}

void TBrush::SetBitmap(TBitmap* value) {
    // A new picture in the same bitmap object makes a new pattern too.
    if (!value && !bitmap_) return;
    // Only the pointer is kept and Handle() reads through it later, so the bitmap must outlive its
    // use here or be removed with null first.
    bitmap_ = value;
    Changed();
}

// Refreshing goes through Changed, so the listener lets go of the outdated handle before it is
// deleted. A listener may call Handle() again from there: handle_ is already 0, so the check does
// not repeat.
HBRUSH TBrush::Handle() {
    // A system colour may stand for another RGB value since the handle was made.
    if (handle_ && (color_ & clSystemColor) && colorsGeneration_ != SystemColorsGeneration()) Changed();
    if (!handle_) {
        colorsGeneration_ = SystemColorsGeneration();
        // The pattern wins over style and colour, but an empty bitmap falls through to them.
        if (bitmap_ && !bitmap_->Empty())
            handle_ = gdi::CreatePatternBrushFromSurface(bitmap_->Pixels());
        else if (style_ == bsClear)
            handle_ = GetStockObject(NULL_BRUSH);
        else
            handle_ = CreateSolidBrush(ColorToRGB(color_));
    }
    return handle_;
}

void TBrush::Assign(TPersistent* source) {
    if (auto* b = dynamic_cast<TBrush*>(source)) {
        if (b == this) return;
        color_ = b->color_;
        style_ = b->style_;
        bitmap_ = b->bitmap_;
        Changed();
        return;
    }
    TGraphicsObject::Assign(source);
}

// ---- TPen -----------------------------------------------------------------------------------

TPen::~TPen() { releaseHandle(); }

void TPen::releaseHandle() { retire(handle_, retired_); }

void TPen::Changed() {
    const HPEN old = handle_;
    handle_ = 0;
    TGraphicsObject::Changed();
    HPEN stale = old;
    retire(stale, retired_);
}

void TPen::SetColor(TColor value) {
    if (value == color_) return;
    color_ = value;
    Changed();
}

void TPen::SetWidth(int value) {
    // Clamped before the comparison, so setting 0 on a pen of width 1 counts as no change.
    value = std::max(1, value);
    if (value == width_) return;
    width_ = value;
    Changed();
}

void TPen::SetStyle(TPenStyle value) {
    if (value == style_) return;
    style_ = value;
    Changed();
}

int PenModeToRop2(TPenMode mode) {
    // Indexed by the mode's value, so the order must follow TPenMode: pmXor is 14 and picks
    // R2_XORPEN. Values past pmNotXor fall back to plain copying.
    static constexpr int kRop2[] = {R2_BLACK,       R2_WHITE,      R2_NOP,        R2_NOT,         R2_COPYPEN,   R2_NOTCOPYPEN,
                                    R2_MERGEPENNOT, R2_MASKPENNOT, R2_MERGENOTPEN, R2_MASKNOTPEN, R2_MERGEPEN,  R2_NOTMERGEPEN,
                                    R2_MASKPEN,     R2_NOTMASKPEN, R2_XORPEN,      R2_NOTXORPEN};
    return mode <= pmNotXor ? kRop2[mode] : R2_COPYPEN;
}

void TPen::SetMode(TPenMode value) {
    if (value == mode_) return;
    mode_ = value;
    // The mode is not part of the HPEN, but the listener has to hear of it to apply it to a DC;
    // the handle is remade as a side effect.
    Changed();
}

HPEN TPen::Handle() {
    if (handle_ && (color_ & clSystemColor) && colorsGeneration_ != SystemColorsGeneration()) Changed();
    if (!handle_) {
        colorsGeneration_ = SystemColorsGeneration();
        // Follows the order of TPenStyle. The PS_NULL entry is not read, as psClear takes the
        // stock pen, but it keeps psInsideFrame at index 6.
        static constexpr int kStyles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL, PS_INSIDEFRAME};
        handle_ = style_ == psClear ? GetStockObject(NULL_PEN) : CreatePen(kStyles[style_], width_, ColorToRGB(color_));
    }
    return handle_;
}

void TPen::Assign(TPersistent* source) {
    if (auto* p = dynamic_cast<TPen*>(source)) {
        if (p == this) return;
        color_ = p->color_;
        width_ = p->width_;
        style_ = p->style_;
        mode_ = p->mode_;
        // Raised once after all four fields are set, even if they equal the old ones.
        Changed();
        return;
    }
    TGraphicsObject::Assign(source);
}

} // namespace vb
