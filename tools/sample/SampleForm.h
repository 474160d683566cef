#pragma once
// The sample form of examples/: a form with three bar menus that show what the components can
// do, and the pictures they use, all drawn from code so the file can be made again byte for byte.
//
// - ToolMenu, a popup: a gradient under a stretched evening sky, a cog picture, a caption read
//   upwards from the top, short-line separators and small command images;
// - MainMenu, the form's main menu: its bar on the right side of the first drop-down, a tiled
//   two-row background over a system-colour gradient, an emblem and a caption read downwards;
// - SamplePopup, a popup with caption separators (the separators' hints as bands), a wide bar
//   with a tiled checkerboard, a submenu and a disabled line.
#include <memory>
#include <string>

namespace vb {
class TBitmap;
class TComponent;
class TForm;
class TImageList;
} // namespace vb

namespace vb::sample {

// 32 x 32, 24 bits: a cog wheel in blue-violet shades on teal (the lower-left pixel).
std::unique_ptr<TBitmap> MakeCogPicture();
// 34 x 200, 24 bits: an evening sky from orange to red with a dark rearing horse on dark ground
// (the lower-left pixel, so the bar's gradient shows through it).
std::unique_ptr<TBitmap> MakeEveningSkyPicture();
// Size x Size, 8 bits with a palette: a square emblem in dark blue and white.
std::unique_ptr<TBitmap> MakeEmblemPicture(int Size);
// 16 x 2, 8 bits: a black top row over a white bottom row (white is the lower-left pixel).
std::unique_ptr<TBitmap> MakeStripeTile();
// 16 x 16, 8 bits: four 8 x 8 squares, black and white, the lower-left one white.
std::unique_ptr<TBitmap> MakeCheckerTile();
// Ten 16 x 16 command images with masks: properties, new, cut, copy, replace, search, paste,
// save, open, about (indexes 0 to 9).
void AddCommandImages(TImageList* List);

// Builds the whole sample form, owned by Owner (may be null).
TForm* BuildSampleForm(TComponent* Owner);
// The sample form as a form file in normal form.
std::string SampleFormText();

} // namespace vb::sample
