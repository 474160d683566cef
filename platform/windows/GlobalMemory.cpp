// Global memory blocks, kept in the desktop's clipboard part.
#include "platform/windows/GlobalMemory.h"

#include "platform/windows/LastError.h"
#include "platform/windows/private/ClipboardState.h"

#include <new>

namespace vb {

using namespace win;

// A request is refused in two stages: a size above the limit before any memory is asked for, and a
// smaller one when the allocation itself throws. Both end in the same error, so a caller sees a 0
// handle and never a bad_alloc from the block's bytes.
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
    (void)flags;  // every block is movable and starts zeroed
    ClipboardPart* part = ClipboardPart::Get();
    if (!part) return 0;
    if (bytes > kGlobalMemoryLimit) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    try {
        return part->newBlock(std::string(bytes, '\0'), false);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
}

void* GlobalLock(HGLOBAL memory) {
    ClipboardPart* part = ClipboardPart::Get();
    GlobalBlock* block = part ? part->findBlock(memory) : nullptr;
    if (!block) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // The count belongs to the block, not to the caller, so each GlobalLock needs its own
    // GlobalUnlock. The pointer leads straight into the block's own storage, not to a copy.
    ++block->locks;
    return block->bytes.data();
}

BOOL GlobalUnlock(HGLOBAL memory) {
    ClipboardPart* part = ClipboardPart::Get();
    GlobalBlock* block = part ? part->findBlock(memory) : nullptr;
    if (!block) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Tested before the decrement, so that the count never goes below zero.
    if (block->locks == 0) {
        SetLastError(ERROR_NOT_LOCKED);
        return FALSE;
    }
    // With two locks, the first call takes the count from 2 to 1 and returns TRUE; the second
    // reaches 0 and returns FALSE. ERROR_SUCCESS is what tells that FALSE from the failures above.
    if (--block->locks > 0) return TRUE;
    SetLastError(ERROR_SUCCESS);
    return FALSE;
}

SIZE_T GlobalSize(HGLOBAL memory) {
    ClipboardPart* part = ClipboardPart::Get();
    GlobalBlock* block = part ? part->findBlock(memory) : nullptr;
    if (!block) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    // An empty block gives 0 here too, the same value as a bad handle.
    return block->bytes.size();
}

HGLOBAL GlobalFree(HGLOBAL memory) {
    ClipboardPart* part = ClipboardPart::Get();
    GlobalBlock* block = part ? part->findBlock(memory) : nullptr;
    if (!block) {
        SetLastError(ERROR_INVALID_HANDLE);
        return memory;
    }
    // The lock count is not consulted: only ownership by the clipboard holds a block back.
    if (block->clipboardOwned) {
        SetLastError(ERROR_ACCESS_DENIED);
        return memory;
    }
    part->freeBlock(memory);
    return 0;
}

} // namespace vb
