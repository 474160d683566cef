#pragma once
// ShellExecuteA: opens a document or an address with the desktop's opener.
#include "platform/gdi/Handles.h"

namespace vb {

constexpr int SE_ERR_FNF = 2;
constexpr int SE_ERR_PNF = 3;
constexpr int SE_ERR_ACCESSDENIED = 5;
constexpr int SE_ERR_OOM = 8;
constexpr int SE_ERR_NOASSOC = 31;

// The opener program ("xdg-open").
inline constexpr const char* kDesktopOpener = "xdg-open";

// Only the verb "open" (or none) is known. The request goes to the backend as the argument vector
// { "xdg-open", file } with dir as the working directory; nothing is passed through a shell. A
// file that starts with '-' is passed as "./-..." so the opener cannot take it for an option.
// params are not passed on: the opener takes one target. Returns a value above 32 on success, as
// the classic call does, else SE_ERR_FNF (no file), SE_ERR_NOASSOC (unknown verb, no opener) or
// SE_ERR_OOM (no desktop).
HINSTANCE ShellExecuteA(HWND hwnd, const char* operation, const char* file, const char* parameters,
                        const char* directory, int showCommand);
inline HINSTANCE ShellExecute(HWND hwnd, const char* operation, const char* file, const char* parameters,
                              const char* directory, int showCommand) {
    return ShellExecuteA(hwnd, operation, file, parameters, directory, showCommand);
}

} // namespace vb
