#pragma once
// Loadable modules, as a start-up probe sees them: LoadLibraryA, GetProcAddress and FreeLibrary
// over a small table of emulated system modules ("user32.dll", "gdi32.dll", "kernel32.dll",
// "shell32.dll"; names compare without case, ".dll" may be left out).
//
// The entries are real functions with the platform signatures; GetProcAddress returns them cast
// to FARPROC, and the caller casts back to the signature it expects. "user32.dll" exports
// "SetLayeredWindowAttributes" and "UpdateLayeredWindow" exactly when the running desktop's
// backend can set a window's opacity (no desktop: it cannot).
#include "platform/gdi/Handles.h"

namespace vb {

using FARPROC = void (*)();

// The module handle (the same for every load of a module), or 0 with ERROR_MOD_NOT_FOUND.
HMODULE LoadLibraryA(const char* name);
// The module handle of a known module without counting a load; 0 for unknown names.
HMODULE GetModuleHandleA(const char* name);
// The named export, or null (ERROR_PROC_NOT_FOUND). Ordinals are not exported.
FARPROC GetProcAddress(HMODULE module, const char* name);
// Gives up a load; FALSE for a handle that is not a module. The emulated modules are part of the
// program, so their entries stay callable afterwards.
BOOL FreeLibrary(HMODULE module);

} // namespace vb
