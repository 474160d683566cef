// The X11 backend's pixels: presenting the changed rows and columns of a window through shared
// memory or plain puts, and waiting for the server to have read a segment before writing it again.
#include "platform/backends/x11/private/X11Impl.h"

#include <algorithm>
#include <cstring>

namespace vb {

using namespace x11;

namespace {

// The side of the spare menu window's shared segment (1 MiB of pixels: a menu of some 40 items;
// a larger window makes its own).
constexpr int kSpareSegmentSide = 512;

} // namespace

// Must run before a shadow's pixels are overwritten, because the server reads the shared segment
// some time after the put was sent. The cheap way is tried first, counting completions that have
// already come; a round trip follows only if some are still missing.
void X11Backend::Impl::syncPuts(Shadow& shadow) {
    if (shadow.pending <= 0) return;
    // The completions may have come already without being read.
    drainCompletions();
    if (shadow.pending > 0) sync();
}

// The server handles a connection's requests in order, so once this reply is here it has read the
// segments of all puts sent before it. That holds for every shadow, not just the one being waited
// for, so all the counts go to zero.
void X11Backend::Impl::sync() {
    XcbPtr<xcb_get_input_focus_reply_t> r(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    for (auto& [id, w] : windows_) w.shadow.pending = 0;
    for (NativeRecord& w : spareWindows_) w.shadow.pending = 0;
    for (Shadow& p : pool_) p.pending = 0;
}

void X11Backend::Impl::drainCompletions() {
    // Polling takes whatever event is next, so those that are not completions are put in queued_
    // in the order they came; dropping them here would lose input.
    while (xcb_generic_event_t* e = xcb_poll_for_event(connection_)) {
        XcbPtr<xcb_generic_event_t> event(e);
        // The mask takes off the top bit, which marks events sent by another client.
        if (shmEvent_ && (e->response_type & 0x7F) == shmEvent_ + XCB_SHM_COMPLETION)
            completed(reinterpret_cast<xcb_shm_completion_event_t*>(e));
        else
            queued_.push_back(std::move(event));
    }
}

// Takes one put off the count of the shadow that owns the segment, be it in a window, a spare
// window or the pool. The test for pending above zero keeps the count from going negative when
// sync() has already cleared it.
void X11Backend::Impl::completed(const xcb_shm_completion_event_t* ev) {
    for (auto& [id, w] : windows_)
        if (w.shadow.Segment() == ev->shmseg && w.shadow.pending > 0) return void(--w.shadow.pending);
    for (NativeRecord& w : spareWindows_)
        if (w.shadow.Segment() == ev->shmseg && w.shadow.pending > 0) return void(--w.shadow.pending);
    for (Shadow& p : pool_)
        if (p.Segment() == ev->shmseg && p.pending > 0) return void(--p.pending);
}

void X11Backend::Impl::makeSpareWindow() {
    if (spareMade_) return;
    spareMade_ = true;
    NativeRecord r;
    r.overrideRedirect = true;
    makeWindow(r, TRect{0, 0, 1, 1});
    NativeWindowState menu;
    menu.role = WindowRole::PopupMenu;
    menu.rect = r.geometry;
    sendHints(r, menu);
    if (shm_) {
        // An empty list goes in place of pool_, so the spare window takes no segment from the
        // pool.
        std::vector<Shadow> none;
        r.shadow.Allocate(connection_, true, kSpareSegmentSide, kSpareSegmentSide, none);
        // Writing all 512 x 512 pixels touches the segment's 1 MiB of memory now, not while the
        // first menu is being drawn.
        if (r.shadow.Segment()) std::fill_n(r.shadow.Row(0), std::size_t{kSpareSegmentSide} * kSpareSegmentSide, 0u);
    }
    spareWindows_.push_back(std::move(r));
}

// Sends what is waiting first, and does the slower work, copying pictures and making the spare
// window, after that flush so the pixels on screen do not wait for it.
void X11Backend::Impl::commit() {
    xcb_flush(connection_);
    if (shownAhead_) {
        // Shown ahead for an opening that made no menu window after all.
        for (NativeRecord& r : spareWindows_) {
            if (r.id != shownAhead_) continue;
            xcb_unmap_window(connection_, r.id);
            r.mapped = false;
            repairUncovered(r);
            xcb_flush(connection_);
        }
        shownAhead_ = 0;
    }
    // The first pictures of new menu windows, now that their pixels are on their way.
    std::erase_if(captures_, [&](xcb_window_t id) {
        // The list holds ids, not pointers, since a window may be gone or its record moved by now.
        // Returning true takes the id off the list; false leaves it for the next commit().
        NativeRecord* r = find(id);
        if (!r || !r->capturePending) return true;
        if (!r->mapped || !paintsItself(*r)) return false;  // its first pixels have not gone yet
        r->capturePending = false;
        const std::size_t pixels = static_cast<std::size_t>(r->shadow.Width()) * static_cast<std::size_t>(r->shadow.Height());
        // The shadow's rows lie one after another without gaps, so a single range copies the whole
        // picture.
        r->firstPicture.assign(r->shadow.Row(0), r->shadow.Row(0) + pixels);
        return true;
    });
    // spareWanted_ is set once present() has given some window a shadow, so a program that has
    // shown nothing yet makes no spare window.
    if (!spareWanted_ || spareMade_) return;
    makeSpareWindow();
    xcb_flush(connection_);
}

// Compares the image with the shadow, which holds the pixels last sent, and puts only the bands
// that differ. The order is fixed: compare, wait for the server, copy into the shadow, then put
// from the shadow.
void X11Backend::Impl::present(NativeWindow window, const Surface& image, const TRect& dirty) {
    auto it = windows_.find(static_cast<xcb_window_t>(window));
    if (it == windows_.end()) return;
    NativeRecord& r = it->second;
    ++stats_.presents;
    // Under a window manager's frame the X window shows the part of the image inside it.
    const TRect shown = IntersectRect(inside(image.Bounds(), r.laidOutExtents), image.Bounds());
    const int w = shown.Width();
    const int h = shown.Height();
    if (w <= 0 || h <= 0) return;
    // The dirty rectangle comes in image coordinates and is moved to those of the shown part. With
    // shown starting at (4, 24), a dirty rectangle from (10, 30) to (20, 40) becomes (6, 6) to
    // (16, 16).
    TRect area = IntersectRect(OffsetRect(dirty, -shown.Left, -shown.Top), Bounds(0, 0, w, h));
    if (r.shadow.Width() != w || r.shadow.Height() != h || r.shadow.Empty()) {
        r.shadow.Allocate(connection_, shm_, w, h, pool_);
        // The new shadow does not hold what the window shows, so there is nothing to compare with
        // and the whole window is sent, whatever dirty says.
        r.shadowFilled = false;
        spareWanted_ = true;
    }
    if (!r.shadowFilled) area = Bounds(0, 0, w, h);
    if (area.IsEmpty()) return;
    const auto source = [&](int y) { return image.Row(y + shown.Top) + shown.Left; };

    // Bands of rows that changed, each with the columns that changed in it.
    struct Band {
        // The bottom and right edges are exclusive.
        int top, bottom, left, right;
    };
    std::vector<Band> bands;
    for (int y = area.Top; y < area.Bottom; ++y) {
        const Pixel* src = source(y);
        const std::uint32_t* dst = r.shadow.Row(y);
        int left = area.Left;
        int right = area.Right;
        // Shadow pixels are stored with the top byte cleared, so the image's top byte is masked
        // off as well; otherwise an opaque pixel would look changed every time.
        if (r.shadowFilled) {
            while (left < right && (src[left] & 0xFFFFFFu) == dst[left]) ++left;
            if (left == right) continue;
            while (right > left && (src[right - 1] & 0xFFFFFFu) == dst[right - 1]) --right;
        }
        // Rows close together go in one band: fewer requests beat a few unchanged pixels.
        if (!bands.empty() && y - bands.back().bottom <= 8) {
            // A band whose last row is 10 has bottom 11: row 19 still joins it (19 - 11 = 8),
            // while row 20 starts a new one. The columns widen to cover both.
            Band& b = bands.back();
            b.bottom = y + 1;
            b.left = std::min(b.left, left);
            b.right = std::max(b.right, right);
        } else {
            bands.push_back({y, y + 1, left, right});
        }
    }
    if (bands.empty()) return;
    // The comparison above only read the shadow; from here on it is written, so earlier puts must
    // have been read.
    syncPuts(r.shadow);
    for (const Band& b : bands)
        for (int y = b.top; y < b.bottom; ++y) {
            const Pixel* src = source(y);
            std::uint32_t* dst = r.shadow.Row(y);
            for (int x = b.left; x < b.right; ++x) dst[x] = src[x] & 0xFFFFFFu;
        }
    r.shadowFilled = true;
    const bool whole = bands.size() == 1 && bands[0].top == 0 && bands[0].bottom == h && bands[0].left == 0 &&
                       bands[0].right == w;
    unsigned int sequence = 0;
    for (const Band& b : bands) sequence = put(r, TRect{b.left, b.top, b.right, b.bottom});
    // The server throws away drawing to an unmapped window, so a whole put counts as the window's
    // full picture only when it is mapped.
    if (whole && r.mapped) {
        r.fullPutSequence = sequence;
        r.fullPutValid = true;
    }
    setBackdrop(r);
}

// Only marks the window; commit() makes the copy once the first pixels have gone. A pictureKey of
// 0 means no picture is to be kept.
void X11Backend::Impl::captureFirstPicture(NativeRecord& r) {
    r.firstPicture.clear();
    r.capturePending = r.pictureKey != 0;
    if (r.capturePending) captures_.push_back(r.id);
}

// Puts the first picture back into the shadow so the window can show it again under its key. If
// there is no key, the picture's size no longer fits the shadow or the window does not paint
// itself, the background is removed and the window is left without a picture, free for
// keepPicture() to take.
void X11Backend::Impl::keepFirstPicture(NativeRecord& r) {
    const std::size_t pixels = static_cast<std::size_t>(r.shadow.Width()) * static_cast<std::size_t>(r.shadow.Height());
    if (r.pictureKey && r.firstPicture.size() == pixels && pixels > 0 && paintsItself(r)) {
        // The server may still read the segment for the last puts.
        syncPuts(r.shadow);
        // The background pixmap lies in this same segment, so the copy alone changes what the
        // server will paint; no request is needed.
        std::copy(r.firstPicture.begin(), r.firstPicture.end(), r.shadow.Row(0));
        r.keptKey = r.pictureKey;
    } else {
        clearBackdrop(r);
        r.keptKey = 0;
    }
    r.pictureKey = 0;
    r.firstPicture.clear();
    // clear() alone would keep the memory: a picture of 300 x 600 pixels holds 720,000 bytes.
    r.firstPicture.shrink_to_fit();
    r.capturePending = false;
}

// Stores an image in an unmapped spare window before any menu asks for it, for showKeptPicture()
// to find by key. Returns false when pixmaps cannot be shared, the key is 0, the image is empty,
// no spare window is free and no more may be made, or no segment could be had.
bool X11Backend::Impl::keepPicture(std::uint64_t key, const Surface& image) {
    const int w = image.Width();
    const int h = image.Height();
    if (!shmPixmaps_ || !key || w <= 0 || h <= 0) return false;
    // A waiting window that keeps no picture, or a new one while there is room for it.
    auto it = std::find_if(spareWindows_.begin(), spareWindows_.end(),
                           [&](const NativeRecord& r) { return !r.keptKey && r.id != shownAhead_; });
    if (it == spareWindows_.end()) {
        if (spareWindows_.size() >= kSpareWindows) return false;
        NativeRecord r;
        r.overrideRedirect = true;
        makeWindow(r, TRect{0, 0, w, h});
        r.shown = r.geometry;
        NativeWindowState menu;
        menu.role = WindowRole::PopupMenu;
        menu.rect = r.geometry;
        sendHints(r, menu);
        spareWindows_.push_back(std::move(r));
        // push_back may move the records, so the iterator is taken afresh.
        it = spareWindows_.end() - 1;
    }
    NativeRecord& r = *it;
    if (r.shadow.Width() != w || r.shadow.Height() != h || r.shadow.Empty()) r.shadow.Allocate(connection_, true, w, h, pool_);
    if (!r.shadow.Segment()) return false;
    syncPuts(r.shadow);
    for (int y = 0; y < h; ++y) {
        const Pixel* src = image.Row(y);
        std::uint32_t* dst = r.shadow.Row(y);
        for (int x = 0; x < w; ++x) dst[x] = src[x] & 0xFFFFFFu;
    }
    r.shadowFilled = true;
    // These pixels reached the segment without a put, so no earlier put may pass for this picture.
    r.fullPutValid = false;
    r.repairValid = false;
    setBackdrop(r);
    // Set last, when the pixels and the background are in place, since a key is what makes the
    // window eligible to be shown.
    r.keptKey = key;
    xcb_flush(connection_);
    return true;
}

// Maps a spare window that already holds the menu's picture, before the menu itself is there. One
// window at most is shown ahead at a time; if shownAhead_ is still set at the next commit(), that
// window is unmapped again.
bool X11Backend::Impl::showKeptPicture(std::uint64_t key, const TRect& rect) {
    if (!key || shownAhead_) return false;
    for (NativeRecord& r : spareWindows_) {
        // The size must match exactly: the server tiles a background pixmap, so a larger window
        // would repeat the picture and a smaller one would cut it off.
        if (r.keptKey != key || !paintsItself(r) || r.shadow.Width() != rect.Width() || r.shadow.Height() != rect.Height())
            continue;
        // On top, where the menu opens; the server paints it from its background as it maps.
        const std::uint32_t v[] = {static_cast<std::uint32_t>(ToCoord(rect.Left)), static_cast<std::uint32_t>(ToCoord(rect.Top)),
                                   ToSide(rect.Width()), ToSide(rect.Height()), XCB_STACK_MODE_ABOVE};
        // Sent before the map request, so the window does not appear at its old place or size
        // first. The values must stand in the order of the mask's bits.
        xcb_configure_window(connection_, r.id,
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                 XCB_CONFIG_WINDOW_HEIGHT | XCB_CONFIG_WINDOW_STACK_MODE,
                             v);
        xcb_map_window(connection_, r.id);
        xcb_flush(connection_);
        r.geometry = rect;
        r.shown = rect;
        r.mapped = true;
        // The picture comes from the background, not from a put, so none is on record for it.
        r.fullPutValid = false;
        r.repairValid = false;
        shownAhead_ = r.id;
        ++stats_.keptPicturesShown;
        return true;
    }
    return false;
}

// Makes the shadow's segment the window's background, so the server can paint the window by itself
// when it is mapped or uncovered. This needs a filled shadow in shared memory, and is skipped when
// the window already paints itself.
void X11Backend::Impl::setBackdrop(NativeRecord& r) {
    if (!shmPixmaps_ || !r.shadow.Segment() || !r.shadowFilled || paintsItself(r)) return;
    const xcb_pixmap_t pixmap = xcb_generate_id(connection_);
    // The pixmap is a view of the segment from offset 0, not a copy: later writes to the shadow
    // show in it.
    xcb_shm_create_pixmap(connection_, pixmap, r.id, static_cast<std::uint16_t>(r.shadow.Width()),
                          static_cast<std::uint16_t>(r.shadow.Height()), screen_->root_depth, r.shadow.Segment(), 0);
    r.backdropSequence = xcb_change_window_attributes(connection_, r.id, XCB_CW_BACK_PIXMAP, &pixmap).sequence;
    // The window keeps the pixmap while it is its background.
    xcb_free_pixmap(connection_, pixmap);
    r.backdrop = true;
    r.backdropSize = {r.shadow.Width(), r.shadow.Height()};
    r.backdropSegment = r.shadow.Segment();
}

// With no background the server leaves the window's area as it is on mapping, instead of painting
// an outdated picture. This also drops the last hold on the pixmap.
void X11Backend::Impl::clearBackdrop(NativeRecord& r) {
    if (!r.backdrop) return;
    const std::uint32_t none = XCB_BACK_PIXMAP_NONE;
    xcb_change_window_attributes(connection_, r.id, XCB_CW_BACK_PIXMAP, &none);
    r.backdrop = false;
}

// Sends the rectangle a of the shadow to the same place in the window and returns the sequence
// number of the last request. The rectangle must not be empty, as the plain path divides by the
// size of its rows.
unsigned int X11Backend::Impl::put(NativeRecord& r, const TRect& a) {
    const int w = r.shadow.Width();
    const int h = r.shadow.Height();
    ++stats_.puts;
    stats_.pixelsSent += static_cast<std::uint64_t>(a.Width()) * static_cast<std::uint64_t>(a.Height());
    if (r.shadow.Segment()) {
        ++stats_.shmPuts;
        // Just the request counts as sent; the pixels stay in shared memory.
        stats_.bytesSent += 40;
        // completed() takes this off again when the server's event for the put arrives.
        ++r.shadow.pending;
        // The server says when it has read the segment, so the next write need not ask.
        const xcb_void_cookie_t c = xcb_shm_put_image(
            connection_, r.id, gc_, static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h),
            static_cast<std::uint16_t>(a.Left), static_cast<std::uint16_t>(a.Top), static_cast<std::uint16_t>(a.Width()),
            static_cast<std::uint16_t>(a.Height()), ToCoord(a.Left), ToCoord(a.Top), 24, XCB_IMAGE_FORMAT_Z_PIXMAP, 1,
            r.shadow.Segment(), 0);
        return c.sequence;
    }
    // Plain puts, in strips that fit the largest request the server takes.
    const std::size_t maxBytes = static_cast<std::size_t>(xcb_get_maximum_request_length(connection_)) * 4 - 64;
    const std::size_t rowBytes = static_cast<std::size_t>(a.Width()) * 4;
    // The request length is given in units of 4 bytes. With 65,535 units, 262,140 - 64 leaves
    // 262,076 bytes; a row of 300 pixels takes 1,200, so a strip holds 218 rows.
    const int rowsPer = static_cast<int>(std::max<std::size_t>(1, maxBytes / rowBytes));
    unsigned int sequence = 0;
    std::vector<std::uint32_t> strip;
    for (int y = a.Top; y < a.Bottom; y += rowsPer) {
        const int rows = std::min(rowsPer, a.Bottom - y);
        strip.resize(static_cast<std::size_t>(a.Width()) * static_cast<std::size_t>(rows));
        // The request expects rows of exactly the area's width, while the shadow's rows are as
        // wide as the window, so they are packed together first.
        for (int k = 0; k < rows; ++k)
            std::memcpy(strip.data() + static_cast<std::size_t>(k) * static_cast<std::size_t>(a.Width()),
                        r.shadow.Row(y + k) + a.Left, rowBytes);
        const auto bytes = static_cast<std::uint32_t>(strip.size() * 4);
        stats_.bytesSent += 24 + bytes;
        sequence = xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, r.id, gc_, static_cast<std::uint16_t>(a.Width()),
                                 static_cast<std::uint16_t>(rows), ToCoord(a.Left), ToCoord(y), 0, 24, bytes,
                                 reinterpret_cast<const std::uint8_t*>(strip.data()))
                       .sequence;
    }
    (void)h;
    return sequence;
}
} // namespace vb
