// TColorDialog: a modal dialog of our own with the classic basic colours.
#include "platform/core/Exceptions.h"
#include "platform/forms/Application.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/Form.h"
#include "platform/forms/Properties.h"
#include "platform/forms/StdCtrls.h"
#include "platform/forms/private/ControlPaint.h"
#include "platform/forms/private/FrameworkClasses.h"
#include "platform/gdi/Canvas.h"
#include "platform/windows/Desktop.h"

#include <cstdio>
#include <memory>

namespace vb {

namespace {

constexpr int kColumns = 8;
constexpr int kRows = 6;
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

TColor fromRgb(std::uint32_t rgb) {
    return static_cast<TColor>(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
}
std::uint32_t toRgb(TColor c) {
    const auto ref = static_cast<std::uint32_t>(ColorToRGB(c)) & 0xFFFFFF;
    return ((ref & 0xFF) << 16) | (ref & 0xFF00) | ((ref >> 16) & 0xFF);
}

// The grid of swatches: a focusable control that arrows and clicks move through.
class ColorGrid : public TCustomControl {
public:
    explicit ColorGrid(TComponent* owner) : TCustomControl(owner) { SetTabStop(true); }
    ~ColorGrid() override { Destroying(); }
    int Selected() const { return selected_; }
    void Select(int index) {
        if (index == selected_) return;
        selected_ = index;
        Invalidate();
    }
    TRect CellRect(int index) const {
        const int x = (index % kColumns) * kCell, y = (index / kColumns) * kCell;
        return {x + 2, y + 2, x + kCell - 2, y + kCell - 2};
    }
    unsigned WantKeys() const override { return wkArrows; }
    std::function<void()> OnSelect;

protected:
    void Paint() override {
        const HDC dc = Canvas()->Handle();
        FillSolid(dc, ClientRect(), ColorToRGB(clBtnFace));
        for (int i = 0; i < kColumns * kRows; ++i) {
            TRect r = CellRect(i);
            DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT);
            FillSolid(dc, InflateRect(r, -2, -2), ColorToRGB(fromRgb(kBasicColors[i])));
            if (i == selected_) {
                FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
                if (Focused()) {
                    TRect focus = InflateRect(r, 2, 2);
                    DrawFocusRect(dc, &focus);
                }
            }
        }
    }
    void KeyDown(UINT key, std::uint8_t shift) override {
        int at = selected_ < 0 ? 0 : selected_;
        const int col = at % kColumns, row = at / kColumns;
        if (key == VK_LEFT && col > 0) --at;
        else if (key == VK_RIGHT && col < kColumns - 1) ++at;
        else if (key == VK_UP && row > 0) at -= kColumns;
        else if (key == VK_DOWN && row < kRows - 1) at += kColumns;
        else if (key != VK_LEFT && key != VK_RIGHT && key != VK_UP && key != VK_DOWN) {
            TCustomControl::KeyDown(key, shift);
            return;
        }
        choose(at);
    }
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_LBUTTONDOWN) {
            if (!FocusOnPress()) return 0;
            const TPoint p = PointFromLParam(lParam);
            for (int i = 0; i < kColumns * kRows; ++i)
                if (CellRect(i).Contains(p)) choose(i);
            return 0;
        }
        return TCustomControl::WndProc(msg, wParam, lParam);
    }

private:
    void choose(int index) {
        Select(index);
        if (OnSelect) OnSelect();
    }
    int selected_ = -1;
};

