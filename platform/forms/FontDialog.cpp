/*
 * Lets the user choose a font's family, style and size in a modal dialog, and builds the list of
 * families on offer. TFontDialog::Execute puts a FontDialogForm on the stack, which fills its
 * controls from the dialog's TFont and runs the form modally. While it is open, each edit and its
 * list follow each other through the event handlers, with syncing_ marking changes made by code so
 * that they are not taken for typing. okClick checks the choices before it ends the dialog, and
 * Run writes them to the TFont after that, so cancelling leaves the font as it was.
 */
#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/forms/Application.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/Form.h"
#include "platform/forms/StdCtrls.h"
#include "platform/forms/private/DialogControls.h"
#include "platform/text/FontEngine.h"
#include "platform/windows/Desktop.h"
#include "platform/windows/Messages.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <memory>

namespace vb {

namespace {

constexpr int kStandardSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
constexpr int kSmallestSize = 1;
constexpr int kLargestSize = 750;
// The index is a pair of bits, 1 for bold and 2 for italic, so 3 is Bold Italic. The constructor,
// Run and updateSample compute with it, so the order here must not change.
const char* const kStyleNames[] = {"Regular", "Bold", "Italic", "Bold Italic"};

// Works byte by byte, through unsigned char because tolower is undefined for a negative char.
std::string Lower(std::string_view S) {
    std::string out(S);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

struct ConfigDeleter {
    void operator()(FcConfig* C) const { FcConfigDestroy(C); }
};
struct PatternDeleter {
    void operator()(FcPattern* P) const { FcPatternDestroy(P); }
};
struct ObjectSetDeleter {
    void operator()(FcObjectSet* O) const { FcObjectSetDestroy(O); }
};
struct FontSetDeleter {
    void operator()(FcFontSet* S) const { FcFontSetDestroy(S); }
};

// The dialog while it is open: its form, its controls, and how they follow each other.
class FontDialogForm {
public:
    // Controls come first, then their values from the dialog's font, and the event handlers last,
    // so that filling the controls does not run them.
    FontDialogForm(TFontDialog& Dialog, TComponent* Owner) : dialog_(Dialog), form_(new TForm(Owner)) {
        TForm* f = form_.get();
        f->SetName("FontDialog");
        f->SetCaption("Font");
        f->SetBorderStyle(bsDialog);
        f->SetBorderIcons(static_cast<TBorderIcons>(biSystemMenu));
        f->SetPosition(poScreenCenter);
        f->SetClientWidth(430);
        f->SetClientHeight(236);

        label("FontNameLabel", "&Font:", 8, 8);
        name_ = add<TEdit>("FontName", 8, 24, 160, 21);
        names_ = add<TListBox>("FontNameList", 8, 47, 160, 108);
        names_->SetTabStop(false); // with its edit, as one combined box
        label("FontStyleLabel", "Font st&yle:", 176, 8);
        styles_ = add<TListBox>("FontStyle", 176, 24, 110, 131);
        label("FontSizeLabel", "&Size:", 294, 8);
        size_ = add<TEdit>("FontSize", 294, 24, 50, 21);
        sizes_ = add<TListBox>("FontSizeList", 294, 47, 50, 108);
        sizes_->SetTabStop(false);
        auto* frame = add<TPanel>("SampleFrame", 8, 166, 336, 62);
        frame->SetBevelOuter(bvLowered);
        frame->SetTabStop(false);
        // Made by hand because add takes no parent, and this label goes inside the frame.
        sample_ = new TLabel(f);
        sample_->SetName("Sample");
        sample_->SetParent(frame);
        sample_->SetAutoSize(false);
        sample_->SetAlignment(taCenter);
        sample_->SetLayout(tlCenter);
        sample_->SetBounds(2, 2, 332, 58);
        sample_->SetCaption("AaBbYyZz");
        ok_ = add<TButton>("OK", 352, 24, 70, 23);
        ok_->SetCaption("OK");
        ok_->SetDefault(true);
        ok_->SetOnClick(TNotifyEvent::Bind<&FontDialogForm::okClick>(this));
        auto* cancel = add<TButton>("Cancel", 352, 53, 70, 23);
        cancel->SetCaption("Cancel");
        cancel->SetCancel(true);
        cancel->SetModalResult(mrCancel);
        As<TLabel>(f->FindComponent("FontNameLabel"))->SetFocusControl(name_);
        As<TLabel>(f->FindComponent("FontStyleLabel"))->SetFocusControl(styles_);
        As<TLabel>(f->FindComponent("FontSizeLabel"))->SetFocusControl(size_);

        names_->SetItems(InstalledFontFamilies());
        std::vector<std::string> styleItems(std::begin(kStyleNames), std::end(kStyleNames));
        styles_->SetItems(styleItems);
        std::vector<std::string> sizeItems;
        // With limits of 10 and 20 the list holds 10, 11, 12, 14, 16, 18 and 20.
        for (int s : kStandardSizes)
            if (s >= Dialog.LowestSize() && s <= Dialog.HighestSize()) sizeItems.push_back(std::to_string(s));
        sizes_->SetItems(sizeItems);

        TFont* font = Dialog.Font();
        syncing_ = true;
        name_->SetText(font->Name());
        // A family that is not in the list leaves no row selected; chosenName then falls back to
        // the text of the edit.
        names_->SetItemIndex(names_->IndexOf(font->Name()));
        const bool bold = font->Style().Contains(fsBold);
        const bool italic = font->Style().Contains(fsItalic);
        styles_->SetItemIndex((bold ? 1 : 0) + (italic ? 2 : 0));
        size_->SetText(std::to_string(font->Size()));
        sizes_->SetItemIndex(sizes_->IndexOf(size_->Text()));
        syncing_ = false;

        name_->SetOnChange(TNotifyEvent::Bind<&FontDialogForm::nameTyped>(this));
        name_->SetOnKeyDown(TKeyEvent::Bind<&FontDialogForm::nameKey>(this));
        size_->SetOnKeyDown(TKeyEvent::Bind<&FontDialogForm::sizeKey>(this));
        names_->SetOnClick(TNotifyEvent::Bind<&FontDialogForm::namePicked>(this));
        styles_->SetOnClick(TNotifyEvent::Bind<&FontDialogForm::updateSample>(this));
        size_->SetOnChange(TNotifyEvent::Bind<&FontDialogForm::sizeTyped>(this));
        sizes_->SetOnClick(TNotifyEvent::Bind<&FontDialogForm::sizePicked>(this));
        // The handlers were not attached while the controls were filled, so the first sample is
        // asked for here.
        updateSample(nullptr);
        f->SetActiveControl(name_);
    }

    // Fires the form's destroy event while the form is still whole; form_ frees it right after
    // this body.
    ~FontDialogForm() { form_->DoDestroy(); }

    bool Run() {
        if (form_->ShowModal() != mrOk) return false;
        TFont* font = dialog_.Font();
        // Starts from the current set, so that style flags other than bold and italic survive the
        // dialog.
        TFontStyles style = font->Style();
        style.Exclude(fsBold);
        style.Exclude(fsItalic);
        const int s = std::max(0, styles_->ItemIndex());
        if (s & 1) style.Include(fsBold);
        if (s & 2) style.Include(fsItalic);
        font->SetName(chosenName());
        font->SetStyle(style);
        font->SetSize(chosenSize_);
        return true;
    }

private:
    template <class T>
    T* add(const char* Name, int Left, int Top, int Width, int Height) {
        return AddDialogControl<T>(form_.get(), Name, Left, Top, Width, Height);
    }
    void label(const char* Name, const char* Caption, int Left, int Top) {
        AddDialogLabel(form_.get(), Name, Caption, Left, Top);
    }

    // A selected row wins over the typed text: if typing "cour" has selected Courier New, the full
    // name is returned.
    std::string chosenName() const {
        return names_->ItemIndex() >= 0 ? names_->Item(names_->ItemIndex()) : name_->Text();
    }

    // Selects the first family that starts with the typed text, ignoring case. The list is sorted,
    // so "ari" picks Arial before Arial Black. Empty text or no match clears the selection, and
    // the text itself is left alone so that typing can go on.
    void nameTyped(TObject*) {
        if (syncing_) return;
        const std::string typed = Lower(name_->Text());
        int found = -1;
        if (!typed.empty())
            for (int i = 0; i < names_->Count() && found < 0; ++i)
                if (Lower(names_->Item(i)).starts_with(typed)) found = i;
        names_->SetItemIndex(found);
        updateSample(nullptr);
    }
    // Up, Down, PageUp and PageDown in an edit move in the list below it.
    static bool listKey(TListBox* List, UINT Key) {
        if (Key != VK_UP && Key != VK_DOWN && Key != VK_PRIOR && Key != VK_NEXT) return false;
        // One line less than a page, so that a line of the old page stays in view; at least 1, or
        // the key would not move at all.
        const int page = std::max(1, List->VisibleLines() - 1);
        const int step = Key == VK_UP ? -1 : Key == VK_DOWN ? 1 : Key == VK_PRIOR ? -page : page;
        if (List->Count() == 0) return true;
        // With no row selected, whichever key it is goes to the first row. Otherwise the move
        // stops at the ends: in a list of 16, PageDown by 7 goes from 3 to 10, and from 13 to 15.
        const int next = List->ItemIndex() < 0 ? 0 : std::clamp(List->ItemIndex() + step, 0, List->Count() - 1);
        List->SetItemIndex(next);
        return true;
    }
    void nameKey(TObject*, UINT& Key, std::uint8_t) {
        if (!listKey(names_, Key)) return;
        // A zero Key tells the sender that the key is used up, so the edit does not act on it as
        // well.
        Key = 0;
        namePicked(nullptr);
        name_->SelectAll();
    }
    void sizeKey(TObject*, UINT& Key, std::uint8_t) {
        if (!listKey(sizes_, Key)) return;
        Key = 0;
        sizePicked(nullptr);
        size_->SelectAll();
    }
    void namePicked(TObject*) {
        if (names_->ItemIndex() < 0) return;
        // Without the flag the new text could run nameTyped, which would search the list and
        // update the sample a second time.
        syncing_ = true;
        name_->SetText(names_->Item(names_->ItemIndex()));
        syncing_ = false;
        updateSample(nullptr);
    }
    void sizeTyped(TObject*) {
        if (syncing_) return;
        // The list mirrors the text and does not limit it: 13 matches no row and is still a valid
        // size.
        sizes_->SetItemIndex(sizes_->IndexOf(size_->Text()));
        updateSample(nullptr);
    }
    void sizePicked(TObject*) {
        if (sizes_->ItemIndex() < 0) return;
        syncing_ = true;
        size_->SetText(sizes_->Item(sizes_->ItemIndex()));
        syncing_ = false;
        updateSample(nullptr);
    }
    // The typed size, when it is a whole number in the allowed range.
    bool typedSize(int& Size) const {
        // Spaces at both ends are cut off first, because from_chars does not skip them.
        const std::string& text = size_->Text();
        const char* first = text.data();
        const char* last = first + text.size();
        while (first < last && *first == ' ') ++first;
        while (last > first && last[-1] == ' ') --last;
        // The number must reach the end of the text: "12pt" and "12.5" fail, and so do an empty
        // text and a number too large for int. "-5" parses, so the callers check the range
        // themselves.
        const auto [end, error] = std::from_chars(first, last, Size);
        return error == std::errc{} && end == last && first != last;
    }
    // Serves as a click handler and is also called directly with nullptr. A size that is half
    // typed or out of range leaves the sample at its last valid size, while family, style and
    // colour still follow.
    void updateSample(TObject*) {
        TFont* font = sample_->Font();
        font->SetName(chosenName());
        const int s = std::max(0, styles_->ItemIndex());
        TFontStyles style;
        if (s & 1) style.Include(fsBold);
        if (s & 2) style.Include(fsItalic);
        font->SetStyle(style);
        font->SetColor(dialog_.Font()->Color());
        int size = 0;
        if (typedSize(size) && size >= dialog_.LowestSize() && size <= dialog_.HighestSize()) font->SetSize(size);
    }
    // The first check that fails shows its message, moves the focus to the edit at fault and
    // returns without a modal result, which keeps the dialog open. A selected row is enough for
    // the name, even when the edit holds just its first letters.
    void okClick(TObject*) {
        if (names_->ItemIndex() < 0 && names_->IndexOf(name_->Text()) < 0) {
            ShowMessage("There is no font with that name.\nChoose a font from the list of fonts.");
            name_->SetFocus();
            return;
        }
        int size = 0;
        if (!typedSize(size)) {
            ShowMessage("Size must be a number.");
            size_->SetFocus();
            return;
        }
        if (size < dialog_.LowestSize() || size > dialog_.HighestSize()) {
            ShowMessage(Format("Size must be between %d and %d points.", {dialog_.LowestSize(), dialog_.HighestSize()}));
            size_->SetFocus();
            return;
        }
        chosenSize_ = size;
        form_->SetModalResult(mrOk);
    }

    TFontDialog& dialog_;
    // Owned here; the control pointers below are borrowed and must not be used once the form is
    // gone.
    std::unique_ptr<TForm> form_;
    TEdit* name_ = nullptr;
    TListBox* names_ = nullptr;
    TListBox* styles_ = nullptr;
    TEdit* size_ = nullptr;
    TListBox* sizes_ = nullptr;
    TLabel* sample_ = nullptr;
    TButton* ok_ = nullptr;
    bool syncing_ = false;
    // Set by okClick once the size has passed its checks, so Run need not parse the text again.
    int chosenSize_ = 0;
};

} // namespace

// Loads a Fontconfig configuration of its own on each call and frees it again, so the folder added
// below does not change the process's current configuration. Without a configuration the result is
// empty.
std::vector<std::string> InstalledFontFamilies() {
    std::unique_ptr<FcConfig, ConfigDeleter> config(FcInitLoadConfigAndFonts());
    std::vector<std::string> families;
    if (!config) return families;
    FcConfigAppFontAddDir(config.get(), reinterpret_cast<const FcChar8*>(kWineFontFolder));
    std::unique_ptr<FcPattern, PatternDeleter> pattern(FcPatternCreate());
    // Outline fonts can be drawn at whatever size the dialog allows; bitmap fonts are left out.
    FcPatternAddBool(pattern.get(), FC_OUTLINE, FcTrue);
    // Asking for the family alone makes FcFontList merge the styles of a family into one entry.
    std::unique_ptr<FcObjectSet, ObjectSetDeleter> objects(FcObjectSetBuild(FC_FAMILY, nullptr));
    std::unique_ptr<FcFontSet, FontSetDeleter> set(FcFontList(config.get(), pattern.get(), objects.get()));
    if (set)
        for (int i = 0; i < set->nfont; ++i) {
            FcChar8* family = nullptr;
            // The string belongs to the pattern, so it is copied before the font set is freed.
            if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch && family)
                families.emplace_back(reinterpret_cast<const char*>(family));
        }
    // The classic names the engine maps onto installed families.
    for (const char* classic : {"Arial", "Times New Roman", "Courier New"}) {
        // A classic name is offered when the family it maps onto is installed. If the classic font
        // itself is there, its name is now in the list twice, and the step after the sort removes
        // one.
        const std::string target = Lower(FontEngine::SubstituteFamily(classic));
        if (std::any_of(families.begin(), families.end(), [&](const std::string& F) { return Lower(F) == target; }))
            families.emplace_back(classic);
    }
    std::sort(families.begin(), families.end(),
              [](const std::string& A, const std::string& B) { return Lower(A) < Lower(B); });
    // unique compares neighbours, so it relies on the sort above having used the same case
    // folding.
    families.erase(std::unique(families.begin(), families.end(),
                               [](const std::string& A, const std::string& B) { return Lower(A) == Lower(B); }),
                   families.end());
    return families;
}

TFontDialog::TFontDialog(TComponent* AOwner) : TCommonDialog(AOwner), font_(std::make_unique<TFont>()) {}

// Announced here, while font_ and the rest of the object still exist.
TFontDialog::~TFontDialog() { Destroying(); }

// Zero or less means that no limit is set. With a minimum of 10 and no maximum the range is 10 to
// 750.
int TFontDialog::LowestSize() const { return minFontSize_ > 0 ? minFontSize_ : kSmallestSize; }
int TFontDialog::HighestSize() const { return maxFontSize_ > 0 ? maxFontSize_ : kLargestSize; }

bool TFontDialog::Execute() {
    if (!Desktop::Current()) throw EInvalidOperation(std::string("There is no desktop to show the font dialog on") + kMakeADesktop);
    FontDialogForm dialog(*this, Application());
    return dialog.Run();
}

} // namespace vb
