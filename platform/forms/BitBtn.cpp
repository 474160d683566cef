/*
 * Turns a button kind into a caption, a modal result, the Default and Cancel flags and a glyph
 * strip, and draws the outcome as a push button. One table row per kind feeds the setter, the step
 * after reading and the tests for what a form file has to store, so the three agree. The button
 * holds two bitmaps, its own and the kind's; layout and painting both ask ShownGlyph which one is
 * in use and leave measuring, placing and pixel drawing to the functions of ButtonGlyph.h.
 */
#include "platform/forms/BitBtn.h"

#include "platform/forms/Properties.h"
#include "platform/forms/private/ControlPaint.h"
#include "platform/forms/private/FrameworkClasses.h"
#include "platform/gdi/Canvas.h"
#include "platform/windows/Windows.h"

#include <algorithm>

namespace vb {

namespace {

// A null art means the kind has no stock glyph, as with bkCustom; SetKind then clears stock_.
struct StockKind {
    const char* caption;
    TModalResult result;
    bool isDefault;
    bool isCancel;
    const char* const* art; // 16 rows of 16: '.' is transparent, letters are colours
};

// The stock glyphs, 16 x 16.
constexpr const char* kCheck[16] = {
    "................", "................", "................", "............gg..", "...........ggg..", "..........ggg...",
    "...gg....ggg....", "...ggg..ggg.....", "....gggggg......", ".....gggg.......", "......gg........", "................",
    "................", "................", "................", "................"};
constexpr const char* kCross[16] = {
    "................", "................", "...rr......rr...", "...rrr....rrr...", "....rrr..rrr....", ".....rrrrrr.....",
    "......rrrr......", "......rrrr......", ".....rrrrrr.....", "....rrr..rrr....", "...rrr....rrr...", "...rr......rr...",
    "................", "................", "................", "................"};
constexpr const char* kQuestion[16] = {
    "................", "......bbbb......", ".....bbbbbb.....", "....bb....bb....", "..........bb....", ".........bb.....",
    "........bb......", ".......bb.......", ".......bb.......", "................", ".......bb.......", ".......bb.......",
    "................", "................", "................", "................"};
constexpr const char* kDoor[16] = {
    "................", "...kkkkkkkkkk...", "...k........k...", "...k.yyyyyy.k...", "...k.yyyyyy.k...", "...k.yyyyyy.k...",
    "...k.yyyyyy.k...", "...k.yyyykyy.k..", "...k.yyyyyy.k...", "...k.yyyyyy.k...", "...k.yyyyyy.k...", "...k.yyyyyy.k...",
    "...kkkkkkkkkk...", "................", "................", "................"};
constexpr const char* kArrow[16] = {
    "................", "................", "......gggg......", "....gg....gg....", "...g........g...", "..g..........g..",
    "..g..........g..", "..g.......ggggg.", "..g........ggg..", "...g........g...", "....gg..........", "......gggg......",
    "................", "................", "................", "................"};

// The rows stand in the order of TBitBtnKind, because kindOf uses the enumerator's number as the
// index: bkNo is 5 and finds "&No". A new kind needs its row at the matching position, its name in
// RegisterBitBtnClass and a higher upper bound in kindOf.
constexpr StockKind kKinds[] = {
    {"", mrNone, false, false, nullptr},        {"OK", mrOk, true, false, kCheck},
    {"Cancel", mrCancel, false, true, kCross},  {"&Help", mrNone, false, false, kQuestion},
    {"&Yes", mrYes, true, false, kCheck},       {"&No", mrNo, false, true, kCross},
    {"&Close", mrNone, false, false, kDoor},    {"Abort", mrAbort, false, false, kCross},
    {"&Retry", mrRetry, false, false, kArrow},  {"&Ignore", mrIgnore, false, false, kArrow},
    {"&All", mrAll, false, false, kCheck},
};

// A number outside the enumeration still finds a row: below 0 it reads as bkCustom, above 10 as
// bkAll.
const StockKind& kindOf(TBitBtnKind Kind) { return kKinds[std::clamp(static_cast<int>(Kind), 0, 10)]; }

Pixel artColour(char C) {
    switch (C) {
    case 'g': return 0x008000;
    case 'r': return 0xC00000;
    case 'b': return 0x0000C0;
    case 'k': return 0x000000;
    case 'y': return 0x808000 + 0x7F7F00 / 2; // a warm brown-yellow
    default: return 0x008080;                 // the transparent colour (teal)
    }
}

// Two images side by side: the glyph, and the same embossed for a disabled button.
std::unique_ptr<TBitmap> stockGlyph(const char* const* Art) {
    auto bitmap = std::make_unique<TBitmap>(32, 16);
    Surface& s = bitmap->Pixels();
    // DrawGlyph takes the bottom left pixel as the transparent colour of the whole strip. The last
    // row of each drawing is all dots, so this fill is still there when it looks.
    s.Fill(artColour('.'));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const char c = Art[y][x];
            if (c == '.') continue;
            s.At(x, y) = artColour(c);
            // The highlight goes one pixel down and right in the second image; the bounds test
            // drops what would leave its 16 x 16 square.
            if (x + 1 < 16 && y + 1 < 16) s.At(16 + x + 1, y + 1) = 0xFFFFFF;
        }
    // The grey needs a pass of its own after all highlights, so that it wins where they overlap.
    // In kCheck the pixel at column 12, row 3 puts white at (29, 4), which turns grey here; the
    // one at column 13 puts it at (30, 4), where it stays.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (Art[y][x] != '.') s.At(16 + x, y) = 0x808080;
    return bitmap;
}

} // namespace

