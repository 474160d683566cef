#pragma once
// TApplication: the one application object.
//
// A program makes one (after its desktop) and reaches it through Application(); making a second
// one while the first lives raises EInvalidOperation. It owns the forms made with CreateForm (the
// first becomes the main form), pumps the desktop's messages (ProcessMessages, Run) and shows
// exceptions that escape event handlers (OnException, else a line on stderr).
#include "platform/core/Closure.h"
#include "platform/core/Object.h"
#include "platform/gdi/Handles.h"

#include <exception>
#include <functional>
#include <string>

namespace vb {

class TForm;

using TExceptionEvent = TMethod<void(TObject* Sender, const std::exception& E)>;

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
    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& Value) { title_ = Value; }
    // The hidden application window, which also owns popup menu windows.
    HWND Handle() const;

    // Handles the messages that are waiting, then returns.
    void ProcessMessages();
    // Handles one message; false when there was none.
    bool HandleMessage();
    // Shows the main form and handles messages until the application terminates, the main form
    // goes away, or no message can arrive any more.
    void Run();
    void Terminate();
    bool Terminated() const { return terminated_; }

    const TExceptionEvent& OnException() const { return onException_; }
    void SetOnException(TExceptionEvent Value) { onException_ = std::move(Value); }
    void HandleException(const std::exception& E);

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void formCreated(TForm* Form);
    void readDescription(TForm* Form);

    TForm* mainForm_ = nullptr;
    bool showMainForm_ = true;
    bool terminated_ = false;
    std::string title_;
    TFormReader formReader_;
    TExceptionEvent onException_;
};

// The one application object, or nil while there is none.
TApplication* Application();

} // namespace vb
