#pragma once
// TToolBar: a row of tool buttons along the top of a form. Each TToolButton (a control without
// a window whose parent is the bar) is ButtonWidth by ButtonHeight, left to right in the order
// of their places; a separator or divider is as wide as its Width (a divider draws an etched
// line), a drop-down button has an arrow part at its right. With ShowCaptions the buttons show
// their captions below their images and grow to the widest caption. A button shows image
// ImageIndex of the bar's Images.
//
// Flat bars draw a button's edge only while the pointer is over it or it is pressed; others
// always. A click runs the button: a tbsCheck button toggles Down (Grouped neighbours let only
// one be down, AllowAllUp lets all be up), a button with a MenuItem clicks it or, when the item
// has sub-items, drops them down below the button through the menu system, and a button with a
// DropdownMenu drops that menu down (a tbsDropDown button from its arrow part only; its other
// part clicks). The mouse press opens a menu at once, as menu users expect; the button stays
// pressed while it is open. Alt+mnemonic of a shown caption runs the button as a click does,
// and opens its menu with the first item selected.
//
// The buttons stand in rows: a button's Wrap ends its row, and with Wrapable (the default) a
// button that does not fit the bar's width starts a new one (a separator may stand past the end).
// Each row is as high as a button; with AutoSize the bar grows to its rows. Resizing the bar lays
// the rows out again.
//
// A tool bar is no tab stop unless TabStop is set; while it has the focus one button is hot (the
// first one that can be pressed when Tab brings the focus, else from the first key): Left and
// Right (round the ends), Home and End move it, Return and Space press it as a click does, Down opens its menu with the first
// item selected. While a button's menu is open, Left and Right at its first level go on to the
// menu of the next button that has one, as in a menu bar.
#include "platform/forms/Control.h"
#include "platform/menus/MenuSystem.h"

#include <vector>

namespace vb {

class TCustomImageList;
class TMenuItem;
class TPopupMenu;
class TToolBar;

enum TToolButtonStyle : int { tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider };

class TToolButton : public TGraphicControl {
    VB_CLASS(TToolButton, TGraphicControl)
public:
    explicit TToolButton(TComponent* AOwner);
    ~TToolButton() override;

    TToolBar* ToolBar() const;
    TToolButtonStyle Style() const { return style_; }
    void SetStyle(TToolButtonStyle Value);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int Value);
    bool Down() const { return down_; }
    // Setting Down on a grouped button lets the other buttons of its group up.
    void SetDown(bool Value);
    bool Grouped() const { return grouped_; }
    void SetGrouped(bool Value) { grouped_ = Value; }
    bool AllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(bool Value) { allowAllUp_ = Value; }
    // The menu item the button stands for: it takes the item's caption, hint, image and enabled state.
    TMenuItem* MenuItem() const { return menuItem_; }
    void SetMenuItem(TMenuItem* Value);
    TPopupMenu* DropdownMenu() const { return dropdownMenu_; }
    void SetDropdownMenu(TPopupMenu* Value);
    // The button ends its row.
    bool Wrap() const { return wrap_; }
    void SetWrap(bool Value);

    // Runs the button as the user's click does (OnClick, Down, the menu item).
    void Click() override;
    // Opens the button's menu below it; false when it has none. Keyboard selects the first item.
    bool OpenMenu(bool Keyboard);
    bool HasMenu() const;
    // The arrow part of a drop-down button, client coordinates; empty for other styles.
    TRect ArrowRect() const;
    // Whether the mouse holds the button pressed (or its menu is open); the pointer is over it.
    bool Pressed() const { return pressed_; }
    bool Hot() const { return hot_; }
    bool DialogChar(char32_t Key) override;
    void SetParent(TWinControl* AParent) override;

protected:
    void Paint() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void CaptionChanged() override;
    // The mouse: a press holds the button (or opens its menu), a release inside clicks it.
    void MouseDown(TMouseButton Button, std::uint8_t Shift, int X, int Y) override;
    void MouseMove(std::uint8_t Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, std::uint8_t Shift, int X, int Y) override;

private:
    friend class TToolBar;
    void changed();

    TToolButtonStyle style_ = tbsButton;
    int imageIndex_ = -1;
    bool down_ = false;
    bool grouped_ = false;
    bool allowAllUp_ = false;
    bool wrap_ = false;
    bool pressed_ = false;
    bool hot_ = false;
    TMenuItem* menuItem_ = nullptr;
    TPopupMenu* dropdownMenu_ = nullptr;
};

class TToolBar : public TCustomControl, private TMenuSystemObserver {
    VB_CLASS(TToolBar, TCustomControl)
public:
    explicit TToolBar(TComponent* AOwner);
    ~TToolBar() override;

    int ButtonCount() const { return static_cast<int>(buttons_.size()); }
    // Raises EListError outside 0 to ButtonCount - 1.
    TToolButton* Buttons(int Index) const;
    int ButtonWidth() const { return buttonWidth_; }
    void SetButtonWidth(int Value);
    int ButtonHeight() const { return buttonHeight_; }
    void SetButtonHeight(int Value);
    bool ShowCaptions() const { return showCaptions_; }
    void SetShowCaptions(bool Value);
    bool Flat() const { return flat_; }
    void SetFlat(bool Value);
    TCustomImageList* Images() const { return images_; }
    void SetImages(TCustomImageList* Value);
    bool Wrapable() const { return wrapable_; }
    void SetWrapable(bool Value);
    // The number of rows the buttons stand in.
    int RowCount() const { return rowCount_; }
    // The hot button (under the pointer, or the keys'), or nil.
    TToolButton* HotButton() const { return hot_; }
    // The button at a client point (separators included), or nil.
    TToolButton* ButtonAt(TPoint Client) const;
    // Lays the buttons out again (after any change of them or of the bar).
    void ArrangeButtons();
    void Loaded() override;
    bool DialogChar(char32_t Key) override;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    unsigned WantKeys() const override { return wkArrows | wkReturn; }

protected:
    LRESULT WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) override;
    void KeyDown(UINT Key, std::uint8_t Shift) override;
    void DoEnter() override;
    void DoExit() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void FontChanged() override;

private:
    friend class TToolButton;
    void insertButton(TToolButton* Button);
    void removeButton(TToolButton* Button);
    void setHot(TToolButton* Button);
    // Whether the keys may make a button hot: shown, enabled, no separator.
    static bool canBeHot(const TToolButton* Button);
    // The next button from From that can be hot, Step 1 or -1, round the ends; nil for none.
    TToolButton* nextHot(TToolButton* From, int Step) const;
    // Left or Right in an open menu of a button: the next button with a menu opens its own.
    void menuAcross(int Step);
    // The menu a press opened has closed: the button comes up again.
    void menuClosed();
    void MenuLevelOpened(int) override {}
    void MenuLevelClosing(int Level) override;
    void MenuSelectionChanged(int) override {}
    bool observing_ = false;

    std::vector<TToolButton*> buttons_;
    int buttonWidth_ = 23;
    int buttonHeight_ = 22;
    bool showCaptions_ = false;
    bool flat_ = true;
    bool wrapable_ = true;
    int rowCount_ = 1;
    TCustomImageList* images_ = nullptr;
    TToolButton* hot_ = nullptr;
    TToolButton* menuButton_ = nullptr; // whose menu is open
    bool arranging_ = false;
};

} // namespace vb
