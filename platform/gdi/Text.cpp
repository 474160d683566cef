// The text calls: extents, metrics, ExtTextOut and DrawText.
#include "platform/gdi/Gdi.h"
#include "platform/gdi/private/GdiTable.h"

#include "platform/graphics/Raster.h"
#include "platform/text/FontEngine.h"
#include "platform/text/TextLayout.h"
#include "platform/text/TextRender.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace vb {

using gdi::Table;

namespace gdi {

// The result depends on the current table's look and subpixel switch as well as on log, so the
// same record can yield another request after either changes.
FontRequest RequestOf(const LOGFONTA& log) {
    FontRequest r;
    // A face name that fills all LF_FACESIZE bytes has no terminator. The search is therefore
    // bounded, and the full array length is used when no zero byte turns up.
    const void* zero = std::memchr(log.lfFaceName, 0, LF_FACESIZE);
    const std::size_t len =
        zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - log.lfFaceName) : LF_FACESIZE;
    r.FaceName.assign(log.lfFaceName, len);
    r.Height = log.lfHeight;
    r.Width = log.lfWidth;
    r.Escapement = log.lfEscapement;
    r.Weight = log.lfWeight;
    r.Italic = log.lfItalic != 0;
    r.Underline = log.lfUnderline != 0;
    r.StrikeOut = log.lfStrikeOut != 0;
    r.CharSet = log.lfCharSet;
    r.PitchAndFamily = log.lfPitchAndFamily;
    // Both smooth the glyphs; the clear-type qualities use subpixels when that is switched on.
    const bool clearType = log.lfQuality == CLEARTYPE_QUALITY || log.lfQuality == CLEARTYPE_NATURAL_QUALITY;
    // With subpixel text switched off, the clear-type qualities fall back to Antialiased.
    // DEFAULT_QUALITY comes out as Mono here and is settled by the switch below.
    r.Quality = clearType && Table().SubpixelText()           ? FontQuality::Subpixel
                : clearType || log.lfQuality == ANTIALIASED_QUALITY ? FontQuality::Antialiased
                                                                   : FontQuality::Mono;
    // The default quality is the desktop's smoothing (two-level in the classic look).
    if (log.lfQuality == DEFAULT_QUALITY) {
        // Mono needs no assignment because the expression above has already chosen it. Subpixel
        // smoothing from the look applies without asking SubpixelText(), which governs only the
        // clear-type qualities.
        switch (Table().Look().Fonts.Smoothing) {
        case TextSmoothing::Mono: break;
        case TextSmoothing::Grey: r.Quality = FontQuality::Antialiased; break;
        case TextSmoothing::Subpixel: r.Quality = FontQuality::Subpixel; break;
        }
    }
    r.Hinting = Table().Look().Fonts.Hinting;
    r.Subpixels = Table().Look().Fonts.Subpixels;
    return r;
}

// The match is kept in the font object, which shares ownership of it, so callers must not free the
// returned pointer. A failed match stores nothing, and the next call tries again.
const Font* RealizeFont(FontObject& font) {
    if (!font.realised) {
        try {
            font.realised = FontEngine::Default().Realize(RequestOf(font.log));
        } catch (const Exception&) {
            return nullptr;
        }
    }
    return font.realised.get();
}

} // namespace gdi

