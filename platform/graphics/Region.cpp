/*
 * Builds and edits pixel sets held as sorted bands of rectangles. Shapes, unions and set
 * operations are turned into column spans for one range of rows at a time, and
 * RegionBuilder::AddBand receives those ranges from top to bottom. AddBand cleans up the spans and
 * joins equal neighbouring bands, and Finish hands over the list with its bounds, so the canonical
 * form is kept in one place. Queries such as Contains and Intersects rely on that order to stop
 * early. Coordinates are half-open: Right and Bottom lie just outside the rectangle.
 */
#include "platform/graphics/Region.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/graphics/private/RegionBuilder.h"

#include <algorithm>
#include <cmath>

namespace vb {
namespace {

// Products of two coordinate differences can need more than 64 bits, so the edge arithmetic is
// done in 128.
__extension__ typedef __int128 Int128;

// Floor and ceiling of n / d for d > 0.
Int128 floorDiv(Int128 n, Int128 d) {
    Int128 q = n / d;
    // Integer division truncates toward zero, so a negative quotient with a remainder is one too
    // high: -3 / 2 gives -1, and the floor is -2.
    if ((n % d != 0) && (n < 0)) --q;
    return q;
}
// Negating before and after turns the floor into a ceiling: for -3 / 2, floorDiv(3, 2) is 1 and
// the result is -1.
Int128 ceilDiv(Int128 n, Int128 d) { return -floorDiv(-n, d); }

// One band of a region: rects [first, last) share Top and Bottom.
struct BandRange {
    std::size_t first = 0;
    std::size_t last = 0;
};

// Expects first to be the index where a band starts; from the middle of a band it would return
// only the remainder. An index equal to the size gives an empty range.
BandRange bandAt(const std::vector<TRect>& rects, std::size_t first) {
    std::size_t last = first;
    while (last < rects.size() && rects[last].Top == rects[first].Top) ++last;
    return {first, last};
}

void appendSpans(const std::vector<TRect>& rects, BandRange band, std::vector<RegionSpan>& out) {
    for (std::size_t i = band.first; i < band.last; ++i) out.push_back({rects[i].Left, rects[i].Right});
}

// Decides whether a point belongs to the result from its membership in a and b. Outside both
// operands each operator gives false, so combineSpans closes its last span once both lists are
// used up.
bool inside(CombineOp op, bool a, bool b) {
    switch (op) {
    case CombineOp::And: return a && b;
    case CombineOp::Or: return a || b;
    case CombineOp::Xor: return a != b;
    case CombineOp::Diff: return a && !b;
    case CombineOp::Copy: return a;
    }
    return false;
}

// Combines two sorted, disjoint span lists.
void combineSpans(const std::vector<RegionSpan>& a, const std::vector<RegionSpan>& b, CombineOp op,
                  std::vector<RegionSpan>& out) {
    out.clear();
    // Each list is a sequence of toggles: Left enters, Right leaves.
    std::size_t ia = 0, ib = 0; // index into the edge sequences (2 per span)
    const std::size_t na = a.size() * 2, nb = b.size() * 2;
    auto edgeA = [&](std::size_t i) { return i % 2 == 0 ? a[i / 2].Left : a[i / 2].Right; };
    auto edgeB = [&](std::size_t i) { return i % 2 == 0 ? b[i / 2].Left : b[i / 2].Right; };
    bool inA = false, inB = false, in = false;
    std::int32_t start = 0;
    // Sweeps both edge lists from left to right, taking the smaller next edge as x. Xor of [0, 5)
    // and [3, 8) opens at 0, closes at 3, opens again at 5 and closes at 8, giving [0, 3) and [5,
    // 8).
    while (ia < na || ib < nb) {
        std::int32_t x;
        if (ia < na && (ib >= nb || edgeA(ia) <= edgeB(ib)))
            x = edgeA(ia);
        else
            x = edgeB(ib);
        // All edges at x are consumed from both lists before the operator is evaluated. With Or,
        // [0, 5) and [5, 9) therefore stay inside at 5 and give one span [0, 9), with no break or
        // empty span between them.
        while (ia < na && edgeA(ia) == x) {
            inA = !inA;
            ++ia;
        }
        while (ib < nb && edgeB(ib) == x) {
            inB = !inB;
            ++ib;
        }
        bool now = inside(op, inA, inB);
        if (now != in) {
            if (now)
                start = x;
            else
                out.push_back({start, x});
            in = now;
        }
    }
}

// The pixel column where an edge crosses the centre line of row y: the first pixel whose centre
// lies at or right of the crossing.
std::int32_t crossingColumn(const TPoint& top, const TPoint& bottom, std::int64_t y) {
    // Needs bottom.Y > top.Y, since dy is the divisor. For an edge from (0, 0) to (4, 4) and row 1
    // the crossing is at 1.5; num is 4 * 3 - 4 = 8, divided by 8 gives column 1, whose centre is
    // exactly on the crossing.
    const Int128 x0 = top.X, y0 = top.Y;
    const Int128 dx = Int128{bottom.X} - top.X, dy = Int128{bottom.Y} - top.Y;
    // crossing x = x0 + dx * (y + 0.5 - y0) / dy; the column is ceil(x - 0.5).
    const Int128 num = 2 * dy * x0 + dx * (2 * (Int128{y} - y0) + 1) - dy;
    // For a row between the edge's ends the column lies between top.X and bottom.X, so the
    // narrowing cast loses nothing.
    return static_cast<std::int32_t>(ceilDiv(num, 2 * dy));
}

// A non-horizontal polygon side, stored top to bottom whichever way the outline runs.
struct PolyEdge {
    TPoint top;    // smaller Y
    TPoint bottom; // larger Y
    // 1 when the outline runs toward larger Y along this side, -1 when it runs back; the winding
    // rule sums these.
    int dir = 1;
    bool Sloped() const { return top.X != bottom.X; }
};

} // namespace

// ---- RegionBuilder -------------------------------------------------------------------------

void RegionBuilder::AddBand(std::int32_t top, std::int32_t bottom, std::vector<RegionSpan>& spans) {
    // Callers must add bands in increasing Y without overlap, and spans must be sorted by Left.
    // The caller's vector is modified: afterwards it holds the merged spans.
    if (bottom <= top) return;
    // Merge overlapping and touching spans in place.
    std::size_t n = 0;
    // Kept spans are written at or before the position being read, so no extra storage is needed.
    // {0, 5}, {5, 8}, {7, 10} becomes {0, 10}; empty spans, such as two polygon crossings in the
    // same column, are dropped.
    for (const RegionSpan& s : spans) {
        if (s.Right <= s.Left) continue;
        if (n > 0 && s.Left <= spans[n - 1].Right) {
            spans[n - 1].Right = std::max(spans[n - 1].Right, s.Right);
        } else {
            spans[n++] = s;
        }
    }
    spans.resize(n);
    // An empty band stores nothing. The gap it leaves stops the next band from joining the
    // previous one, because the Bottom == top test then fails.
    if (spans.empty()) return;
    // Extend the last band when it touches this one and has the same columns.
    if (!rects_.empty() && rects_.back().Bottom == top && rects_.size() - lastBand_ == spans.size()) {
        bool same = true;
        for (std::size_t i = 0; i < spans.size() && same; ++i)
            same = rects_[lastBand_ + i].Left == spans[i].Left && rects_[lastBand_ + i].Right == spans[i].Right;
        if (same) {
            // Only Bottom changes, so a vertical-sided shape fed row by row still ends up as one
            // band. lastBand_ stays where it is, and further rows can extend the same band.
            for (std::size_t i = lastBand_; i < rects_.size(); ++i) rects_[i].Bottom = bottom;
            return;
        }
    }
    lastBand_ = rects_.size();
    for (const RegionSpan& s : spans) rects_.push_back({s.Left, top, s.Right, bottom});
}

Region RegionBuilder::Finish() {
    Region r;
    // Hands the list to the region and resets the builder, which can then start another region.
    r.rects_ = std::move(rects_);
    rects_.clear();
    lastBand_ = 0;
    if (!r.rects_.empty()) {
        // Band order gives Top from the first rectangle and Bottom from the last, but the extreme
        // columns can be in any band, so Left and Right need a scan.
        TRect b{r.rects_.front().Left, r.rects_.front().Top, r.rects_.front().Right, r.rects_.back().Bottom};
        for (const TRect& rc : r.rects_) {
            b.Left = std::min(b.Left, rc.Left);
            b.Right = std::max(b.Right, rc.Right);
        }
        r.bounds_ = b;
    }
    return r;
}

// ---- Construction --------------------------------------------------------------------------

Region Region::FromRect(const TRect& rect) {
    Region r;
    if (rect.IsEmpty()) return r;
    r.rects_.push_back(rect);
    r.bounds_ = rect;
    return r;
}

Region Region::FromRects(std::span<const TRect> rects) {
    std::vector<TRect> live;
    live.reserve(rects.size());
    for (const TRect& rc : rects)
        if (!rc.IsEmpty()) live.push_back(rc);
    if (live.empty()) return {};
    if (live.size() == 1) return FromRect(live.front());
    // Every Top and Bottom becomes a cut, so the set of rectangles covering a row cannot change
    // between two neighbouring cuts. (0, 0, 4, 4) and (2, 2, 6, 6) give cuts 0, 2, 4, 6 and the
    // bands [0, 4), [0, 6) and [2, 6).
    std::vector<std::int32_t> ys;
    ys.reserve(live.size() * 2);
    for (const TRect& rc : live) {
        ys.push_back(rc.Top);
        ys.push_back(rc.Bottom);
    }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    // Sorting by Top lets next move only forward. It must be finished before active takes pointers
    // into live, which is not changed afterwards.
    std::sort(live.begin(), live.end(), [](const TRect& a, const TRect& b) { return a.Top < b.Top; });

    RegionBuilder builder;
    std::vector<const TRect*> active;
    std::vector<RegionSpan> spans;
    std::size_t next = 0;
    for (std::size_t k = 0; k + 1 < ys.size(); ++k) {
        const std::int32_t y0 = ys[k], y1 = ys[k + 1];
        while (next < live.size() && live[next].Top <= y0) active.push_back(&live[next++]);
        std::erase_if(active, [y0](const TRect* rc) { return rc->Bottom <= y0; });
        spans.clear();
        for (const TRect* rc : active) spans.push_back({rc->Left, rc->Right});
        // AddBand merges overlapping spans only when they arrive ordered by Left; their Right ends
        // may be in any order.
        std::sort(spans.begin(), spans.end(), [](RegionSpan a, RegionSpan b) { return a.Left < b.Left; });
        builder.AddBand(y0, y1, spans);
    }
    return builder.Finish();
}

// Scan-converts the outline for rows [rowFirst, rowLast) only. With limitWork set, the rows that
// need separate treatment are counted first, and too many raise EOutOfResources before any band is
// built.
Region PolygonRegion(std::span<const TPoint> points, FillMode mode, std::int64_t rowFirst, std::int64_t rowLast,
                     bool limitWork) {
    if (points.size() < 3) return {};
    std::vector<PolyEdge> edges;
    edges.reserve(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        TPoint p = points[i], q = points[(i + 1) % points.size()];
        // Horizontal sides cross no row's centre line, and their zero height would make
        // crossingColumn divide by zero.
        if (p.Y == q.Y) continue;
        if (p.Y < q.Y)
            edges.push_back({p, q, 1});
        else
            edges.push_back({q, p, -1});
    }
    if (edges.empty()) return {};
    std::sort(edges.begin(), edges.end(), [](const PolyEdge& a, const PolyEdge& b) { return a.top.Y < b.top.Y; });
    std::vector<std::int64_t> ys;
    ys.reserve(edges.size() * 2);
    for (const PolyEdge& e : edges) {
        ys.push_back(e.top.Y);
        ys.push_back(e.bottom.Y);
    }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());

