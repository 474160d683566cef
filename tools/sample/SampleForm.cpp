/*
 * Builds a sample form with three bar menus and draws the pictures they carry with integer
 * arithmetic and character masks, so no image file is read. The picture makers return bitmaps,
 * which the menu builders hand to the shared builder functions. BuildSampleForm keeps the order:
 * form, image list, menus, then two panels that look up the popups by name. SampleFormText builds
 * such a form without an owner, writes it as text and frees it.
 */
#include "tools/sample/SampleForm.h"

#include "components/Velbrant.h"
#include "drive/builder/SharedMenus.h"
#include "platform/forms/Control.h"
#include "platform/forms/Form.h"
#include "platform/forms/FormWriter.h"
#include "platform/gdi/Bitmap.h"
#include "platform/menus/ImageList.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace vb::sample {
namespace {

// Packs as 0x00RRGGBB: Rgb(0, 149, 151) is 0x009597. The parts are not masked, so each must lie in
// 0 to 255 or it spills into its neighbour.
constexpr Pixel Rgb(int R, int G, int B) {
    return (static_cast<Pixel>(R) << 16) | (static_cast<Pixel>(G) << 8) | static_cast<Pixel>(B);
}

std::unique_ptr<TBitmap> NewPicture(int Width, int Height, Pixel Fill, TPixelFormat Format) {
    auto picture = std::make_unique<TBitmap>(Width, Height);
    picture->Pixels().Fill(Fill);
    picture->SetPixelFormat(Format);
    return picture;
}

// Brings a picture drawn in full colour to 8 bits with exactly the given palette.
void UsePalette(TBitmap& Picture, std::vector<Pixel> Palette) {
    // Callers draw first and convert last, and they paint only colours that the palette lists, so
    // each pixel has an exact entry.
    Picture.SetPixelFormat(pf8bit);
    Picture.SetPalette(std::move(Palette));
}

// Paints a mask of characters (one row a string) at (Left, Top); each character's colour comes
// from Colours, and characters without one are left alone.
struct Ink {
    char key;
    Pixel colour;
};
void Stamp(Surface& Target, int Left, int Top, std::initializer_list<std::string_view> Rows,
           std::initializer_list<Ink> Colours) {
    int y = Top;
    for (std::string_view row : Rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            const int x = Left + static_cast<int>(i);
            // Cells outside the target are skipped one by one, so a mask may overhang any edge.
            if (x < 0 || y < 0 || x >= Target.Width() || y >= Target.Height()) continue;
            for (const Ink& ink : Colours)
                if (ink.key == row[i]) Target.At(x, y) = ink.colour;
        }
        ++y;
    }
}

} // namespace

// The shapes are tests on r2, the squared distance from the centre, which avoids square roots.
// What no shape covers, the corners among it, keeps the teal fill.
std::unique_ptr<TBitmap> MakeCogPicture() {
    constexpr Pixel teal = Rgb(0, 149, 151);
    auto picture = NewPicture(32, 32, teal, pf24bit);
    Surface& s = picture->Pixels();
    // Coordinates in half pixels from the centre of the picture, so that it is symmetric.
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // Pixel 0 gives -31, pixels 15 and 16 give -1 and 1, and pixel 31 gives 31: no pixel
            // lies on the centre line, and opposite halves match.
            const int dx = 2 * x + 1 - 32;
            const int dy = 2 * y + 1 - 32;
            const int r2 = dx * dx + dy * dy;
            // In half pixels, 28 is a radius of 14 pixels. dx is odd, so the limit of 6 lets -5 to
            // 5 through: a tooth 6 pixels wide.
            const bool straightTooth = (std::abs(dx) <= 6 || std::abs(dy) <= 6) && r2 <= 28 * 28;
            // The same kind of tooth along the two diagonals, reaching half a pixel less far.
            const bool slantedTooth = (std::abs(dx - dy) <= 8 || std::abs(dx + dy) <= 8) && r2 <= 27 * 27;
            const bool body = r2 <= 20 * 20;
            // The body ends 10 pixels from the centre; within 3.5 pixels the fill is left as the
            // hole of the hub.
            if (!(body || straightTooth || slantedTooth) || r2 <= 7 * 7) continue;
            // Lit from the upper left; the rim and the hub ring are darker.
            const int light = std::clamp(-(dx + dy) * 2, -60, 60);
            // dx + dy is negative towards the upper left, which makes light positive there. At
            // pixel (11, 11) both are -9, so light is 36 and the colour is (114, 88, 218); r2 is
            // 162, outside both darker rings.
            int r = 96 + light / 2, g = 76 + light / 3, b = 200 + light / 2;
            if ((r2 > 16 * 16 && r2 <= 20 * 20) || (r2 > 7 * 7 && r2 <= 10 * 10)) {
                r -= 40;
                g -= 36;
                b -= 50;
            }
            s.At(x, y) = Rgb(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
        }
    }
    return picture;
}

