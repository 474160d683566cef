#pragma once
// The player's state report (the dump command): the windows on the desktop, the items of every
// open menu window, the controls of every shown form (dialogs too), the bar menu components,
// the images, the message boxes shown so far and the opener's launch requests. The keys are
// described in docs/player.md; keys may be added, none renamed.
#include "platform/forms/Application.h"
#include "platform/windows/Desktop.h"

#include <nlohmann/json.hpp>

namespace vb::play {

// The whole report, as the dump command writes it.
nlohmann::ordered_json DescribeState(Desktop& D, TApplication& App);

// Its parts, for callers that want one of them.
nlohmann::ordered_json DescribeWindows(Desktop& D, TApplication& App);
nlohmann::ordered_json DescribeMenuItems();
nlohmann::ordered_json DescribeBarComponents(TApplication& App);
nlohmann::ordered_json DescribeLaunches(Desktop& D);
// What a screen reader sees: the accessible tree (role, name, states, text, children).
nlohmann::ordered_json DescribeAccessible();
// The controls and images are in ControlReport.h.

} // namespace vb::play
