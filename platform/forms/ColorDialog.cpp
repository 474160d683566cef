// TColorDialog: a modal dialog of our own with the classic basic colours and the custom ones.
#include "platform/core/Exceptions.h"
#include "platform/forms/Application.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/Form.h"
#include "platform/forms/Properties.h"
#include "platform/forms/StdCtrls.h"
#include "platform/forms/StringList.h"
#include "platform/forms/private/ControlPaint.h"
#include "platform/forms/private/FrameworkClasses.h"
#include "platform/gdi/Canvas.h"
#include "platform/windows/Desktop.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <functional>
#include <memory>

namespace vb {

namespace {

constexpr int kColumns = 8;
constexpr int kRows = 6;
constexpr int kCustomRows = TColorDialog::kCustomColorCount / kColumns;
constexpr int kCell = 22; // a swatch and its gap
// The basic colours, RGB, row by row.
constexpr std::uint32_t kBasicColors[kColumns * kRows] = {
    0xFF8080, 0xFFFF80, 0x80FF80, 0x00FF80, 0x80FFFF, 0x0080FF, 0xFF80C0, 0xFF80FF,
    0xFF0000, 0xFFFF00, 0x80FF00, 0x00FF40, 0x00FFFF, 0x0080C0, 0x8080C0, 0xFF00FF,
    0x804040, 0xFF8040, 0x00FF00, 0x008080, 0x004080, 0x8080FF, 0x800040, 0xFF0080,
    0x800000, 0xFF8000, 0x008000, 0x008040, 0x0000FF, 0x0000A0, 0x800080, 0x8000FF,
    0x400000, 0x804000, 0x004000, 0x004040, 0x000080, 0x000040, 0x400040, 0x400080,
    0x000000, 0x808000, 0x808040, 0x808080, 0x408080, 0xC0C0C0, 0x400040, 0xFFFFFF,
};

TColor fromRgb(std::uint32_t Rgb) {
    return static_cast<TColor>(((Rgb & 0xFF) << 16) | (Rgb & 0xFF00) | ((Rgb >> 16) & 0xFF));
}
std::uint32_t toRgb(TColor C) {
    const auto ref = static_cast<std::uint32_t>(ColorToRGB(C)) & 0xFFFFFF;
    return ((ref & 0xFF) << 16) | (ref & 0xFF00) | ((ref >> 16) & 0xFF);
}

// A grid of swatches: a focusable control that arrows and clicks move through.
class ColorGrid : public TCustomControl {
public:
    ColorGrid(TComponent* AOwner, int Rows, std::function<TColor(int)> ColorOf)
        : TCustomControl(AOwner), rows_(Rows), colorOf_(std::move(ColorOf)) {
        SetTabStop(true);
    }
    ~ColorGrid() override { Destroying(); }
    int Selected() const { return selected_; }
    void Select(int Index) {
        if (Index == selected_) return;
        selected_ = Index;
        Invalidate();
    }
    TRect CellRect(int Index) const {
        const int x = (Index % kColumns) * kCell, y = (Index / kColumns) * kCell;
        return {x + 2, y + 2, x + kCell - 2, y + kCell - 2};
    }
    unsigned WantKeys() const override { return wkArrows; }
    std::function<void()> OnSelect;

protected:
    void Paint() override {
        const HDC dc = Canvas()->Handle();
        FillSolid(dc, ClientRect(), ColorToRGB(clBtnFace));
        for (int i = 0; i < kColumns * rows_; ++i) {
            TRect r = CellRect(i);
            DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT);
            FillSolid(dc, InflateRect(r, -2, -2), ColorToRGB(colorOf_(i)));
            if (i == selected_) {
                FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
                if (Focused()) {
                    TRect focus = InflateRect(r, 2, 2);
                    DrawFocusRect(dc, &focus);
                }
            }
        }
    }
    void KeyDown(UINT Key, std::uint8_t Shift) override {
        int at = selected_ < 0 ? 0 : selected_;
        const int col = at % kColumns, row = at / kColumns;
        if (Key == VK_LEFT && col > 0) --at;
        else if (Key == VK_RIGHT && col < kColumns - 1) ++at;
        else if (Key == VK_UP && row > 0) at -= kColumns;
        else if (Key == VK_DOWN && row < rows_ - 1) at += kColumns;
        else if (Key != VK_LEFT && Key != VK_RIGHT && Key != VK_UP && Key != VK_DOWN) {
            TCustomControl::KeyDown(Key, Shift);
            return;
        }
        choose(at);
    }
    LRESULT WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) override {
        if (Msg == WM_LBUTTONDOWN) {
            if (!FocusOnPress()) return 0;
            const TPoint p = PointFromLParam(LParam);
            for (int i = 0; i < kColumns * rows_; ++i)
                if (CellRect(i).Contains(p)) choose(i);
            return 0;
        }
        return TCustomControl::WndProc(Msg, WParam, LParam);
    }

private:
    void choose(int Index) {
        Select(Index);
        if (OnSelect) OnSelect();
    }
    int rows_;
    std::function<TColor(int)> colorOf_;
    int selected_ = -1;
};

