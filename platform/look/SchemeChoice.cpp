/*
 * Settles which scheme name a program starts with and applies a scheme to a desktop. Names are
 * checked against one list, the built-in schemes plus "desktop". A built-in name becomes a fixed
 * look set once, while "desktop" hands over to DesktopLookFollower.
 */
#include "platform/look/SchemeChoice.h"

#include "platform/core/Exceptions.h"
#include "platform/look/DesktopLook.h"
#include "platform/windows/Desktop.h"

#include <cstdlib>

namespace vb {
namespace {

std::string nameList() {
    std::string list;
    for (const std::string& name : SchemeNames()) list += (list.empty() ? "" : ", ") + name;
    return list;
}

} // namespace

const std::vector<std::string>& SchemeNames() {
    // Built on the first call and kept to the end of the program, so the returned reference stays
    // valid.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all = BuiltInSchemeNames();
        all.emplace_back(kDesktopSchemeName);
        return all;
    }();
    return names;
}

// The match is exact, including case.
bool IsSchemeName(std::string_view Name) {
    for (const std::string& name : SchemeNames())
        if (name == Name) return true;
    return false;
}

std::string ChooseSchemeName(const std::optional<std::string>& Option, bool RealWindows) {
    std::string name;
    std::string from;
    // An option given as an empty text is still a choice and raises below, shown as ''; an empty
    // environment variable counts as unset.
    if (Option) {
        name = *Option;
        from = "--scheme";
    } else if (const char* env = std::getenv(kSchemeEnvironmentVariable); env && *env) {
        name = env;
        from = kSchemeEnvironmentVariable;
    } else {
        return RealWindows ? kDesktopSchemeName : "classic";
    }
    if (!IsSchemeName(name))
        throw EInvalidOperation(from + " " + (name.empty() ? std::string("''") : "'" + name + "'") +
                                " is not a scheme (use " + nameList() + ")");
    return name;
}

SystemLook BuiltInLook(std::string_view Name) {
    std::optional<ColorScheme> scheme = BuiltInScheme(Name);
    if (!scheme) throw EInvalidOperation("'" + std::string(Name) + "' is not a built-in scheme (use " + nameList() + ")");
    SystemLook look;
    // Only the colours are replaced; the rest of the look keeps its defaults.
    look.Colors = std::move(*scheme);
    return look;
}

void UseScheme(Desktop& D, std::string_view Name) {
    if (Name == kDesktopSchemeName) {
        DesktopLookFollower::Follow(D);
        return;
    }
    D.SetLook(BuiltInLook(Name));
}

} // namespace vb
