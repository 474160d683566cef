/*
 * Turns a font request into a sized FreeType face, whole-pixel metrics and cached glyph images.
 * Setup has to run first: it picks the em or bitmap strike, measures the cell and fixes the bold
 * strength and rotation that lookups and rendering read. LookupUncached maps a character to a
 * glyph index and face slot, and Image turns that pair into a cached picture, made by Render and
 * cut into runs by MakeSpans. Slot 0 is the primary face, 1 the fallback, and higher slots are
 * faces found per character. TrimCache and ResetCaches empty the caches.
 */
#include "platform/text/Font.h"

#include "platform/core/Format.h"
#include "platform/graphics/Geometry.h"
#include "platform/text/private/FontInternals.h"

#include FT_LCD_FILTER_H
#include FT_OUTLINE_H
#include <hb-ft.h>
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <vector>
#include <numbers>

namespace vb {
namespace text_detail {

FreeTypeLibrary::FreeTypeLibrary() {
    if (FT_Error error = FT_Init_FreeType(&library_)) {
        library_ = nullptr;
        throw EFontError(Format("Cannot start the font rasteriser: %s", {FreeTypeErrorText(error)}));
    }
    // Subpixel glyphs are filtered against colour fringes (a build without the filter renders
    // them unfiltered).
    FT_Library_SetLcdFilter(library_, FT_LCD_FILTER_DEFAULT);
}

FreeTypeLibrary::~FreeTypeLibrary() {
    if (library_) FT_Done_FreeType(library_);
}

std::string FreeTypeErrorText(FT_Error error) {
    // FT_Error_String gives null when FreeType was built without its error texts, so common
    // loading errors are worded here and the rest are reported by number.
    if (const char* text = FT_Error_String(error)) return text;
    switch (error) {
    case FT_Err_Unknown_File_Format: return "unknown file format";
    case FT_Err_Invalid_File_Format: return "invalid file format";
    case FT_Err_Invalid_Table: return "broken table";
    case FT_Err_Invalid_Argument: return "invalid argument";
    case FT_Err_Out_Of_Memory: return "out of memory";
    case FT_Err_Invalid_Face_Handle: return "invalid face";
    case FT_Err_Cannot_Open_Resource: return "cannot open resource";
    case FT_Err_Table_Missing: return "a required table is missing";
    default: return Format("FreeType error %d", {static_cast<int>(error)});
    }
}

// FreeType does not copy the bytes of a memory face but reads glyphs from them as long as the face
// is open. The source is therefore kept as a member: the destructor's body closes the face before
// the members go.
FaceHandle::FaceHandle(const FaceSource& source) : source_(source) {
    if (!source_.Library || !source_.Bytes || source_.Bytes->empty())
        throw EFontError(Format("Cannot read font \"%s\": no data", {source_.Path}));
    FT_Error error = FT_New_Memory_Face(source_.Library->Get(), source_.Bytes->data(),
                                        static_cast<FT_Long>(source_.Bytes->size()), source_.Index, &face_);
    if (error) {
        face_ = nullptr;
        throw EFontError(Format("Cannot read font \"%s\": %s", {source_.Path, FreeTypeErrorText(error)}));
    }
    // A face may have outlines, bitmap strikes or both. The units per em are a divisor in the
    // scaling code, so a face with 0 there does not count as scalable, whatever its flags say.
    const bool scalable = FT_IS_SCALABLE(face_) && face_->units_per_EM != 0;
    if (!scalable && !(FT_HAS_FIXED_SIZES(face_) && face_->num_fixed_sizes > 0)) {
        // The destructor does not run for an object whose constructor throws, so the face is
        // closed by hand here.
        FT_Done_Face(face_);
        face_ = nullptr;
        throw EFontError(Format("Cannot use font \"%s\": it has neither outlines nor bitmaps", {source_.Path}));
    }
    // A font without a Unicode map may have a symbol map instead. LookupUncached and SlotForChar
    // test which of the two was selected.
    if (FT_Select_Charmap(face_, FT_ENCODING_UNICODE) != 0) FT_Select_Charmap(face_, FT_ENCODING_MS_SYMBOL);
}

FaceHandle::~FaceHandle() {
    if (face_) FT_Done_Face(face_);
}

// Cuts each row into runs of inked pixels that are either entirely full or entirely partial,
// leaving out pixels with no coverage. A row of 0, 255, 255, 128, 0 gives a full span from 1 to 3
// and a partial one from 3 to 4, the end being exclusive. The old results are cleared first, so an
// image can be run through again after its pixels change.
void MakeSpans(GlyphImage& img) {
    img.Spans.clear();
    img.FullPixels = 0;
    img.HasPartial = false;
    img.FullOffsets.clear();
    img.OffsetStride = -1;
    if (img.Width <= 0 || img.Height <= 0) return;
    for (std::int32_t y = 0; y < img.Height; ++y) {
        const std::uint8_t* row = img.Coverage.data() + static_cast<std::size_t>(y) * img.Width;
        const std::uint8_t* channels =
            img.Channels.empty() ? nullptr : img.Channels.data() + static_cast<std::size_t>(y) * img.Width * 3;
        // A subpixel pixel is full only when all three of its channels are.
        auto isFull = [&](std::int32_t x) {
            // Coverage holds the largest of the three channels, so 255 there does not prove that
            // the other two are full.
            return row[x] == 255 && (!channels || (channels[3 * x] == 255 && channels[3 * x + 1] == 255 && channels[3 * x + 2] == 255));
        };
        for (std::int32_t x = 0; x < img.Width;) {
            if (row[x] == 0) {
                ++x;
                continue;
            }
            const bool full = isFull(x);
            std::int32_t end = x + 1;
            while (end < img.Width && row[end] != 0 && isFull(end) == full) ++end;
            img.Spans.push_back({y, x, end, full});
            if (full)
                img.FullPixels += end - x;
            else
                img.HasPartial = true;
            x = end;
        }
    }
    img.Spans.shrink_to_fit();
}

} // namespace text_detail

using namespace text_detail;

namespace {

// The first limit bounds both the character cache and the map of found slots, the second the
// shaped lines. A cache past its limit is emptied as a whole, not entry by entry.
constexpr std::size_t kMaxCachedChars = 1u << 16;
constexpr std::size_t kMaxShapedLines = 1024;

// Converts font units to pixels, rounding to the nearest: 1900 units at em 14 with 2048 units per
// em are 12.99, so 13. The units are 64-bit so that sums of table values fit.
std::int32_t Scale(std::int64_t units, std::int32_t em, std::int32_t unitsPerEm) {
    return static_cast<std::int32_t>(std::lround(static_cast<double>(units) * em / unitsPerEm));
}

// The 90-degree rotations as cosine and sine.
constexpr int kQuarterCos[4] = {1, 0, -1, 0};
constexpr int kQuarterSin[4] = {0, 1, 0, -1};

// Rotates an upright image (frame pixels, across pointing down) by a quarter turn into device
// orientation. Pixel centres map onto pixel centres, so the result is exact.
GlyphImage RotateQuarter(const GlyphImage& up, int quarter) {
    // Only coverage is turned, not the channels. That is enough because Render asks for subpixel
    // images for upright text only, which returns here unchanged.
    if (quarter == 0 || up.Width == 0 || up.Height == 0) return up;
    const int c = kQuarterCos[quarter], s = kQuarterSin[quarter];
    // Device pixel of frame pixel (fx, fy): the image of its centre, floored.
    auto map = [&](std::int32_t fx, std::int32_t fy) {
        // Works in half pixels, where a centre is an odd number, so the division by 2 below is
        // exact even for negative values. For quarter 1, frame pixel (0, 0) gives dx2 = 1 and dy2
        // = -1, which is device pixel (0, -1): text that ran right now runs up.
        std::int32_t dx2 = (2 * fx + 1) * c + (2 * fy + 1) * s;
        std::int32_t dy2 = -(2 * fx + 1) * s + (2 * fy + 1) * c;
        return TPoint{(dx2 - 1) / 2, (dy2 - 1) / 2};
    };
    // Two opposite corners are enough to place the result, but the turn may swap which one is
    // leftmost or topmost, hence the minimum of both.
    TPoint a = map(up.Left, up.Top);
    TPoint b = map(up.Left + up.Width - 1, up.Top + up.Height - 1);
    GlyphImage out;
    out.Left = std::min(a.X, b.X);
    out.Top = std::min(a.Y, b.Y);
    out.Width = (quarter % 2) ? up.Height : up.Width;
    out.Height = (quarter % 2) ? up.Width : up.Height;
    out.Coverage.assign(static_cast<std::size_t>(out.Width) * static_cast<std::size_t>(out.Height), 0);
    for (std::int32_t j = 0; j < up.Height; ++j) {
        for (std::int32_t i = 0; i < up.Width; ++i) {
            TPoint d = map(up.Left + i, up.Top + j);
            out.Coverage[static_cast<std::size_t>(d.Y - out.Top) * out.Width + (d.X - out.Left)] =
                up.Coverage[static_cast<std::size_t>(j) * up.Width + i];
        }
    }
    return out;
}

// Copies FreeType's bitmap into an image of one coverage byte a pixel, whatever its pixel mode,
// because the slot is overwritten by the next glyph load. FreeType counts the top upwards from the
// baseline while images count downwards, so its sign flips.
GlyphImage FromBitmap(const FT_GlyphSlot slot, bool blueFirst = false) {
    GlyphImage img;
    const FT_Bitmap& bm = slot->bitmap;
    img.Left = slot->bitmap_left;
    img.Top = -slot->bitmap_top;
    // Subpixel bitmaps are three times as wide, or three times as high for vertical layouts, as
    // the pixels they describe.
    img.Width = static_cast<std::int32_t>(bm.pixel_mode == FT_PIXEL_MODE_LCD ? bm.width / 3 : bm.width);
    img.Height = static_cast<std::int32_t>(bm.pixel_mode == FT_PIXEL_MODE_LCD_V ? bm.rows / 3 : bm.rows);
    // A blank glyph such as a space ends here; both sizes are zeroed so that later steps need to
    // test only one of them.
    if (img.Width <= 0 || img.Height <= 0 || !bm.buffer) {
        img.Width = img.Height = 0;
        return img;
    }
    img.Coverage.assign(static_cast<std::size_t>(img.Width) * static_cast<std::size_t>(img.Height), 0);
    // The bitmap's rows top down.
    auto rowAt = [&bm](std::int64_t y) {
        // With a negative pitch the rows are stored bottom first: of three rows, row 0 is found at
        // stored row 2.
        return bm.pitch >= 0 ? bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch
                             : bm.buffer + static_cast<std::ptrdiff_t>(bm.rows - 1 - y) * (-bm.pitch);
    };
    // The first subpixel of a pixel is blue on BGR screens: its coverage goes to the blue channel.
    const int first = blueFirst ? 2 : 0, last = 2 - first;
    for (std::int32_t y = 0; y < img.Height; ++y) {
        const unsigned char* row = rowAt(bm.pixel_mode == FT_PIXEL_MODE_LCD_V ? 3 * y : y);
        std::uint8_t* out = img.Coverage.data() + static_cast<std::size_t>(y) * img.Width;
        if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
            // One bit a pixel, the highest bit leftmost: pixel 9 is bit 0x40 of byte 1.
            for (std::int32_t x = 0; x < img.Width; ++x) out[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
        } else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
            // Spreads the bitmap's grey levels over 0 to 255: with 5 levels, the value 2 becomes 2
            // * 255 / 4 = 127 and 4 becomes 255.
            const int levels = bm.num_grays > 1 ? bm.num_grays - 1 : 255;
            for (std::int32_t x = 0; x < img.Width; ++x) out[x] = static_cast<std::uint8_t>(row[x] * 255 / levels);
        } else if (bm.pixel_mode == FT_PIXEL_MODE_BGRA) {
            // Only the alpha of a colour glyph is kept, so it is drawn as a shape in the text
            // colour.
            for (std::int32_t x = 0; x < img.Width; ++x) out[x] = row[4 * x + 3];
        } else if (bm.pixel_mode == FT_PIXEL_MODE_LCD) {
            if (img.Channels.empty()) img.Channels.assign(img.Coverage.size() * 3, 0);
            std::uint8_t* channels = img.Channels.data() + static_cast<std::size_t>(y) * img.Width * 3;
            for (std::int32_t x = 0; x < img.Width; ++x) {
                channels[3 * x + first] = row[3 * x];
                channels[3 * x + 1] = row[3 * x + 1];
                channels[3 * x + last] = row[3 * x + 2];
                // The largest channel stands for the pixel, so a pixel with ink in a single
                // channel is still non-zero and MakeSpans does not skip it.
                out[x] = std::max({row[3 * x], row[3 * x + 1], row[3 * x + 2]});
            }
        } else if (bm.pixel_mode == FT_PIXEL_MODE_LCD_V) {
            // Three rows a pixel, top to bottom.
            if (img.Channels.empty()) img.Channels.assign(img.Coverage.size() * 3, 0);
            std::uint8_t* channels = img.Channels.data() + static_cast<std::size_t>(y) * img.Width * 3;
            const unsigned char* middle = rowAt(3 * y + 1);
            const unsigned char* bottom = rowAt(3 * y + 2);
            for (std::int32_t x = 0; x < img.Width; ++x) {
                channels[3 * x + first] = row[x];
                channels[3 * x + 1] = middle[x];
                channels[3 * x + last] = bottom[x];
                out[x] = std::max({row[x], middle[x], bottom[x]});
            }
        }
    }
    return img;
}


// Synthetic bold for bitmaps: every ink pixel also inks the `strength` pixels to its right.
GlyphImage EmboldenImage(const GlyphImage& img, std::int32_t strength) {
    if (img.Width == 0 || strength <= 0) return img;
    // The copy keeps the position, so the image grows to the right only. Taking the maximum below
    // lets overlapping grey pixels keep the darkest value instead of adding up.
    GlyphImage out = img;
    out.Width = img.Width + strength;
    out.Coverage.assign(static_cast<std::size_t>(out.Width) * static_cast<std::size_t>(out.Height), 0);
    for (std::int32_t y = 0; y < img.Height; ++y) {
        const std::uint8_t* src = img.Coverage.data() + static_cast<std::size_t>(y) * img.Width;
        std::uint8_t* dst = out.Coverage.data() + static_cast<std::size_t>(y) * out.Width;
        for (std::int32_t x = 0; x < img.Width; ++x)
            for (std::int32_t k = 0; k <= strength; ++k) dst[x + k] = std::max(dst[x + k], src[x]);
    }
    return out;
}

// Synthetic italic for bitmaps: each row moves right by its height above the baseline times the slant.
GlyphImage ShearImage(const GlyphImage& img, double slant) {
    if (img.Width == 0) return img;
    // Rows are measured at their centre and rounded to whole pixels. With Top -10 and a slant of
    // 0.21, row 0 lies 9.5 above the baseline and moves right by 2, row 9 does not move, and rows
    // far enough below the baseline move left.
    auto shift = [&](std::int32_t row) {
        return static_cast<std::int32_t>(std::floor(-(img.Top + row + 0.5) * slant + 0.5));
    };
    // The shift changes steadily from row to row, so the first and last rows give its extremes.
    // The smallest becomes part of Left, which keeps every dx below at 0 or more and each copied
    // row inside the wider image.
    std::int32_t lo = std::min(shift(0), shift(img.Height - 1)), hi = std::max(shift(0), shift(img.Height - 1));
    GlyphImage out = img;
    out.Left = img.Left + lo;
    out.Width = img.Width + (hi - lo);
    out.Coverage.assign(static_cast<std::size_t>(out.Width) * static_cast<std::size_t>(out.Height), 0);
    for (std::int32_t y = 0; y < img.Height; ++y) {
        std::int32_t dx = shift(y) - lo;
        std::copy_n(img.Coverage.data() + static_cast<std::size_t>(y) * img.Width, img.Width,
                    out.Coverage.data() + static_cast<std::size_t>(y) * out.Width + dx);
    }
    return out;
}

// Rotates an upright bitmap by any angle, sampling the nearest source pixel (faces that have
// bitmaps only). The pen sits at (phaseX, phaseY) / kPhases inside its device pixel.
GlyphImage RotateAny(const GlyphImage& up, double c, double s, int phaseX, int phaseY) {
    if (up.Width == 0) return up;
    const double px = static_cast<double>(phaseX) / kPhases, py = static_cast<double>(phaseY) / kPhases;
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    // The corners are turned first to find the device box, which is then rounded outwards to whole
    // pixels so that no part of the picture is cut off.
    for (int corner = 0; corner < 4; ++corner) {
        double u = up.Left + ((corner & 1) ? up.Width : 0), v = up.Top + ((corner & 2) ? up.Height : 0);
        double x = px + u * c + v * s, y = py - u * s + v * c;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    GlyphImage out;
    out.Left = static_cast<std::int32_t>(std::floor(minX));
    out.Top = static_cast<std::int32_t>(std::floor(minY));
    out.Width = static_cast<std::int32_t>(std::ceil(maxX)) - out.Left;
    out.Height = static_cast<std::int32_t>(std::ceil(maxY)) - out.Top;
    out.Coverage.assign(static_cast<std::size_t>(out.Width) * static_cast<std::size_t>(out.Height), 0);
    for (std::int32_t y = 0; y < out.Height; ++y) {
        for (std::int32_t x = 0; x < out.Width; ++x) {
            // Goes backwards from each device pixel's centre to the source pixel under it. Going
            // forwards would leave holes where no source pixel lands. Positions outside the source
            // stay 0.
            double dx = out.Left + x + 0.5 - px, dy = out.Top + y + 0.5 - py;
            auto u = static_cast<std::int32_t>(std::floor(dx * c - dy * s)) - up.Left;
            auto v = static_cast<std::int32_t>(std::floor(dx * s + dy * c)) - up.Top;
            if (u >= 0 && u < up.Width && v >= 0 && v < up.Height)
                out.Coverage[static_cast<std::size_t>(y) * out.Width + x] =
                    up.Coverage[static_cast<std::size_t>(v) * up.Width + u];
        }
    }
    return out;
}

constexpr double kItalicSlant = 0x0366A / 65536.0;  // about 12 degrees

} // namespace

// Brings any angle in tenths of a degree into 0 to 3599: -900 becomes 2700 and 3600 becomes 0. The
// remainder keeps the sign of its operand in C++, hence the added turn for negative values.
std::int32_t NormalizeEscapement(std::int32_t tenths) {
    std::int64_t e = std::int64_t{tenths} % 3600;
    if (e < 0) e += 3600;
    return static_cast<std::int32_t>(e);
}

std::size_t FontRequestHash::operator()(const FontRequest& r) const noexcept {
    std::size_t h = std::hash<std::string>{}(r.FaceName);
    // Each field is mixed with the shifted state of the hash so far, so swapping the values of two
    // fields, such as height and width, normally changes the result. A field added to the
    // request's equality should be mixed in here too, or requests differing only in it will
    // collide.
    auto mix = [&h](std::uint64_t v) { h ^= std::hash<std::uint64_t>{}(v) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    mix(static_cast<std::uint32_t>(r.Height));
    mix(static_cast<std::uint32_t>(r.Width));
    mix(static_cast<std::uint32_t>(r.Escapement));
    mix(static_cast<std::uint32_t>(r.Weight));
    mix((r.Italic ? 1u : 0u) | (r.Underline ? 2u : 0u) | (r.StrikeOut ? 4u : 0u) |
        (static_cast<std::uint32_t>(r.CharSet) << 8) | (static_cast<std::uint32_t>(r.PitchAndFamily) << 16) |
        (static_cast<std::uint32_t>(r.Quality) << 24) | (static_cast<std::uint32_t>(r.Hinting) << 28) |
        (static_cast<std::uint32_t>(r.Subpixels) << 30));
    return h;
}

Font::Font(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Font::~Font() = default;

const FontRequest& Font::Request() const { return impl_->Request; }
const FontMetrics& Font::Metrics() const { return impl_->Metrics; }
const std::string& Font::FamilyName() const { return impl_->Family; }
const std::string& Font::StyleName() const { return impl_->Style; }
const std::string& Font::FilePath() const { return impl_->Primary->Source().Path; }
std::int32_t Font::EmPixels() const { return impl_->Em; }
std::int32_t Font::Escapement() const { return impl_->Escapement; }
bool Font::SyntheticBold() const { return impl_->SyntheticBold; }
bool Font::SyntheticItalic() const { return impl_->SyntheticItalic; }
// Asks the primary face only; a character that a fallback face would supply still gives false.
bool Font::HasGlyph(char32_t codePoint) const { return FT_Get_Char_Index(impl_->Primary->Get(), codePoint) != 0; }

namespace {

// The table pointers belong to the face and are valid only while it is open. The ascent and
// descent are in font units, the descent counted as positive below the baseline.
struct FaceTables {
    const TT_OS2* Os2 = nullptr;
    const TT_HoriHeader* Hhea = nullptr;
    const TT_Postscript* Post = nullptr;
    std::int64_t WinAscent = 0;
    std::int64_t WinDescent = 0;
};

FaceTables ReadTables(FT_Face face) {
    FaceTables t;
    t.Os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // FreeType marks a missing OS/2 table with version 0xFFFF, so it is treated like a null
    // pointer.
    if (t.Os2 && t.Os2->version == 0xFFFF) t.Os2 = nullptr;
    t.Hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    t.Post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST));
    const std::int64_t upem = std::max<std::int64_t>(1, face->units_per_EM);
    // The cell is the face's Windows ascent and descent, as the classic metrics define it.
    t.WinAscent = face->ascender;
    t.WinDescent = -std::int64_t{face->descender};
    // Both values being zero means the table does not say, and the face's general ascender and
    // descender set just before stay in force.
    if (t.Os2 && std::int64_t{t.Os2->usWinAscent} + t.Os2->usWinDescent > 0) {
        t.WinAscent = t.Os2->usWinAscent;
        t.WinDescent = t.Os2->usWinDescent;
    }
    // Setup divides by this sum, so it must be positive. A face without usable values gets four
    // fifths above the baseline: 800 and 200 for 1000 units per em.
    if (t.WinAscent + t.WinDescent <= 0) {
        t.WinAscent = upem * 4 / 5;
        t.WinDescent = upem - t.WinAscent;
    }
    return t;
}

// Underline and strike-out lines from the face's tables, kept inside the cell. `em` is the size
// the face's units are scaled to.
void SetLines(FontMetrics& m, const FaceTables& t, std::int32_t em, std::int32_t upem) {
    // The ascent and height of m must be set before this, because the lines are placed and limited
    // by them. Without a table the underline lies a tenth of the em below the baseline and is a
    // twentieth thick: -100 and 50 for 1000 units.
    std::int64_t ulPos = t.Post ? t.Post->underlinePosition : -upem / 10;
    std::int64_t ulSize = t.Post && t.Post->underlineThickness > 0 ? t.Post->underlineThickness : upem / 20;
    // Thickness stays within a sixth of the em, whatever a broken table says.
    const std::int32_t maxThickness = std::max(1, em / 6);
    // At least one pixel remains at small sizes: 50 of 1000 units at em 8 round to 0 and are
    // raised to 1.
    m.UnderlineThickness = std::clamp(Scale(ulSize, em, upem), 1, maxThickness);
    // Table positions are negative below the baseline, so subtracting moves down. At least one row
    // stays free under the baseline.
    m.UnderlineTop = std::max(m.Ascent + 1, m.Ascent - Scale(ulPos, em, upem));
    // Staying inside the cell comes before the free row: with a height of 16 and a thickness of 1,
    // a line wanted at row 17 is drawn at row 15.
    m.UnderlineTop = std::max(0, std::min(m.UnderlineTop, m.Height - m.UnderlineThickness));
    std::int64_t soPos = t.Os2 && t.Os2->yStrikeoutPosition > 0 ? t.Os2->yStrikeoutPosition : upem * 3 / 10;
    std::int64_t soSize = t.Os2 && t.Os2->yStrikeoutSize > 0 ? t.Os2->yStrikeoutSize : ulSize;
    m.StrikeOutThickness = std::clamp(Scale(soSize, em, upem), 1, maxThickness);
    m.StrikeOutTop = std::clamp(m.Ascent - Scale(soPos, em, upem), 0, std::max(0, m.Height - m.StrikeOutThickness));
}

// Rows of ink above and below the baseline over the printable ASCII characters, as the glyphs
// load with these flags (hinted outline boxes, or bitmap strikes).
std::pair<std::int32_t, std::int32_t> AsciiInkRows(FT_Face face, FT_Int32 flags) {
    std::int32_t above = 0, below = 0;
    for (FT_ULong c = 0x21; c < 0x7F; ++c) {
        FT_UInt index = FT_Get_Char_Index(face, c);
        // A character the face lacks or cannot load is left out, so that the missing-glyph box
        // does not count as ink.
        if (index == 0 || FT_Load_Glyph(face, index, flags) != 0) continue;
        FT_GlyphSlot slot = face->glyph;
        if (slot->format == FT_GLYPH_FORMAT_BITMAP) {
            if (slot->bitmap.rows == 0) continue;
            above = std::max(above, slot->bitmap_top);
            below = std::max(below, static_cast<std::int32_t>(slot->bitmap.rows) - slot->bitmap_top);
        } else if (slot->format == FT_GLYPH_FORMAT_OUTLINE && slot->outline.n_points > 0) {
            FT_BBox box;
            FT_Outline_Get_CBox(&slot->outline, &box);
            // Outline boxes are in 64ths of a pixel and are rounded outwards: a yMin of -130 gives
            // (130 + 63) >> 6 = 3 rows, since 2 rows would cut the tail.
            above = std::max(above, static_cast<std::int32_t>((box.yMax + 63) >> 6));
            below = std::max(below, static_cast<std::int32_t>((-box.yMin + 63) >> 6));
        }
    }
    return {above, below};
}

// Ink of a few glyphs loaded with the given flags, rendered mono.
std::int64_t ProbeInk(FT_Face face, FT_Int32 flags, bool wantBitmap) {
    std::int64_t ink = 0;
    for (FT_ULong c : {FT_ULong{'H'}, FT_ULong{'n'}, FT_ULong{'o'}, FT_ULong{'e'}}) {
        FT_UInt index = FT_Get_Char_Index(face, c);
        if (index == 0 || FT_Load_Glyph(face, index, flags) != 0) continue;
        // Returns -1 when a glyph does not come in the wanted form, for instance when this size
        // has no bitmap strike and an outline was loaded instead. The caller has to tell that
        // apart from an ink of 0.
        if ((face->glyph->format == FT_GLYPH_FORMAT_BITMAP) != wantBitmap) return -1;
        if (face->glyph->format == FT_GLYPH_FORMAT_OUTLINE && FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO) != 0) continue;
        GlyphImage img = FromBitmap(face->glyph);
        for (std::uint8_t v : img.Coverage) ink += v != 0;
    }
    return ink;
}

} // namespace

