/*
 * Builds an object graph that tests can store and load: a form owns a settings object, which owns
 * a font, and points to a menu whose items can nest. RegisterTestClasses publishes the properties,
 * events and methods by name, so it has to run before anything looks them up. Parent links are
 * kept at both ends by SetParentComponent and the two Add methods, which call one another so that
 * an item sits in one list at a time. Loaded calls and two of the form's handlers append to its
 * Log, which shows the order they ran in.
 */
#pragma once
// Small classes with every kind of stored property, a tree of items that join their parent like
// menu items do, and a form class with published methods. They stand in for the framework's
// classes so the reader and writer can be tested on their own.
#include "platform/core/Exceptions.h"
#include "platform/forms/Properties.h"
#include "platform/graphics/Color.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace vb::test {

enum TTestSide : std::uint8_t { tsLeft, tsRight, tsMiddle };
enum TTestStyle { tfBold, tfItalic, tfUnderline };

using TTestPaintEvent = TMethod<void(TObject* Sender, int& Value)>;

class TTestFont : public TPersistent {
    VB_CLASS(TTestFont, TPersistent)
public:
    std::string Name = "Tahoma";
    int Height = -11;
    TColor Color = clWindowText;
    // Holds a set of TTestStyle values in one integer; the registration publishes it as a Set
    // through TestStyleType.
    std::uint32_t Style = 0;

    // Copies the four fields when the source is a TTestFont and leaves other sources to the base
    // class. TTestSettings::SetFont relies on this to take over values without taking over the
    // pointer.
    void Assign(TPersistent* Source) override {
        if (auto* f = As<TTestFont>(Source)) {
            Name = f->Name;
            Height = f->Height;
            Color = f->Color;
            Style = f->Style;
            return;
        }
        TPersistent::Assign(Source);
    }
};

class TTestSettings : public TPersistent {
    VB_CLASS(TTestSettings, TPersistent)
public:
    TColor Border = clNone;
    int Width = 32;
    TTestSide Side = tsLeft;
    bool Visible = true;
    std::string Caption;
    TColor CaptionColor = clGray; // no default: always stored
    std::int64_t Big = 0;

    TTestFont* Font() const { return font_.get(); }
    // Copies into the font this object owns, so f stays the caller's and Font() returns the same
    // pointer before and after.
    void SetFont(TTestFont* f) { font_->Assign(f); }

    // Picture-like data: must start with "OK", as a picture must start with its signature.
    const TBytes& Data() const { return data_; }
    void SetData(const TBytes& bytes) {
        // The size test comes first because || stops at the first true part: bytes[0] and bytes[1]
        // are read only when both exist. Throwing before the assignment keeps the previous data.
        if (bytes.size() < 2 || bytes[0] != 'O' || bytes[1] != 'K') throw EInvalidGraphic("Bitmap image is not valid");
        data_ = bytes;
    }

private:
    std::unique_ptr<TTestFont> font_ = std::make_unique<TTestFont>();
    TBytes data_;
};

class TTestForm;

// A component that lives in a tree, as menu items do: its parent is a menu or another item.
class TTestItem : public TComponent {
    VB_CLASS(TTestItem, TComponent)
public:
    using TComponent::TComponent;
    ~TTestItem() override;

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& v);
    bool Checked() const { return checked_; }
    void SetChecked(bool v) { checked_ = v; }
    const TNotifyEvent& OnClick() const { return onClick_; }
    void SetOnClick(const TNotifyEvent& e) { onClick_ = e; }
    const TTestPaintEvent& OnPaint() const { return onPaint_; }
    void SetOnPaint(const TTestPaintEvent& e) { onPaint_ = e; }

    TComponent* GetParentComponent() const override { return parent_; }
    // True even while parent_ is null: it says that this kind of component goes under a parent,
    // not that it has one now.
    bool HasParent() const override { return true; }
    // Not an override, so code that holds a plain TComponent pointer gets here through the
    // ParentSetter in RegisterTestClasses.
    void SetParentComponent(TComponent* parent);

    int Count() const { return static_cast<int>(children_.size()); }
    // A negative i becomes a huge size_t, so at() throws std::out_of_range for it just as for an
    // index past the end.
    TTestItem* Items(int i) const { return children_.at(static_cast<std::size_t>(i)); }
    void Add(TTestItem* item);
    // Drops the pointer from the list but neither deletes the item nor clears its parent_;
    // SetParentComponent does the clearing. An item that is not listed changes nothing.
    void Remove(TTestItem* item) { children_.erase(std::remove(children_.begin(), children_.end(), item), children_.end()); }

    void Loaded() override;

    // Seen by the Caption setter: whether this item and its owner were loading.
    bool CaptionSetWhileLoading = false;

