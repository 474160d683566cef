#pragma once
// Private to the form-file layer: registers the published properties of the framework's own
// classes (components, fonts, bitmaps, menus, image lists, forms) into the registry as it is made.
namespace vb {

class TClassRegistry;
struct TEnumInfo;

void RegisterFrameworkClasses(TClassRegistry& Registry);
// The stored names of TBiDiMode (menus and forms).
const TEnumInfo& BiDiModeType();
// Controls and forms (FormClasses.cpp).
void RegisterControlClasses(TClassRegistry& R);
// The standard controls and dialogs (ControlClasses.cpp).
void RegisterStandardControlClasses(TClassRegistry& R);
// TBevel, TShape, TPaintBox, and the brush and pen a shape stores (Shapes.cpp).
void RegisterShapeClasses(TClassRegistry& R);
// TProgressBar (ComCtrls.cpp).
void RegisterCommonControlClasses(TClassRegistry& R);
// TScrollBar (ScrollBar.cpp).
void RegisterScrollBarClass(TClassRegistry& R);
// TMemo (Memo.cpp).
void RegisterMemoClass(TClassRegistry& R);
// TComboBox (ComboBox.cpp).
void RegisterComboBoxClass(TClassRegistry& R);
// TTrackBar (TrackBar.cpp).
void RegisterTrackBarClass(TClassRegistry& R);
// TUpDown (UpDown.cpp).
void RegisterUpDownClass(TClassRegistry& R);
// TSpeedButton (SpeedButton.cpp).
void RegisterSpeedButtonClass(TClassRegistry& R);
// TBitBtn (BitBtn.cpp).
void RegisterBitBtnClass(TClassRegistry& R);
// TSplitter (Splitter.cpp).
void RegisterSplitterClass(TClassRegistry& R);
// TScrollBox and its scroll bars (ScrollBox.cpp).
void RegisterScrollBoxClasses(TClassRegistry& R);
// TStatusBar and its panels (StatusBar.cpp).
void RegisterStatusBarClasses(TClassRegistry& R);
// TPageControl and TTabSheet (PageControl.cpp).
void RegisterPageControlClasses(TClassRegistry& R);
// TOpenDialog and TSaveDialog (FileDialogs.cpp).
void RegisterFileDialogClasses(TClassRegistry& R);
// TColorDialog (ColorDialog.cpp).
void RegisterColorDialogClass(TClassRegistry& R);
// TToolBar and TToolButton (ToolBar.cpp).
void RegisterToolBarClasses(TClassRegistry& R);
// TStaticText (StaticText.cpp).
void RegisterStaticTextClass(TClassRegistry& R);
// TGroupBox, TRadioButton, TRadioGroup (GroupControls.cpp).
void RegisterGroupControlClasses(TClassRegistry& R);
// TActionList and TAction (ActnList.cpp).
void RegisterActionClasses(TClassRegistry& R);
// TTimer (Timer.cpp).
void RegisterTimerClass(TClassRegistry& R);
// The stand-ins of a lenient read (StandIn.cpp).
void RegisterStandInClasses(TClassRegistry& R);

} // namespace vb
