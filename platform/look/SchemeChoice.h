#pragma once
// The scheme a program starts with, chosen by name.
//
// The names are those of the built-in colour schemes (ColorScheme.h: classic, light, dark,
// contrast-dark, contrast-light) and "desktop", which follows the desktop's own settings and is
// classic where the desktop says nothing. Programs take --scheme NAME; without it the environment
// variable VELBRANT_SCHEME; without that, classic on a headless desktop (and in every test) and
// desktop in real windows.
#include "platform/gdi/SystemLook.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vb {

inline constexpr const char* kDesktopSchemeName = "desktop";
inline constexpr const char* kSchemeEnvironmentVariable = "VELBRANT_SCHEME";

// The names --scheme takes: the built-in schemes, then "desktop".
const std::vector<std::string>& SchemeNames();
bool IsSchemeName(std::string_view Name);

// Option when given, else $VELBRANT_SCHEME when set and not empty, else "desktop" for real
// windows and "classic" headless. Raises EInvalidOperation for a name that is no scheme, naming
// it, where it came from and the names there are.
std::string ChooseSchemeName(const std::optional<std::string>& Option, bool RealWindows);

// The look of a built-in scheme: its colours and the classic fonts. Raises EInvalidOperation for
// names that are no built-in scheme.
SystemLook BuiltInLook(std::string_view Name);
class Desktop;
// Gives the desktop the look of the scheme (Desktop::SetLook); "desktop" starts following the
// desktop's settings (DesktopLook.h), classic while it says nothing. Raises EInvalidOperation for
// names that are no scheme.
void UseScheme(Desktop& D, std::string_view Name);

} // namespace vb