    // Walk the intervals between vertex rows. Within one, the set of crossing edges is fixed, so
    // an interval whose edges are all vertical is a single band.
    auto walk = [&](auto&& onInterval) {
        std::vector<const PolyEdge*> active;
        std::size_t next = 0;
        for (std::size_t k = 0; k + 1 < ys.size(); ++k) {
            const std::int64_t ya = ys[k], yb = ys[k + 1];
            while (next < edges.size() && edges[next].top.Y <= ya) active.push_back(&edges[next++]);
            // An edge covers rows from top.Y up to but not including bottom.Y. Where two sides
            // meet at a vertex and continue downward, the row is crossed once, not twice, which
            // keeps the crossings paired.
            std::erase_if(active, [ya](const PolyEdge* e) { return e->bottom.Y <= ya; });
            // Clipping comes after active is updated, because edges that start above rowFirst must
            // still be present in the first visible interval.
            const std::int64_t first = std::max(ya, rowFirst), last = std::min(yb, rowLast);
            if (first >= last || active.empty()) continue;
            onInterval(first, last, active);
        }
    };

    if (limitWork) {
        std::int64_t slopedRows = 0;
        walk([&](std::int64_t first, std::int64_t last, const std::vector<const PolyEdge*>& active) {
            // One sloped edge makes the whole interval count, since each of its rows then gets its
            // own crossings and its own AddBand call.
            if (std::any_of(active.begin(), active.end(), [](const PolyEdge* e) { return e->Sloped(); }))
                slopedRows += last - first;
        });
        if (slopedRows > Region::kMaxShapeRows)
            throw EOutOfResources(Format("Polygon region too complex: %s rows with sloped edges (at most %s)",
                                         {IntToStr(slopedRows), IntToStr(Region::kMaxShapeRows)}));
    }

