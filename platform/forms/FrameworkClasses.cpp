/*
 * Tells the class registry how fonts, bitmaps, image lists and menus are stored in form files: the
 * getter and setter behind a property, its default, its range and when it is stored at all.
 * RegisterFrameworkClasses is the way in; it runs the four local functions and then the register
 * functions of the other class groups. A value equal to its default can be left out of the file,
 * so a default here has to match what a new object starts with. Menu items travel as children,
 * through the Children functions, and not as a property value.
 */
#include "platform/forms/private/FrameworkClasses.h"

#include "platform/forms/ActnList.h"
#include "platform/forms/GraphicData.h"
#include "platform/forms/ImageListStream.h"
#include "platform/forms/Properties.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/GraphicsObjects.h"
#include "platform/menus/ImageList.h"
#include "platform/menus/Menus.h"

namespace vb {
// Stands outside the unnamed namespace, so other source files can use it too. As in the functions
// below, the static is built on the first call and lives until the program ends, so a registered
// property can hold on to the reference.
const TEnumInfo& BiDiModeType() {
    static const TEnumInfo info{"TBiDiMode",
                                {"bdLeftToRight", "bdRightToLeft", "bdRightToLeftNoAlign", "bdRightToLeftReadingOnly"}};
    return info;
}

namespace {

const TEnumInfo& menuBreakType() {
    static const TEnumInfo info{"TMenuBreak", {"mbNone", "mbBreak", "mbBarBreak"}};
    return info;
}
// Shared by four properties: AutoHotkeys and AutoLineReduction, of the menu item and of the menu.
const TEnumInfo& menuAutoFlagType() {
    static const TEnumInfo info{"TMenuItemAutoFlag", {"maAutomatic", "maManual", "maParent"}};
    return info;
}
const TEnumInfo& popupAlignmentType() {
    static const TEnumInfo info{"TPopupAlignment", {"paLeft", "paRight", "paCenter"}};
    return info;
}
const TEnumInfo& trackButtonType() {
    static const TEnumInfo info{"TTrackButton", {"tbRightButton", "tbLeftButton"}};
    return info;
}
// These names are members of a set, not alternatives: MenuAnimation is registered with Set, and
// its default of 0 is the empty set.
const TEnumInfo& menuAnimationType() {
    static const TEnumInfo info{"TMenuAnimations",
                                {"maLeftToRight", "maRightToLeft", "maTopToBottom", "maBottomToTop", "maNone"}};
    return info;
}

struct CharsetName {
    std::int64_t value;
    const char* name;
};
// One table serves both directions, number to name and name to number, so a charset added here can
// be written and read at once. Both searches take the first match, so numbers and names have to
// stay unique.
constexpr CharsetName kCharsets[] = {
    {ANSI_CHARSET, "ANSI_CHARSET"},         {DEFAULT_CHARSET, "DEFAULT_CHARSET"},
    {SYMBOL_CHARSET, "SYMBOL_CHARSET"},     {MAC_CHARSET, "MAC_CHARSET"},
    {SHIFTJIS_CHARSET, "SHIFTJIS_CHARSET"}, {HANGEUL_CHARSET, "HANGEUL_CHARSET"},
    {JOHAB_CHARSET, "JOHAB_CHARSET"},       {GB2312_CHARSET, "GB2312_CHARSET"},
    {CHINESEBIG5_CHARSET, "CHINESEBIG5_CHARSET"}, {GREEK_CHARSET, "GREEK_CHARSET"},
    {TURKISH_CHARSET, "TURKISH_CHARSET"},   {VIETNAMESE_CHARSET, "VIETNAMESE_CHARSET"},
    {HEBREW_CHARSET, "HEBREW_CHARSET"},     {ARABIC_CHARSET, "ARABIC_CHARSET"},
    {BALTIC_CHARSET, "BALTIC_CHARSET"},     {RUSSIAN_CHARSET, "RUSSIAN_CHARSET"},
    {THAI_CHARSET, "THAI_CHARSET"},         {EASTEUROPE_CHARSET, "EASTEUROPE_CHARSET"},
    {OEM_CHARSET, "OEM_CHARSET"},
};
// The first function turns a number into its name, the second a name into its number: 204 gives
// RUSSIAN_CHARSET, and that name gives 204 again. Neither captures anything, which lets the pair
// be a compile-time constant.
constexpr TIdentMap kCharsetIdents{
    [](std::int64_t Value) -> std::optional<std::string> {
        for (const CharsetName& c : kCharsets)
            if (c.value == Value) return std::string(c.name);
        // A number outside the table is no error here; the empty result says only that it has no
        // name.
        return std::nullopt;
    },
    [](std::string_view Ident) -> std::optional<std::int64_t> {
        for (const CharsetName& c : kCharsets)
            if (SameIdent(c.name, Ident)) return c.value;
        // The same for a name that SameIdent matches with no entry: the caller gets no value, and
        // no charset is put in its place.
        return std::nullopt;
    },
};

const TEnumInfo& fontStyleType() {
    static const TEnumInfo info{"TFontStyle", {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"}};
    return info;
}
// Pitch is the one stored font property with a default, so a font with fpDefault can leave it out.
const TEnumInfo& fontPitchType() {
    static const TEnumInfo info{"TFontPitch", {"fpDefault", "fpVariable", "fpFixed"}};
    return info;
}

// TGraphicsObject comes before TFont, which names it as its base. Height and Size describe the
// same measure in different units, which is why only one of them is written. Their ranges agree at
// 96 pixels to the inch: 750 points are 750 * 96 / 72 = 1000 pixels. Style passes through Bits and
// FromBits, because the registry handles a set as a plain number.
void registerGraphics(TClassRegistry& R) {
    R.Register<TGraphicsObject, TPersistent>();
    // Charset, Color, Height, Name and Style have no default: every stored font names them all.
    R.Register<TFont, TGraphicsObject>()
        .Integer("Charset", &TFont::Charset, &TFont::SetCharset).NoDefault().Idents(kCharsetIdents)
        .Color("Color", &TFont::Color, &TFont::SetColor).NoDefault()
        .Integer("Height", &TFont::Height, &TFont::SetHeight).NoDefault().Range(-1000, 1000)
        .String("Name", &TFont::Name, &TFont::SetName).NoDefault()
        .Enumeration("Pitch", fontPitchType(), &TFont::Pitch, &TFont::SetPitch).Default(fpDefault)
        // Size in points is read (hand-written files use it) but Height is what is written.
        .Integer("Size", &TFont::Size, &TFont::SetSize).NotStored().Range(-750, 750)
        .Set("Style", fontStyleType(), [](const TFont& F) { return F.Style().Bits(); },
             [](TFont& F, std::uint8_t Bits) { F.SetStyle(TFontStyles::FromBits(Bits)); })
        .NoDefault();
    // A bitmap stores its size and the bytes of a BMP file in its own pixel format. Only a bitmap of 0 x 0 stores
    // nothing: one of 0 x 100 has no pixels but a height, which places the bar caption above a
    // bar picture, so it is written and read back as it is.
    R.Register<TBitmap, TPersistent>()
        .Binary("Data", [](TBitmap& B) { return SaveBitmapData(B); },
                [](TBitmap& B, const TBytes& Bytes) { LoadBitmapData(B, Bytes); })
        .Stored([](const TBitmap& B) { return B.Width() != 0 || B.Height() != 0; });
}

// Hands on only the direct sub-items, in index order; deeper levels are reached when the same
// function is called for one of those. Self is cast without a check, so it must be a TMenuItem: it
// is registered for that class, and the menu's own function below passes its root item.
void menuItemChildren(TComponent* Self, TComponent*, const TClassInfo::ChildProc& Proc) {
    auto* item = static_cast<TMenuItem*>(Self);
    for (int i = 0; i < item->Count(); ++i) Proc(item->Items(i));
}

// Tag goes through two small functions, so that the registry deals in std::intptr_t whatever type
// the component declares.
void registerComponent(TClassRegistry& R) {
    R.Register<TComponent, TPersistent>()
        .Integer("Tag", [](const TComponent& C) { return static_cast<std::intptr_t>(C.Tag()); },
                 [](TComponent& C, std::intptr_t V) { C.SetTag(V); })
        .Default(0);
}

// The images are stored as one block under the name Bitmap, made by SaveImageListData and read
// back by LoadImageListData. Width and Height are limited to 1 to 256, so a size of 0 is outside
// what the property accepts.
void registerImageLists(TClassRegistry& R) {
    R.Register<TCustomImageList, TComponent>()
        .Color("BkColor", &TCustomImageList::BkColor, &TCustomImageList::SetBkColor).Default(clNone)
        .Integer("Height", &TCustomImageList::Height, &TCustomImageList::SetHeight).Default(16).Range(1, 256)
        .Boolean("Masked", &TCustomImageList::Masked, &TCustomImageList::SetMasked).Default(true)
        .Integer("Width", &TCustomImageList::Width, &TCustomImageList::SetWidth).Default(16).Range(1, 256)
        .Event("OnChange", &TCustomImageList::OnChange, &TCustomImageList::SetOnChange)
        .Binary("Bitmap", [](const TCustomImageList& L) { return SaveImageListData(L); },
                [](TCustomImageList& L, const TBytes& Bytes) { LoadImageListData(L, Bytes); })
        .DesignPosition();
    // Adds no property of its own; everything stored for it is declared on TCustomImageList.
    R.Register<TImageList, TCustomImageList>();
}

void registerMenus(TClassRegistry& R) {
    // What a linked action gives an item is not stored with the item.
    auto own = [](const TMenuItem& I) { return I.Action() == nullptr; };
    // The seven properties with Stored(own) are Caption, Checked, Enabled, Hint, ImageIndex,
    // ShortCut and Visible. For an item linked to an action they are left out even when they
    // differ from their defaults: a linked item with Enabled false does not write it. AutoCheck,
    // Default, GroupIndex and RadioItem do not ask own, so they are stored with or without an
    // action. Bitmap asks HasBitmap, so an item without a picture writes no empty one.
    R.Register<TMenuItem, TComponent>()
        .Reference<TAction>("Action", &TMenuItem::Action, &TMenuItem::SetAction)
        .Boolean("AutoCheck", &TMenuItem::AutoCheck, &TMenuItem::SetAutoCheck).Default(false)
        .Enumeration("AutoHotkeys", menuAutoFlagType(), &TMenuItem::AutoHotkeys, &TMenuItem::SetAutoHotkeys)
        .Default(maParent)
        .Enumeration("AutoLineReduction", menuAutoFlagType(), &TMenuItem::AutoLineReduction,
                     &TMenuItem::SetAutoLineReduction)
        .Default(maParent)
        .Object("Bitmap", &TMenuItem::Bitmap, &TMenuItem::SetBitmap)
        .Stored(&TMenuItem::HasBitmap)
        .Enumeration("Break", menuBreakType(), &TMenuItem::Break, &TMenuItem::SetBreak).Default(mbNone)
        .String("Caption", &TMenuItem::Caption, &TMenuItem::SetCaption).Stored(own)
        .Boolean("Checked", &TMenuItem::Checked, &TMenuItem::SetChecked).Default(false).Stored(own)
        .Reference<TCustomImageList>("SubMenuImages", &TMenuItem::SubMenuImages, &TMenuItem::SetSubMenuImages)
        .Boolean("Default", &TMenuItem::Default, &TMenuItem::SetDefault).Default(false)
        .Boolean("Enabled", &TMenuItem::Enabled, &TMenuItem::SetEnabled).Default(true).Stored(own)
        .Integer("GroupIndex", &TMenuItem::GroupIndex, &TMenuItem::SetGroupIndex).Default(0)
        .String("Hint", &TMenuItem::Hint, &TMenuItem::SetHint).Stored(own)
        .Integer("ImageIndex", &TMenuItem::ImageIndex, &TMenuItem::SetImageIndex).Default(-1).Stored(own)
        .Boolean("RadioItem", &TMenuItem::RadioItem, &TMenuItem::SetRadioItem).Default(false)
        .Integer("ShortCut", &TMenuItem::ShortCut, &TMenuItem::SetShortCut).Default(0).Stored(own)
        .Boolean("Visible", &TMenuItem::Visible, &TMenuItem::SetVisible).Default(true).Stored(own)
        .Event("OnClick", &TMenuItem::OnClick, &TMenuItem::SetOnClick)
        .Event("OnDrawItem", &TMenuItem::OnDrawItem, &TMenuItem::SetOnDrawItem)
        .Event("OnAdvancedDrawItem", &TMenuItem::OnAdvancedDrawItem, &TMenuItem::SetOnAdvancedDrawItem)
        .Event("OnMeasureItem", &TMenuItem::OnMeasureItem, &TMenuItem::SetOnMeasureItem)
        .ParentSetter([](TComponent* Child, TComponent* Parent) {
            // The cast is unchecked: this setter belongs to the TMenuItem entry and must be given
            // menu items only.
            static_cast<TMenuItem*>(Child)->SetParentComponent(Parent);
        })
        .Children(menuItemChildren);

    // The two automatic flags default to maAutomatic here but to maParent on an item, so a plain
    // menu with plain items writes neither. Items is registered as an object but not stored, since
    // the children below already carry its contents; storing both would put the items in the file
    // twice.
    R.Register<TMenu, TComponent>()
        .Enumeration("AutoHotkeys", menuAutoFlagType(), &TMenu::AutoHotkeys, &TMenu::SetAutoHotkeys)
        .Default(maAutomatic)
        .Enumeration("AutoLineReduction", menuAutoFlagType(), &TMenu::AutoLineReduction, &TMenu::SetAutoLineReduction)
        .Default(maAutomatic)
        .Enumeration("BiDiMode", BiDiModeType(), &TMenu::BiDiMode, &TMenu::SetBiDiMode).Default(bdLeftToRight)
        .Reference<TCustomImageList>("Images", &TMenu::Images, &TMenu::SetImages)
        .Object("Items", &TMenu::Items)
        .NotStored()
        .Boolean("OwnerDraw", &TMenu::OwnerDraw, &TMenu::SetOwnerDraw).Default(false)
        .Boolean("ParentBiDiMode", &TMenu::ParentBiDiMode, &TMenu::SetParentBiDiMode).Default(true)
        .Event("OnChange", &TMenu::OnChange, &TMenu::SetOnChange)
        .DesignPosition()
        .Children([](TComponent* Self, TComponent* Root, const TClassInfo::ChildProc& Proc) {
            // Passes the menu's root item as Self, so the root itself is never reported, only what
            // lies under it. A menu with two top entries reports these two, as if they hung
            // directly from the menu.
            menuItemChildren(static_cast<TMenu*>(Self)->Items(), Root, Proc);
        });

    // The rest of what a main menu stores comes from the TMenu entry.
    R.Register<TMainMenu, TMenu>().Boolean("AutoMerge", &TMainMenu::AutoMerge, &TMainMenu::SetAutoMerge).Default(false);

    // The defaults describe a popup that opens by itself, aligned left, without animation and
    // tracked with the right button; one left at these values writes none of the four.
    R.Register<TPopupMenu, TMenu>()
        .Enumeration("Alignment", popupAlignmentType(), &TPopupMenu::Alignment, &TPopupMenu::SetAlignment)
        .Default(paLeft)
        .Boolean("AutoPopup", &TPopupMenu::AutoPopup, &TPopupMenu::SetAutoPopup).Default(true)
        .Set("MenuAnimation", menuAnimationType(), &TPopupMenu::MenuAnimation, &TPopupMenu::SetMenuAnimation)
        .Default(0)
        .Enumeration("TrackButton", trackButtonType(), &TPopupMenu::TrackButton, &TPopupMenu::SetTrackButton)
        .Default(tbRightButton)
        .Event("OnClose", &TPopupMenu::OnClose, &TPopupMenu::SetOnClose)
        .Event("OnPopup", &TPopupMenu::OnPopup, &TPopupMenu::SetOnPopup);
}

} // namespace

// The order matters where one group builds on another: TComponent is registered first, because the
// image lists and menus name it as their base. Keep a new call behind the one that registers its
// base class.
void RegisterFrameworkClasses(TClassRegistry& Registry) {
    registerComponent(Registry);
    registerGraphics(Registry);
    registerImageLists(Registry);
    registerMenus(Registry);
    RegisterControlClasses(Registry);
    RegisterStandardControlClasses(Registry);
    RegisterShapeClasses(Registry);
    RegisterGroupControlClasses(Registry);
    RegisterStaticTextClass(Registry);
    RegisterCommonControlClasses(Registry);
    RegisterScrollBarClass(Registry);
    RegisterMemoClass(Registry);
    RegisterComboBoxClass(Registry);
    RegisterTrackBarClass(Registry);
    RegisterUpDownClass(Registry);
    RegisterSpeedButtonClass(Registry);
    RegisterBitBtnClass(Registry);
    RegisterSplitterClass(Registry);
    RegisterScrollBoxClasses(Registry);
    RegisterStatusBarClasses(Registry);
    RegisterPageControlClasses(Registry);
    RegisterFileDialogClasses(Registry);
    RegisterColorDialogClass(Registry);
    RegisterToolBarClasses(Registry);
    RegisterTimerClass(Registry);
    RegisterActionClasses(Registry);
    RegisterStandInClasses(Registry);
}

} // namespace vb
