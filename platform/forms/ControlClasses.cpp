// The stored properties of the standard controls (StdCtrls.h, ExtCtrls.h, Dialogs.h).
#include "platform/forms/Dialogs.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/private/FrameworkClasses.h"
#include "platform/forms/Picture.h"
#include "platform/forms/Properties.h"
#include "platform/forms/StdCtrls.h"

namespace vb {
namespace {

// Tells the class registry which properties of the standard controls, pictures, string lists and
// dialogs can be stored, each with its accessors and, where given, its default, range and place in
// the written order. Small functions hand out the name tables of the enumerations, and a pair of
// conversions turns modal results into identifiers and back. Two abstract layers, one for graphic
// and one for windowed controls, are set up first with the shared colour, font and tab settings.
// The concrete classes then build on them and redeclare only what differs.
const TEnumInfo& alignmentType() {
    // Built once, on the first call, and alive until the program ends, so callers may keep the
    // reference. The names carry no numbers: a value is tied to its name by position, and the
    // order must match the enumeration.
    static const TEnumInfo info{"TAlignment", {"taLeftJustify", "taRightJustify", "taCenter"}};
    return info;
}
const TEnumInfo& textLayoutType() {
    static const TEnumInfo info{"TTextLayout", {"tlTop", "tlCenter", "tlBottom"}};
    return info;
}
const TEnumInfo& bevelCutType() {
    static const TEnumInfo info{"TBevelCut", {"bvNone", "bvLowered", "bvRaised", "bvSpace"}};
    return info;
}
const TEnumInfo& checkBoxStateType() {
    static const TEnumInfo info{"TCheckBoxState", {"cbUnchecked", "cbChecked", "cbGrayed"}};
    return info;
}
const TEnumInfo& modalResultNames() {
    // A name put in the middle would renumber those after it, and stored identifiers would then
    // read back as other results.
    static const TEnumInfo info{"TModalResult", {"mrNone", "mrOk", "mrCancel", "mrAbort", "mrRetry", "mrIgnore",
                                                 "mrYes", "mrNo", "mrAll", "mrNoToAll", "mrYesToAll"}};
    return info;
}
// The lambdas capture nothing and reach the table through a call, which lets the map be constexpr
// although the table itself is built at run time.
constexpr TIdentMap kModalResultIdents{
    [](std::int64_t Value) -> std::optional<std::string> {
        const std::string_view name = modalResultNames().NameOf(Value);
        // ModalResult may go up to 10000 while the table has eleven names, so a value without a
        // name is normal and yields no identifier.
        if (name.empty()) return std::nullopt;
        return std::string(name);
    },
    [](std::string_view Ident) -> std::optional<std::int64_t> {
        if (auto v = modalResultNames().Find(Ident)) return *v;
        return std::nullopt;
    },
};

// Colour and font follow the parent unless the control has its own; only then are they stored.
template <class T>
void parentProperties(TClassBuilder<T>& B, bool ParentColor) {
    B.Redeclare("Color").Stored([](const TControl& C) { return !C.ParentColor(); });
    B.Redeclare("Font").Stored([](const TControl& C) { return !C.ParentFont(); });
    // The argument sets only the declared default, not the value of any control: true for graphic
    // controls, false for windowed ones.
    B.Boolean("ParentColor", &TControl::ParentColor, &TControl::SetParentColor).Default(ParentColor);
    B.Boolean("ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Default(true);
}

} // namespace

// A class registered here comes after its parent when that parent is registered here too, so keep
// that order when adding one. In a chain, calls such as Default, Range, Stored or NotStored
// qualify the property declared just before them; moving a line without its qualifiers hands them
// to another property.
void RegisterStandardControlClasses(TClassRegistry& R) {
    auto graphic = R.Register<TGraphicControl, TControl>();
    parentProperties(graphic, true);
    // SetDesignSize takes an empty list or exactly two numbers: {640, 480} is accepted, while a
    // list of three throws EInvalidOperation.
    auto custom = R.Register<TCustomControl, TWinControl>();
    parentProperties(custom, false);
    // Tab order has no default: every windowed control names its place.
    custom.Integer("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder).NoDefault().Range(-1, 100000)
        .Boolean("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(false)
        // The size the children's anchors were laid out for, after the explicit bounds.
        .IntegerList("DesignSize", &TWinControl::DesignSize, &TWinControl::SetDesignSize).Range(0, 16384).WrittenLast();

    R.Register<TLabel, TGraphicControl>()
        .Enumeration("Alignment", alignmentType(), &TLabel::Alignment, &TLabel::SetAlignment).Default(taLeftJustify)
        .Boolean("AutoSize", &TLabel::AutoSize, &TLabel::SetAutoSize).Default(true)
        .Reference<TWinControl>("FocusControl", &TLabel::FocusControl, &TLabel::SetFocusControl)
        .Enumeration("Layout", textLayoutType(), &TLabel::Layout, &TLabel::SetLayout).Default(tlTop)
        .Boolean("ShowAccelChar", &TLabel::ShowAccelChar, &TLabel::SetShowAccelChar).Default(true)
        .Boolean("Transparent", &TLabel::Transparent, &TLabel::SetTransparent).Default(false)
        .Boolean("WordWrap", &TLabel::WordWrap, &TLabel::SetWordWrap).Default(false);

    R.Register<TPicture, TPersistent>().Binary(
        "Data", [](const TPicture& P) { return P.Data(); },
        [](TPicture& P, const TBytes& Bytes) { P.SetData(Bytes); });
    // An image without a picture stores no Picture at all. The test dereferences Picture(), so it
    // relies on the image always having a picture object, even an empty one.
    R.Register<TImage, TGraphicControl>()
        .Boolean("AutoSize", &TImage::AutoSize, &TImage::SetAutoSize).Default(false)
        .Boolean("Center", &TImage::Center, &TImage::SetCenter).Default(false)
        .Object("Picture", &TImage::Picture, &TImage::SetPicture)
        .Stored([](TImage& I) { return !I.Picture()->Empty(); })
        .Boolean("Proportional", &TImage::Proportional, &TImage::SetProportional).Default(false)
        .Boolean("Stretch", &TImage::Stretch, &TImage::SetStretch).Default(false)
        .Boolean("Transparent", &TImage::Transparent, &TImage::SetTransparent).Default(false);

    // AutoSize is bound to the accessors of TWinControl, whose setter asks for a new layout; that
    // request returns early while the panel is still loading. TabStop keeps the false of
    // TCustomControl.
    R.Register<TPanel, TCustomControl>()
        .Redeclare("Color").Default(clBtnFace)
        .Enumeration("Alignment", alignmentType(), &TPanel::Alignment, &TPanel::SetAlignment).Default(taCenter)
        .Boolean("AutoSize", &TWinControl::AutoSize, &TWinControl::SetAutoSize).Default(false)
        .Enumeration("BevelInner", bevelCutType(), &TPanel::BevelInner, &TPanel::SetBevelInner).Default(bvNone)
        .Enumeration("BevelOuter", bevelCutType(), &TPanel::BevelOuter, &TPanel::SetBevelOuter).Default(bvRaised)
        .Integer("BevelWidth", &TPanel::BevelWidth, &TPanel::SetBevelWidth).Default(1).Range(1, 1000)
        .Integer("BorderWidth", &TPanel::BorderWidth, &TPanel::SetBorderWidth).Default(0).Range(0, 1000);

    // Holds what push buttons and check boxes share, so both take the button face colour and a tab
    // stop from here.
    R.Register<TButtonControl, TCustomControl>().Redeclare("Color").Default(clBtnFace).Redeclare("TabStop").Default(true);
    R.Register<TButton, TButtonControl>()
        .Boolean("Cancel", &TButton::Cancel, &TButton::SetCancel).Default(false)
        .Boolean("Default", &TButton::Default, &TButton::SetDefault).Default(false)
        .Integer("ModalResult", &TButton::ModalResult, &TButton::SetModalResult).Default(mrNone).Range(0, 10000)
        .Idents(kModalResultIdents);
    // Turns the ParentColor default back to true, against the false of the windowed controls.
    // Checked has two values and State three, so only State can tell cbGrayed from the others.
    R.Register<TCheckBox, TButtonControl>()
        .Redeclare("ParentColor").Default(true)
        .Enumeration("Alignment", alignmentType(), &TCheckBox::Alignment, &TCheckBox::SetAlignment)
        .Default(taRightJustify)
        .Boolean("AllowGrayed", &TCheckBox::AllowGrayed, &TCheckBox::SetAllowGrayed).Default(false)
        .Boolean("Checked", &TCheckBox::Checked, &TCheckBox::SetChecked).Default(false)
        .Enumeration("State", checkBoxStateType(), &TCheckBox::State, &TCheckBox::SetState).Default(cbUnchecked);

    // An edit stores its text as Text; a list box's lines are set by the program.
    // A list's lines, as Items.Strings of its owner.
    R.Register<TStrings, TPersistent>().StringList(
        "Strings", [](const TStrings& S) { return S.Lines(); }, [](TStrings& S, const std::vector<std::string>& V) { S.SetLines(V); });
    R.Register<TEdit, TCustomControl>()
        .Redeclare("Caption").NotStored()
        .Redeclare("Color").Default(clWindow)
        .Redeclare("TabStop").Default(true)
        .Integer("MaxLength", &TEdit::MaxLength, &TEdit::SetMaxLength).Default(0).Range(0, 1 << 30)
        .Boolean("ReadOnly", &TEdit::ReadOnly, &TEdit::SetReadOnly).Default(false)
        .String("Text", &TEdit::Text, &TEdit::SetText)
        .Event("OnChange", &TEdit::OnChange, &TEdit::SetOnChange);
    // TabOrder is inherited, so the selection modes and the items each ask to be written ahead of
    // it. ItemHeight is not stored but still has an accessor pair and a range.
    R.Register<TListBox, TCustomControl>()
        .Redeclare("Color").Default(clWindow)
        .Redeclare("TabStop").Default(true)
        .Boolean("ExtendedSelect", &TListBox::ExtendedSelect, &TListBox::SetExtendedSelect).Default(true)
        .WrittenBefore("TabOrder")
        .Integer("ItemHeight", [](TListBox& L) { return L.ItemHeight(); }, &TListBox::SetItemHeight)
        .NotStored()
        .Range(0, 1000)
        .Object("Items", &TListBox::Items, [](TListBox& L, TStrings* V) { L.SetItems(V); })
        .WrittenBefore("TabOrder")
        .Boolean("MultiSelect", &TListBox::MultiSelect, &TListBox::SetMultiSelect).Default(false)
        .WrittenBefore("TabOrder");

    // Dialogs descend from TComponent, not TControl, so none of the parent colour, font or tab
    // settings above apply to them.
    R.Register<TCommonDialog, TComponent>().DesignPosition();
    // Font is declared here as an object of the dialog itself, not redeclared from a control. The
    // two size limits are ranged separately; nothing here compares one with the other.
    R.Register<TFontDialog, TCommonDialog>()
        .Object("Font", &TFontDialog::Font, &TFontDialog::SetFont)
        .Integer("MaxFontSize", &TFontDialog::MaxFontSize, &TFontDialog::SetMaxFontSize).Default(0).Range(0, 10000)
        .Integer("MinFontSize", &TFontDialog::MinFontSize, &TFontDialog::SetMinFontSize).Default(0).Range(0, 10000);
}

} // namespace vb