// Chooses the size, measures the cell, then derives weight and rotation. The face is left at the
// chosen size, which later glyph loads rely on, and Request, Primary and the synthetic style flags
// must be set before the call.
void Font::Impl::Setup() {
    FT_Face face = Primary->Get();
    Scalable = FT_IS_SCALABLE(face) && face->units_per_EM != 0;
    const bool bold = (Request.Weight == 0 ? kFontWeightNormal : Request.Weight) >= kFontWeightBoldFrom;
    FontMetrics m;
    if (Scalable) {
        const std::int32_t upem = face->units_per_EM;
        const FaceTables t = ReadTables(face);
        auto ascentFor = [&](std::int32_t em) { return Scale(t.WinAscent, em, upem); };
        auto descentFor = [&](std::int32_t em) { return Scale(t.WinDescent, em, upem); };

        std::int32_t cellTarget = 0;
        // A negative height asks for the em itself, so -12 gives em 12. Zero takes the default,
        // and a positive height asks for the whole cell, ascent plus descent. The 64-bit negation
        // keeps the lowest int from overflowing.
        if (Request.Height < 0) {
            Em = static_cast<std::int32_t>(std::clamp<std::int64_t>(-std::int64_t{Request.Height}, 1, kMaxEmPixels));
        } else if (Request.Height == 0) {
            Em = kDefaultEmPixels;
        } else {
            cellTarget = static_cast<std::int32_t>(std::min<std::int64_t>(Request.Height, std::int64_t{kMaxEmPixels} * 4));
            // The ascent and descent are rounded separately, so the estimate can be one off and
            // the loops after it settle the largest em that fits. For a cell of 16 with 1900 + 500
            // of 2048 units the estimate is 14; that gives 13 + 3 = 16, while 15 would give 14 + 4
            // = 18.
            double estimate = static_cast<double>(cellTarget) * upem / static_cast<double>(t.WinAscent + t.WinDescent);
            Em = static_cast<std::int32_t>(std::clamp<double>(std::lround(estimate), 1, kMaxEmPixels));
            while (Em > 1 && ascentFor(Em) + descentFor(Em) > cellTarget) --Em;
            while (Em < kMaxEmPixels && ascentFor(Em + 1) + descentFor(Em + 1) <= cellTarget) ++Em;
        }

        // Horizontal scale for a requested average width.
        std::int64_t avgUnits = t.Os2 && t.Os2->xAvgCharWidth > 0 ? t.Os2->xAvgCharWidth : upem / 2;
        double xScale = 1.0;
        // The average in pixels at the present em, read again on every pass below because the em
        // may shrink. It is at least 1, which keeps the division by it sound.
        auto naturalAverage = [&] { return std::max(1.0, static_cast<double>(avgUnits) * Em / upem); };
        // Sizes the face; with a cell height to meet, steps the em down until the ink fits it.
        std::pair<std::int32_t, std::int32_t> ink;
        for (;;) {
            if (Request.Width != 0) {
                // The sign of a requested width is ignored. With an average of 7 pixels at em 14,
                // a width of 10 gives a factor of 10 / 7, and the character width becomes 20
                // pixels while the height stays at 14.
                double width = std::clamp<double>(std::abs(static_cast<double>(Request.Width)), 1.0, kMaxEmPixels * 4.0);
                // Glyphs at most 16 times wider or narrower than the face draws them.
                xScale = std::clamp(width / naturalAverage(), 1.0 / 16, 16.0);
            }
            CharHeight = static_cast<FT_F26Dot6>(Em) * 64;
            CharWidth = std::max<FT_F26Dot6>(64, std::lround(Em * 64 * xScale));
            // At 72 dots per inch a point is a pixel, so sizes in 64ths of a point are 64ths of a
            // pixel.
            if (FT_Error error = FT_Set_Char_Size(face, CharWidth, CharHeight, 72, 72))
                throw EFontError(Format("Cannot size font \"%s\" to %d pixels: %s",
                                        {Primary->Source().Path, Em, FreeTypeErrorText(error)}));
            // A face's bitmap strikes are its crisp small sizes; a strike that is much lighter than
            // the outlines it stands for (a bold face carrying regular bitmaps) is not used.
            UseBitmaps = true;
            // Decided again on each pass, since a strike may exist at one em and not at the next.
            // It comes before the ink is measured because AdvanceFlags reads the result.
            if (Request.Quality == FontQuality::Mono && FT_HAS_FIXED_SIZES(face)) {
                std::int64_t bitmapInk = ProbeInk(face, FT_LOAD_TARGET_MONO, true);
                if (bitmapInk >= 0) {
                    std::int64_t outlineInk = ProbeInk(face, FT_LOAD_TARGET_MONO | FT_LOAD_NO_BITMAP, false);
                    // The strike is dropped below 80 percent of the outline's ink: 70 pixels
                    // against 100 drop it, 85 keep it. An outline result of 0 or -1 makes the test
                    // false, so the strike is then kept.
                    if (bitmapInk * 10 < outlineInk * 8) UseBitmaps = false;
                }
            }
            ink = AsciiInkRows(face, AdvanceFlags(face));
            // A glyph reaching far beyond the em is broken; it does not get to stretch the cell.
            ink.first = std::min(ink.first, 2 * Em + 2);
            ink.second = std::min(ink.second, 2 * Em + 2);
            const std::int64_t needed = std::int64_t{std::max(ascentFor(Em), ink.first)} + std::max(descentFor(Em), ink.second);
            // Without a cell to meet, one pass is enough. An em of 1 is accepted even when the ink
            // does not fit, as there is nothing smaller.
            if (cellTarget == 0 || Em == 1 || needed <= cellTarget) break;
            // Shrinks in proportion but by at least one, so the loop ends: em 14 needing 18 rows
            // for a cell of 16 goes to 14 * 16 / 18 = 12.
            Em = std::max<std::int32_t>(1, std::min<std::int64_t>(Em - 1, Em * std::int64_t{cellTarget} / needed));
        }
        // The cell holds the ink of every printable ASCII character.
        m.Ascent = std::max(ascentFor(Em), ink.first);
        m.Descent = std::max({0, descentFor(Em), ink.second});
        // A positive height asks for exactly that cell; the spare rows go below the baseline.
        if (cellTarget > 0 && m.Ascent + m.Descent < cellTarget) m.Descent = cellTarget - m.Ascent;
        m.Height = m.Ascent + m.Descent;
        m.InternalLeading = std::max(0, m.Height - Em);
        if (t.Hhea) {
            // The part of the line gap that the Windows cell does not already cover. With a gap of
            // 100, a cell of 2400 and an ascender minus descender of 2350, 50 units remain; a
            // negative rest counts as none.
            std::int64_t gap = std::int64_t{t.Hhea->Line_Gap} -
                               ((t.WinAscent + t.WinDescent) - (std::int64_t{t.Hhea->Ascender} - t.Hhea->Descender));
            m.ExternalLeading = std::max(0, Scale(std::max<std::int64_t>(0, gap), Em, upem));
        }

        m.AveCharWidth = static_cast<std::int32_t>(std::lround(naturalAverage() * xScale));
        m.MaxCharWidth = static_cast<std::int32_t>(std::lround(face->max_advance_width * Em * xScale / upem));
        SetLines(m, t, Em, upem);
    } else {
        SetupStrikes(m);
    }

    // One pixel for about every 24 of the em, rounded, and at least one: em 12 gives 1 and em 36
    // gives 2. LookupUncached adds it to advances and Render to the glyphs, so spacing and
    // pictures agree.
    BoldStrength = SyntheticBold ? std::max(1, (Em + 12) / 24) : 0;
    // A weight of zero or below means not specified and is reported as normal; others are limited
    // to 1 to 1000.
    m.Weight = Request.Weight > 0 ? std::clamp(Request.Weight, 1, 1000) : kFontWeightNormal;
    if (bold && m.Weight < kFontWeightBoldFrom) m.Weight = kFontWeightBold;
    m.Overhang = BoldStrength;
    m.MaxCharWidth = std::max(m.MaxCharWidth, m.AveCharWidth) + BoldStrength;
    m.FixedPitch = FT_IS_FIXED_WIDTH(face);
    Metrics = m;

    Escapement = NormalizeEscapement(Request.Escapement);
    // Quarter turns use exact whole sines, so glyphs can be turned without resampling: 2700 gives
    // quarter 3 with cosine 0 and sine -1. For other angles, such as 450, a quarter of -1 tells
    // RenderFlags and Render to rotate freely.
    if (Escapement % 900 == 0) {
        Quarter = Escapement / 900;
        Cos = kQuarterCos[Quarter];
        Sin = kQuarterSin[Quarter];
    } else {
        Quarter = -1;
        double radians = Escapement * std::numbers::pi / 1800.0;
        Cos = std::cos(radians);
        Sin = std::sin(radians);
    }
}

