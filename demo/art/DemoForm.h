#pragma once
// The demo's form description: Form1 of class TForm1 with every control, menu component, image
// list and dialog of the demo, its menu items, and the handlers bound to their events. Written as
// a form file it is demo/Unit1.vfm, which the demo program has built in.
#include <string>

namespace vb {
class TComponent;
class TForm1;
} // namespace vb

namespace vb::demo_art {

// Builds the form, owned by Owner (may be null). Its events are bound to the form's own methods,
// so the writer stores their names.
TForm1* BuildDemoForm(TComponent* Owner);
// The form as a form file in normal form.
std::string DemoFormText();

} // namespace vb::demo_art
