#pragma once
// RAII holders for drawing handles and selections, so clean-up runs on every exit.
//
//   OwnedGdiObject<HFONT> font(CreateRotatedFont(...));   // DeleteObject at the end
//   SelectionGuard selected(dc, font.Get());               // the previous font back at the end
//   SavedDCState saved(dc);                                // RestoreDC at the end
//
// Guards declared in this order are undone in the reverse one: the selection is taken back
// before the font is deleted, as deletion of a selected object is refused.
#include "platform/gdi/Gdi.h"

#include <utility>

namespace vb {

// Owns a font, brush, pen, region or bitmap handle and deletes it when it goes.
template <class Handle>
class OwnedGdiObject {
public:
    OwnedGdiObject() = default;
    explicit OwnedGdiObject(Handle handle) : handle_(handle) {}
    ~OwnedGdiObject() { Reset(); }
    OwnedGdiObject(OwnedGdiObject&& other) noexcept : handle_(std::exchange(other.handle_, 0)) {}
    OwnedGdiObject& operator=(OwnedGdiObject&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, 0);
        }
        return *this;
    }
    OwnedGdiObject(const OwnedGdiObject&) = delete;
    OwnedGdiObject& operator=(const OwnedGdiObject&) = delete;

    Handle Get() const { return handle_; }
    explicit operator bool() const { return handle_ != 0; }
    // Gives the handle away (to a window that takes ownership of a region, say).
    Handle Release() { return std::exchange(handle_, 0); }
    void Reset(Handle handle = 0) {
        if (handle_) DeleteObject(handle_);
        handle_ = handle;
    }

private:
    Handle handle_ = 0;
};

// Selects an object into a DC and selects the one it replaced back when it goes.
class SelectionGuard {
public:
    SelectionGuard(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
    ~SelectionGuard() {
        if (previous_) SelectObject(dc_, previous_);
    }
    SelectionGuard(const SelectionGuard&) = delete;
    SelectionGuard& operator=(const SelectionGuard&) = delete;

    // The object the selection replaced (0 when the selection failed).
    HGDIOBJ Previous() const { return previous_; }

private:
    HDC dc_;
    HGDIOBJ previous_;
};

// Saves a DC's state and restores it when it goes.
class SavedDCState {
public:
    explicit SavedDCState(HDC dc) : dc_(dc), level_(SaveDC(dc)) {}
    ~SavedDCState() {
        if (level_ > 0) RestoreDC(dc_, level_);
    }
    SavedDCState(const SavedDCState&) = delete;
    SavedDCState& operator=(const SavedDCState&) = delete;

private:
    HDC dc_;
    int level_;
};

// A memory DC (CreateCompatibleDC) deleted when it goes.
class MemoryDCHandle {
public:
    MemoryDCHandle() : dc_(CreateCompatibleDC(0)) {}
    ~MemoryDCHandle() { DeleteDC(dc_); }
    MemoryDCHandle(const MemoryDCHandle&) = delete;
    MemoryDCHandle& operator=(const MemoryDCHandle&) = delete;

    HDC Get() const { return dc_; }

private:
    HDC dc_;
};

} // namespace vb
