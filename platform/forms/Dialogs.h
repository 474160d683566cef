#pragma once
// Message boxes and the font dialog.
//
// ShowMessage shows a modal box centred on the screen: the application's title as caption, the
// text (lines split at CR, LF and CR LF; long lines wrapped; & is shown as it is) and an OK
// button. Return, Escape, Space, a click on OK, the close button or Alt+F4 close it. The text is
// recorded in the application's ShownMessages. Every dialog is a TForm whose controls have
// names, so a program's tests can find them (FindComponent) while the dialog is open.
#include "platform/core/Object.h"
#include "platform/gdi/GraphicsObjects.h"

#include <memory>
#include <string>

namespace vb {

class TForm;

// The message box's form ("MessageForm") holds the label "Message" and the button "OK".
void ShowMessage(const std::string& Text);

} // namespace vb
