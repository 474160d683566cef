/*
 * Looks up the layered-window entry points in user32 by name, through a replaceable table of
 * module calls, and keeps the outcome in one function-local static that both queries fill on
 * demand before reading it.
 */
#include "support/KvLayeredWindows.h"

#include "platform/windows/Modules.h"

namespace vb {
namespace {

// Written once by the start-up probe and only read afterwards.
struct UnitState {
    LayeredWindowsProbe probe;
    bool initialised = false;
};

UnitState& unitState() {
    static UnitState state;
    return state;
}

} // namespace

ModuleFunctions PlatformModuleFunctions() { return {&LoadLibraryA, &GetProcAddress, &FreeLibrary}; }

LayeredWindowsProbe ProbeLayeredWindows(const ModuleFunctions& Modules) {
    LayeredWindowsProbe p;
    p.User32 = Modules.LoadLibrary("user32.dll");
    p.Supported = false;
    // With no module there is nothing to release, and both entries stay null.
    if (p.User32 == 0) return p;
    p.UpdateLayeredWindow = reinterpret_cast<TUpdateLayeredWindow>(Modules.GetProcAddress(p.User32, "UpdateLayeredWindow"));
    p.SetLayeredWindowAttributes =
        reinterpret_cast<TSetLayeredWindowAttributes>(Modules.GetProcAddress(p.User32, "SetLayeredWindowAttributes"));
    // The entries stay valid: the emulated system modules stay loaded for the whole run.
    Modules.FreeLibrary(p.User32);
    // This entry alone decides: a module offering just UpdateLayeredWindow still counts as
    // unsupported.
    p.Supported = p.SetLayeredWindowAttributes != nullptr;
    return p;
}

void InitKvLayeredWindows() {
    UnitState& s = unitState();
    // Keeps the first result, even a negative one, so a failed lookup is not tried again.
    if (s.initialised) return;
    s.probe = ProbeLayeredWindows();
    s.initialised = true;
}

bool LayeredWindowsSupported() {
    InitKvLayeredWindows();
    return unitState().probe.Supported;
}

TSetLayeredWindowAttributes SetLayeredWindowAttributesEntry() {
    InitKvLayeredWindows();
    return unitState().probe.SetLayeredWindowAttributes;
}

} // namespace vb
