#pragma once
// The pictures of README.md, docs/components.md and docs/painting.md, each made from a scene in
// code: one or more menus opened on a headless desktop, cut out and set side by side. The
// program velbrant-doc-pictures writes them to docs/pictures; the tests render them again and
// compare the files byte for byte, so the pictures show what the code does today.
#include "platform/graphics/Surface.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vb::docpictures {

// The file names, in the order the docs show them (bar-gradient.png ...).
std::vector<std::string> PictureNames();
// Renders one picture; EInvalidOperation for a name that is not in PictureNames.
Surface RenderPicture(const std::string& Name);
// The picture as the PNG file it is kept as.
std::vector<std::uint8_t> EncodePicture(const Surface& Picture);

} // namespace vb::docpictures
