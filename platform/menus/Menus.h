#pragma once
// Menu items and menus: TMenuItem, TMenu, TMainMenu and TPopupMenu.
//
// A menu owns one root item (Items) whose children are the menu's first level. Items form a tree
// through Parent and Items[i]; component ownership (Owner) is separate, as in any component
// framework: items read from a form file are owned by the form and parented by the menu.
//
// Every change of an item reaches its menu as one MenuChanged(Sender, Source, Rebuild) call:
// - items inserted into or deleted from the root, and a rebuild of the root's item handles
//   (before a popup opens): Source is nil;
// - items inserted into or deleted from a deeper item: Source is that item;
// - a change of an item's caption, visibility, enabled state, break, image, bitmap, shortcut,
//   check, radio group or default flag: Source is that item.
// Sender is the item whose state changed (the root for changes of the first level), and the menu
// itself for the rebuild of its root.
// The inherited MenuChanged fires OnChange, except while the menu is loading or being destroyed.
//
// Besides, a menu tells its observers (TMenuObserver) of every change; the menu system of a
// desktop observes the menus it shows.
//
// Painting and measuring (the owner-draw protocol) and menu windows live in MenuPainter.h and
// MenuSystem.h; this header is the data model. TPopupMenu's Popup, CloseMenu, IsOpen and
// WindowHandle are the menu system's (MenuSystem.cpp).
//
// Errors: the menus are our own C++ API and raise exceptions, never fail silently:
// EMenuError for a wrong item operation (an index out of range, a nil item, an item inserted
// twice or into a menu's root), EListError for an image index out of range, EInvalidOperation for
// an absurd value (an image list's size, an action that is none) and for showing a menu without a
// desktop, EOutOfResources when a menu window cannot be made. What a handler raises passes through
// unchanged. The window calls below return failure Win32-style and are checked where they matter.
#include "platform/core/Closure.h"
#include "platform/core/Flags.h"
#include "platform/core/Object.h"
#include "platform/gdi/Handles.h"
#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vb {

class TBitmap;
class TCanvas;
class TCustomImageList;
class TMenu;
class TMenuItem;

enum class TMenuBreak { mbNone, mbBreak, mbBarBreak };
using enum TMenuBreak;

// maParent (items only) takes the flag from the parent item, and the root from its menu.
enum class TMenuAutoFlag { maAutomatic, maManual, maParent };
using enum TMenuAutoFlag;
using TMenuItemAutoFlag = TMenuAutoFlag;

enum class TBiDiMode { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };
using enum TBiDiMode;

// The state of an item as the painter and the item handlers see it.
enum class TOwnerDrawStateFlag : std::uint32_t {
    odSelected = 1u << 0,
    odGrayed = 1u << 1,
    odDisabled = 1u << 2,
    odChecked = 1u << 3,
    odFocused = 1u << 4,
    odDefault = 1u << 5,
    odHotLight = 1u << 6,
    odInactive = 1u << 7,
    odNoAccel = 1u << 8,
    odNoFocusRect = 1u << 9,
    odReserved1 = 1u << 10,
    odReserved2 = 1u << 11,
    odComboBoxEdit = 1u << 12,
};
using enum TOwnerDrawStateFlag;

using TOwnerDrawState = TFlags<TOwnerDrawStateFlag>;

// Shortcuts: a virtual key code in the low byte plus modifier bits.
using TShortCut = std::uint16_t;
constexpr TShortCut scNone = 0;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;

// The mouse buttons held, and ssDouble for the second press of a double-click, come with mouse
// events; shortcuts use only the first three.
enum class TShiftStateFlag : std::uint8_t { ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32, ssDouble = 64 };
using TShiftState = std::uint8_t; // bits of TShiftStateFlag
constexpr TShiftState ShiftBit(TShiftStateFlag F) { return static_cast<TShiftState>(F); }

