// The copy of what an X window shows, and the pool of shared segments that outlive their windows.
#include "platform/backends/x11/private/X11Shadow.h"

#include <sys/ipc.h>
#include <sys/shm.h>

namespace vb::x11 {

// Gives a shadow its pixels, four bytes each, in a shared memory segment that the X server
// attaches too or, failing that, on the heap. Allocate tries the shadow's own segment, then one
// from the pool, and only then makes new memory. Recycle passes a segment on to the pool, or
// releases it when the pool is full.
void Shadow::Allocate(xcb_connection_t* c, bool shm, int width, int height, std::vector<Shadow>& pool) {
    const std::size_t need = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // Capacity counts pixels, not sides: a segment made for 200 x 100 (20000) also serves 100 x
    // 150 (15000). Its old contents stay.
    if (shm && segment_ && capacity_ >= need) {
        width_ = width;
        height_ = height;
        return;
    }
    if (shm) {
        for (auto it = pool.begin(); it != pool.end(); ++it) {
            if (it->capacity_ < need) continue;
            *this = std::move(*it);
            pool.erase(it);
            width_ = width;
            height_ = height;
            return;
        }
    }
    Release();
    connection_ = c;
    width_ = width;
    height_ = height;
    const std::size_t bytes = need * 4;
    if (shm && bytes > 0) {
        shmid_ = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (shmid_ >= 0) {
            void* addr = shmat(shmid_, nullptr, 0);
            if (addr != reinterpret_cast<void*>(-1)) {
                segment_ = xcb_generate_id(c);
                xcb_shm_attach(c, segment_, static_cast<std::uint32_t>(shmid_), 0);
                pixels_ = static_cast<std::uint32_t*>(addr);
                capacity_ = need;
            }
            // Removed once both sides are attached; the segment goes when the last detaches.
            shmctl(shmid_, IPC_RMID, nullptr);
            // Attaching failed: the id is forgotten, and the heap takes over below.
            if (!pixels_) shmid_ = -1;
        }
    }
    if (!pixels_) {
        heap_.assign(need, 0);
        pixels_ = heap_.data();
        capacity_ = need;
    }
}

void Shadow::Recycle(std::vector<Shadow>& pool) {
    if (segment_ && pool.size() < 4) {
        pool.push_back(std::move(*this));
        return;
    }
    Release();
}

void Shadow::Release() {
    if (segment_ && connection_) xcb_shm_detach(connection_, segment_);
    // Heap pixels have no shmid_, and clearing heap_ drops them.
    if (shmid_ >= 0 && pixels_) shmdt(pixels_);
    segment_ = 0;
    shmid_ = -1;
    pixels_ = nullptr;
    heap_.clear();
    width_ = height_ = 0;
    capacity_ = 0;
}

} // namespace vb::x11
