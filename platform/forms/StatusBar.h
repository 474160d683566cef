#pragma once
// TStatusBar: the strip along a form's bottom edge that tells what is going on. It shows its
// Panels left to right, each Width pixels wide (the last one reaches the right edge), each with
// its Text aligned in it and a lowered, raised or no bevel; or, with SimplePanel, SimpleText
// across the whole bar. A size grip at the right end (SizeGrip, on a sizeable form that is not
// maximized) resizes the form when dragged. With AutoHint the bar shows the application's hint
// (Application()->Hint(): the hint of the control under the mouse or of the menu item selected),
// in SimpleText with SimplePanel or without panels, else in the first panel. A click on the bar
// raises OnClick; PanelAt tells which panel was hit.
#include "platform/forms/Collection.h"
#include "platform/forms/StdCtrls.h"

#include <string>

namespace vb {

enum TStatusPanelBevel : int { pbNone, pbLowered, pbRaised };

class TStatusPanel : public TCollectionItem {
    VB_CLASS(TStatusPanel, TCollectionItem)
public:
    explicit TStatusPanel(TCollection* ACollection) : TCollectionItem(ACollection) {}
    const std::string& Text() const { return text_; }
    void SetText(const std::string& Value);
    // Negative widths count as 0.
    int Width() const { return width_; }
    void SetWidth(int Value);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment Value);
    TStatusPanelBevel Bevel() const { return bevel_; }
    void SetBevel(TStatusPanelBevel Value);
    void Assign(TPersistent* Source) override;

private:
    std::string text_;
    int width_ = 50;
    TAlignment alignment_ = taLeftJustify;
    TStatusPanelBevel bevel_ = pbLowered;
};

using TStatusPanels = TCollectionOf<TStatusPanel>;

class TStatusBar : public TCustomControl {
    VB_CLASS(TStatusBar, TCustomControl)
public:
    explicit TStatusBar(TComponent* AOwner);
    ~TStatusBar() override;

    TStatusPanels* Panels() { return &panels_; }
    void SetPanels(TStatusPanels* Value) { panels_.Assign(Value); }
    bool SimplePanel() const { return simplePanel_; }
    void SetSimplePanel(bool Value);
    const std::string& SimpleText() const { return simpleText_; }
    void SetSimpleText(const std::string& Value);
    bool SizeGrip() const { return sizeGrip_; }
    void SetSizeGrip(bool Value);
    bool AutoHint() const { return autoHint_; }
    void SetAutoHint(bool Value) { autoHint_ = Value; }
    // Shows a hint as AutoHint does (the application calls it for a bar with AutoHint).
    void ShowHintText(const std::string& Text);

    // Where panel Index is painted, in client coordinates (empty for one beyond the right edge);
    // with SimplePanel the simple panel is -1.
    TRect PanelRect(int Index) const;
    // The panel at a client point, -1 for none (or the simple panel).
    int PanelAt(TPoint Client) const;
    // The size grip's area, empty when it is not shown.
    TRect SizeGripRect() const;

protected:
    void Paint() override;
    LRESULT WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) override;

private:
    void paintPanel(HDC DC, const TRect& Rect, const std::string& Text, TAlignment Alignment, TStatusPanelBevel Bevel);
    bool gripShown() const;

    TStatusPanels panels_{this};
    bool simplePanel_ = false;
    std::string simpleText_;
    bool sizeGrip_ = true;
    bool autoHint_ = false;
    // A drag of the size grip: where it started, and the form's size then.
    bool sizing_ = false;
    TPoint sizeStart_{0, 0};
    TPoint formSize_{0, 0};
};

} // namespace vb
