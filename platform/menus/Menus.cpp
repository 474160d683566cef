/*
 * Keeps menus as trees of items and carries each item change up to the menu that holds the tree. A
 * change climbs the parent_ links to the root, whose rootOf_ hands it to TMenu::itemChanged; that
 * tells the observers first and the change handler second. Insertion and removal meet in attach
 * and detach, which keep items_, parent_ and the cached break index in step. Links to image lists,
 * actions and popup components are not owned: each is stored after its free notification is
 * requested, and Notification clears it when the component goes. Teardown depends on order, as
 * observers must hear of a leaving item or menu while its tree is still intact.
 */
#include "platform/menus/Menus.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/gdi/Bitmap.h"
#include "platform/menus/ImageList.h"
#include "platform/windows/Windows.h"

#include <algorithm>
#include <cctype>

namespace vb {

namespace {

// The sizes are compared first because this form of std::equal reads as many characters from B as
// A has. The casts matter too: std::tolower is undefined for a negative char. Folding goes byte by
// byte, so letters encoded in several bytes match only when their bytes do.
bool equalsIgnoreCase(std::string_view A, std::string_view B) {
    return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char X, char Y) {
               return std::tolower(static_cast<unsigned char>(X)) == std::tolower(static_cast<unsigned char>(Y));
           });
}

[[noreturn]] void indexError(int Index) { throw EMenuError(Format("Menu index out of range (%d)", {Index})); }

} // namespace

// ---- TMenuItem -------------------------------------------------------------------------------

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner) {}

// Leaves the parent first, through Remove and detach, and only then frees the sub-items, so
// observers told of the leaving item can still walk its whole subtree.
TMenuItem::~TMenuItem() {
    Destroying();
    if (parent_) parent_->Remove(this); // the menu's observers learn of it while the item is whole
    while (!items_.empty()) {
        TMenuItem* child = items_.back();
        // Detach first so the child's destructor does not notify through this half-gone item.
        items_.pop_back();
        // With parent_ null the child's destructor skips Remove. Otherwise Remove would search for
        // a child that is already out of items_ and throw EMenuError out of a destructor, which
        // ends the program.
        child->parent_ = nullptr;
        delete child;
    }
    if (subMenuImages_) RemoveFreeNotification(subMenuImages_);
    if (actionLink_) actionLink_->UnlinkItem(this);
}

void TMenuItem::MenuChanged(bool Rebuild) {
    // Only the root of a menu reports a null source; a loose item with neither parent nor menu
    // keeps itself as source, but changed then finds no menu to tell.
    TMenuItem* source = (parent_ == nullptr && rootOf_ != nullptr) ? nullptr : this;
    changed(this, source, Rebuild);
}

void TMenuItem::changed(TObject* Sender, TMenuItem* Source, bool Rebuild) {
    // Walk to the root; the root hands the change to its menu.
    TMenuItem* root = this;
    while (root->parent_) root = root->parent_;
    // An item tree that is in no menu ends here silently, so items can be set up freely before
    // they are inserted.
    if (root->rootOf_) root->rootOf_->itemChanged(Sender, Source, Rebuild);
}

void TMenuItem::SetCaption(const std::string& Value) {
    if (caption_ == Value) return;
    caption_ = Value;
    MenuChanged(true);
}

void TMenuItem::SetEnabled(bool Value) {
    if (enabled_ == Value) return;
    enabled_ = Value;
    MenuChanged(false);
}

void TMenuItem::SetVisible(bool Value) {
    if (visible_ == Value) return;
    visible_ = Value;
    // The parent's cached first break depends on which items are visible. It is dropped before the
    // notification, so that a listener asking for FirstVisibleBreak gets a fresh answer.
    if (parent_) parent_->forgetBreaks();
    MenuChanged(true);
}

// Clears checked_ directly and reports each sibling that really changed as its own source. The
// group index starts at 0, so radio items that were never given a group exclude one another.
void TMenuItem::turnSiblingsOff() {
    if (!parent_) return;
    for (TMenuItem* sibling : parent_->items_)
        if (sibling != this && sibling->radioItem_ && sibling->groupIndex_ == groupIndex_ && sibling->checked_) {
            sibling->checked_ = false;
            sibling->MenuChanged(false);
        }
}

