#include "platform/forms/Application.h"

#include "platform/forms/StatusBar.h"
#include "platform/forms/private/HintTracker.h"

#include "platform/core/Exceptions.h"
#include "platform/forms/Form.h"
#include "platform/forms/FormReader.h"
#include "platform/menus/MenuSystem.h"
#include "platform/windows/Desktop.h"
#include "platform/windows/Windows.h"

#include "platform/forms/Dialogs.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace vb {

namespace {
TApplication* gApplication = nullptr; // the one application object
}

TApplication* Application() { return gApplication; }

TApplication::TApplication() : TComponent(nullptr), icon_(std::make_unique<TIcon>()) {
    if (gApplication) throw EInvalidOperation("There is an application object already");
    gApplication = this;
    icon_->OnChange = TNotifyEvent::Bind<&TApplication::iconChanged>(this);
}

void TApplication::iconChanged(TObject*) {
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* form = As<TForm>(Components(i))) form->UpdateCaptionIcon();
}

TApplication::~TApplication() {
    Destroying();
    hints_.reset();
    // OnDestroy of every form first, while each form is whole; then the forms go.
    for (int i = ComponentCount() - 1; i >= 0; --i)
        if (auto* form = As<TForm>(Components(i))) form->DoDestroy();
    DestroyComponents();
    gApplication = nullptr;
}

HWND TApplication::Handle() const {
    if (!Desktop::Current()) return 0;
    return MenuSystem::Get().OwnerWindow();
}

void TApplication::readDescription(TForm* Form) {
    if (formReader_)
        formReader_(*Form);
    else
        ReadFormResource(Form);
}

void TApplication::formCreated(TForm* Form) {
    FreeNotification(Form); // before the form is kept: no reference without a notification
    if (!mainForm_) mainForm_ = Form;
    Form->DoCreate();
}

void TApplication::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == mainForm_) mainForm_ = nullptr;
    if (Operation == opRemove && AComponent == firstShown_) firstShown_ = nullptr;
    if (Operation == opRemove) std::erase(menusToPrepare_, AComponent);
}

void TApplication::PrepareMenusWhenIdle(TForm* Form) {
    if (!Form || std::find(menusToPrepare_.begin(), menusToPrepare_.end(), Form) != menusToPrepare_.end()) return;
    FreeNotification(Form);
    menusToPrepare_.push_back(Form);
}

void TApplication::prepareMenus() {
    while (!menusToPrepare_.empty()) {
        TForm* form = menusToPrepare_.front();
        // The form leaves the list before its menus are prepared, so a failure is not retried on
        // the next idle and the list may change during the call.
        menusToPrepare_.erase(menusToPrepare_.begin());
        RemoveFreeNotification(form);
        // Only caches are filled here; whatever fails fails again, and is shown, when the menu opens.
        try {
            form->PrepareMenus();
        } catch (const std::exception&) {
        }
    }
}

std::string TApplication::DisplayTitle() const {
    if (!title_.empty()) return title_;
#if defined(__GLIBC__)
    if (program_invocation_short_name && *program_invocation_short_name) return program_invocation_short_name;
#endif
    return "Application";
}

void TApplication::HandleException(const std::exception& E) {
    if (onException_) {
        onException_(this, E);
        return;
    }
    const auto* own = dynamic_cast<const Exception*>(&E);
    // A box for an exception thrown while boxes for earlier ones are open goes to stderr instead,
    // so a handler that keeps failing cannot stack boxes without end.
    if (exceptionDepth_ < 2 && Desktop::Current()) {
        // The first box runs at depth 1 and one raised while it is open at depth 2; a third
        // failure finds 2 here and is printed.
        ++exceptionDepth_;
        try {
            ShowMessage(E.what());
            --exceptionDepth_;
            return;
        } catch (const std::exception&) {
            --exceptionDepth_;
        }
    }
    std::fprintf(stderr, "%s: %s\n", own ? own->ClassName() : "Exception", E.what());
}

