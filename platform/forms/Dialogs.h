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

#include <memory>
#include <string>
#include <vector>

namespace vb {

class TForm;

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

// The scalable font families of the system, sorted, with the classic names the font engine maps
// to them (Arial, Times New Roman, Courier New).
std::vector<std::string> InstalledFontFamilies();

} // namespace vb