    RegionBuilder builder;
    std::vector<std::pair<std::int32_t, int>> crossings;
    std::vector<RegionSpan> spans;
    auto rowSpans = [&](std::int64_t y, const std::vector<const PolyEdge*>& active) {
        crossings.clear();
        for (const PolyEdge* e : active) crossings.emplace_back(crossingColumn(e->top, e->bottom, y), e->dir);
        // Sorts by column, then by direction. The outline is closed, so each row has an even
        // number of crossings and their directions sum to zero.
        std::sort(crossings.begin(), crossings.end());
        spans.clear();
        // Alternate fills between each odd crossing and the next. For a square 0 to 10 around
        // another 3 to 6, drawn in the same direction, this gives {0, 3} and {6, 10}.
        if (mode == FillMode::Alternate) {
            for (std::size_t i = 0; i + 1 < crossings.size(); i += 2)
                spans.push_back({crossings[i].first, crossings[i + 1].first});
        } else {
            // Winding fills while the sum is not zero. The same two squares give sums of -1, -2,
            // -1, 0 or their opposites, hence one span {0, 10}. Where the sum touches zero and
            // leaves it in the same column, the touching spans are joined by AddBand.
            int winding = 0;
            std::int32_t start = 0;
            for (const auto& [x, dir] : crossings) {
                const int before = winding;
                winding += dir;
                if (before == 0 && winding != 0) start = x;
                if (before != 0 && winding == 0) spans.push_back({start, x});
            }
        }
    };
    walk([&](std::int64_t first, std::int64_t last, const std::vector<const PolyEdge*>& active) {
        const bool sloped = std::any_of(active.begin(), active.end(), [](const PolyEdge* e) { return e->Sloped(); });
        if (!sloped) {
            // Vertical edges cross each row in the same column, so the first row's spans hold for
            // the whole interval.
            rowSpans(first, active);
            builder.AddBand(static_cast<std::int32_t>(first), static_cast<std::int32_t>(last), spans);
            return;
        }
        for (std::int64_t y = first; y < last; ++y) {
            rowSpans(y, active);
            builder.AddBand(static_cast<std::int32_t>(y), static_cast<std::int32_t>(y + 1), spans);
        }
    });
    return builder.Finish();
}

