#pragma once
// TGraphicsObject and the three drawing tools of a canvas: TFont, TBrush and TPen.
//
// Each tool keeps its attributes and makes its drawing handle (HFONT, HBRUSH, HPEN) on first
// use of Handle(). The handle is kept until an attribute changes, and deleted then or when the
// tool is freed. OnChange is raised after every change of an attribute, and once by Assign.
//
// The framework's default font is "Tahoma", Height -11 (8 points at 96 pixels per inch), colour
// clWindowText, DEFAULT_CHARSET, fpDefault, no style.
#include "platform/core/Closure.h"
#include "platform/core/Object.h"
#include "platform/gdi/Gdi.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace vb {

class TBitmap;

// a * b / c rounded half away from zero, computed wide; -1 when c is 0, as the classic MulDiv.
int MulDiv(int a, int b, int c);

class TGraphicsObject : public TPersistent {
    VB_CLASS(TGraphicsObject, TPersistent)
public:
    TNotifyEvent OnChange;

protected:
    // Raises OnChange.
    virtual void Changed();
};

enum TFontStyle : std::uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };

class TFontStyles {
public:
    constexpr TFontStyles() = default;
    constexpr TFontStyles(std::initializer_list<TFontStyle> styles) {
        for (TFontStyle s : styles) bits_ |= bit(s);
    }
    constexpr bool Contains(TFontStyle s) const { return (bits_ & bit(s)) != 0; }
    constexpr TFontStyles& Include(TFontStyle s) {
        bits_ |= bit(s);
        return *this;
    }
    constexpr TFontStyles& Exclude(TFontStyle s) {
        bits_ = static_cast<std::uint8_t>(bits_ & ~bit(s));
        return *this;
    }
    constexpr bool Empty() const { return bits_ == 0; }
    constexpr std::uint8_t Bits() const { return bits_; }
    static constexpr TFontStyles FromBits(std::uint8_t bits) {
        TFontStyles s;
        s.bits_ = bits & 0x0F;
        return s;
    }
    friend constexpr bool operator==(TFontStyles, TFontStyles) = default;
    friend constexpr TFontStyles operator+(TFontStyles a, TFontStyles b) { return FromBits(a.bits_ | b.bits_); }
    friend constexpr TFontStyles operator-(TFontStyles a, TFontStyles b) {
        return FromBits(static_cast<std::uint8_t>(a.bits_ & ~b.bits_));
    }

private:
    static constexpr std::uint8_t bit(TFontStyle s) { return static_cast<std::uint8_t>(1u << s); }
    std::uint8_t bits_ = 0;
};

enum TFontPitch : std::uint8_t { fpDefault, fpVariable, fpFixed };
using TFontCharset = BYTE;
using TFontName = std::string;

class TFont : public TGraphicsObject {
    VB_CLASS(TFont, TGraphicsObject)
public:
    static constexpr const char* DefaultName = "Tahoma";
    // A new font is 8 points at the screen's density (-11 pixels at 96 pixels per inch).
    static constexpr int DefaultSize = 8;

    TFont();
    ~TFont() override;

    const TFontName& Name() const { return name_; }
    void SetName(const TFontName& value);
    // Negative: the character (em) height in pixels; positive: the cell height; 0: a default.
    int Height() const { return height_; }
    void SetHeight(int value);
    // Points at PixelsPerInch: Size = -MulDiv(Height, 72, PixelsPerInch),
    // Height = -MulDiv(Size, PixelsPerInch, 72).
    int Size() const;
    void SetSize(int value);
    // The density the font converts points at: the screen's when the font was made (Assign
    // copies it). Changing it keeps the height in pixels.
    int PixelsPerInch() const { return pixelsPerInch_; }
    void SetPixelsPerInch(int value);
    TFontStyles Style() const { return style_; }
    void SetStyle(TFontStyles value);
    TColor Color() const { return color_; }
    void SetColor(TColor value);
    TFontCharset Charset() const { return charset_; }
    void SetCharset(TFontCharset value);
    TFontPitch Pitch() const { return pitch_; }
    void SetPitch(TFontPitch value);

