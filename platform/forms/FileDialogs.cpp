// TOpenDialog and TSaveDialog: a modal dialog of our own over the file system.
#include "platform/core/Exceptions.h"
#include "platform/forms/Application.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Form.h"
#include "platform/forms/Properties.h"
#include "platform/forms/StdCtrls.h"
#include "platform/forms/StringList.h"
#include "platform/forms/private/DialogControls.h"
#include "platform/forms/private/FrameworkClasses.h"
#include "platform/windows/Desktop.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <system_error>

namespace vb {

namespace fs = std::filesystem;

namespace {

std::string lower(std::string S) {
    for (char& c : S) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return S;
}

bool hasWildcard(const std::string& S) { return S.find_first_of("*?") != std::string::npos; }

// * and ? over bytes, iteratively (no recursion, linear in practice).
bool wildcardMatch(const std::string& Name, const std::string& Mask) {
    std::size_t n = 0, m = 0, starM = std::string::npos, starN = 0;
    while (n < Name.size()) {
        if (m < Mask.size() && (Mask[m] == '?' || Mask[m] == Name[n])) {
            ++n;
            ++m;
        } else if (m < Mask.size() && Mask[m] == '*') {
            starM = m++;
            starN = n;
        } else if (starM != std::string::npos) {
            m = starM + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (m < Mask.size() && Mask[m] == '*') ++m;
    return m == Mask.size();
}

constexpr int kMargin = 8;

} // namespace

TOpenDialog::TOpenDialog(TComponent* AOwner) : TCommonDialog(AOwner), files_(std::make_unique<TStrings>()) {}

TOpenDialog::~TOpenDialog() = default;

std::vector<std::string> TOpenDialog::SplitFileNames(const std::string& Text) {
    std::vector<std::string> names;
    if (Text.find('"') == std::string::npos) {
        const std::size_t first = Text.find_first_not_of(' ');
        if (first != std::string::npos) names.push_back(Text.substr(first, Text.find_last_not_of(' ') - first + 1));
        return names;
    }
    // "a b.txt" "c.txt": what stands between each pair of quotes; an open quote runs to the end.
    std::size_t at = 0;
    while ((at = Text.find('"', at)) != std::string::npos) {
        const std::size_t end = Text.find('"', at + 1);
        std::string name = Text.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
        if (!name.empty()) names.push_back(std::move(name));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return names;
}

bool TOpenDialog::MatchesMask(const std::string& Name, const std::string& Mask) {
    if (Mask == "*.*" || Mask == "*") return true;
    return wildcardMatch(lower(Name), lower(Mask));
}

std::vector<TOpenDialog::FilterEntry> TOpenDialog::FilterEntries() const {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= filter_.size() && !filter_.empty()) {
        const std::size_t bar = filter_.find('|', start);
        parts.push_back(filter_.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    std::vector<FilterEntry> entries;
    for (std::size_t i = 0; i < parts.size(); i += 2) {
        FilterEntry e;
        e.Description = parts[i];
        const std::string masks = i + 1 < parts.size() ? parts[i + 1] : std::string("*");
        std::size_t from = 0;
        while (from <= masks.size()) {
            const std::size_t semi = masks.find(';', from);
            std::string mask = masks.substr(from, semi == std::string::npos ? std::string::npos : semi - from);
            mask.erase(0, mask.find_first_not_of(' '));
            mask.erase(mask.find_last_not_of(' ') + 1);
            if (!mask.empty()) e.Masks.push_back(mask);
            if (semi == std::string::npos) break;
            from = semi + 1;
        }
        if (e.Masks.empty()) e.Masks.push_back("*");
        entries.push_back(std::move(e));
    }
    return entries;
}

namespace {

// The dialog while it is open: its form, its controls, and the folder it shows.
class FileDialogForm {
public:
    FileDialogForm(TOpenDialog& Dialog, bool Saving, TComponent* Owner)
        : dialog_(Dialog), saving_(Saving), form_(new TForm(Owner)), filters_(Dialog.FilterEntries()) {
        TForm* f = form_.get();
        f->SetName(Saving ? "SaveDialog" : "OpenDialog");
        f->SetCaption(!Dialog.Title().empty() ? Dialog.Title() : Saving ? "Save As" : "Open");
        f->SetBorderStyle(bsDialog);
        f->SetBorderIcons(static_cast<TBorderIcons>(biSystemMenu));
        f->SetPosition(poScreenCenter);
        f->SetClientWidth(420);
        f->SetClientHeight(300);

        label("FolderLabel", "&Look in:", kMargin, kMargin + 3);
        folder_ = add<TEdit>("Folder", 70, kMargin, 342, 21);
        list_ = add<TListBox>("FileList", kMargin, 36, 404, 160);
        list_->SetMultiSelect((Dialog.Options() & OpenOption(ofAllowMultiSelect)) != 0);
        label("FileNameLabel", "File &name:", kMargin, 207);
        name_ = add<TEdit>("FileName", 90, 204, 240, 21);
        label("FilterLabel", "Files of &type:", kMargin, 233);
        filterList_ = add<TListBox>("FilterList", 90, 232, 240, 60);
        auto* ok = add<TButton>("OK", 340, 204, 72, 23);
        ok->SetCaption(Saving ? "&Save" : "&Open");
        ok->SetDefault(true);
        ok->SetOnClick(TNotifyEvent::Bind<&FileDialogForm::okClick>(this));
        auto* cancel = add<TButton>("Cancel", 340, 233, 72, 23);
        cancel->SetCaption("Cancel");
        cancel->SetCancel(true);
        cancel->SetModalResult(mrCancel);
        As<TLabel>(f->FindComponent("FolderLabel"))->SetFocusControl(folder_);
        As<TLabel>(f->FindComponent("FileNameLabel"))->SetFocusControl(name_);
        As<TLabel>(f->FindComponent("FilterLabel"))->SetFocusControl(filterList_);

        std::vector<std::string> descriptions;
        for (const auto& e : filters_) descriptions.push_back(e.Description);
        if (descriptions.empty()) descriptions.push_back("All files");
        filterList_->SetItems(descriptions);
        filterList_->SetItemIndex(std::clamp(Dialog.FilterIndex() - 1, 0, filterList_->Count() - 1));

        // The folder: InitialDir, else the one of FileName, else the working folder.
        std::error_code ec;
        fs::path start = Dialog.InitialDir();
        const fs::path given = Dialog.FileName();
        if (start.empty() && given.has_parent_path()) start = given.parent_path();
        if (start.empty() || !fs::is_directory(start, ec)) start = fs::current_path(ec);
        folderPath_ = fs::absolute(start, ec).lexically_normal();
        name_->SetText(given.filename().string());

        list_->SetOnClick(TNotifyEvent::Bind<&FileDialogForm::picked>(this));
        filterList_->SetOnClick(TNotifyEvent::Bind<&FileDialogForm::filterPicked>(this));
        fill();
        f->SetActiveControl(name_);
    }

    ~FileDialogForm() { form_->DoDestroy(); }

    bool Run() {
        if (form_->ShowModal() != mrOk) return false;
        dialog_.SetFileName(chosen_.front());
        dialog_.Files()->SetLines(chosen_);
        if (!filters_.empty()) dialog_.SetFilterIndex(filterList_->ItemIndex() + 1);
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

    std::vector<std::string> masks() const {
        if (!typedMask_.empty()) return {typedMask_};
        const int i = filterList_->ItemIndex();
        if (i >= 0 && i < static_cast<int>(filters_.size())) return filters_[static_cast<std::size_t>(i)].Masks;
        return {"*"};
    }

    // The folder's subfolders, then its files that match, each sorted without regard to case.
    void fill() {
        folder_->SetText(folderPath_.string());
        std::vector<std::string> folders, files;
        std::error_code ec;
        const bool hidden = (dialog_.Options() & OpenOption(ofForceShowHidden)) != 0;
        for (fs::directory_iterator it(folderPath_, fs::directory_options::skip_permission_denied, ec), end;
             !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (!hidden && name.starts_with('.')) continue;
            std::error_code typeError;
            if (it->is_directory(typeError)) {
                folders.push_back(name);
                continue;
            }
            const std::vector<std::string> m = masks();
            if (std::any_of(m.begin(), m.end(), [&](const std::string& Mask) { return TOpenDialog::MatchesMask(name, Mask); }))
                files.push_back(name);
        }
        const auto byName = [](const std::string& A, const std::string& B) { return lower(A) < lower(B); };
        std::sort(folders.begin(), folders.end(), byName);
        std::sort(files.begin(), files.end(), byName);
        std::vector<std::string> lines;
        if (folderPath_.has_relative_path()) lines.push_back("[..]");
        for (const std::string& d : folders) lines.push_back("[" + d + "]");
        for (std::string& file : files) lines.push_back(std::move(file));
        list_->SetItems(lines);
    }

    static bool isFolderLine(const std::string& Line) { return Line.size() >= 2 && Line.front() == '[' && Line.back() == ']'; }

    void openFolder(const fs::path& Path) {
        std::error_code ec;
        folderPath_ = fs::absolute(Path, ec).lexically_normal();
        if (folderPath_.has_relative_path() && folderPath_.filename().empty()) folderPath_ = folderPath_.parent_path();
        fill();
    }

    void picked(TObject*) {
        const int i = list_->ItemIndex();
        if (i < 0) return;
        if (list_->MultiSelect()) {
            // The files selected, each in quotes once there are several.
            std::vector<std::string> files;
            for (int n = 0; n < list_->Count(); ++n)
                if (list_->Selected(n) && !isFolderLine(list_->Item(n))) files.push_back(list_->Item(n));
            if (files.size() > 1) {
                std::string text;
                for (const std::string& file : files) text += (text.empty() ? "\"" : " \"") + file + "\"";
                name_->SetText(text);
                return;
            }
            if (files.size() == 1) name_->SetText(files.front());
            return;
        }
        const std::string& line = list_->Item(i);
        if (!isFolderLine(line)) name_->SetText(line);
    }

    void filterPicked(TObject*) {
        typedMask_.clear();
        fill();
    }

    void okClick(TObject*) {
        std::error_code ec;
        // Return in the folder edit goes to the folder typed.
        if (folder_->Focused()) {
            const fs::path typed = folder_->Text();
            if (fs::is_directory(typed, ec))
                openFolder(typed);
            else
                ShowMessage(folder_->Text() + "\nThe folder does not exist.");
            return;
        }
        // A folder chosen in the list opens.
        if (list_->Focused() && list_->ItemIndex() >= 0 && isFolderLine(list_->Item(list_->ItemIndex()))) {
            const std::string& line = list_->Item(list_->ItemIndex());
            openFolder(line == "[..]" ? folderPath_.parent_path() : folderPath_ / line.substr(1, line.size() - 2));
            return;
        }
        const std::string text = name_->Text();
        const std::vector<std::string> names = TOpenDialog::SplitFileNames(text);
        if (names.empty()) return;
        const TOpenOptions options = dialog_.Options();
        if (names.size() > 1 && !(options & OpenOption(ofAllowMultiSelect))) {
            ShowMessage(text + "\nThe file name is not valid.");
            return;
        }
        if (names.size() == 1 && hasWildcard(names.front())) {
            typedMask_ = names.front();
            fill();
            return;
        }
        std::vector<std::string> chosen;
        for (const std::string& name : names) {
            fs::path path = fs::path(name).is_absolute() ? fs::path(name) : folderPath_ / name;
            path = path.lexically_normal();
            if (fs::is_directory(path, ec)) {
                // One folder opens; among several names it is no file.
                if (names.size() > 1) {
                    ShowMessage(path.string() + "\nThe file name is not valid.");
                    return;
                }
                openFolder(path);
                name_->SetText("");
                return;
            }
            if (!path.has_extension() && !dialog_.DefaultExt().empty()) {
                std::string ext = dialog_.DefaultExt();
                if (ext.front() == '.') ext.erase(0, 1);
                path += "." + ext;
            }
            const bool exists = fs::exists(path, ec);
            if ((options & OpenOption(ofPathMustExist)) && !fs::is_directory(path.parent_path(), ec)) {
                ShowMessage(path.parent_path().string() + "\nThe folder does not exist.");
                return;
            }
            if ((options & OpenOption(ofFileMustExist)) && !exists && !saving_) {
                ShowMessage(path.string() + "\nFile not found.");
                return;
            }
            if (saving_ && exists && (options & OpenOption(ofOverwritePrompt)) &&
                !ConfirmYesNo(path.filename().string() + " already exists.\nDo you want to replace it?"))
                return;
            chosen.push_back(path.string());
        }
        chosen_ = std::move(chosen);
        form_->SetModalResult(mrOk);
    }

    TOpenDialog& dialog_;
    bool saving_;
    std::unique_ptr<TForm> form_;
    std::vector<TOpenDialog::FilterEntry> filters_;
    fs::path folderPath_;
    std::string typedMask_;
    std::vector<std::string> chosen_;
    TEdit* folder_ = nullptr;
    TListBox* list_ = nullptr;
    TEdit* name_ = nullptr;
    TListBox* filterList_ = nullptr;
};

} // namespace

bool TOpenDialog::Execute() {
    if (!Desktop::Current()) throw EInvalidOperation(std::string("There is no desktop to show a dialog on") + kMakeADesktop);
    FileDialogForm dialog(*this, Saving(), Application());
    return dialog.Run();
}

bool ConfirmYesNo(const std::string& Text) {
    TApplication* app = Application();
    if (app) app->NoteShownMessage(Text);
    if (!Desktop::Current()) throw EInvalidOperation(std::string("There is no desktop to show a message on") + kMakeADesktop);
    std::unique_ptr<TForm> form(new TForm(app));
    const auto destroy = [&] { form->DoDestroy(); };
    form->SetName("ConfirmForm");
    form->SetCaption(app ? app->DisplayTitle() : "Confirm");
    form->SetBorderStyle(bsDialog);
    form->SetBorderIcons(static_cast<TBorderIcons>(biSystemMenu));
    form->SetPosition(poScreenCenter);
    auto* label = new TLabel(form.get());
    label->SetName("Message");
    label->SetShowAccelChar(false);
    label->SetParent(form.get());
    label->SetCaption(Text);
    label->SetLeft(12);
    label->SetTop(12);
    auto button = [&](const char* Name, const char* Caption, TModalResult Result) {
        auto* b = new TButton(form.get());
        b->SetName(Name);
        b->SetCaption(Caption);
        b->SetModalResult(Result);
        b->SetParent(form.get());
        return b;
    };
    TButton* yes = button("Yes", "&Yes", mrYes);
    TButton* no = button("No", "&No", mrNo);
    yes->SetDefault(true);
    no->SetCancel(true);
    const int width = std::max(label->Width() + 24, 2 * 75 + 8 + 24);
    const int top = label->Top() + label->Height() + 12;
    yes->SetBounds(width / 2 - 75 - 4, top, 75, 23);
    no->SetBounds(width / 2 + 4, top, 75, 23);
    form->SetClientWidth(width);
    form->SetClientHeight(top + 23 + 12);
    form->SetActiveControl(yes);
    const bool answer = form->ShowModal() == mrYes;
    destroy();
    return answer;
}

void RegisterFileDialogClasses(TClassRegistry& R) {
    static const TEnumInfo options{"TOpenOption",
                                   {"ofReadOnly", "ofOverwritePrompt", "ofHideReadOnly", "ofNoChangeDir", "ofShowHelp",
                                    "ofNoValidate", "ofAllowMultiSelect", "ofExtensionDifferent", "ofPathMustExist",
                                    "ofFileMustExist", "ofCreatePrompt", "ofShareAware", "ofNoReadOnlyReturn",
                                    "ofNoTestFileCreate", "ofNoNetworkButton", "ofNoLongNames", "ofOldStyleDialog",
                                    "ofNoDereferenceLinks", "ofEnableIncludeNotify", "ofEnableSizing",
                                    "ofDontAddToRecent", "ofForceShowHidden"}};
    R.Register<TOpenDialog, TCommonDialog>()
        .String("DefaultExt", &TOpenDialog::DefaultExt, &TOpenDialog::SetDefaultExt)
        .String("FileName", &TOpenDialog::FileName, &TOpenDialog::SetFileName)
        .String("Filter", &TOpenDialog::Filter, &TOpenDialog::SetFilter)
        .Integer("FilterIndex", &TOpenDialog::FilterIndex, &TOpenDialog::SetFilterIndex).Default(1).Range(0, 100000)
        .String("InitialDir", &TOpenDialog::InitialDir, &TOpenDialog::SetInitialDir)
        .Set("Options", options, &TOpenDialog::Options, &TOpenDialog::SetOptions).Default(kDefaultOpenOptions)
        .String("Title", &TOpenDialog::Title, &TOpenDialog::SetTitle);
    R.Register<TSaveDialog, TOpenDialog>();
}

} // namespace vb
