#pragma once
// Group boxes and radio buttons: TGroupBox (an etched frame with a caption around its children),
// TRadioButton (one of a group of choices: checking it unchecks its siblings) and TRadioGroup (a
// group box that makes a radio button for each of its Items, in Columns).
//
// Keys: Space checks the focused radio button; the arrow keys move to the previous or next radio
// button among its siblings and check it, as the platform's radio groups do.
#include "platform/forms/StdCtrls.h"
#include "platform/forms/StringList.h"

#include <memory>
#include <vector>

namespace vb {

class TGroupBox : public TCustomControl {
    VB_CLASS(TGroupBox, TCustomControl)
public:
    explicit TGroupBox(TComponent* AOwner);
    ~TGroupBox() override;
    // Inside the frame, below the caption's line, less the padding.
    TRect AlignRect() const override;

protected:
    void Paint() override;
    void CaptionChanged() override { Invalidate(); }
    // The caption's line height in the control's font.
    int captionHeight() const;
};

class TRadioButton : public TButtonControl {
    VB_CLASS(TRadioButton, TButtonControl)
public:
    explicit TRadioButton(TComponent* AOwner);
    ~TRadioButton() override;
    bool Checked() const { return checked_; }
    // Checking unchecks the sibling radio buttons and raises OnClick (not while read from a file);
    // the checked button is the group's tab stop.
    void SetChecked(bool Value);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment Value);
    // The 12 x 12 circle and the caption's rectangle, client coordinates.
    TRect CircleRect() const;
    TRect CaptionRect();
    unsigned WantKeys() const override { return wkArrows; }

protected:
    void UserClick() override { SetChecked(true); }
    void KeyDown(UINT Key, std::uint8_t Shift) override;
    void Paint() override;

private:
    bool checked_ = false;
    TAlignment alignment_ = taRightJustify;
};

class TRadioGroup : public TGroupBox {
    VB_CLASS(TRadioGroup, TGroupBox)
public:
    explicit TRadioGroup(TComponent* AOwner);
    ~TRadioGroup() override;
    // The choices, stored as Items.Strings; a radio button is made for each.
    TStrings* Items() { return items_.get(); }
    void SetItems(TStrings* Value) { items_->Assign(Value); }
    // The checked choice, or -1; changing it by a click raises OnClick.
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int Value);
    int Columns() const { return columns_; }
    void SetColumns(int Value);
    // The radio button of each item, in order.
    const std::vector<TRadioButton*>& Buttons() const { return buttons_; }
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void Loaded() override;

protected:
    void FontChanged() override;

private:
    void buttonClick(TObject* Sender);
    void rebuild();
    void arrange();

    std::unique_ptr<TStrings> items_;
    std::vector<TRadioButton*> buttons_;
    int itemIndex_ = -1;
    int columns_ = 1;
    bool updating_ = false;
};

} // namespace vb