namespace {

// A negative count means zero-terminated text. The parameter is 64 bits wide so that a large UINT
// count stays positive instead of turning into that request. Null text gives an empty view
// whatever the count.
std::string_view viewOf(const char* text, std::int64_t count) {
    if (!text) return {};
    if (count < 0) return std::string_view(text);
    return std::string_view(text, static_cast<std::size_t>(count));
}

// Null both when the DC's font handle is unknown and when no face can be realised; callers treat
// the two alike and fail.
const Font* fontOf(gdi::DcObject& dc) {
    gdi::FontObject* f = Table().Font(dc.attrs.font);
    return f ? gdi::RealizeFont(*f) : nullptr;
}

// Runs draw with the DC's clip, further cut to extra (target coordinates) when given.
template <class Draw>
void withClip(gdi::DcObject& dc, const TRect* extra, Draw&& draw) {
    // draw is not called at all when the clip or extra is empty. The TextClip is built from
    // rectangles that belong to the DC's cached clip, so draw must use it at once and not keep it.
    const Region& clip = dc.EffectiveClip();
    if (clip.IsEmpty()) return;
    const std::span<const TRect> rects(clip.Rects());
    if (extra) {
        if (extra->IsEmpty()) return;
        draw(TextClip(*extra, rects));
    } else if (clip.IsRect()) {
        draw(TextClip(rects.front()));
    } else {
        draw(TextClip(rects));
    }
}


// Text of one line with the mnemonic marks taken out.
struct PreparedLine {
    std::string text;
    // Byte offset of the underlined character in text, or npos.
    std::size_t underline = std::string::npos;
};

// A doubled mark becomes one literal '&', and a single mark vanishes. "&File && E&xit" becomes
// "File & Exit": the first mark sets underline to 0, the last one overwrites it with 8, the offset
// of 'x'. Going byte by byte is sound in UTF-8, where '&' never occurs inside a longer sequence.
PreparedLine stripPrefixes(std::string_view line, bool keepUnderline) {
    PreparedLine out;
    out.text.reserve(line.size());
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '&') {
            if (i + 1 < line.size() && line[i + 1] == '&') {
                out.text.push_back('&');
                ++i;
                continue;
            }
            if (i + 1 < line.size()) {
                // The last mark wins, as on the classic desktop.
                if (keepUnderline) out.underline = out.text.size();
                // The marked character is copied by the next round, so the size of text before
                // that copy is exactly its offset.
                continue;
            }
            // A mark at the very end has nothing to underline and is dropped.
            continue;
        }
        out.text.push_back(line[i]);
    }
    return out;
}

// The lines of a DrawText call: one kept in place (single-line text), more on the heap.
class LineList {
public:
    // Adding a line can move the earlier ones, so references and iterators taken before a
    // push_back must not be used after it.
    void push_back(PreparedLine line) {
        if (count_ == 0) {
            first_ = std::move(line);
        } else {
            // The second line brings the first along to the vector. From then on all lines lie
            // side by side there, which begin() and end() rely on for plain pointer iteration.
            if (count_ == 1) more_.push_back(std::move(first_));
            more_.push_back(std::move(line));
        }
        ++count_;
    }
    std::size_t size() const { return count_; }
    PreparedLine& operator[](std::size_t i) { return count_ == 1 ? first_ : more_[i]; }
    PreparedLine* begin() { return count_ == 1 ? &first_ : more_.data(); }
    PreparedLine* end() { return begin() + count_; }

private:
    PreparedLine first_;
    std::vector<PreparedLine> more_;
    std::size_t count_ = 0;
};

// CR, LF and CR LF each end one line, and there is always at least one line: "a\r\nb\n" gives "a",
// "b" and an empty third. The views point into text and must not outlive it.
std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            lines.push_back(text.substr(start, i - start));
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            start = i + 1;
        }
    }
    lines.push_back(text.substr(start));
    return lines;
}

// Tabs become blanks up to the next multiple of tabPixels, measured from the line's start. With
// tabPixels 40, a blank of 4 and a width of 10, eight blanks are added and the width becomes 42,
// past the stop at 40; the next tab then aims at 80. A tab is copied as an ordinary character when
// tabPixels is not positive.
std::string expandTabs(std::string_view line, std::int32_t tabPixels, const Font& font) {
    std::string out;
    std::int64_t width = 0;
    // At least 1, since a font with a zero-width blank would otherwise keep the filling loop below
    // from ever ending.
    const std::int32_t space = std::max(1, TextWidth(font, " "));
    for (std::size_t i = 0; i < line.size();) {
        if (line[i] == '\t' && tabPixels > 0) {
            // Text that already ends on a stop moves to the following one: at width 40 with
            // tabPixels 40 the target is 80.
            const std::int64_t next = (width / tabPixels + 1) * tabPixels;
            while (width < next) {
                out.push_back(' ');
                width += space;
            }
            ++i;
            continue;
        }
        const std::size_t from = i;
        // Moves i past one whole character, so the copy and the measurement below never split a
        // multi-byte sequence.
        DecodeUtf8At(line, i);
        out.append(line.substr(from, i - from));
        width += TextWidth(font, line.substr(from, i - from));
    }
    return out;
}

