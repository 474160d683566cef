#pragma once
// Internal to the graphics layer: building regions band by band, and the shape rasterisers with a
// window of rows, so that drawing a huge shape only ever builds the rows it can show.
#include "platform/graphics/Region.h"

#include <cstdint>
#include <limits>
#include <span>
#include <vector>

namespace vb {

struct RegionSpan {
    std::int32_t Left = 0;
    std::int32_t Right = 0;
    friend bool operator==(RegionSpan, RegionSpan) = default;
};

// Collects bands from top to bottom and merges bands that touch and have the same columns.
class RegionBuilder {
public:
    // spans must be sorted by Left; overlapping or touching spans are merged, empty ones dropped.
    // Bands must come in order: top >= the bottom of the band before.
    void AddBand(std::int32_t top, std::int32_t bottom, std::vector<RegionSpan>& spans);
    Region Finish();

private:
    std::vector<TRect> rects_;
    std::size_t lastBand_ = 0;
};

// Rows [rowFirst, rowLast) bound the work; rows outside them are left out of the result. With
// limitWork, shapes needing more than Region::kMaxShapeRows sloped rows raise EOutOfResources.
constexpr std::int64_t kAllRowsFirst = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kAllRowsLast = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;

Region PolygonRegion(std::span<const TPoint> points, FillMode mode, std::int64_t rowFirst, std::int64_t rowLast,
                     bool limitWork);
Region RoundRectRegion(const TRect& box, std::int64_t cornerWidth, std::int64_t cornerHeight, std::int64_t rowFirst,
                       std::int64_t rowLast, bool limitWork);

} // namespace vb