TShortCut ShortCut(std::uint16_t Key, TShiftState Shift);
void ShortCutToKey(TShortCut Value, std::uint16_t& Key, TShiftState& Shift);
// "Ctrl+X", "Alt+F4", "F3", "Shift+Ctrl+Del"; "" for scNone or a key without a name.
std::string ShortCutToText(TShortCut Value);
// The inverse of ShortCutToText, case-insensitive; scNone for text it does not understand.
TShortCut TextToShortCut(std::string_view Text);

// The caption without its & mnemonics ("&&" stays one literal "&").
std::string StripHotkey(std::string_view Caption);
// The upper-case mnemonic character of a caption (the character after a single &), or 0.
char GetHotkey(std::string_view Caption);

using TMenuMeasureItemEvent = TMethod<void(TObject* Sender, TCanvas* ACanvas, int& Width, int& Height)>;
using TAdvancedMenuDrawItemEvent = TMethod<void(TObject* Sender, TCanvas* ACanvas, TRect ARect, TOwnerDrawState State)>;
using TMenuDrawItemEvent = TMethod<void(TObject* Sender, TCanvas* ACanvas, TRect ARect, bool Selected)>;
using TMenuChangeEvent = TMethod<void(TObject* Sender, TMenuItem* Source, bool Rebuild)>;

// The caption that makes an item a separator.
inline constexpr std::string_view cLineCaption = "-";

// What an item linked to an action (the forms layer's TAction) asks of it: the action gives
// the item its caption, shortcut, enabled and checked state, visibility, hint and image index
// when linked and whenever they change, runs in place of OnClick when the item has none, and
// updates itself before the item's menu opens.
class IMenuItemAction {
public:
    virtual void LinkItem(TMenuItem* Item) = 0;
    virtual void UnlinkItem(TMenuItem* Item) = 0;
    // True when the action ran (it has an OnExecute).
    virtual bool ExecuteFor(TMenuItem* Item) = 0;
    virtual void UpdateFor(TMenuItem* Item) = 0;

protected:
    ~IMenuItemAction() = default;
};

// Told of the changes of a menu it observes (TMenu::AddObserver). Calls arrive while the model is
// whole: the item that leaves still has its parent and sub-items, the menu that goes its items.
class TMenuObserver {
public:
    // Something about the menu's items changed (any notification of the model): measures and
    // layouts of its items are stale.
    virtual void MenuItemsChanged(TMenu* Menu) = 0;
    // Item and its sub-items leave Menu's tree: removed from their parent, or being destroyed.
    virtual void MenuItemLeaving(TMenu* Menu, TMenuItem* Item) = 0;
    // Menu is being destroyed; the observer is forgotten.
    virtual void MenuDestroying(TMenu* Menu) = 0;

protected:
    ~TMenuObserver() = default;
};