// A face of bitmap strikes: like the classic raster fonts, the largest strike whose character
// height (its ascent) fits the request, else the smallest. Strikes are never scaled.
void Font::Impl::SetupStrikes(FontMetrics& m) {
    FT_Face face = Primary->Get();
    struct Strike {
        int Index;
        std::int32_t Ascent, Descent, Ppem, Width;
    };
    std::vector<Strike> strikes;
    for (int i = 0; i < face->num_fixed_sizes; ++i) {
        // Selecting a strike is how its metrics become readable, but it also changes the face's
        // current size, so the chosen strike is selected again after the search.
        if (FT_Select_Size(face, i) != 0) continue;
        const FT_Size_Metrics& sm = face->size->metrics;
        const std::int64_t ascent = (std::int64_t{sm.ascender} + 32) >> 6;
        const std::int64_t descent = (-std::int64_t{sm.descender} + 32) >> 6;
        // A strike taller than any font we make is a damaged file; its size would also become the
        // size of every fallback glyph drawn with it.
        if (ascent < 0 || ascent > kMaxEmPixels || descent < -kMaxEmPixels || descent > kMaxEmPixels) continue;
        strikes.push_back({i, static_cast<std::int32_t>(ascent), static_cast<std::int32_t>(descent),
                           std::max<std::int32_t>(1, sm.y_ppem),
                           std::clamp<std::int32_t>(face->available_sizes[i].width, 0, kMaxEmPixels)});
    }
    if (strikes.empty())
        throw EFontError(Format("Cannot use font \"%s\": none of its bitmap sizes loads with a usable height", {Primary->Source().Path}));
    // A positive height is compared with the whole cell, while a negative or zero one is compared
    // with the ascent alone.
    const bool byCell = Request.Height > 0;
    const std::int64_t want = Request.Height < 0 ? -std::int64_t{Request.Height} : Request.Height == 0 ? kDefaultEmPixels : Request.Height;
    auto measure = [&](const Strike& s) { return byCell ? std::int64_t{s.Ascent} + s.Descent : std::int64_t{s.Ascent}; };
    const Strike* best = nullptr;
    const Strike* smallest = &strikes.front();
    for (const Strike& s : strikes) {
        if (measure(s) < measure(*smallest)) smallest = &s;
        // With ascents of 8, 12 and 16, a request of -13 takes 12 and a request of -6, which none
        // fits, falls back to 8. Among equal strikes the first one wins.
        if (measure(s) <= want && (!best || measure(s) > measure(*best))) best = &s;
    }
    if (!best) best = smallest;
    if (FT_Error error = FT_Select_Size(face, best->Index))
        throw EFontError(Format("Cannot size font \"%s\": %s", {Primary->Source().Path, FreeTypeErrorText(error)}));
    // The ascent serves as the em here, and at least 1 is kept because later sizes are derived
    // from it, including those of fallback faces.
    Em = std::max(1, best->Ascent);
    CharHeight = CharWidth = static_cast<FT_F26Dot6>(Em) * 64;
    m.Ascent = best->Ascent;
    m.Descent = std::max(0, best->Descent);
    m.Height = m.Ascent + m.Descent;
    m.InternalLeading = std::max(0, m.Height - Em);
    const std::int32_t upem = std::max<std::int32_t>(1, face->units_per_EM);
    m.AveCharWidth = best->Width;
    // The advance of x replaces the width stated by the strike when that glyph loads. It has to be
    // read after the final selection, or it would belong to another strike.
    if (FT_Load_Char(face, 'x', FT_LOAD_DEFAULT) == 0)
        m.AveCharWidth = static_cast<std::int32_t>((face->glyph->advance.x + 32) >> 6);
    m.MaxCharWidth = std::max(static_cast<std::int32_t>((face->size->metrics.max_advance + 32) >> 6),
                              Scale(face->max_advance_width, best->Ppem, upem));
    SetLines(m, ReadTables(face), best->Ppem, upem);
}

