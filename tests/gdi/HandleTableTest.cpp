/*
 * Checks handle-based GDI objects from creation to deletion: the record a font is made from, which
 * handles can be deleted and when, what a DC or a saved state holds on to, and what can be read
 * back from an object or bitmap. Several tests take a GdiObjectCounts snapshot, create and release
 * objects, then compare with the snapshot, so a leak shows up as a difference. Selection dictates
 * the order of calls: an object has to leave the DC and its saved states, or the DC itself has to
 * go, before DeleteObject accepts it.
 */
#include "GdiTestSupport.h"

#include "platform/gdi/GdiGuards.h"

#include <cstring>
#include <functional>
#include <stdexcept>

namespace vb {
namespace {

// Five 4-byte fields take offsets 0 to 19, eight single bytes take 20 to 27 and the 32-byte name
// starts at 28, so the record ends at 28 + 32 = 60. A widened, reordered or padded field breaks
// one of these numbers.
TEST(LogFont, KeepsTheSixtyByteLayout) {
    struct Field {
        const char* name;
        std::size_t offset;
        std::size_t expected;
    };
    const Field fields[] = {
        {"lfHeight", offsetof(LOGFONTA, lfHeight), 0},
        {"lfWidth", offsetof(LOGFONTA, lfWidth), 4},
        {"lfEscapement", offsetof(LOGFONTA, lfEscapement), 8},
        {"lfOrientation", offsetof(LOGFONTA, lfOrientation), 12},
        {"lfWeight", offsetof(LOGFONTA, lfWeight), 16},
        {"lfItalic", offsetof(LOGFONTA, lfItalic), 20},
        {"lfUnderline", offsetof(LOGFONTA, lfUnderline), 21},
        {"lfStrikeOut", offsetof(LOGFONTA, lfStrikeOut), 22},
        {"lfCharSet", offsetof(LOGFONTA, lfCharSet), 23},
        {"lfOutPrecision", offsetof(LOGFONTA, lfOutPrecision), 24},
        {"lfClipPrecision", offsetof(LOGFONTA, lfClipPrecision), 25},
        {"lfQuality", offsetof(LOGFONTA, lfQuality), 26},
        {"lfPitchAndFamily", offsetof(LOGFONTA, lfPitchAndFamily), 27},
        {"lfFaceName", offsetof(LOGFONTA, lfFaceName), 28},
    };
    // The streamed name tells which field moved. The two sizes checked next catch padding or a
    // longer name at the end, which offsets alone cannot show.
    for (const Field& f : fields) EXPECT_EQ(f.offset, f.expected) << f.name;
    EXPECT_EQ(sizeof(LOGFONTA), 60u);
    EXPECT_EQ(sizeof(LOGFONTA::lfFaceName), 32u);
}

TEST(LogFont, FontKeepsTheRecordAndReadsTheNameOnlyToItsZero) {
    LOGFONTA lf{};
    lf.lfHeight = -13;
    lf.lfEscapement = 900;
    lf.lfWeight = FW_BOLD;
    lf.lfItalic = 1;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfPitchAndFamily = FIXED_PITCH;
    // Copies 14 bytes: six letters, a zero and the seven letters after it. Byte 7 of the input is
    // therefore 'g', which is what gives the check of lfFaceName[7] its meaning.
    std::memcpy(lf.lfFaceName, "Tahoma\0garbage", 14);
    const HFONT font = CreateFontIndirectA(&lf);
    ASSERT_NE(font, 0u);
    LOGFONTA back{};
    // GetObjectA returns the number of bytes it wrote, so equality with the record size shows that
    // the whole record came back.
    ASSERT_EQ(GetObjectA(font, sizeof back, &back), static_cast<int>(sizeof back));
    EXPECT_EQ(back.lfHeight, -13);
    EXPECT_EQ(back.lfEscapement, 900);
    EXPECT_EQ(back.lfWeight, FW_BOLD);
    EXPECT_EQ(back.lfItalic, 1);
    EXPECT_EQ(back.lfPitchAndFamily, FIXED_PITCH);
    EXPECT_STREQ(back.lfFaceName, "Tahoma");
    EXPECT_EQ(back.lfFaceName[7], 0) << "bytes after the name are not kept";
    EXPECT_TRUE(DeleteObject(font));

    // A name filling all 32 bytes without a terminator is cut to 31, never read past the array.
    std::memset(lf.lfFaceName, 'A', sizeof lf.lfFaceName);
    // back still holds the first font at this point, so GetObjectA has to overwrite it. A length
    // of 31 leaves the last byte of the array for the zero that strlen depends on.
    const HFONT unterminated = CreateFontIndirectA(&lf);
    ASSERT_EQ(GetObjectA(unterminated, sizeof back, &back), static_cast<int>(sizeof back));
    EXPECT_EQ(std::strlen(back.lfFaceName), 31u);
    EXPECT_TRUE(DeleteObject(unterminated));
    EXPECT_EQ(CreateFontIndirectA(nullptr), 0u);
}

// Compares differences from a snapshot instead of absolute counts, so objects that already exist
// do not matter. One object of each of six kinds is made, and each counter has to rise by exactly
// 1.
TEST(HandleTable, CountsLiveObjectsOfEachKind) {
    const GdiCounts before = GdiObjectCounts();
    LOGFONTA lf{};
    const HFONT font = CreateFontIndirectA(&lf);
    const HBRUSH brush = CreateSolidBrush(clRed);
    const HPEN pen = CreatePen(PS_SOLID, 1, clBlue);
    const HRGN region = CreateRectRgn(0, 0, 10, 10);
    const HBITMAP bitmap = CreateBitmap(4, 4, 1, 32, nullptr);
    const HDC dc = CreateCompatibleDC(0);
    GdiCounts now = GdiObjectCounts();
    EXPECT_EQ(now.font - before.font, 1);
    EXPECT_EQ(now.brush - before.brush, 1);
    EXPECT_EQ(now.pen - before.pen, 1);
    EXPECT_EQ(now.region - before.region, 1);
    EXPECT_EQ(now.bitmap - before.bitmap, 1);
    EXPECT_EQ(now.dc - before.dc, 1);
    // Stock objects are not counted.
    EXPECT_NE(GetStockObject(WHITE_BRUSH), 0u);
    EXPECT_NE(GetSysColorBrush(COLOR_BTNFACE), 0u);
    EXPECT_EQ(GdiObjectCounts(), now);
    // None of these was selected into the DC, so they can go while it is still alive. The DC needs
    // DeleteDC, because DeleteObject refuses DC handles.
    for (HGDIOBJ h : {font, brush, pen, region, bitmap}) EXPECT_TRUE(DeleteObject(h));
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_EQ(GdiObjectCounts(), before);
}

TEST(HandleTable, RefusesToDeleteSelectedObjectsAndUnknownHandles) {
    const GdiCounts before = GdiObjectCounts();
    {
        const HDC dc = CreateCompatibleDC(0);
        const HBRUSH brush = CreateSolidBrush(clRed);
        const HPEN pen = CreatePen(PS_DASH, 1, clBlue);
        LOGFONTA lf{};
        const HFONT font = CreateFontIndirectA(&lf);
        const HBITMAP bitmap = CreateCompatibleBitmap(dc, 8, 8);
        // SelectObject returns the object it replaces. The old handles are kept to compare with
        // the stock defaults and to put the DC back later.
        const HGDIOBJ oldBrush = SelectObject(dc, brush);
        const HGDIOBJ oldPen = SelectObject(dc, pen);
        const HGDIOBJ oldFont = SelectObject(dc, font);
        const HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
        EXPECT_EQ(oldBrush, GetStockObject(WHITE_BRUSH));
        EXPECT_EQ(oldPen, GetStockObject(BLACK_PEN));
        EXPECT_EQ(oldFont, GetStockObject(SYSTEM_FONT));
        for (HGDIOBJ h : {HGDIOBJ{brush}, HGDIOBJ{pen}, HGDIOBJ{font}, HGDIOBJ{bitmap}})
            EXPECT_FALSE(DeleteObject(h)) << "a selected object stays";
        // A bitmap lives in one DC at a time.
        const HDC other = CreateCompatibleDC(0);
        // bitmap is still selected in dc, so the second DC refuses it and returns 0.
        EXPECT_EQ(SelectObject(other, bitmap), 0u);
        EXPECT_TRUE(DeleteDC(other));
        // Putting the old objects back has to come first: the same four DeleteObject calls that
        // failed above succeed only after this.
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        SelectObject(dc, oldFont);
        SelectObject(dc, oldBitmap);
        for (HGDIOBJ h : {HGDIOBJ{brush}, HGDIOBJ{pen}, HGDIOBJ{font}, HGDIOBJ{bitmap}}) EXPECT_TRUE(DeleteObject(h));
        EXPECT_TRUE(DeleteDC(dc));
    }
    EXPECT_EQ(GdiObjectCounts(), before);

    // Unknown, deleted, zero and wrong-kind handles fail quietly.
    const HBRUSH gone = CreateSolidBrush(clRed);
    EXPECT_TRUE(DeleteObject(gone));
    // No object is created after gone is deleted, so its value cannot have been given out again
    // during the loop. Each value is tried both as an object and as a DC, and the expected failure
    // result depends on the function: false, 0 or CLR_INVALID.
    for (HGDIOBJ h : {HGDIOBJ{0}, HGDIOBJ{gone}, HGDIOBJ{12345}, ~HGDIOBJ{0}}) {
        EXPECT_FALSE(DeleteObject(h));
        EXPECT_EQ(GetObjectType(h), 0u);
        EXPECT_EQ(SelectObject(h, GetStockObject(BLACK_PEN)), 0u);
        EXPECT_FALSE(DeleteDC(h));
        EXPECT_EQ(SetTextColor(h, 0), CLR_INVALID);
        TRect r{0, 0, 1, 1};
        EXPECT_EQ(FillRect(h, &r, GetStockObject(BLACK_BRUSH)), 0);
        EXPECT_FALSE(PatBlt(h, 0, 0, 1, 1, PATCOPY));
    }
    // A DC handle is not deleted by DeleteObject.
    const HDC dc = CreateCompatibleDC(0);
    EXPECT_FALSE(DeleteObject(dc));
    EXPECT_TRUE(DeleteDC(dc));
    // Stock objects survive DeleteObject.
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_BRUSH)));
    // DeleteObject reports success for a stock object although it destroys nothing, so only the
    // type check shows that the brush still exists.
    EXPECT_EQ(GetObjectType(GetStockObject(BLACK_BRUSH)), OBJ_BRUSH);
    EXPECT_EQ(GdiObjectCounts(), before);
}

