#pragma once
// Whether the window system can make a window translucent, and the entry point that does it.
//
// The probe runs once per process (InitKvLayeredWindows). A program calls it at start-up, once
// its desktop exists and before any menu is created; otherwise the first query runs it. Its
// result is only read afterwards; a second initialisation does nothing.
#include "platform/gdi/Handles.h"

namespace vb {

using TSetLayeredWindowAttributes = BOOL (*)(HWND hwnd, COLORREF crKey, BYTE bAlpha, DWORD dwFlags);
// Looked up for completeness; nothing calls it.
using TUpdateLayeredWindow = void (*)();

struct LayeredWindowsProbe {
    HMODULE User32 = 0;
    TUpdateLayeredWindow UpdateLayeredWindow = nullptr;
    TSetLayeredWindowAttributes SetLayeredWindowAttributes = nullptr;
    bool Supported = false;
};

// The module calls the probe goes through; the platform's own by default.
struct ModuleFunctions {
    HMODULE (*LoadLibrary)(const char* name);
    void (*(*GetProcAddress)(HMODULE module, const char* name))();
    BOOL (*FreeLibrary)(HMODULE module);
};
ModuleFunctions PlatformModuleFunctions();

// Runs the probe steps against the running desktop's modules and returns what they found.
LayeredWindowsProbe ProbeLayeredWindows(const ModuleFunctions& Modules = PlatformModuleFunctions());

// The unit's start-up: runs the probe once and keeps its result for the whole run.
void InitKvLayeredWindows();
// True when the SetLayeredWindowAttributes entry was found at start-up.
bool LayeredWindowsSupported();
// The entry found at start-up, or null.
TSetLayeredWindowAttributes SetLayeredWindowAttributesEntry();

} // namespace vb