private:
    // TTestMenu::Add writes parent_ directly.
    friend class TTestMenu;
    std::string caption_;
    bool checked_ = false;
    TNotifyEvent onClick_;
    TTestPaintEvent onPaint_;
    // The menu or item whose list holds this one, or null. Not owned.
    TComponent* parent_ = nullptr;
    // Owned: the destructor deletes whatever is still listed.
    std::vector<TTestItem*> children_;
};

class TTestMenu : public TComponent {
    VB_CLASS(TTestMenu, TComponent)
public:
    using TComponent::TComponent;
    // Deleting an item runs ~TTestItem, which calls SetParentComponent(nullptr) and so takes the
    // item out of items_. That removal is what shrinks the list and ends the loop.
    ~TTestMenu() override {
        Destroying();
        while (!items_.empty()) delete items_.back();
    }
    int Count() const { return static_cast<int>(items_.size()); }
    TTestItem* Items(int i) const { return items_.at(static_cast<std::size_t>(i)); }
    // Detaching first takes the item out of its former list, so adding it twice moves it to the
    // end instead of listing it twice. parent_ is written directly because
    // SetParentComponent(this) would call Add again without end.
    void Add(TTestItem* item) {
        item->SetParentComponent(nullptr);
        items_.push_back(item);
        item->parent_ = this;
    }
    void Remove(TTestItem* item) { items_.erase(std::remove(items_.begin(), items_.end(), item), items_.end()); }
    void Loaded() override;

    // The number of items in the whole tree when Loaded ran.
    int ItemsAtLoaded = -1;

private:
    std::vector<TTestItem*> items_;
};

class TTestForm : public TComponent {
    VB_CLASS(TTestForm, TComponent)
public:
    using TComponent::TComponent;

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& v) { caption_ = v; }
    TColor Color() const { return color_; }
    void SetColor(TColor c) { color_ = c; }
    TTestMenu* Menu() const { return menu_; }
    // The menu is not owned, so the form asks to be told when it is freed. The request on the old
    // menu is withdrawn before the pointer changes, and null simply leaves the form without a
    // menu.
    void SetMenu(TTestMenu* m) {
        if (menu_) menu_->RemoveFreeNotification(this);
        menu_ = m;
        if (menu_) menu_->FreeNotification(this);
    }
    TTestSettings* Settings() const { return settings_.get(); }
    const TNotifyEvent& OnCreate() const { return onCreate_; }
    void SetOnCreate(const TNotifyEvent& e) { onCreate_ = e; }

    void Loaded() override {
        Log.push_back("Loaded " + Name());
        TComponent::Loaded();
    }

    // Published methods.
    void ItemClick(TObject* Sender) { Log.push_back("ItemClick " + ClassNameOf(Sender)); }
    void FormCreate(TObject*) { Log.push_back("FormCreate"); }
    // Value is a reference, so the 42 reaches the variable of whoever fires the event.
    void ItemPaint(TObject*, int& Value) { Value = 42; }

    std::vector<std::string> Log;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override {
        TComponent::Notification(AComponent, Operation);
        // Without this, menu_ would still point at a freed menu, and the next SetMenu would call
        // into it.
        if (Operation == opRemove && AComponent == menu_) menu_ = nullptr;
    }

