// Drawing states: each its own table and pattern cache, the one made last current, and handles
// that never reach another state's objects. (Each test runs on a state of its own, see
// DrawingStateForEachTest.cpp; the tests here make more on top of it.)
#include "GdiTestSupport.h"

#include "platform/core/Exceptions.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DrawingState.h"
#include "platform/gdi/private/GdiTable.h"

#include <memory>

namespace vb {
namespace {

// The slot and kind of a handle: what a later table may give again.
constexpr HANDLE SlotAndKind(HANDLE h) { return h & ((HANDLE{1} << 28) - 1); }

TEST(DrawingState, TheOneMadeLastIsCurrentAndCountsAreItsOwn) {
    DrawingState* outer = DrawingState::Current();
    ASSERT_NE(outer, nullptr);
    const HBRUSH outerBrush = CreateSolidBrush(clRed);
    ASSERT_NE(outerBrush, 0u);
    const GdiCounts outerCounts = GdiObjectCounts();
    {
        DrawingState inner;
        EXPECT_EQ(DrawingState::Current(), &inner);
        EXPECT_EQ(GdiObjectCounts(), GdiCounts{}) << "a new state starts empty";
        EXPECT_NE(GetStockObject(WHITE_BRUSH), 0u) << "with stock objects of its own";
        const HPEN pen = CreatePen(PS_SOLID, 1, clBlue);
        const HDC dc = CreateCompatibleDC(0);
        EXPECT_EQ(inner.Counts().pen, 1);
        EXPECT_EQ(inner.Counts().dc, 1);
        EXPECT_EQ(outer->Counts(), outerCounts) << "the outer state's counts stay as they were";
        // The outer state's brush is unknown here: it neither draws nor is deleted.
        EXPECT_EQ(GetObjectType(outerBrush), 0u);
        EXPECT_EQ(SelectObject(dc, outerBrush), 0u);
        EXPECT_FALSE(DeleteObject(outerBrush));
        (void)pen; // freed with the state
    }
    EXPECT_EQ(DrawingState::Current(), outer);
    EXPECT_EQ(GdiObjectCounts(), outerCounts);
    EXPECT_EQ(GetObjectType(outerBrush), static_cast<DWORD>(OBJ_BRUSH));
    EXPECT_TRUE(DeleteObject(outerBrush));
}

TEST(DrawingState, AHandleOfAnEarlierStateIsRefusedWhereItsSlotComesAgain) {
    auto first = std::make_unique<DrawingState>();
    const HBRUSH stale = CreateSolidBrush(clRed);
    const HGDIOBJ staleStock = GetStockObject(BLACK_PEN);
    first.reset();
    DrawingState second;
    // A fresh table fills its slots in the same order, so the first brush lands in the same slot.
    const HBRUSH fresh = CreateSolidBrush(clBlue);
    ASSERT_EQ(SlotAndKind(fresh), SlotAndKind(stale));
    EXPECT_NE(fresh, stale) << "handle values are never given twice";
    EXPECT_NE(GetStockObject(BLACK_PEN), staleStock);
    EXPECT_EQ(GetObjectType(stale), 0u);
    EXPECT_EQ(GetObjectType(staleStock), 0u);
    EXPECT_FALSE(DeleteObject(stale));
    LOGBRUSH lb{};
    ASSERT_EQ(GetObjectA(fresh, sizeof lb, &lb), static_cast<int>(sizeof lb));
    EXPECT_EQ(lb.lbColor, static_cast<COLORREF>(clBlue)) << "the later state's brush is untouched";
    EXPECT_EQ(second.Counts().brush, 1);
}

TEST(DrawingState, ObjectsThatOutliveTheirStateFailHarmlessly) {
    const GdiCounts before = GdiObjectCounts();
    auto bitmap = std::make_unique<TBitmap>(8, 8);
    TFont font;
    HRGN region = 0;
    {
        DrawingState inner;
        bitmap->Canvas()->Brush()->SetColor(clRed);
        bitmap->Canvas()->FillRect(Rect(0, 0, 8, 8));
        bitmap->Canvas()->Font()->Assign(&font);
        bitmap->Canvas()->TextOut(0, 0, "x");
        (void)font.Handle();
        region = CreateRectRgn(0, 0, 4, 4);
        EXPECT_GT(inner.Counts().Total(), 0);
    }
    EXPECT_EQ(PixelToColor(bitmap->Pixels().At(7, 7)), static_cast<COLORREF>(clRed));
    // The bitmap's DC, its handle and the font's are gone with their state: calls with them fail
    // and change nothing, in the state that is current now.
    bitmap->Canvas()->Brush()->SetColor(clBlue);
    bitmap->Canvas()->FillRect(Rect(0, 0, 8, 8));
    EXPECT_EQ(PixelToColor(bitmap->Pixels().At(7, 7)), static_cast<COLORREF>(clRed));
    EXPECT_EQ(SurfaceOfBitmap(bitmap->Handle()), nullptr);
    EXPECT_EQ(GetObjectType(font.Handle()), 0u);
    EXPECT_EQ(CombineRgn(region, region, region, RGN_OR), ERROR);
    EXPECT_FALSE(DeleteObject(region));
    // The bitmap's pixels stay its own.
    TBitmap copy;
    copy.Assign(bitmap.get());
    EXPECT_EQ(PixelToColor(copy.Pixels().At(0, 0)), static_cast<COLORREF>(clRed));
    // Going, the bitmap deletes nothing of the current state (the brush its canvas made here for
    // the refused fill is its own).
    bitmap.reset();
    EXPECT_EQ(GdiObjectCounts(), before);
}

TEST(DrawingState, DestroyedOutOfTurnTheLaterStaysCurrent) {
    DrawingState* outer = DrawingState::Current();
    auto middle = std::make_unique<DrawingState>();
    auto top = std::make_unique<DrawingState>();
    const HBRUSH brush = CreateSolidBrush(clRed);
    middle.reset();
    EXPECT_EQ(DrawingState::Current(), top.get());
    EXPECT_EQ(GetObjectType(brush), static_cast<DWORD>(OBJ_BRUSH));
    top.reset();
    EXPECT_EQ(DrawingState::Current(), outer) << "the one before the middle comes back";
}

TEST(PatternCache, BelongsToItsDrawingState) {
    TBitmap* outerPattern = AllocPatternBitmap(clRed, clYellow);
    EXPECT_EQ(AllocPatternBitmap(clRed, clYellow), outerPattern) << "shared within a state";
    {
        DrawingState inner;
        TBitmap* pattern = AllocPatternBitmap(clRed, clYellow);
        EXPECT_NE(pattern, outerPattern) << "each state has its own";
        EXPECT_FALSE(pattern->HandleAllocated());
        ASSERT_NE(pattern->Handle(), 0u);
        EXPECT_EQ(inner.Counts().bitmap, 1);
        EXPECT_EQ(inner.Data().patterns.size(), 1u);
        EXPECT_EQ(PixelToColor(pattern->Pixels().At(0, 0)), static_cast<COLORREF>(clYellow));
        EXPECT_EQ(PixelToColor(pattern->Pixels().At(1, 0)), static_cast<COLORREF>(clRed));
        // Freed with the state (the sanitizer build sees any bitmap left behind).
    }
    EXPECT_EQ(AllocPatternBitmap(clRed, clYellow), outerPattern);
    EXPECT_FALSE(outerPattern->HandleAllocated()) << "the inner state's handle went with it";
    EXPECT_EQ(DrawingState::Current()->Data().patterns.size(), 1u);
}

} // namespace
} // namespace vb
