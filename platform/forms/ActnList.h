#pragma once
// Actions: a TAction holds what a command looks like (caption, shortcut, enabled and checked
// state, visibility, hint, image index) and what it does (OnExecute); the menu items linked to it
// (TMenuItem::SetAction) show that and run it on click. OnUpdate runs before a linked item's
// menu opens, so that it can set Enabled or Checked from the program's state. Actions are kept in
// a TActionList, which is their parent in a form file.
#include "platform/core/Closure.h"
#include "platform/core/Object.h"
#include "platform/menus/Menus.h"

#include <string>
#include <vector>

namespace vb {

class TActionList;

class TAction : public TComponent, public IMenuItemAction {
    VB_CLASS(TAction, TComponent)
public:
    explicit TAction(TComponent* AOwner);
    ~TAction() override;

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& Value);
    const std::string& Category() const { return category_; }
    void SetCategory(const std::string& Value) { category_ = Value; }
    bool Checked() const { return checked_; }
    void SetChecked(bool Value);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool Value);
    const std::string& Hint() const { return hint_; }
    void SetHint(const std::string& Value);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int Value);
    TShortCut ShortCut() const { return shortCut_; }
    void SetShortCut(TShortCut Value);
    bool Visible() const { return visible_; }
    void SetVisible(bool Value);
    const TNotifyEvent& OnExecute() const { return onExecute_; }
    void SetOnExecute(TNotifyEvent Value) { onExecute_ = std::move(Value); }
    const TNotifyEvent& OnUpdate() const { return onUpdate_; }
    void SetOnUpdate(TNotifyEvent Value) { onUpdate_ = std::move(Value); }

    // Runs OnExecute; false when there is none or the action is disabled.
    bool Execute();
    // Runs OnUpdate; false when there is none.
    bool Update();

    TActionList* ActionList() const { return list_; }
    void SetActionList(TActionList* Value);
    bool HasParent() const override { return list_ != nullptr; }
    TComponent* GetParentComponent() const override;
    // The menu items linked to the action.
    const std::vector<TMenuItem*>& Clients() const { return clients_; }

    void LinkItem(TMenuItem* Item) override;
    void UnlinkItem(TMenuItem* Item) override;
    bool ExecuteFor(TMenuItem* Item) override;
    void UpdateFor(TMenuItem* Item) override;

private:
    void apply(TMenuItem* Item) const;
    void changed();

    std::string caption_;
    std::string category_;
    std::string hint_;
    bool checked_ = false;
    bool enabled_ = true;
    bool visible_ = true;
    int imageIndex_ = -1;
    TShortCut shortCut_ = 0;
    TNotifyEvent onExecute_;
    TNotifyEvent onUpdate_;
    TActionList* list_ = nullptr;
    std::vector<TMenuItem*> clients_;
};

class TActionList : public TComponent {
    VB_CLASS(TActionList, TComponent)
public:
    explicit TActionList(TComponent* AOwner);
    ~TActionList() override;
    int ActionCount() const { return static_cast<int>(actions_.size()); }
    TAction* Actions(int Index) const { return actions_.at(static_cast<std::size_t>(Index)); }

private:
    friend class TAction;
    std::vector<TAction*> actions_;
};

} // namespace vb
