/*
 * Gives a form loaded from a stored description its behaviour: it paints custom menu items and a
 * side bar, and lets check boxes, buttons and menu items change the menus while they run.
 * RegisterUnit1Classes has to run before the description is read, because the description names
 * the handlers as text. Loaded then finds the components by name, and the handlers use those
 * pointers without testing them. FormCreate puts a colour into the Tag of each custom item, and
 * mnuCustom1AdvancedDrawItem reads it back when the item is selected.
 */
#include "demo/Unit1.h"

#include "platform/core/Exceptions.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/Properties.h"
#include "platform/forms/StdCtrls.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Canvas.h"
#include "platform/gdi/Gdi.h"
#include "platform/menus/ImageList.h"
#include "platform/windows/Shell.h"
#include "platform/windows/Windows.h"

#include <algorithm>
#include <string>

namespace vb {

TForm1* Form1 = nullptr;

TForm1::TForm1(TComponent* AOwner) : TForm(AOwner) {}

TForm1::~TForm1() {
    // The test keeps the destruction of another instance from clearing the pointer to the main
    // form.
    if (Form1 == this) Form1 = nullptr;
}

// Finds a component by name as a T. A null result raises EComponentError, so a mismatch with the
// form description stops the loading instead of leaving a null pointer for a handler to meet
// later.
template <class T>
T* TForm1::field(const char* Name) {
    T* c = As<T>(FindComponent(Name));
    if (!c) throw EComponentError("The form " + this->Name() + " has no " + T::StaticClassName() + " named " + Name);
    return c;
}

void TForm1::Loaded() {
    TForm::Loaded();
    KvBarPopupMenu1 = field<TKvBarPopupMenu>("KvBarPopupMenu1");
    KvBarPopupMenu2 = field<TKvBarPopupMenu>("KvBarPopupMenu2");
    KvBarPopupMenu3 = field<TKvBarPopupMenu>("KvBarPopupMenu3");
    KvBarMainMenu1 = field<TKvBarMainMenu>("KvBarMainMenu1");
    PopupMenuImages = field<TImageList>("PopupMenuImages");
    mnuEnabled = field<TMenuItem>("mnuEnabled");
    mnuEditingLine = field<TMenuItem>("mnuEditingLine");
    mnuSelectionLine = field<TMenuItem>("mnuSelectionLine");
    mnuSearchLine = field<TMenuItem>("mnuSearchLine");
    mnuConfigurationLine = field<TMenuItem>("mnuConfigurationLine");
    MnuFile = field<TMenuItem>("MnuFile");
    MnuNew = field<TMenuItem>("MnuNew");
    // The names count from 1 and the array from 0: mnuCustom[0] is "mnuCustom1" and mnuCustom[6]
    // is "mnuCustom7".
    for (int i = 0; i < 7; ++i) mnuCustom[i] = field<TMenuItem>(("mnuCustom" + std::to_string(i + 1)).c_str());
    Label1 = field<TLabel>("Label1");
    Image1 = field<TImage>("Image1");
    Label2 = field<TLabel>("Label2");
    Panel1 = field<TPanel>("Panel1");
    CheckBox1 = field<TCheckBox>("CheckBox1");
    CheckBox2 = field<TCheckBox>("CheckBox2");
    CheckBox3 = field<TCheckBox>("CheckBox3");
    Panel2 = field<TPanel>("Panel2");
    Panel3 = field<TPanel>("Panel3");
    Button2 = field<TButton>("Button2");
    CheckBox4 = field<TCheckBox>("CheckBox4");
    Button1 = field<TButton>("Button1");
    FontDialog1 = field<TFontDialog>("FontDialog1");
}

// ---- Drawing -----------------------------------------------------------------------------------

void DrawGradient(TCanvas* ACanvas, TRect ARect, TColor StartColor, TColor EndColor) {
    const TBrushStyle style = ACanvas->Brush()->Style();
    // The caller's brush may be clear, as the item painters below leave it, so the fills need a
    // solid one set here.
    ACanvas->Brush()->SetStyle(bsSolid);
    // System colours are indexes without red, green and blue parts, so they are resolved before
    // the comparison and the channel arithmetic.
    const TColor c1 = ColorToRGB(StartColor);
    const TColor c2 = ColorToRGB(EndColor);
    if (c1 == c2) {
        ACanvas->Brush()->SetColor(c1);
        ACanvas->FillRect(ARect);
    } else {
        // The width is taken in 64 bits because Right - Left can exceed an int, and so can a
        // channel difference times a column number.
        const long long n = static_cast<long long>(ARect.Right) - ARect.Left;
        const int r1 = GetRValue(c1), g1 = GetGValue(c1), b1 = GetBValue(c1);
        const int dr = GetRValue(c2) - r1, dg = GetGValue(c2) - g1, db = GetBValue(c2) - b1;
        // Linear step per channel, valid only for n above 0. From white to black over 100 columns,
        // column 50 gets 255 + (-255 * 50 / 100) = 128 and column 99 gets 3.
        auto column = [&](long long i) {
            return RGB(static_cast<std::uint8_t>(r1 + dr * i / n), static_cast<std::uint8_t>(g1 + dg * i / n),
                       static_cast<std::uint8_t>(b1 + db * i / n));
        };
        // An empty or reversed rectangle paints nothing and leaves the brush colour alone; the
        // check also prevents a division by zero.
        if (n > 0) {
            // Only the columns inside the clip box can show; the others would be clipped away one
            // by one, which for a rectangle billions of pixels wide takes minutes.
            const TRect clip = ACanvas->ClipRect();
            // Column numbers count from ARect.Left. For a rectangle from 10 to 110 and a clip box
            // from 30 to 60, first is 20 and last is 50, which paints x 30 to 59. Without an
            // overlap last is not above first and the loop does not run.
            const long long first = std::max(0LL, static_cast<long long>(clip.Left) - ARect.Left);
            const long long last = std::min(n, static_cast<long long>(clip.Right) - ARect.Left);
            for (long long i = first; i < last; ++i) {
                ACanvas->Brush()->SetColor(column(i));
                const int x = static_cast<int>(ARect.Left + i);
                ACanvas->FillRect(Rect(x, ARect.Top, x + 1, ARect.Bottom));
            }
            // The brush is left at the last column's colour, painted or not.
            ACanvas->Brush()->SetColor(column(n - 1));
        }
    }
    ACanvas->Brush()->SetStyle(style);
}

// ---- Handlers ----------------------------------------------------------------------------------

void TForm1::FormCreate(TObject*) {
    // The end colour of each custom item's gradient when it is selected.
    const TColor colours[7] = {clBlack, clRed, clGreen, clNavy, clPurple, clOlive, clTeal};
    // Needs the pointers set by Loaded. As an example, mnuCustom5 sits at index 4 and gets
    // clPurple.
    for (int i = 0; i < 7; ++i) mnuCustom[i]->SetTag(static_cast<std::intptr_t>(colours[i]));
}

void TForm1::mnuCustom4MeasureItem(TObject*, TCanvas*, int& Width, int& Height) {
    Width = 300;
    Height = 32;
}

// Paints a custom item in two looks: selected, with a frame, the item's own gradient and the
// caption at the right; otherwise a pale gradient with the caption at the left. The image goes on
// last, over the gradient.
void TForm1::mnuCustom1AdvancedDrawItem(TObject* Sender, TCanvas* ACanvas, TRect ARect, TOwnerDrawState State) {
    auto* item = As<TMenuItem>(Sender);
    // The component's item driver does not run for items with their own painter, so the window
    // is decorated here.
    UpdateMenuWindowFrame(item, ACanvas);
    UpdateMenuWindowAlpha(item, ACanvas);
    TRect r = ARect;
    if (State.Contains(odSelected)) {
        ACanvas->Brush()->SetColor(clGray);
        ACanvas->FrameRect(r);
        // The frame is one pixel thick, so an inset of 2 leaves a one-pixel ring between frame and
        // gradient that is not painted here.
        r = Rect(r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2);
        DrawGradient(ACanvas, r, clWhite, static_cast<TColor>(item->Tag()));
        // The text is drawn from the left edge of r, so right alignment comes from moving that
        // edge: with Right at 298 and a caption 80 wide, it starts at 218.
        r.Left = r.Right - ACanvas->TextWidth(item->Caption());
    } else {
        DrawGradient(ACanvas, r, clWhite, clBtnFace);
        // The image is drawn from x 8, so in an item starting at x 0 this leaves 30 pixels for it.
        r.Left += 38;
    }
    // Centres the caption by hand. With an item 32 high and text 13 high, d is (32 - 13 - 1) / 2 =
    // 9 and the text starts at 9. When selected, r is 28 high and starts at 2, d is 7, and the
    // text again starts at 9, so it does not jump.
    const int d = (r.Bottom - r.Top - ACanvas->TextHeight(item->Caption()) - 1) / 2;
    r.Top += d;
    r.Bottom -= d;
    // A clear brush lets the gradient show between the letters. It is set after DrawGradient,
    // which puts the previous style back.
    ACanvas->Brush()->SetStyle(bsClear);
    DrawText(ACanvas->Handle(), item->Caption().c_str(), -1, &r, 0);
    if (item->ImageIndex() != -1) {
        if (TCustomImageList* images = item->GetImageList())
            images->Draw(ACanvas, 8, ARect.Top + (ARect.Bottom - ARect.Top - images->Height()) / 2, item->ImageIndex(),
                         true);
    }
}

// Paints a separator with its Hint as a title at the right and a thin line leading up to it.
void TForm1::N18AdvancedDrawItem(TObject* Sender, TCanvas* ACanvas, TRect ARect, TOwnerDrawState) {
    auto* item = As<TMenuItem>(Sender);
    DrawGradient(ACanvas, ARect, clWhite, clBtnFace);
    const int t = ACanvas->TextWidth(item->Hint());
    TRect r = ARect;
    // With ARect from 0 to 200 and a text 40 wide, the text starts at 150 and ends at 190, and the
    // line below stops at 140, which leaves 10 pixels on both sides of the text.
    r.Left = ARect.Right - t - 10;
    ACanvas->Brush()->SetStyle(bsClear);
    DrawText(ACanvas->Handle(), item->Hint().c_str(), -1, &r, 0);
    r = ARect;
    r.Top = ARect.Top + (ARect.Bottom - ARect.Top) / 2;
    r.Bottom = r.Top + 1;
    r.Right = ARect.Right - (t + 20);
    ACanvas->Brush()->SetColor(clGray);
    ACanvas->FillRect(r);
}

void TForm1::KvBarPopupMenu3BeforeDrawBar(TObject*, TCanvas* ACanvas, TRect ARect, bool& DefaultDraw) {
    DefaultDraw = false;
    ACanvas->Brush()->SetColor(clBtnFace);
    // The rounded shape drawn afterwards does not reach the corners, so the whole bar gets a plain
    // background first.
    ACanvas->FillRect(ARect);
    // The pattern belongs to the shared cache; it is not freed here.
    ACanvas->Brush()->SetBitmap(AllocPatternBitmap(clRed, clYellow));
    ACanvas->Pen()->SetColor(clBlack);
    // The corner ellipse is as wide as the bar, so the ends curve across its full width: a bar of
    // 24 by 160 gets corners 24 wide and 20 high.
    ACanvas->RoundRect(ARect.Left, ARect.Top, ARect.Right, ARect.Bottom, ARect.Right - ARect.Left,
                       (ARect.Bottom - ARect.Top) / 8);
}

void TForm1::KvBarPopupMenu1AfterDrawBar(TObject*, TCanvas* ACanvas, TRect ARect) {
    // The image's canvas gives the empty image a bitmap of its own size on first use; a bar
    // larger than that is cut off.
    TCanvas* c = Image1->Canvas();
    // Clearing the whole image first removes what an earlier, larger bar left behind. The colour
    // comes through the global Form1, which must be set by then.
    c->Brush()->SetColor(Form1->Color());
    c->FillRect(Rect(0, 0, Image1->Width(), Image1->Height()));
    c->CopyRect(ARect, ACanvas, ARect);
}

// The item's own check mark holds the state, and each click flips it. mnuEditingLine is hidden as
// well as disabled; the other three lines stay visible.
void TForm1::mnuEnabledClick(TObject* Sender) {
    auto* item = As<TMenuItem>(Sender);
    const bool v = !item->Checked();
    item->SetChecked(v);
    KvBarPopupMenu1->Bar()->SetVisible(v);
    mnuEditingLine->SetEnabled(v);
    mnuEditingLine->SetVisible(v);
    mnuSelectionLine->SetEnabled(v);
    mnuSearchLine->SetEnabled(v);
    mnuConfigurationLine->SetEnabled(v);
}

// A ticked box means hidden, here and in the next two handlers, hence the negation.
void TForm1::CheckBox1Click(TObject*) { KvBarMainMenu1->Bar()->SetVisible(!CheckBox1->Checked()); }

void TForm1::CheckBox2Click(TObject*) {
    MnuFile->SetVisible(!CheckBox2->Checked());
    KvBarMainMenu1->FreeDoubleBuffer();
}

void TForm1::CheckBox3Click(TObject*) {
    MnuNew->SetVisible(!CheckBox3->Checked());
    KvBarMainMenu1->FreeDoubleBuffer();
}

// Button2 chooses a font for the same menu, so it is disabled while that menu uses the system
// font.
void TForm1::CheckBox4Click(TObject*) {
    Button2->SetEnabled(!CheckBox4->Checked());
    KvBarPopupMenu3->SetUseSystemFont(CheckBox4->Checked());
}

void TForm1::Button1Click(TObject*) {
    KvBarPopupMenu1->FreeDoubleBuffer();
    KvBarPopupMenu2->FreeDoubleBuffer();
    KvBarPopupMenu3->FreeDoubleBuffer();
    KvBarMainMenu1->FreeDoubleBuffer();
    // With the picture gone, the next bar copied by KvBarPopupMenu1AfterDrawBar starts on a new
    // bitmap.
    Image1->Picture()->SetGraphic(nullptr);
}

void TForm1::Button2Click(TObject*) {
    // The dialog is loaded with the menu's present font each time, so a choice that was cancelled
    // does not come back, and cancelling leaves the menu as it was.
    FontDialog1->SetFont(KvBarPopupMenu3->MenuFont());
    if (FontDialog1->Execute()) KvBarPopupMenu3->SetMenuFont(FontDialog1->Font());
}

void TForm1::MnuNewClick(TObject* Sender) {
    ShowMessage("You clicked item \"" + As<TMenuItem>(Sender)->Caption() + "\"");
}

void TForm1::Exit1Click(TObject*) { Close(); }

void TForm1::About1Click(TObject*) {
    // The std::string is needed at the front because two plain character pointers cannot be joined
    // with +.
    ShowMessage(std::string("Velbrant Demo ") + demo_text::kNotice + "\r" + "Velbrant Components " + demo_text::kNotice);
}

void TForm1::Downloadlatestversion1Click(TObject*) {
    // The outcome is not reported: a failed request leaves nothing to tell the user here.
    ShellExecuteA(Handle(), "open", demo_text::kDownloadAddress, nullptr, nullptr, SW_SHOWNORMAL);
}

// ---- Registration ------------------------------------------------------------------------------

void RegisterUnit1Classes() {
    // The initialiser of a static local runs once, so later calls register nothing again; if it
    // throws, the next call tries again.
    static const bool registered = [] {
        RegisterVelbrantClasses();
        // The description finds a handler by the string given here, so a new handler needs its own
        // entry, and a changed string no longer matches a description that uses the old one.
        RegisterClass<TForm1, TForm>()
            .Method<&TForm1::FormCreate>("FormCreate")
            .Method<&TForm1::mnuCustom4MeasureItem>("mnuCustom4MeasureItem")
            .Method<&TForm1::mnuCustom1AdvancedDrawItem>("mnuCustom1AdvancedDrawItem")
            .Method<&TForm1::N18AdvancedDrawItem>("N18AdvancedDrawItem")
            .Method<&TForm1::KvBarPopupMenu3BeforeDrawBar>("KvBarPopupMenu3BeforeDrawBar")
            .Method<&TForm1::KvBarPopupMenu1AfterDrawBar>("KvBarPopupMenu1AfterDrawBar")
            .Method<&TForm1::mnuEnabledClick>("mnuEnabledClick")
            .Method<&TForm1::CheckBox1Click>("CheckBox1Click")
            .Method<&TForm1::CheckBox2Click>("CheckBox2Click")
            .Method<&TForm1::CheckBox3Click>("CheckBox3Click")
            .Method<&TForm1::CheckBox4Click>("CheckBox4Click")
            .Method<&TForm1::Button1Click>("Button1Click")
            .Method<&TForm1::Button2Click>("Button2Click")
            .Method<&TForm1::MnuNewClick>("MnuNewClick")
            .Method<&TForm1::Exit1Click>("Exit1Click")
            .Method<&TForm1::About1Click>("About1Click")
            .Method<&TForm1::Downloadlatestversion1Click>("Downloadlatestversion1Click");
        return true;
    }();
    (void)registered;
}

} // namespace vb
