#pragma once
// Small pictures (check marks, submenu arrows, item images) drawn at the screen's density.
//
// Below 144 pixels per inch a picture keeps its pixels. From 144 it grows by pixels-per-inch / 96:
// a whole factor (2 at 192) makes each pixel a sharp square; any other (1.5 at 144) averages the
// pixels each screen pixel covers and lays the result over what is there by its coverage, so the
// picture stays smooth instead of uneven.
#include "platform/gdi/Handles.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Surface.h"

#include <optional>
#include <vector>

namespace vb::menus {

// Whether pictures are drawn scaled on this screen, and the size a picture of At96 pixels has.
bool ScalesPictures();
int PictureScaled(int At96);

// A picture: its pixels and which of them are transparent.
struct Picture {
    int width = 0, height = 0;
    std::vector<Pixel> pixels;       // $00RRGGBB, row by row
    std::vector<bool> transparent;   // the same order
};

// Draws the picture into Dest (its scaled size) on the DC.
void DrawPicture(HDC DC, const TRect& Dest, const Picture& Source);

} // namespace vb::menus