// Painted back to front: gradient, sun, horse, ground, so the order of the steps decides what
// covers what.
std::unique_ptr<TBitmap> MakeEveningSkyPicture() {
    constexpr int w = 34, h = 200;
    constexpr Pixel dark = Rgb(36, 14, 22);
    auto picture = NewPicture(w, h, 0, pf24bit);
    Surface& s = picture->Pixels();
    for (int y = 0; y < h; ++y) {
        // Dividing by h - 1 lets the last row reach the end colour: row 0 is (255, 170, 60) and
        // row 199 is (190, 30, 30). The multiplication comes first, because y / (h - 1) in
        // integers is 0 until the last row.
        const int r = 255 - (65 * y) / (h - 1);
        const int g = 170 - (140 * y) / (h - 1);
        const int b = 60 - (30 * y) / (h - 1);
        for (int x = 0; x < w; ++x) s.At(x, y) = Rgb(r, g, b);
    }
    // A low sun behind the horse.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // A disc of radius 8 round (20, 138): it covers rows 130 to 146, above the horse,
            // which starts at row 158.
            const int dx = x - 20, dy = y - 138;
            if (dx * dx + dy * dy <= 64) s.At(x, y) = Rgb(255, 214, 120);
        }
    // The mask has 28 rows of 22 characters, so it covers columns 5 to 26 and rows 158 to 185. The
    // ground starts at rows 185 to 187, so moving the horse up would lift its feet off it.
    Stamp(s, 5, 158,
          {"..............##......", ".............####.....", "............######....", "...........###.####...",
           "..........###...###...", ".........####....#....", "........####..........", ".......#####..........",
           "..##..######..........", ".####.######..........", "##..########..........", "#....#######..........",
           "......########........", ".......#########......", "........##########....", "........###########...",
           ".........##########...", ".........####..#####..", "........####.....###..", "........###......###..",
           ".......###.......##...", ".......##........##...", "......###.......###...", "......##........##....",
           ".....###........##....", ".....##.........###...", "....###..........##...", "....##...........###.."},
          {{'#', dark}});
    // Rolling ground below; its colour is the lower-left pixel, so the bar shows through it.
    for (int x = 0; x < w; ++x) {
        // A wave with a period of 11 columns: the offset climbs from 0 to 5 and falls back, and
        // halving gives 0 to 2. Column 0 starts at row 185, column 5 at 187 and column 10 at 185
        // again.
        const int top = 185 + (x % 11 < 6 ? x % 11 : 11 - x % 11) / 2;
        for (int y = top; y < h; ++y) s.At(x, y) = dark;
    }
    return picture;
}

// The shapes scale with Size by integer division. At the sizes the menus use, 32 and 48, the outer
// edge keeps the blue fill, the lower-left pixel included.
std::unique_ptr<TBitmap> MakeEmblemPicture(int Size) {
    constexpr Pixel blue = Rgb(0, 32, 96), white = Rgb(255, 255, 255), mid = Rgb(64, 96, 168);
    auto picture = NewPicture(Size, Size, blue, pfDevice);
    Surface& s = picture->Pixels();
    const int border = Size / 16 + 1;
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x) {
            // For Size 32 border is 3: the frame is the square from 3 to 28 on each axis without
            // the inner one from 6 to 25, a band 3 pixels wide inside a margin of 3.
            const bool frame = (x >= border && x < Size - border && y >= border && y < Size - border) &&
                               !(x >= 2 * border && x < Size - 2 * border && y >= 2 * border && y < Size - 2 * border);
            // A diamond with a smaller one cut out, and a dot in the middle (doubled coordinates).
            const int d = std::abs(2 * x + 1 - Size) + std::abs(2 * y + 1 - Size);
            // For Size 32 the limits are 26, 18 and 8. d is even for an even Size, so 2 to 8 is
            // the white dot, 10 to 18 the mid colour and 20 to 26 the white diamond.
            const bool diamond = d <= (Size * 5) / 6 && d > (Size * 7) / 12;
            const bool dot = d <= Size / 4;
            if (frame || diamond || dot) s.At(x, y) = white;
            else if (d <= (Size * 7) / 12 && d > Size / 4) s.At(x, y) = mid;
        }
    UsePalette(*picture, {blue, white, mid});
    return picture;
}

