/*
 * Implements a captioned frame, a radio button, and a frame that makes its radio buttons from a
 * list of strings. Checking a radio button unchecks the others in its parent and then clicks it;
 * in a radio group that click reaches buttonClick, which records the index and clicks the group.
 * The group keeps one button per item, in the same order, so one index serves both. While
 * updating_ is set, the group is checking buttons itself and ignores their clicks. The layout
 * rests on the font's line height and is redone when bounds, columns, items or font change.
 */
#include "platform/forms/GroupControls.h"

#include "platform/forms/Form.h"
#include "platform/forms/FormsObserver.h"
#include "platform/forms/private/FrameworkClasses.h"
#include "platform/forms/Properties.h"
#include "platform/forms/private/ControlPaint.h"
#include "platform/gdi/Canvas.h"
#include "platform/windows/Windows.h"

#include <algorithm>

namespace vb {

namespace {

// The height of a line of text in Font.
int lineHeight(TFont* AFont) {
    const HDC dc = GetDC(0);
    // Without a screen DC nothing can be measured, and a fixed height stands in, so callers always
    // get a positive number.
    if (!dc) return 13;
    const HGDIOBJ old = SelectObject(dc, AFont->Handle());
    TRect measure{0, 0, 0, 0};
    // DT_CALCRECT only fills in the rectangle and draws nothing. One digit is enough, as the
    // height of a single line comes from the font and not from the text.
    DrawTextA(dc, "0", 1, &measure, DT_SINGLELINE | DT_CALCRECT);
    // The old font goes back in before the DC is released, so the DC does not keep the control's
    // font selected.
    SelectObject(dc, old);
    ReleaseDC(0, dc);
    return std::max(1, measure.Height());
}

} // namespace

// ---- TGroupBox -----------------------------------------------------------------------------------

TGroupBox::TGroupBox(TComponent* AOwner) : TCustomControl(AOwner) {
    SetParentColor(true);
    // While this constructor runs the object is not yet a TRadioGroup, so that class's SetBounds
    // is not called before its members exist.
    SetBounds(0, 0, 185, 105);
}
TGroupBox::~TGroupBox() { Destroying(); }

// The cast is there because Font() cannot be called on a const object; the font is only measured.
int TGroupBox::captionHeight() const { return lineHeight(const_cast<TGroupBox*>(this)->Font()); }

// The room for aligned children: below the caption and 2 pixels in from the other sides. With a
// base area of 0, 0, 185, 105 and a caption 13 high it is 2, 13, 183, 103. In a tiny box the right
// and bottom edges stop at the left and top ones, so the size never turns negative.
TRect TGroupBox::AlignRect() const {
    TRect r = TCustomControl::AlignRect();
    r.Top += captionHeight();
    r.Left += 2;
    r.Right = std::max(r.Left, r.Right - 2);
    r.Bottom = std::max(r.Top, r.Bottom - 2);
    return r;
}

void TGroupBox::Paint() {
    TCanvas* canvas = Canvas();
    const TRect client = ClientRect();
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(Color());
    canvas->FillRect(client);
    const HDC dc = canvas->Handle();
    // The top of the frame runs through the middle of the caption: a height of 13 puts it at 6.
    const int half = captionHeight() / 2;
    // The etched frame: a shadow ring, and a light one a pixel inside and below it.
    const TRect outer{0, half, client.Right - 1, client.Bottom - 1};
    const TRect inner{1, half + 1, client.Right, client.Bottom};
    auto ring = [&](const TRect& R, TColor AColor) {
        const COLORREF c = ColorToRGB(AColor);
        FillSolid(dc, {R.Left, R.Top, R.Right, R.Top + 1}, c);
        FillSolid(dc, {R.Left, R.Bottom - 1, R.Right, R.Bottom}, c);
        FillSolid(dc, {R.Left, R.Top, R.Left + 1, R.Bottom}, c);
        FillSolid(dc, {R.Right - 1, R.Top, R.Right, R.Bottom}, c);
    };
    // The light ring goes first because the rings cross in two pixels, near the top right and
    // bottom left corners, where the shadow must stay on top.
    ring(inner, clBtnHighlight);
    ring(outer, clBtnShadow);
    if (Caption().empty()) return;
    canvas->SetFont(Font());
    // Asked for again after SetFont, as the caption has to be measured and drawn in the control's
    // font.
    const HDC textDc = canvas->Handle();
    TRect text{8, 0, client.Right - 8, captionHeight()};
    DrawTextA(textDc, Caption().c_str(), static_cast<int>(Caption().size()), &text, DT_SINGLELINE | DT_CALCRECT);
    // One pixel more on both sides makes the gap in the frame a little wider than the text. A
    // caption 40 wide spans 8 to 48 and clears 7 to 49; a long one is cut so that the frame's
    // right corner stays. The drawing below takes the extra pixel off again.
    text = InflateRect(text, 1, 0);
    text.Right = std::min(text.Right, client.Right - 7);
    FillSolid(textDc, text, ColorToRGB(Color()));
    DrawControlText(textDc, Caption(), InflateRect(text, -1, 0), DT_SINGLELINE | DT_LEFT, IsEnabled(),
                    ColorToRGB(Font()->Color()));
}

// ---- TRadioButton --------------------------------------------------------------------------------

TRadioButton::TRadioButton(TComponent* AOwner) : TButtonControl(AOwner) {
    SetParentColor(true);
    // SetChecked keeps the tab stop equal to the check state, so among siblings the Tab key stops
    // at the checked button.
    SetTabStop(false);
    SetBounds(0, 0, 113, 17);
}

TRadioButton::~TRadioButton() { Destroying(); }

// The new state is stored before anything else is called, so a repeated call with the same value
// ends at the first test. A button being unchecked stops before the sibling loop; thus the
// SetChecked(false) calls go no deeper and cause no click.
void TRadioButton::SetChecked(bool Value) {
    if (checked_ == Value) return;
    checked_ = Value;
    SetTabStop(Value);
    Invalidate();
    NotifyControlChanged(this);
    if (!Value) return;
    if (TWinControl* parent = Parent())
        for (int i = 0; i < parent->ControlCount(); ++i)
            if (auto* sibling = As<TRadioButton>(parent->Controls(i)); sibling && sibling != this) sibling->SetChecked(false);
    // A check read from a form file is a stored state and not a user's choice, so it does not
    // click while loading.
    if (!ComponentState().Contains(csLoading)) Click();
}

void TRadioButton::SetAlignment(TAlignment Value) {
    if (alignment_ == Value) return;
    alignment_ = Value;
    Invalidate();
}

// A circle 12 pixels wide, centred in the height: 17 gives a top of (17 - 12) / 2 = 2. Only
// taRightJustify puts it at the left edge, with the caption to its right.
TRect TRadioButton::CircleRect() const {
    const int top = (Height() - 12) / 2;
    const int left = alignment_ == taRightJustify ? 0 : Width() - 12;
    return {left, top, left + 12, top + 12};
}

// The 17 pixels set aside are the 12 of the circle and a gap of 5. In a control of 113 x 17, a
// caption of 40 x 13 on the right gives 17, 2, 57, 15. Without a DC the whole area is returned; a
// caption too wide for it is cut to its width.
TRect TRadioButton::CaptionRect() {
    const TRect client = ClientRect();
    const TRect area = alignment_ == taRightJustify ? TRect{17, 0, client.Right, client.Bottom}
                                                    : TRect{0, 0, std::max(0, client.Right - 17), client.Bottom};
    const HDC dc = GetDC(0);
    if (!dc) return area;
    const HGDIOBJ old = SelectObject(dc, Font()->Handle());
    TRect measure = area;
    DrawTextA(dc, Caption().c_str(), static_cast<int>(Caption().size()), &measure, DT_SINGLELINE | DT_CALCRECT);
    SelectObject(dc, old);
    ReleaseDC(0, dc);
    const int width = std::min(measure.Width(), area.Width());
    const int top = (client.Height() - measure.Height()) / 2;
    const int left = alignment_ == taRightJustify ? area.Left : area.Right - width;
    return {left, top, left + width, top + measure.Height()};
}

void TRadioButton::KeyDown(UINT Key, std::uint8_t Shift) {
    if (Key == VK_LEFT || Key == VK_UP || Key == VK_RIGHT || Key == VK_DOWN) {
        TWinControl* parent = Parent();
        if (!parent) return;
        // The radio buttons among the siblings, in tab order, wrapping round.
        std::vector<TRadioButton*> group;
        // Takes only buttons that can have the focus, so the arrows pass over disabled or hidden
        // ones.
        for (TWinControl* c : parent->TabList())
            if (auto* radio = As<TRadioButton>(c); radio && radio->CanFocus()) group.push_back(radio);
        const auto at = std::find(group.begin(), group.end(), this);
        if (group.size() < 2 || at == group.end()) return;
        const int n = static_cast<int>(group.size());
        const int step = Key == VK_RIGHT || Key == VK_DOWN ? 1 : -1;
        // Adding n keeps the left operand of % from being negative: going left from the first of
        // three gives (0 - 1 + 3) % 3 = 2, the last.
        TRadioButton* next = group[static_cast<std::size_t>(((at - group.begin()) + step + n) % n)];
        // The focus moves first, because SetChecked clicks. If the click handler sends the focus
        // elsewhere, it stays there.
        next->SetFocus();
        next->SetChecked(true);
        return;
    }
    TButtonControl::KeyDown(Key, Shift);
}

void TRadioButton::Paint() {
    TCanvas* canvas = Canvas();
    const TRect client = ClientRect();
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(Color());
    canvas->FillRect(client);
    const TRect circle = CircleRect();
    // A sunken circle: shadow at the top left, light at the bottom right, the window colour
    // inside (the face while pressed or disabled), and the dot while checked.
    canvas->Pen()->SetWidth(1);
    canvas->Pen()->SetColor(clBtnHighlight);
    canvas->Brush()->SetColor(clBtnHighlight);
    canvas->Ellipse(circle);
    canvas->Pen()->SetColor(clBtnShadow);
    canvas->Brush()->SetColor(clBtnShadow);
    canvas->Ellipse(circle.Left, circle.Top, circle.Right - 1, circle.Bottom - 1);
    const bool face = Pressed() || !IsEnabled();
    canvas->Pen()->SetColor(face ? clBtnFace : clWindow);
    canvas->Brush()->SetColor(face ? clBtnFace : clWindow);
    canvas->Ellipse(circle.Left + 1, circle.Top + 1, circle.Right - 1, circle.Bottom - 1);
    if (checked_) {
        const TColor dot = IsEnabled() ? clWindowText : clBtnShadow;
        canvas->Pen()->SetColor(dot);
        canvas->Brush()->SetColor(dot);
        canvas->Ellipse(circle.Left + 4, circle.Top + 4, circle.Right - 4, circle.Bottom - 4);
    }
    canvas->SetFont(Font());
    // With a clear brush the caption is drawn without a filled box behind it.
    canvas->Brush()->SetStyle(bsClear);
    DrawCheckCaption(canvas->Handle(), Caption(), CaptionRect(), client, alignment_ == taRightJustify, IsEnabled(),
                     Focused(), ColorToRGB(Font()->Color()));
}

// ---- TRadioGroup ---------------------------------------------------------------------------------

TRadioGroup::TRadioGroup(TComponent* AOwner) : TGroupBox(AOwner), items_(std::make_unique<TStrings>()) {
    // Any change to the strings brings the buttons into line, so other code changes Items and
    // never the buttons.
    items_->OnChange = [this] { rebuild(); };
}

TRadioGroup::~TRadioGroup() {
    Destroying();
    for (TRadioButton* b : buttons_) delete b;
    buttons_.clear();
}

void TRadioGroup::SetItemIndex(int Value) {
    // While read, the items may come after the index.
    if (ComponentState().Contains(csLoading)) {
        itemIndex_ = std::max(-1, Value);
        return;
    }
    // An index with no button means no selection: with three buttons, 3 and -2 both become -1.
    if (Value < -1 || Value >= static_cast<int>(buttons_.size())) Value = -1;
    itemIndex_ = Value;
    // Checking a button clicks it, and buttonClick would pass that on as the user's click. The
    // flag holds this back, and Done clears it even if a handler throws.
    updating_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{updating_};
    for (std::size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->SetChecked(static_cast<int>(i) == Value);
}

void TRadioGroup::SetColumns(int Value) {
    // Keeps the column count at 1 or more, as arrange divides by it.
    Value = std::clamp(Value, 1, 16);
    if (columns_ == Value) return;
    columns_ = Value;
    arrange();
}

void TRadioGroup::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    TGroupBox::SetBounds(ALeft, ATop, AWidth, AHeight);
    // After the base call, because arrange reads the new Width and Height.
    arrange();
}

void TRadioGroup::Loaded() {
    TGroupBox::Loaded();
    // Applies the index that was only noted while reading. The base call has to come first: with
    // csLoading still set, SetItemIndex would just note it again. An index of 5 with three items
    // ends as -1.
    const int index = itemIndex_;
    itemIndex_ = -1;
    SetItemIndex(index);
}

void TRadioGroup::FontChanged() {
    TGroupBox::FontChanged();
    arrange();
}

void TRadioGroup::buttonClick(TObject* Sender) {
    if (updating_) return;
    const auto at = std::find(buttons_.begin(), buttons_.end(), Sender);
    if (at == buttons_.end()) return;
    // The clicked button has already unchecked its siblings, so only the index is left to record.
    // It is set before Click, so a handler on the group reads the new ItemIndex.
    itemIndex_ = static_cast<int>(at - buttons_.begin());
    Click();
}

// Buttons belong to positions, not to texts: they are added and removed at the end and all
// captions are set again. Inserting a string at the front therefore leaves the check at the same
// index, now beside another text.
void TRadioGroup::rebuild() {
    const int count = items_->Count();
    while (static_cast<int>(buttons_.size()) > count) {
        delete buttons_.back();
        buttons_.pop_back();
    }
    while (static_cast<int>(buttons_.size()) < count) {
        // The buttons are the group's own: not stored, and gone with it.
        auto* b = new TRadioButton(this);
        b->SetOnClick(TNotifyEvent::Bind<&TRadioGroup::buttonClick>(this));
        b->SetParent(this);
        buttons_.push_back(b);
    }
    for (int i = 0; i < count; ++i) buttons_[static_cast<std::size_t>(i)]->SetCaption(items_->Strings(i));
    // While loading, an index beyond the items is kept, because more items may still come; Loaded
    // settles it.
    if (itemIndex_ >= count && !ComponentState().Contains(csLoading)) itemIndex_ = -1;
    arrange();
}

void TRadioGroup::arrange() {
    // With no buttons, rows would be 0 and the division of the height would fail.
    if (buttons_.empty()) return;
    const int count = static_cast<int>(buttons_.size());
    // Rounds up, and the buttons fill one column before the next. Five items in two columns make
    // (5 + 1) / 2 = 3 rows. In a group of 185 x 105 with a caption 13 high the buttons are 87 x
    // 29, and the last, index 4, sits at 1 * 87 + 8 = 95 and 1 * 29 + 14 = 43.
    const int rows = (count + columns_ - 1) / columns_;
    const int text = captionHeight();
    const int buttonWidth = std::max(0, (Width() - 10) / columns_);
    const int room = std::max(0, Height() - text - 5);
    const int buttonHeight = room / rows;
    // Pixels left over by the division are halved, so the rows sit centred in the room.
    const int top = text + 1 + (room % rows) / 2;
    for (int i = 0; i < count; ++i) {
        TRadioButton* b = buttons_[static_cast<std::size_t>(i)];
        b->SetBounds((i / rows) * buttonWidth + 8, (i % rows) * buttonHeight + top, buttonWidth, buttonHeight);
    }
}

// ---- Stored properties ---------------------------------------------------------------------------

void RegisterGroupControlClasses(TClassRegistry& R) {
    static const TEnumInfo alignment{"TAlignment", {"taLeftJustify", "taRightJustify", "taCenter"}};
    // Repeats what the constructor sets. The two must agree, or a value left out of the file would
    // read back differently.
    R.Register<TGroupBox, TCustomControl>().Redeclare("ParentColor").Default(true);
    R.Register<TRadioButton, TButtonControl>()
        .Redeclare("ParentColor").Default(true)
        .Redeclare("TabStop").Default(false)
        .Enumeration("Alignment", alignment, &TRadioButton::Alignment, &TRadioButton::SetAlignment).Default(taRightJustify)
        .WrittenBefore("TabOrder")
        .Boolean("Checked", &TRadioButton::Checked, &TRadioButton::SetChecked).Default(false)
        .WrittenBefore("TabOrder");
    // ItemIndex is declared before Items, so it can be read while there are no buttons yet;
    // SetItemIndex and Loaded allow for that. The range of Columns is the one SetColumns enforces.
    R.Register<TRadioGroup, TGroupBox>()
        .Integer("Columns", &TRadioGroup::Columns, &TRadioGroup::SetColumns).Default(1).Range(1, 16)
        .WrittenBefore("TabOrder")
        .Integer("ItemIndex", &TRadioGroup::ItemIndex, &TRadioGroup::SetItemIndex).Default(-1).Range(-1, 1 << 20)
        .WrittenBefore("TabOrder")
        .Object("Items", &TRadioGroup::Items, &TRadioGroup::SetItems)
        .WrittenBefore("TabOrder")
        // Its radio buttons are made from Items, not stored.
        .Children([](TComponent*, TComponent*, const TClassInfo::ChildProc&) {});
}

} // namespace vb