void TMenuItem::SetChecked(bool Value) {
    if (checked_ == Value) return;
    checked_ = Value;
    // This item is already checked when its siblings are turned off, so a handler called for a
    // sibling sees the new choice in place. Unchecking a radio item touches no sibling and can
    // leave its group with none checked.
    if (Value && radioItem_) turnSiblingsOff();
    MenuChanged(false);
}

void TMenuItem::SetRadioItem(bool Value) {
    if (radioItem_ == Value) return;
    radioItem_ = Value;
    if (checked_ && radioItem_) turnSiblingsOff();
    MenuChanged(false);
}

void TMenuItem::SetGroupIndex(std::uint8_t Value) {
    if (groupIndex_ == Value) return;
    groupIndex_ = Value;
    // A checked radio item that changes group wins there: if A is checked in group 1 and B in
    // group 2, moving A to group 2 unchecks B.
    if (checked_ && radioItem_) turnSiblingsOff();
    MenuChanged(false);
}

// At most the new item ends up as default among its siblings. The old default is cleared and
// reported before default_ is set here, so handlers called in between see no default rather than
// two.
void TMenuItem::SetDefault(bool Value) {
    if (default_ == Value) return;
    if (Value && parent_)
        for (TMenuItem* sibling : parent_->items_)
            if (sibling != this && sibling->default_) {
                sibling->default_ = false;
                sibling->MenuChanged(true);
            }
    default_ = Value;
    MenuChanged(true);
}

void TMenuItem::SetBreak(TMenuBreak Value) {
    if (break_ == Value) return;
    break_ = Value;
    // A break given or taken away can move the parent's first visible break, so the cached index
    // must go before listeners hear of the change.
    if (parent_) parent_->forgetBreaks();
    MenuChanged(true);
}

void TMenuItem::SetShortCut(TShortCut Value) {
    if (shortCut_ == Value) return;
    shortCut_ = Value;
    MenuChanged(true);
}

void TMenuItem::SetImageIndex(int Value) {
    if (imageIndex_ == Value) return;
    imageIndex_ = Value;
    MenuChanged(true);
}

TBitmap* TMenuItem::Bitmap() {
    if (!bitmap_) bitmap_ = std::make_shared<TBitmap>();
    return bitmap_.get();
}

void TMenuItem::SetBitmap(TBitmap* Value) {
    // Copies into the item's own bitmap instead of replacing it, so a pointer obtained earlier
    // from Bitmap() stays valid. There is no test for an equal picture: each call notifies the
    // menu.
    Bitmap()->Assign(Value);
    MenuChanged(true);
}

bool TMenuItem::HasBitmap() const { return bitmap_ && !bitmap_->Empty(); }

void TMenuItem::SetSubMenuImages(TCustomImageList* Value) {
    if (subMenuImages_ == Value) return;
    if (subMenuImages_) RemoveFreeNotification(subMenuImages_);
    subMenuImages_ = nullptr; // kept only once the notification is, so that no reference outlives its component
    if (Value) FreeNotification(Value);
    subMenuImages_ = Value;
    MenuChanged(true);
}

void TMenuItem::SetAutoLineReduction(TMenuAutoFlag Value) {
    if (autoLineReduction_ == Value) return;
    autoLineReduction_ = Value;
    MenuChanged(true);
}

void TMenuItem::SetAutoHotkeys(TMenuAutoFlag Value) {
    if (autoHotkeys_ == Value) return;
    autoHotkeys_ = Value;
    MenuChanged(true);
}

TMenuItem* TMenuItem::Items(int Index) const {
    if (Index < 0 || Index >= Count()) indexError(Index);
    return items_[static_cast<std::size_t>(Index)];
}