class TMenuItem : public TComponent {
    VB_CLASS(TMenuItem, TComponent)
public:
    explicit TMenuItem(TComponent* AOwner);
    // Leaves the parent, then frees the sub-items.
    ~TMenuItem() override;

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& Value);
    const std::string& Hint() const { return hint_; }
    void SetHint(const std::string& Value) { hint_ = Value; }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool Value);
    bool Visible() const { return visible_; }
    void SetVisible(bool Value);
    // Checking a radio item unchecks the other radio items of its group among its siblings.
    bool Checked() const { return checked_; }
    void SetChecked(bool Value);
    bool AutoCheck() const { return autoCheck_; }
    void SetAutoCheck(bool Value) { autoCheck_ = Value; }
    bool RadioItem() const { return radioItem_; }
    void SetRadioItem(bool Value);
    std::uint8_t GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(std::uint8_t Value);
    bool Default() const { return default_; }
    void SetDefault(bool Value);
    TMenuBreak Break() const { return break_; }
    void SetBreak(TMenuBreak Value);
    TShortCut ShortCut() const { return shortCut_; }
    void SetShortCut(TShortCut Value);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int Value);
    // Created empty on first read and kept. Setting it copies the picture (Assign).
    TBitmap* Bitmap();
    void SetBitmap(TBitmap* Value);
    // True when the item has a bitmap with pixels; reading it creates nothing.
    bool HasBitmap() const;
    TCustomImageList* SubMenuImages() const { return subMenuImages_; }
    void SetSubMenuImages(TCustomImageList* Value);
    TMenuAutoFlag AutoLineReduction() const { return autoLineReduction_; }
    void SetAutoLineReduction(TMenuAutoFlag Value);
    TMenuAutoFlag AutoHotkeys() const { return autoHotkeys_; }
    void SetAutoHotkeys(TMenuAutoFlag Value);

    // The tree.
    int Count() const { return static_cast<int>(items_.size()); }
    // Raises EMenuError for an index out of range.
    TMenuItem* Items(int Index) const;
    TMenuItem* Parent() const { return parent_; }
    // The index among the parent's items, -1 without a parent. Setting it moves the item.
    int MenuIndex() const;
    void SetMenuIndex(int Value);
    int IndexOf(const TMenuItem* Item) const;
    // The index of the first visible item among the items whose Break is not mbNone, -1 when
    // there is none. Kept until an item is added, removed, moved, shown, hidden or given another
    // Break, so the column tests of a long menu do not rescan the items before each one.
    int FirstVisibleBreak() const;
    // Add and Insert take an item without a parent; EMenuError for an item that already has one,
    // for this item itself or one of its ancestors, and for an index out of range.
    void Add(TMenuItem* Item);
    void Add(std::initializer_list<TMenuItem*> AItems);
    void Insert(int Index, TMenuItem* Item);
    // Detaches the item without freeing it.
    void Delete(int Index);
    void Remove(TMenuItem* Item);
    // Frees every sub-item.
    void Clear();
    // Building menus in code (MenuBuilder.cpp). Each call appends a new item to this item's
    // sub-items and returns it. The new item is owned by the component that owns the menu (by this
    // item's owner when it is in no menu), as items read from a form file are. ShortCut is a text
    // as ShortCutToText writes it ("Ctrl+C"); a text it does not know raises EMenuError.
    TMenuItem* AddItem(const std::string& ACaption, std::string_view AShortCut = {}, int AImageIndex = -1,
                       TNotifyEvent AOnClick = nullptr);
    TMenuItem* AddItem(const std::string& ACaption, TNotifyEvent AOnClick);
    // A separator; ACaption becomes its Hint, which caption separators show in their band.
    TMenuItem* AddSeparator(const std::string& ACaption = {});
    // An item whose own sub-items make a submenu: add them to the item returned.
    TMenuItem* AddSubmenu(const std::string& ACaption, int AImageIndex = -1);
    // The first direct sub-item whose caption, mnemonics stripped, equals ACaption (case-insensitive).
    TMenuItem* Find(std::string_view ACaption) const;

    bool IsLine() const { return caption_ == cLineCaption; }
    // The menu at the top of the item's tree, or nil.
    TMenu* GetParentMenu() const;
    // The menu for an item directly under a menu's Items, the parent item for a deeper item, nil
    // without a parent.
    TComponent* GetParentComponent() const override;
    bool HasParent() const override { return true; }
    // Attaches the item under a menu's Items (AParent a TMenu) or under an item; EMenuError otherwise.
    void SetParentComponent(TComponent* AParent);
    // The image list that serves this item: the nearest SubMenuImages of its parents, else the
    // menu's Images; nil when there is none.
    TCustomImageList* GetImageList() const;
    // The flags as they apply here, maParent resolved through the parents and the menu.
    TMenuAutoFlag GetAutoLineReduction() const;
    TMenuAutoFlag GetAutoHotkeys() const;

    // Events.
    const TNotifyEvent& OnClick() const { return onClick_; }
    void SetOnClick(TNotifyEvent Value) { onClick_ = std::move(Value); }
    const TMenuMeasureItemEvent& OnMeasureItem() const { return onMeasureItem_; }
    void SetOnMeasureItem(TMenuMeasureItemEvent Value) { onMeasureItem_ = std::move(Value); }
    const TAdvancedMenuDrawItemEvent& OnAdvancedDrawItem() const { return onAdvancedDrawItem_; }
    void SetOnAdvancedDrawItem(TAdvancedMenuDrawItemEvent Value) { onAdvancedDrawItem_ = std::move(Value); }
    const TMenuDrawItemEvent& OnDrawItem() const { return onDrawItem_; }
    void SetOnDrawItem(TMenuDrawItemEvent Value) { onDrawItem_ = std::move(Value); }

    // Runs the item's command: toggles Checked for AutoCheck items, then fires OnClick, or runs
    // the linked action when there is no OnClick. An item with sub-items first lets their
    // actions update, as its submenu is about to open.
    virtual void Click();

    // The action the item is linked to (a component that is an IMenuItemAction), or nil. Raises
    // EInvalidOperation for a component that is no action.
    TComponent* Action() const { return action_; }
    void SetAction(TComponent* Value);
    // Lets the linked action update (its OnUpdate); InitiateActions does it for the sub-items.
    void InitiateAction();
    void InitiateActions();
    // Hands the item and its sub-items to the menu again. For the root of a menu this notifies
    // the menu with Source nil.
    void RebuildHandle();

    // The menu whose root this item is, or nil for every other item.
    TMenu* RootOfMenu() const { return rootOf_; }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    // Notifies the menu of a change of this item (Source = this item; nil for a menu's root).
    void MenuChanged(bool Rebuild);

