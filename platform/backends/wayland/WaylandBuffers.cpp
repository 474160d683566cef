// The Wayland backend's pixels: wl_shm buffers (two per surface, reused), what is stale in each,
// premultiplied ARGB for translucent and shaped windows, and commits that damage what changed.
#include "platform/backends/wayland/private/WaylandImpl.h"

#include "viewporter-client.h"
#include "xdg-shell-client.h"

#include <wayland-client.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace vb::wayland {

namespace {

// The compositor has finished reading the buffer, so it may be written again. data is the
// ShmBuffer that Make registered, which must therefore stay at its address while its wl_buffer
// exists.
void BufferRelease(void* data, wl_buffer*) { static_cast<ShmBuffer*>(data)->busy = false; }
const wl_buffer_listener kBufferListener = {BufferRelease};

// The classic desktop's COLORREF ($00BBGGRR) as a pixel ($00RRGGBB).
Pixel KeyPixel(std::uint32_t colorRef) {
    // 0x00112233 has red 0x33 in its low byte: that moves up to 0x330000, 0x2200 stays where it is
    // and 0x11 drops to the bottom, which gives 0x332211.
    return ((colorRef & 0xFF) << 16) | (colorRef & 0xFF00) | ((colorRef >> 16) & 0xFF);
}

} // namespace

ShmBuffer::~ShmBuffer() { Release(); }

// Replaces whatever the object held. A failure returns false after Release has run, so the object
// is then empty rather than still holding its former buffer.
bool ShmBuffer::Make(wl_shm* shm, int width, int height, std::uint32_t format) {
    Release();
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    const std::size_t bytes = stride * static_cast<std::size_t>(height);
    // The pool's size travels as a signed 32-bit number, hence the upper bound. A negative size
    // has already wrapped to a huge count above, but is turned away here before that count is
    // used. 800 x 600 gives a stride of 3200 and 1,920,000 bytes.
    if (width <= 0 || height <= 0 || bytes > 0x7FFFFFFF) return false;
    const int fd = memfd_create("velbrant-wayland", MFD_CLOEXEC);
    if (fd < 0) return false;
    // A new memfd has no length, and touching mapped pages beyond a file's end raises SIGBUS, so
    // it gets its size before it is mapped.
    if (ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
        close(fd);
        return false;
    }
    // The mapping has to be shared: with a private one our writes would not reach the pages the
    // compositor reads.
    void* data = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (data == MAP_FAILED) {
        close(fd);
        return false;
    }
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<int32_t>(bytes));
    buffer_ = wl_shm_pool_create_buffer(pool, 0, width, height, static_cast<int32_t>(stride), format);
    // The wl_buffer keeps the pool's memory alive and the mapping outlives the descriptor, so
    // neither the pool nor the fd is needed from here on.
    wl_shm_pool_destroy(pool);
    close(fd);
    wl_buffer_add_listener(buffer_, &kBufferListener, this);
    pixels_ = static_cast<std::uint32_t*>(data);
    bytes_ = bytes;
    width_ = width;
    height_ = height;
    format_ = format;
    busy = false;
    // Fresh memory holds nothing of the window yet, so the first Show into this buffer has to
    // write all of it.
    stale = Bounds(0, 0, width, height);
    return true;
}

// May be called on an empty buffer. It leaves stale alone, which Make resets on success.
void ShmBuffer::Release() {
    if (buffer_) wl_buffer_destroy(buffer_);
    if (pixels_) munmap(pixels_, bytes_);
    buffer_ = nullptr;
    pixels_ = nullptr;
    bytes_ = 0;
    width_ = height_ = 0;
    busy = false;
}