TBitBtn::TBitBtn(TComponent* AOwner) : TButton(AOwner), glyph_(std::make_unique<TBitmap>()) {
    // SetGlyph only assigns to the bitmap; the repaint comes through this handler.
    glyph_->OnChange = TNotifyEvent::Bind<&TBitBtn::glyphChanged>(this);
}

// Runs while both bitmaps still exist, as members are released only after the destructor's body.
TBitBtn::~TBitBtn() { Destroying(); }

void TBitBtn::SetKind(TBitBtnKind Value) {
    if (kind_ == Value) return;
    kind_ = Value;
    const StockKind& k = kindOf(Value);
    // Made during reading too, since Loaded does not make it. The old strip is freed here, so a
    // pointer obtained earlier from ShownGlyph must not be kept across a change of kind.
    stock_ = k.art ? stockGlyph(k.art) : nullptr;
    // During reading the properties are left alone, so that values from the form file are not
    // overwritten; Loaded fills the gaps. Going back to bkCustom drops the stock glyph but keeps
    // the caption, result and flags of the previous kind.
    if (!ComponentState().Contains(csLoading) && Value != bkCustom) {
        SetCaption(k.caption);
        SetModalResult(k.result);
        SetDefault(k.isDefault);
        SetCancel(k.isCancel);
        // Matters only for a glyph of the button's own: the stock strip is counted as two images
        // whatever this says.
        numGlyphs_ = 2;
    }
    Invalidate();
}

void TBitBtn::Loaded() {
    TButton::Loaded();
    if (kind_ == bkCustom) return;
    const StockKind& k = kindOf(kind_);
    // An empty caption and mrNone count as not read. A bkOK button read with the caption "Go"
    // keeps it and still gets mrOk.
    if (Caption().empty()) SetCaption(k.caption);
    if (ModalResult() == mrNone) SetModalResult(k.result);
    if (k.isDefault) SetDefault(true);
    if (k.isCancel) SetCancel(true);
}

void TBitBtn::SetNumGlyphs(int Value) {
    numGlyphs_ = std::clamp(Value, 1, 4);
    Invalidate();
}

void TBitBtn::SetLayout(TButtonLayout Value) {
    layout_ = Value;
    Invalidate();
}

void TBitBtn::SetMargin(int Value) {
    // -1 asks LayOutGlyphButton to work the margin out, so lower values are folded into it.
    margin_ = std::max(-1, Value);
    Invalidate();
}

void TBitBtn::SetSpacing(int Value) {
    spacing_ = std::max(-1, Value);
    Invalidate();
}

// A custom button stores its caption even when empty. The three tests below need no such
// exception: the bkCustom row holds mrNone and two false flags, which serve as the plain defaults.
bool TBitBtn::CaptionStored() const { return kind_ == bkCustom || Caption() != kindOf(kind_).caption; }
bool TBitBtn::ModalResultStored() const { return ModalResult() != kindOf(kind_).result; }
bool TBitBtn::DefaultStored() const { return Default() != kindOf(kind_).isDefault; }
bool TBitBtn::CancelStored() const { return Cancel() != kindOf(kind_).isCancel; }

// The own glyph wins as soon as it has an image, and emptying it brings the stock one back.
// Callers compare the result with glyph_ to choose between numGlyphs_ and the stock strip's two
// images.
TBitmap* TBitBtn::ShownGlyph() {
    if (!glyph_->Empty()) return glyph_.get();
    return stock_.get();
}

void TBitBtn::Click() {
    // The close button closes its form; the others act as buttons do.
    if (kind_ == bkClose) {
        if (TForm* form = GetParentForm()) {
            // The click handler may free this button, so the window handle is copied first and
            // only locals are used after the call. The form is closed only if that window still
            // exists.
            const HWND self = handle_;
            TButtonControl::Click();
            if (self && IsWindow(self)) form->Close();
            return;
        }
    }
    TButton::Click();
}

