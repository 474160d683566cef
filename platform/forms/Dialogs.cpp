/*
 * Builds a modal message form from scratch for each call, runs it and frees it before returning.
 * The label is sized first, since the button's place and then the form's client size are computed
 * from it. The form is held by a unique_ptr, while the label and the button are created with the
 * form as their owner.
 */
#include "platform/forms/Dialogs.h"

#include "platform/core/Exceptions.h"
#include "platform/forms/Application.h"
#include "platform/forms/Form.h"
#include "platform/forms/StdCtrls.h"
#include "platform/forms/private/ClipboardEditing.h"
#include "platform/windows/Desktop.h"
#include "platform/windows/Windows.h"

#include <algorithm>

namespace vb {

namespace {

constexpr int kMargin = 12;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;

} // namespace

void ShowMessage(const std::string& Text) {
    TApplication* app = Application();
    // Recorded before the desktop check, so the text is noted even when the call then throws.
    if (app) app->NoteShownMessage(Text);
    if (!Desktop::Current()) throw EInvalidOperation(std::string("There is no desktop to show a message on") + kMakeADesktop);

    std::unique_ptr<TForm> form(new TForm(app));
    form->SetName("MessageForm");
    form->SetCaption(app ? app->DisplayTitle() : "Message");
    form->SetBorderStyle(bsDialog);
    form->SetBorderIcons(static_cast<TBorderIcons>(biSystemMenu));
    form->SetPosition(poScreenCenter);

    auto* label = new TLabel(form.get());
    label->SetName("Message");
    label->SetShowAccelChar(false);
    label->SetParent(form.get());
    // Wrapped at three quarters of the screen, as the classic box does.
    const int screenWidth = std::max(200, GetSystemMetrics(SM_CXSCREEN));
    const int wrap = screenWidth * 3 / 4 - 2 * kMargin;
    label->SetCaption(WithLineFeeds(Text));  // every line break as one line feed
    if (label->Width() > wrap) {
        // Automatic sizing is off while the width is set, and comes back on last so that the
        // height can follow the wrapped lines. On a screen 1024 wide, wrap is 768 - 24 = 744.
        label->SetAutoSize(false);
        label->SetWordWrap(true);
        label->SetWidth(wrap);
        label->SetAutoSize(true);
    }
    label->SetLeft(kMargin);
    label->SetTop(kMargin);

    auto* ok = new TButton(form.get());
    ok->SetName("OK");
    ok->SetCaption("OK");
    ok->SetDefault(true);
    ok->SetCancel(true);
    ok->SetModalResult(mrOk);
    ok->SetParent(form.get());

    // A label 100 wide and 13 high gives max(124, 99, 160) = 160, the button at left 42 and top
    // 37, and a client height of 72.
    const int clientWidth = std::max({label->Width() + 2 * kMargin, kButtonWidth + 2 * kMargin, 160});
    const int buttonTop = label->Top() + label->Height() + kMargin;
    ok->SetBounds((clientWidth - kButtonWidth) / 2, buttonTop, kButtonWidth, kButtonHeight);
    form->SetClientWidth(clientWidth);
    form->SetClientHeight(buttonTop + kButtonHeight + kMargin);
    form->SetActiveControl(ok);
    form->ShowModal();
    form->DoDestroy();
}

} // namespace vb
