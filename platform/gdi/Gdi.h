#pragma once
// The drawing-handle API: device contexts, fonts, brushes, pens, regions and bitmaps behind
// numeric handles, with the classic desktop's names, constants and results.
//
// Coordinates: a DC maps a logical point p to the device point p - windowOrg + viewportOrg, and
// the device point d to the target surface point d + origin (the origin is the window's client or
// outer top-left corner for window DCs, (0, 0) for memory DCs). Clip regions given to
// SelectClipRgn are in device coordinates, IntersectClipRect and GetClipBox in logical ones.
//
// Colours are COLORREF values ($00BBGGRR). System colours (top bit set, see Color.h) are resolved
// through ColorToRGB wherever a COLORREF is taken, so a TColor can be passed as it stands.
//
// Every call accepts any handle value: a handle of the wrong kind, an unknown or a deleted handle
// makes the call fail (FALSE, 0, ERROR or CLR_INVALID as the classic API returns) and never
// crashes. Handles belong to the current drawing state (the desktop's, see DrawingState.h); while
// there is none every call fails so and makes nothing. Strings are UTF-8; a count of -1 means
// "up to the terminating zero".
#include "platform/gdi/Handles.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"

#include <cstddef>
#include <cstdint>

namespace vb {

using INT = std::int32_t;
using WORD = std::uint16_t;
using LPARAM = std::intptr_t;

// ---- Object kinds, stock objects -------------------------------------------------------------

constexpr DWORD OBJ_PEN = 1;
constexpr DWORD OBJ_BRUSH = 2;
constexpr DWORD OBJ_DC = 3;
constexpr DWORD OBJ_FONT = 6;
constexpr DWORD OBJ_BITMAP = 7;
constexpr DWORD OBJ_REGION = 8;
constexpr DWORD OBJ_MEMDC = 10;

constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int OEM_FIXED_FONT = 10;
constexpr int ANSI_FIXED_FONT = 11;
constexpr int ANSI_VAR_FONT = 12;
constexpr int SYSTEM_FONT = 13;
constexpr int DEVICE_DEFAULT_FONT = 14;
constexpr int SYSTEM_FIXED_FONT = 16;
constexpr int DEFAULT_GUI_FONT = 17;

// Live objects of each kind in the current drawing state (all 0 while there is none), stock
// objects not included. Tests compare two snapshots to prove that a step released everything.
struct GdiCounts {
    int dc = 0;
    int font = 0;
    int brush = 0;
    int pen = 0;
    int region = 0;
    int bitmap = 0;
    int Total() const { return dc + font + brush + pen + region + bitmap; }
    friend bool operator==(const GdiCounts&, const GdiCounts&) = default;
};
GdiCounts GdiObjectCounts();

// ---- Fonts ----------------------------------------------------------------------------------

constexpr LONG FW_DONTCARE = 0;
constexpr LONG FW_THIN = 100;
constexpr LONG FW_EXTRALIGHT = 200;
constexpr LONG FW_LIGHT = 300;
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_MEDIUM = 500;
constexpr LONG FW_SEMIBOLD = 600;
constexpr LONG FW_BOLD = 700;
constexpr LONG FW_EXTRABOLD = 800;
constexpr LONG FW_HEAVY = 900;

constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE SYMBOL_CHARSET = 2;
constexpr BYTE MAC_CHARSET = 77;
constexpr BYTE SHIFTJIS_CHARSET = 128;
constexpr BYTE HANGEUL_CHARSET = 129;
constexpr BYTE JOHAB_CHARSET = 130;
constexpr BYTE GB2312_CHARSET = 134;
constexpr BYTE CHINESEBIG5_CHARSET = 136;
constexpr BYTE GREEK_CHARSET = 161;
constexpr BYTE TURKISH_CHARSET = 162;
constexpr BYTE VIETNAMESE_CHARSET = 163;
constexpr BYTE HEBREW_CHARSET = 177;
constexpr BYTE ARABIC_CHARSET = 178;
constexpr BYTE BALTIC_CHARSET = 186;
constexpr BYTE RUSSIAN_CHARSET = 204;
constexpr BYTE THAI_CHARSET = 222;
constexpr BYTE EASTEUROPE_CHARSET = 238;
constexpr BYTE OEM_CHARSET = 255;

constexpr BYTE OUT_DEFAULT_PRECIS = 0;
constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
constexpr BYTE DEFAULT_QUALITY = 0;
constexpr BYTE DRAFT_QUALITY = 1;
constexpr BYTE PROOF_QUALITY = 2;
constexpr BYTE NONANTIALIASED_QUALITY = 3;
constexpr BYTE ANTIALIASED_QUALITY = 4;
constexpr BYTE CLEARTYPE_QUALITY = 5;
constexpr BYTE CLEARTYPE_NATURAL_QUALITY = 6;
constexpr BYTE DEFAULT_PITCH = 0;
constexpr BYTE FIXED_PITCH = 1;
constexpr BYTE VARIABLE_PITCH = 2;
constexpr BYTE FF_DONTCARE = 0x00;
constexpr BYTE FF_ROMAN = 0x10;
constexpr BYTE FF_SWISS = 0x20;
constexpr BYTE FF_MODERN = 0x30;
constexpr BYTE FF_SCRIPT = 0x40;
constexpr BYTE FF_DECORATIVE = 0x50;

constexpr int LF_FACESIZE = 32;

// The font request record, byte for byte the classic 60-byte layout.
struct LOGFONTA {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    char lfFaceName[LF_FACESIZE];
};
static_assert(sizeof(LOGFONTA) == 60, "LOGFONTA must keep the 60-byte layout");
static_assert(offsetof(LOGFONTA, lfFaceName) == 28, "LOGFONTA face name must start at byte 28");

struct TEXTMETRICA {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};

// The face name is read up to its terminating zero, and never past the 32 bytes of the array.
HFONT CreateFontIndirectA(const LOGFONTA* logfont);
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, const char* faceName);