// Turns the usual order round: the DC goes first, with brush and bitmap still selected. Both
// DeleteObject calls can succeed afterwards only if DeleteDC gives up its hold on them without
// deleting them itself.
TEST(HandleTable, DeletingTheDcReleasesWhatWasSelected) {
    const GdiCounts before = GdiObjectCounts();
    const HDC dc = CreateCompatibleDC(0);
    const HBRUSH brush = CreateSolidBrush(clRed);
    const HBITMAP bitmap = CreateCompatibleBitmap(dc, 2, 2);
    SelectObject(dc, brush);
    SelectObject(dc, bitmap);
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_EQ(GdiObjectCounts(), before);
}

// State 1 records red, lime text and origin (5, 6); state 2 records blue, navy text and (0, 0).
// RestoreDC(dc, 1) brings back the first and discards both, so nothing holds blue any more, while
// red is current again.
TEST(HandleTable, SavedStatesHoldTheirObjects) {
    const GdiCounts before = GdiObjectCounts();
    const HDC dc = CreateCompatibleDC(0);
    const HBRUSH red = CreateSolidBrush(clRed);
    const HBRUSH blue = CreateSolidBrush(clBlue);
    SelectObject(dc, red);
    SetTextColor(dc, clLime);
    SetWindowOrgEx(dc, 5, 6, nullptr);
    EXPECT_EQ(SaveDC(dc), 1);
    SelectObject(dc, blue);
    SetTextColor(dc, clNavy);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    EXPECT_EQ(SaveDC(dc), 2);
    // red is held by the first saved state although no longer selected.
    EXPECT_FALSE(DeleteObject(red));
    EXPECT_TRUE(RestoreDC(dc, 1));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), red);
    EXPECT_EQ(GetTextColor(dc), clLime);
    TPoint org{};
    GetWindowOrgEx(dc, &org);
    EXPECT_EQ(org, (TPoint{5, 6}));
    EXPECT_FALSE(RestoreDC(dc, 1)) << "the state was used up";
    // -1 asks for the most recent saved state. It fails because going back to state 1 also removed
    // state 2, which was saved after it.
    EXPECT_FALSE(RestoreDC(dc, -1));
    EXPECT_TRUE(DeleteObject(blue));
    // RestoreDC made red the current brush again, so it has to be replaced before it can be
    // deleted.
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    EXPECT_TRUE(DeleteObject(red));
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_EQ(GdiObjectCounts(), before);
}

