/*
 * Creates named menu items from spec tables and offers small setters for fonts and bar pictures,
 * with ItemMade as the hook through which a derived builder binds handlers.
 */
#include "drive/builder/FormBuilder.h"

#include "components/Velbrant.h"
#include "platform/gdi/Bitmap.h"

namespace vb::builder {

TMenuItem* FormBuilder::Items(TMenuItem* Parent, std::initializer_list<MenuItemSpec> Specs) {
    TMenuItem* last = nullptr;
    for (const MenuItemSpec& spec : Specs) {
        last = Make<TMenuItem>(spec.name);
        last->SetCaption(spec.caption);
        last->SetHint(spec.hint);
        // An empty text means no shortcut, so it is never parsed.
        if (*spec.shortCut) last->SetShortCut(TextToShortCut(spec.shortCut));
        last->SetImageIndex(spec.image);
        ItemMade(last, spec);
        Parent->Add(last);
    }
    // Null when Specs is empty.
    return last;
}

TMenuItem* FormBuilder::Item(const std::string& Name) const { return As<TMenuItem>(form_->FindComponent(Name)); }

void FormBuilder::ItemMade(TMenuItem*, const MenuItemSpec&) {}

void SetFont(TFont* Font, const char* Name, int Height, TColor Color, TFontStyles Style) {
    Font->SetName(Name);
    Font->SetHeight(Height);
    Font->SetColor(Color);
    Font->SetStyle(Style);
}

// Picture is freed on return, so Target must not keep the pointer.
void SetPicture(TKvBarPicture* Target, std::unique_ptr<TBitmap> Picture) { Target->SetPicture(Picture.get()); }

} // namespace vb::builder