// For the primary face the answer stored by Setup is used; other faces are asked each time.
bool Font::Impl::IsScalable(FT_Face face) const {
    return face == Primary->Get() ? Scalable : FT_IS_SCALABLE(face) && face->units_per_EM != 0;
}

FT_Int32 Font::Impl::AdvanceFlags(FT_Face face) const {
    // These flags serve measuring, shaping and, through RenderFlags, drawing, so that advances
    // match the pictures. Bitmap strikes are used for mono text only; smoothed text takes
    // outlines.
    FT_Int32 flags = Request.Quality == FontQuality::Mono ? FT_LOAD_TARGET_MONO : (FT_LOAD_TARGET_NORMAL | FT_LOAD_NO_BITMAP);
    switch (Request.Hinting) {
    case FontHinting::Full:
    case FontHinting::Medium: break;
    case FontHinting::Slight:
        // Light hinting is a smoothing mode, so mono text keeps its own target.
        if (Request.Quality != FontQuality::Mono) flags = FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP;
        break;
    case FontHinting::None: flags |= FT_LOAD_NO_HINTING; break;
    }
    if (!UseBitmaps) flags |= FT_LOAD_NO_BITMAP;
    // This comes last because it must win over the lines before it: a face with strikes only would
    // load nothing if bitmaps were refused.
    if (!IsScalable(face)) flags &= ~FT_LOAD_NO_BITMAP;
    return flags;
}