// Keeps a copy of the image in the window, because Show writes each buffer from it, including
// areas that changed in earlier calls.
void Connection::Present(NativeWindow id, const Surface& image, const TRect& dirty) {
    Window* w = Find(id);
    if (!w) return;
    ++stats.presents;
    TRect changed = IntersectRect(dirty, image.Bounds());
    if (!w->haveImage || w->image.Width() != image.Width() || w->image.Height() != image.Height()) {
        w->image = image;
        w->haveImage = true;
        changed = image.Bounds();
    } else {
        // Both images have the same size here and changed is clipped to it, so one set of
        // coordinates is in range for both.
        for (int y = changed.Top; y < changed.Bottom; ++y)
            std::memcpy(w->image.Row(y) + changed.Left, image.Row(y) + changed.Left,
                        static_cast<std::size_t>(changed.Width()) * sizeof(Pixel));
    }
    if (!changed.IsEmpty()) Show(*w, changed);
}

// Brings one free buffer up to date with the window's image, then commits it, or leaves it pending
// while the window is unconfigured or waits for its size.
void Connection::Show(Window& w, const TRect& windowDirty) {
    if (!w.surface || !w.haveImage) return;
    FollowLook(w);
    // A buffer the compositor has let go of; both held: what it has sent is read first. That may
    // configure the window (a new size, another frame), so what to write is decided after it.
    auto freeBuffer = [&]() -> int {
        // The buffer that was not committed last is preferred, the committed one is taken if it is
        // the only one released, and -1 means that both are held.
        for (int i = 0; i < 2; ++i)
            if (!w.buffers[i].busy && i != w.committedBuffer) return i;
        for (int i = 0; i < 2; ++i)
            if (!w.buffers[i].busy) return i;
        return -1;
    };
    for (int attempt = 0; freeBuffer() < 0 && attempt < 3 && Alive(); ++attempt) Roundtrip();
    if (!w.surface) return;  // the round trip ended the window's role
    // The buffer holds the part of the window the surface shows; below, rectangles are in its
    // coordinates (those of the window less the part's origin).
    const TRect part = IntersectRect(ShownArea(w), w.image.Bounds());
    if (part.IsEmpty()) return;
    const TPoint at = part.TopLeft();
    // With the part's origin at (10, 20), a change from (15, 25) to (30, 40) becomes (5, 5) to
    // (20, 20).
    const TRect dirty = IntersectRect(OffsetRect(windowDirty, -at.X, -at.Y), Bounds(0, 0, part.Width(), part.Height()));
    const int width = part.Width();
    const int height = part.Height();
    const NativeWindowState& s = w.state;
    const BYTE alpha = s.layered ? s.alpha : 255;
    // With XRGB the compositor ignores the top byte and may treat the surface as opaque, so ARGB
    // is kept for windows that need it.
    const bool transparent = alpha < 255 || w.shape.has_value() || s.useColorKey;
    const std::uint32_t format = transparent ? WL_SHM_FORMAT_ARGB8888 : WL_SHM_FORMAT_XRGB8888;
    // Both buffers note the change though one is written now: if A takes change 1, B still has it
    // marked and takes changes 1 and 2 together in the next round.
    for (ShmBuffer& b : w.buffers) {
        if (b.Valid() && (b.Width() != width || b.Height() != height || b.Format() != format)) b.Release();
        b.stale = UnionRect(b.stale, dirty);
    }
    // Asked again, because a buffer released in the loop above is no longer busy.
    int index = freeBuffer();
    if (index < 0) index = w.committedBuffer == 0 ? 1 : 0;  // a compositor that holds both: take one back
    ShmBuffer& b = w.buffers[index];
    if (!b.Valid()) {
        if (!b.Make(shm, width, height, format)) return;
        ++stats.buffersMade;
    }
    const TRect area = IntersectRect(b.stale, Bounds(0, 0, width, height));
    if (!area.IsEmpty()) {
        const Pixel key = KeyPixel(s.colorKey);
        // Pixels outside the region are clear; inside, the window's alpha premultiplied.
        if (w.shape)
            for (int y = area.Top; y < area.Bottom; ++y) std::fill_n(b.Row(y) + area.Left, area.Width(), 0u);
        // r is in buffer coordinates. The image is read at the same place moved by the part's
        // origin.
        auto convert = [&](const TRect& r) {
            for (int y = r.Top; y < r.Bottom; ++y) {
                const Pixel* from = w.image.Row(y + at.Y) + r.Left + at.X;
                std::uint32_t* to = b.Row(y) + r.Left;
                for (int x = 0; x < r.Width(); ++x) {
                    // The image's top byte is dropped, so it can neither spoil the comparison with
                    // the key nor leak into the alpha.
                    const Pixel p = from[x] & 0xFFFFFF;
                    if (s.useColorKey && p == key) {
                        to[x] = 0;
                    } else if (alpha == 255) {
                        to[x] = 0xFF000000u | p;
                    } else {
                        // Red 200 at alpha 128 gives 200 * 128 / 255 = 100. Wayland's ARGB expects
                        // colours already multiplied by their alpha.
                        const std::uint32_t red = ((p >> 16) & 0xFF) * alpha / 255;
                        const std::uint32_t green = ((p >> 8) & 0xFF) * alpha / 255;
                        const std::uint32_t blue = (p & 0xFF) * alpha / 255;
                        to[x] = (std::uint32_t{alpha} << 24) | (red << 16) | (green << 8) | blue;
                    }
                }
            }
            stats.pixelsCopied += static_cast<std::uint64_t>(r.Width()) * static_cast<std::uint64_t>(r.Height());
        };
        if (w.shape) {
            for (const TRect& rect : w.shape->Rects())
                if (const TRect r = IntersectRect(OffsetRect(rect, -at.X, -at.Y), area); !r.IsEmpty()) convert(r);
        } else {
            convert(area);
        }
    }
    b.stale = {};
    if (w.waitForSize && TSize{width, height} == w.configuredSize) w.waitForSize = false;
    // Damage adds up over calls that did not commit, so the commit that comes at last covers them
    // too.
    w.commitDamage = UnionRect(w.commitDamage, dirty);
    w.needsCommit = true;
    w.pendingBuffer = index;
    if (w.configured && !w.waitForSize) Commit(w);
}