// ---- Brushes and pens -----------------------------------------------------------------------

constexpr UINT BS_SOLID = 0;
constexpr UINT BS_NULL = 1;
constexpr UINT BS_HOLLOW = BS_NULL;
constexpr UINT BS_PATTERN = 3;

constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_DASHDOT = 3;
constexpr int PS_DASHDOTDOT = 4;
constexpr int PS_NULL = 5;
constexpr int PS_INSIDEFRAME = 6;

struct LOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    std::uintptr_t lbHatch;
};

struct LOGPEN {
    UINT lopnStyle;
    TPoint lopnWidth;
    COLORREF lopnColor;
};

struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    void* bmBits;
};

HBRUSH CreateSolidBrush(COLORREF color);
// The brush keeps its own copy of the bitmap's pixels; the bitmap may be deleted afterwards.
HBRUSH CreatePatternBrush(HBITMAP bitmap);
HBRUSH CreateBrushIndirect(const LOGBRUSH* logbrush);
// A shared brush of a system colour (COLOR_BTNFACE, ...); never deleted, not counted.
HBRUSH GetSysColorBrush(int index);
HPEN CreatePen(int style, int width, COLORREF color);

// ---- Generic object calls -------------------------------------------------------------------

HGDIOBJ GetStockObject(int index);
// Selects a font, brush, pen or bitmap into a DC and returns the object it replaces (0 on
// failure). A bitmap can be selected into one memory DC at a time. For a region, the DC's clip
// becomes a copy of it and the region type is returned.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// Fails (FALSE) for an object that is selected into a DC, or kept by a DC's saved state, and for
// an unknown handle. Stock objects are never deleted; the call succeeds.
BOOL DeleteObject(HGDIOBJ object);
// Fills the object's description (LOGFONTA, LOGBRUSH, LOGPEN, BITMAP); returns the bytes written,
// or the size needed when buffer is null, or 0 for an unknown handle.
int GetObjectA(HGDIOBJ object, int size, void* buffer);
inline int GetObject(HGDIOBJ object, int size, void* buffer) { return GetObjectA(object, size, buffer); }
DWORD GetObjectType(HGDIOBJ object);
// Brushes keep no realised state here; succeeds for any brush.
BOOL UnrealizeObject(HGDIOBJ object);
HGDIOBJ GetCurrentObject(HDC dc, UINT type);

// ---- Device contexts ------------------------------------------------------------------------

// A memory DC with a 1 x 1 stock bitmap selected. The reference DC is not needed (every
// surface has 32-bit pixels) and may be 0.
HDC CreateCompatibleDC(HDC reference);
BOOL DeleteDC(HDC dc);
// Pushes the DC's state (objects, colours, modes, clip, origins, position); returns the new
// depth, or 0 on failure.
int SaveDC(HDC dc);
// Restores a saved state: a positive level goes back to that depth, a negative one counts back
// from the top (-1 is the last save).
BOOL RestoreDC(HDC dc, int savedDC);

BOOL SetWindowOrgEx(HDC dc, int x, int y, TPoint* previous);
BOOL GetWindowOrgEx(HDC dc, TPoint* point);
BOOL SetViewportOrgEx(HDC dc, int x, int y, TPoint* previous);
BOOL GetViewportOrgEx(HDC dc, TPoint* point);
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, TPoint* previous);
BOOL SetBrushOrgEx(HDC dc, int x, int y, TPoint* previous);