int TMenuItem::IndexOf(const TMenuItem* Item) const {
    auto it = std::find(items_.begin(), items_.end(), Item);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

// Scans once and remembers the result. With a plain item, a hidden item with a break and a visible
// item with a break, the answer is 2. Since -1 is itself a valid cached answer, meaning no such
// item, the unknown state needs its own value, -2.
int TMenuItem::FirstVisibleBreak() const {
    if (firstVisibleBreak_ == kBreakUnknown) {
        firstVisibleBreak_ = -1;
        for (std::size_t i = 0; i < items_.size(); ++i)
            if (items_[i]->visible_ && items_[i]->break_ != mbNone) {
                firstVisibleBreak_ = static_cast<int>(i);
                break;
            }
    }
    return firstVisibleBreak_;
}

int TMenuItem::MenuIndex() const { return parent_ ? parent_->IndexOf(this) : -1; }

// Value is the position the item has after the move, and is clamped rather than refused. In A, B,
// C, D, moving A to 2 first erases it, leaving B, C, D, then inserts it at 2, giving B, C, A, D.
// The item keeps its parent throughout, so observers get a change but no MenuItemLeaving.
void TMenuItem::SetMenuIndex(int Value) {
    if (!parent_) return;
    TMenuItem* parent = parent_;
    const int count = parent->Count();
    Value = std::clamp(Value, 0, count - 1);
    const int current = MenuIndex();
    if (Value == current) return;
    parent->items_.erase(parent->items_.begin() + current);
    parent->items_.insert(parent->items_.begin() + Value, this);
    parent->forgetBreaks();
    parent->MenuChanged(true);
}

void TMenuItem::Add(TMenuItem* Item) { Insert(Count(), Item); }

// Items go in one at a time, each with its own notification; if one is refused, those before it
// stay inserted.
void TMenuItem::Add(std::initializer_list<TMenuItem*> AItems) {
    for (TMenuItem* item : AItems) Add(item);
}

// Every check comes before attach, so a refused insertion leaves both this item and Item as they
// were.
void TMenuItem::Insert(int Index, TMenuItem* Item) {
    if (!Item) throw EMenuError("Cannot insert a nil menu item");
    if (Item->parent_) throw EMenuError(Format("Menu item '%s' is inserted twice", {Item->Name()}));
    // A menu's root has no parent, so the check above lets it through; it has to be recognised by
    // rootOf_.
    if (Item->rootOf_) throw EMenuError("The root item of a menu cannot be inserted into another item");
    // Item has no parent here but may still be the top of the tree this item is in. Accepting it
    // would close a loop, and the walks to the root would never end.
    for (const TMenuItem* p = this; p; p = p->parent_)
        if (p == Item) throw EMenuError("A menu item cannot be inserted into itself");
    // Index may equal Count(), which appends; Items and Delete stop one earlier.
    if (Index < 0 || Index > Count()) indexError(Index);
    attach(Index, Item);
}

void TMenuItem::attach(int Index, TMenuItem* Item) {
    items_.insert(items_.begin() + Index, Item);
    forgetBreaks();
    Item->parent_ = this;
    // Needs parent_ set, as turnSiblingsOff finds the siblings through it. A checked radio item
    // that arrives takes the check from the one that held it in its group.
    if (Item->checked_ && Item->radioItem_) Item->turnSiblingsOff();
    MenuChanged(true);
}

void TMenuItem::Delete(int Index) {
    if (Index < 0 || Index >= Count()) indexError(Index);
    detach(Index);
}

// Announces the departure first, while the item is still in place, then unlinks it. The item is
// not freed; that is left to the caller.
void TMenuItem::detach(int Index) {
    TMenuItem* item = items_[static_cast<std::size_t>(Index)];
    if (TMenu* menu = GetParentMenu()) menu->itemLeaving(item);
    // The observers just called may have changed the list, so the index is verified. If the item
    // was at 3 and an observer removed item 0, it is now found at 2.
    if (Index >= Count() || items_[static_cast<std::size_t>(Index)] != item) Index = IndexOf(item);
    if (Index < 0) return; // an observer moved it already
    items_.erase(items_.begin() + Index);
    forgetBreaks();
    item->parent_ = nullptr;
    // The state tested is that of this parent, not of the item: a parent that is itself being
    // destroyed stays quiet about its losses.
    if (!ComponentState().Contains(csDestroying)) MenuChanged(true);
}

void TMenuItem::Remove(TMenuItem* Item) {
    // Items mostly go last first (a form frees its components so), so the search starts at the end.
    const auto it = std::find(items_.rbegin(), items_.rend(), Item);
    if (it == items_.rend()) throw EMenuError("The item to remove is not a sub-item of this menu item");
    // Turns the reverse position into a forward index. Among 5 items, a match on the last gives 5
    // - 1 = 4, and a match on the first gives 1 - 1 = 0.
    detach(static_cast<int>(items_.rend() - it) - 1);
}

void TMenuItem::Clear() {
    while (!items_.empty()) delete items_.back(); // each destructor removes itself
}

// Mnemonics are stripped on both sides, so "&Open" is found by "open" as well as by "O&pen".
// Deeper levels are not searched.
TMenuItem* TMenuItem::Find(std::string_view ACaption) const {
    const std::string wanted = StripHotkey(ACaption);
    for (TMenuItem* item : items_)
        if (equalsIgnoreCase(StripHotkey(item->caption_), wanted)) return item;
    return nullptr;
}

TMenu* TMenuItem::GetParentMenu() const {
    const TMenuItem* root = this;
    while (root->parent_) root = root->parent_;
    return root->rootOf_;
}

TComponent* TMenuItem::GetParentComponent() const {
    // The root item is internal to the menu, so a first-level item names the menu as its parent.
    // SetParentComponent does the reverse and turns a menu into its root item.
    if (parent_ && parent_->rootOf_) return parent_->rootOf_;
    return parent_;
}

// Leaves the old parent first, because Insert refuses an item that still has one. A null AParent
// therefore just detaches the item.
void TMenuItem::SetParentComponent(TComponent* AParent) {
    if (parent_) parent_->Remove(this);
    if (!AParent) return;
    if (auto* menu = As<TMenu>(AParent))
        menu->Items()->Add(this);
    else if (auto* item = As<TMenuItem>(AParent))
        item->Add(this);
    else
        throw EMenuError(Format("A menu item cannot be a child of %s", {std::string(AParent->ClassName())}));
}

TCustomImageList* TMenuItem::GetImageList() const {
    // The search starts at the parent: an item's own SubMenuImages serve its sub-items, not the
    // item itself.
    for (const TMenuItem* p = parent_; p; p = p->parent_)
        if (p->subMenuImages_) return p->subMenuImages_;
    if (TMenu* menu = GetParentMenu()) return menu->Images();
    return nullptr;
}

// Unlike the image list search, this one begins with the item itself, and the nearest setting
// other than maParent wins.
TMenuAutoFlag TMenuItem::GetAutoLineReduction() const {
    for (const TMenuItem* p = this; p; p = p->parent_)
        if (p->autoLineReduction_ != maParent) return p->autoLineReduction_;
    TMenu* menu = GetParentMenu();
    // Anything but an explicit maManual on the menu counts as automatic, which also covers an item
    // in no menu and a menu set to maParent.
    return menu && menu->AutoLineReduction() == maManual ? maManual : maAutomatic;
}

TMenuAutoFlag TMenuItem::GetAutoHotkeys() const {
    for (const TMenuItem* p = this; p; p = p->parent_)
        if (p->autoHotkeys_ != maParent) return p->autoHotkeys_;
    TMenu* menu = GetParentMenu();
    return menu && menu->AutoHotkeys() == maManual ? maManual : maAutomatic;
}

// A disabled item does nothing at all. The check is toggled before the handler runs, so OnClick
// already sees the new state. An assigned OnClick takes precedence, and the linked action is then
// not executed.
void TMenuItem::Click() {
    if (!enabled_) return;
    if (!items_.empty()) InitiateActions();
    if (autoCheck_) SetChecked(!checked_);
    if (onClick_)
        onClick_(this);
    else if (actionLink_)
        actionLink_->ExecuteFor(this);
}

// Keeps the same object under two types: action_ for component bookkeeping and actionLink_ for the
// calls. The cast is checked before the old link is undone, so a component that is no action
// raises and leaves the present action in place.
void TMenuItem::SetAction(TComponent* Value) {
    if (Value == action_) return;
    auto* link = dynamic_cast<IMenuItemAction*>(Value);
    if (Value && !link) throw EInvalidOperation(std::string("A ") + Value->ClassName() + " is not an action");
    if (actionLink_) actionLink_->UnlinkItem(this);
    if (action_) RemoveFreeNotification(action_);
    action_ = nullptr;
    actionLink_ = nullptr;
    if (Value) FreeNotification(Value); // before the action is kept: no reference without a notification
    action_ = Value;
    actionLink_ = link;
    if (action_) {
        // Linking comes last, so that whatever the action sets on this item or asks of it finds
        // both fields filled.
        actionLink_->LinkItem(this);
    }
}

void TMenuItem::InitiateAction() {
    if (actionLink_) actionLink_->UpdateFor(this);
}

void TMenuItem::InitiateActions() {
    // A copy: an update may change the items.
    const std::vector<TMenuItem*> items = items_;
    for (TMenuItem* item : items) item->InitiateAction();
}

void TMenuItem::RebuildHandle() {
    if (ComponentState().Contains(csDestroying)) return;
    // The rebuild of a menu's root is the menu's own doing: it reports itself as the sender.
    if (rootOf_ && !parent_) {
        // Goes straight to the menu instead of through MenuChanged, which would name the root item
        // as the sender.
        rootOf_->itemChanged(rootOf_, nullptr, false);
        return;
    }
    MenuChanged(false);
}

void TMenuItem::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && subMenuImages_ && AComponent == subMenuImages_)
        subMenuImages_ = nullptr;
    // Both fields must be cleared together. The destructor and SetAction call UnlinkItem through
    // actionLink_, which would otherwise point at a component that is gone.
    if (Operation == opRemove && action_ && AComponent == action_) {
        action_ = nullptr;
        actionLink_ = nullptr;
    }
}

