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

const TEnumInfo& positionType() {
    static const TEnumInfo info{"TPosition",
                                {"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly", "poScreenCenter",
                                 "poDesktopCenter", "poMainFormCenter", "poOwnerFormCenter"}};
    return info;
}
const TEnumInfo& formBorderStyleType() {
    static const TEnumInfo info{"TFormBorderStyle",
                                {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"}};
    return info;
}
const TEnumInfo& borderIconType() {
    static const TEnumInfo info{"TBorderIcon", {"biSystemMenu", "biMinimize", "biMaximize", "biHelp"}};
    return info;
}

} // namespace

void RegisterControlClasses(TClassRegistry& r) {
    // Bounds have no default: every stored control names its place and size.
    r.Register<TControl, TComponent>()
        .Integer("Left", &TControl::Left, &TControl::SetLeft).NoDefault().Range(-100000, 100000)
        .Integer("Top", &TControl::Top, &TControl::SetTop).NoDefault().Range(-100000, 100000)
        .Integer("Width", &TControl::Width, &TControl::SetWidth).NoDefault().Range(0, kMaxSide)
        .Integer("Height", &TControl::Height, &TControl::SetHeight).NoDefault().Range(0, kMaxSide)
        .String("Caption", &TControl::Caption, &TControl::SetCaption)
        .Color("Color", &TControl::Color, &TControl::SetColor).NoDefault()
        .Boolean("Enabled", &TControl::Enabled, &TControl::SetEnabled).Default(true)
        .Object("Font", &TControl::Font, &TControl::SetFont)
        .String("Hint", &TControl::Hint, &TControl::SetHint)
        .Reference<TPopupMenu>("PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu)
        .Boolean("Visible", &TControl::Visible, &TControl::SetVisible).Default(true)
        .Event("OnClick", &TControl::OnClick, &TControl::SetOnClick)
        .ParentSetter([](TComponent* child, TComponent* parent) {
            static_cast<TControl*>(child)->SetParentComponent(parent);
        });
    r.Register<TWinControl, TControl>().Event("OnKeyDown", &TWinControl::OnKeyDown, &TWinControl::SetOnKeyDown).Event("OnKeyPress", &TWinControl::OnKeyPress, &TWinControl::SetOnKeyPress).Children([](TComponent* self, TComponent*, const TClassInfo::ChildProc& proc) {
        auto* control = static_cast<TWinControl*>(self);
        for (int i = 0; i < control->ControlCount(); ++i) proc(control->Controls(i));
    });
    // An icon is stored as its file, as read.
    r.Register<TIcon, TPersistent>().Binary(
        "Data", [](const TIcon& i) { return i.Data(); }, [](TIcon& i, const TBytes& bytes) { i.SetData(bytes); });
    // A form stores its client size instead of its outer size; the program shows it.
    r.Register<TForm, TWinControl>()
        .Redeclare("Width").NotStored()
        .Redeclare("Height").NotStored()
        .Redeclare("Visible").NotStored()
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

void UseBuiltInFormDescriptions(TApplication& App) {
    App.SetFormReader([](TForm& Form) { ReadFormResource(&Form); });
}

TForm* CreateFormFromFile(const std::string& Path, TComponent* Owner) { return ReadComponentFromFileAs<TForm>(Path, Owner); }

} // namespace vb