std::unique_ptr<TBitmap> MakeStripeTile() {
    constexpr Pixel black = Rgb(0, 0, 0), white = Rgb(255, 255, 255), grey = Rgb(128, 128, 128);
    auto picture = NewPicture(16, 2, white, pfDevice);
    // The fill already made both rows white, so one black row completes the tile.
    for (int x = 0; x < 16; ++x) picture->Pixels().At(x, 0) = black;
    UsePalette(*picture, {black, white, grey});
    return picture;
}

std::unique_ptr<TBitmap> MakeCheckerTile() {
    constexpr Pixel black = Rgb(0, 0, 0), white = Rgb(255, 255, 255), grey = Rgb(128, 128, 128);
    auto picture = NewPicture(16, 16, white, pfDevice);
    // Equal answers mean the upper-left or lower-right square; at (0, 15) they differ, so the
    // lower-left corner keeps the white fill.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if ((x < 8) == (y < 8)) picture->Pixels().At(x, y) = black;
    UsePalette(*picture, {black, white, grey});
    return picture;
}

// Adds the ten pictures in array order. The menus refer to them by index, so one put in between
// would shift the numbers in BuildMainMenu and BuildSamplePopup; a new one belongs at the end.
void AddCommandImages(TImageList* List) {
    List->SetWidth(16);
    List->SetHeight(16);
    // '.' is transparent; the letters are colours.
    const std::initializer_list<Ink> inks = {
        {'k', Rgb(0, 0, 0)},       {'w', Rgb(255, 255, 255)}, {'g', Rgb(128, 128, 128)}, {'s', Rgb(192, 192, 192)},
        {'b', Rgb(0, 0, 160)},     {'c', Rgb(0, 128, 192)},   {'y', Rgb(255, 208, 64)},  {'o', Rgb(200, 128, 0)},
        {'r', Rgb(192, 0, 0)},     {'n', Rgb(128, 72, 24)},
    };
    using Rows = std::initializer_list<std::string_view>;
    const std::array<Rows, 10> icons = {{
        // 0 properties: a sheet with lines and a check
        {"................", "..kkkkkkkkkkk...", "..kwwwwwwwwwk...", "..kwkkwkkkkwk...", "..kwwwwwwwwwk...",
         "..kwkkwkkkkwk...", "..kwwwwwwwwwk...", "..kwkkwkkkwwk...", "..kwwwwwwwwwk.b.", "..kwkkwkkwwwkbb.",
         "..kwwwwwwwwbbb..", "..kwwwwbwwbbwk..", "..kwwwwbbbbwwk..", "..kwwwwwbbwwwk..", "..kkkkkkkkkkkk..",
         "................"},
        // 1 new: a blank page with a folded corner
        {"................", "...kkkkkkkk.....", "...kwwwwwwkk....", "...kwwwwwwkwk...", "...kwwwwwwkkkk..",
         "...kwwwwwwwwwk..", "...kwwwwwwwwwk..", "...kwwwwwwwwwk..", "...kwwwwwwwwwk..", "...kwwwwwwwwwk..",
         "...kwwwwwwwwwk..", "...kwwwwwwwwwk..", "...kwwwwwwwwwk..", "...kwwwwwwwwwk..", "...kkkkkkkkkkk..",
         "................"},
        // 2 cut: scissors
        {"................", "....k.....k.....", "....k.....k.....", "....kk...kk.....", ".....k...k......",
         ".....kk.kk......", "......kkk.......", ".......k........", "......kbk.......", ".....bb.bb......",
         "...bbb...bbb....", "..b..b...b..b...", "..b..b...b..b...", "..b..b...b..b...", "...bb.....bb....",
         "................"},
        // 3 copy: two pages
        {"................", ".kkkkkk.........", ".kwwwwkk........", ".kwkkwkwk.......", ".kwwwwkkkkkkk...",
         ".kwkkkkwwwwkkk..", ".kwwwwkwkkwkwk..", ".kwkkkkwwwwkkkk.", ".kwwwwkwkkkkkwk.", ".kkkkkkwwwwwwwk.",
         "......kwkkkkkwk.", "......kwwwwwwwk.", "......kwkkkkkwk.", "......kwwwwwwwk.", "......kkkkkkkkk.",
         "................"},
        // 4 replace: two arrows around a letter
        {"................", "....cccccc......", "...c......c.....", "..c........c....", "..c.......ccc...",
         "..c........c....", ".ccc............", "..c....kkk......", "......k...k.....", "......kkkkk.....",
         "....c.k...k..c..", "...ccck...k..c..", "....c........c..", ".....c......c...", "......cccccc....",
         "................"},
        // 5 search: a magnifier
        {"................", "....kkkk........", "...kwwwwk.......", "..kwcwwwwk......", "..kwcwwwwk......",
         "..kwwwwwwk......", "..kwwwwwwk......", "...kwwwwk.......", "....kkkkkk......", "........kkk.....",
         ".........kkk....", "..........kkk...", "...........kkk..", "............kk..", "................",
         "................"},
        // 6 paste: a clipboard with a page
        {"................", ".....kkkk.......", "..nnnkyykknn....", ".nnnkkkkkknnn...", ".nnnnnnnnnnnn...",
         ".nnnnnkkkkkkkk..", ".nnnnnkwwwwwwk..", ".nnnnnkwkkkkwk..", ".nnnnnkwwwwwwk..", ".nnnnnkwkkkkwk..",
         ".nnnnnkwwwwwwk..", ".nnnnnkwkkkwwk..", ".nnnnnkwwwwwwk..", "..nnnnkkkkkkkk..", "................",
         "................"},
        // 7 save: a disk
        {"................", ".kkkkkkkkkkkkk..", ".kbkwwwwwwwkbk..", ".kbkwwwwwwwkbk..", ".kbkwwwwwwwkbk..",
         ".kbkwwwwwwwkbk..", ".kbbkkkkkkkbbk..", ".kbbbbbbbbbbbk..", ".kbbkkkkkkkbbk..", ".kbbkssskkskbk..",
         ".kbbkssskkskbk..", ".kbbkssskkskbk..", "..kbkssssssskk..", "...kkkkkkkkkk...", "................",
         "................"},
        // 8 open: a folder
        {"................", "................", "..kkkk..........", ".kyyyyk.........", "kyyyyyykkkkkk...",
         "kyyyyyyyyyyyk...", "kyyyyykkkkkkkkkk", "kyyyykoooooooook", "kyyykoooooooook.", "kyyykoooooooook.",
         "kyykoooooooook..", "kyykoooooooook..", "kykoooooooook...", "kkkkkkkkkkkkk...", "................",
         "................"},
        // 9 about: a page with a question mark
        {"................", "...kkkkkkkkk....", "...kwwwwwwwkk...", "...kwwwbbwwkwk..", "...kwwbwwbwkkkk.",
         "...kwwwwwbwwwwk.", "...kwwwwbwwwwwk.", "...kwwwbwwwwwwk.", "...kwwwbwwwwwwk.", "...kwwwwwwwwwwk.",
         "...kwwwbwwwwwwk.", "...kwwwwwwwwwwk.", "...kwwwwwwwwwwk.", "...kwwwwwwwwwwk.", "...kkkkkkkkkkkk.",
         "................"},
    }};
    for (const Rows& rows : icons) {
        // White is both the blank background and the ink of 'w', so colours alone cannot tell
        // paper from empty space; the mask does that.
        Surface image(16, 16, Rgb(255, 255, 255));
        Stamp(image, 0, 0, rows, inks);
        // true marks a transparent pixel. All start so, and each character other than '.' clears
        // its own: row 1 of the first picture clears columns 2 to 12.
        std::vector<bool> mask(16 * 16, true);
        int y = 0;
        for (std::string_view row : rows) {
            // x is bounded here but y is not: a picture must have at most 16 rows, or the index
            // runs past the mask.
            for (std::size_t x = 0; x < row.size() && x < 16; ++x)
                if (row[x] != '.') mask[static_cast<std::size_t>(y) * 16 + x] = false;
            ++y;
        }
        List->AddPixels(image, mask);
    }
}