// ---- TMenu -----------------------------------------------------------------------------------

TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner) {
    items_ = new TMenuItem(this);
    // This link is what makes the item a root: it routes changes of the tree to this menu and
    // makes Insert refuse the item elsewhere.
    items_->rootOf_ = this;
}

TMenu::~TMenu() {
    Destroying();
    {
        // The list is taken out of the member before the calls, so an observer that answers with
        // RemoveObserver searches an emptied list and does not disturb this loop.
        const std::vector<TMenuObserver*> observers = std::move(observers_);
        observers_.clear();
        for (TMenuObserver* observer : observers) observer->MenuDestroying(this);
    }
    // The root goes first, while this menu is still whole; its sub-items leave without notifying.
    TMenuItem* root = items_;
    // A null items_ marks the tree as gone: itemChanged, itemLeaving, UpdateItems and
    // FindItemByShortCut all return early on it. Clearing rootOf_ next stops the root's own
    // destructor from reaching this menu.
    items_ = nullptr;
    root->rootOf_ = nullptr;
    delete root;
    if (images_) RemoveFreeNotification(images_);
}

// Follows the whole chain of owners, so a menu also counts as going while its form, or an owner
// further up, is being destroyed.
bool TMenu::IsDestroying() const {
    for (const TComponent* c = this; c; c = c->Owner())
        if (c->ComponentState().Contains(csDestroying)) return true;
    return false;
}