private:
    friend class TMenu;
    void attach(int Index, TMenuItem* Item);
    void detach(int Index);
    void changed(TObject* Sender, TMenuItem* Source, bool Rebuild);
    void turnSiblingsOff();

    // In the order the walks over a long menu read them (showing, measuring, laying out,
    // reporting), so that each walk reads as few cache lines of an item as it can.
    TMenuItem* parent_ = nullptr;
    bool visible_ = true;
    bool enabled_ = true;
    bool checked_ = false;
    bool default_ = false;
    bool radioItem_ = false;
    bool autoCheck_ = false;
    std::uint8_t groupIndex_ = 0;
    TMenuBreak break_ = mbNone;
    TShortCut shortCut_ = scNone;
    int imageIndex_ = -1;
    static constexpr int kBreakUnknown = -2;
    mutable int firstVisibleBreak_ = kBreakUnknown;
    void forgetBreaks() { firstVisibleBreak_ = kBreakUnknown; }
    std::string caption_;
    std::vector<TMenuItem*> items_;
    TComponent* action_ = nullptr;
    TMenuMeasureItemEvent onMeasureItem_;
    TAdvancedMenuDrawItemEvent onAdvancedDrawItem_;
    std::string hint_;
    TNotifyEvent onClick_;
    TMenuDrawItemEvent onDrawItem_;
    std::shared_ptr<TBitmap> bitmap_; // shared_ptr: destroyable where TBitmap is incomplete
    TCustomImageList* subMenuImages_ = nullptr;
    IMenuItemAction* actionLink_ = nullptr;
    TMenu* rootOf_ = nullptr;
    TMenuAutoFlag autoLineReduction_ = maParent;
    TMenuAutoFlag autoHotkeys_ = maParent;
};

class TMenu : public TComponent {
    VB_CLASS(TMenu, TComponent)
public:
    explicit TMenu(TComponent* AOwner);
    ~TMenu() override;

    // The root item, created and owned by the menu (its Owner is the menu).
    TMenuItem* Items() const { return items_; }
    TCustomImageList* Images() const { return images_; }
    void SetImages(TCustomImageList* Value);
    bool OwnerDraw() const { return ownerDraw_; }
    void SetOwnerDraw(bool Value);
    // maAutomatic or maManual; maParent is taken as maAutomatic.
    TMenuAutoFlag AutoHotkeys() const { return autoHotkeys_; }
    void SetAutoHotkeys(TMenuAutoFlag Value);
    TMenuAutoFlag AutoLineReduction() const { return autoLineReduction_; }
    void SetAutoLineReduction(TMenuAutoFlag Value);
    TBiDiMode BiDiMode() const { return biDiMode_; }
    void SetBiDiMode(TBiDiMode Value);
    bool ParentBiDiMode() const { return parentBiDiMode_; }
    void SetParentBiDiMode(bool Value) { parentBiDiMode_ = Value; }
    bool IsRightToLeft() const { return biDiMode_ != bdLeftToRight; }
    const TMenuChangeEvent& OnChange() const { return onChange_; }
    void SetOnChange(TMenuChangeEvent Value) { onChange_ = std::move(Value); }