// Colours and modes.
constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
constexpr int ALTERNATE = 1;
constexpr int WINDING = 2;

COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
// Returns the previous mode, or 0 on failure (including a mode other than TRANSPARENT/OPAQUE).
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
int SetPolyFillMode(HDC dc, int mode);
int GetPolyFillMode(HDC dc);

// Mixing of pen and brush with the destination in lines and figures (not in FillRect or PatBlt).
constexpr int R2_BLACK = 1;
constexpr int R2_NOTMERGEPEN = 2;
constexpr int R2_MASKNOTPEN = 3;
constexpr int R2_NOTCOPYPEN = 4;
constexpr int R2_MASKPENNOT = 5;
constexpr int R2_NOT = 6;
constexpr int R2_XORPEN = 7;
constexpr int R2_NOTMASKPEN = 8;
constexpr int R2_MASKPEN = 9;
constexpr int R2_NOTXORPEN = 10;
constexpr int R2_NOP = 11;
constexpr int R2_MERGENOTPEN = 12;
constexpr int R2_COPYPEN = 13;
constexpr int R2_MERGEPENNOT = 14;
constexpr int R2_MERGEPEN = 15;
constexpr int R2_WHITE = 16;
// Returns the previous mode, or 0 on failure.
int SetROP2(HDC dc, int mode);
int GetROP2(HDC dc);

constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int NUMCOLORS = 24;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
// 96 pixels per inch, 32 bits per pixel, and the target's size in pixels.
int GetDeviceCaps(HDC dc, int index);
// The screen's pixels per inch: LOGPIXELSX and LOGPIXELSY of every DC, and the density that fonts
// made from points are sized for. 96 until the desktop sets its own; the desktop sets it when it
// is made and puts 96 back when it goes. Values outside 1 .. 4800 are refused (FALSE).
int GetScreenPixelsPerInch();
BOOL SetScreenPixelsPerInch(int pixelsPerInch);
constexpr int kDefaultPixelsPerInch = 96;
// Whether fonts of CLEARTYPE_QUALITY draw upright text with subpixels (a level per colour channel,
// red to blue from left to right); off by default, when they are smoothed in grey like
// ANTIALIASED_QUALITY. Fonts realised after the change follow it. Returns the previous setting.
BOOL SetSubpixelText(BOOL enable);
BOOL GetSubpixelText();

constexpr UINT TA_NOUPDATECP = 0;
constexpr UINT TA_UPDATECP = 1;
constexpr UINT TA_LEFT = 0;
constexpr UINT TA_RIGHT = 2;
constexpr UINT TA_CENTER = 6;
constexpr UINT TA_TOP = 0;
constexpr UINT TA_BOTTOM = 8;
constexpr UINT TA_BASELINE = 24;
constexpr UINT TA_RTLREADING = 256;  // the text reads right to left (bidirectional order)
constexpr UINT GDI_ERROR = 0xFFFFFFFFu;
UINT SetTextAlign(HDC dc, UINT align);
UINT GetTextAlign(HDC dc);

// ---- Regions and clipping -------------------------------------------------------------------

constexpr int ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;
constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
constexpr int RGN_DIFF = 4;
constexpr int RGN_COPY = 5;

HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const TRect* rect);
// The pixels whose centres lie inside the polygon; the polygon closes itself.
HRGN CreatePolygonRgn(const TPoint* points, int count, int fillMode);
// dest := src1 op src2 (src2 unused for RGN_COPY); dest must exist. Returns the region type of
// the result, or ERROR.
int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode);
int OffsetRgn(HRGN region, int dx, int dy);
BOOL PtInRegion(HRGN region, int x, int y);
BOOL RectInRegion(HRGN region, const TRect* rect);
int GetRgnBox(HRGN region, TRect* box);
BOOL EqualRgn(HRGN a, HRGN b);
BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom);
BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush);
BOOL FrameRgn(HDC dc, HRGN region, HBRUSH brush, int width, int height);

// The DC's clip becomes a copy of region (device coordinates), or no extra clip for 0.
int SelectClipRgn(HDC dc, HRGN region);
int ExtSelectClipRgn(HDC dc, HRGN region, int mode);
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
// The smallest rectangle, in logical coordinates, around what can be drawn on.
int GetClipBox(HDC dc, TRect* box);
// 1 and a copy of the DC's own clip region in region (which must exist), or 0 when it has none.
int GetClipRgn(HDC dc, HRGN region);
BOOL PtVisible(HDC dc, int x, int y);