// The exception destroys the locals in reverse order: the selections are undone, then the saved
// state is restored, and only then are font and brush deleted. An owner declared after its
// SelectionGuard would try to delete a handle that is still selected.
TEST(HandleTable, GuardsReleaseOnEveryExit) {
    const GdiCounts before = GdiObjectCounts();
    // Declared outside the try block so that the DC can still be inspected after unwinding.
    MemoryDCHandle dc;
    try {
        OwnedGdiObject<HBRUSH> brush(CreateSolidBrush(clRed));
        OwnedGdiObject<HFONT> font;
        LOGFONTA lf{};
        font.Reset(CreateFontIndirectA(&lf));
        SavedDCState saved(dc.Get());
        SelectionGuard selectBrush(dc.Get(), brush.Get());
        SelectionGuard selectFont(dc.Get(), font.Get());
        SetTextColor(dc.Get(), clRed);
        EXPECT_EQ(GetCurrentObject(dc.Get(), OBJ_BRUSH), brush.Get());
        throw std::runtime_error("painting failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(GetCurrentObject(dc.Get(), OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(GetTextColor(dc.Get()), 0u) << "the saved state is back";
    GdiCounts now = GdiObjectCounts();
    // dc is still alive, so the full counts would differ from the snapshot. Only the two kinds
    // owned inside the block are compared.
    EXPECT_EQ(now.brush, before.brush);
    EXPECT_EQ(now.font, before.font);
    // Release hands a handle over without deleting it.
    OwnedGdiObject<HRGN> region(CreateRectRgn(0, 0, 4, 4));
    const HRGN kept = region.Release();
    EXPECT_FALSE(region);
    EXPECT_EQ(GetObjectType(kept), OBJ_REGION);
    // Release left the guard empty, so the handle has to be deleted by hand.
    DeleteObject(kept);
}

TEST(HandleTable, GetObjectDescribesEachKind) {
    const HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    LOGBRUSH lb{};
    EXPECT_EQ(GetObjectA(brush, sizeof lb, &lb), static_cast<int>(sizeof lb));
    EXPECT_EQ(lb.lbStyle, BS_SOLID);
    EXPECT_EQ(lb.lbColor, RGB(1, 2, 3));
    const HPEN pen = CreatePen(PS_DOT, 3, clBtnShadow);
    LOGPEN lp{};
    EXPECT_EQ(GetObjectA(pen, sizeof lp, &lp), static_cast<int>(sizeof lp));
    EXPECT_EQ(lp.lopnStyle, static_cast<UINT>(PS_DOT));
    EXPECT_EQ(lp.lopnWidth.X, 3);
    EXPECT_EQ(lp.lopnColor, ColorToRGB(clBtnShadow)) << "system colours are resolved";
    const HBITMAP bitmap = CreateBitmap(7, 5, 1, 32, nullptr);
    BITMAP bm{};
    EXPECT_EQ(GetObjectA(bitmap, sizeof bm, &bm), static_cast<int>(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 7);
    EXPECT_EQ(bm.bmHeight, 5);
    // With a null buffer GetObjectA reports the size it needs instead of copying.
    EXPECT_EQ(GetObjectA(bitmap, 0, nullptr), static_cast<int>(sizeof bm));
    EXPECT_EQ(GetObjectType(bitmap), OBJ_BITMAP);
    for (HGDIOBJ h : {HGDIOBJ{brush}, HGDIOBJ{pen}, HGDIOBJ{bitmap}}) DeleteObject(h);
}

TEST(HandleTable, AbsurdBitmapSizesFail) {
    const GdiCounts before = GdiObjectCounts();
    // Covers a negative width, a negative height, one side that is too long by itself (1 << 20 =
    // 1048576) and an area of 70000 x 70000 = 4900000000 pixels. That area does not fit in 32
    // bits: a 32-bit product would wrap to 605032704.
    for (auto [w, h] : {std::pair{-1, 4}, {4, -1}, {1 << 20, 1}, {70000, 70000}})
        EXPECT_EQ(CreateCompatibleBitmap(0, w, h), 0u) << w << " x " << h;
    EXPECT_EQ(CreateBitmap(4, 4, 1, 7, nullptr), 0u) << "unsupported depth";
    EXPECT_EQ(GdiObjectCounts(), before);
}

TEST(HandleTable, CreateBitmapReadsWordAlignedRows) {
    // 3 x 2 monochrome: rows are padded to 16 bits.
    const std::uint8_t mono[] = {0b10100000, 0, 0b01000000, 0};
    const HBITMAP m = CreateBitmap(3, 2, 1, 1, mono);
    const Surface& s = *SurfaceOfBitmap(m);
    EXPECT_EQ(s.At(0, 0), 0xFFFFFFu);
    EXPECT_EQ(s.At(1, 0), 0x000000u);
    EXPECT_EQ(s.At(2, 0), 0xFFFFFFu);
    EXPECT_EQ(s.At(1, 1), 0xFFFFFFu);
    DeleteObject(m);
    // 1 x 1 at 24 bits: bytes B, G, R, then padding.
    const std::uint8_t rgb[] = {0x30, 0x20, 0x10, 0};
    const HBITMAP c = CreateBitmap(1, 1, 1, 24, rgb);
    // At returns red in the high byte, so the bytes 30, 20, 10 read as 0x102030. A COLORREF of the
    // same colour would be 0x302010.
    EXPECT_EQ(SurfaceOfBitmap(c)->At(0, 0), 0x102030u);
    DeleteObject(c);
}

} // namespace
} // namespace vb