// Breaks a line into pieces no wider than maxWidth, at blanks where possible; a word wider than
// the line is broken where it stops fitting (one character at least). Blanks at a break go.
std::vector<PreparedLine> wrapLine(const PreparedLine& line, const Font& font, std::int32_t maxWidth, bool rtl) {
    std::vector<PreparedLine> out;
    const std::vector<TextChar> chars = LayoutText(font, line.text, rtl);
    const std::size_t n = chars.size();
    // Index n stands for the end of the text, so a piece reaching to the last character needs no
    // special case.
    auto byteAt = [&](std::size_t index) { return index < n ? chars[index].ByteOffset : line.text.size(); };
    auto piece = [&](std::size_t from, std::size_t to) {
        const std::size_t b0 = byteAt(from), b1 = byteAt(to);
        PreparedLine p{line.text.substr(b0, b1 - b0), std::string::npos};
        // Only the piece containing the underlined character keeps the mark, with its offset
        // counted from the piece's own start. The mark is lost if that character is a blank
        // dropped at a break.
        if (line.underline != std::string::npos && line.underline >= b0 && line.underline < b1)
            p.underline = line.underline - b0;
        out.push_back(std::move(p));
    };
    std::size_t i = 0;
    while (true) {
        if (i >= n) {
            // An empty line still yields one empty piece, so that it takes up its height. When
            // only dropped blanks were left after a break, no further piece is added.
            if (out.empty()) out.push_back({std::string(), std::string::npos});
            break;
        }
        // Widths are summed in logical order: in shaped text the visual positions jump.
        std::size_t j = i;
        std::int64_t width = 0;
        while (j < n && width + chars[j].Advance <= maxWidth) width += chars[j++].Advance;
        if (j == n) {
            piece(i, n);
            break;
        }
        // The search starts at the first character that does not fit, because a blank there lets
        // everything before it stay. With characters 10 wide and maxWidth 40, "ab cde" stops at
        // 'd' (j = 4), walks back to the blank at 2 and gives "ab", then "cde".
        std::size_t k = j;
        while (k > i && chars[k].CodePoint != U' ') --k;
        std::size_t end, next;
        if (k > i) {
            end = k;
            next = k + 1;
        } else {
            // When not even one character fits, j equals i; taking one anyway makes sure the loop
            // moves on.
            end = std::max(j, i + 1);
            next = end;
        }
        piece(i, end);
        i = next;
        while (i < n && chars[i].CodePoint == U' ') ++i;
    }
    return out;
}

// Cuts text so that it, followed by "...", fits into maxWidth.
void addEllipsis(PreparedLine& line, const Font& font, std::int32_t maxWidth, bool rtl) {
    if (TextWidth(font, line.text, rtl) <= maxWidth) return;
    const std::string dots = "...";
    // When the dots alone use up the width, nothing of the text is kept and the line becomes just
    // "...", even if that is wider than maxWidth.
    const std::int32_t room = maxWidth - TextWidth(font, dots, rtl);
    const std::size_t fit = room > 0 ? FitCharCount(font, line.text, room, rtl) : 0;
    std::size_t bytes = 0;
    // fit counts characters while substr needs bytes, so the kept characters are stepped over one
    // by one to find the cut.
    for (std::size_t n = 0; n < fit && bytes < line.text.size(); ++n) DecodeUtf8At(line.text, bytes);
    line.text = line.text.substr(0, bytes) + dots;
    // From offset bytes on the line now holds the dots, so a mark there would underline one of
    // them.
    if (line.underline != std::string::npos && line.underline >= bytes) line.underline = std::string::npos;
}

} // namespace

// Marks and line breaks get no special treatment: the text is measured as a single run. On failure
// size is left untouched.
BOOL GetTextExtentPoint32A(HDC handle, const char* text, int count, TSize* size) {
    gdi::DcObject* dc = Table().Dc(handle);
    if (!dc || !size || (count != 0 && !text)) return FALSE;
    const Font* font = fontOf(*dc);
    if (!font) return FALSE;
    *size = TextExtent(*font, viewOf(text, count), (dc->attrs.textAlign & TA_RTLREADING) != 0);
    return TRUE;
}

