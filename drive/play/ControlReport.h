#pragma once
// The forms, controls and images of the player's state report (see StateReport.h): which forms
// the application reaches, the controls of the shown ones, and every image's picture.
#include "platform/forms/Application.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace vb {
class TForm;
}

namespace vb::play {

// Every form the application reaches: its main form, the forms it owns and forms owned by their
// components (a dialog's window, a message box), in the order of the component tree.
std::vector<TForm*> FormsOf(TApplication& App);
// The ones whose window is shown.
std::vector<TForm*> ShownForms(TApplication& App);

// Every control of every shown form, depth first in child order: name, class, form, rect
// (screen), caption, enabled, visible, checked (the published Checked property, else null),
// focused.
nlohmann::ordered_json DescribeControls(TApplication& App);
// Every TImage of every form by name (the first of a name): empty, width, height of its picture.
nlohmann::ordered_json DescribeImages(TApplication& App);

} // namespace vb::play
