#pragma once
// TComboBox: a text box with a button that drops down a list of Items in a popup window below
// it (above, where the screen ends). With csDropDown the text is edited as in an edit box and may
// be anything; with csDropDownList it is always one of the items (or empty), and a press anywhere
// drops the list. ItemIndex is the chosen item (-1: none); choosing one sets Text.
//
// csSimple has no button: the edit box stands at the top and the list is always shown below it,
// filling the rest of the control's height (a click in it chooses, the wheel scrolls it, the
// arrows choose as in a closed box). csOwnerDrawFixed and csOwnerDrawVariable are drop-down lists
// whose items the program paints in OnDrawItem (on Canvas, given the item's index, rectangle and
// state: odSelected, odFocused, odComboBoxEdit for the box itself; without a handler the text is
// drawn); the fixed style's rows are ItemHeight high, the variable style asks OnMeasureItem for
// each item's height (starting from ItemHeight), once until the items, the font or ItemHeight
// change. The box's own part is an owner-drawn item of index ItemIndex (-1: nothing but the
// focus).
//
// The list shows DropDownCount items at once (with a scroll bar for more); the mouse over it
// marks an item, a click chooses it, a press outside closes it unchanged. Keys: Up, Down, Page Up,
// Page Down (and Home, End in a drop-down list) choose the previous or next item; Alt+Down,
// Alt+Up and F4 drop the list or close it; while it is down the arrows move the mark, Return
// chooses the marked item and Escape closes it. In a drop-down list a typed character chooses the
// next item starting with it.
//
// Events: a choice by the user raises OnClick, then OnSelect (or, without one, OnChange); each
// edit of the text raises OnChange; OnDropDown comes before the list shows (it may fill the items)
// and OnCloseUp after it closed. Setting ItemIndex or Text in code raises none of them.
#include "platform/forms/Control.h"
#include "platform/forms/ScrollBarParts.h"
#include "platform/forms/StringList.h"
#include "platform/menus/Menus.h"

#include <memory>
#include <string>
#include <vector>

namespace vb {

struct LineEditing;

enum TComboBoxStyle : int { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

// An item to paint: Control's Canvas draws on the list (or the box) with the brush and font set
// for State; Rect is the item's rectangle there.
using TDrawItemEvent = TMethod<void(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState State)>;
// The height of item Index of a variable owner-drawn list; Height comes in as ItemHeight.
using TMeasureItemEvent = TMethod<void(TWinControl* Control, int Index, int& Height)>;

class TComboBox : public TCustomControl {
    VB_CLASS(TComboBox, TCustomControl)
public:
    explicit TComboBox(TComponent* AOwner);
    ~TComboBox() override;

    TStrings* Items() { return items_.get(); }
    void SetItems(TStrings* Value) { items_->Assign(Value); }
    TComboBoxStyle Style() const { return style_; }
    void SetStyle(TComboBoxStyle Value);
    int ItemIndex() const { return itemIndex_; }
    // Chooses an item (-1: none, and in a drop-down list an empty text) without events.
    void SetItemIndex(int Value);
    const std::string& Text() const;
    // Sets the text; in a drop-down list only the text of an item (or "") is taken.
    void SetText(const std::string& Value);
    int DropDownCount() const { return dropDownCount_; }
    void SetDropDownCount(int Value) { dropDownCount_ = std::max(1, Value); }
    // The height of an item in the list (from the font when 0).
    int ItemHeight();
    void SetItemHeight(int Value);
    bool Sorted() const { return sorted_; }
    void SetSorted(bool Value);
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int Value) { maxLength_ = std::max(0, Value); }
    int SelStart() const;
    int SelLength() const;
    std::string SelText() const;
    void SelectAll();

    bool DroppedDown() const { return list_ != nullptr; }
    // A csSimple box never drops down: its list is always shown.
    void SetDroppedDown(bool Value);
    // While the list is down: its window and the item the mouse or the arrows mark (-1: none).
    HWND ListHandle() const;
    int ListMark() const;
    // The first item the list shows.
    int ListTop() const;
    // An item's rectangle in the list window's client coordinates.
    TRect ListItemRect(int Index) const;
    // The button's rectangle (empty for csSimple) and the text's, client coordinates.
    TRect ButtonRect() const;
    TRect TextRect() const;
    // csSimple: the list below the edit box (its frame included), the rows' area inside it, the
    // first item it shows and an item's rectangle there, client coordinates. Empty (0) otherwise.
    TRect SimpleListRect() const;
    TRect SimpleRowsRect() const;
    int SimpleTop() const { return simpleTop_; }
    void SetSimpleTop(int Value);
    TRect SimpleItemRect(int Index);
    // The height of item Index in the list: OnMeasureItem's answer for csOwnerDrawVariable,
    // else ItemHeight.
    int ItemHeights(int Index);

