// The two bar menu components, their interface, and the unit routines that find a component from
// an item and install the item handlers.
#include "components/Velbrant.h"

#include "platform/gdi/GraphicsObjects.h"
#include "platform/menus/MenuLayout.h"
#include "platform/menus/MenuPreparation.h"
#include "platform/windows/Desktop.h"
#include "platform/windows/Windows.h"

namespace vb {

// ---- What both components share -------------------------------------------------------------

template <class Menu>
TKvBarMenuBase<Menu>::TKvBarMenuBase(TComponent* AOwner) : Menu(AOwner) {
    // The measure and draw handlers installed on the items are called only for an owner-drawn
    // menu, so this has to be on before the menu is shown.
    this->SetOwnerDraw(true);
    FFlatMenu = false;
    FMenuAlpha = 255;
    FUseSystemFont = true;
    FBarProtected = std::make_unique<TKvBarProtected>(this);
    FBar = std::make_unique<TKvBar>(this);
    FSeparators = std::make_unique<TKvSeparators>(this);
    FMenuFont = std::make_unique<TFont>();
}

// Announces the destruction first and then releases the parts by hand, in this order, while the
// menu base class is still whole. Left to the members' own destructors, they would go in reverse
// order of declaration instead.
template <class Menu>
TKvBarMenuBase<Menu>::~TKvBarMenuBase() {
    this->Destroying();
    FBarProtected.reset();
    FBar.reset();
    FSeparators.reset();
    FMenuFont.reset();
}

// The menu keeps its own bar object and only assigns from Value, so the caller still owns what it
// passed in. SetSeparators and SetMenuFont work the same way.
template <class Menu>
void TKvBarMenuBase<Menu>::SetBar(TKvBar* Value) {
    FBar->Assign(Value);
}

template <class Menu>
void TKvBarMenuBase<Menu>::SetSeparators(TKvSeparators* Value) {
    FSeparators->Assign(Value);
}

template <class Menu>
void TKvBarMenuBase<Menu>::SetMenuFont(TFont* Value) {
    FMenuFont->Assign(Value);
}

template <class Menu>
void TKvBarMenuBase<Menu>::ChangeScale(int M, int D) {
    if (M <= 0 || D <= 0 || M == D) return;
    FBar->SetWidth(MulDiv(FBar->Width(), M, D));
    FBar->SetSpace(MulDiv(FBar->Space(), M, D));
    BarChanged(true, false);
}

template <class Menu>
void TKvBarMenuBase<Menu>::SystemLookChanged() {
    FBarProtected->FreeBuffer();
    Menu::SystemLookChanged();
}

template <class Menu>
void TKvBarMenuBase<Menu>::BarChanged(bool ResetBuffer, bool Rebuild) {
    DoBarChanged(this, ResetBuffer, Rebuild);
}

template <class Menu>
HRESULT TKvBarMenuBase<Menu>::QueryInterface(const TGUID& IID, void** Obj) {
    if (!Obj) return E_POINTER;
    // IVelbrantIntf derives from IUnknown, so one pointer answers both identifiers.
    if (IID == IID_IUnknown || IID == IVelbrantIntf::IID) {
        *Obj = static_cast<IVelbrantIntf*>(this);
        return S_OK;
    }
    *Obj = nullptr;
    // The out pointer has been cleared by now, so a caller that ignores the result finds null and
    // not a stale address.
    return E_NOINTERFACE;
}

template <class Menu>
void TKvBarMenuBase<Menu>::PrepareForShowing() {
    PrepareBarMenuForShowing(this);
}

// The template's member bodies are in this source file, so other units link against these two
// instantiations. A further menu base class would need its own line here.
template class TKvBarMenuBase<TPopupMenu>;
template class TKvBarMenuBase<TMainMenu>;

// ---- TKvCustomBarPopupMenu ------------------------------------------------------------------

TKvCustomBarPopupMenu::TKvCustomBarPopupMenu(TComponent* AOwner) : TKvBarMenuBase<TPopupMenu>(AOwner) {}

TKvCustomBarPopupMenu::~TKvCustomBarPopupMenu() = default;

// Measuring is switched on before the inherited Popup, because that call opens the menu and has
// its items measured.
void TKvCustomBarPopupMenu::Popup(int X, int Y) {
    FBarProtected->SetMeasuring(true);
    TKvBarMenuBase<TPopupMenu>::Popup(X, Y);
}

void TKvCustomBarPopupMenu::PaintAhead() {
    Desktop* desktop = Desktop::Current();
    if (!desktop || !desktop->KeepsPictures() || !PaintsItemsItself()) return;
    FBarProtected->SetMeasuring(true);
    TKvBarMenuBase<TPopupMenu>::PaintAhead();
}

bool TKvCustomBarPopupMenu::PaintsItemsItself() const {
    if (FOnBeforeDrawBar || FOnAdvancedBeforeDrawBar || FOnAfterDrawBar) return false;
    // Only the handlers' code is compared, which is the same whatever object they are bound to.
    auto* self = const_cast<TKvCustomBarPopupMenu*>(this);
    const auto measure = self->MeasureItemHandler().Code();
    const auto draw = self->AdvancedDrawItemHandler().Code();
    for (const TMenuItem* item : ShownMenuItems(Items())) {
        if (!ItemHasHandlers(item)) continue;
        if (item->OnDrawItem() || (item->OnMeasureItem() && item->OnMeasureItem().Code() != measure) ||
            (item->OnAdvancedDrawItem() && item->OnAdvancedDrawItem().Code() != draw))
            return false;
    }
    return true;
}

// A given Source gets handlers for itself alone; without one the change concerns the first level,
// and installFirstLevelChange works out what is new. Either way the handlers are in place before
// the inherited method passes the change on.
void TKvCustomBarPopupMenu::MenuChanged(TObject* Sender, TMenuItem* Source, bool Rebuild) {
    if (Source)
        InstallItemHandlers(this, Source, true, MeasureItemHandler(), AdvancedDrawItemHandler(), true);
    else
        installFirstLevelChange(Sender);
    // Only first-level items stand beside the bar (see ItemHasBar), so a change deeper in the tree
    // leaves the measurements and the buffer as they are.
    if (Source && IsPopupTopLevelItem(Source) && FBarProtected) {
        FBarProtected->SetMeasuring(true);
        FBarProtected->SetBufferValid(false);
    }
    TKvBarMenuBase<TPopupMenu>::MenuChanged(Sender, Source, Rebuild);
}

// Finds a newly added item by comparing the count and both end items with those remembered from
// the last call, which spares a walk over the whole menu for each insertion. Whatever it cannot
// explain this way, such as an insertion in the middle, ends in the full walk.
void TKvCustomBarPopupMenu::installFirstLevelChange(TObject* Sender) {
    TMenuItem* root = Items();
    if (ComponentState().Contains(csLoading)) {
        // A negative count makes the comparison below fail next time, which forces the full walk.
        FKnownCount = -1; // items read now get their handlers at the first opening
        return;
    }
    const int count = root->Count();
    TMenuItem* first = count > 0 ? root->Items(0) : nullptr;
    TMenuItem* last = count > 0 ? root->Items(count - 1) : nullptr;
    bool walked = false;
    if (Sender == root && FKnownCount >= 0) {
        // Every change of the first level arrives here one by one: an insertion adds one item,
        // at an end when it was appended or put in front.
        TMenuItem* added = nullptr;
        if (count == FKnownCount + 1) {
            // With A, B known and A, B, C now, the first item is unchanged and the last is new, so
            // C was appended. The test for a known count of 0 is needed because in an empty menu
            // the new item changes both ends.
            if (last != FKnownLast && (FKnownCount == 0 || first == FKnownFirst))
                added = last;
            else if (first != FKnownFirst && last == FKnownLast)
                added = first;
        }
        if (added) {
            // InstallItemHandlers with an item touches just that item, so its submenus need the
            // second call.
            InstallItemHandlers(this, added, false, MeasureItemHandler(), AdvancedDrawItemHandler(), true);
            InstallItemSubtreeHandlers(this, added, MeasureItemHandler(), AdvancedDrawItemHandler(), true);
            walked = true;
        } else if (count < FKnownCount || (count == FKnownCount && first == FKnownFirst && last == FKnownLast)) {
            walked = true; // items went, or moved: nothing new to install
        }
    }
    // Repeating the full walk does no harm: Installation::item skips items that already carry the
    // draw handler.
    if (!walked) InstallItemHandlers(this, nullptr, true, MeasureItemHandler(), AdvancedDrawItemHandler(), true);
    // Stored after every change outside loading, whichever branch ran, since the next comparison
    // relies on it. The two item pointers are only compared here and never followed, so they may
    // name items that are gone.
    FKnownCount = count;
    FKnownFirst = first;
    FKnownLast = last;
}

void TKvCustomBarPopupMenu::FreeDoubleBuffer() { FBarProtected->FreeBuffer(); }

// Bound through the custom class, so every instance of either leaf class shares one function.
TMenuMeasureItemEvent TKvCustomBarPopupMenu::MeasureItemHandler() {
    return TMenuMeasureItemEvent::Bind<&TKvCustomBarPopupMenu::DoMeasureItem, TKvCustomBarPopupMenu>(this);
}

TAdvancedMenuDrawItemEvent TKvCustomBarPopupMenu::AdvancedDrawItemHandler() {
    return TAdvancedMenuDrawItemEvent::Bind<&TKvCustomBarPopupMenu::DoAdvancedDrawItem, TKvCustomBarPopupMenu>(this);
}

// True for items directly under the root: they have a parent, and that parent has none. The root
// itself and items of submenus get no bar.
bool TKvCustomBarPopupMenu::ItemHasBar(const TMenuItem* Item) const {
    const TMenuItem* parent = Item ? Item->Parent() : nullptr;
    return FBar->Visible() && parent && !parent->Parent();
}

void TKvCustomBarPopupMenu::DoMeasureItem(TObject* Sender, TCanvas* ACanvas, int& Width, int& Height) {
    if (auto* item = As<TMenuItem>(Sender)) MeasureItemWithBar(item, ACanvas, Width, Height, ItemHasBar(item));
}

void TKvCustomBarPopupMenu::DoAdvancedDrawItem(TObject* Sender, TCanvas* ACanvas, TRect ARect,
                                               TOwnerDrawState State) {
    if (auto* item = As<TMenuItem>(Sender)) DrawItemWithBar(item, ACanvas, ARect, State, ItemHasBar(item));
}

// ---- TKvCustomBarMainMenu -------------------------------------------------------------------

TKvCustomBarMainMenu::TKvCustomBarMainMenu(TComponent* AOwner) : TKvBarMenuBase<TMainMenu>(AOwner) {
    // A change made inside the font object does not pass through SetMenuFont, so the menu listens
    // to the font itself.
    FMenuFont->OnChange = TNotifyEvent::Bind<&TKvCustomBarMainMenu::MenuFontChanged>(this);
}

TKvCustomBarMainMenu::~TKvCustomBarMainMenu() {
    // The font outlives this part of the object for a moment; it must not call back into it.
    if (FMenuFont) FMenuFont->OnChange = nullptr;
}

// The inherited method has to run first: it ends the loading state, and InstallItemHandlers
// returns without doing anything while csLoading is set.
void TKvCustomBarMainMenu::Loaded() {
    TKvBarMenuBase<TMainMenu>::Loaded();
    InstallItemHandlers(this, nullptr, true, MeasureItemHandler(), AdvancedDrawItemHandler(), true);
}

void TKvCustomBarMainMenu::MenuChanged(TObject* Sender, TMenuItem* Source, bool Rebuild) {
    installChange(Sender, Source);
    TKvBarMenuBase<TMainMenu>::MenuChanged(Sender, Source, Rebuild);
}

void TKvCustomBarMainMenu::installChange(TObject* Sender, TMenuItem* Source) {
    // A form file's items get theirs in Loaded, over the whole tree at once.
    if (ComponentState().Contains(csLoading) || IsDestroying()) return;
    const TMenuMeasureItemEvent measure = MeasureItemHandler();
    const TAdvancedMenuDrawItemEvent draw = AdvancedDrawItemHandler();
    TMenuItem* parent = Source ? Source : Items();
    if (Source) InstallItemHandlers(this, Source, false, measure, draw, true);
    // The menu's own rebuild, or a change whose item is not the parent that changed: the whole tree.
    if (Sender != parent) {
        if (!Source) InstallItemHandlers(this, nullptr, true, measure, draw, true);
        else InstallItemSubtreeHandlers(this, Source, measure, draw, true);
        return;
    }
    // One insertion brings one item, mostly at an end: that item gets them with its sub-items. An
    // item that has either handler already had its sub-items seen; later additions to them come
    // here with that item as Source. The middle is walked only when neither end was new.
    auto visit = [&](TMenuItem* item) {
        if (item->OnAdvancedDrawItem().Code() == draw.Code() || item->OnMeasureItem().Code() == measure.Code())
            return false;
        InstallItemHandlers(this, item, false, measure, draw, true);
        InstallItemSubtreeHandlers(this, item, measure, draw, true);
        return item->OnAdvancedDrawItem().Code() == draw.Code() || item->OnMeasureItem().Code() == measure.Code();
    };
    const int count = parent->Count();
    if (count == 0) return;
    bool found = visit(parent->Items(count - 1));
    if (count > 1) found = visit(parent->Items(0)) || found;
    if (!found)
        for (int i = 1; i + 1 < count; ++i) visit(parent->Items(i));
}

// Unlike the popup's version, this also updates the items after the buffer is gone.
void TKvCustomBarMainMenu::FreeDoubleBuffer() {
    FBarProtected->FreeBuffer();
    UpdateItems();
}

// Passing false twice keeps buffer and items, so DoBarChanged only redraws the window's menu bar.
// There is no test for an unchanged value, so setting the same one redraws as well.
void TKvCustomBarMainMenu::SetUseSystemFont(bool Value) {
    FUseSystemFont = Value;
    BarChanged(false, false);
}

void TKvCustomBarMainMenu::MenuFontChanged(TObject*) { BarChanged(false, false); }

TMenuMeasureItemEvent TKvCustomBarMainMenu::MeasureItemHandler() {
    return TMenuMeasureItemEvent::Bind<&TKvCustomBarMainMenu::DoMeasureItem, TKvCustomBarMainMenu>(this);
}

TAdvancedMenuDrawItemEvent TKvCustomBarMainMenu::AdvancedDrawItemHandler() {
    return TAdvancedMenuDrawItemEvent::Bind<&TKvCustomBarMainMenu::DoAdvancedDrawItem, TKvCustomBarMainMenu>(this);
}

// The bar belongs to one drop-down, that of the first visible top-level item. If File is hidden
// and Edit comes next, the items of Edit have it; hiding or showing a top-level item can therefore
// move the bar.
bool TKvCustomBarMainMenu::ItemHasBar(const TMenuItem* Item) const {
    return FBar->Visible() && IsInFirstVisibleMenu(this, Item);
}

void TKvCustomBarMainMenu::DoMeasureItem(TObject* Sender, TCanvas* ACanvas, int& Width, int& Height) {
    if (auto* item = As<TMenuItem>(Sender)) MeasureItemWithBar(item, ACanvas, Width, Height, ItemHasBar(item));
}

void TKvCustomBarMainMenu::DoAdvancedDrawItem(TObject* Sender, TCanvas* ACanvas, TRect ARect,
                                              TOwnerDrawState State) {
    if (auto* item = As<TMenuItem>(Sender)) DrawItemWithBar(item, ACanvas, ARect, State, ItemHasBar(item));
}

// ---- Lookups --------------------------------------------------------------------------------

TMenu* FindItemMenu(const TMenuItem* Item) {
    if (!Item) return nullptr;
    // A menu's root item is owned by its menu. A parentless item owned by anything else (a form
    // that read it, say) belongs to no menu.
    if (!Item->Parent()) return As<TMenu>(Item->Owner());
    return Item->GetParentMenu();
}

// Gives null for a menu that is neither of the two bar components, so callers have to test the
// result.
IVelbrantIntf* GetMenuIntf(TMenu* Menu) {
    if (auto* popup = As<TKvCustomBarPopupMenu>(Menu)) return popup;
    if (auto* mainMenu = As<TKvCustomBarMainMenu>(Menu)) return mainMenu;
    return nullptr;
}

IVelbrantIntf* GetItemIntf(const TMenuItem* Item) { return GetMenuIntf(FindItemMenu(Item)); }

TMenuItem* GetFirstVisibleItem(const TKvCustomBarMainMenu* Menu) {
    if (!Menu) return nullptr;
    TMenuItem* root = Menu->Items();
    for (int i = 0; i < root->Count(); ++i)
        if (TMenuItem* item = root->Items(i); item->Visible()) return item;
    return nullptr;
}

bool IsInFirstVisibleMenu(const TKvCustomBarMainMenu* Menu, const TMenuItem* Item) {
    if (!Item) return false;
    const TMenuItem* first = GetFirstVisibleItem(Menu);
    // Without the test of first, a root item in a menu with no visible items would match, null
    // parent against null. Only direct children count; items of nested submenus do not.
    return first && Item->Parent() == first;
}

// The parent component of a first-level item is the menu itself, while a deeper item reports its
// parent item. The class of that parent therefore tells the level and the kind of menu at once.
bool IsPopupTopLevelItem(const TMenuItem* Item) { return Item && Is<TPopupMenu>(Item->GetParentComponent()); }

bool IsMainMenuTopLevelItem(const TMenuItem* Item) { return Item && Is<TMainMenu>(Item->GetParentComponent()); }

bool IsAfterColumnBreak(const TMenuItem* Item) {
    const TMenuItem* parent = Item ? Item->Parent() : nullptr;
    if (!parent) return false;
    // The first visible break among the siblings decides: the item is at or after it or not.
    const int firstBreak = parent->FirstVisibleBreak();
    // With the first visible break at index 4, items 4 and 5 give true and item 3 gives false. A
    // negative index means there is no break, so no item is after one.
    return firstBreak >= 0 && firstBreak <= Item->MenuIndex();
}

// ---- Handler installation and bar changes ---------------------------------------------------

namespace {

struct Installation {
    TMenu* menu;
    const TMenuMeasureItemEvent& measure;
    const TAdvancedMenuDrawItemEvent& draw;
    bool keepUserHandlers;

