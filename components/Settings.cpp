// The bar settings objects: defaults, copying, lazy bitmaps and picture placement.
#include "components/Velbrant.h"

#include "platform/core/Format.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/GraphicsObjects.h"
#include "support/KvExceptions.h"

namespace vb {

namespace {

// Runs before any member is created, so a refused object leaves nothing allocated.
TMenu* RequireOwner(TMenu* Owner, const char* ClassName) {
    // Owner is handed back so that the check can stand inside a member initialiser.
    if (!Owner) throw ERequireOwner(Format(SRequireOwner, {ClassName}));
    return Owner;
}

// The noreturn mark lets GetGradientColor end its default case without a return value.
[[noreturn]] void InvalidPropertyIndex(std::int32_t Index) {
    throw EInvalidPropertyIndex(Format(SInvalidPropertyIndex, {Index}));
}

constexpr TColor kDefaultGradientStart = 0xD8BDAF;

} // namespace

// ---- TKvBarProtected ------------------------------------------------------------------------

TKvBarProtected::TKvBarProtected(TMenu* AOwner) : FOwner(RequireOwner(AOwner, StaticClassName())) {}

TKvBarProtected::~TKvBarProtected() = default;

// Switching measuring on restarts the height sum at 0; switching it off keeps the sum for
// painting. In between, MeasureItemWithBar adds each visible item it measures with a bar: heights
// of 20, 12 and 20 give 52. A second call with true halfway through would lose what was already
// added.
void TKvBarProtected::SetMeasuring(bool Value) {
    FMeasuring = Value;
    if (Value) FBarHeight = 0;
}

// The buffer is created on first use and stays owned by this object. The pointer is dead after
// FreeBuffer, so callers must not keep it.
TBitmap* TKvBarProtected::GetBuffer() {
    if (!FBuffer) FBuffer = std::make_unique<TBitmap>();
    return FBuffer.get();
}

// Besides dropping the bitmap, this puts the bar height back to 0 and opens a new measuring run.
// It leaves the buffer-valid flag alone, so TKvBar::SetVisible clears that separately.
void TKvBarProtected::FreeBuffer() {
    FBuffer.reset();
    SetMeasuring(true);
}

// ---- TKvGradientBar -------------------------------------------------------------------------

TKvGradientBar::TKvGradientBar(TMenu* AOwner) : TKvGradientBar(AOwner, StaticClassName()) {}

// Derived constructors pass their own class name, so a refused owner is reported under that name.
TKvGradientBar::TKvGradientBar(TMenu* AOwner, const char* ClassName)
    : FGradientStart(kDefaultGradientStart),
      FGradientEnd(clBlack),
      FOwner(RequireOwner(AOwner, ClassName)),
      FBorder(clNone) {}

TKvGradientBar::~TKvGradientBar() = default;

// Index 0 is the start colour and 1 the end colour. Any other index throws EInvalidPropertyIndex.
TColor TKvGradientBar::GetGradientColor(std::int32_t Index) const {
    switch (Index) {
    case 0: return FGradientStart;
    case 1: return FGradientEnd;
    default: InvalidPropertyIndex(Index);
    }
}

void TKvGradientBar::SetGradientColor(std::int32_t Index, TColor Value) {
    switch (Index) {
    case 0: FGradientStart = Value; break;
    case 1: FGradientEnd = Value; break;
    default: InvalidPropertyIndex(Index);
    }
}

// The owner is not copied: each object stays with its own menu. A source of another kind goes on
// to TPersistent::Assign.
void TKvGradientBar::Assign(TPersistent* Source) {
    if (auto* source = As<TKvGradientBar>(Source)) {
        SetGradientColor(0, source->GetGradientColor(0));
        SetGradientColor(1, source->GetGradientColor(1));
        FBorder = source->FBorder;
        return;
    }
    TPersistent::Assign(Source);
}

// ---- TKvSeparators --------------------------------------------------------------------------

TKvSeparators::TKvSeparators(TMenu* AOwner) : TKvGradientBar(AOwner, StaticClassName()) {
    FFont = std::make_unique<TFont>();
    // Replaces the colours the base constructor has just set. PaintSeparator fills the ssCaption
    // band with colour 0, so that band is clGray by default.
    FGradientStart = clGray;
    FGradientEnd = clSilver;
    FAlignment = taLeftJustify;
    FSeparatorStyle = ssNormal;
    FUseSystemFont = true;
}

TKvSeparators::~TKvSeparators() { FFont.reset(); }

void TKvSeparators::SetFont(TFont* Value) { FFont->Assign(Value); }

// The base call runs for every source: it copies the colours and border, and deals with sources
// that are no separators. A source that is only a TKvGradientBar therefore changes the colours and
// border and leaves the font and style alone.
void TKvSeparators::Assign(TPersistent* Source) {
    if (auto* source = As<TKvSeparators>(Source)) {
        SetFont(source->Font());
        FAlignment = source->FAlignment;
        FSeparatorStyle = source->FSeparatorStyle;
        FUseSystemFont = source->FUseSystemFont;
    }
    TKvGradientBar::Assign(Source);
}

// ---- TKvBarPicture --------------------------------------------------------------------------

TKvBarPicture::TKvBarPicture(TMenu* AOwner) : TKvBarPicture(AOwner, StaticClassName()) {}

TKvBarPicture::TKvBarPicture(TMenu* AOwner, const char* ClassName) : FOwner(RequireOwner(AOwner, ClassName)) {}

TKvBarPicture::~TKvBarPicture() { FPicture.reset(); }

// Never returns null: the first call creates an empty bitmap that follows FTransparent. The member
// is set only once the bitmap is ready, so an exception on the way leaves no half-prepared picture
// behind.
TBitmap* TKvBarPicture::Picture() {
    if (!FPicture) {
        auto bitmap = std::make_unique<TBitmap>();
        bitmap->SetTransparent(FTransparent);
        bitmap->SetTransparentMode(tmAuto);
        FPicture = std::move(bitmap);
    }
    return FPicture.get();
}

// Null drops the bitmap, and the next Picture() call starts with an empty one. Any other value is
// copied into the bitmap owned here, so the caller keeps its own.
void TKvBarPicture::SetPicture(TBitmap* Value) {
    if (!Value) {
        FPicture.reset();
        return;
    }
    TBitmap* picture = Picture();
    // Handing the object its own picture changes nothing.
    if (picture == Value) return;
    picture->Assign(Value);
    // The copy brings the source's transparency; the picture follows this object's Transparent.
    picture->SetTransparent(FTransparent);
    picture->SetTransparentMode(tmAuto);
}

// With no bitmap yet, only the flag is kept; Picture() applies it on creation.
void TKvBarPicture::SetTransparent(bool Value) {
    FTransparent = Value;
    if (FPicture) {
        FPicture->SetTransparent(Value);
        FPicture->SetTransparentMode(tmAuto);
    }
}

// Gives the picture's top left corner relative to the bar. The height is the sum gathered while
// measuring, so the result means something only after the items were measured. With a bar 200
// high, a picture 50 high and an offset of 5, vaBottom gives 200 + 5 - 50 = 155 and vaMiddle gives
// 150 / 2 + 5 = 80.
void TKvBarPicture::CalcPosition(std::int32_t& X, std::int32_t& Y) {
    X = 0;
    Y = 0;
    TBitmap* picture = Picture();
    std::int32_t barHeight = 0;
    std::int32_t barWidth = 0;
    if (IVelbrantIntf* intf = GetMenuIntf(FOwner)) {
        if (TKvBarProtected* state = intf->GetBarProtected()) barHeight = state->BarHeight();
        if (TKvBar* bar = intf->GetBar()) barWidth = bar->Width();
    }
    const std::int64_t pictureHeight = picture->Height();
    const std::int64_t pictureWidth = picture->Width();
    // 32-bit arithmetic with wrap-around, computed wide. Sums wrap as a whole; the difference is
    // wrapped before it is halved, as 32-bit integers would hold it.
    switch (FVertAlignment) {
    case vaTop: Y = FOffsetY; break;
    case vaBottom: Y = Wrap32(barHeight + std::int64_t{FOffsetY} - pictureHeight); break;
    // The division drops the fraction towards 0: a picture of 51 in a bar of 40 gives -11 / 2 =
    // -5, before the offset.
    case vaMiddle: Y = Wrap32(std::int64_t{Wrap32(barHeight - pictureHeight) / 2} + FOffsetY); break;
    }
    switch (FHorzAlignment) {
    case haLeft: X = FOffsetX; break;
    case haRight: X = Wrap32(barWidth + std::int64_t{FOffsetX} - pictureWidth); break;
    case haCenter: X = Wrap32(std::int64_t{Wrap32(barWidth - pictureWidth) / 2} + FOffsetX); break;
    }
}

void TKvBarPicture::Assign(TPersistent* Source) {
    auto* source = As<TKvBarPicture>(Source);
    if (!source) {
        TPersistent::Assign(Source);
        return;
    }
    // Reading the source's picture creates an empty one if it had none, so a bitmap always arrives
    // here and never null.
    SetPicture(source->Picture());
    SetTransparent(source->Transparent());
    FOffsetX = source->FOffsetX;
    FOffsetY = source->FOffsetY;
    FVertAlignment = source->FVertAlignment;
    FHorzAlignment = source->FHorzAlignment;
}

// ---- TKvBarBackPicture ----------------------------------------------------------------------

TKvBarBackPicture::TKvBarBackPicture(TMenu* AOwner) : TKvBarPicture(AOwner, StaticClassName()) {
    // Overrides the base placement; the redeclared defaults in Published.cpp must name the same
    // two values.
    SetVertAlignment(vaTop);
    SetHorzAlignment(haLeft);
}

TKvBarBackPicture::~TKvBarBackPicture() = default;

// ---- TKvBarCaption --------------------------------------------------------------------------

TKvBarCaption::TKvBarCaption(TMenu* AOwner) : FOwner(AOwner) {
    // The look of a caption until a font is assigned. PrepareBarMenuForShowing derives its turned
    // font from this one.
    FFont = std::make_unique<TFont>();
    FFont->SetName("Tahoma");
    FFont->SetSize(14);
    FFont->SetColor(clWhite);
    FFont->SetStyle({fsBold, fsItalic});
}

TKvBarCaption::~TKvBarCaption() { FFont.reset(); }

void TKvBarCaption::SetFont(TFont* Value) { FFont->Assign(Value); }

void TKvBarCaption::Assign(TPersistent* Source) {
    auto* source = As<TKvBarCaption>(Source);
    if (!source) {
        TPersistent::Assign(Source);
        return;
    }
    // Copied into this caption's own font, so two captions never share one.
    FFont->Assign(source->Font());
    FCaption = source->FCaption;
    FOffsetY = source->FOffsetY;
    FAlignment = source->FAlignment;
    FDepth = source->FDepth;
    FShadowColor = source->FShadowColor;
    FHighlightColor = source->FHighlightColor;
    FDirection = source->FDirection;
}

// ---- TKvBar ---------------------------------------------------------------------------------

TKvBar::TKvBar(TMenu* AOwner) : TKvGradientBar(AOwner, StaticClassName()) {
    FSpace = 1;
    FWidth = 32;
    FVisible = true; // the field only: the setter would act on the component
    FSide = sLeft;
    // The base constructor has already refused a null owner. The parts get the same menu, through
    // which CalcPosition finds the bar's width and height.
    FBarPicture = std::make_unique<TKvBarPicture>(Owner());
    FBarBackPicture = std::make_unique<TKvBarBackPicture>(Owner());
    FBarCaption = std::make_unique<TKvBarCaption>(Owner());
}

TKvBar::~TKvBar() {
    FBarPicture.reset();
    FBarBackPicture.reset();
    FBarCaption.reset();
}

// Hiding throws away the painted buffer and the measured height, so a bar shown again is measured
// and painted afresh. FVisible changes before BarChanged is called, so the main menu sees the new
// state. That call is made only for a main menu that already has a window.
void TKvBar::SetVisible(bool Value) {
    if (!Value) {
        if (IVelbrantIntf* intf = GetMenuIntf(Owner())) {
            if (TKvBarProtected* state = intf->GetBarProtected()) {
                state->FreeBuffer();
                state->SetBufferValid(false);
            }
        }
    }
    FVisible = Value;
    if (auto* mainMenu = As<TKvCustomBarMainMenu>(Owner()); mainMenu && mainMenu->WindowHandle() != 0)
        mainMenu->BarChanged(false, true);
}

void TKvBar::SetBarPicture(TKvBarPicture* Value) { FBarPicture->Assign(Value); }
void TKvBar::SetBarBackPicture(TKvBarBackPicture* Value) { FBarBackPicture->Assign(Value); }
void TKvBar::SetBarCaption(TKvBarCaption* Value) { FBarCaption->Assign(Value); }

void TKvBar::Assign(TPersistent* Source) {
    if (auto* source = As<TKvBar>(Source)) {
        FWidth = source->FWidth;
        // Goes through the setter, so that copying a hidden bar also frees this bar's buffer and
        // tells a main menu. The pictures and the caption are copied into the objects this bar
        // already owns, and pointers to them stay valid.
        SetVisible(source->Visible());
        FSide = source->FSide;
        FSpace = source->FSpace;
        FBarPicture->Assign(source->BarPicture());
        FBarBackPicture->Assign(source->BarBackPicture());
        FBarCaption->Assign(source->BarCaption());
    }
    TKvGradientBar::Assign(Source);
}

} // namespace vb
