#pragma once
// Hints: what a control says about itself while the pointer rests on it.
//
// A control's Hint may hold two parts, "short|long": the hint window shows the short part (the
// whole text without a bar), the application's Hint the long part (the whole text without one).
// When the pointer comes onto a control, the application's Hint becomes the long hint of the
// control (or of the nearest parent with one) and OnHint fires, so a status bar with AutoHint
// shows it; the selected item of an open menu (or of a menu bar) does the same with its Hint.
// When the pointer then rests HintPause milliseconds (HintShortPause when a hint showed just
// before) on a control whose ShowHint is set, the hint window opens below the pointer with the
// short hint in the info colours; it closes after HintHidePause, when the pointer goes to another
// control or leaves it, and on a key or a mouse button (then it stays closed until the pointer
// reaches another control).
#include "platform/forms/Control.h"
#include "platform/gdi/GraphicsObjects.h"

#include <string>

namespace vb {

class TApplication;

std::string GetShortHint(const std::string& Hint);
std::string GetLongHint(const std::string& Hint);

// The hint window: a top-level popup window without a frame of the window manager's, a
// one-pixel frame in clInfoText around the text in clInfoText on clInfoBk.
class THintWindow {
public:
    THintWindow() = default;
    ~THintWindow();
    THintWindow(const THintWindow&) = delete;
    THintWindow& operator=(const THintWindow&) = delete;

    // Opens (or moves) the window with Text at the screen point, kept on the screen.
    void Activate(const std::string& Text, TPoint Screen);
    void Hide();
    bool Visible() const;
    const std::string& Text() const { return text_; }
    HWND Handle() const { return window_; }
    // The size the window takes for a text.
    static TSize Measure(const std::string& Text);

private:
    LRESULT proc(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam);
    TFont font_; // the desktop's interface font
    HWND window_ = 0;
    std::string text_;
};

} // namespace vb