// The custom colours as the dialog's list gives them: "ColorA=..." to "ColorP=...".
int customSlot(const std::string& Line, std::string& Value) {
    const std::size_t eq = Line.find('=');
    if (eq != 6) return -1;
    for (std::size_t i = 0; i < 5; ++i)
        if (std::tolower(static_cast<unsigned char>(Line[i])) != "color"[i]) return -1;
    const int slot = std::toupper(static_cast<unsigned char>(Line[5])) - 'A';
    if (slot < 0 || slot >= TColorDialog::kCustomColorCount) return -1;
    Value = Line.substr(eq + 1);
    return slot;
}

// A hexadecimal colour value; clNone for none (empty, not a number, or one with the top byte set
// such as FFFFFFFF, the empty slot).
TColor parseCustom(const std::string& Value) {
    if (Value.empty() || Value.size() > 8) return clNone;
    std::uint32_t v = 0;
    for (char c : Value) {
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit < 0) return clNone;
        v = v * 16 + static_cast<std::uint32_t>(digit);
    }
    return v > 0xFFFFFF ? clNone : static_cast<TColor>(v);
}

class ColorDialogForm {
public:
    ColorDialogForm(TColorDialog& Dialog, TComponent* Owner) : dialog_(Dialog), form_(new TForm(Owner)) {
        TForm* f = form_.get();
        f->SetName("ColorDialog");
        f->SetCaption("Color");
        f->SetBorderStyle(bsDialog);
        f->SetBorderIcons(static_cast<TBorderIcons>(biSystemMenu));
        f->SetPosition(poScreenCenter);
        f->SetClientWidth(kColumns * kCell + 16);
        const int customTop = kRows * kCell + 22 + 22; // below the basic grid and the custom grid's label
        const int valueTop = customTop + kCustomRows * kCell + 34;
        f->SetClientHeight(valueTop + 74);
        for (int i = 0; i < TColorDialog::kCustomColorCount; ++i) custom_[static_cast<std::size_t>(i)] = Dialog.CustomColor(i);

        auto* caption = new TLabel(f);
        caption->SetName("BasicColorsLabel");
        caption->SetParent(f);
        caption->SetBounds(8, 6, 100, 13);
        caption->SetCaption("&Basic colors:");
        grid_ = new ColorGrid(f, kRows, [](int I) { return fromRgb(kBasicColors[I]); });
        grid_->SetName("BasicColors");
        grid_->SetParent(f);
        grid_->SetBounds(8, 22, kColumns * kCell, kRows * kCell);
        caption->SetFocusControl(grid_);
        auto* customLabel = new TLabel(f);
        customLabel->SetName("CustomColorsLabel");
        customLabel->SetParent(f);
        customLabel->SetBounds(8, customTop - 16, 100, 13);
        customLabel->SetCaption("&Custom colors:");
        // An empty slot shows white, as the classic dialog's do.
        customGrid_ = new ColorGrid(f, kCustomRows, [this](int I) {
            const TColor c = custom_[static_cast<std::size_t>(I)];
            return c == clNone ? clWhite : c;
        });
        customGrid_->SetName("CustomColors");
        customGrid_->SetParent(f);
        customGrid_->SetBounds(8, customTop, kColumns * kCell, kCustomRows * kCell);
        customLabel->SetFocusControl(customGrid_);
        add_ = new TButton(f);
        add_->SetName("AddCustom");
        add_->SetParent(f);
        add_->SetCaption("&Add to Custom Colors");
        add_->SetBounds(8, customTop + kCustomRows * kCell + 4, kColumns * kCell, 23);
        add_->SetEnabled(!(Dialog.Options() & ColorDialogOption(cdPreventFullOpen)));
        add_->SetOnClick(TNotifyEvent::Bind<&ColorDialogForm::addCustom>(this));
        auto* valueLabel = new TLabel(f);
        valueLabel->SetName("ColorValueLabel");
        valueLabel->SetParent(f);
        valueLabel->SetBounds(8, valueTop + 3, 40, 13);
        valueLabel->SetCaption("&Value:");
        value_ = new TEdit(f);
        value_->SetName("ColorValue");
        value_->SetParent(f);
        value_->SetBounds(52, valueTop, 70, 21);
        value_->SetMaxLength(6);
        valueLabel->SetFocusControl(value_);
        sample_ = new TPanel(f);
        sample_->SetName("Sample");
        sample_->SetParent(f);
        sample_->SetBevelOuter(bvLowered);
        sample_->SetBounds(130, valueTop, kColumns * kCell + 8 - 130, 21);
        auto* ok = new TButton(f);
        ok->SetName("OK");
        ok->SetParent(f);
        ok->SetCaption("OK");
        ok->SetDefault(true);
        ok->SetModalResult(mrOk);
        ok->SetBounds(kColumns * kCell + 8 - 2 * 75 - 6, valueTop + 34, 75, 23);
        auto* cancel = new TButton(f);
        cancel->SetName("Cancel");
        cancel->SetParent(f);
        cancel->SetCaption("Cancel");
        cancel->SetCancel(true);
        cancel->SetModalResult(mrCancel);
        cancel->SetBounds(kColumns * kCell + 8 - 75, valueTop + 34, 75, 23);

        show(Dialog.Color());
        for (int i = 0; i < kColumns * kRows; ++i)
            if (kBasicColors[i] == toRgb(chosen_)) grid_->Select(i);
        grid_->OnSelect = [this] { show(fromRgb(kBasicColors[grid_->Selected()])); };
        customGrid_->Select(0);
        customGrid_->OnSelect = [this] {
            const TColor c = custom_[static_cast<std::size_t>(customGrid_->Selected())];
            grid_->Select(-1);
            show(c == clNone ? clWhite : c);
        };
        value_->SetOnChange(TNotifyEvent::Bind<&ColorDialogForm::typed>(this));
        f->SetActiveControl(grid_);
    }
    ~ColorDialogForm() { form_->DoDestroy(); }