// ---- Bitmaps and block transfers ------------------------------------------------------------

// Rows of bits are word-aligned (16 bits) as the classic call expects. Supported depths are 1
// (0 = black, 1 = white), 24 and 32 (bytes B, G, R[, x]); bits may be null (black pixels).
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
// A black bitmap; every DC has 32-bit pixels. Returns 0 for sizes the platform does not allocate.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);

constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD SRCPAINT = 0x00EE0086;
constexpr DWORD SRCAND = 0x008800C6;
constexpr DWORD SRCINVERT = 0x00660046;
constexpr DWORD SRCERASE = 0x00440328;
constexpr DWORD NOTSRCCOPY = 0x00330008;
constexpr DWORD NOTSRCERASE = 0x001100A6;
constexpr DWORD MERGECOPY = 0x00C000CA;
constexpr DWORD MERGEPAINT = 0x00BB0226;
constexpr DWORD PATCOPY = 0x00F00021;
constexpr DWORD PATPAINT = 0x00FB0A09;
constexpr DWORD PATINVERT = 0x005A0049;
constexpr DWORD DSTINVERT = 0x00550009;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;

// Every raster operation of three operands (pattern, source, destination) is honoured.
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop);
// Nearest-neighbour scaling; negative sizes mirror.
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, int swidth,
                int sheight, DWORD rop);
// Copies with pixels of the colour key left out.
BOOL TransparentBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, int swidth,
                    int sheight, UINT transparentColor);

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
// CLR_INVALID outside the clip or the target.
COLORREF GetPixel(HDC dc, int x, int y);

// ---- Shapes ---------------------------------------------------------------------------------

// FillRect and FrameRect also take a system colour index + 1 as the brush, as the classic call does.
int FillRect(HDC dc, const TRect* rect, HBRUSH brush);
int FrameRect(HDC dc, const TRect* rect, HBRUSH brush);
BOOL InvertRect(HDC dc, const TRect* rect);
// A dotted rectangle drawn by inverting every other pixel; drawing it twice removes it.
BOOL DrawFocusRect(HDC dc, const TRect* rect);
BOOL MoveToEx(HDC dc, int x, int y, TPoint* previous);
BOOL GetCurrentPositionEx(HDC dc, TPoint* point);
// Draws from the current position to (x, y) without its end point, then moves there.
BOOL LineTo(HDC dc, int x, int y);
BOOL Polyline(HDC dc, const TPoint* points, int count);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int cornerWidth, int cornerHeight);
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
BOOL Polygon(HDC dc, const TPoint* points, int count);

constexpr UINT BDR_RAISEDOUTER = 0x0001;
constexpr UINT BDR_SUNKENOUTER = 0x0002;
constexpr UINT BDR_RAISEDINNER = 0x0004;
constexpr UINT BDR_SUNKENINNER = 0x0008;
constexpr UINT BDR_OUTER = BDR_RAISEDOUTER | BDR_SUNKENOUTER;
constexpr UINT BDR_INNER = BDR_RAISEDINNER | BDR_SUNKENINNER;
constexpr UINT EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
constexpr UINT EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;
constexpr UINT EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER;
constexpr UINT EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER;
constexpr UINT BF_LEFT = 0x0001;
constexpr UINT BF_TOP = 0x0002;
constexpr UINT BF_RIGHT = 0x0004;
constexpr UINT BF_BOTTOM = 0x0008;
constexpr UINT BF_TOPLEFT = BF_TOP | BF_LEFT;
constexpr UINT BF_TOPRIGHT = BF_TOP | BF_RIGHT;
constexpr UINT BF_BOTTOMLEFT = BF_BOTTOM | BF_LEFT;
constexpr UINT BF_BOTTOMRIGHT = BF_BOTTOM | BF_RIGHT;
constexpr UINT BF_RECT = BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM;
constexpr UINT BF_DIAGONAL = 0x0010;
constexpr UINT BF_MIDDLE = 0x0800;
constexpr UINT BF_SOFT = 0x1000;
constexpr UINT BF_ADJUST = 0x2000;
constexpr UINT BF_FLAT = 0x4000;
constexpr UINT BF_MONO = 0x8000;