FT_Int32 Font::Impl::RenderFlags(FT_Face face) const {
    FT_Int32 flags = AdvanceFlags(face);
    // Outlines rotate better than bitmaps; bitmap strikes serve multiples of 90 degrees exactly.
    if (Quarter < 0 && IsScalable(face)) flags |= FT_LOAD_NO_BITMAP;
    return flags;
}

// Gives the open face of a slot, or null when that slot has none. The fallback in slot 1 is opened
// on first need, at the size Setup chose, so this must not be called for it earlier.
FT_Face Font::Impl::SlotFace(std::uint8_t slot) {
    if (slot == 0) return Primary->Get();
    if (slot >= 2) return slot - 2u < FoundFaces.size() ? FoundFaces[slot - 2u]->Get() : nullptr;
    if (!FallbackTried) {
        // Set before the attempt, so a fallback that cannot be opened is tried only once rather
        // than for each missing character.
        FallbackTried = true;
        if (FallbackSource.Bytes) {
            try {
                auto handle = std::make_unique<FaceHandle>(FallbackSource);
                if (FT_IS_SCALABLE(handle->Get()) && FT_Set_Char_Size(handle->Get(), CharWidth, CharHeight, 72, 72) == 0)
                    Fallback = std::move(handle);
            } catch (const EFontError&) {
                Fallback.reset();
            }
        }
    }
    return Fallback ? Fallback->Get() : nullptr;
}

