#pragma once
// Private to the forms layer: how the dialogs of our own place their named controls on the
// form they show (the form owns each control, so a test finds it by name).
#include "platform/forms/Form.h"
#include "platform/forms/StdCtrls.h"

namespace vb {

template <class T>
T* AddDialogControl(TForm* Form, const char* Name, int Left, int Top, int Width, int Height) {
    auto* control = new T(Form);
    control->SetName(Name);
    control->SetParent(Form);
    control->SetBounds(Left, Top, Width, Height);
    return control;
}

inline void AddDialogLabel(TForm* Form, const char* Name, const char* Caption, int Left, int Top) {
    auto* label = new TLabel(Form);
    label->SetName(Name);
    label->SetParent(Form);
    label->SetLeft(Left);
    label->SetTop(Top);
    label->SetCaption(Caption);
}

} // namespace vb
