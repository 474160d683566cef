#pragma once
// Message boxes and the font dialog.
//
// ShowMessage shows a modal box centred on the screen: the application's title as caption, the
// text (lines split at CR, LF and CR LF; long lines wrapped; & is shown as it is) and an OK
// button. Return, Escape, Space, a click on OK, the close button or Alt+F4 close it. The text is
// recorded in the application's ShownMessages. Every dialog is a TForm whose controls have
// names, so a program's tests can find them (FindComponent) while the dialog is open.
#include "platform/core/Object.h"
#include "platform/gdi/GraphicsObjects.h"
#include "platform/graphics/Color.h"

#include <cstdint>

#include <memory>
#include <string>
#include <vector>

namespace vb {

class TForm;
class TStrings;

// The message box's form ("MessageForm") holds the label "Message" and the button "OK".
void ShowMessage(const std::string& Text);

// The base of the dialog components: a component on a form that opens a modal dialog.
class TCommonDialog : public TComponent {
    VB_CLASS(TCommonDialog, TComponent)
public:
    explicit TCommonDialog(TComponent* AOwner) : TComponent(AOwner) {}
    // Shows the dialog modally; true when the user confirmed it.
    virtual bool Execute() = 0;
};

// The font dialog ("FontDialog", caption "Font"). Its controls: the edit "FontName" with the
// list "FontNameList" of the installed font families below it (typing selects the first family
// that starts with the typed text), the list "FontStyle" (Regular, Bold, Italic, Bold Italic),
// the edit "FontSize" with the list "FontSizeList" of sizes from 8 to 72 points, a sample text
// ("Sample") in the chosen font, and the buttons "OK" and "Cancel". A typed size must be a whole
// number within MinFontSize and MaxFontSize where they are not 0 (else 1 to 750 points); OK with
// another size, or with a name no family has, says so in a message box and keeps the dialog
// open. Execute returns true on OK and sets Font (name, style and size; colour and character set
// are kept); Cancel, Escape and closing leave Font as it was.
class TFontDialog : public TCommonDialog {
    VB_CLASS(TFontDialog, TCommonDialog)
public:
    explicit TFontDialog(TComponent* AOwner);
    ~TFontDialog() override;

    TFont* Font() { return font_.get(); }
    // Copies the attributes (Assign).
    void SetFont(TFont* Value) { font_->Assign(Value); }
    int MinFontSize() const { return minFontSize_; }
    void SetMinFontSize(int Value) { minFontSize_ = Value; }
    int MaxFontSize() const { return maxFontSize_; }
    void SetMaxFontSize(int Value) { maxFontSize_ = Value; }

    bool Execute() override;

    // The sizes a typed size must lie in.
    int LowestSize() const;
    int HighestSize() const;

private:
    std::unique_ptr<TFont> font_;
    int minFontSize_ = 0;
    int maxFontSize_ = 0;
};

// The options of the file dialogs, as the framework names them (bit n of TOpenOptions for
// option n). Those the dialog acts on: ofOverwritePrompt (a save over an existing file asks
// first), ofFileMustExist, ofPathMustExist (OK with a file or folder that is not there says so
// and keeps the dialog open), ofAllowMultiSelect (several files: Ctrl and Shift with clicks and
// keys in the list, or names typed in double quotes, "a.txt" "b.txt"), ofNoChangeDir (kept: the
// program's working folder never changes here), ofForceShowHidden (lists names that start with a
// dot); the others are stored as read.
enum TOpenOption : int {
    ofReadOnly, ofOverwritePrompt, ofHideReadOnly, ofNoChangeDir, ofShowHelp, ofNoValidate, ofAllowMultiSelect,
    ofExtensionDifferent, ofPathMustExist, ofFileMustExist, ofCreatePrompt, ofShareAware, ofNoReadOnlyReturn,
    ofNoTestFileCreate, ofNoNetworkButton, ofNoLongNames, ofOldStyleDialog, ofNoDereferenceLinks,
    ofEnableIncludeNotify, ofEnableSizing, ofDontAddToRecent, ofForceShowHidden
};
using TOpenOptions = std::uint32_t;
constexpr TOpenOptions OpenOption(TOpenOption Option) { return TOpenOptions{1} << Option; }
constexpr TOpenOptions kDefaultOpenOptions = OpenOption(ofHideReadOnly) | OpenOption(ofEnableSizing);

// The open dialog ("OpenDialog", caption Title or "Open"). Its controls: the edit "Folder" with
// the folder shown (typing a folder and Return goes there), the list "FileList" of its
// subfolders ("[name]", with "[..]" for the parent) and of the files that match the chosen
// filter, the edit "FileName", the list "FilterList" of the filter's descriptions, and the
// buttons "OK" ("Open", "Save" in the save dialog) and "Cancel". Choosing a file in the list puts
// its name in FileName; Return or OK on a folder (chosen, or typed) opens it, on a name with * or ?
// filters the list by it, else takes the file: the name is joined to the folder, DefaultExt is
// added to a name without an extension, and the options are checked. A name in double quotes is
// taken as it is written; several such names are several files with ofAllowMultiSelect (else
// the dialog says the name is not valid). Choosing several files in the list writes their names
// so. Execute returns true and sets Files (every file chosen, whole paths, in the order given),
// FileName (the first) and FilterIndex; Cancel, Escape and closing change nothing.
//
// Filter: "Text files (*.txt)|*.txt|All files|*.*": pairs of a description and masks separated
// by ';'. Masks match without regard to case; "*.*" matches every name. FilterIndex counts from 1.
class TOpenDialog : public TCommonDialog {
    VB_CLASS(TOpenDialog, TCommonDialog)
public:
    explicit TOpenDialog(TComponent* AOwner);
    ~TOpenDialog() override;
    const std::string& FileName() const { return fileName_; }
    void SetFileName(const std::string& Value) { fileName_ = Value; }
    const std::string& Filter() const { return filter_; }
    void SetFilter(const std::string& Value) { filter_ = Value; }
    int FilterIndex() const { return filterIndex_; }
    void SetFilterIndex(int Value) { filterIndex_ = Value; }
    const std::string& InitialDir() const { return initialDir_; }
    void SetInitialDir(const std::string& Value) { initialDir_ = Value; }
    // Without a dot: "txt".
    const std::string& DefaultExt() const { return defaultExt_; }
    void SetDefaultExt(const std::string& Value) { defaultExt_ = Value; }
    TOpenOptions Options() const { return options_; }
    void SetOptions(TOpenOptions Value) { options_ = Value; }
    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& Value) { title_ = Value; }
    // The files the last Execute chose; not stored.
    TStrings* Files() { return files_.get(); }