BOOL GetTextMetricsA(HDC handle, TEXTMETRICA* tm) {
    gdi::DcObject* dc = Table().Dc(handle);
    if (!dc || !tm) return FALSE;
    gdi::FontObject* fo = Table().Font(dc->attrs.font);
    const Font* font = fo ? gdi::RealizeFont(*fo) : nullptr;
    if (!font) return FALSE;
    const FontMetrics& m = font->Metrics();
    *tm = TEXTMETRICA{};
    tm->tmHeight = m.Height;
    tm->tmAscent = m.Ascent;
    tm->tmDescent = m.Descent;
    tm->tmInternalLeading = m.InternalLeading;
    tm->tmExternalLeading = m.ExternalLeading;
    tm->tmAveCharWidth = m.AveCharWidth;
    tm->tmMaxCharWidth = m.MaxCharWidth;
    tm->tmWeight = m.Weight;
    tm->tmOverhang = m.Overhang;
    tm->tmDigitizedAspectX = 96;
    tm->tmDigitizedAspectY = 96;
    tm->tmFirstChar = 0x20;
    tm->tmLastChar = 0xFF;
    tm->tmDefaultChar = 0x1F;
    tm->tmBreakChar = 0x20;
    // The style flags and the character set repeat what the font record asked for, whereas the
    // measurements above come from the face that was actually matched.
    tm->tmItalic = fo->log.lfItalic ? 1 : 0;
    tm->tmUnderlined = fo->log.lfUnderline ? 1 : 0;
    tm->tmStruckOut = fo->log.lfStrikeOut ? 1 : 0;
    // The classic bit 0 means "variable pitch".
    tm->tmPitchAndFamily = static_cast<BYTE>((fo->log.lfPitchAndFamily & 0xF0) | (m.FixedPitch ? 0 : 1));
    tm->tmCharSet = fo->log.lfCharSet;
    return TRUE;
}

// The order matters: the opaque rectangle is filled first so that the text lies on top, then the
// reference point is moved for the alignment, the text is drawn and the current position advances
// last. A DC without a target draws nothing but still updates the position and succeeds.
BOOL ExtTextOutA(HDC handle, int x, int y, UINT options, const TRect* rect, const char* text, UINT count,
                 const INT* dx) {
    gdi::DcObject* dc = Table().Dc(handle);
    if (!dc || (count > 0 && !text)) return FALSE;
    const Font* font = fontOf(*dc);
    if (!font) return FALSE;
    const std::string_view sv = viewOf(text, count);
    const bool rtl = (options & ETO_RTLREADING) || (dc->attrs.textAlign & TA_RTLREADING);

    std::vector<std::int32_t> advances;
    // dx holds one advance per UTF-8 character, not per byte, so the caller must supply
    // Utf8Length(sv) entries.
    if (dx) advances.assign(dx, dx + Utf8Length(sv));
    TextPaint paint;
    paint.Color = dc->attrs.textColor;
    paint.Opaque = dc->attrs.bkMode == OPAQUE;
    paint.Background = dc->attrs.bkColor;
    paint.Advances = advances;
    paint.RightToLeft = rtl;

    const TRect targetRect = rect ? NormalizeRect(dc->ToTarget(*rect)) : TRect{};
    // The fill needs no text and does not depend on ETO_CLIPPED; a call with an empty string is
    // enough to paint a rectangle in the background colour.
    if (dc->target && rect && (options & ETO_OPAQUE))
        raster::FillRect(*dc->target, raster::Clip(dc->EffectiveClip()), targetRect, ColorToPixel(dc->attrs.bkColor));

    const UINT align = dc->attrs.textAlign;
    // With TA_UPDATECP the x and y arguments are ignored and the text starts at the DC's current
    // position.
    const TPoint logical = (align & TA_UPDATECP) ? dc->attrs.position : TPoint{x, y};
    TSize extent = TextExtent(*font, sv, rtl);
    // The caller's advances replace only the width; the height still comes from the font. The sum
    // runs in 64 bits and is clamped, so large advances cannot wrap around.
    if (!advances.empty()) {
        std::int64_t sum = 0;
        for (std::int32_t a : advances) sum += a;
        extent.cx = Clamp32(sum);
    }
    // TA_CENTER contains the TA_RIGHT bit (6 and 2), and TA_BASELINE the TA_BOTTOM bit (24 and 8).
    // The combined values must therefore be compared whole and tested first. Right-aligned text
    // 100 wide gives along = -100, centred text gives -50.
    std::int32_t along = 0, across = 0;
    if ((align & TA_CENTER) == TA_CENTER)
        along = -extent.cx / 2;
    else if (align & TA_RIGHT)
        along = -extent.cx;
    if ((align & TA_BASELINE) == TA_BASELINE)
        across = -font->Metrics().Ascent;
    else if (align & TA_BOTTOM)
        across = -extent.cy;
    TPoint ref = dc->ToTarget(logical.X, logical.Y);
    // The offsets are measured in the text's own frame, so they are applied after the mapping to
    // target coordinates and with the font at hand, not simply added to x and y.
    if (along != 0 || across != 0) ref = TextFramePoint(*font, ref, along, across);

    if (dc->target && !sv.empty()) {
        const bool clipped = rect && (options & ETO_CLIPPED);
        withClip(*dc, clipped ? &targetRect : nullptr,
                 [&](const TextClip& clip) { DrawText(*dc->target, *font, ref, sv, paint, clip); });
    }
    // Text 30 wide starting at 10 leaves the position at 40, or at -20 when right-aligned. Centred
    // text leaves it where it was.
    if (align & TA_UPDATECP) {
        // The position moves along the writing direction of an upright text only.
        if ((align & TA_CENTER) != TA_CENTER)
            dc->attrs.position.X = Clamp32(std::int64_t{logical.X} + ((align & TA_RIGHT) ? -extent.cx : extent.cx));
    }
    return TRUE;
}

