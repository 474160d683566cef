#pragma once
// The bar menu looks the sample form (examples/sample.vfm) and the demo form (demo/Unit1.vfm)
// share. Each form draws its own pictures and hands them in; names, images and handlers stay
// the form's own.
#include "drive/builder/FormBuilder.h"

#include <memory>

namespace vb {
class IVelbrantIntf;
class TBitmap;
class TKvBar;
class TKvBarMainMenu;
class TKvBarPopupMenu;
class TKvSeparators;
} // namespace vb

namespace vb::builder {

// The tool menu: a gradient from the button face under a stretched evening sky, a cog picture,
// the caption "Toolmenu" read upwards from the top, short-line separators with captions, and
// the edit, search and configuration items (the images of the command images' indexes). The
// "Enabled" item is checked and does EnabledAction.
void BuildToolMenu(FormBuilder& Builder, TKvBarPopupMenu* Menu, std::unique_ptr<TBitmap> Cog,
                   std::unique_ptr<TBitmap> EveningSky, int EnabledAction);

// The main menu's bar on the right side: a system-colour caption gradient with a black border, an
// emblem over a tiled background and Caption read downwards; short-line separators.
void StyleMainMenu(TKvBarMainMenu* Menu, std::unique_ptr<TBitmap> Emblem, std::unique_ptr<TBitmap> Stripes,
                   const char* Caption);

// A wide bar (48 pixels) in a gradient from orange to dark red with an opaque emblem over a
// tiled background and a bold black caption in the middle.
void StyleWideBar(TKvBar* Bar, std::unique_ptr<TBitmap> Emblem, std::unique_ptr<TBitmap> Tile);

// Separators drawn as lines (MS Sans Serif captions), and the menu font MenuFontName, 11 pixels.
void UseShortLineSeparators(IVelbrantIntf& Menu, const char* MenuFontName);
// Separators drawn as caption bands: bold italic Times New Roman at the right, not the system font.
void UseCaptionSeparators(TKvSeparators* Separators);

} // namespace vb::builder