void TMenu::SetImages(TCustomImageList* Value) {
    if (images_ == Value) return;
    if (images_) RemoveFreeNotification(images_);
    images_ = nullptr; // kept only once the notification is, so that no reference outlives its component
    if (Value) FreeNotification(Value);
    images_ = Value;
    UpdateItems();
}

void TMenu::SetOwnerDraw(bool Value) {
    if (ownerDraw_ == Value) return;
    ownerDraw_ = Value;
    UpdateItems();
}

void TMenu::SetAutoHotkeys(TMenuAutoFlag Value) {
    if (autoHotkeys_ == Value) return;
    autoHotkeys_ = Value;
    UpdateItems();
}

void TMenu::SetAutoLineReduction(TMenuAutoFlag Value) {
    if (autoLineReduction_ == Value) return;
    autoLineReduction_ = Value;
    UpdateItems();
}

void TMenu::SetBiDiMode(TBiDiMode Value) {
    if (biDiMode_ == Value) return;
    biDiMode_ = Value;
    UpdateItems();
}

void TMenu::ChangeScale(int M, int D) {
    (void)M;
    (void)D;
}

void TMenu::SystemLookChanged() {
    if (const HWND window = WindowHandle()) DrawMenuBar(window);
}

// Tells the observers only; the change handler does not run for settings of the menu itself, such
// as Images or OwnerDraw.
void TMenu::UpdateItems() {
    if (!items_) return;
    tellChanged();
}

void TMenu::tellChanged() {
    if (observers_.empty()) return;
    // Works on a copy, because an observer may add or remove observers during its call, which
    // would invalidate the iteration. One removed during the round is still called in that round,
    // so it must stay alive until the round ends.
    const std::vector<TMenuObserver*> observers = observers_;
    for (TMenuObserver* observer : observers) observer->MenuItemsChanged(this);
}

void TMenu::itemLeaving(TMenuItem* Item) {
    if (observers_.empty() || !items_) return;
    // Told from a copy, as an observer may go meanwhile; a menu mostly has one or two, and the
    // copy of those is made without the heap, as this runs for every item that leaves.
    constexpr std::size_t kFew = 4;
    if (observers_.size() <= kFew) {
        TMenuObserver* few[kFew];
        const std::size_t count = observers_.size();
        std::copy(observers_.begin(), observers_.end(), few);
        for (std::size_t i = 0; i < count; ++i) few[i]->MenuItemLeaving(this, Item);
        return;
    }
    const std::vector<TMenuObserver*> observers = observers_;
    for (TMenuObserver* observer : observers) observer->MenuItemLeaving(this, Item);
}