// Builds the rounded rectangle in three parts, curved top rows, a full-width middle and curved
// bottom rows, in that order because AddBand needs increasing Y. Only rows [rowFirst, rowLast) are
// produced.
Region RoundRectRegion(const TRect& boxIn, std::int64_t cornerWidth, std::int64_t cornerHeight, std::int64_t rowFirst,
                       std::int64_t rowLast, bool limitWork) {
    const TRect box = NormalizeRect(boxIn);
    if (box.IsEmpty()) return {};
    const std::int64_t l = box.Left, t = box.Top, r = box.Right, b = box.Bottom;
    // cornerWidth and cornerHeight are the full axes of the corner ellipse, so the radii below are
    // half of them. Clamping to the box keeps opposite corners from overlapping.
    const std::int64_t ew = std::clamp<std::int64_t>(cornerWidth, 0, r - l);
    const std::int64_t eh = std::clamp<std::int64_t>(cornerHeight, 0, b - t);
    const std::int64_t first = std::max(t, rowFirst), last = std::min(b, rowLast);
    if (first >= last) return {};
    RegionBuilder builder;
    std::vector<RegionSpan> spans;
    if (ew < 2 || eh < 2) {
        spans.push_back({box.Left, box.Right});
        builder.AddBand(static_cast<std::int32_t>(first), static_cast<std::int32_t>(last), spans);
        return builder.Finish();
    }
    const double a = static_cast<double>(ew) / 2.0, bb = static_cast<double>(eh) / 2.0;
    const double topCentre = static_cast<double>(t) + bb, bottomCentre = static_cast<double>(b) - bb;
    // Rows whose centre lies above the upper corner centres, or below the lower ones, are curved.
    // Row y is curved-top when y + 0.5 < topCentre, i.e. y < t + eh/2 - 0.5.
    const std::int64_t topCurveEnd = std::min(b, t + eh / 2);                  // rows [t, topCurveEnd)
    // With an odd height the middle row keeps the full width: for eh = 5 in a box of 5 rows, rows
    // 0 and 1 curve, row 2 is straight, and rows 3 and 4 curve. The max keeps a row from being in
    // both curved parts.
    const std::int64_t bottomCurveStart = std::max(topCurveEnd, b - eh / 2); // rows [bottomCurveStart, b)
    if (limitWork) {
        // Each part is clipped to the requested rows, and a part wholly outside them counts as
        // zero, not as a negative number.
        const std::int64_t curved = std::max<std::int64_t>(0, std::min(last, topCurveEnd) - first) +
                                    std::max<std::int64_t>(0, last - std::max(first, bottomCurveStart));
        if (curved > Region::kMaxShapeRows)
            throw EOutOfResources(Format("Ellipse region too complex: %s curved rows (at most %s)",
                                         {IntToStr(curved), IntToStr(Region::kMaxShapeRows)}));
    }
    // dy is the distance from the row's centre to the corner centres, and the ellipse equation
    // gives the half-width hw. For a 4 x 4 ellipse at the origin, row 0 has dy = 1.5 and hw about
    // 1.32, so the edges 0.68 and 3.32 give columns [1, 3).
    auto curvedRow = [&](std::int64_t y, double dy) {
        // The clamp keeps the square root's argument from going negative.
        const double q = std::clamp(dy / bb, 0.0, 1.0);
        const double hw = a * std::sqrt(1.0 - q * q);
        const double left = static_cast<double>(l) + a - hw, right = static_cast<double>(r) - a + hw;
        const std::int64_t x0 = std::clamp<std::int64_t>(static_cast<std::int64_t>(std::ceil(left - 0.5)), l, r);
        const std::int64_t x1 = std::clamp<std::int64_t>(static_cast<std::int64_t>(std::ceil(right - 0.5)), l, r);
        spans.clear();
        spans.push_back({static_cast<std::int32_t>(x0), static_cast<std::int32_t>(x1)});
        builder.AddBand(static_cast<std::int32_t>(y), static_cast<std::int32_t>(y + 1), spans);
    };
    for (std::int64_t y = first; y < std::min(last, topCurveEnd); ++y)
        curvedRow(y, topCentre - (static_cast<double>(y) + 0.5));
    const std::int64_t midFirst = std::max(first, topCurveEnd), midLast = std::min(last, bottomCurveStart);
    if (midFirst < midLast) {
        spans.clear();
        spans.push_back({box.Left, box.Right});
        builder.AddBand(static_cast<std::int32_t>(midFirst), static_cast<std::int32_t>(midLast), spans);
    }
    for (std::int64_t y = std::max(first, bottomCurveStart); y < last; ++y)
        curvedRow(y, (static_cast<double>(y) + 0.5) - bottomCentre);
    return builder.Finish();
}