// Draws the outer and inner one-pixel borders of an edge on the chosen sides, in the system
// colours: an outer raised border is 3D-light above and left and 3D-dark-shadow below and right,
// an inner raised one button-highlight and button-shadow, sunken ones the other way round. Top
// and bottom rows run from the rectangle's left edge to its right edge. BF_MIDDLE fills the
// inside with the button face, BF_ADJUST shrinks rect to the inside, BF_FLAT and BF_MONO draw
// flat borders. Diagonal edges are not supported (FALSE).
BOOL DrawEdge(HDC dc, TRect* rect, UINT edge, UINT flags);

// ---- Text -----------------------------------------------------------------------------------

constexpr UINT ETO_OPAQUE = 0x0002;
constexpr UINT ETO_CLIPPED = 0x0004;
constexpr UINT ETO_RTLREADING = 0x0080;

// Text that is not ASCII-only is shaped (bidirectional order, joining, ligatures, kerning, marks)
// and characters the font lacks come from the best installed font that has them; ASCII-only text
// keeps one glyph per character at its hinted advance. Measuring and drawing agree. A paragraph
// reads right to left with ETO_RTLREADING, DT_RTLREADING or TA_RTLREADING.

// The extent of a string in the selected font: cx along the writing direction, cy (the cell
// height) across it, whatever the font's escapement.
BOOL GetTextExtentPoint32A(HDC dc, const char* text, int count, TSize* size);
BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics);
inline BOOL GetTextMetrics(HDC dc, TEXTMETRICA* metrics) { return GetTextMetricsA(dc, metrics); }
// Draws text with its reference point at (x, y) as the text alignment places it (top-left of
// the text cell by default), rotated by the font's escapement. ETO_OPAQUE fills rect with the
// background colour first, ETO_CLIPPED clips the text to rect. In OPAQUE background mode the
// text cell is filled with the background colour. dx, when given, holds the advance of each
// character (one entry per character, not per byte).
BOOL ExtTextOutA(HDC dc, int x, int y, UINT options, const TRect* rect, const char* text, UINT count,
                 const INT* dx);
BOOL TextOutA(HDC dc, int x, int y, const char* text, int count);

constexpr UINT DT_TOP = 0x0000;
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_BOTTOM = 0x0008;
constexpr UINT DT_WORDBREAK = 0x0010;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_EXPANDTABS = 0x0040;
constexpr UINT DT_NOCLIP = 0x0100;
constexpr UINT DT_CALCRECT = 0x0400;
constexpr UINT DT_NOPREFIX = 0x0800;
constexpr UINT DT_END_ELLIPSIS = 0x8000;
constexpr UINT DT_RTLREADING = 0x00020000;
constexpr UINT DT_HIDEPREFIX = 0x00100000;
constexpr UINT DT_PREFIXONLY = 0x00200000;

struct DRAWTEXTPARAMS {
    UINT cbSize;
    int iTabLength;
    int iLeftMargin;
    int iRightMargin;
    UINT uiLengthDrawn;
};

// Formats text in rect: lines break at line feeds (and at word boundaries with DT_WORDBREAK)
// unless DT_SINGLELINE; DT_VCENTER and DT_BOTTOM apply to single lines. An ampersand underlines
// the next character and "&&" stands for one ampersand, unless DT_NOPREFIX. The text is clipped
// to rect unless DT_NOCLIP. With DT_CALCRECT nothing is drawn: rect keeps its left and top, and
// its right and bottom become left + the widest line's width and top + the text's height.
// Returns the height of the text (for DT_VCENTER and DT_BOTTOM, the distance from rect's top to
// the text's bottom), 0 on failure.
int DrawTextA(HDC dc, const char* text, int count, TRect* rect, UINT format);
int DrawTextExA(HDC dc, const char* text, int count, TRect* rect, UINT format, DRAWTEXTPARAMS* params);

// The names without the character-set suffix, as programs usually write them.
inline int DrawText(HDC dc, const char* text, int count, TRect* rect, UINT format) {
    return DrawTextA(dc, text, count, rect, format);
}
inline int DrawTextEx(HDC dc, const char* text, int count, TRect* rect, UINT format, DRAWTEXTPARAMS* params) {
    return DrawTextExA(dc, text, count, rect, format, params);
}
inline BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const TRect* rect, const char* text, UINT count,
                       const INT* dx) {
    return ExtTextOutA(dc, x, y, options, rect, text, count, dx);
}
inline BOOL TextOut(HDC dc, int x, int y, const char* text, int count) { return TextOutA(dc, x, y, text, count); }
inline BOOL GetTextExtentPoint32(HDC dc, const char* text, int count, TSize* size) {
    return GetTextExtentPoint32A(dc, text, count, size);
}
inline HFONT CreateFontIndirect(const LOGFONTA* logfont) { return CreateFontIndirectA(logfont); }

} // namespace vb
