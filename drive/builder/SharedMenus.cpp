/*
 * Sets up the bar menus and their parts in code: colours, pictures, captions, fonts, separators
 * and, for the tool menu, the items. The three bar builders take over the bitmaps given to them
 * and pass each one on to SetPicture, so the caller's pointers are spent after the call. The tool
 * menu and the main menu both finish their look through UseShortLineSeparators, so a change there
 * shows in both. StyleWideBar and UseCaptionSeparators stand alone and touch just the bar or the
 * separators they are given.
 */
#include "drive/builder/SharedMenus.h"

#include "components/Velbrant.h"
#include "platform/gdi/Bitmap.h"

namespace vb::builder {

void BuildToolMenu(FormBuilder& Builder, TKvBarPopupMenu* Menu, std::unique_ptr<TBitmap> Cog,
                   std::unique_ptr<TBitmap> EveningSky, int EnabledAction) {
    Menu->SetAutoLineReduction(maManual);
    TKvBar* bar = Menu->Bar();
    bar->SetBorder(clBlack);
    bar->SetGradientStart(clBtnFace);
    SetPicture(bar->BarPicture(), std::move(Cog));
    bar->BarPicture()->SetOffsetY(-6);
    SetPicture(bar->BarBackPicture(), std::move(EveningSky));
    bar->BarBackPicture()->SetDrawStyle(dsStretch);
    TKvBarCaption* caption = bar->BarCaption();
    SetFont(caption->Font(), "Tahoma", -19, clWhite, {fsBold, fsItalic});
    caption->SetCaption("Toolmenu");
    caption->SetOffsetY(12);
    caption->SetAlignment(vaTop);
    // Styles the separators and the menu font together; the charset below is set afterwards, on
    // the font that is already styled.
    UseShortLineSeparators(*Menu, "Arial");
    Menu->MenuFont()->SetCharset(ANSI_CHARSET);
    // In the rows whose caption is "-", a separator, the third text is the separator's own
    // caption. The -1 in the mnuEnabled row fills the image place so that EnabledAction can follow
    // it.
    Builder.Items(Menu->Items(), {{"mnuEditingLine", "-", "Edit"},
                                  {"mnuCut", "Cut", "", "Ctrl+X", 2},
                                  {"mnuCopy", "Copy", "", "Ctrl+C", 3},
                                  {"mnuPaste", "Paste", "", "Ctrl+V", 6},
                                  {"mnuSelectionLine", "-", "Selection"},
                                  {"mnuSelectAll", "Select All", "", "Ctrl+A"},
                                  {"mnuSearchLine", "-", "Search"},
                                  {"mnuSearch", "Search", "", "Ctrl+F", 5},
                                  {"mnuReplace", "Replace", "", "Ctrl+R", 4},
                                  {"mnuEnabledLine", "-"},
                                  {"mnuEnabled", "Enabled", "", "Ctrl+E", -1, EnabledAction},
                                  {"mnuConfigurationLine", "-", "Configuration"},
                                  {"mnuProperties", "Properties", "", "Ctrl+P", 0}});
    // Item looks the entries up by name, so these two calls have to come after Items has made
    // them.
    Builder.Item("mnuSelectionLine")->SetEnabled(false);
    Builder.Item("mnuEnabled")->SetChecked(true);
}

void StyleMainMenu(TKvBarMainMenu* Menu, std::unique_ptr<TBitmap> Emblem, std::unique_ptr<TBitmap> Stripes,
                   const char* Caption) {
    TKvBar* bar = Menu->Bar();
    bar->SetBorder(clBlack);
    bar->SetGradientStart(clGradientActiveCaption);
    bar->SetGradientEnd(clActiveCaption);
    bar->SetSide(sRight);
    SetPicture(bar->BarPicture(), std::move(Emblem));
    bar->BarPicture()->SetTransparent(false);
    SetPicture(bar->BarBackPicture(), std::move(Stripes));
    bar->BarBackPicture()->SetDrawStyle(dsTile);
    TKvBarCaption* caption = bar->BarCaption();
    SetFont(caption->Font(), "Tahoma", -19, clWhite, {fsBold, fsItalic});
    caption->SetCaption(Caption);
    caption->SetDirection(dUpToDown);
    UseShortLineSeparators(*Menu, "Arial");
}

void StyleWideBar(TKvBar* Bar, std::unique_ptr<TBitmap> Emblem, std::unique_ptr<TBitmap> Tile) {
    // A TColor holds blue, green and red from the high byte down: 0x0057D1FF is red FF, green D1,
    // blue 57, the orange end.
    Bar->SetGradientStart(static_cast<TColor>(0x0057D1FF));
    Bar->SetGradientEnd(static_cast<TColor>(0x00302794));
    Bar->SetWidth(48);
    SetPicture(Bar->BarPicture(), std::move(Emblem));
    Bar->BarPicture()->SetTransparent(false);
    SetPicture(Bar->BarBackPicture(), std::move(Tile));
    Bar->BarBackPicture()->SetDrawStyle(dsTile);
    TKvBarCaption* caption = Bar->BarCaption();
    SetFont(caption->Font(), "Tahoma", -19, clBlack, {fsBold});
    caption->SetAlignment(vaMiddle);
}

// Takes the interface rather than a menu class, so the popup menu and the main menu can both be
// passed.
void UseShortLineSeparators(IVelbrantIntf& Menu, const char* MenuFontName) {
    SetFont(Menu.GetSeparators()->Font(), "MS Sans Serif", -11, clWindowText, {});
    Menu.GetSeparators()->SetSeparatorStyle(ssShortLine);
    SetFont(Menu.GetMenuFont(), MenuFontName, -11, clWindowText, {});
}

void UseCaptionSeparators(TKvSeparators* Separators) {
    SetFont(Separators->Font(), "Times New Roman", -13, clWindowText, {fsBold, fsItalic});
    Separators->SetAlignment(taRightJustify);
    Separators->SetSeparatorStyle(ssCaption);
    // Goes with the font set above: the separators are to use that one and not the system's.
    Separators->SetUseSystemFont(false);
}

} // namespace vb::builder