Region Region::FromPolygon(std::span<const TPoint> points, FillMode mode) {
    return PolygonRegion(points, mode, kAllRowsFirst, kAllRowsLast, true);
}

Region Region::FromEllipse(const TRect& box) {
    // The box is normalised before it is measured. Corners as wide and as high as the box make the
    // four quarter ellipses meet, leaving no straight sides.
    const TRect n = NormalizeRect(box);
    return RoundRectRegion(n, n.Width64(), n.Height64(), kAllRowsFirst, kAllRowsLast, true);
}

Region Region::FromRoundRect(const TRect& box, std::int32_t cornerWidth, std::int32_t cornerHeight) {
    return RoundRectRegion(box, cornerWidth, cornerHeight, kAllRowsFirst, kAllRowsLast, true);
}

// ---- Operations ----------------------------------------------------------------------------

Region Region::Combine(const Region& a, const Region& b, CombineOp op) {
    switch (op) {
    case CombineOp::Copy: return a;
    case CombineOp::And:
        // The vb:: prefix is needed because the member IntersectRect hides the free function of
        // that name. Bounds that do not overlap settle the result without a sweep.
        if (a.IsEmpty() || b.IsEmpty() || vb::IntersectRect(a.bounds_, b.bounds_).IsEmpty()) return {};
        if (a.IsRect() && b.IsRect()) return FromRect(vb::IntersectRect(a.bounds_, b.bounds_));
        if (a.IsRect()) {
            Region r = b;
            r.IntersectRect(a.bounds_);
            return r;
        }
        if (b.IsRect()) {
            Region r = a;
            r.IntersectRect(b.bounds_);
            return r;
        }
        break;
    case CombineOp::Or:
        if (a.IsEmpty()) return b;
        if (b.IsEmpty()) return a;
        break;
    case CombineOp::Xor:
        if (a.IsEmpty()) return b;
        if (b.IsEmpty()) return a;
        break;
    case CombineOp::Diff:
        if (a.IsEmpty() || b.IsEmpty() || vb::IntersectRect(a.bounds_, b.bounds_).IsEmpty()) return a;
        break;
    }

    // Both regions are non-empty from here on. As in FromRects, the cuts come from each Top and
    // Bottom, so one band of a region either covers a whole slab or misses it.
    std::vector<std::int32_t> ys;
    ys.reserve((a.rects_.size() + b.rects_.size()) * 2);
    for (const TRect& rc : a.rects_) {
        ys.push_back(rc.Top);
        ys.push_back(rc.Bottom);
    }
    for (const TRect& rc : b.rects_) {
        ys.push_back(rc.Top);
        ys.push_back(rc.Bottom);
    }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());

    RegionBuilder builder;
    std::vector<RegionSpan> spansA, spansB, out;
    std::size_t ia = 0, ib = 0;
    for (std::size_t k = 0; k + 1 < ys.size(); ++k) {
        const std::int32_t y0 = ys[k], y1 = ys[k + 1];
        while (ia < a.rects_.size() && a.rects_[ia].Bottom <= y0) ++ia;
        while (ib < b.rects_.size() && b.rects_[ib].Bottom <= y0) ++ib;
        spansA.clear();
        spansB.clear();
        // A Top below y0 means the slab lies in a gap of that region, which then contributes no
        // spans.
        if (ia < a.rects_.size() && a.rects_[ia].Top <= y0) appendSpans(a.rects_, bandAt(a.rects_, ia), spansA);
        if (ib < b.rects_.size() && b.rects_[ib].Top <= y0) appendSpans(b.rects_, bandAt(b.rects_, ib), spansB);
        // For Diff of (0, 0, 10, 10) and (3, 3, 6, 6) the slabs are 0-3, 3-6 and 6-10. The middle
        // one gives [0, 3) and [6, 10), so the result has four rectangles.
        combineSpans(spansA, spansB, op, out);
        builder.AddBand(y0, y1, out);
    }
    return builder.Finish();
}