private:
    std::string caption_;
    TColor color_ = clBtnFace;
    TTestMenu* menu_ = nullptr;
    std::unique_ptr<TTestSettings> settings_ = std::make_unique<TTestSettings>();
    TNotifyEvent onCreate_;
};

// The class of the form that the test program has built in.
class TEmbeddedTestForm : public TTestForm {
    VB_CLASS(TEmbeddedTestForm, TTestForm)
public:
    using TTestForm::TTestForm;
};

// The line is kept only when the component's direct owner is a TTestForm; with another kind of
// owner it is dropped.
inline void log(TComponent* c, const std::string& line) {
    if (auto* form = As<TTestForm>(c->Owner())) form->Log.push_back(line);
}

// Each deleted child removes itself from children_ through its own SetParentComponent(nullptr),
// which ends the loop. The item then leaves its own parent the same way, so no list keeps a
// dangling pointer.
inline TTestItem::~TTestItem() {
    Destroying();
    while (!children_.empty()) delete children_.back();
    SetParentComponent(nullptr);
}

inline void TTestItem::SetCaption(const std::string& v) {
    // Written on each call, so it tells about the latest one. Owner() is tested before its state
    // is read, and an item without an owner gives false.
    CaptionSetWhileLoading = ComponentState().Contains(csLoading) && Owner() &&
                             Owner()->ComponentState().Contains(csLoading);
    caption_ = v;
}

// Leaves the old parent, then joins the new one through its Add, which sets parent_. parent_ must
// be null before that, because Add calls back here with null and would otherwise remove the item a
// second time. Null just detaches; a parent of another class throws, with the item already
// detached.
inline void TTestItem::SetParentComponent(TComponent* parent) {
    if (auto* item = As<TTestItem>(parent_)) item->Remove(this);
    if (auto* menu = As<TTestMenu>(parent_)) menu->Remove(this);
    parent_ = nullptr;
    if (auto* item = As<TTestItem>(parent)) item->Add(this);
    else if (auto* menu = As<TTestMenu>(parent)) menu->Add(this);
    else if (parent) throw EInvalidOperation("A TTestItem belongs in a TTestMenu or a TTestItem");
}

inline void TTestItem::Add(TTestItem* item) {
    item->SetParentComponent(nullptr);
    children_.push_back(item);
    item->parent_ = this;
}

inline void TTestItem::Loaded() {
    log(this, "Loaded " + Name());
    TComponent::Loaded();
}

// Counts the item itself plus everything below it: an item with two childless children gives 1 + 1
// + 1 = 3.
inline int countItems(const TTestItem* item) {
    int n = 1;
    for (int i = 0; i < item->Count(); ++i) n += countItems(item->Items(i));
    return n;
}

inline void TTestMenu::Loaded() {
    log(this, "Loaded " + Name());
    // Replaces the initial -1, so 0 means that Loaded ran on an empty menu. Two top items, one of
    // them with three childless children, give 4 + 1 = 5.
    ItemsAtLoaded = 0;
    for (int i = 0; i < Count(); ++i) ItemsAtLoaded += countItems(Items(i));
    TComponent::Loaded();
}

// The names stand in the order of the enumerators: tsMiddle is at position 2, which is also its
// value. A new enumerator has to go in the same place in both.
inline const TEnumInfo& TestSideType() {
    static const TEnumInfo info{"TTestSide", {"tsLeft", "tsRight", "tsMiddle"}};
    return info;
}
inline const TEnumInfo& TestStyleType() {
    static const TEnumInfo info{"TTestStyle", {"tfBold", "tfItalic", "tfUnderline"}};
    return info;
}