    bool Run() {
        if (form_->ShowModal() != mrOk) return false;
        dialog_.SetColor(chosen_);
        for (int i = 0; i < TColorDialog::kCustomColorCount; ++i) dialog_.SetCustomColor(i, custom_[static_cast<std::size_t>(i)]);
        return true;
    }

private:
    void show(TColor Color) {
        chosen_ = Color;
        char text[8];
        std::snprintf(text, sizeof text, "%06X", static_cast<unsigned>(toRgb(Color)));
        syncing_ = true;
        value_->SetText(text);
        syncing_ = false;
        sample_->SetColor(Color);
    }
    // The colour goes into the marked custom slot; the next slot is marked for the next one.
    void addCustom(TObject*) {
        const int slot = std::max(0, customGrid_->Selected());
        custom_[static_cast<std::size_t>(slot)] = static_cast<TColor>(ColorToRGB(chosen_) & 0xFFFFFF);
        customGrid_->Select((slot + 1) % TColorDialog::kCustomColorCount);
        customGrid_->Invalidate();
    }
    void typed(TObject*) {
        if (syncing_) return;
        const std::string& text = value_->Text();
        if (text.size() != 6) return;
        std::uint32_t rgb = 0;
        for (char c : text) {
            int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (digit < 0) return;
            rgb = rgb * 16 + static_cast<std::uint32_t>(digit);
        }
        chosen_ = fromRgb(rgb);
        sample_->SetColor(chosen_);
        int match = -1;
        for (int i = 0; i < kColumns * kRows; ++i)
            if (kBasicColors[i] == rgb) match = i;
        grid_->Select(match);
    }

