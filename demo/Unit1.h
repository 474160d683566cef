#pragma once
// Unit1: the demo's main form TForm1 and its handlers.
//
// The form's components, their settings and which handler serves which event are stored in the
// form description Unit1.vfm, built into the program; the handlers below are what the form does.
// The form keeps no state of its own: the handlers change the components, the menu items and
// Image1. Form1 is the main form once the application has created it.
#include "components/Velbrant.h"
#include "platform/forms/Form.h"

namespace vb {

class TButton;
class TCanvas;
class TCheckBox;
class TFontDialog;
class TImage;
class TImageList;
class TLabel;
class TPanel;

class TForm1 : public TForm {
    VB_CLASS(TForm1, TForm)
public:
    explicit TForm1(TComponent* AOwner);
    ~TForm1() override;

    // The components the handlers use, found by name once the stored description is read.
    TKvBarPopupMenu* KvBarPopupMenu1 = nullptr;
    TKvBarPopupMenu* KvBarPopupMenu2 = nullptr;
    TKvBarPopupMenu* KvBarPopupMenu3 = nullptr;
    TKvBarMainMenu* KvBarMainMenu1 = nullptr;
    TImageList* PopupMenuImages = nullptr;
    TMenuItem* mnuEnabled = nullptr;
    TMenuItem* mnuEditingLine = nullptr;
    TMenuItem* mnuSelectionLine = nullptr;
    TMenuItem* mnuSearchLine = nullptr;
    TMenuItem* mnuConfigurationLine = nullptr;
    TMenuItem* MnuFile = nullptr;
    TMenuItem* MnuNew = nullptr;
    TMenuItem* mnuCustom[7] = {};
    TLabel* Label1 = nullptr;
    TImage* Image1 = nullptr;
    TLabel* Label2 = nullptr;
    TPanel* Panel1 = nullptr;
    TCheckBox* CheckBox1 = nullptr;
    TCheckBox* CheckBox2 = nullptr;
    TCheckBox* CheckBox3 = nullptr;
    TPanel* Panel2 = nullptr;
    TPanel* Panel3 = nullptr;
    TButton* Button2 = nullptr;
    TCheckBox* CheckBox4 = nullptr;
    TButton* Button1 = nullptr;
    TFontDialog* FontDialog1 = nullptr;

    void FormCreate(TObject* Sender);
    void mnuCustom4MeasureItem(TObject* Sender, TCanvas* ACanvas, int& Width, int& Height);
    void mnuCustom1AdvancedDrawItem(TObject* Sender, TCanvas* ACanvas, TRect ARect, TOwnerDrawState State);
    void N18AdvancedDrawItem(TObject* Sender, TCanvas* ACanvas, TRect ARect, TOwnerDrawState State);
    void KvBarPopupMenu3BeforeDrawBar(TObject* Sender, TCanvas* ACanvas, TRect ARect, bool& DefaultDraw);
    void KvBarPopupMenu1AfterDrawBar(TObject* Sender, TCanvas* ACanvas, TRect ARect);
    void mnuEnabledClick(TObject* Sender);
    void CheckBox1Click(TObject* Sender);
    void CheckBox2Click(TObject* Sender);
    void CheckBox3Click(TObject* Sender);
    void CheckBox4Click(TObject* Sender);
    void Button1Click(TObject* Sender);
    void Button2Click(TObject* Sender);
    void MnuNewClick(TObject* Sender);
    void Exit1Click(TObject* Sender);
    void About1Click(TObject* Sender);
    void Downloadlatestversion1Click(TObject* Sender);

    void Loaded() override;

private:
    template <class T>
    T* field(const char* Name);
};

// The main form, once the application has created it (nil before and after).
extern TForm1* Form1;

// Fills ARect with a left-to-right gradient from StartColor to EndColor (system colours resolved),
// one one-pixel column per colour; the last column stops one step short of EndColor. Equal colours
// fill the rectangle at once. The canvas's brush style is kept; its colour is left at the last one.
void DrawGradient(TCanvas* ACanvas, TRect ARect, TColor StartColor, TColor EndColor);

// Registers TForm1 and its published methods (and the bar menu classes), so that the form
// description can name them. Safe to call more than once.
void RegisterUnit1Classes();

// Texts of the demo that belong to its maker.
namespace demo_text {
inline constexpr const char* kMaker = "Brightwater Menuworks";
// Label2 stores 213 pixels for it and sizes itself to its text: the notice is worded to fit.
inline constexpr const char* kNotice = "(c) 2026 Brightwater Menuworks";
inline constexpr const char* kWebAddress = "www.menuworks.example";
inline constexpr const char* kDownloadAddress = "https://download.menuworks.example/download/Velbrant.zip";
inline constexpr const char* kFormerName = "formerly the Sidebar Menus,";
} // namespace demo_text

} // namespace vb
