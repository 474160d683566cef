#pragma once
// Global memory blocks: the movable memory behind HGLOBAL handles, which the clipboard takes and
// gives (Clipboard.h).
//
// The blocks belong to the desktop and are freed with it; without a desktop every call fails.
// Errors as in the rest of the window API: a failing call returns 0 (GlobalFree: the handle) and
// sets the last error: ERROR_INVALID_HANDLE for a handle that names no block, ERROR_NOT_ENOUGH_MEMORY
// when the block cannot be had, ERROR_ACCESS_DENIED for GlobalFree of a block the clipboard owns,
// ERROR_NOT_LOCKED for GlobalUnlock of a block that is not locked.
#include "platform/gdi/Handles.h"

#include <cstddef>

namespace vb {

using HGLOBAL = HANDLE;
using SIZE_T = std::size_t;

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;

// The largest block the desktop hands out (1 GiB).
constexpr SIZE_T kGlobalMemoryLimit = SIZE_T{1} << 30;

// A block of bytes (zeroed with GMEM_ZEROINIT, and always when it is new); 0 bytes make an
// empty block that still has a handle.
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
// The block's bytes, valid until the block is freed; each lock counts.
void* GlobalLock(HGLOBAL memory);
// TRUE while locks remain; FALSE with ERROR_SUCCESS when the last lock went.
BOOL GlobalUnlock(HGLOBAL memory);
SIZE_T GlobalSize(HGLOBAL memory);
// 0 on success, else the handle.
HGLOBAL GlobalFree(HGLOBAL memory);

} // namespace vb