bool TApplication::idle() {
    prepareMenus();
    // Starts as true, so without a handler, or with one that leaves it alone, the pump waits
    // instead of spinning.
    bool done = true;
    if (onIdle_) {
        try {
            onIdle_(this, done);
        } catch (const std::exception& e) {
            HandleException(e);
        }
    }
    if (!done) return true;
    if (terminated_) return true;
    // Waits for the next message; false when none can come.
    return WaitMessage() != FALSE;
}

bool TApplication::HandleMessage() {
    if (!Desktop::Current()) return false;
    MSG msg;
    bool got = false;
    try {
        got = PeekMessageA(&msg, 0, 0, 0, PM_REMOVE) != FALSE;
    } catch (const std::exception& e) {
        HandleException(e);
        return true;
    }
    if (!got) {
        if (Desktop* d = Desktop::Current()) d->Flush();
        return idle();
    }
    if (msg.message == WM_QUIT) {
        // The result is still true: a loop learns of the end from Terminated(), while false means
        // that no message can come.
        terminated_ = true;
        return true;
    }
    try {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    } catch (const std::exception& e) {
        HandleException(e);
    }
    return true;
}

void TApplication::ProcessMessages() {
    Desktop* desktop = Desktop::Current();
    if (!desktop) return;
    // Each handled exception ends one message; go on with the rest of the queue.
    for (int guard = 0; guard < 1000; ++guard) {
        try {
            // A normal return ends the loop; only an exception starts another round, at most 1000
            // times, so constant failures cannot hold the caller forever.
            desktop->ProcessMessages();
            return;
        } catch (const std::exception& e) {
            HandleException(e);
        }
    }
}

namespace {
// Every status bar with AutoHint among the components Owner owns, and theirs.
void showInStatusBars(TComponent* Owner, const std::string& Hint, int Depth) {
    if (!Owner || Depth > 64) return;
    for (int i = 0; i < Owner->ComponentCount(); ++i) {
        TComponent* c = Owner->Components(i);
        if (auto* bar = As<TStatusBar>(c); bar && bar->AutoHint()) bar->ShowHintText(Hint);
        showInStatusBars(c, Hint, Depth + 1);
    }
}
} // namespace

void TApplication::SetHint(const std::string& Value) {
    if (hint_ == Value) return;
    hint_ = Value;
    if (onHint_) onHint_(this);
    showInStatusBars(this, hint_, 0);
}

void TApplication::SetShowHint(bool Value) {
    showHint_ = Value;
    if (!Value) CancelHint();
}

void TApplication::CancelHint() {
    if (hints_) hints_->Cancel();
}

const THintWindow* TApplication::HintWindow() const { return hints_ ? &hints_->Window() : nullptr; }

void TApplication::FormShown(TForm* Form) {
    // The hints follow the pointer from the first form shown on.
    if (!hints_ && Desktop::Current() && !ComponentState().Contains(csDestroying))
        hints_ = std::make_unique<THintTracker>(*this);
    if (firstShown_ || !Form || Form->Modal() || ComponentState().Contains(csDestroying)) return;
    firstShown_ = Form;
    FreeNotification(Form);
}

void TApplication::Run() {
    if (!Desktop::Current()) throw EInvalidOperation(std::string("There is no desktop to run the application on") + kMakeADesktop);
    // Run ends when the main form closes; without one it would end at once, unseen.
    if (!mainForm_ && firstShown_) mainForm_ = firstShown_;
    if (!mainForm_)
        throw EInvalidOperation("There is no main form to run: make it with CreateForm, or show a form before Run "
                                "(the first form shown becomes the main form)");
    if (showMainForm_) mainForm_->Show();
    while (!terminated_ && mainForm_) {
        if (!HandleMessage()) break;
    }
}

void TApplication::Terminate() {
    if (terminated_) return;
    terminated_ = true;
    // The flag alone would not wake a loop blocked in WaitMessage; the quit message does.
    if (Desktop::Current()) PostQuitMessage(0);
}

bool PumpModalStep() {
    if (TApplication* app = Application()) return app->HandleMessage();
    Desktop* desktop = Desktop::Current();
    if (!desktop) return false;
    if (desktop->PumpOnce()) return true;
    return WaitMessage() != FALSE;
}

} // namespace vb