class ColorDialogForm {
public:
    ColorDialogForm(TColorDialog& dialog, TComponent* owner) : dialog_(dialog), form_(new TForm(owner)) {
        TForm* f = form_.get();
        f->SetName("ColorDialog");
        f->SetCaption("Color");
        f->SetBorderStyle(bsDialog);
        f->SetBorderIcons(static_cast<TBorderIcons>(biSystemMenu));
        f->SetPosition(poScreenCenter);
        f->SetClientWidth(kColumns * kCell + 16);
        f->SetClientHeight(kRows * kCell + 104);

        auto* caption = new TLabel(f);
        caption->SetName("BasicColorsLabel");
        caption->SetParent(f);
        caption->SetBounds(8, 6, 100, 13);
        caption->SetCaption("&Basic colors:");
        grid_ = new ColorGrid(f);
        grid_->SetName("BasicColors");
        grid_->SetParent(f);
        grid_->SetBounds(8, 22, kColumns * kCell, kRows * kCell);
        caption->SetFocusControl(grid_);
        auto* valueLabel = new TLabel(f);
        valueLabel->SetName("ColorValueLabel");
        valueLabel->SetParent(f);
        valueLabel->SetBounds(8, kRows * kCell + 33, 40, 13);
        valueLabel->SetCaption("&Value:");
        value_ = new TEdit(f);
        value_->SetName("ColorValue");
        value_->SetParent(f);
        value_->SetBounds(52, kRows * kCell + 30, 70, 21);
        value_->SetMaxLength(6);
        valueLabel->SetFocusControl(value_);
        sample_ = new TPanel(f);
        sample_->SetName("Sample");
        sample_->SetParent(f);
        sample_->SetBevelOuter(bvLowered);
        sample_->SetBounds(130, kRows * kCell + 30, kColumns * kCell + 8 - 130, 21);
        auto* ok = new TButton(f);
        ok->SetName("OK");
        ok->SetParent(f);
        ok->SetCaption("OK");
        ok->SetDefault(true);
        ok->SetModalResult(mrOk);
        ok->SetBounds(kColumns * kCell + 8 - 2 * 75 - 6, kRows * kCell + 64, 75, 23);
        auto* cancel = new TButton(f);
        cancel->SetName("Cancel");
        cancel->SetParent(f);
        cancel->SetCaption("Cancel");
        cancel->SetCancel(true);
        cancel->SetModalResult(mrCancel);
        cancel->SetBounds(kColumns * kCell + 8 - 75, kRows * kCell + 64, 75, 23);

        show(dialog.Color());
        for (int i = 0; i < kColumns * kRows; ++i)
            if (kBasicColors[i] == toRgb(chosen_)) grid_->Select(i);
        grid_->OnSelect = [this] { show(fromRgb(kBasicColors[grid_->Selected()])); };
        value_->SetOnChange(TNotifyEvent::Bind<&ColorDialogForm::typed>(this));
        f->SetActiveControl(grid_);
    }
    ~ColorDialogForm() { form_->DoDestroy(); }

    bool Run() {
        if (form_->ShowModal() != mrOk) return false;
        dialog_.SetColor(chosen_);
        return true;
    }

private:
    void show(TColor color) {
        chosen_ = color;
        char text[8];
        std::snprintf(text, sizeof text, "%06X", static_cast<unsigned>(toRgb(color)));
        syncing_ = true;
        value_->SetText(text);
        syncing_ = false;
        sample_->SetColor(color);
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
    TEdit* value_ = nullptr;
    TPanel* sample_ = nullptr;
    TColor chosen_ = clBlack;
    bool syncing_ = false;
};

} // namespace

bool TColorDialog::Execute() {
    if (!Desktop::Current()) throw EInvalidOperation(std::string("There is no desktop to show a dialog on") + kMakeADesktop);
    ColorDialogForm dialog(*this, Application());
    return dialog.Run();
}

void RegisterColorDialogClass(TClassRegistry& r) {
    static const TEnumInfo options{"TColorDialogOption", {"cdFullOpen", "cdPreventFullOpen", "cdShowHelp", "cdSolidColor", "cdAnyColor"}};
    r.Register<TColorDialog, TCommonDialog>()
        .Color("Color", &TColorDialog::Color, &TColorDialog::SetColor).Default(clBlack)
        .Set("Options", options, &TColorDialog::Options, &TColorDialog::SetOptions).Default(0);
}

} // namespace vb