namespace {

using builder::FormBuilder;

// The name given here is the one BuildSampleForm looks up later. The qualified call goes to the
// shared builder, not back to this function.
void BuildToolMenu(FormBuilder& B, TImageList* Images) {
    auto* menu = B.Make<TKvBarPopupMenu>("ToolMenu");
    menu->SetImages(Images);
    menu->Separators()->SetCaptionColor(clGray);
    builder::BuildToolMenu(B, menu, MakeCogPicture(), MakeEveningSkyPicture(), 0);
}

// Each top-level item is made by a call to Items, and the item it returns is the parent for the
// lines of the next call. In a row, '-' makes a separator with the third text as its hint, and the
// last number is an index from AddCommandImages: 8 on mnuOpen is the folder.
TKvBarMainMenu* BuildMainMenu(FormBuilder& B, TImageList* Images) {
    auto* menu = B.Make<TKvBarMainMenu>("MainMenu");
    menu->SetImages(Images);
    menu->Separators()->SetCaptionColor(clGray);
    builder::StyleMainMenu(menu, MakeEmblemPicture(32), MakeStripeTile(), "Velbrant");

    TMenuItem* file = B.Items(menu->Items(), {{"mnuFile", "&File"}});
    file->SetAutoLineReduction(maManual);
    B.Items(file, {{"mnuLoadLine", "-", "Load File"},
                   {"mnuNew", "&New", "", "Ctrl+N", 1},
                   {"mnuOpen", "&Open...", "", "Ctrl+O", 8},
                   {"mnuSaveLine", "-", "Save File"},
                   {"mnuSave", "&Save", "", "Ctrl+S", 7},
                   {"mnuSaveAs", "Save &As..."},
                   {"mnuSaveCopyAs", "Save &Copy As..."},
                   {"mnuCloseLine", "-", "Close File"},
                   {"mnuClose", "&Close"},
                   {"mnuCloseAll", "Close A&ll"},
                   {"mnuApplicationLine", "-", "Application"},
                   {"mnuExit", "E&xit", "", "Alt+F4"}});
    TMenuItem* edit = B.Items(menu->Items(), {{"mnuEdit", "&Edit"}});
    B.Items(edit, {{"mnuEditingLine2", "-", "Editing"},
                   {"mnuCut2", "Cu&t", "", "Ctrl+X", 2},
                   {"mnuCopy2", "&Copy", "", "Ctrl+C", 3},
                   {"mnuPaste2", "&Paste", "", "Ctrl+V", 6},
                   {"mnuDelete", "&Delete", "", "Del"},
                   {"mnuSelectionLine2", "-", "Selection"},
                   {"mnuSelectAll2", "Select &All", "", "Ctrl+A"}});
    TMenuItem* search = B.Items(menu->Items(), {{"mnuSearchMenu", "&Search"}});
    B.Items(search, {{"mnuSearchLine2", "-", "Search"},
                     {"mnuFind", "&Find...", "", "Ctrl+F", 5},
                     {"mnuFindInFiles", "Find in F&iles..."},
                     {"mnuReplace2", "&Replace...", "", "Ctrl+R", 4},
                     {"mnuAgainLine", "-"},
                     {"mnuSearchAgain", "Search &Again", "", "F3"}});
    TMenuItem* help = B.Items(menu->Items(), {{"mnuHelp", "&Help"}});
    B.Items(help, {{"mnuHelpLine", "-", "Help"},
                   {"mnuContents", "&Contents", "", "F1"},
                   {"mnuTopic", "&Topic Search..."},
                   {"mnuWebLine", "-"},
                   {"mnuWeb", "&Web"},
                   {"mnuAboutLine", "-", "Copyright"},
                   {"mnuAbout", "&About...", "", "", 9}});
    // mnuWeb is looked up by name, so this must follow the call that adds it to the Help menu.
    B.Items(B.Item("mnuWeb"), {{"mnuWebPagesLine", "-", "Web pages"},
                               {"mnuFAQ", "&FAQ"},
                               {"mnuHomepage", "&Homepage"},
                               {"mnuDownloadLine", "-", "Download"},
                               {"mnuDownload", "&Download latest version..."}});
    return menu;
}

void BuildSamplePopup(FormBuilder& B, TImageList* Images) {
    auto* menu = B.Make<TKvBarPopupMenu>("SamplePopup");
    menu->SetImages(Images);
    menu->SetAutoLineReduction(maManual);
    builder::StyleWideBar(menu->Bar(), MakeEmblemPicture(48), MakeCheckerTile());
    TKvBarCaption* caption = menu->Bar()->BarCaption();
    caption->SetCaption("Sample");
    caption->SetHighlightColor(clWhite);
    menu->Separators()->SetCaptionColor(clGray);
    builder::UseCaptionSeparators(menu->Separators());
    builder::SetFont(menu->MenuFont(), "Arial", -11, clWindowText, {});

    B.Items(menu->Items(), {{"spSubmenusLine", "-", "Some submenus"}, {"spSample", "Sample"}});
    // The lookup needs the spSample made just above.
    B.Items(B.Item("spSample"), {{"spSubLine", "-", "Submenu 1"},
                                 {"spItem1", "This is Item 1"},
                                 {"spItem2", "This is Item 2"},
                                 {"spMoreLine", "-"},
                                 {"spMore1", "Some more items, Item 1", "", "Ctrl+1"},
                                 {"spMore2", "Some more items, Item 2", "", "Ctrl+2"},
                                 {"spMore3", "Some more items, Item 3", "", "Ctrl+3"},
                                 {"spTiredLine", "-", "Getting tired?"},
                                 {"spAgain", "Plah plah plah. Again item"}});
    B.Items(menu->Items(), {{"spEditLine", "-", "Editing"},
                            {"spCut", "Cut", "", "Ctrl+X", 2},
                            {"spCopy", "Copy", "", "Ctrl+C", 3},
                            {"spPaste", "Paste", "", "Ctrl+V", 6},
                            {"spCopyrightLine", "-", "Copyright"},
                            {"spAboutText", "A sample form for the Velbrant menus."},
                            {"spExitLine", "-"},
                            {"spExit", "&Exit the Sample", "", "Alt+F4"}});
    // A disabled line shows its text but cannot be chosen, which suits a plain notice.
    B.Item("spAboutText")->SetEnabled(false);
}

// Form is both owner and parent, so callers need not free the panel. Bounds holds edges while
// SetBounds takes a size: Rect(8, 8, 236, 312) gives 228 x 304 at (8, 8).
TWinControl* Panel(TForm* Form, const std::string& Name, const std::string& Caption, TRect Bounds, TPopupMenu* Menu) {
    auto* panel = new TWinControl(Form);
    panel->SetName(Name);
    panel->SetParent(Form);
    panel->SetBounds(Bounds.Left, Bounds.Top, Bounds.Width(), Bounds.Height());
    panel->SetCaption(Caption);
    panel->SetPopupMenu(Menu);
    return panel;
}

} // namespace