bool Region::Offset(std::int32_t dx, std::int32_t dy) {
    if (rects_.empty() || (dx == 0 && dy == 0)) return true;
    constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
    const std::int64_t l = std::int64_t{bounds_.Left} + dx, r = std::int64_t{bounds_.Right} + dx;
    const std::int64_t t = std::int64_t{bounds_.Top} + dy, b = std::int64_t{bounds_.Bottom} + dy;
    // The bounds enclose every rectangle, so testing them in 64 bits before any change proves that
    // the 32-bit additions below cannot overflow.
    if (l < lo || r > hi || t < lo || b > hi) return false;
    for (TRect& rc : rects_) {
        rc.Left += dx;
        rc.Right += dx;
        rc.Top += dy;
        rc.Bottom += dy;
    }
    bounds_ = {static_cast<std::int32_t>(l), static_cast<std::int32_t>(t), static_cast<std::int32_t>(r),
               static_cast<std::int32_t>(b)};
    return true;
}

void Region::IntersectRect(const TRect& rect) {
    if (rects_.empty()) return;
    const TRect clip = vb::IntersectRect(bounds_, rect);
    if (clip.IsEmpty()) {
        *this = Region();
        return;
    }
    // The clip contains the whole region, so there is nothing to cut.
    if (clip == bounds_) return;
    if (rects_.size() == 1) {
        *this = FromRect(clip);
        return;
    }
    // Clipping can make neighbouring bands equal, so they go through the builder again. Rows 0-5
    // with [0, 10) and rows 5-10 with [0, 20), clipped at Right = 10, must become one rectangle.
    RegionBuilder builder;
    std::vector<RegionSpan> spans;
    for (std::size_t i = 0; i < rects_.size();) {
        const BandRange band = bandAt(rects_, i);
        // Advances before the continue below, which would otherwise visit the same band forever.
        i = band.last;
        const std::int32_t top = std::max(rects_[band.first].Top, clip.Top);
        const std::int32_t bottom = std::min(rects_[band.first].Bottom, clip.Bottom);
        if (top >= bottom) continue;
        spans.clear();
        for (std::size_t k = band.first; k < band.last; ++k) {
            const std::int32_t l = std::max(rects_[k].Left, clip.Left), r = std::min(rects_[k].Right, clip.Right);
            if (l < r) spans.push_back({l, r});
        }
        builder.AddBand(top, bottom, spans);
    }
    *this = builder.Finish();
}