// Finds which face draws a character: the primary if it has it, else the one the finder names for
// this language, else the fallback. A result of 0 also means that no other face was found, and the
// primary's missing glyph is then shown.
std::uint8_t Font::Impl::SlotForChar(char32_t codePoint, std::string_view language) {
    FT_Face primary = Primary->Get();
    if (FT_Get_Char_Index(primary, codePoint) != 0) return 0;
    // Symbol fonts keep these characters at 0xF000 and up, where LookupUncached finds them, so no
    // other face is searched.
    if (primary->charmap && primary->charmap->encoding == FT_ENCODING_MS_SYMBOL && codePoint < 0x100) return 0;
    if (codePoint < 0x20) return 0;
    const std::uint64_t key = (std::uint64_t{std::hash<std::string_view>{}(language) & 0xFFFFFFFFu} << 32) | codePoint;
    if (auto it = FoundSlots.find(key); it != FoundSlots.end()) return it->second;
    std::uint8_t slot = 0;
    const bool bold = (Request.Weight == 0 ? kFontWeightNormal : Request.Weight) >= kFontWeightBoldFrom;
    std::optional<FaceSource> found;
    if (Finder) found = Finder->Find(Family, bold, Request.Italic, codePoint, language);
    if (found) {
        // A face that is already open under another slot is reused, so that one file does not end
        // up with two sets of cached glyphs.
        if (FallbackSource.Bytes && found->Path == FallbackSource.Path && found->Index == FallbackSource.Index) {
            if (SlotFace(1)) slot = 1;
        } else if (found->Path == Primary->Source().Path && found->Index == Primary->Source().Index) {
            slot = 0;
        } else {
            for (std::size_t i = 0; i < FoundFaces.size(); ++i) {
                const FaceSource& src = FoundFaces[i]->Source();
                if (src.Path == found->Path && src.Index == found->Index) slot = static_cast<std::uint8_t>(i + 2);
            }
            // The limit keeps slot numbers within their 8 bits: the 250th face gets slot 251. A
            // face that is not scalable or fails to open leaves the slot at 0, and that answer is
            // remembered as well.
            if (slot == 0 && FoundFaces.size() < 250) {
                try {
                    auto handle = std::make_unique<FaceHandle>(*found);
                    if (FT_IS_SCALABLE(handle->Get()) &&
                        FT_Set_Char_Size(handle->Get(), CharWidth, CharHeight, 72, 72) == 0) {
                        FoundFaces.push_back(std::move(handle));
                        // The size has already grown by one, so the first found face gets slot 2,
                        // which SlotFace maps back to index 0.
                        slot = static_cast<std::uint8_t>(FoundFaces.size() + 1);
                    }
                } catch (const EFontError&) {
                }
            }
        }
    } else if (FT_Face fallback = SlotFace(1); fallback && FT_Get_Char_Index(fallback, codePoint) != 0) {
        slot = 1;
    }
    // The faces stay open when the answers are dropped, so slot numbers held by cached glyphs
    // remain valid.
    if (FoundSlots.size() > kMaxCachedChars) FoundSlots.clear();
    FoundSlots.emplace(key, slot);
    return slot;
}

