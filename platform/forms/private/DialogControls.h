#pragma once
// Private to the forms layer: how the dialogs of our own place their named controls on the
// form they show (the form owns each control, so a test finds it by name).
#include "platform/forms/Form.h"
#include "platform/forms/StdCtrls.h"

namespace vb {

template <class T>
T* AddDialogControl(TForm* form, const char* name, int left, int top, int width, int height) {
    auto* control = new T(form);
    control->SetName(name);
    control->SetParent(form);
    control->SetBounds(left, top, width, height);
    return control;
}

inline void AddDialogLabel(TForm* form, const char* name, const char* caption, int left, int top) {
    auto* label = new TLabel(form);
    label->SetName(name);
    label->SetParent(form);
    label->SetLeft(left);
    label->SetTop(top);
    label->SetCaption(caption);
}

} // namespace vb
