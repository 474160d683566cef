#pragma once
// Building a form in code, as the programs that write form files do: every component is made
// owned by the form and named, and menu items are added from a table of specs. Errors raise the
// exceptions of the calls it makes (a duplicate name raises EComponentError).
#include "platform/forms/Form.h"
#include "platform/gdi/GraphicsObjects.h"
#include "platform/menus/Menus.h"

#include <initializer_list>
#include <memory>
#include <string>

namespace vb {
class TBitmap;
class TKvBarPicture;
} // namespace vb

namespace vb::builder {

// One menu item of a table: its name, caption ("-" for a line), hint, shortcut text ("Ctrl+X")
// and image index. Action says what the item does when clicked, in the numbering of the form
// that builds it (0 is that form's default); the builder itself does nothing with it.
struct MenuItemSpec {
    const char* name;
    const char* caption;
    const char* hint = "";
    const char* shortCut = "";
    int image = -1;
    int action = 0;
};

class FormBuilder {
public:
    explicit FormBuilder(TForm* Form) : form_(Form) {}
    virtual ~FormBuilder() = default;
    FormBuilder(const FormBuilder&) = delete;
    FormBuilder& operator=(const FormBuilder&) = delete;

    TForm* Form() const { return form_; }

    // A new component of class T owned by the form, named Name.
    template <class T>
    T* Make(const std::string& Name) {
        auto* component = new T(form_);
        component->SetName(Name);
        return component;
    }

    // Adds an item under Parent for each spec, in order; returns the last one.
    TMenuItem* Items(TMenuItem* Parent, std::initializer_list<MenuItemSpec> Specs);
    // The form's item named Name (null when there is none).
    TMenuItem* Item(const std::string& Name) const;

protected:
    // Called for each new item with its caption, hint, shortcut and image set, before it joins
    // its parent: a form binds the item's handlers here.
    virtual void ItemMade(TMenuItem* Item, const MenuItemSpec& Spec);

private:
    TForm* form_;
};

// Sets a font's name, height in pixels (negative: the character height), colour and style.
void SetFont(TFont* Font, const char* Name, int Height, TColor Color, TFontStyles Style);
// Gives a bar picture a copy of Picture.
void SetPicture(TKvBarPicture* Target, std::unique_ptr<TBitmap> Picture);

} // namespace vb::builder
