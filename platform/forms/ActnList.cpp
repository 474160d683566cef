/*
 * Holds the state of a command in one action and copies it to the menu items linked to it. A
 * setter stores its value and pushes the full set of properties through changed() and apply(); in
 * the other direction an item reaches the handlers through ExecuteFor() and UpdateFor(). Actions
 * and lists point at each other, SetActionList() keeps both sides in step, and both destructors
 * undo the links.
 */
#include "platform/forms/ActnList.h"

#include "platform/forms/private/FrameworkClasses.h"
#include "platform/forms/Properties.h"

#include <algorithm>

namespace vb {

TAction::TAction(TComponent* AOwner) : TComponent(AOwner) {}

TAction::~TAction() {
    Destroying();
    SetActionList(nullptr);
    // The items hear of the going through their free-notification link; they only forget it.
    const std::vector<TMenuItem*> clients = clients_;
    // Runs over a copy because an item letting go may call UnlinkItem(), which erases from
    // clients_.
    for (TMenuItem* item : clients) item->SetAction(nullptr);
}

void TAction::SetCaption(const std::string& Value) {
    caption_ = Value;
    changed();
}
void TAction::SetChecked(bool Value) {
    checked_ = Value;
    changed();
}
void TAction::SetEnabled(bool Value) {
    enabled_ = Value;
    changed();
}
void TAction::SetHint(const std::string& Value) {
    hint_ = Value;
    changed();
}
void TAction::SetImageIndex(int Value) {
    imageIndex_ = Value;
    changed();
}
void TAction::SetShortCut(TShortCut Value) {
    shortCut_ = Value;
    changed();
}
void TAction::SetVisible(bool Value) {
    visible_ = Value;
    changed();
}

// There is no test for an unchanged value, and every copied property goes out each time: after
// SetChecked(true), a hint set directly on an item is replaced by hint_ too.
void TAction::changed() {
    const std::vector<TMenuItem*> clients = clients_;
    for (TMenuItem* item : clients) apply(item);
}

void TAction::apply(TMenuItem* Item) const {
    Item->SetCaption(caption_);
    Item->SetShortCut(shortCut_);
    Item->SetEnabled(enabled_);
    Item->SetChecked(checked_);
    Item->SetVisible(visible_);
    Item->SetHint(hint_);
    Item->SetImageIndex(imageIndex_);
}

// Update() comes first so that OnUpdate can still decide enabled_: a disabled action whose handler
// calls SetEnabled(true) goes on to run OnExecute.
bool TAction::Execute() {
    Update();
    if (!enabled_ || !onExecute_) return false;
    onExecute_(this);
    return true;
}

// The result tells whether a handler ran, not whether it changed anything.
bool TAction::Update() {
    if (!onUpdate_) return false;
    onUpdate_(this);
    return true;
}

// An action is in one list at most. Moving it appends it to the end of the new list; null only
// detaches it.
void TAction::SetActionList(TActionList* Value) {
    if (Value == list_) return;
    if (list_) {
        auto& actions = list_->actions_;
        actions.erase(std::remove(actions.begin(), actions.end(), this), actions.end());
    }
    list_ = Value;
    if (list_) list_->actions_.push_back(this);
}

TComponent* TAction::GetParentComponent() const { return list_; }

// Linking an item again adds no second entry but does refresh its properties.
void TAction::LinkItem(TMenuItem* Item) {
    if (std::find(clients_.begin(), clients_.end(), Item) == clients_.end()) clients_.push_back(Item);
    apply(Item);
}

void TAction::UnlinkItem(TMenuItem* Item) { clients_.erase(std::remove(clients_.begin(), clients_.end(), Item), clients_.end()); }

bool TAction::ExecuteFor(TMenuItem*) { return Execute(); }

void TAction::UpdateFor(TMenuItem*) { Update(); }

TActionList::TActionList(TComponent* AOwner) : TComponent(AOwner) {}

TActionList::~TActionList() {
    Destroying();
    const std::vector<TAction*> actions = actions_;
    // Each call erases from actions_, hence the copy; the actions are detached here, not deleted.
    for (TAction* action : actions) action->SetActionList(nullptr);
}

void RegisterActionClasses(TClassRegistry& R) {
    R.Register<TActionList, TComponent>()
        .DesignPosition()
        .Children([](TComponent* Self, TComponent*, const TClassInfo::ChildProc& Proc) {
            auto* list = static_cast<TActionList*>(Self);
            for (int i = 0; i < list->ActionCount(); ++i) Proc(list->Actions(i));
        });
    R.Register<TAction, TComponent>()
        .String("Category", &TAction::Category, &TAction::SetCategory)
        .String("Caption", &TAction::Caption, &TAction::SetCaption)
        .Boolean("Checked", &TAction::Checked, &TAction::SetChecked).Default(false)
        .Boolean("Enabled", &TAction::Enabled, &TAction::SetEnabled).Default(true)
        .String("Hint", &TAction::Hint, &TAction::SetHint)
        .Integer("ImageIndex", &TAction::ImageIndex, &TAction::SetImageIndex).Default(-1)
        .Integer("ShortCut", &TAction::ShortCut, &TAction::SetShortCut).Default(0)
        .Boolean("Visible", &TAction::Visible, &TAction::SetVisible).Default(true)
        .Event("OnExecute", &TAction::OnExecute, &TAction::SetOnExecute)
        .Event("OnUpdate", &TAction::OnUpdate, &TAction::SetOnUpdate)
        .ParentSetter([](TComponent* Child, TComponent* Parent) {
            // Attaching goes through SetActionList(), so actions keep the order in which they are
            // given their parent.
            auto* list = As<TActionList>(Parent);
            if (!list) throw EInvalidOperation("An action belongs in an action list");
            static_cast<TAction*>(Child)->SetActionList(list);
        });
}

} // namespace vb