// A negative count is resolved to the real length here, because ExtTextOutA takes an unsigned one.
// Null text turns into an empty string, for which the call succeeds without drawing text.
BOOL TextOutA(HDC dc, int x, int y, const char* text, int count) {
    const std::string_view sv = viewOf(text, count);
    return ExtTextOutA(dc, x, y, 0, nullptr, sv.data(), static_cast<UINT>(sv.size()), nullptr);
}

int DrawTextA(HDC dc, const char* text, int count, TRect* rect, UINT format) {
    return DrawTextExA(dc, text, count, rect, format, nullptr);
}

// Lines are first prepared (tabs, marks, wrapping, ellipsis), then measured if the format needs
// it, and finally either reported through rect (DT_CALCRECT) or drawn. Measuring and drawing share
// the preparation, so a rectangle measured with the same width and flags fits the drawn lines. A
// return of 0 means failure or empty text.
int DrawTextExA(HDC handle, const char* text, int count, TRect* rect, UINT format, DRAWTEXTPARAMS* params) {
    gdi::DcObject* dc = Table().Dc(handle);
    if (!dc || !rect || (count != 0 && !text)) return 0;
    const Font* font = fontOf(*dc);
    if (!font) return 0;
    const std::string_view sv = viewOf(text, count);
    if (params) params->uiLengthDrawn = 0;
    if (sv.empty()) {
        if (format & DT_CALCRECT) {
            rect->Right = rect->Left;
            rect->Bottom = rect->Top;
        }
        return 0;
    }

    const FontMetrics& m = font->Metrics();
    const std::int32_t lineHeight = m.Height;
    const std::int32_t leftMargin = params ? params->iLeftMargin : 0;
    const std::int32_t rightMargin = params ? params->iRightMargin : 0;
    // The tab length is given in average character widths, 8 by default: with an average width of
    // 6 the stops are 48 pixels apart.
    const std::int32_t tabPixels = (params && params->iTabLength > 0 ? params->iTabLength : 8) * std::max(1, m.AveCharWidth);
    const std::int64_t available64 = rect->Width64() - leftMargin - rightMargin;
    const std::int32_t available = Clamp32(available64);
    const bool prefixes = !(format & DT_NOPREFIX);
    const bool rtl = (format & DT_RTLREADING) || (dc->attrs.textAlign & TA_RTLREADING);
    // DT_HIDEPREFIX still removes the marks but draws no underline; DT_NOPREFIX leaves each '&' in
    // the text as it is.
    const bool showUnderline = prefixes && !(format & DT_HIDEPREFIX);

    LineList lines;
    // Marks must go before wrapping, so that they take no width when the breaks are chosen and the
    // underline offset refers to the text wrapLine cuts up.
    auto addLine = [&](std::string_view raw) {
        std::string expanded = (format & DT_EXPANDTABS) ? expandTabs(raw, tabPixels, *font) : std::string(raw);
        PreparedLine line = prefixes ? stripPrefixes(expanded, showUnderline) : PreparedLine{std::move(expanded)};
        // Measuring with a rectangle of no width skips the wrapping, as it would otherwise put
        // every character on a line of its own. Drawing into such a rectangle does wrap, with a
        // width of 1.
        if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE) && !(format & DT_CALCRECT && available <= 0)) {
            for (PreparedLine& piece : wrapLine(line, *font, std::max(available, 1), rtl)) lines.push_back(std::move(piece));
        } else {
            lines.push_back(std::move(line));
        }
    };
    // DT_SINGLELINE leaves CR and LF in the text as ordinary characters and also rules out
    // wrapping.
    if (format & DT_SINGLELINE)
        addLine(sv);
    else
        for (std::string_view raw : splitLines(sv)) addLine(raw);
    // This runs on each finished line, after wrapping and before the widths are taken, so that
    // alignment and DT_CALCRECT see the shortened text.
    if (format & DT_END_ELLIPSIS)
        for (PreparedLine& line : lines) addEllipsis(line, *font, available, rtl);

    std::int32_t widest = 0;
    std::int32_t firstWidth = 0;
    std::vector<std::int32_t> moreWidths;
    // Left-aligned text that is drawn, not measured, never needs its width.
    const bool needWidths = (format & (DT_CALCRECT | DT_CENTER | DT_RIGHT)) != 0;
    if (needWidths) {
        if (lines.size() > 1) moreWidths.reserve(lines.size());
        for (const PreparedLine& line : lines) {
            const std::int32_t w = TextWidth(*font, line.text, rtl);
            if (lines.size() == 1)
                firstWidth = w;
            else
                moreWidths.push_back(w);
            widest = std::max(widest, w);
        }
    }
    // Valid only when needWidths was set; otherwise moreWidths is empty. The single-line case
    // reads firstWidth and so needs no heap allocation.
    auto widthOf = [&](std::size_t i) { return lines.size() == 1 ? firstWidth : moreWidths[i]; };
    const std::int32_t textHeight = Clamp32(std::int64_t{lineHeight} * static_cast<std::int64_t>(lines.size()));
    if (params) params->uiLengthDrawn = static_cast<UINT>(sv.size());

    if (format & DT_CALCRECT) {
        // Left and Top stay fixed. With Left 10, margins 2 and 3 and a widest line of 50, Right
        // becomes 65.
        rect->Right = Clamp32(std::int64_t{rect->Left} + leftMargin + widest + rightMargin);
        rect->Bottom = Clamp32(std::int64_t{rect->Top} + textHeight);
        return textHeight;
    }

    std::int64_t top = rect->Top;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            top = rect->Top + (rect->Height64() - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            top = std::int64_t{rect->Bottom} - lineHeight;
    }

    if (dc->target) {
        const TRect clipRect = NormalizeRect(dc->ToTarget(*rect));
        const bool clipped = !(format & DT_NOCLIP);
        TextPaint paint;
        paint.Color = dc->attrs.textColor;
        paint.Opaque = dc->attrs.bkMode == OPAQUE;
        paint.Background = dc->attrs.bkColor;
        paint.RightToLeft = rtl;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const PreparedLine& line = lines[i];
            std::int64_t left = std::int64_t{rect->Left} + leftMargin;
            // Centring happens between the margins: with 100 available and a line of 40, the line
            // starts 30 to the right of the left margin.
            if (format & DT_CENTER)
                left = std::int64_t{rect->Left} + leftMargin + (available64 - widthOf(i)) / 2;
            else if (format & DT_RIGHT)
                left = std::int64_t{rect->Right} - rightMargin - widthOf(i);
            const TPoint ref = dc->ToTarget(left, top + std::int64_t{lineHeight} * static_cast<std::int64_t>(i));
            withClip(*dc, clipped ? &clipRect : nullptr, [&](const TextClip& clip) {
                // DT_PREFIXONLY skips the glyphs but not the underline, which is drawn exactly
                // where the full text would have it.
                if (!(format & DT_PREFIXONLY)) DrawText(*dc->target, *font, ref, line.text, paint, clip);
                if (line.underline != std::string::npos) {
                    // After shaping: the underlined character's part of its cluster, where it is drawn.
                    for (const TextChar& c : LayoutText(*font, line.text, rtl)) {
                        if (c.ByteOffset != line.underline) continue;
                        DrawTextLine(*dc->target, *font, ref, c.Position, c.Position + c.Advance, TextLine::Underline,
                                     paint.Color, clip);
                        break;
                    }
                }
            });
        }
    }
    if ((format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM)))
        return Clamp32(top - rect->Top + lineHeight);
    return textHeight;
}

} // namespace vb
