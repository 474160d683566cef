#pragma once
// The library's two exception classes and their message texts. The raiser formats the text
// with its argument: Format(SInvalidPropertyIndex, {Index}).
#include "platform/core/Exceptions.h"

namespace vb {

inline constexpr const char* SInvalidPropertyIndex = "Invalid property index %d.";
inline constexpr const char* SRequireOwner = "Tried to create %s with no owner.";

VB_DECLARE_EXCEPTION(EInvalidPropertyIndex, Exception);
VB_DECLARE_EXCEPTION(ERequireOwner, Exception);

} // namespace vb
