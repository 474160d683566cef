// The desktop's drawing state: made with the desktop, freed after its windows and parts, shared
// with no other desktop; and what drawing calls do while no desktop exists.
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/core/Exceptions.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DrawingState.h"
#include "platform/gdi/Gdi.h"
#include "platform/windows/Desktop.h"
#include "platform/windows/Windows.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace vb::test {
namespace {

// The slot and kind of a handle: what a later table may give again.
constexpr HANDLE SlotAndKind(HANDLE h) { return h & ((HANDLE{1} << 28) - 1); }

// A part of a higher layer that keeps a brush and deletes it when the desktop frees it.
struct BrushPart : DesktopPart {
    explicit BrushPart(std::function<void(BOOL)> onDeleted) : brush(CreateSolidBrush(clRed)), deleted(std::move(onDeleted)) {}
    ~BrushPart() override { deleted(DeleteObject(brush)); }
    HBRUSH brush;
    std::function<void(BOOL)> deleted;
};

TEST(DesktopDrawingState, IsMadeAndFreedWithTheDesktopAndStartsEmpty) {
    ASSERT_EQ(DrawingState::Current(), nullptr);
    BOOL partBrushDeleted = FALSE;
    {
        std::unique_ptr<Desktop> desktop = CreateHeadlessDesktop({200, 100, 96});
        ASSERT_NE(DrawingState::Current(), nullptr);
        EXPECT_EQ(GdiObjectCounts(), GdiCounts{});
        EXPECT_EQ(DrawingState::Current()->Counts(), GdiCounts{});
        static const char key = 0;
        desktop->AddPart(&key, std::make_unique<BrushPart>([&](BOOL ok) { partBrushDeleted = ok; }));
        // A window with a DC that is never released: the desktop frees it before the table.
        const HWND w = CreateWindowExA(0, "Test", "w", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, 0, 0, 0,
                                       [](HWND h, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(h, m, wp, lp); });
        ASSERT_NE(w, 0u);
        EXPECT_NE(GetDC(w), 0u);
        EXPECT_EQ(GdiObjectCounts().brush, 1);
    }
    EXPECT_TRUE(partBrushDeleted) << "the parts go while the table is still there";
    EXPECT_EQ(DrawingState::Current(), nullptr);
}

TEST(DesktopDrawingState, WithoutADesktopDrawingCallsFailAndMakeNothing) {
    ASSERT_EQ(DrawingState::Current(), nullptr);
    LOGFONTA lf{};
    const struct {
        const char* call;
        HANDLE made;
    } made[] = {
        {"CreateSolidBrush", CreateSolidBrush(clRed)},
        {"CreatePen", CreatePen(PS_SOLID, 1, clRed)},
        {"CreateFontIndirectA", CreateFontIndirectA(&lf)},
        {"CreateRectRgn", CreateRectRgn(0, 0, 4, 4)},
        {"CreateBitmap", CreateBitmap(4, 4, 1, 32, nullptr)},
        {"CreateCompatibleDC", CreateCompatibleDC(0)},
        {"GetStockObject", GetStockObject(WHITE_BRUSH)},
        {"GetSysColorBrush", GetSysColorBrush(COLOR_BTNFACE)},
    };
    for (const auto& m : made) EXPECT_EQ(m.made, 0u) << m.call;
    EXPECT_EQ(GdiObjectCounts(), GdiCounts{});
    EXPECT_FALSE(DeleteObject(0x1234));
    EXPECT_EQ(SetTextColor(0x1234, clRed), CLR_INVALID);
    EXPECT_FALSE(TextOutA(0x1234, 0, 0, "x", 1));
    // The C++ drawing API says so: a canvas cannot make its DC, and there is no pattern cache.
    TBitmap bitmap(4, 4);
    EXPECT_THROW(bitmap.Canvas()->FillRect(Rect(0, 0, 4, 4)), EInvalidOperation);
    EXPECT_THROW(AllocPatternBitmap(clRed, clYellow), EInvalidGraphicOperation);
    // Pixels need no handles.
    bitmap.Pixels().At(1, 1) = ColorToPixel(clRed);
    EXPECT_EQ(PixelToColor(bitmap.Pixels().At(1, 1)), static_cast<COLORREF>(clRed));
}

TEST(DesktopDrawingState, TwoDesktopsOneAfterTheOtherShareNothing) {
    HBRUSH brush = 0;
    HGDIOBJ stock = 0;
    HBITMAP patternHandle = 0;
    {
        std::unique_ptr<Desktop> first = CreateHeadlessDesktop({200, 100, 96});
        brush = CreateSolidBrush(clRed);
        stock = GetStockObject(WHITE_BRUSH);
        TBitmap* pattern = AllocPatternBitmap(clRed, clYellow);
        patternHandle = pattern->Handle();
        ASSERT_NE(patternHandle, 0u);
        EXPECT_EQ(GdiObjectCounts().bitmap, 1);
    }
    std::unique_ptr<Desktop> second = CreateHeadlessDesktop({200, 100, 96});
    EXPECT_EQ(GdiObjectCounts(), GdiCounts{});
    const HBRUSH again = CreateSolidBrush(clBlue);
    // The first desktop's brush was the first object made, as this one is: the same slot, and
    // still refused.
    ASSERT_EQ(SlotAndKind(again), SlotAndKind(brush));
    EXPECT_NE(again, brush);
    for (const HGDIOBJ stale : {brush, stock, patternHandle}) {
        EXPECT_EQ(GetObjectType(stale), 0u);
        EXPECT_FALSE(DeleteObject(stale));
    }
    EXPECT_EQ(GetObjectType(again), static_cast<DWORD>(OBJ_BRUSH)) << "nothing of this desktop was deleted";
    EXPECT_NE(GetStockObject(WHITE_BRUSH), stock);
    TBitmap* pattern = AllocPatternBitmap(clRed, clYellow);
    EXPECT_FALSE(pattern->HandleAllocated()) << "the pattern cache went with the first desktop";
    EXPECT_TRUE(DeleteObject(again));
}

TEST(DesktopDrawingState, ObjectsThatOutliveTheirDesktopFailHarmlessly) {
    // Made before any desktop and kept across two, as a test fixture might.
    auto bitmap = std::make_unique<TBitmap>(8, 8);
    TFont font;
    {
        std::unique_ptr<Desktop> first = CreateHeadlessDesktop({200, 100, 96});
        bitmap->Canvas()->Brush()->SetColor(clRed);
        bitmap->Canvas()->FillRect(Rect(0, 0, 8, 8));
        bitmap->Canvas()->Font()->Assign(&font);
        bitmap->Canvas()->TextOut(0, 0, "x");
        EXPECT_NE(font.Handle(), 0u);
    }
    EXPECT_EQ(PixelToColor(bitmap->Pixels().At(7, 7)), static_cast<COLORREF>(clRed));
    {
        std::unique_ptr<Desktop> second = CreateHeadlessDesktop({200, 100, 96});
        // Drawing with the first desktop's DC reaches nothing, here or there.
        bitmap->Canvas()->Brush()->SetColor(clBlue);
        bitmap->Canvas()->FillRect(Rect(0, 0, 8, 8));
        EXPECT_EQ(PixelToColor(bitmap->Pixels().At(7, 7)), static_cast<COLORREF>(clRed));
        EXPECT_EQ(GetObjectType(font.Handle()), 0u);
        EXPECT_EQ(GetObjectType(bitmap->Handle()), 0u);
    }
    // Freed with no desktop at all: the handles are refused, nothing is touched.
    bitmap.reset();
}

} // namespace
} // namespace vb::test