    void item(TMenuItem* Item) const {
        // Only the function counts: a second run, or a sibling component's handler, changes nothing.
        if (Item->OnAdvancedDrawItem().Code() == draw.Code()) return;
        // Measuring and drawing are decided separately. An item with the user's own draw handler
        // but no measure handler still receives this measure handler and then keeps its drawing.
        // Without keepUserHandlers both are replaced.
        if (!Item->OnMeasureItem() || !keepUserHandlers) Item->SetOnMeasureItem(measure);
        if (keepUserHandlers && (Item->OnAdvancedDrawItem() || Item->OnDrawItem())) return;
        Item->SetOnAdvancedDrawItem(draw);
    }

    void children(const TMenuItem* Parent, bool Recursive) const {
        for (int i = 0; i < Parent->Count(); ++i) {
            TMenuItem* child = Parent->Items(i);
            item(child);
            if (Recursive && child->Count() > 0) children(child, Recursive);
        }
    }
};

} // namespace

// With an Item only that one is handled and Recursive has no effect; with null the walk starts
// below the menu's root, and Recursive decides whether it enters submenus.
void InstallItemHandlers(TMenu* Menu, TMenuItem* Item, bool Recursive, const TMenuMeasureItemEvent& MeasureHandler,
                         const TAdvancedMenuDrawItemEvent& DrawHandler, bool KeepUserHandlers) {
    // Nothing is installed while the menu is loading; the walk is not even begun.
    if (!Menu || Menu->ComponentState().Contains(csLoading)) return;
    const Installation install{Menu, MeasureHandler, DrawHandler, KeepUserHandlers};
    if (Item)
        install.item(Item);
    else
        install.children(Menu->Items(), Recursive);
}

void InstallItemSubtreeHandlers(TMenu* Menu, const TMenuItem* Parent, const TMenuMeasureItemEvent& MeasureHandler,
                                const TAdvancedMenuDrawItemEvent& DrawHandler, bool KeepUserHandlers) {
    if (!Menu || !Parent || Menu->ComponentState().Contains(csLoading)) return;
    Installation{Menu, MeasureHandler, DrawHandler, KeepUserHandlers}.children(Parent, true);
}

// Does as much as the flags ask for. ResetBuffer discards measurements and buffer and then updates
// the items, Rebuild only updates the items, and with neither set the menu bar is merely redrawn.
void DoBarChanged(IVelbrantIntf* Intf, bool ResetBuffer, bool Rebuild) {
    if (!Intf) return;
    if (ResetBuffer) {
        TKvBarProtected* state = Intf->GetBarProtected();
        state->SetMeasuring(true);
        state->SetBufferValid(false);
    }
    if (ResetBuffer || Rebuild) {
        Intf->UpdateItems();
        return;
    }
    // A popup menu has no menu bar, and a handle of 0 means the main menu has no window yet; in
    // both cases there is nothing to redraw.
    if (auto* mainMenu = As<TMainMenu>(Intf->GetMenu()); mainMenu && mainMenu->WindowHandle() != 0)
        DrawMenuBar(mainMenu->WindowHandle());
}

} // namespace vb