    // The font request these attributes stand for.
    LOGFONTA LogFont() const;
    // The HFONT of the attributes, made on first use; owned by the font.
    HFONT Handle();
    // Whether a handle is currently held (for tests of the lazy realisation).
    bool HandleAllocated() const { return handle_ != 0; }

    // Copies every attribute of another TFont (colour included) and raises OnChange once.
    void Assign(TPersistent* source) override;
    bool SameAs(const TFont& other) const;

protected:
    void Changed() override;

private:
    void releaseHandle();

    TFontName name_ = DefaultName;
    int pixelsPerInch_;
    int height_;
    TFontStyles style_;
    TColor color_ = clWindowText;
    TFontCharset charset_ = DEFAULT_CHARSET;
    TFontPitch pitch_ = fpDefault;
    HFONT handle_ = 0;
    // The record handle_ was made from.
    LOGFONTA handleLog_{};
    // Handles that were still selected into a DC when they went stale; deleted when possible.
    std::vector<HFONT> retired_;
};

enum TBrushStyle : std::uint8_t { bsSolid, bsClear };

class TBrush : public TGraphicsObject {
    VB_CLASS(TBrush, TGraphicsObject)
public:
    TBrush() = default;
    ~TBrush() override;

    TColor Color() const { return color_; }
    // Setting a colour makes a clear brush solid again.
    void SetColor(TColor value);
    TBrushStyle Style() const { return style_; }
    void SetStyle(TBrushStyle value);
    // A pattern bitmap (not owned); while set, the brush paints the bitmap's pixels tiled from the
    // DC's brush origin, whatever Color and Style are. Null removes the pattern.
    TBitmap* Bitmap() const { return bitmap_; }
    void SetBitmap(TBitmap* value);

    HBRUSH Handle();
    bool HandleAllocated() const { return handle_ != 0; }
    void Assign(TPersistent* source) override;

protected:
    void Changed() override;

private:
    void releaseHandle();

    TColor color_ = clWhite;
    TBrushStyle style_ = bsSolid;
    TBitmap* bitmap_ = nullptr;
    HBRUSH handle_ = 0;
    std::uint32_t colorsGeneration_ = 0;  // of the system colours handle_ was made with
    std::vector<HBRUSH> retired_;
};

enum TPenStyle : std::uint8_t { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
// How the pen (and the brush of figures) mixes with what is below.
enum TPenMode : std::uint8_t {
    pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot,
    pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor
};
// The ROP2 code of a pen mode (R2_COPYPEN for pmCopy).
int PenModeToRop2(TPenMode mode);

class TPen : public TGraphicsObject {
    VB_CLASS(TPen, TGraphicsObject)
public:
    TPen() = default;
    ~TPen() override;

    TColor Color() const { return color_; }
    void SetColor(TColor value);
    int Width() const { return width_; }
    // Widths below 1 become 1.
    void SetWidth(int value);
    TPenStyle Style() const { return style_; }
    void SetStyle(TPenStyle value);
    // Applied by the canvas to its DC together with the pen.
    TPenMode Mode() const { return mode_; }
    void SetMode(TPenMode value);

    HPEN Handle();
    bool HandleAllocated() const { return handle_ != 0; }
    void Assign(TPersistent* source) override;

protected:
    void Changed() override;

private:
    void releaseHandle();

    TColor color_ = clBlack;
    int width_ = 1;
    TPenStyle style_ = psSolid;
    TPenMode mode_ = pmCopy;
    HPEN handle_ = 0;
    std::uint32_t colorsGeneration_ = 0;  // of the system colours handle_ was made with
    std::vector<HPEN> retired_;
};

} // namespace vb