GlyphLayout TBitBtn::ContentLayout() {
    TBitmap* glyph = ShownGlyph();
    const int count = glyph == glyph_.get() ? numGlyphs_ : 2;
    // The border of 4 matches the focus rectangle in Paint: a 75 x 25 button leaves 67 x 17 for
    // glyph and caption.
    const TRect client = InflateRect(ClientRect(), -4, -4);
    // Measuring on a screen DC lets this be called outside painting. The old font goes back before
    // the DC is released.
    const HDC screen = GetDC(0);
    const HGDIOBJ old = SelectObject(screen, Font()->Handle());
    GlyphLayout layout = LayOutGlyphButton(screen, client, Caption(), GlyphSize(glyph, count), layout_, margin_, spacing_);
    SelectObject(screen, old);
    ReleaseDC(0, screen);
    return layout;
}

void TBitBtn::Paint() {
    TCanvas* canvas = Canvas();
    const TRect client = ClientRect();
    const TWinControl* focused = FindControl(GetFocus());
    // A default button gives up its frame while another TButton has the focus, so that just one of
    // them looks like the button Enter will press.
    const bool framed = Focused() || (Default() && !As<TButton>(const_cast<TWinControl*>(focused)));
    const HDC dc = canvas->Handle();
    DrawButtonFace(dc, client, Pressed(), framed);
    const GlyphLayout layout = ContentLayout();
    const int shift = Pressed() ? 1 : 0;
    TBitmap* glyph = ShownGlyph();
    const int count = glyph == glyph_.get() ? numGlyphs_ : 2;
    const bool enabled = IsEnabled();
    // Disabled is tested first and wins over pressed. The one pixel shift moves glyph and caption
    // together, while the focus rectangle stays put.
    DrawGlyph(dc, glyph, count, !enabled ? GlyphState::Disabled : Pressed() ? GlyphState::Clicked : GlyphState::Up,
              Point(layout.GlyphAt.X + shift, layout.GlyphAt.Y + shift));
    canvas->SetFont(Font());
    const HDC textDc = canvas->Handle();
    DrawControlText(textDc, Caption(), OffsetRect(layout.TextRect, shift, shift), DT_SINGLELINE | DT_CENTER | DT_VCENTER,
                    enabled, ColorToRGB(Font()->Color()));
    if (Focused()) {
        const TRect focus = InflateRect(client, -4, -4);
        DrawFocusRect(textDc, &focus);
    }
}

void RegisterBitBtnClass(TClassRegistry& R) {
    // The names are listed in the order of the enumerators, as no numbers are given with them.
    static const TEnumInfo kind{"TBitBtnKind", {"bkCustom", "bkOK", "bkCancel", "bkHelp", "bkYes", "bkNo", "bkClose",
                                                "bkAbort", "bkRetry", "bkIgnore", "bkAll"}};
    static const TEnumInfo layout{"TButtonLayout", {"blGlyphLeft", "blGlyphRight", "blGlyphTop", "blGlyphBottom"}};
    // What the kind gives is not stored; the kind comes before the tab order, as the designer has it.
    R.Register<TBitBtn, TButton>()
        .Redeclare("Caption").Stored([](const TBitBtn& B) { return B.CaptionStored(); })
        .Redeclare("Cancel").Stored([](const TBitBtn& B) { return B.CancelStored(); })
        .Redeclare("Default").Stored([](const TBitBtn& B) { return B.DefaultStored(); })
        .Redeclare("ModalResult").Stored([](const TBitBtn& B) { return B.ModalResultStored(); })
        .Object("Glyph", &TBitBtn::Glyph, &TBitBtn::SetGlyph)
        .Stored([](TBitBtn& B) { return !B.Glyph()->Empty(); })
        .WrittenBefore("TabOrder")
        .Enumeration("Kind", kind, &TBitBtn::Kind, &TBitBtn::SetKind).Default(bkCustom)
        .WrittenBefore("TabOrder")
        .Enumeration("Layout", layout, &TBitBtn::Layout, &TBitBtn::SetLayout).Default(blGlyphLeft)
        .WrittenBefore("TabOrder")
        .Integer("Margin", &TBitBtn::Margin, &TBitBtn::SetMargin).Default(-1).Range(-1, 10000)
        .WrittenBefore("TabOrder")
        .Integer("NumGlyphs", &TBitBtn::NumGlyphs, &TBitBtn::SetNumGlyphs).Default(1).Range(1, 4)
        .WrittenBefore("TabOrder")
        .Integer("Spacing", &TBitBtn::Spacing, &TBitBtn::SetSpacing).Default(4).Range(-1, 10000)
        .WrittenBefore("TabOrder");
}

} // namespace vb
