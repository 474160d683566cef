// Building menus in code: one call per item, on top of the data model.
#include "platform/core/Exceptions.h"
#include "platform/menus/Menus.h"

#include <memory>

namespace vb {

namespace {
// Items made in code are owned as items read from a form file: by the menu's owner.
TComponent* OwnerForNewItem(const TMenuItem& Parent) {
    // A parent that is not yet part of a menu passes on its own owner instead.
    if (TMenu* menu = Parent.GetParentMenu()) return menu->Owner();
    return Parent.Owner();
}

TMenuItem* Append(TMenuItem& Parent, const std::string& Caption, TShortCut Key, int ImageIndex,
                  TNotifyEvent OnClick) {
    // The unique_ptr frees the item if a setter or Add throws. The properties are set before Add,
    // so the item joins its parent complete, and release comes last; the returned pointer is not
    // the caller's to delete.
    auto item = std::make_unique<TMenuItem>(OwnerForNewItem(Parent));
    item->SetCaption(Caption);
    item->SetShortCut(Key);
    item->SetImageIndex(ImageIndex);
    item->SetOnClick(std::move(OnClick));
    Parent.Add(item.get());
    return item.release();
}
} // namespace

TMenuItem* TMenuItem::AddItem(const std::string& ACaption, std::string_view AShortCut, int AImageIndex,
                              TNotifyEvent AOnClick) {
    TShortCut key = scNone;
    if (!AShortCut.empty()) {
        // The text is converted before any item is made, so an unknown shortcut leaves the menu
        // unchanged. An empty text is no error and means no shortcut.
        key = TextToShortCut(AShortCut);
        if (key == scNone) throw EMenuError("Unknown shortcut '" + std::string(AShortCut) + "' for " + ACaption);
    }
    return Append(*this, ACaption, key, AImageIndex, std::move(AOnClick));
}

TMenuItem* TMenuItem::AddItem(const std::string& ACaption, TNotifyEvent AOnClick) {
    return Append(*this, ACaption, scNone, -1, std::move(AOnClick));
}

TMenuItem* TMenuItem::AddSeparator(const std::string& ACaption) {
    TMenuItem* line = Append(*this, std::string(cLineCaption), scNone, -1, nullptr);
    // The caption is taken up by the line marker, so the given text is kept as the hint.
    line->SetHint(ACaption);
    return line;
}

TMenuItem* TMenuItem::AddSubmenu(const std::string& ACaption, int AImageIndex) {
    // A submenu starts as an ordinary item without a handler; adding items to the returned pointer
    // gives it its content.
    return Append(*this, ACaption, scNone, AImageIndex, nullptr);
}

TMenuItem* TMenu::AddItem(const std::string& ACaption, std::string_view AShortCut, int AImageIndex,
                          TNotifyEvent AOnClick) {
    // The menu's own versions pass everything to its root item, so the new item lands on the top
    // level.
    return Items()->AddItem(ACaption, AShortCut, AImageIndex, std::move(AOnClick));
}

TMenuItem* TMenu::AddItem(const std::string& ACaption, TNotifyEvent AOnClick) {
    return Items()->AddItem(ACaption, std::move(AOnClick));
}

TMenuItem* TMenu::AddSeparator(const std::string& ACaption) { return Items()->AddSeparator(ACaption); }

TMenuItem* TMenu::AddSubmenu(const std::string& ACaption, int AImageIndex) {
    return Items()->AddSubmenu(ACaption, AImageIndex);
}

} // namespace vb