// The static's initialiser runs the lambda on the first call only, so repeated calls do not
// register the classes again.
inline void RegisterTestClasses() {
    static const bool registered = [] {
        RegisterClass<TTestFont, TPersistent>()
            .String("Name", &TTestFont::Name, &TTestFont::Name).NoDefault()
            .Integer("Height", &TTestFont::Height, &TTestFont::Height).NoDefault()
            .Color("Color", &TTestFont::Color, &TTestFont::Color).NoDefault()
            .Set("Style", TestStyleType(), &TTestFont::Style, &TTestFont::Style).NoDefault();
        // The defaults repeat the member initialisers, such as 32 for Width, so change both
        // together. The 0 to 10000 limit exists only here, as the field is a plain int, while the
        // range of Big spans all of int64.
        RegisterClass<TTestSettings, TPersistent>()
            .Color("Border", &TTestSettings::Border, &TTestSettings::Border).Default(clNone)
            .Integer("Width", &TTestSettings::Width, &TTestSettings::Width).Default(32).Range(0, 10000)
            .Enumeration("Side", TestSideType(), &TTestSettings::Side, &TTestSettings::Side).Default(tsLeft)
            .Boolean("Visible", &TTestSettings::Visible, &TTestSettings::Visible).Default(true)
            .String("Caption", &TTestSettings::Caption, &TTestSettings::Caption)
            .Color("CaptionColor", &TTestSettings::CaptionColor, &TTestSettings::CaptionColor)
            .Integer("Big", &TTestSettings::Big, &TTestSettings::Big).Default(0)
                .Range(std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max())
            .Object("Font", &TTestSettings::Font, &TTestSettings::SetFont)
            .Binary("Data", &TTestSettings::Data, &TTestSettings::SetData);
        // Captions go through SetCaption, which records the loading state. The casts in the
        // callbacks are unchecked and rely on being called for a TTestItem only.
        RegisterClass<TTestItem, TComponent>()
            .String("Caption", &TTestItem::Caption, &TTestItem::SetCaption)
            .Boolean("Checked", &TTestItem::Checked, &TTestItem::SetChecked).Default(false)
            .Event("OnClick", &TTestItem::OnClick, &TTestItem::SetOnClick)
            .Event("OnPaint", &TTestItem::OnPaint, &TTestItem::SetOnPaint)
            .ParentSetter([](TComponent* child, TComponent* parent) {
                static_cast<TTestItem*>(child)->SetParentComponent(parent);
            })
            .Children([](TComponent* self, TComponent*, const TClassInfo::ChildProc& proc) {
                auto* item = static_cast<TTestItem*>(self);
                for (int i = 0; i < item->Count(); ++i) proc(item->Items(i));
            });
        // Lists just the top items, in order; deeper ones are reached through the Children
        // callback of TTestItem.
        RegisterClass<TTestMenu, TComponent>().Children(
            [](TComponent* self, TComponent*, const TClassInfo::ChildProc& proc) {
                auto* menu = static_cast<TTestMenu*>(self);
                for (int i = 0; i < menu->Count(); ++i) proc(menu->Items(i));
            });
        // Settings has a getter but no setter: the form keeps its own object, and only the values
        // inside it can change. The method names listed here are how a handler can be found by its
        // text name.
        RegisterClass<TTestForm, TComponent>()
            .String("Caption", &TTestForm::Caption, &TTestForm::SetCaption)
            .Color("Color", &TTestForm::Color, &TTestForm::SetColor).Default(clBtnFace)
            .Reference<TTestMenu>("Menu", &TTestForm::Menu, &TTestForm::SetMenu)
            .Object("Settings", &TTestForm::Settings)
            .Event("OnCreate", &TTestForm::OnCreate, &TTestForm::SetOnCreate)
            .Method<&TTestForm::ItemClick>("ItemClick")
            .Method<&TTestForm::FormCreate>("FormCreate")
            .Method<&TTestForm::ItemPaint>("ItemPaint");
        // Changes the registered default of the inherited property only; color_ still starts as
        // clBtnFace.
        RegisterClass<TEmbeddedTestForm, TTestForm>().Redeclare("Color").Default(clWindow);
        return true;
    }();
    (void)registered;
}

} // namespace vb::test
