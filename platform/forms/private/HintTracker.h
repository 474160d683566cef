#pragma once
// Private to the forms layer: follows the pointer and the open menus for the application's
// hints (Hints.h tells what the user sees). The application owns one while a desktop exists.
#include "platform/forms/Hints.h"
#include "platform/menus/MenuSystem.h"

namespace vb {

class Desktop;

class THintTracker final : public TMenuSystemObserver {
public:
    explicit THintTracker(TApplication& App);
    ~THintTracker();
    THintTracker(const THintTracker&) = delete;
    THintTracker& operator=(const THintTracker&) = delete;

    // Closes the hint window; it opens again only on another control.
    void Cancel();
    const THintWindow& Window() const { return window_; }

    void MenuLevelOpened(int Level) override;
    void MenuLevelClosing(int Level) override;
    void MenuSelectionChanged(int Level) override;

private:
    void message(const MSG& M);
    void moved(TControl* Control);
    void arm(int Milliseconds);
    void showNow();
    void menuChanged();
    void menuHint();
    bool showable(TControl* Control) const;
    HWND timerWindow() const;
    static TControl* controlAt(HWND Window, TPoint Client);
    // The control whose Hint speaks for Control: itself or the nearest parent with a hint.
    static TControl* hintSource(TControl* Control);

    TApplication& app_;
    Desktop* desktop_ = nullptr;
    int filter_ = 0;
    THintWindow window_;
    // Compared only, never followed: the control under the pointer and the one whose hint shows.
    TControl* current_ = nullptr;
    TControl* hintControl_ = nullptr;
    bool suppressed_ = false;
    bool menuPosted_ = false; // a look at the menus' selection is on its way
};

} // namespace vb