// The unique_ptr holds the form while it is built, so an exception on the way destroys it. After
// release it belongs to Owner, or to the caller if Owner is null.
TForm* BuildSampleForm(TComponent* Owner) {
    RegisterVelbrantClasses();
    auto form = std::make_unique<TForm>(Owner);
    form->SetName("SampleForm");
    form->SetCaption("Velbrant Sample");
    form->SetBorderStyle(bsSingle);
    form->SetBorderIcons(static_cast<TBorderIcons>(biSystemMenu) | static_cast<TBorderIcons>(biMinimize));
    form->SetClientWidth(480);
    form->SetClientHeight(320);

    FormBuilder b(form.get());
    auto* images = b.Make<TImageList>("MenuImages");
    // The menus take their pictures from this list, so it is made and filled before them.
    AddCommandImages(images);
    BuildToolMenu(b, images);
    form->SetMenu(BuildMainMenu(b, images));
    BuildSamplePopup(b, images);
    // The popups are found by name, so they must exist by now. In the client area of 480 x 320 the
    // two panels leave 8 pixels at each edge and between them.
    Panel(form.get(), "ToolPanel", "Right click: the tool menu", Rect(8, 8, 236, 312),
          As<TPopupMenu>(form->FindComponent("ToolMenu")));
    Panel(form.get(), "SamplePanel", "Right click: the sample popup", Rect(244, 8, 472, 312),
          As<TPopupMenu>(form->FindComponent("SamplePopup")));
    return form.release();
}

std::string SampleFormText() {
    // With no owner nothing else would free the form, so the unique_ptr does, once the text is
    // made.
    std::unique_ptr<TForm> form(BuildSampleForm(nullptr));
    return WriteComponent(form.get());
}

} // namespace vb::sample
