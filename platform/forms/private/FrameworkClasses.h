#pragma once
// Private to the form-file layer: registers the published properties of the framework's own
// classes (components, fonts, bitmaps, menus, image lists, forms) into the registry as it is made.
namespace vb {

class TClassRegistry;
struct TEnumInfo;

void RegisterFrameworkClasses(TClassRegistry& registry);
// The stored names of TBiDiMode (menus and forms).
const TEnumInfo& BiDiModeType();
// Controls and forms (FormClasses.cpp).
void RegisterControlClasses(TClassRegistry& registry);
// The standard controls and dialogs (ControlClasses.cpp).
void RegisterStandardControlClasses(TClassRegistry& registry);
// TBevel, TShape, TPaintBox, and the brush and pen a shape stores (Shapes.cpp).
void RegisterShapeClasses(TClassRegistry& registry);
// TProgressBar (ComCtrls.cpp).
void RegisterCommonControlClasses(TClassRegistry& registry);
// TScrollBar (ScrollBar.cpp).
void RegisterScrollBarClass(TClassRegistry& registry);
// TMemo (Memo.cpp).
void RegisterMemoClass(TClassRegistry& registry);
// TComboBox (ComboBox.cpp).
void RegisterComboBoxClass(TClassRegistry& registry);
// TTrackBar (TrackBar.cpp).
void RegisterTrackBarClass(TClassRegistry& registry);
// TUpDown (UpDown.cpp).
void RegisterUpDownClass(TClassRegistry& registry);
// TSpeedButton (SpeedButton.cpp).
void RegisterSpeedButtonClass(TClassRegistry& registry);
// TBitBtn (BitBtn.cpp).
void RegisterBitBtnClass(TClassRegistry& registry);
// TSplitter (Splitter.cpp).
void RegisterSplitterClass(TClassRegistry& registry);
// TScrollBox and its scroll bars (ScrollBox.cpp).
void RegisterScrollBoxClasses(TClassRegistry& registry);
// TStatusBar and its panels (StatusBar.cpp).
void RegisterStatusBarClasses(TClassRegistry& registry);
// TPageControl and TTabSheet (PageControl.cpp).
void RegisterPageControlClasses(TClassRegistry& registry);
// TOpenDialog and TSaveDialog (FileDialogs.cpp).
void RegisterFileDialogClasses(TClassRegistry& registry);
// TColorDialog (ColorDialog.cpp).
void RegisterColorDialogClass(TClassRegistry& registry);
// TToolBar and TToolButton (ToolBar.cpp).
void RegisterToolBarClasses(TClassRegistry& registry);
// TStaticText (StaticText.cpp).
void RegisterStaticTextClass(TClassRegistry& registry);
// TGroupBox, TRadioButton, TRadioGroup (GroupControls.cpp).
void RegisterGroupControlClasses(TClassRegistry& registry);
// TActionList and TAction (ActnList.cpp).
void RegisterActionClasses(TClassRegistry& registry);
// TTimer (Timer.cpp).
void RegisterTimerClass(TClassRegistry& registry);
// The stand-ins of a lenient read (StandIn.cpp).
void RegisterStandInClasses(TClassRegistry& registry);

} // namespace vb
