// The published properties of the bar menu components and their settings, as form files store
// them: in declared order, with their defaults, nested objects under dotted keys.
#include "components/Velbrant.h"

#include "platform/forms/Properties.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/GraphicsObjects.h"

namespace vb {

namespace {

// The same descriptor serves the pictures' VertAlignment and the bar caption's Alignment, so a
// change to this list reaches both.
const TEnumInfo kVertAlignmentType{"TVertAlignment", {"vaTop", "vaBottom", "vaMiddle"}};
const TEnumInfo kHorzAlignmentType{"THorzAlignment", {"haLeft", "haRight", "haCenter"}};
const TEnumInfo kDrawStyleType{"TDrawStyle", {"dsNormal", "dsTile", "dsStretch"}};
const TEnumInfo kSideType{"TSide", {"sLeft", "sRight"}};
const TEnumInfo kDirectionType{"TDirection", {"dDownToUp", "dUpToDown"}};
const TEnumInfo kSeparatorStyleType{"TSeparatorStyle", {"ssNormal", "ssShortLine", "ssCaption"}};
const TEnumInfo kAlignmentType{"TAlignment", {"taLeftJustify", "taRightJustify", "taCenter"}};

// Must stay equal to the constant of the same name in Settings.cpp, which the TKvGradientBar
// constructor assigns. A property that stands at its default is not stored, so a loaded form shows
// whatever the constructor has set.
constexpr TColor kDefaultGradientStart = 0xD8BDAF;

// Called for TKvBar alone. TKvSeparators inherits the same colours but is registered without them,
// so its gradient keeps the constructor's clGray and clSilver unless code changes it.
template <class T>
TClassBuilder<T>& gradientColors(TClassBuilder<T>& B) {
    // Each Default belongs to the property named just before it. The lambdas bind the index, 0 for
    // the start and 1 for the end, because the indexed accessors do not fit the plain getter and
    // setter the builder takes.
    return B.Color("Border", &T::Border, &T::SetBorder)
        .Default(clNone)
        .Color("GradientStart", [](const T& bar) { return bar.GetGradientColor(0); },
               [](T& bar, TColor value) { bar.SetGradientColor(0, value); })
        .Default(kDefaultGradientStart)
        .Color("GradientEnd", [](const T& bar) { return bar.GetGradientColor(1); },
               [](T& bar, TColor value) { bar.SetGradientColor(1, value); })
        .Default(clBlack);
}

// A parent class is registered before the classes that name it as their parent. The defaults
// repeat what the constructors in Settings.cpp set, such as Width 32 and Space 1, and both places
// have to change together.
void registerSettings() {
    // Carries no properties of its own; it is here as the registered parent of the bar and the
    // separators.
    RegisterClass<TKvGradientBar, TPersistent>();

    auto bar = RegisterClass<TKvBar, TKvGradientBar>();
    // The builder is held in a variable because gradientColors takes it by reference. It hands the
    // same builder back, so Border and the two gradient colours come before Width in the stored
    // order.
    gradientColors(bar)
        .Integer("Width", &TKvBar::Width, &TKvBar::SetWidth)
        .Default(32)
        .Integer("Space", &TKvBar::Space, &TKvBar::SetSpace)
        .Default(1)
        .Boolean("Visible", &TKvBar::Visible, &TKvBar::SetVisible)
        .Default(true)
        .Enumeration("Side", kSideType, &TKvBar::Side, &TKvBar::SetSide)
        .Default(sLeft)
        .Object("BarPicture", &TKvBar::BarPicture, &TKvBar::SetBarPicture)
        .Object("BarBackPicture", &TKvBar::BarBackPicture, &TKvBar::SetBarBackPicture)
        .Object("BarCaption", &TKvBar::BarCaption, &TKvBar::SetBarCaption);

    // CaptionColor has no default: every component stores it.
    RegisterClass<TKvSeparators, TKvGradientBar>()
        .Color("CaptionColor", &TKvSeparators::CaptionColor, &TKvSeparators::SetCaptionColor)
        .Object("Font", &TKvSeparators::Font, &TKvSeparators::SetFont)
        .Enumeration("Alignment", kAlignmentType, &TKvSeparators::Alignment, &TKvSeparators::SetAlignment)
        .Default(taLeftJustify)
        .Enumeration("SeparatorStyle", kSeparatorStyleType, &TKvSeparators::SeparatorStyle,
                     &TKvSeparators::SetSeparatorStyle)
        .Default(ssNormal)
        .Boolean("UseSystemFont", &TKvSeparators::UseSystemFont, &TKvSeparators::SetUseSystemFont)
        .Default(true);

    // These properties also reach TKvBarBackPicture, which is registered below with this class as
    // its parent.
    RegisterClass<TKvBarPicture, TPersistent>()
        .Boolean("Transparent", &TKvBarPicture::Transparent, &TKvBarPicture::SetTransparent)
        .Default(true)
        .Object("Picture", &TKvBarPicture::Picture, &TKvBarPicture::SetPicture)
        .Integer("OffsetX", &TKvBarPicture::OffsetX, &TKvBarPicture::SetOffsetX)
        .Default(0)
        .Integer("OffsetY", &TKvBarPicture::OffsetY, &TKvBarPicture::SetOffsetY)
        .Default(0)
        .Enumeration("VertAlignment", kVertAlignmentType, &TKvBarPicture::VertAlignment,
                     &TKvBarPicture::SetVertAlignment)
        .Default(vaBottom)
        .Enumeration("HorzAlignment", kHorzAlignmentType, &TKvBarPicture::HorzAlignment,
                     &TKvBarPicture::SetHorzAlignment)
        .Default(haCenter);

    // The back picture's constructor places it at the top left, so the inherited defaults are
    // replaced. With vaBottom still the default, a back picture set to vaBottom would be left out
    // of the form and come back as vaTop.
    RegisterClass<TKvBarBackPicture, TKvBarPicture>()
        .Redeclare("VertAlignment")
        .Default(vaTop)
        .Redeclare("HorzAlignment")
        .Default(haLeft)
        .Enumeration("DrawStyle", kDrawStyleType, &TKvBarBackPicture::DrawStyle, &TKvBarBackPicture::SetDrawStyle)
        .Default(dsNormal);

    // Alignment takes the vertical enumeration here, unlike the separators' property of the same
    // name, which takes kAlignmentType. Font and Caption declare no default.
    RegisterClass<TKvBarCaption, TPersistent>()
        .Object("Font", &TKvBarCaption::Font, &TKvBarCaption::SetFont)
        .Color("ShadowColor", &TKvBarCaption::ShadowColor, &TKvBarCaption::SetShadowColor)
        .Default(clNone)
        .Color("HighlightColor", &TKvBarCaption::HighlightColor, &TKvBarCaption::SetHighlightColor)
        .Default(clNone)
        .Integer("Depth", &TKvBarCaption::Depth, &TKvBarCaption::SetDepth)
        .Default(1)
        .String("Caption", &TKvBarCaption::Caption, &TKvBarCaption::SetCaption)
        .Integer("OffsetY", &TKvBarCaption::OffsetY, &TKvBarCaption::SetOffsetY)
        .Default(6)
        .Enumeration("Alignment", kVertAlignmentType, &TKvBarCaption::Alignment, &TKvBarCaption::SetAlignment)
        .Default(vaBottom)
        .Enumeration("Direction", kDirectionType, &TKvBarCaption::Direction, &TKvBarCaption::SetDirection)
        .Default(dDownToUp);
}

// The seven properties both published components add, in stored order.
template <class T>
void publishComponent(TClassBuilder<T> B) {
    // The constructor sets OwnerDraw, so the framework's default (False) no longer holds for these
    // components: the value is always stored, and a menu switched back to False reads back so.
    B.Redeclare("OwnerDraw").NoDefault();
    // The members are named through T because the two components descend from different menu
    // classes, TPopupMenu and TMainMenu.
    B.Object("Bar", &T::Bar, &T::SetBar)
        .Object("Separators", &T::Separators, &T::SetSeparators)
        .Object("MenuFont", &T::MenuFont, &T::SetMenuFont)
        .Boolean("UseSystemFont", &T::UseSystemFont, &T::SetUseSystemFont)
        .Default(true)
        .Event("OnBeforeDrawBar", &T::OnBeforeDrawBar, &T::SetOnBeforeDrawBar)
        .Event("OnAdvancedBeforeDrawBar", &T::OnAdvancedBeforeDrawBar, &T::SetOnAdvancedBeforeDrawBar)
        .Event("OnAfterDrawBar", &T::OnAfterDrawBar, &T::SetOnAfterDrawBar);
}

// The custom classes are registered without properties; the published descendants add them through
// publishComponent.
void registerComponents() {
    RegisterClass<TKvCustomBarPopupMenu, TPopupMenu>();
    publishComponent(RegisterClass<TKvBarPopupMenu, TKvCustomBarPopupMenu>());
    RegisterClass<TKvCustomBarMainMenu, TMainMenu>();
    publishComponent(RegisterClass<TKvBarMainMenu, TKvCustomBarMainMenu>());
}

} // namespace

// The static's initialiser runs once, even when several threads call at the same time, and later
// calls do nothing. The comma operator fixes the order: the settings classes first, then the
// components that nest them. Should a registration throw, the next call starts again from the
// first class.
void RegisterVelbrantClasses() {
    static const bool registered = (registerSettings(), registerComponents(), true);
    (void)registered;
}

} // namespace vb