    const TNotifyEvent& OnChange() const { return onChange_; }
    void SetOnChange(TNotifyEvent Value) { onChange_ = std::move(Value); }
    const TNotifyEvent& OnSelect() const { return onSelect_; }
    void SetOnSelect(TNotifyEvent Value) { onSelect_ = std::move(Value); }
    const TNotifyEvent& OnDropDown() const { return onDropDown_; }
    void SetOnDropDown(TNotifyEvent Value) { onDropDown_ = std::move(Value); }
    const TNotifyEvent& OnCloseUp() const { return onCloseUp_; }
    void SetOnCloseUp(TNotifyEvent Value) { onCloseUp_ = std::move(Value); }
    const TDrawItemEvent& OnDrawItem() const { return onDrawItem_; }
    void SetOnDrawItem(TDrawItemEvent Value);
    const TMeasureItemEvent& OnMeasureItem() const { return onMeasureItem_; }
    void SetOnMeasureItem(TMeasureItemEvent Value);

    // Whether the item height was read from a form file (it is written back then).
    bool ItemHeightStored() const { return itemHeightStored_ || style_ == csOwnerDrawFixed || style_ == csOwnerDrawVariable; }
    unsigned WantKeys() const override;
    void Loaded() override;

protected:
    void Paint() override;
    LRESULT WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) override;
    void KeyDown(UINT Key, std::uint8_t Shift) override;
    void KeyPress(char32_t Key) override;
    void DoEnter() override;
    void DoExit() override;
    void FontChanged() override;

private:
    class DropDownList;
    friend class DropDownList;
    bool editable() const { return style_ == csDropDown || style_ == csSimple; }
    bool ownerDrawn() const { return style_ == csOwnerDrawFixed || style_ == csOwnerDrawVariable; }
    // The rows of a list whose first row shows item Top at the top of Area.
    TRect rowRect(const TRect& Area, int Top, int Index);
    int rowAt(const TRect& Area, int Top, TPoint P);
    // The first item to show so that Index is in view, from Top.
    int topShowing(const TRect& Area, int Top, int Index);
    // The last first item: from it the last items fill Area.
    int lastTop(const TRect& Area);
    // Paints an item (-1: none) on DC: the program's OnDrawItem for the owner-drawn styles.
    void paintItem(HDC DC, int Index, const TRect& Rect, TOwnerDrawState State);
    void measuredChanged();
    int simpleEditHeight();
    ScrollRange simpleRange();
    ScrollBarLayout simpleBar();
    void paintSimpleList(HDC DC);
    void itemsChanged();
    void sortItems();
    // The user chose an item: the text follows and the events come.
    void choose(int Index);
    void textEdited();
    void closeUp(bool Choose);

    std::unique_ptr<TStrings> items_;
    TComboBoxStyle style_ = csDropDown;
    int itemIndex_ = -1;
    int readItemIndex_ = -1; // read before the items; taken once they are
    std::unique_ptr<LineEditing> editing_; // the text, its selection and caret
    LineEditing& edit_;
    int dropDownCount_ = 8;
    int itemHeight_ = 0;
    bool itemHeightStored_ = false;
    bool sorted_ = false;
    bool sorting_ = false;
    int maxLength_ = 0;
    int scroll_ = 0; // pixels of the text scrolled out at the left
    int simpleTop_ = 0;
    std::vector<int> heights_; // csOwnerDrawVariable: each item's measured height, while valid
    ScrollBarTracker simpleTracker_;
    bool buttonDown_ = false;
    bool dragging_ = false;
    std::unique_ptr<DropDownList> list_;
    std::unique_ptr<DropDownList> retired_; // closed, its window freed from the queue
    TNotifyEvent onChange_;
    TNotifyEvent onSelect_;
    TNotifyEvent onDropDown_;
    TNotifyEvent onCloseUp_;
    TDrawItemEvent onDrawItem_;
    TMeasureItemEvent onMeasureItem_;
};

} // namespace vb
