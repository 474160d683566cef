// The bar settings objects: defaults, owner and index errors, copying, lazy bitmaps, placement.
#include "components/Velbrant.h"
#include "platform/core/Exceptions.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DrawingState.h"
#include "platform/gdi/GraphicsObjects.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "support/KvExceptions.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <limits>
#include <memory>
#include <string>

namespace vb {
namespace {

// The two ends of the 32-bit range serve both as refused gradient indexes and as stored offsets
// and sizes that make the placement arithmetic wrap.
constexpr std::int32_t kMaxInt = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMinInt = std::numeric_limits<std::int32_t>::min();

// Runs f and returns the message of the exception it raises. E is named by the caller and F is
// deduced. Only E is caught, so an exception of an unrelated type leaves this function and fails
// the test instead of being mistaken for the expected one.
template <class E, class F>
std::string MessageOf(F&& f) {
    try {
        f();
    } catch (const E& e) {
        return e.Message();
    }
    // Reached when f returns normally. The fixed text matches no expected message, so the failed
    // comparison shows in the test output that no exception came.
    return "(nothing raised)";
}

// GoogleTest builds a new fixture for each test, so no setting carries over. Members are built in
// the order declared and destroyed in reverse, so the drawing state exists before both menus and
// outlives them. The two menus are separate owners, which lets a test use one as the source of a
// copy and the other as its target.
struct SettingsTest : ::testing::Test {
    DrawingState drawing; // pictures are drawn on bitmaps' canvases, without a desktop
    TKvBarPopupMenu popup{nullptr};
    TKvBarMainMenu mainMenu{nullptr};
};

TEST_F(SettingsTest, NewObjectsHoldTheirDefaults) {
    TKvBar* bar = popup.Bar();
    EXPECT_EQ(bar->Width(), 32);
    EXPECT_EQ(bar->Space(), 1);
    EXPECT_TRUE(bar->Visible());
    EXPECT_EQ(bar->Side(), sLeft);
    EXPECT_EQ(bar->Border(), clNone);
    EXPECT_EQ(bar->GradientStart(), 0xD8BDAFu);
    EXPECT_EQ(bar->GradientEnd(), 0u);
    EXPECT_EQ(bar->Owner(), &popup);
    ASSERT_NE(bar->BarPicture(), nullptr);
    ASSERT_NE(bar->BarBackPicture(), nullptr);
    ASSERT_NE(bar->BarCaption(), nullptr);

    TKvBarPicture* picture = bar->BarPicture();
    EXPECT_TRUE(picture->Transparent());
    // PictureAllocated must be asked before anything calls Picture(), because that read creates
    // the bitmap.
    EXPECT_FALSE(picture->PictureAllocated());
    EXPECT_EQ(picture->OffsetX(), 0);
    EXPECT_EQ(picture->OffsetY(), 0);
    EXPECT_EQ(picture->VertAlignment(), vaBottom);
    EXPECT_EQ(picture->HorzAlignment(), haCenter);
    // The picture is owned by the menu, not by the bar that holds it. CalcPosition depends on
    // this, since bar width and bar height are both reached through the owner.
    EXPECT_EQ(picture->Owner(), &popup);

    TKvBarBackPicture* back = bar->BarBackPicture();
    EXPECT_TRUE(back->Transparent());
    EXPECT_FALSE(back->PictureAllocated());
    EXPECT_EQ(back->OffsetX(), 0);
    EXPECT_EQ(back->OffsetY(), 0);
    EXPECT_EQ(back->VertAlignment(), vaTop);
    EXPECT_EQ(back->HorzAlignment(), haLeft);
    EXPECT_EQ(back->DrawStyle(), dsNormal);

    TKvBarCaption* caption = bar->BarCaption();
    EXPECT_EQ(caption->Caption(), "");
    EXPECT_EQ(caption->OffsetY(), 6);
    EXPECT_EQ(caption->Alignment(), vaBottom);
    EXPECT_EQ(caption->Direction(), dDownToUp);
    EXPECT_EQ(caption->ShadowColor(), clNone);
    EXPECT_EQ(caption->HighlightColor(), clNone);
    EXPECT_EQ(caption->Depth(), 1);
    EXPECT_EQ(caption->Font()->Name(), "Tahoma");
    EXPECT_EQ(caption->Font()->Size(), 14);
    EXPECT_EQ(caption->Font()->Color(), clWhite);
    // The extra parentheses are needed because the preprocessor splits macro arguments at commas
    // inside braces. Without them the set would be read as two arguments.
    EXPECT_EQ(caption->Font()->Style(), (TFontStyles{fsBold, fsItalic}));

    TKvSeparators* separators = popup.Separators();
    EXPECT_EQ(separators->CaptionColor(), clGray);
    EXPECT_EQ(separators->GetGradientColor(0), 0x808080u);
    EXPECT_EQ(separators->GetGradientColor(1), 0xC0C0C0u);
    EXPECT_EQ(separators->Border(), clNone);
    EXPECT_EQ(separators->Alignment(), taLeftJustify);
    EXPECT_EQ(separators->SeparatorStyle(), ssNormal);
    EXPECT_TRUE(separators->UseSystemFont());
    EXPECT_TRUE(separators->Font()->SameAs(TFont()));

    TKvBarProtected* state = popup.BarProtected();
    EXPECT_EQ(state->Owner(), &popup);
    EXPECT_EQ(state->BarHeight(), 0);
    EXPECT_FALSE(state->BufferValid());
    // A new bar state starts with measuring on, height 0 and no buffer. Freeing the buffer later
    // returns these three to the same values.
    EXPECT_TRUE(state->Measuring());
    // Buffer() only reports what is there and may return null, while GetBuffer() creates the
    // bitmap when it is missing.
    EXPECT_EQ(state->Buffer(), nullptr);
}

// The numeric values, the set bits and the one-byte sizes are pinned here, so reordering an
// enumeration or inserting a value in the middle fails this test.
TEST_F(SettingsTest, EnumerationOrdinalsAreFixed) {
    EXPECT_EQ((std::array<int, 3>{vaTop, vaBottom, vaMiddle}), (std::array<int, 3>{0, 1, 2}));
    EXPECT_EQ((std::array<int, 3>{haLeft, haRight, haCenter}), (std::array<int, 3>{0, 1, 2}));
    EXPECT_EQ((std::array<int, 3>{dsNormal, dsTile, dsStretch}), (std::array<int, 3>{0, 1, 2}));
    EXPECT_EQ((std::array<int, 2>{sLeft, sRight}), (std::array<int, 2>{0, 1}));
    EXPECT_EQ((std::array<int, 2>{dDownToUp, dUpToDown}), (std::array<int, 2>{0, 1}));
    EXPECT_EQ((std::array<int, 3>{ssNormal, ssShortLine, ssCaption}), (std::array<int, 3>{0, 1, 2}));
    EXPECT_EQ((std::array<int, 3>{static_cast<int>(taLeftJustify), static_cast<int>(taRightJustify), static_cast<int>(taCenter)}),
              (std::array<int, 3>{0, 1, 2}));
    EXPECT_EQ(sizeof(TVertAlignment), 1u);
    EXPECT_EQ(sizeof(TSeparatorStyle), 1u);
    // A set stores the element with ordinal n as bit n, so the four parts give 1, 2, 4 and 8, and
    // together 1 + 2 + 4 + 8 = 15, which is 0x0F.
    EXPECT_EQ(TBarParts{bpGradient}.Bits(), 1);
    EXPECT_EQ(TBarParts{bpPicture}.Bits(), 2);
    EXPECT_EQ(TBarParts{bpBackPicture}.Bits(), 4);
    EXPECT_EQ(TBarParts{bpCaption}.Bits(), 8);
    EXPECT_EQ(AllBarParts.Bits(), 0x0F);
    EXPECT_EQ((TMenuEffects{meDropShadow, meCutCorners}.Bits()), 3);
    EXPECT_EQ(sizeof(TBarParts), 1u);
}

// This is a plain TEST without the fixture, so no menus or drawing state exist while desktops are
// created and destroyed.
TEST(MenuEffectsTest, BelongToTheDesktopAndAScopePutsThemBack) {
    // Without a desktop they read empty and cannot be set.
    EXPECT_EQ(MenuEffects.Get(), TMenuEffects{});
    EXPECT_THROW(MenuEffects = TMenuEffects{meCutCorners}, EInvalidOperation);
    {
        // The desktop lives until the end of this block. It has to be gone before the second one
        // is created below, so that the last check sees a new desktop and not this one's effects.
        const auto desktop = CreateHeadlessDesktop();
        EXPECT_EQ(MenuEffects.Get(), TMenuEffects{});
        MenuEffects = TMenuEffects{meDropShadow};
        {
            // The scope replaces the whole set and does not add to it: meDropShadow, set just
            // before, is absent while the scope lives.
            const TMenuEffectsScope scope(TMenuEffects{meCutCorners});
            EXPECT_TRUE(MenuEffects.Contains(meCutCorners));
            EXPECT_FALSE(MenuEffects.Contains(meDropShadow));
        }
        EXPECT_EQ(MenuEffects.Get(), TMenuEffects{meDropShadow});
        // Unwinding destroys the scope before the handler runs, so the earlier set must be back
        // even when the block is left by an exception. That set is meDropShadow, which differs
        // from the empty default, so a reset to the default would not pass.
        try {
            const TMenuEffectsScope scope(TMenuEffects{meCutCorners});
            throw EInvalidOperation("on the way out");
        } catch (const EInvalidOperation&) {
        }
        EXPECT_EQ(MenuEffects.Get(), TMenuEffects{meDropShadow});
    }
    // The next desktop starts from the default again.
    const auto desktop = CreateHeadlessDesktop();
    EXPECT_EQ(MenuEffects.Get(), TMenuEffects{});
}

// The message has to name the class being created, even where classes derive from one another.
// TKvBarBackPicture is a TKvBarPicture, yet its refusal must say TKvBarBackPicture.
TEST_F(SettingsTest, ConstructorsWithoutOwnerNameTheirOwnClass) {
    struct Case {
        const char* expected;
        // The construction is wrapped in a function so that it runs inside the try block of
        // MessageOf and not while the table is being built.
        std::function<void()> create;
    };
    const Case cases[] = {
        {"TKvBarProtected", [] { TKvBarProtected p(nullptr); }},
        {"TKvGradientBar", [] { TKvGradientBar g(nullptr); }},
        {"TKvSeparators", [] { TKvSeparators s(nullptr); }},
        {"TKvBar", [] { TKvBar b(nullptr); }},
        {"TKvBarPicture", [] { TKvBarPicture p(nullptr); }},
        {"TKvBarBackPicture", [] { TKvBarBackPicture p(nullptr); }},
        // On the heap, so a leak of what a refused constructor allocated would show.
        {"TKvBar", [] { std::unique_ptr<TKvBar> b(new TKvBar(nullptr)); }},
        {"TKvSeparators", [] { std::unique_ptr<TKvSeparators> s(new TKvSeparators(nullptr)); }},
    };
    for (const Case& c : cases) {
        // The explicit std::string makes the + operators join text, as two plain character
        // pointers cannot be added. For TKvBar the result is "Tried to create TKvBar with no
        // owner."
        EXPECT_EQ(MessageOf<ERequireOwner>(c.create), std::string("Tried to create ") + c.expected + " with no owner.")
            << c.expected;
    }
    // The caption accepts a missing owner.
    TKvBarCaption caption(nullptr);
    EXPECT_EQ(caption.Owner(), nullptr);
    EXPECT_EQ(caption.Font()->Name(), "Tahoma");
}

TEST_F(SettingsTest, GradientColorIndexErrors) {
    TKvBar* bar = popup.Bar();
    // Valid indexes are 0 for the gradient start and 1 for the gradient end. The list takes the
    // nearest values on either side, 2 and -1, and both ends of the range, whose digits must
    // appear in full in the message.
    for (std::int32_t index : {2, -1, 100, kMinInt, kMaxInt}) {
        const std::string expected = "Invalid property index " + std::to_string(index) + ".";
        // The cast to void discards the result, since only the exception matters here.
        EXPECT_EQ(MessageOf<EInvalidPropertyIndex>([&] { (void)bar->GetGradientColor(index); }), expected);
        EXPECT_EQ(MessageOf<EInvalidPropertyIndex>([&] { bar->SetGradientColor(index, clRed); }), expected);
    }
    // Nothing was stored by the refused writes.
    EXPECT_EQ(bar->GradientStart(), 0xD8BDAFu);
    EXPECT_EQ(bar->GradientEnd(), clBlack);
    EXPECT_EQ(bar->Border(), clNone);

    bar->SetGradientColor(0, clRed);
    bar->SetGradientColor(1, clBlue);
    EXPECT_EQ(bar->GetGradientColor(0), clRed);
    EXPECT_EQ(bar->GetGradientColor(1), clBlue);
}

// CaptionColor and gradient colour 0 are one stored value under two names, so a write through
// either is seen through the other. Colour 1 is separate and keeps its default.
TEST_F(SettingsTest, CaptionColorIsTheGradientStartStorage) {
    TKvSeparators* separators = popup.Separators();
    separators->SetCaptionColor(clYellow);
    EXPECT_EQ(separators->GetGradientColor(0), clYellow);
    separators->SetGradientColor(0, clAqua);
    EXPECT_EQ(separators->CaptionColor(), clAqua);
    EXPECT_EQ(separators->GetGradientColor(1), clSilver);
}

// ---- Assign -----------------------------------------------------------------------------------

void Customise(TKvSeparators* s) {
    // From the system font flag down, every value set here differs from the default of a new
    // separators object, so a setting that Assign leaves out would show up as its default in the
    // tests.
    s->Font()->SetName("Courier New");
    s->Font()->SetColor(clRed);
    s->SetUseSystemFont(false);
    s->SetAlignment(taCenter);
    s->SetSeparatorStyle(ssCaption);
    s->SetCaptionColor(clNavy);
    s->SetGradientEnd(clTeal);
    s->SetBorder(clMaroon);
}

TEST_F(SettingsTest, SeparatorsFromSeparatorsCopyEverything) {
    TKvBarPopupMenu other(nullptr);
    Customise(other.Separators());
    popup.Separators()->Assign(other.Separators());
    TKvSeparators* s = popup.Separators();
    EXPECT_EQ(s->Font()->Name(), "Courier New");
    EXPECT_EQ(s->Font()->Color(), clRed);
    // The font's contents are copied into the target's own font object. The source menu is a local
    // that is destroyed before the fixture's popup, so a shared pointer would be left dangling.
    EXPECT_NE(s->Font(), other.Separators()->Font());
    EXPECT_FALSE(s->UseSystemFont());
    EXPECT_EQ(s->Alignment(), taCenter);
    EXPECT_EQ(s->SeparatorStyle(), ssCaption);
    EXPECT_EQ(s->CaptionColor(), clNavy);
    EXPECT_EQ(s->GradientEnd(), clTeal);
    EXPECT_EQ(s->Border(), clMaroon);
}

TEST_F(SettingsTest, SeparatorsFromBarTakeOnlyTheGradientPart) {
    TKvBar* bar = popup.Bar();
    bar->SetGradientStart(clLime);
    bar->SetGradientEnd(clPurple);
    bar->SetBorder(clOlive);
    TKvSeparators* s = mainMenu.Separators();
    // The alignment is moved off its default first, so the check after Assign can tell an
    // untouched value from one that was reset.
    s->SetAlignment(taRightJustify);
    s->Assign(bar);
    // The bar's gradient start arrives as the caption colour because separators keep both in the
    // same place.
    EXPECT_EQ(s->CaptionColor(), clLime);
    EXPECT_EQ(s->GradientEnd(), clPurple);
    EXPECT_EQ(s->Border(), clOlive);
    EXPECT_EQ(s->Alignment(), taRightJustify);
    EXPECT_EQ(s->SeparatorStyle(), ssNormal);
    EXPECT_TRUE(s->UseSystemFont());
}

TEST_F(SettingsTest, BarFromSeparatorsTakesOnlyTheGradientPart) {
    Customise(popup.Separators());
    TKvBar* bar = mainMenu.Bar();
    // A bar has a width and separators have none, so 40 must survive. A copy that first reset the
    // bar would bring back the default of 32.
    bar->SetWidth(40);
    bar->Assign(popup.Separators());
    EXPECT_EQ(bar->GradientStart(), clNavy);
    EXPECT_EQ(bar->GradientEnd(), clTeal);
    EXPECT_EQ(bar->Border(), clMaroon);
    EXPECT_EQ(bar->Width(), 40);
}

// Source and target are bars of different menus. Simple values are copied, while the picture, back
// picture and caption each receive the contents of their counterpart and remain separate objects.
TEST_F(SettingsTest, BarFromBarCopiesEveryFieldAndTheSubObjects) {
    TKvBarPopupMenu other(nullptr);
    TKvBar* source = other.Bar();
    source->SetWidth(48);
    source->SetSpace(3);
    source->SetSide(sRight);
    source->SetGradientStart(clRed);
    source->SetGradientEnd(clBlue);
    source->SetBorder(clBlack);
    source->BarPicture()->SetOffsetX(5);
    source->BarPicture()->Picture()->SetSize(4, 6);
    source->BarBackPicture()->SetDrawStyle(dsTile);
    source->BarBackPicture()->SetHorzAlignment(haRight);
    source->BarCaption()->SetCaption("Velbrant");
    source->BarCaption()->SetDepth(2);

    TKvBar* bar = popup.Bar();
    bar->Assign(source);
    EXPECT_EQ(bar->Width(), 48);
    EXPECT_EQ(bar->Space(), 3);
    EXPECT_EQ(bar->Side(), sRight);
    EXPECT_TRUE(bar->Visible());
    EXPECT_EQ(bar->GradientStart(), clRed);
    EXPECT_EQ(bar->GradientEnd(), clBlue);
    EXPECT_EQ(bar->Border(), clBlack);
    EXPECT_EQ(bar->BarPicture()->OffsetX(), 5);
    EXPECT_EQ(bar->BarPicture()->Picture()->Width(), 4);
    EXPECT_EQ(bar->BarPicture()->Picture()->Height(), 6);
    // Both bitmaps measure 4 by 6 but must be different objects, because each picture keeps its
    // own.
    EXPECT_NE(bar->BarPicture()->Picture(), source->BarPicture()->Picture());
    EXPECT_EQ(bar->BarBackPicture()->HorzAlignment(), haRight);
    EXPECT_EQ(bar->BarBackPicture()->DrawStyle(), dsNormal); // never copied
    EXPECT_EQ(bar->BarCaption()->Caption(), "Velbrant");
    EXPECT_EQ(bar->BarCaption()->Depth(), 2);
    // The sub-objects stay the target's own.
    EXPECT_EQ(bar->BarCaption()->Owner(), &popup);
}

TEST_F(SettingsTest, BarAssignWritesVisibleThroughItsSetter) {
    TKvBarProtected* state = popup.BarProtected();
    // These four lines put the state where a bar already measured and drawn would leave it: a
    // buffer of 32 by 100, measuring off, height 100 and a valid flag. Each one differs from its
    // restarted value, so the checks below can notice a reset.
    state->GetBuffer()->SetSize(32, 100);
    state->SetMeasuring(false);
    state->SetBarHeight(100);
    state->SetBufferValid(true);

    TKvBarPopupMenu hidden(nullptr);
    hidden.Bar()->SetVisible(false);
    // Assign passes the false value through SetVisible, so the target's cached buffer, height and
    // flags are reset just as when the bar is hidden directly. Copying the field alone would leave
    // the old buffer and a true valid flag behind.
    popup.Bar()->Assign(hidden.Bar());
    EXPECT_FALSE(popup.Bar()->Visible());
    EXPECT_EQ(state->Buffer(), nullptr);
    EXPECT_TRUE(state->Measuring());
    EXPECT_EQ(state->BarHeight(), 0);
    EXPECT_FALSE(state->BufferValid());
}

TEST_F(SettingsTest, PicturesCopyAllButTheDrawStyle) {
    TKvBarBackPicture* source = popup.Bar()->BarBackPicture();
    source->Picture()->SetSize(10, 20);
    source->SetTransparent(false);
    source->SetOffsetX(-3);
    source->SetOffsetY(7);
    source->SetVertAlignment(vaMiddle);
    source->SetHorzAlignment(haCenter);
    source->SetDrawStyle(dsStretch);

    struct Case {
        const char* name;
        // The base type holds both kinds of target, and Assign is called through it, so the back
        // picture's own handling has to be reached by virtual dispatch.
        TKvBarPicture* target;
    };
    const Case cases[] = {
        {"back from back", mainMenu.Bar()->BarBackPicture()},
        {"picture from back", mainMenu.Bar()->BarPicture()},
    };
    // The target gets a draw style that is neither the default nor the source's dsStretch. Finding
    // dsTile after the loop shows that the style was neither copied nor reset.
    mainMenu.Bar()->BarBackPicture()->SetDrawStyle(dsTile);
    for (const Case& c : cases) {
        c.target->Assign(source);
        EXPECT_EQ(c.target->Picture()->Width(), 10) << c.name;
        EXPECT_EQ(c.target->Picture()->Height(), 20) << c.name;
        EXPECT_FALSE(c.target->Transparent()) << c.name;
        // Transparency is held twice, as a flag of the picture object and on the bitmap itself,
        // and Assign has to bring both into line.
        EXPECT_FALSE(c.target->Picture()->Transparent()) << c.name;
        EXPECT_EQ(c.target->OffsetX(), -3) << c.name;
        EXPECT_EQ(c.target->OffsetY(), 7) << c.name;
        EXPECT_EQ(c.target->VertAlignment(), vaMiddle) << c.name;
        EXPECT_EQ(c.target->HorzAlignment(), haCenter) << c.name;
    }
    EXPECT_EQ(mainMenu.Bar()->BarBackPicture()->DrawStyle(), dsTile);

    // Back picture from a plain picture.
    TKvBarBackPicture* back = popup.Bar()->BarBackPicture();
    // This is the opposite direction. The target is the object that served as the source above, so
    // it still holds dsStretch, and a plain picture has no draw style to overwrite it with.
    back->Assign(mainMenu.Bar()->BarPicture());
    EXPECT_EQ(back->DrawStyle(), dsStretch);
    EXPECT_EQ(back->VertAlignment(), vaMiddle);
}

TEST_F(SettingsTest, PictureAssignCreatesTheSourceBitmap) {
    TKvBarPicture* source = popup.Bar()->BarPicture();
    TKvBarPicture* target = mainMenu.Bar()->BarPicture();
    ASSERT_FALSE(source->PictureAllocated());
    // Assign reads the source through Picture(), which creates a missing bitmap. Copying therefore
    // changes a source that had none, and the target ends up with an empty bitmap of its own
    // instead of none.
    target->Assign(source);
    EXPECT_TRUE(source->PictureAllocated());
    EXPECT_TRUE(target->PictureAllocated());
    EXPECT_TRUE(target->Picture()->Empty());
}

TEST_F(SettingsTest, CaptionFromCaptionCopiesEverything) {
    // The source has no owner, which a caption permits. The target must still report its own menu
    // afterwards, as ownership is not part of what is copied.
    TKvBarCaption source(nullptr);
    source.SetCaption("Menu");
    source.Font()->SetName("DejaVu Sans");
    source.Font()->SetColor(clYellow);
    source.SetOffsetY(-2);
    source.SetAlignment(vaMiddle);
    source.SetDepth(3);
    source.SetShadowColor(clBlack);
    source.SetHighlightColor(clWhite);
    source.SetDirection(dUpToDown);
    TKvBarCaption* target = popup.Bar()->BarCaption();
    target->Assign(&source);
    EXPECT_EQ(target->Caption(), "Menu");
    EXPECT_EQ(target->Font()->Name(), "DejaVu Sans");
    EXPECT_EQ(target->Font()->Color(), clYellow);
    EXPECT_EQ(target->OffsetY(), -2);
    EXPECT_EQ(target->Alignment(), vaMiddle);
    EXPECT_EQ(target->Depth(), 3);
    EXPECT_EQ(target->ShadowColor(), clBlack);
    EXPECT_EQ(target->HighlightColor(), clWhite);
    EXPECT_EQ(target->Direction(), dUpToDown);
    EXPECT_EQ(target->Owner(), &popup);
}

// A source that the target does not recognise, or a null one, ends in EConvertError. The message
// gives the run-time class of both sides, with "nil" standing for a null source.
TEST_F(SettingsTest, UnrelatedSourcesFallBackToTheDefaultAssign) {
    TFont font;
    TKvBarCaption caption(nullptr);
    struct Case {
        TPersistent* target;
        TPersistent* source;
        const char* expected;
    };
    const Case cases[] = {
        {popup.Bar(), &font, "Cannot assign a TFont to a TKvBar"},
        {popup.Bar(), nullptr, "Cannot assign a nil to a TKvBar"},
        {popup.Separators(), &caption, "Cannot assign a TKvBarCaption to a TKvSeparators"},
        {popup.Bar()->BarPicture(), popup.Bar(), "Cannot assign a TKvBar to a TKvBarPicture"},
        {popup.Bar()->BarBackPicture(), nullptr, "Cannot assign a nil to a TKvBarBackPicture"},
        {popup.Bar()->BarCaption(), &font, "Cannot assign a TFont to a TKvBarCaption"},
        {popup.Bar()->BarCaption(), popup.Bar()->BarPicture(), "Cannot assign a TKvBarPicture to a TKvBarCaption"},
    };
    // A width other than the default of 32 makes both a partial copy and a reset visible after the
    // failed assignments.
    popup.Bar()->SetWidth(50);
    for (const Case& c : cases)
        EXPECT_EQ(MessageOf<EConvertError>([&] { c.target->Assign(c.source); }), c.expected);
    // Nothing was copied before the error.
    EXPECT_EQ(popup.Bar()->Width(), 50);
    EXPECT_TRUE(popup.Bar()->Visible());
    EXPECT_EQ(popup.Separators()->CaptionColor(), clGray);
}

// Setters that take an object copy its contents into the object already held. Pointers that
// callers obtained earlier stay valid, and the source remains with its own menu, which is
// destroyed first here.
TEST_F(SettingsTest, ObjectValuedSettersCopyAndNeverReplace) {
    TKvBarPopupMenu other(nullptr);
    other.Bar()->BarCaption()->SetCaption("Other");
    other.Bar()->SetWidth(20);
    other.Separators()->SetSeparatorStyle(ssShortLine);
    other.MenuFont()->SetName("Courier New");
    TKvBar* bar = popup.Bar();
    TKvBarCaption* caption = bar->BarCaption();
    TFont* font = popup.MenuFont();

    popup.SetBar(other.Bar());
    popup.SetSeparators(other.Separators());
    popup.SetMenuFont(other.MenuFont());
    bar->SetBarCaption(other.Bar()->BarCaption());
    EXPECT_EQ(popup.Bar(), bar);
    EXPECT_EQ(bar->BarCaption(), caption);
    EXPECT_EQ(popup.MenuFont(), font);
    EXPECT_EQ(bar->Width(), 20);
    EXPECT_EQ(caption->Caption(), "Other");
    EXPECT_EQ(popup.Separators()->SeparatorStyle(), ssShortLine);
    EXPECT_EQ(font->Name(), "Courier New");
}

// ---- Pictures -------------------------------------------------------------------------------

TEST_F(SettingsTest, PictureIsCreatedOnFirstReadWithTheCurrentTransparency) {
    TKvBarPicture* p = popup.Bar()->BarPicture();
    TBitmap* first = p->Picture();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(p->Picture(), first);
    EXPECT_TRUE(first->Empty());
    EXPECT_TRUE(first->Transparent());
    EXPECT_EQ(first->TransparentMode(), tmAuto);

    // Writing null drops the bitmap, so the pointer in first must not be used after this line.
    p->SetPicture(nullptr);
    EXPECT_FALSE(p->PictureAllocated());
    // With no bitmap present the flag is only stored, and the setter does not create one. The next
    // read applies it, which is why the second bitmap starts out not transparent.
    p->SetTransparent(false);
    EXPECT_FALSE(p->PictureAllocated());
    TBitmap* second = p->Picture();
    EXPECT_TRUE(second->Empty());
    EXPECT_FALSE(second->Transparent());
    EXPECT_EQ(second->TransparentMode(), tmAuto);

    // Setting a colour explicitly takes the bitmap out of automatic mode. Writing the picture's
    // Transparent property afterwards puts it back to tmAuto, so the fixed colour does not survive
    // that write.
    second->SetTransparentColor(clRed); // fixed mode
    p->SetTransparent(true);
    EXPECT_TRUE(second->Transparent());
    EXPECT_EQ(second->TransparentMode(), tmAuto);
}

TEST_F(SettingsTest, WritingAPictureCopiesItsImage) {
    TKvBarPicture* p = popup.Bar()->BarPicture();
    TBitmap image(3, 2);
    // The bitmap is 3 wide and 2 high with y counted from the top, so (0, 1) is the lower-left
    // pixel, the one automatic mode takes as the transparent colour.
    image.Canvas()->SetPixel(0, 1, clRed);
    p->SetPicture(&image);
    TBitmap* picture = p->Picture();
    EXPECT_NE(picture, &image);
    EXPECT_EQ(picture->Width(), 3);
    EXPECT_EQ(picture->Height(), 2);
    EXPECT_EQ(picture->Canvas()->Pixel(0, 1), clRed);
    // The object's transparency governs the copy; the lower-left pixel is the transparent colour.
    EXPECT_TRUE(picture->Transparent());
    EXPECT_EQ(picture->TransparentColor(), clRed);
    // Resizing the original to 8 by 8 must leave the copy 3 wide, so the two share no image.
    image.SetSize(8, 8);
    EXPECT_EQ(picture->Width(), 3);
    // Writing the picture's own bitmap changes nothing.
    p->SetPicture(picture);
    EXPECT_EQ(p->Picture()->Width(), 3);
}

// ---- CalcPosition -----------------------------------------------------------------------------

struct PlacementCase {
    // One row of the placement table: alignments, offsets, picture size and bar size go in, and
    // the last two fields are the position expected back.
    TVertAlignment vert;
    THorzAlignment horz;
    std::int32_t offsetX, offsetY;
    int pictureWidth, pictureHeight;
    std::int32_t barWidth, barHeight;
    std::int32_t x, y;
};

TEST_F(SettingsTest, CalcPositionTable) {
    // Left and top start at 0, right and bottom at the bar size minus the picture size, centre and
    // middle at half that difference, and the offset is added last. In the first row x is (32 -
    // 20) / 2 = 6 and y is 200 - 30 = 170. With a bar width of kMinInt, subtracting 20 wraps to
    // kMaxInt - 19, and half of that is kMaxInt / 2 - 9.
    const PlacementCase cases[] = {
        {vaBottom, haCenter, 0, 0, 20, 30, 32, 200, 6, 170},
        {vaMiddle, haCenter, 0, 0, 20, 30, 32, 200, 6, 85},
        {vaTop, haLeft, 0, 0, 20, 30, 32, 200, 0, 0},
        {vaTop, haRight, 0, 0, 20, 30, 32, 200, 12, 0},
        {vaBottom, haCenter, 0, -6, 20, 30, 32, 200, 6, 164},
        {vaBottom, haCenter, 0, 0, 40, 30, 32, 200, -4, 170},
        // Truncating division: (25 - 30) div 2 is -2, not -3.
        {vaMiddle, haCenter, 0, 0, 20, 30, 32, 25, 6, -2},
        {vaMiddle, haCenter, 0, 4, 20, 30, 32, 25, 6, 2},
        {vaTop, haLeft, -7, 9, 20, 30, 32, 200, -7, 9},
        {vaBottom, haRight, 3, 2, 20, 30, 32, 200, 15, 172},
        {vaMiddle, haCenter, 0, 0, 33, 30, 32, 200, 0, 85}, // (32 - 33) div 2 is 0
        // Stored extremes wrap as 32-bit integers do, without overflow in C++.
        {vaBottom, haRight, kMaxInt, kMaxInt, 20, 30, 32, 200, kMinInt + 11, kMinInt + 169},
        {vaTop, haLeft, kMinInt, kMaxInt, 20, 30, 32, 200, kMinInt, kMaxInt},
        {vaMiddle, haCenter, kMaxInt, kMinInt, 20, 30, 32, 200, kMinInt + 5, kMinInt + 85},
        {vaMiddle, haCenter, 0, 0, 20, 30, kMinInt, kMinInt, kMaxInt / 2 - 9, kMaxInt / 2 - 14},
        {vaBottom, haRight, -1, -1, 20, 30, kMinInt, kMinInt, kMaxInt - 20, kMaxInt - 30},
    };
    // One picture serves all rows, so the loop writes every input each time and nothing is left
    // over from the row before.
    TKvBarPicture* p = popup.Bar()->BarPicture();
    for (const PlacementCase& c : cases) {
        p->SetVertAlignment(c.vert);
        p->SetHorzAlignment(c.horz);
        p->SetOffsetX(c.offsetX);
        p->SetOffsetY(c.offsetY);
        p->Picture()->SetSize(c.pictureWidth, c.pictureHeight);
        popup.Bar()->SetWidth(c.barWidth);
        // The height comes from the bar state and the width from the bar itself, so a position
        // needs both to be set before CalcPosition is called.
        popup.BarProtected()->SetBarHeight(c.barHeight);
        // No row expects 1, so an output that CalcPosition failed to write would be caught.
        std::int32_t x = 1, y = 1;
        p->CalcPosition(x, y);
        // The alignments are one-byte enumerations, and the casts to int make them print as
        // numbers.
        EXPECT_EQ(x, c.x) << "vert " << int(c.vert) << " horz " << int(c.horz) << " offsets " << c.offsetX << ","
                          << c.offsetY << " bar " << c.barWidth << "x" << c.barHeight;
        EXPECT_EQ(y, c.y) << "vert " << int(c.vert) << " horz " << int(c.horz) << " offsets " << c.offsetX << ","
                          << c.offsetY << " bar " << c.barWidth << "x" << c.barHeight;
    }
}

TEST_F(SettingsTest, CalcPositionWithoutBitmapCreatesAnEmptyOne) {
    TKvBarPicture* p = mainMenu.Bar()->BarPicture();
    p->SetOffsetX(2);
    p->SetOffsetY(-3);
    mainMenu.BarProtected()->SetBarHeight(120);
    ASSERT_FALSE(p->PictureAllocated());
    std::int32_t x = 0, y = 0;
    p->CalcPosition(x, y);
    EXPECT_TRUE(p->PictureAllocated());
    // An empty bitmap counts as 0 by 0. The default centre alignment gives (32 - 0) / 2 + 2 = 18,
    // and the default bottom alignment gives 120 - 0 - 3 = 117.
    EXPECT_EQ(x, 32 / 2 + 2);
    EXPECT_EQ(y, 120 - 3);
}

TEST_F(SettingsTest, CalcPositionOfTheBackPictureUsesItsOwnAlignments) {
    TKvBarBackPicture* back = popup.Bar()->BarBackPicture();
    back->Picture()->SetSize(20, 30);
    popup.BarProtected()->SetBarHeight(200);
    std::int32_t x = 1, y = 1;
    back->CalcPosition(x, y);
    // A back picture defaults to left and top, hence 0 and 0. The plain picture's defaults of
    // centre and bottom would have given 6 and 170 for the same sizes.
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

// ---- The bar state --------------------------------------------------------------------------

TEST_F(SettingsTest, BarStateOperations) {
    TKvBarProtected* state = popup.BarProtected();
    state->SetBarHeight(77);
    state->SetMeasuring(false);
    EXPECT_EQ(state->BarHeight(), 77);
    EXPECT_FALSE(state->Measuring());
    // Turning measuring off leaves the height alone, however often it is done. Only turning it on
    // sets the height back to 0, so a height has to be stored after measuring is switched on, not
    // before.
    state->SetMeasuring(false);
    EXPECT_EQ(state->BarHeight(), 77);
    state->SetMeasuring(true);
    EXPECT_EQ(state->BarHeight(), 0);

    TBitmap* buffer = state->GetBuffer();
    ASSERT_NE(buffer, nullptr);
    // A second call returns the bitmap made by the first, so callers may ask for the buffer
    // repeatedly without losing what was drawn.
    EXPECT_EQ(state->GetBuffer(), buffer);
    EXPECT_TRUE(buffer->Empty());

    state->SetBufferValid(true);
    state->SetMeasuring(false);
    state->SetBarHeight(50);
    // Freeing the buffer also turns measuring on, and that in turn clears the height of 50.
    state->FreeBuffer();
    EXPECT_EQ(state->Buffer(), nullptr);
    EXPECT_TRUE(state->Measuring());
    EXPECT_EQ(state->BarHeight(), 0);
    EXPECT_TRUE(state->BufferValid()); // FreeBuffer leaves the flag alone
    state->FreeBuffer();               // and a second call finds nothing to free
    EXPECT_NE(state->GetBuffer(), nullptr);
}

TEST_F(SettingsTest, HidingTheBarDropsTheBufferEveryTime) {
    TKvBarProtected* state = popup.BarProtected();
    state->GetBuffer()->SetSize(32, 40);
    state->SetBarHeight(40);
    state->SetMeasuring(false);
    state->SetBufferValid(true);

    // Hiding does what FreeBuffer does and also clears the valid flag, which FreeBuffer on its own
    // leaves set.
    popup.Bar()->SetVisible(false);
    EXPECT_FALSE(popup.Bar()->Visible());
    EXPECT_EQ(state->Buffer(), nullptr);
    EXPECT_TRUE(state->Measuring());
    EXPECT_EQ(state->BarHeight(), 0);
    EXPECT_FALSE(state->BufferValid());

    // The height and the measuring flag are moved off their restarted values again, so the
    // repeated call has something to reset.
    state->SetBarHeight(10);
    state->SetMeasuring(false);
    // The setter must not return early when the value is unchanged, because writing false to a
    // hidden bar still has to restart the state.
    popup.Bar()->SetVisible(false); // again: no buffer to free, the state restarts all the same
    EXPECT_TRUE(state->Measuring());
    EXPECT_EQ(state->BarHeight(), 0);

    state->GetBuffer();
    state->SetBufferValid(true);
    popup.Bar()->SetVisible(true); // showing the bar touches nothing
    EXPECT_TRUE(popup.Bar()->Visible());
    EXPECT_NE(state->Buffer(), nullptr);
    EXPECT_TRUE(state->BufferValid());
}

// The valid flag is not tied to the settings: colours, pictures, caption text and width can all
// change while it stays true. Code that relies on the flag cannot take it as a sign that the
// buffer matches the current looks.
TEST_F(SettingsTest, ChangingLooksLeavesTheBufferValid) {
    TKvBarProtected* state = popup.BarProtected();
    state->SetBufferValid(true);
    popup.Bar()->SetGradientStart(clRed);
    popup.Bar()->BarPicture()->SetPicture(nullptr);
    popup.Bar()->BarPicture()->Picture()->SetSize(5, 5);
    popup.Bar()->BarCaption()->SetCaption("Changed");
    popup.Bar()->SetWidth(40);
    EXPECT_TRUE(state->BufferValid());
}

TEST_F(SettingsTest, SettingsOwnedByAPlainMenuHaveNoComponentToReach) {
    // Guarded: an owner that is no bar menu component gives no bar state and no bar width.
    TPopupMenu plain(nullptr);
    // The constructor insists on an owner but not on its class, so an ordinary popup menu is
    // accepted. The bar is declared after the menu and is therefore destroyed before it.
    TKvBar bar(&plain);
    // There is no bar state to reset for this owner, so the call only stores the new value.
    bar.SetVisible(false);
    EXPECT_FALSE(bar.Visible());
    bar.BarPicture()->Picture()->SetSize(10, 10);
    std::int32_t x = 1, y = 1;
    bar.BarPicture()->CalcPosition(x, y);
    // Bar width and height both count as 0 here, although the bar's own width defaults to 32,
    // because the picture looks them up through its owner. Centre gives (0 - 10) / 2 = -5 and
    // bottom gives 0 - 10 = -10.
    EXPECT_EQ(x, -5);
    EXPECT_EQ(y, -10);
}

} // namespace
} // namespace vb
