// The compositor: puts the window surfaces on the screen, bottom to top, through their regions,
// blending layered windows with what lies below them.
#include "platform/windows/private/DesktopState.h"

#include <algorithm>
#include <cstring>

namespace vb::win {

namespace {

// Copies the window and its visible children into target, the window's (0, 0) at `at`, only
// inside clip (target coordinates).
void DrawOpaque(DesktopState& s, const WindowRecord& r, Surface& target, TPoint at, const Region& clip, int depth) {
    // A window 64 levels down is still drawn and deeper ones are left out, which bounds the
    // recursion. An empty clip ends it early, since children show only inside their parent's clip.
    if (clip.IsEmpty() || depth > 64) return;
    for (const TRect& part : clip.Rects()) {
        // Clipping to the surface, moved to its place in target, keeps the row reads inside it.
        // With at.X = 100 and a clip part starting at 90, copying starts at target column 100,
        // source column 0.
        const TRect a = IntersectRect(part, OffsetRect(r.surface.Bounds(), at.X, at.Y));
        if (a.IsEmpty()) continue;
        const std::size_t bytes = static_cast<std::size_t>(a.Width()) * sizeof(Pixel);
        for (int y = a.Top; y < a.Bottom; ++y) {
            const Pixel* src = r.surface.Row(y - at.Y) + (a.Left - at.X);
            std::memcpy(target.Row(y) + a.Left, src, bytes);
        }
    }
    if (r.children.empty()) return;
    TRect client = OffsetRect(r.nc.client, at.X, at.Y);
    for (HWND h : r.children) {
        const WindowRecord* c = s.Find(h);
        if (!c || (c->style & WS_VISIBLE) == 0) continue;
        const TPoint childAt{at.X + r.nc.client.Left + c->rect.Left, at.Y + r.nc.client.Top + c->rect.Top};
        const TRect box = IntersectRect(client, Bounds(childAt.X, childAt.Y, c->rect.Width(), c->rect.Height()));
        if (box.IsEmpty()) continue;
        // Each child narrows its own copy, so one sibling's box or shape does not cut the next;
        // later children in the list draw over earlier ones.
        Region childClip = clip;
        childClip.IntersectRect(box);
        if (c->region) {
            Region shape = *c->region;
            if (!shape.Offset(childAt.X, childAt.Y)) continue;
            childClip = Region::Combine(childClip, shape, CombineOp::And);
        }
        DrawOpaque(s, *c, target, childAt, childClip, depth + 1);
    }
}

// dst := src * alpha + dst * (255 - alpha), rounded, two channels at a time.
inline Pixel Blend(Pixel src, Pixel dst, std::uint32_t alpha) {
    // Red and blue share one word 16 bits apart: 255 * 255 + 128 = 65153 stays below 65536, so
    // neither carries into the other. Adding the high byte and shifting again divides by 255 with
    // rounding: 200 over 100 at alpha 128 gives 38300, with the rounding 38428, plus 150, and
    // shifted 150.
    const std::uint32_t inv = 255 - alpha;
    std::uint32_t rb = (src & 0x00FF00FFu) * alpha + (dst & 0x00FF00FFu) * inv + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    std::uint32_t g = (src & 0x0000FF00u) * alpha + (dst & 0x0000FF00u) * inv + 0x00008000u;
    g = ((g + ((g >> 8) & 0x0000FF00u)) >> 8) & 0x0000FF00u;
    return rb | g;
}

// Reads and writes the rectangle a without clipping it, so a must lie inside both image and
// target. Key pixels are skipped before blending and leave the target as it was; key needs a clear
// top byte, as the pixels compared with it have.
void BlendRows(const Surface& image, TPoint imageAt, Surface& target, const TRect& a, std::uint32_t alpha, bool useKey,
               Pixel key) {
    for (int y = a.Top; y < a.Bottom; ++y) {
        const Pixel* src = image.Row(y - imageAt.Y) + (a.Left - imageAt.X);
        Pixel* dst = target.Row(y) + a.Left;
        const int n = a.Width();
        if (useKey) {
            for (int i = 0; i < n; ++i) {
                const Pixel p = src[i] & 0x00FFFFFFu;
                if (p == key) continue;
                dst[i] = alpha == 255 ? p : Blend(p, dst[i], alpha);
            }
        } else {
            for (int i = 0; i < n; ++i) dst[i] = Blend(src[i] & 0x00FFFFFFu, dst[i], alpha);
        }
    }
}

} // namespace

void ComposeArea(DesktopState& s, const TRect& area) {
    const TRect a = IntersectRect(area, s.Screen().Bounds());
    if (a.IsEmpty()) return;
    // The desktop's own surface is the background.
    const Surface& background = s.DesktopSurface();
    // The background is laid down anew first: blending onto the last picture would add a
    // translucent window to itself on each pass.
    const TRect bg = IntersectRect(a, background.Bounds());
    for (int y = bg.Top; y < bg.Bottom; ++y)
        std::memcpy(s.screen.Row(y) + bg.Left, background.Row(y) + bg.Left, static_cast<std::size_t>(bg.Width()) * sizeof(Pixel));

    const bool opacity = s.backend->SupportsOpacity();
    for (HWND h : s.zorder) {
        WindowRecord* r = s.Find(h);
        if (!r || (r->style & WS_VISIBLE) == 0) continue;
        std::uint32_t alpha = 255;
        bool useKey = false;
        Pixel key = 0;
        if ((r->exStyle & WS_EX_LAYERED) && opacity) {
            if (!r->layered.set) continue;  // a layered window shows once it has its attributes
            if (r->layered.flags & LWA_ALPHA) alpha = r->layered.alpha;
            if (r->layered.flags & LWA_COLORKEY) {
                useKey = true;
                key = ColorToPixel(r->layered.key);
            }
        }
        if (alpha == 0) continue;
        const TRect wr = r->rect;
        const TRect part = IntersectRect(wr, a);
        if (part.IsEmpty()) continue;
        Region clip = Region::FromRect(part);
        if (r->region) {
            Region shape = *r->region;
            if (!shape.Offset(wr.Left, wr.Top)) continue;
            clip = Region::Combine(clip, shape, CombineOp::And);
            if (clip.IsEmpty()) continue;
        }
        const TPoint at = wr.TopLeft();
        if (alpha == 255 && !useKey) {
            DrawOpaque(s, *r, s.screen, at, clip, 0);
            continue;
        }
        // Translucent or keyed: take the window's look without children straight from its
        // surface, or compose it with its children first.
        const Surface* image = &r->surface;
        TPoint imageAt = at;
        if (!r->children.empty()) {
            // Scratch only grows here and keeps old pixels outside the clip, so only the clip's
            // rectangles may be read from it.
            const TRect box = clip.Bounds();
            if (s.scratch.Width() < box.Width() || s.scratch.Height() < box.Height())
                s.scratch.Resize(std::max(s.scratch.Width(), box.Width()), std::max(s.scratch.Height(), box.Height()));
            Region local = clip;
            // Scratch (0, 0) stands for the box's corner: a window at (280, 190) with its box at
            // (300, 200) is drawn at (-20, -10), and imageAt maps the pixels back.
            local.Offset(-box.Left, -box.Top);
            DrawOpaque(s, *r, s.scratch, {at.X - box.Left, at.Y - box.Top}, local, 0);
            image = &s.scratch;
            imageAt = box.TopLeft();
        }
        for (const TRect& rc : clip.Rects()) BlendRows(*image, imageAt, s.screen, rc, alpha, useKey, key);
    }
}

// The result is either the window's own surface or scratch, so it holds only while both live and
// stay unchanged. Region, alpha and colour key are not applied here; Flush hands those to the
// backend separately.
const Surface& WindowImage(DesktopState& s, WindowRecord& r, Surface& scratch) {
    bool anyChild = false;
    for (HWND h : r.children) {
        const WindowRecord* c = s.Find(h);
        anyChild = anyChild || (c && (c->style & WS_VISIBLE));
    }
    if (!anyChild) return r.surface;
    scratch.Resize(r.surface.Width(), r.surface.Height());
    DrawOpaque(s, r, scratch, {0, 0}, Region::FromRect(r.surface.Bounds()), 0);
    return scratch;
}

} // namespace vb::win