hb_font_t* Font::Impl::HbFont(std::uint8_t slot) {
    if (slot < HbFonts.size() && HbFonts[slot]) return HbFonts[slot].get();
    FT_Face face = SlotFace(slot);
    // Gives null for a slot without a face and for a face with bitmap strikes only, which is not
    // shaped here.
    if (!face || !IsScalable(face)) return nullptr;
    if (HbFonts.size() <= slot) HbFonts.resize(slot + 1u);
    HbFonts[slot].reset(hb_ft_font_create_referenced(face));
    // Advances as the unshaped path measures them: hinted, from the same strikes.
    hb_ft_font_set_load_flags(HbFonts[slot].get(), AdvanceFlags(face));
    return HbFonts[slot].get();
}

const CharGlyph& Font::Impl::LookupUncached(char32_t codePoint) {
    // Characters below 128 live in a plain array with a known flag each, which spares the map
    // lookup for the most frequent ones.
    if (codePoint < 128 && AsciiKnown[codePoint]) return Ascii[codePoint];
    if (codePoint >= 128) {
        auto it = Chars.find(codePoint);
        if (it != Chars.end()) return it->second;
    }
    CharGlyph g;
    FT_Face face = Primary->Get();
    g.Index = FT_Get_Char_Index(face, codePoint);
    // Symbol fonts place their characters in a private range: 0x41 is looked up again as 0xF041.
    if (g.Index == 0 && face->charmap && face->charmap->encoding == FT_ENCODING_MS_SYMBOL && codePoint < 0x100)
        g.Index = FT_Get_Char_Index(face, 0xF000 | codePoint);
    // Control characters do not go to the fallback. An index still 0 after this loads the primary
    // face's missing glyph, whose advance is then used.
    if (g.Index == 0 && codePoint >= 0x20) {
        if (FT_Face fallback = SlotFace(1)) {
            if (FT_UInt index = FT_Get_Char_Index(fallback, codePoint)) {
                g.Slot = 1;
                g.Index = index;
                face = fallback;
            }
        }
    }
    if (FT_Load_Glyph(face, g.Index, AdvanceFlags(face)) == 0) {
        FT_Pos advance = face->glyph->advance.x;
        // Advances are in 64ths and rounded to whole pixels: 480 gives (480 + 32) >> 6 = 8. If the
        // glyph does not load, the advance keeps its initial value.
        g.Advance = static_cast<std::int32_t>((advance + 32) >> 6) + BoldStrength;
    }
    if (codePoint < 128) {
        Ascii[codePoint] = g;
        AsciiKnown[codePoint] = true;
        return Ascii[codePoint];
    }
    return Chars.emplace(codePoint, g).first->second;
}