bool Region::Contains(TPoint p) const {
    if (!bounds_.Contains(p)) return false;
    // A single rectangle is equal to the bounds, which have already been tested.
    if (rects_.size() == 1) return true;
    // The first rectangle whose band ends below p.Y.
    auto it = std::upper_bound(rects_.begin(), rects_.end(), p.Y,
                               [](std::int32_t y, const TRect& rc) { return y < rc.Bottom; });
    // Bottom never decreases along the list, so the binary search lands on the first rectangle of
    // a band. If that band starts below p.Y, the point is in a gap between bands.
    if (it == rects_.end() || it->Top > p.Y) return false;
    const std::int32_t top = it->Top;
    for (; it != rects_.end() && it->Top == top; ++it) {
        // Spans run from left to right, so a point before this Left lies in a gap and no later
        // rectangle of the band can hold it.
        if (p.X < it->Left) return false;
        if (p.X < it->Right) return true;
    }
    return false;
}

bool Region::Intersects(const TRect& rect) const {
    const TRect clip = vb::IntersectRect(bounds_, rect);
    if (clip.IsEmpty()) return false;
    if (rects_.size() == 1) return true;
    // An overlap with the bounds is not enough for a complex region, since rect may lie entirely
    // in a hole or gap. The loop ends at the first band below the clip.
    for (const TRect& rc : rects_) {
        if (rc.Top >= clip.Bottom) break;
        if (!vb::IntersectRect(rc, clip).IsEmpty()) return true;
    }
    return false;
}

std::int64_t Region::Area() const {
    std::int64_t area = 0;
    // Rectangles of a region never overlap, so no pixel is counted twice.
    for (const TRect& rc : rects_) area += rc.Width64() * rc.Height64();
    return area;
}

} // namespace vb