void TMenu::AddObserver(TMenuObserver* Observer) {
    if (Observer && std::find(observers_.begin(), observers_.end(), Observer) == observers_.end())
        observers_.push_back(Observer);
}

void TMenu::RemoveObserver(TMenuObserver* Observer) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), Observer), observers_.end());
}

// Observers hear of each change, even while the menu is loading, but are not given the source or
// the Rebuild flag. Those go only to the virtual MenuChanged, which holds the handler back during
// loading and destruction.
void TMenu::itemChanged(TObject* Sender, TMenuItem* Source, bool Rebuild) {
    if (!items_) return; // the root is going away with the menu
    tellChanged();
    MenuChanged(Sender, Source, Rebuild);
}

void TMenu::MenuChanged(TObject* Sender, TMenuItem* Source, bool Rebuild) {
    const TComponentState state = ComponentState();
    if (state.Contains(csLoading) || IsDestroying()) return;
    if (onChange_) onChange_(Sender, Source, Rebuild);
}

TMenuItem* TMenu::FindItemByShortCut(TShortCut AShortCut) const {
    if (AShortCut == scNone || !items_) return nullptr;
    std::vector<TMenuItem*> stack{items_};
    while (!stack.empty()) {
        TMenuItem* item = stack.back();
        stack.pop_back();
        if (item != items_ && item->ShortCut() == AShortCut) return item;
        // Sub-items are pushed last to first so that the first is popped next. With A holding A1
        // and A2, followed by B, the visits run A, A1, A2, B. The root is skipped as a match, and
        // disabled or hidden items still count here.
        for (int i = item->Count() - 1; i >= 0; --i) stack.push_back(item->Items(i));
    }
    return nullptr;
}

// Only the first match is tried: if it or an item above it is disabled or hidden, the result is
// false and no later item with the same shortcut is considered.
bool TMenu::IsShortCut(TShortCut AShortCut) {
    TMenuItem* item = FindItemByShortCut(AShortCut);
    if (!item) return false;
    // Every item on the way must be enabled and visible for the command to run.
    for (TMenuItem* p = item; p && p != items_; p = p->Parent())
        if (!p->Enabled() || !p->Visible()) return false;
    item->Click();
    return true;
}

void TMenu::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && images_ && AComponent == images_) {
        // Cleared before UpdateItems, so that observers measuring the items again do not get the
        // departing list from Images().
        images_ = nullptr;
        UpdateItems();
    }
}

// ---- TMainMenu -------------------------------------------------------------------------------

TMainMenu::TMainMenu(TComponent* AOwner) : TMenu(AOwner) {}
TMainMenu::~TMainMenu() { Destroying(); }

void TMainMenu::MenuChanged(TObject* Sender, TMenuItem* Source, bool Rebuild) {
    TMenu::MenuChanged(Sender, Source, Rebuild);
}

// ---- TPopupMenu ------------------------------------------------------------------------------

TPopupMenu::TPopupMenu(TComponent* AOwner) : TMenu(AOwner) {}

TPopupMenu::~TPopupMenu() {
    Destroying();
    if (popupComponent_) RemoveFreeNotification(popupComponent_);
}

// Unlike SetImages, this tells no observer, as the component is only remembered and is not part of
// the items.
void TPopupMenu::SetPopupComponent(TComponent* Value) {
    if (popupComponent_ == Value) return;
    if (popupComponent_) RemoveFreeNotification(popupComponent_);
    popupComponent_ = nullptr; // kept only once the notification is, so that no reference outlives its component
    if (Value) FreeNotification(Value);
    popupComponent_ = Value;
}

void TPopupMenu::DoPopup(TObject* Sender) {
    if (onPopup_) onPopup_(Sender);
}

void TPopupMenu::DoClose() {
    if (onClose_) onClose_(this);
}

// The inherited call deals with the image list; the popup component merely has to be forgotten,
// without an update of the items.
void TPopupMenu::Notification(TComponent* AComponent, TOperation Operation) {
    TMenu::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == popupComponent_) popupComponent_ = nullptr;
}

} // namespace vb
