#pragma once
// TApplication: the one application object.
//
// A program makes one (after its desktop) and reaches it through Application(); making a second
// one while the first lives raises EInvalidOperation. It owns the forms made with CreateForm (the
// first becomes the main form; without one, Run takes the first form shown), pumps the desktop's messages (ProcessMessages, Run) and shows
// exceptions that escape event handlers (OnException, else a message box with the exception's
// message; the program goes on).
//
// The pump: HandleMessage handles one message; when the queue is empty it calls OnIdle and, when
// the handler leaves Done set (the default), waits for the next message. Run and every modal
// loop (ShowModal, ShowMessage, dialogs' Execute) go through HandleMessage, so code that feeds
// input from OnIdle drives modal dialogs as well.
#include "platform/core/Closure.h"
#include "platform/core/Object.h"
#include "platform/forms/Icon.h"
#include "platform/gdi/Handles.h"

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vb {

class TForm;
class THintTracker;
class THintWindow;

using TExceptionEvent = TMethod<void(TObject* Sender, const std::exception& E)>;
using TIdleEvent = TMethod<void(TObject* Sender, bool& Done)>;

class TApplication : public TComponent {
    VB_CLASS(TApplication, TComponent)
public:
    TApplication();
    ~TApplication() override;

    void Initialize() {}

    // Makes a form of class T, owned by the application: reads its stored description through
    // the form reader (when one is set), then fires OnCreate. The first form made becomes MainForm.
    // When reading fails the form is freed again, Reference is null and the error propagates.
    template <class T>
    void CreateForm(T*& Reference) {
        T* form = new T(this);
        Reference = form;
        try {
            readDescription(form);
        } catch (...) {
            Reference = nullptr;
            delete form;
            throw;
        }
        formCreated(form);
    }
    // The same for a form made by the caller (owned by whoever was given as its owner).
    void InitializeForm(TForm* Form) {
        readDescription(Form);
        formCreated(Form);
    }

    // Reads a form's stored description. Without a reader, CreateForm reads the description built
    // into the program for the form's class, if there is one.
    using TFormReader = std::function<void(TForm& Form)>;
    void SetFormReader(TFormReader Reader) { formReader_ = std::move(Reader); }

    TForm* MainForm() const { return mainForm_; }
    bool ShowMainForm() const { return showMainForm_; }
    void SetShowMainForm(bool Value) { showMainForm_ = Value; }
    // The caption of message boxes; empty: the program's name.
    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& Value) { title_ = Value; }
    // Title, or the program's name when it is empty.
    std::string DisplayTitle() const;
    // The icon forms without one of their own show in their captions; set copies it.
    TIcon* Icon() const { return icon_.get(); }
    void SetIcon(TIcon* Value) { icon_->Assign(Value); }
    // The hidden application window, which also owns popup menu windows.
    HWND Handle() const;

    // Handles the messages that are waiting, then returns (no idle handling).
    void ProcessMessages();
    // Handles one message. When none is waiting: OnIdle, then (Done) waits for one. Exceptions
    // that escape a handler go to HandleException. False when the queue is empty and nothing can
    // arrive any more (a headless desktop with no input, timers or idle work), and without a
    // desktop; a loop that gets false ends.
    bool HandleMessage();
    // Shows the main form and handles messages until the application terminates, the main form
    // goes away, or no message can arrive any more. Raises EInvalidOperation without a desktop
    // and without a main form.
    void Run();
    // A form was shown. When Run starts without a main form (none was made with CreateForm), the
    // first form shown, not modally, becomes it: `new TForm(&app)`, Show, Run runs until that
    // form closes.
    void FormShown(TForm* Form);
    void Terminate();
    bool Terminated() const { return terminated_; }

    const TIdleEvent& OnIdle() const { return onIdle_; }
    void SetOnIdle(TIdleEvent Value) { onIdle_ = std::move(Value); }

    const TExceptionEvent& OnException() const { return onException_; }
    void SetOnException(TExceptionEvent Value) { onException_ = std::move(Value); }
    // OnException when set; else a modal message box with the exception's message (a line on
    // stderr when no box can be shown). Safe inside modal loops and menu handlers.
    void HandleException(const std::exception& E);

    // Every text a message box showed (ShowMessage, the exception display), in order.
    const std::vector<std::string>& ShownMessages() const { return shownMessages_; }
    void NoteShownMessage(const std::string& Text) { shownMessages_.push_back(Text); }

    // ---- Hints (Hints.h) ----
    // The long hint of the control under the pointer or of the menu item selected. Setting a new
    // one raises OnHint, then shows it in every status bar with AutoHint.
    const std::string& Hint() const { return hint_; }
    void SetHint(const std::string& Value);
    const TNotifyEvent& OnHint() const { return onHint_; }
    void SetOnHint(TNotifyEvent Value) { onHint_ = std::move(Value); }
    // Whether hint windows open at all (True).
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool Value);
    // Milliseconds: the pause before a hint opens (500), before the next when one showed just
    // before (50), and how long one stays (2500).
    int HintPause() const { return hintPause_; }
    void SetHintPause(int Value) { hintPause_ = Value; }
    int HintShortPause() const { return hintShortPause_; }
    void SetHintShortPause(int Value) { hintShortPause_ = Value; }
    int HintHidePause() const { return hintHidePause_; }
    void SetHintHidePause(int Value) { hintHidePause_ = Value; }
    // Closes the hint window.
    void CancelHint();
    // The hint window, nil until the first form shows on a desktop.
    const THintWindow* HintWindow() const;

    // Has Form ready its menus' first showing (TForm::PrepareMenus) when the queue is next empty,
    // before OnIdle; a form freed before that is forgotten.
    void PrepareMenusWhenIdle(TForm* Form);

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    friend class TScreen;  // keeps Screen().Cursor() here, with the application
    void formCreated(TForm* Form);
    void readDescription(TForm* Form);

    bool idle();
    void prepareMenus();

    TForm* mainForm_ = nullptr;
    TForm* firstShown_ = nullptr;
    bool showMainForm_ = true;
    bool terminated_ = false;
    int exceptionDepth_ = 0;
    std::string title_;
    TFormReader formReader_;
    TIdleEvent onIdle_;
    TExceptionEvent onException_;
    std::vector<std::string> shownMessages_;
    std::vector<TForm*> menusToPrepare_;
    std::string hint_;
    TNotifyEvent onHint_;
    bool showHint_ = true;
    int hintPause_ = 500;
    int screenCursor_ = 0;  // Screen().Cursor(): crDefault
    int hintShortPause_ = 50;
    int hintHidePause_ = 2500;
    std::unique_ptr<THintTracker> hints_;
    std::unique_ptr<TIcon> icon_;
    void iconChanged(TObject*);
};

// The one application object, or nil while there is none.
TApplication* Application();

// One step of a modal loop: the application's HandleMessage, or without an application one
// message of the desktop's queue (waiting for it). False when no message can arrive any more.
bool PumpModalStep();

} // namespace vb
