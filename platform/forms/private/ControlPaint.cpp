/*
 * Paints the classic 3D pieces of controls straight into the caller's DC, keeping nothing between
 * calls. The larger pieces build on the smaller: a scroll arrow is an arrow button, which places
 * an arrow glyph, and a check box caption goes through the common text routine. System colours are
 * looked up at each call, so a change of scheme shows at the next paint. Input rectangles are
 * copied before they are shrunk, so the caller's stay as they were.
 */
#include "platform/forms/private/ControlPaint.h"

#include "platform/graphics/Color.h"
#include "platform/graphics/ColorScheme.h"

#include <algorithm>

namespace vb {

void FillSolid(HDC DC, const TRect& Rect, COLORREF Color) {
    const HBRUSH brush = CreateSolidBrush(Color);
    FillRect(DC, &Rect, brush);
    // This brush is made here and must be deleted here; those from GetSysColorBrush belong to the
    // system and are left alone.
    DeleteObject(brush);
}

void DrawControlText(HDC DC, const std::string& Text, TRect Rect, UINT Flags, bool Enabled, COLORREF Color) {
    if (Text.empty()) return;
    SetBkMode(DC, TRANSPARENT);
    const int count = static_cast<int>(Text.size());
    if (Enabled) {
        SetTextColor(DC, Color);
        DrawTextA(DC, Text.c_str(), count, &Rect, Flags);
        return;
    }
    if (!CurrentColorScheme().EmbossedDisabledText) {
        SetTextColor(DC, GetSysColor(COLOR_GRAYTEXT));
        DrawTextA(DC, Text.c_str(), count, &Rect, Flags);
        return;
    }
    // The highlight copy goes down first so that the shadow copy covers it where they overlap,
    // leaving a light rim at the lower right.
    TRect shifted = OffsetRect(Rect, 1, 1);
    SetTextColor(DC, GetSysColor(COLOR_BTNHIGHLIGHT));
    DrawTextA(DC, Text.c_str(), count, &shifted, Flags);
    SetTextColor(DC, GetSysColor(COLOR_BTNSHADOW));
    DrawTextA(DC, Text.c_str(), count, &Rect, Flags);
}

void DrawCheckCaption(HDC DC, const std::string& Caption, const TRect& Text, const TRect& Client, bool RightAligned,
                      bool Enabled, bool Focused, COLORREF Color) {
    DrawControlText(DC, Caption, Text, DT_SINGLELINE | (RightAligned ? DT_LEFT : DT_RIGHT), Enabled, Color);
    if (!Focused || Caption.empty()) return;
    TRect focus = InflateRect(Text, 1, 1);
    focus.Left = std::max(focus.Left, Client.Left);
    focus.Top = std::max(focus.Top, Client.Top);
    focus.Right = std::min(focus.Right, Client.Right);
    focus.Bottom = std::min(focus.Bottom, Client.Bottom);
    DrawFocusRect(DC, &focus);
}

void DrawButtonFace(HDC DC, const TRect& Rect, bool Pressed, bool Default) {
    TRect r = Rect;
    if (Default || Pressed) {
        FrameRect(DC, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
        r = InflateRect(r, -1, -1);
    }
    // A pressed face has the dark frame even without Default, so its border is two pixels deep in
    // both cases.
    if (Pressed) {
        FrameRect(DC, &r, GetSysColorBrush(COLOR_BTNSHADOW));
        r = InflateRect(r, -1, -1);
        FillRect(DC, &r, GetSysColorBrush(COLOR_BTNFACE));
        return;
    }
    DrawEdge(DC, &r, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_SOFT);
}

void DrawCheckBoxGlyph(HDC DC, TPoint Box, int State, bool Enabled, bool Pressed) {
    TRect r{Box.X, Box.Y, Box.X + 13, Box.Y + 13};
    DrawEdge(DC, &r, EDGE_SUNKEN, BF_RECT);
    const TRect inside = InflateRect(r, -2, -2);
    const bool face = !Enabled || Pressed || State == 2;
    FillRect(DC, &inside, GetSysColorBrush(face ? COLOR_BTNFACE : COLOR_WINDOW));
    if (State == 0) return;
    // The classic 7 x 7 tick.
    static constexpr const char* kTick[7] = {"......#", ".....##", "#...###", "##.###.", "#####..", ".###...", "..#...."};
    const COLORREF ink = !Enabled || State == 2 ? GetSysColor(COLOR_BTNSHADOW) : GetSysColor(COLOR_WINDOWTEXT);
    // The tick starts 3 pixels in and covers 3 to 9, one pixel clear of the edges of the inside
    // area, which runs from 2 to 10.
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x)
            if (kTick[y][x] == '#') SetPixel(DC, Box.X + 3 + x, Box.Y + 3 + y, ink);
}

void DrawSunkenFrame(HDC DC, const TRect& Rect, TRect& Inner) {
    TRect r = Rect;
    DrawEdge(DC, &r, EDGE_SUNKEN, BF_RECT);
    Inner = InflateRect(Rect, -2, -2);
}

void DrawScrollArrow(HDC DC, const TRect& Rect, bool Up, bool Pressed, bool Enabled) {
    DrawArrowButton(DC, Rect, Up ? adUp : adDown, Pressed, Enabled);
}

void DrawArrowButton(HDC DC, const TRect& Rect, TArrowDirection Direction, bool Pressed, bool Enabled) {
    TRect r = Rect;
    if (Pressed) {
        FrameRect(DC, &r, GetSysColorBrush(COLOR_BTNSHADOW));
        r = InflateRect(r, -1, -1);
        FillRect(DC, &r, GetSysColorBrush(COLOR_BTNFACE));
    } else {
        DrawEdge(DC, &r, EDGE_RAISED, BF_RECT | BF_MIDDLE);
    }
    const int shift = Pressed ? 1 : 0;
    // The glyph's 7 x 4 box (4 x 7 across) sits in the middle, rounded up and left.
    const bool upright = Direction == adUp || Direction == adDown;
    // For an up arrow in a 16 x 16 button, cx is 4 + 4 = 8 and cy is 6 + 2 = 8 from the corner,
    // and the glyph covers columns 4 to 10 and rows 6 to 9. The added 4 and 2 match how
    // DrawArrowGlyph counts from its centre, so the two must change together.
    const int cx = Rect.Left + (upright ? (Rect.Width() - 7) / 2 + 4 : (Rect.Width() - 4) / 2 + 2);
    const int cy = Rect.Top + (upright ? (Rect.Height() - 4) / 2 + 2 : (Rect.Height() - 7) / 2 + 4);
    DrawArrowGlyph(DC, Point(cx + shift, cy + shift), Direction, GetSysColor(Enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
}

void DrawArrowGlyph(HDC DC, TPoint Center, TArrowDirection Direction, COLORREF Color) {
    // A triangle 7 pixels wide and 4 deep around the centre.
    for (int row = 0; row < 4; ++row) {
        // Row 0 is the one-pixel tip and row 3 the seven-pixel base. Depth runs from -2 to 1 for
        // up and left and from 1 to -2 for down and right, so opposite arrows fill the same box.
        const int depth = Direction == adUp || Direction == adLeft ? row - 2 : 1 - row;
        for (int across = -row; across <= row; ++across) {
            if (Direction == adUp || Direction == adDown)
                SetPixel(DC, Center.X - 1 + across, Center.Y + depth, Color);
            else
                SetPixel(DC, Center.X + depth, Center.Y - 1 + across, Color);
        }
    }
}

char32_t MnemonicOf(const std::string& Caption) {
    for (std::size_t i = 0; i + 1 < Caption.size(); ++i) {
        if (Caption[i] != '&') continue;
        // A doubled & is a literal ampersand and both are skipped: "Save && E&xit" gives x. The
        // loop stops before the last character, so a trailing & gives no mnemonic.
        if (Caption[i + 1] == '&') {
            ++i;
            continue;
        }
        const auto c = static_cast<unsigned char>(Caption[i + 1]);
        if (c >= 0x80) return 0;
        return static_cast<char32_t>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    }
    return 0;
}

} // namespace vb