    // The window that shows the menu: for a main menu the form whose menu bar shows it (0 while no
    // window does), for a popup menu the hidden window that owns popup menu windows.
    virtual HWND WindowHandle() const { return 0; }

    // The builder of TMenuItem on the menu's first level (Items()->AddItem ...).
    TMenuItem* AddItem(const std::string& ACaption, std::string_view AShortCut = {}, int AImageIndex = -1,
                       TNotifyEvent AOnClick = nullptr);
    TMenuItem* AddItem(const std::string& ACaption, TNotifyEvent AOnClick);
    TMenuItem* AddSeparator(const std::string& ACaption = {});
    TMenuItem* AddSubmenu(const std::string& ACaption, int AImageIndex = -1);

    // Makes the menu system measure and paint every item of the menu again.
    void UpdateItems();
    // Readies the menu's first showing (MenuPreparation.h): realises the fonts and renders the
    // glyphs of the items a first opening shows (a popup menu's first level, a main menu's
    // drop-downs) on a scratch bitmap. Changes nothing the menu shows and runs no item handler;
    // a menu that draws more than the standard look adds its own. The application calls it while
    // idle after the menu's form first shows.
    virtual void PrepareForShowing();
    // The desktop's colours or fonts changed (its owner form heard WM_SYSCOLORCHANGE or
    // WM_SETTINGCHANGE). Sizes measured in the old fonts are forgotten by the menu system on its
    // own; a menu that keeps pictures of its look (a buffer) drops them here. The inherited
    // version redraws a shown menu bar.
    virtual void SystemLookChanged();
    // Its form is scaled by M / D (a Scaled form read on a screen of another density): a menu
    // with sizes in pixels of its own scales them as the form's controls are. The inherited
    // version does nothing: items are measured at the screen's density anyway.
    virtual void ChangeScale(int M, int D);
    // The framework's change notification (see the top of this header). The inherited version
    // fires OnChange, except while the menu is loading or being destroyed.
    virtual void MenuChanged(TObject* Sender, TMenuItem* Source, bool Rebuild);

    // Runs the command of the enabled, visible item (at any depth) whose ShortCut matches, and
    // returns true; false when no item has it.
    bool IsShortCut(TShortCut AShortCut);
    // The first item (depth first) with this shortcut, or nil.
    TMenuItem* FindItemByShortCut(TShortCut AShortCut) const;

    // True while this menu or the component that owns it is being destroyed.
    bool IsDestroying() const;

    // Observers are told of every change until they are removed or the menu goes; adding one
    // twice keeps one.
    void AddObserver(TMenuObserver* Observer);
    void RemoveObserver(TMenuObserver* Observer);

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    friend class TMenuItem;
    void itemChanged(TObject* Sender, TMenuItem* Source, bool Rebuild);
    void itemLeaving(TMenuItem* Item);
    void tellChanged();

    std::vector<TMenuObserver*> observers_;
    TMenuItem* items_ = nullptr;
    TCustomImageList* images_ = nullptr;
    bool ownerDraw_ = false;
    TMenuAutoFlag autoHotkeys_ = maAutomatic;
    TMenuAutoFlag autoLineReduction_ = maAutomatic;
    TBiDiMode biDiMode_ = bdLeftToRight;
    bool parentBiDiMode_ = true;
    TMenuChangeEvent onChange_;
};

class TMainMenu : public TMenu {
    VB_CLASS(TMainMenu, TMenu)
public:
    explicit TMainMenu(TComponent* AOwner);
    ~TMainMenu() override;

    HWND WindowHandle() const override { return window_; }
    // Called by the form when its window starts or stops showing this menu (0).
    void SetWindowHandle(HWND Value) { window_ = Value; }

