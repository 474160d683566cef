#pragma once
// The library's two exception classes and their message texts. The raiser formats the text
// with its argument: Format(SInvalidPropertyIndex, {Index}).
//
// Errors of the support units: failures of our own code raise these or the platform's exceptions
// (platform/core/Exceptions.h). The layered-window probe asks the platform Win32-style and treats
// a module or entry that is missing as "not supported", which it records and reports
// (KvLayeredWindows.h); it raises nothing.
#include "platform/core/Exceptions.h"

namespace vb {

inline constexpr const char* SInvalidPropertyIndex = "Invalid property index %d.";
inline constexpr const char* SRequireOwner = "Tried to create %s with no owner.";

VB_DECLARE_EXCEPTION(EInvalidPropertyIndex, Exception);
VB_DECLARE_EXCEPTION(ERequireOwner, Exception);

} // namespace vb
