#pragma once
// TStaticText: a label with a window of its own (so it can sit above windowed controls), with an
// optional single or sunken border. With AutoSize it fits its caption; its mnemonic focuses
// FocusControl.
#include "platform/forms/StdCtrls.h"

namespace vb {

enum TStaticBorderStyle : int { sbsNone, sbsSingle, sbsSunken };

class TStaticText : public TCustomControl {
    VB_CLASS(TStaticText, TCustomControl)
public:
    explicit TStaticText(TComponent* AOwner);
    ~TStaticText() override;
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment Value);
    TStaticBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TStaticBorderStyle Value);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool Value);
    bool ShowAccelChar() const { return showAccelChar_; }
    void SetShowAccelChar(bool Value);
    TWinControl* FocusControl() const { return focusControl_; }
    void SetFocusControl(TWinControl* Value);
    bool DialogChar(char32_t Key) override;
    void Loaded() override;
    // The width of the border on each side.
    int BorderWidth() const { return borderStyle_ == sbsNone ? 0 : 1; }

protected:
    void Paint() override;
    void CaptionChanged() override;
    void FontChanged() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void adjustBounds();
    TAlignment alignment_ = taLeftJustify;
    TStaticBorderStyle borderStyle_ = sbsNone;
    bool autoSize_ = true;
    bool showAccelChar_ = true;
    TWinControl* focusControl_ = nullptr;
};

} // namespace vb