    bool AutoMerge() const { return autoMerge_; }
    void SetAutoMerge(bool Value) { autoMerge_ = Value; }

    // Item changes redraw the menu bar of the window that shows the menu.
    void MenuChanged(TObject* Sender, TMenuItem* Source, bool Rebuild) override;

private:
    HWND window_ = 0;
    bool autoMerge_ = false;
};

enum class TPopupAlignment { paLeft, paRight, paCenter };
using enum TPopupAlignment;
enum class TTrackButton { tbRightButton, tbLeftButton };
using enum TTrackButton;
// Animation flags are stored and kept; the headless menu windows open without animation.
enum class TMenuAnimationFlag : std::uint8_t {
    maLeftToRight = 1, maRightToLeft = 2, maTopToBottom = 4, maBottomToTop = 8, maNone = 16
};
using enum TMenuAnimationFlag;
using TMenuAnimation = std::uint8_t; // bits of TMenuAnimationFlag

class TPopupMenu : public TMenu {
    VB_CLASS(TPopupMenu, TMenu)
public:
    explicit TPopupMenu(TComponent* AOwner);
    ~TPopupMenu() override;

    TPopupAlignment Alignment() const { return alignment_; }
    void SetAlignment(TPopupAlignment Value) { alignment_ = Value; }
    bool AutoPopup() const { return autoPopup_; }
    void SetAutoPopup(bool Value) { autoPopup_ = Value; }
    TTrackButton TrackButton() const { return trackButton_; }
    void SetTrackButton(TTrackButton Value) { trackButton_ = Value; }
    TMenuAnimation MenuAnimation() const { return menuAnimation_; }
    void SetMenuAnimation(TMenuAnimation Value) { menuAnimation_ = Value; }
    // The control or form whose right click opened the menu (set by the automatic popup).
    TComponent* PopupComponent() const { return popupComponent_; }
    void SetPopupComponent(TComponent* Value);
    TPoint PopupPoint() const { return popupPoint_; }
    const TNotifyEvent& OnPopup() const { return onPopup_; }
    void SetOnPopup(TNotifyEvent Value) { onPopup_ = std::move(Value); }
    const TNotifyEvent& OnClose() const { return onClose_; }
    void SetOnClose(TNotifyEvent Value) { onClose_ = std::move(Value); }

    // Opens the menu at the screen point X, Y: fires OnPopup, rebuilds the item handles (which
    // calls MenuChanged with Source nil), then measures the items and shows the menu window,
    // shifted or flipped to stay on the screen. Returns at once: the desktop's message pump
    // drives the tracking. A menu that is open already is closed first.
    virtual void Popup(int X, int Y);
    // Where the desktop keeps menu pictures, paints the first level while the program is idle as
    // its first opening would show it, so that the opening maps it at once
    // (MenuSystem::PaintAhead); only a menu whose items run none of the program's handlers
    // (PaintsItemsItself) is painted. The application calls it after PrepareForShowing.
    virtual void PaintAhead();
    // No item of the first level runs a measure or draw handler of the program's.
    virtual bool PaintsItemsItself() const;
    // Opens the menu below Anchor (screen coordinates; above it where there is no room), as a
    // tool button's drop-down menu opens; Keyboard selects the first item.
    void PopupBelow(const TRect& Anchor, bool Keyboard = false);
    // Closes the menu if it is open (OnClose fires).
    void CloseMenu();
    bool IsOpen() const;

    // The hidden window that owns the popup menu windows.
    HWND WindowHandle() const override;

    // Fired by the menu system when the menu closes.
    virtual void DoClose();

protected:
    virtual void DoPopup(TObject* Sender);
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TPopupAlignment alignment_ = paLeft;
    bool autoPopup_ = true;
    TTrackButton trackButton_ = tbRightButton;
    TMenuAnimation menuAnimation_ = 0;
    TComponent* popupComponent_ = nullptr;
    TPoint popupPoint_{};
    TNotifyEvent onPopup_;
    TNotifyEvent onClose_;
};

} // namespace vb
