#pragma once
// Handle types of the drawing and window API. A handle is a number; 0 is no handle.
#include <cstdint>

namespace vb {

using HANDLE = std::uintptr_t;
using HGDIOBJ = HANDLE;
using HDC = HANDLE;
using HFONT = HANDLE;
using HBRUSH = HANDLE;
using HPEN = HANDLE;
using HRGN = HANDLE;
using HBITMAP = HANDLE;
using HWND = HANDLE;
using HMODULE = HANDLE;
using HINSTANCE = HANDLE;
using BOOL = std::int32_t;
using UINT = std::uint32_t;
using DWORD = std::uint32_t;
using BYTE = std::uint8_t;
using COLORREF = std::uint32_t;
using LONG = std::int32_t;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

} // namespace vb
