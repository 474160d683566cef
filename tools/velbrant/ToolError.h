#pragma once
// The one error class of the velbrant tool: a failure it reports with its message and exit
// status 1 (a missing menu or item, an argument it cannot use, a file it cannot write).
#include "platform/core/Exceptions.h"

namespace vb::tool {

VB_DECLARE_EXCEPTION(EToolError, Exception);

} // namespace vb::tool
