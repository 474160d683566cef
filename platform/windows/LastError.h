/*
 * Names the error codes a failing window call can leave behind its FALSE or 0 result, with the
 * pair of functions that read and set the code; PostMessageA and SetTimer, for example, leave
 * ERROR_INVALID_WINDOW_HANDLE when given an unknown window.
 */
#pragma once
// The last error that a failing call of the window API sets.
#include "platform/windows/Messages.h"

namespace vb {

// ---- Errors ----------------------------------------------------------------------------------

constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
constexpr DWORD ERROR_PROC_NOT_FOUND = 127;
constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
constexpr DWORD ERROR_NOT_SUPPORTED = 50;
constexpr DWORD ERROR_NOT_LOCKED = 158;
constexpr DWORD ERROR_NOT_FOUND = 1168;
constexpr DWORD ERROR_CLIPBOARD_NOT_OPEN = 1418;
DWORD GetLastError();
void SetLastError(DWORD error);

} // namespace vb
