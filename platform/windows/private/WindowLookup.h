#pragma once
// Small helpers every room of the window table shares.
#include "platform/windows/Windows.h"
#include "platform/windows/private/DesktopState.h"

#include <cstdint>

namespace vb::win {

inline WindowRecord* Lookup(DesktopState*& s, HWND hwnd) {
    s = State();
    if (!s) return nullptr;
    WindowRecord* r = s->Find(hwnd);
    if (!r) s->lastError = ERROR_INVALID_WINDOW_HANDLE;
    return r;
}

inline LONG ToLong(std::uint32_t v) { return static_cast<LONG>(v); }

// Whether h is root or lies below it.
bool InSubtree(DesktopState& s, HWND root, HWND h);

} // namespace vb::win