// Sends the pending buffer with its input region, damage and size. These are double-buffered state
// and take effect together at wl_surface_commit.
void Connection::Commit(Window& w) {
    if (!w.surface || !w.needsCommit || w.pendingBuffer < 0) return;
    ShmBuffer& b = w.buffers[w.pendingBuffer];
    if (!b.Valid()) return;
    // The region is also where input lands.
    if (w.shape) {
        wl_region* region = wl_compositor_create_region(compositor);
        const TPoint at = ShownArea(w).TopLeft();
        for (const TRect& rect : w.shape->Rects()) {
            const TRect r = OffsetRect(rect, -at.X, -at.Y);
            // Width and height come from converted edges, so rectangles that touch in pixels still
            // touch in surface units.
            const int left = ToSurface(r.Left), top = ToSurface(r.Top);
            wl_region_add(region, left, top, ToSurface(r.Right) - left, ToSurface(r.Bottom) - top);
        }
        wl_surface_set_input_region(w.surface, region);
        wl_region_destroy(region);
    } else {
        // A null region means the whole surface takes input, which also undoes the region of an
        // earlier shape.
        wl_surface_set_input_region(w.surface, nullptr);
    }
    wl_surface_attach(w.surface, b.Buffer(), 0, 0);
    const TRect d = IntersectRect(w.commitDamage, Bounds(0, 0, b.Width(), b.Height()));
    if (!d.IsEmpty()) wl_surface_damage_buffer(w.surface, d.Left, d.Top, d.Width(), d.Height());
    // At least 1 each way, since a viewport destination of zero is a protocol error.
    const TSize size{std::max(1, ToSurface(b.Width())), std::max(1, ToSurface(b.Height()))};
    if (w.viewport && size != w.viewportSize) {
        wp_viewport_set_destination(w.viewport, size.cx, size.cy);
        w.viewportSize = size;
    }
    xdg_surface_set_window_geometry(w.xdgSurface, 0, 0, size.cx, size.cy);
    wl_surface_commit(w.surface);
    // From here until BufferRelease the compositor may read these pixels, and Show looks for
    // another buffer first.
    b.busy = true;
    w.committedBuffer = w.pendingBuffer;
    w.needsCommit = false;
    w.commitDamage = {};
    ++stats.commits;
}

} // namespace vb::wayland
