/*
 * Describes the properties and events of margins, controls, icons and forms to a class registry,
 * so that stored form descriptions can be turned into live objects. Each entry ties a stored name
 * to a getter and setter, and adds rules such as a default, a range or a condition for storing.
 * The enumeration tables and the cursor map supply the words that stand for numbers in a
 * description. RegisterControlClasses has to fill the registry before any description naming these
 * classes is read. After that, forms are read either through the callback that
 * UseBuiltInFormDescriptions installs in the application or directly from a file by
 * CreateFormFromFile.
 */
#include "platform/forms/private/FrameworkClasses.h"

#include "platform/forms/Application.h"
#include "platform/forms/Control.h"
#include "platform/forms/Form.h"
#include "platform/forms/FormReader.h"
#include "platform/forms/Properties.h"

namespace vb {
namespace {

// Controls and forms larger than this are refused when read: no window could hold them.
constexpr std::int64_t kMaxSide = 16384;

// The table holds names without numbers, so a name's position is its value: poDesigned is 0 and
// poScreenCenter is 4, as in TPosition. Inserting or reordering an enumerator without the same
// change here would make stored names select the wrong value. The other tables below follow the
// same rule.
const TEnumInfo& positionType() {
    // A function-local static is built on the first call and lives until the program ends, so the
    // returned reference stays valid for whoever keeps it.
    static const TEnumInfo info{"TPosition",
                                {"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly", "poScreenCenter",
                                 "poDesktopCenter", "poMainFormCenter", "poOwnerFormCenter"}};
    return info;
}
// Parallel to TFormBorderStyle, from bsNone at 0 to bsSizeToolWin at 5; the form's default,
// bsSizeable, is the third name, value 2.
const TEnumInfo& formBorderStyleType() {
    static const TEnumInfo info{"TFormBorderStyle",
                                {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"}};
    return info;
}
const TEnumInfo& alignType() {
    static const TEnumInfo info{"TAlign", {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient", "alCustom"}};
    return info;
}
// Used with Set rather than Enumeration, so one Anchors value can hold several of these names at
// once.
const TEnumInfo& anchorKindType() {
    static const TEnumInfo info{"TAnchorKind", {"akLeft", "akTop", "akRight", "akBottom"}};
    return info;
}
const TEnumInfo& windowStateType() {
    static const TEnumInfo info{"TWindowState", {"wsNormal", "wsMinimized", "wsMaximized"}};
    return info;
}
// BorderIcons is a set, so here a position is a bit number and not the enumerator's value:
// biMaximize is the third name, position 2, and its value is 1 << 2 = 4. The form's default of
// system menu, minimize and maximize is 1 | 2 | 4 = 7. A new icon needs the next power of two and
// the next place in this list.
const TEnumInfo& borderIconType() {
    static const TEnumInfo info{"TBorderIcon", {"biSystemMenu", "biMinimize", "biMaximize", "biHelp"}};
    return info;
}

// Translates the Cursor property both ways, number to name and name to number. Neither lambda
// captures anything, which lets the whole map be a compile-time constant.
constexpr TIdentMap kCursorIdents{
    [](std::int64_t Value) { return CursorToIdent(static_cast<TCursor>(Value)); },
    [](std::string_view Ident) -> std::optional<std::int64_t> {
        // A name that is not known gives an empty result and not some number, so the caller can
        // tell a misspelt cursor from a real one.
        if (auto c = IdentToCursor(Ident)) return *c;
        return std::nullopt;
    },
};

} // namespace

// Base classes are registered before the classes derived from them, because Redeclare refers to a
// property the base already has. Default, Range, Stored and WrittenLast qualify the property named
// just before them, so a line moved alone changes its meaning. Defaults must agree with what the
// constructors set, such as 96 for PixelsPerInch and 13 for TextHeight in TForm. The Explicit
// bounds are stored only where they differ from the actual ones: a control with ExplicitWidth 100
// stretched to Width 300 stores both, while one with 300 in both stores only Width.
void RegisterControlClasses(TClassRegistry& R) {
    // Margins and padding: 3 and 0 on each side, and their limits.
    R.Register<TMargins, TPersistent>()
        .Integer("Left", &TMargins::Left, &TMargins::SetLeft).Default(3).Range(-100000, 100000)
        .Integer("Top", &TMargins::Top, &TMargins::SetTop).Default(3).Range(-100000, 100000)
        .Integer("Right", &TMargins::Right, &TMargins::SetRight).Default(3).Range(-100000, 100000)
        .Integer("Bottom", &TMargins::Bottom, &TMargins::SetBottom).Default(3).Range(-100000, 100000);
    // Padding names no getters or setters of its own: the four sides are those of TMargins, and
    // only the default changes from 3 to 0.
    R.Register<TPadding, TMargins>()
        .Redeclare("Left").Default(0)
        .Redeclare("Top").Default(0)
        .Redeclare("Right").Default(0)
        .Redeclare("Bottom").Default(0);
    // Each limit is checked on its own against 0 to kMaxSide, the same range that Width and Height
    // accept below.
    R.Register<TSizeConstraints, TPersistent>()
        .Integer("MaxHeight", &TSizeConstraints::MaxHeight, &TSizeConstraints::SetMaxHeight).Default(0).Range(0, kMaxSide)
        .Integer("MaxWidth", &TSizeConstraints::MaxWidth, &TSizeConstraints::SetMaxWidth).Default(0).Range(0, kMaxSide)
        .Integer("MinHeight", &TSizeConstraints::MinHeight, &TSizeConstraints::SetMinHeight).Default(0).Range(0, kMaxSide)
        .Integer("MinWidth", &TSizeConstraints::MinWidth, &TSizeConstraints::SetMinWidth).Default(0).Range(0, kMaxSide);
    // Bounds have no default: every stored control names its place and size. The designer writes
    // AlignWithMargins before them, the margins, alignment and anchors after them, and the explicit
    // bounds (those that alignment or anchors changed) after everything else.
    R.Register<TControl, TComponent>()
        .Boolean("AlignWithMargins", &TControl::AlignWithMargins, &TControl::SetAlignWithMargins).Default(false)
        .Integer("Left", &TControl::Left, &TControl::SetLeft).NoDefault().Range(-100000, 100000)
        .Integer("Top", &TControl::Top, &TControl::SetTop).NoDefault().Range(-100000, 100000)
        .Integer("Width", &TControl::Width, &TControl::SetWidth).NoDefault().Range(0, kMaxSide)
        .Integer("Height", &TControl::Height, &TControl::SetHeight).NoDefault().Range(0, kMaxSide)
        .Object("Margins", &TControl::Margins, &TControl::SetMargins)
        .Enumeration("Align", alignType(), &TControl::Align, &TControl::SetAlign).Default(alNone)
        .Set("Anchors", anchorKindType(), &TControl::Anchors, &TControl::SetAnchors).Default(kDefaultAnchors)
        .String("Caption", &TControl::Caption, &TControl::SetCaption)
        .Color("Color", &TControl::Color, &TControl::SetColor).NoDefault()
        .Object("Constraints", &TControl::Constraints, &TControl::SetConstraints)
        .Boolean("Enabled", &TControl::Enabled, &TControl::SetEnabled).Default(true)
        .Object("Font", &TControl::Font, &TControl::SetFont)
        .Integer("Cursor", &TControl::Cursor, &TControl::SetCursor).Default(crDefault).Range(-32768, 32767).Idents(kCursorIdents)
        .String("Hint", &TControl::Hint, &TControl::SetHint)
        .Boolean("ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint).Default(true)
        .Reference<TPopupMenu>("PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu)
        .Boolean("ShowHint", &TControl::ShowHint, &TControl::SetShowHint).Default(false)
        .Stored([](const TControl& C) { return !C.ParentShowHint(); })
        .Boolean("Visible", &TControl::Visible, &TControl::SetVisible).Default(true)
        .Event("OnClick", &TControl::OnClick, &TControl::SetOnClick)
        .Event("OnDblClick", &TControl::OnDblClick, &TControl::SetOnDblClick)
        .Event("OnMouseDown", &TControl::OnMouseDown, &TControl::SetOnMouseDown)
        .Event("OnMouseMove", &TControl::OnMouseMove, &TControl::SetOnMouseMove)
        .Event("OnMouseUp", &TControl::OnMouseUp, &TControl::SetOnMouseUp)
        .Integer("ExplicitLeft", &TControl::ExplicitLeft, &TControl::SetExplicitLeft).Range(-100000, 100000)
        .Stored([](const TControl& C) { return C.ExplicitLeft() != C.Left(); }).WrittenLast()
        .Integer("ExplicitTop", &TControl::ExplicitTop, &TControl::SetExplicitTop).Range(-100000, 100000)
        .Stored([](const TControl& C) { return C.ExplicitTop() != C.Top(); }).WrittenLast()
        .Integer("ExplicitWidth", &TControl::ExplicitWidth, &TControl::SetExplicitWidth).Range(0, kMaxSide)
        .Stored([](const TControl& C) { return C.ExplicitWidth() != C.Width(); }).WrittenLast()
        .Integer("ExplicitHeight", &TControl::ExplicitHeight, &TControl::SetExplicitHeight).Range(0, kMaxSide)
        .Stored([](const TControl& C) { return C.ExplicitHeight() != C.Height(); }).WrittenLast()
        .ParentSetter([](TComponent* Child, TComponent* Parent) {
            // The cast is unchecked and relies on this setter being registered for TControl, so
            // that Child is a TControl or derived from it. Parent is passed on as a plain
            // component, leaving SetParentComponent to deal with its type.
            static_cast<TControl*>(Child)->SetParentComponent(Parent);
        });
    // Child enumeration starts at this level because a TWinControl can contain other controls;
    // TForm, registered below with this class as its base, names no enumeration of its own.
    R.Register<TWinControl, TControl>()
        .Boolean("DoubleBuffered", &TWinControl::DoubleBuffered, &TWinControl::SetDoubleBuffered).Default(false)
        .Boolean("ParentBackground", &TWinControl::ParentBackground, &TWinControl::SetParentBackground).Default(true)
        .Object("Padding", &TWinControl::Padding, &TWinControl::SetPadding)
        .Event("OnEnter", &TWinControl::OnEnter, &TWinControl::SetOnEnter)
        .Event("OnExit", &TWinControl::OnExit, &TWinControl::SetOnExit)
        .Event("OnKeyDown", &TWinControl::OnKeyDown, &TWinControl::SetOnKeyDown)
        .Event("OnKeyPress", &TWinControl::OnKeyPress, &TWinControl::SetOnKeyPress)
        .Event("OnKeyUp", &TWinControl::OnKeyUp, &TWinControl::SetOnKeyUp)
        .Children([](TComponent* Self, TComponent*, const TClassInfo::ChildProc& Proc) {
        // Walks the controls placed inside this one, not the components it owns; the unnamed
        // second argument is ignored. A button on a panel is therefore reported by the panel, and
        // the form reports the panel.
        auto* control = static_cast<TWinControl*>(Self);
        // Children are passed on in index order. The count is read again on each pass, so Proc
        // must not add, remove or reorder controls, or some would be skipped or repeated.
        for (int i = 0; i < control->ControlCount(); ++i) Proc(control->Controls(i));
    });
    // An icon is stored as its file, as read.
    R.Register<TIcon, TPersistent>().Binary(
        "Data", [](const TIcon& I) { return I.Data(); }, [](TIcon& I, const TBytes& Bytes) { I.SetData(Bytes); });
    // A form stores its client size instead of its outer size; the program shows it.
    R.Register<TForm, TWinControl>()
        .Redeclare("ExplicitLeft").NotStored()
        .Redeclare("ExplicitTop").NotStored()
        .Redeclare("ExplicitWidth").NotStored()
        .Redeclare("ExplicitHeight").NotStored()
        .Redeclare("Width").NotStored()
        .Redeclare("Height").NotStored()
        .Redeclare("Visible").NotStored()
        // A form has no parent to take ShowHint from.
        .Redeclare("ParentShowHint").NotStored()
        .Redeclare("ShowHint").Stored([](const TControl&) { return true; })
        .Set("BorderIcons", borderIconType(), &TForm::BorderIcons, &TForm::SetBorderIcons)
        .Default(static_cast<TBorderIcons>(biSystemMenu) | static_cast<TBorderIcons>(biMinimize) |
                 static_cast<TBorderIcons>(biMaximize))
        .Enumeration("BorderStyle", formBorderStyleType(), &TForm::BorderStyle, &TForm::SetBorderStyle)
        .Default(bsSizeable)
        .Enumeration("BiDiMode", BiDiModeType(), &TForm::BiDiMode, &TForm::SetBiDiMode).Default(bdLeftToRight)
        .Integer("ClientHeight", &TForm::ClientHeight, &TForm::SetClientHeight).NoDefault().Range(0, kMaxSide)
        .Integer("ClientWidth", &TForm::ClientWidth, &TForm::SetClientWidth).NoDefault().Range(0, kMaxSide)
        .Object("Icon", &TForm::Icon, &TForm::SetIcon)
        .Boolean("KeyPreview", &TForm::KeyPreview, &TForm::SetKeyPreview).Default(false)
        .Reference<TMainMenu>("Menu", &TForm::Menu, &TForm::SetMenu)
        .Enumeration("Position", positionType(), &TForm::Position, &TForm::SetPosition).Default(poDesigned)
        .Enumeration("WindowState", windowStateType(), &TForm::WindowState, &TForm::SetWindowState).Default(wsNormal)
        .Event("OnClose", &TForm::OnClose, &TForm::SetOnClose)
        .Event("OnCreate", &TForm::OnCreate, &TForm::SetOnCreate)
        .Event("OnDestroy", &TForm::OnDestroy, &TForm::SetOnDestroy)
        .Event("OnShow", &TForm::OnShow, &TForm::SetOnShow)
        .Event("OnCloseQuery", &TForm::OnCloseQuery, &TForm::SetOnCloseQuery)
        .Event("OnResize", &TForm::OnResize, &TForm::SetOnResize)
        // What the designer writes last about a form.
        .Boolean("OldCreateOrder", &TForm::OldCreateOrder, &TForm::SetOldCreateOrder).Default(false).WrittenLast()
        .Boolean("Scaled", &TForm::Scaled, &TForm::SetScaled).Default(true).WrittenLast()
        .IntegerList("DesignSize", &TForm::DesignSize, &TForm::SetDesignSize).Range(0, kMaxSide).WrittenLast()
        .Integer("PixelsPerInch", &TForm::PixelsPerInch, &TForm::SetPixelsPerInch).Default(96).Range(1, 4800).WrittenLast()
        .Integer("TextHeight", &TForm::TextHeight, &TForm::SetTextHeight).Default(13).Range(0, 10000).WrittenLast();
}

// Installs the callback through which the application fills a form from its resource description.
// It has to run before the application creates the first form that depends on it. The lambda
// captures nothing, so the callback does not depend on the lifetime of any object here.
void UseBuiltInFormDescriptions(TApplication& App) {
    App.SetFormReader([](TForm& Form) { ReadFormResource(&Form); });
}

// Bypasses the application's form reader: the description comes from Path, and TForm is the type
// asked for as the root. Owner is handed on unchanged. This function itself neither shows the form
// nor fires OnCreate, and it keeps no pointer to the result.
TForm* CreateFormFromFile(const std::string& Path, TComponent* Owner) { return ReadComponentFromFileAs<TForm>(Path, Owner); }

} // namespace vb