const GlyphImage& Font::Impl::Image(const CharGlyph& glyph, int phaseX, int phaseY) {
    // The phases take four bits each, so both must stay below 16. The glyph index fills the 32
    // bits from bit 8 and the slot lies above it, so different glyphs cannot share a key.
    std::uint64_t key = (std::uint64_t{glyph.Slot} << 40) | (std::uint64_t{glyph.Index} << 8) |
                        (static_cast<std::uint64_t>(phaseX) << 4) | static_cast<std::uint64_t>(phaseY);
    auto it = Glyphs.find(key);
    if (it != Glyphs.end()) return it->second;
    GlyphImage img = Render(glyph, phaseX, phaseY);
    MakeSpans(img);
    // MakeSpans leaves the list of offsets empty, but one 32-bit offset for each full pixel is
    // counted now for images small enough to get the list.
    const std::size_t offsets = img.FullPixels <= kMaxOffsetPixels ? static_cast<std::size_t>(img.FullPixels) : 0;
    GlyphBytes.Add(img.Coverage.size() + img.Channels.size() + img.Spans.size() * sizeof(GlyphSpan) + offsets * sizeof(std::uint32_t) +
                  sizeof(GlyphImage) + 32);
    return Glyphs.emplace(key, std::move(img)).first->second;
}

void Font::Impl::TrimCache() {
    // Over the budget of all fonts, the font being drawn gives up what it holds.
    const bool allOver = CacheBytes::Total() > kAllFontsBudgetBytes;
    // This ends every reference that Image returned, so it must not run while a glyph picture is
    // in use. The ASCII images are dropped together with the glyphs and the byte count restarts at
    // zero.
    if (GlyphBytes.Own() > kGlyphBudgetBytes || allOver) {
        Glyphs.clear();
        AsciiImages = {};
        GlyphBytes.Set(0);
    }
    if (Chars.size() > kMaxCachedChars) Chars.clear();
    if (Shaped.size() > kMaxShapedLines || allOver) {
        Shaped.clear();
        ShapedBytes.Set(0);
    }
}

// Slot numbers in the character, glyph and shaping caches refer to the found faces, so these faces
// may go only together with the caches. The primary face and the fallback stay open.
void Font::Impl::ResetCaches() {
    Ascii = {};
    AsciiKnown = {};
    Chars.clear();
    Glyphs.clear();
    AsciiImages = {};
    GlyphBytes.Set(0);
    Shaped.clear();
    ShapedBytes.Set(0);
    HbFonts.clear();
    FoundSlots.clear();
    FoundFaces.clear();
}

std::int64_t Font::Impl::ProbeWeight() {
    std::int64_t sum = 0;
    // The loop over a string literal also visits its terminating zero, which the break leaves out.
    for (char32_t c : U"Hnoe") {
        if (c == 0) break;
        // Goes through the normal image path, so the sum includes synthetic bold and the pictures
        // stay in the glyph cache.
        const GlyphImage& img = Image(Lookup(c), 0, 0);
        for (std::uint8_t v : img.Coverage) sum += v;
    }
    return sum;
}

GlyphImage Font::Impl::Render(const CharGlyph& glyph, int phaseX, int phaseY) {
    FT_Face face = SlotFace(glyph.Slot);
    // An empty image is returned when the face or glyph is unavailable. Image caches that as well,
    // so a failing glyph is not rendered again on each use.
    if (!face || FT_Load_Glyph(face, glyph.Index, RenderFlags(face)) != 0) return {};
    FT_GlyphSlot slot = face->glyph;
    // Subpixels lie side by side on the screen: only upright text uses them.
    const bool subpixels = Request.Quality == FontQuality::Subpixel && Quarter == 0;
    const bool vertical = Request.Subpixels == SubpixelLayout::Vrgb || Request.Subpixels == SubpixelLayout::Vbgr;
    const FT_Render_Mode mode = Request.Quality == FontQuality::Mono ? FT_RENDER_MODE_MONO
                                : subpixels                          ? (vertical ? FT_RENDER_MODE_LCD_V : FT_RENDER_MODE_LCD)
                                                                     : FT_RENDER_MODE_NORMAL;
    GlyphImage img;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_Outline* outline = &slot->outline;
        if (SyntheticBold) {
            // Grow every stem by whole pixels to the right, keeping the left edges where hinting put them.
            FT_Outline_EmboldenXY(outline, 64 * BoldStrength, 0);
            FT_Outline_Translate(outline, 32 * BoldStrength, 0);
        }
        if (SyntheticItalic) {
            // FreeType's 16.16 matrix form of kItalicSlant: x grows by about 0.21 of the height
            // above the baseline. The two values must stay equal for outlines and bitmaps to lean
            // alike.
            FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000};
            FT_Outline_Transform(outline, &shear);
        }
        // The slant comes before the rotation, since it is relative to the upright baseline.
        if (Quarter < 0) {
            auto fixed = [](double v) { return static_cast<FT_Fixed>(std::lround(v * 65536)); };
            FT_Matrix rotation{fixed(Cos), fixed(-Sin), fixed(Sin), fixed(Cos)};
            FT_Outline_Transform(outline, &rotation);
            // The phase moves the pen within its pixel, in 64ths. Outlines count y upwards and the
            // phase counts downwards, hence the minus.
            FT_Outline_Translate(outline, phaseX * 64 / kPhases, -phaseY * 64 / kPhases);
        }
        if (FT_Render_Glyph(slot, mode) != 0) return {};
        img = FromBitmap(slot, Request.Subpixels == SubpixelLayout::Bgr || Request.Subpixels == SubpixelLayout::Vbgr);
        // Quarter turns are made on the finished picture, so hinting done for upright text is
        // kept.
        if (Quarter > 0) return RotateQuarter(img, Quarter);
        return img;
    }
    if (slot->format != FT_GLYPH_FORMAT_BITMAP) return {};
    img = FromBitmap(slot);
    // The same order as for outlines: bold, slant, then rotation. The first two work along the
    // upright rows and would go the wrong way on a turned picture.
    if (SyntheticBold) img = EmboldenImage(img, BoldStrength);
    if (SyntheticItalic) img = ShearImage(img, kItalicSlant);
    if (Quarter < 0) return RotateAny(img, Cos, Sin, phaseX, phaseY);
    if (Quarter > 0) return RotateQuarter(img, Quarter);
    return img;
}

} // namespace vb