    TColorDialog& dialog_;
    std::unique_ptr<TForm> form_;
    ColorGrid* grid_ = nullptr;
    ColorGrid* customGrid_ = nullptr;
    TButton* add_ = nullptr;
    std::array<TColor, TColorDialog::kCustomColorCount> custom_{};
    TEdit* value_ = nullptr;
    TPanel* sample_ = nullptr;
    TColor chosen_ = clBlack;
    bool syncing_ = false;
};

} // namespace

TColorDialog::TColorDialog(TComponent* AOwner) : TCommonDialog(AOwner), customColors_(std::make_unique<TStrings>()) {}

TColorDialog::~TColorDialog() = default;

void TColorDialog::SetCustomColors(TStrings* Value) { customColors_->Assign(Value); }

TColor TColorDialog::CustomColor(int Index) const {
    std::string value;
    for (const std::string& line : customColors_->Lines())
        if (customSlot(line, value) == Index) return parseCustom(value);
    return clNone;
}

void TColorDialog::SetCustomColor(int Index, TColor Value) {
    if (Index < 0 || Index >= kCustomColorCount) return;
    char text[24];
    std::snprintf(text, sizeof text, "Color%c=%.6X", static_cast<char>('A' + Index),
                  Value == clNone ? 0xFFFFFFFFu : static_cast<unsigned>(ColorToRGB(Value)) & 0xFFFFFFu);
    // The line of the slot is replaced where it is; a missing one is added.
    std::string value;
    const std::vector<std::string>& lines = customColors_->Lines();
    for (int i = 0; i < static_cast<int>(lines.size()); ++i)
        if (customSlot(lines[static_cast<std::size_t>(i)], value) == Index) {
            if (lines[static_cast<std::size_t>(i)] != text) customColors_->SetStrings(i, text);
            return;
        }
    customColors_->Add(text);
}

bool TColorDialog::Execute() {
    if (!Desktop::Current()) throw EInvalidOperation(std::string("There is no desktop to show a dialog on") + kMakeADesktop);
    ColorDialogForm dialog(*this, Application());
    return dialog.Run();
}

void RegisterColorDialogClass(TClassRegistry& R) {
    static const TEnumInfo options{"TColorDialogOption", {"cdFullOpen", "cdPreventFullOpen", "cdShowHelp", "cdSolidColor", "cdAnyColor"}};
    R.Register<TColorDialog, TCommonDialog>()
        .Color("Color", &TColorDialog::Color, &TColorDialog::SetColor).Default(clBlack)
        .Object("CustomColors", &TColorDialog::CustomColors, [](TColorDialog& D, TStrings* V) { D.SetCustomColors(V); })
        .Set("Options", options, &TColorDialog::Options, &TColorDialog::SetOptions).Default(0);
}

} // namespace vb
