// A font's handle stands for its font record: every attribute of the record makes a new handle,
// the colour and an assignment of equal attributes keep it, and the canvas follows either way.
#include "GdiTestSupport.h"

#include "platform/gdi/Canvas.h"
#include "platform/gdi/GraphicsObjects.h"

#include <cstring>
#include <functional>

namespace vb::test {
namespace {

TEST(FontHandle, RecordChangesReplaceItAndColourKeepsIt) {
    struct Case {
        const char* what;
        std::function<void(TFont&)> change;
        // Whether the change must drop the handle, because it alters the font record.
        bool replaced;
    };
    const Case cases[] = {
        {"name", [](TFont& f) { f.SetName("Arial"); }, true},
        {"height", [](TFont& f) { f.SetHeight(-15); }, true},
        {"style", [](TFont& f) { f.SetStyle({fsItalic}); }, true},
        {"charset", [](TFont& f) { f.SetCharset(RUSSIAN_CHARSET); }, true},
        {"pitch", [](TFont& f) { f.SetPitch(fpFixed); }, true},
        {"colour", [](TFont& f) { f.SetColor(clRed); }, false},
        {"equal assignment",
         [](TFont& f) {
             // A new font equals f, which is still unchanged. Assigning it is reported to OnChange
             // like the other cases, yet the handle stays.
             TFont same;
             f.Assign(&same);
         },
         false},
    };
    const GdiCounts before = GdiObjectCounts();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TFont f;
        int changes = 0;
        f.OnChange = TNotifyEvent::FromCallable([&](TObject*) { ++changes; });
        // Asked for before the change, so that there is a handle to drop or to keep.
        const HFONT first = f.Handle();
        c.change(f);
        EXPECT_EQ(changes, 1);
        // This has to come before the next Handle() call, which makes a new handle when none is
        // allocated and would hide the drop.
        EXPECT_EQ(f.HandleAllocated(), !c.replaced);
        const HFONT second = f.Handle();
        EXPECT_EQ(second == first, !c.replaced);
        LOGFONTA lf{};
        ASSERT_EQ(GetObjectA(second, sizeof lf, &lf), static_cast<int>(sizeof lf));
        const LOGFONTA expected = f.LogFont();
        // All bytes are compared, also those after the end of the face name, so both records must
        // be filled alike.
        EXPECT_EQ(std::memcmp(&lf, &expected, sizeof lf), 0) << "the handle holds the current record";
        if (c.replaced) {
            EXPECT_EQ(GetObjectType(first), 0u) << "the old handle is deleted";
        }
        // One font more than at the start, whether replaced or kept: a replaced handle may not
        // linger beside the new one.
        EXPECT_EQ(GdiObjectCounts().font - before.font, 1);
    }
    EXPECT_EQ(GdiObjectCounts(), before);
}

TEST(FontHandle, CanvasTextTakesANewColourWithTheSameHandle) {
    MemoryDC m(60, 20);
    TCanvas canvas;
    canvas.SetHandle(m.dc());
    // A clear brush leaves the background of the text unpainted, so blue pixels of the first text
    // vanish only where the second draws over them.
    canvas.Brush()->SetStyle(bsClear);
    canvas.Font()->SetColor(clBlue);
    canvas.TextOut(2, 2, "Menu");
    const HFONT handle = canvas.Font()->Handle();
    EXPECT_EQ(GetTextColor(canvas.Handle()), clBlue);
    canvas.Font()->SetColor(clRed);
    EXPECT_EQ(canvas.Font()->Handle(), handle);
    canvas.TextOut(2, 2, "Menu");
    // The text colour is state of the DC, not of the font handle, so the canvas has to set it
    // again although the handle is the same.
    EXPECT_EQ(GetTextColor(canvas.Handle()), clRed);
    int red = 0, blue = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x) {
            red += m.at(x, y) == clRed;
            blue += m.at(x, y) == clBlue;
        }
    EXPECT_GT(red, 0);
    EXPECT_EQ(blue, 0) << "the second text covers the first exactly";
    // The DC belongs to m, which deletes it, so the canvas lets go of it first.
    canvas.SetHandle(0);
}

} // namespace
} // namespace vb::test
