#pragma once
// The copy of what an X window shows: a shared segment the server reads, or memory for plain puts.
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace vb::x11 {

// The pixels a window shows, kept so exposures are repainted without the desktop: in a shared
// segment where the server reads them, or in memory for plain puts. A segment outlives its window
// in a small pool, since menu windows come and go and a new segment costs system calls, a
// request and fresh pages each time.
class Shadow {
public:
    Shadow() = default;
    ~Shadow() { Release(); }
    Shadow(const Shadow&) = delete;
    Shadow& operator=(const Shadow&) = delete;
    Shadow(Shadow&& other) noexcept { *this = std::move(other); }
    Shadow& operator=(Shadow&& other) noexcept {
        if (this != &other) {
            Release();
            connection_ = other.connection_;
            width_ = other.width_;
            height_ = other.height_;
            capacity_ = other.capacity_;
            pixels_ = other.pixels_;
            shmid_ = other.shmid_;
            segment_ = other.segment_;
            heap_ = std::move(other.heap_);
            pending = other.pending;
            other.pixels_ = nullptr;
            other.segment_ = 0;
            other.shmid_ = -1;
            other.capacity_ = 0;
        }
        return *this;
    }

    // A shadow of at least width x height pixels, taken from the pool when one is big enough.
    void Allocate(xcb_connection_t* c, bool shm, int width, int height, std::vector<Shadow>& pool);

    // Gives a shared segment back to the pool (a few are kept), or frees the memory.
    void Recycle(std::vector<Shadow>& pool);

    void Release();

    int Width() const { return width_; }
    int Height() const { return height_; }
    std::uint32_t* Row(int y) { return pixels_ + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_); }
    xcb_shm_seg_t Segment() const { return segment_; }
    bool Empty() const { return !pixels_; }

    // Puts from the segment that the server has not reported done (ShmCompletion) yet.
    int pending = 0;

private:
    xcb_connection_t* connection_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    std::size_t capacity_ = 0;
    std::uint32_t* pixels_ = nullptr;
    int shmid_ = -1;
    xcb_shm_seg_t segment_ = 0;
    std::vector<std::uint32_t> heap_;
};

} // namespace vb::x11