    bool Execute() override;
    // The filter's pairs: description and masks.
    struct FilterEntry {
        std::string Description;
        std::vector<std::string> Masks;
    };
    std::vector<FilterEntry> FilterEntries() const;
    // Whether a file name matches a mask (case-insensitive; * and ?; "*.*" matches all).
    static bool MatchesMask(const std::string& Name, const std::string& Mask);
    // The names typed in the file name box: each one in double quotes, or the whole text trimmed
    // when it has none.
    static std::vector<std::string> SplitFileNames(const std::string& Text);

protected:
    // The save dialog asks before it overwrites and needs no existing file.
    virtual bool Saving() const { return false; }

private:
    std::string fileName_, filter_, initialDir_, defaultExt_, title_;
    int filterIndex_ = 1;
    TOpenOptions options_ = kDefaultOpenOptions;
    std::unique_ptr<TStrings> files_;
};

// The save dialog ("SaveDialog", caption Title or "Save As"): the open dialog whose OK is "Save";
// with ofOverwritePrompt a file that exists is replaced only after "Yes" in the box
// "ConfirmForm" ("NAME already exists. Do you want to replace it?", buttons "Yes" and "No").
class TSaveDialog : public TOpenDialog {
    VB_CLASS(TSaveDialog, TOpenDialog)
public:
    explicit TSaveDialog(TComponent* AOwner) : TOpenDialog(AOwner) {}

protected:
    bool Saving() const override { return true; }
};

enum TColorDialogOption : int { cdFullOpen, cdPreventFullOpen, cdShowHelp, cdSolidColor, cdAnyColor };
using TColorDialogOptions = std::uint32_t;

constexpr TColorDialogOptions ColorDialogOption(TColorDialogOption Option) { return TColorDialogOptions{1} << Option; }

// The colour dialog ("ColorDialog", caption "Color"): the grid "BasicColors" of 48 colours
// (arrow keys and clicks choose; the chosen one has a dotted frame), the grid "CustomColors" of
// the 16 custom colours (white where a slot is empty; a click or the arrows choose, and mark the
// slot), the button "AddCustom" ("Add to Custom Colors", which puts the colour into the marked
// slot and marks the next), the edit "ColorValue" with the colour as six hexadecimal digits
// RRGGBB (typing a valid value chooses it), the panel "Sample" showing it, and the buttons "OK"
// and "Cancel". Execute starts from Color and CustomColors and, on OK, returns true and sets
// both; Cancel, Escape and closing leave them.
//
// CustomColors holds the lines ColorA=... to ColorP=..., each the colour as the framework writes
// it: the hexadecimal of its colour value (blue, green, red: 0000FF is red), FFFFFFFF for an
// empty slot. A line that is missing or no such number leaves its slot empty; OK writes all 16
// lines (other lines of the list stay).
//
// Options: cdPreventFullOpen turns "Add to Custom Colors" off (the user cannot define custom
// colours); cdFullOpen needs nothing, as the value edit that defines a colour always shows;
// cdSolidColor and cdAnyColor need nothing either, as every colour is drawn solid; cdShowHelp is
// stored only: there is no help button.
class TColorDialog : public TCommonDialog {
    VB_CLASS(TColorDialog, TCommonDialog)
public:
    static constexpr int kCustomColorCount = 16;
    explicit TColorDialog(TComponent* AOwner);
    ~TColorDialog() override;
    TColor Color() const { return color_; }
    void SetColor(TColor Value) { color_ = Value; }
    TColorDialogOptions Options() const { return options_; }
    void SetOptions(TColorDialogOptions Value) { options_ = Value; }
    TStrings* CustomColors() { return customColors_.get(); }
    void SetCustomColors(TStrings* Value);
    // Custom colour Index (0 to 15) as CustomColors gives it; clNone for an empty slot.
    TColor CustomColor(int Index) const;
    // Writes custom colour Index (clNone: empty) into CustomColors.
    void SetCustomColor(int Index, TColor Value);
    bool Execute() override;

private:
    TColor color_ = clBlack;
    TColorDialogOptions options_ = 0;
    std::unique_ptr<TStrings> customColors_;
};

// A modal question with the buttons "Yes" and "No" (the form "ConfirmForm", the label "Message",
// the application's title as caption); true for Yes. Escape and closing answer No.
bool ConfirmYesNo(const std::string& Text);

// The scalable font families of the system, sorted, with the classic names the font engine maps
// to them (Arial, Times New Roman, Courier New).
std::vector<std::string> InstalledFontFamilies();

} // namespace vb
