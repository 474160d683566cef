#pragma once
// The demo form's pictures and command icons, drawn from the SVG sources in demo/art/svg
// (rendered with librsvg) and brought to the sizes, colour depths and palettes the form stores.
// Rendering is deterministic, so the form file can be made again byte for byte.
#include "platform/graphics/Surface.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vb {
class TBitmap;
class TImageList;
} // namespace vb

namespace vb::demo_art {

// An SVG rendered at Width x Height: the colours without premultiplied alpha, and the alpha.
struct RenderedArt {
    Surface colour;
    std::vector<std::uint8_t> alpha;
};
// Renders the SVG file Name of the art folder. Raises EInvalidGraphic when the file is missing or
// not an SVG librsvg can draw.
RenderedArt RenderArt(const std::string& Name, int Width, int Height);
// The art folder (demo/art/svg of the source tree).
std::string ArtFolder();

// 32 x 32, 24 bits: a cog wheel in blue-violet shades on teal (0, 149, 151), the lower-left pixel.
std::unique_ptr<TBitmap> MakeCogPicture();
// 34 x 200, 24 bits: an evening sky from orange to red with a rearing horse on dark ground (the
// lower-left pixel).
std::unique_ptr<TBitmap> MakeEveningSkyPicture();
// Size x Size, 8 bits: the square emblem in dark blue and white, with a palette of Colours
// entries running from the blue to the white (the emblem's edges fall between them).
std::unique_ptr<TBitmap> MakeEmblemPicture(int Size, int Colours);
// 16 x 16, 8 bits, 3 palette colours: four 8 x 8 squares, black and white, the lower-left white.
std::unique_ptr<TBitmap> MakeCheckerTile();
// 16 x 2, 8 bits, 3 palette colours: a black top row over a white bottom row.
std::unique_ptr<TBitmap> MakeStripeTile();

// The 17 command icons of the demo's image list, 16 x 16 with masks, in index order.
inline constexpr const char* kIconNames[17] = {
    "properties", "brush", "cut",  "copy",   "replace",  "find",  "paste", "save",  "close",
    "open",       "new",   "window", "star", "download", "about", "web",   "emblem"};
// Adds them to List (which becomes 16 x 16, masked, without a background colour).
void AddCommandIcons(TImageList* List);

} // namespace vb::demo_art
