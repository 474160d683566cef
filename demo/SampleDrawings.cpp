// velbrant-demo OUTPUT-FOLDER: renders sample drawings through the platform layer and writes
// them there as PNG pictures, printing each path.
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/core/Exceptions.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Canvas.h"
#include "platform/gdi/Gdi.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/windows/Desktop.h"
#include "platform/windows/Windows.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

using namespace vb;

const char* const kFaces[] = {"Tahoma", "MS Sans Serif", "Arial", "Times New Roman"};

// The path is printed after the picture is saved, so an exception from saving leaves no line for
// that file.
std::string Save(const Surface& pixels, const std::filesystem::path& folder, const char* name) {
    const std::string path = (folder / name).string();
    SavePng(pixels, path);
    std::printf("%s\n", path.c_str());
    return path;
}

// Blends each channel in integers. Dividing by steps - 1 makes the last step land exactly on the
// target colour: from 0 to 90 in 300 steps, step 150 gives 90 * 150 / 299 = 45 and step 299 gives
// 90. The max keeps a single step from dividing by zero, and that step yields the starting colour.
TColor Lerp(TColor from, TColor to, int step, int steps) {
    auto mix = [&](int a, int b) { return static_cast<std::uint8_t>(a + (b - a) * step / std::max(1, steps - 1)); };
    return RGB(mix(GetRValue(from), GetRValue(to)), mix(GetGValue(from), GetGValue(to)),
               mix(GetBValue(from), GetBValue(to)));
}

// A vertical colour gradient, row by row, as a side bar shows it.
void PaintGradient(TCanvas& canvas, const TRect& area, TColor top, TColor bottom) {
    const int rows = area.Height();
    for (int y = 0; y < rows; ++y) {
        canvas.Brush()->SetColor(Lerp(top, bottom, y, rows));
        // The bottom edge of a rectangle is exclusive, so y to y + 1 covers one row. An area of
        // zero height paints nothing.
        canvas.FillRect({area.Left, area.Top + y, area.Right, area.Top + y + 1});
    }
}

// A small picture to stretch and tile: rings on a square with a diagonal.
void PaintPicture(TBitmap& picture) {
    picture.SetSize(40, 40);
    TCanvas& c = *picture.Canvas();
    c.Brush()->SetColor(RGB(250, 236, 200));
    c.FillRect({0, 0, 40, 40});
    const TColor rings[] = {RGB(200, 40, 40), RGB(240, 160, 30), RGB(60, 140, 60), RGB(40, 80, 180)};
    for (int i = 0; i < 4; ++i) {
        c.Pen()->SetColor(clBlack);
        c.Brush()->SetColor(rings[i]);
        // Each ring is inset 4 pixels more than the one before, giving boxes 4 to 36, 8 to 32, 12
        // to 28 and 16 to 24. The largest has to come first, or it would cover the others.
        c.Ellipse(4 + i * 4, 4 + i * 4, 36 - i * 4, 36 - i * 4);
    }
    c.Pen()->SetColor(clNavy);
    c.MoveTo(0, 39);
    // A line leaves out its end point, so it aims one pixel beyond the corner to have (39, 0)
    // painted as well.
    c.LineTo(40, -1);
    c.Brush()->SetColor(clNavy);
    // A frame is drawn with the brush, not the pen, which is why the brush was set to navy too.
    c.FrameRect({0, 0, 40, 40});
}

std::string GradientBar(const std::filesystem::path& folder) {
    TBitmap bar(32, 300);
    PaintGradient(*bar.Canvas(), {0, 0, 32, 300}, RGB(0, 0, 128), RGB(90, 170, 255));
    return Save(bar.Pixels(), folder, "gradient-bar.png");
}

void Pictures(const std::filesystem::path& folder) {
    TBitmap picture;
    PaintPicture(picture);
    TBitmap stretched(240, 160);
    // The 40 by 40 picture grows 6 times in width but 4 times in height, so the round rings come
    // out as wide ovals.
    stretched.Canvas()->StretchDraw({0, 0, 240, 160}, &picture);
    Save(stretched.Pixels(), folder, "picture-stretched.png");
    TBitmap tiled(240, 160);
    // Six tiles across and four down fill 240 by 160 exactly, with none cut off at the edges.
    for (int y = 0; y < 160; y += picture.Height())
        for (int x = 0; x < 240; x += picture.Width()) tiled.Canvas()->Draw(x, y, &picture);
    Save(tiled.Pixels(), folder, "picture-tiled.png");
}

// Text drawn with a font rotated by escapement (tenths of a degree); the reference point is the
// top-left corner of the text cell before rotation.
void RotatedText(HDC dc, int x, int y, int escapement, const char* face, const std::string& text, TColor color) {
    // The negative height asks for a character height of 16 pixels instead of a cell height. An
    // escapement of 900 is 90 degrees counterclockwise, so the text runs upwards.
    const HFONT font = CreateFontA(-16, 0, escapement, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face);
    const HGDIOBJ old = SelectObject(dc, font);
    // Without this the text would be drawn on a filled box in the background colour and hide the
    // gradient behind it.
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, color);
    TextOutA(dc, x, y, text.c_str(), static_cast<int>(text.size()));
    // The font must be out of the device context before it is deleted, so the previous one is
    // selected back first.
    SelectObject(dc, old);
    DeleteObject(font);
}

void Text(const std::filesystem::path& folder) {
    TBitmap sheet(800, 300);
    TCanvas& c = *sheet.Canvas();
    c.Brush()->SetColor(clWhite);
    c.FillRect({0, 0, 800, 300});
    int y = 12;
    for (const char* face : kFaces) {
        c.Font()->SetName(face);
        c.Font()->SetHeight(-18);
        c.Font()->SetColor(clBlack);
        c.Brush()->SetStyle(bsClear);
        c.TextOut(12, y, std::string(face) + ": The quick brown fox jumps over the lazy dog");
        TFontStyles bold;
        bold.Include(fsBold);
        c.Font()->SetStyle(bold);
        c.Font()->SetHeight(-13);
        c.TextOut(12, y + 24, "Bold &Menu item  Ctrl+O");
        // Style carries over on the canvas font, so it is cleared here; otherwise the next face's
        // first line would be bold. The height needs no such reset, as the loop sets it at its
        // start.
        c.Font()->SetStyle(TFontStyles());
        y += 52;
    }
    // Upwards (90 degrees) and downwards (-90 degrees) captions, as side bars write them.
    PaintGradient(c, {630, 8, 670, 292}, RGB(0, 0, 128), RGB(90, 170, 255));
    // The upward text starts near the bottom of its bar and its cell extends to the right of x =
    // 640. The downward one below starts near the top and extends to the left of x = 720, which
    // keeps it inside the bar from 690 to 730.
    RotatedText(c.Handle(), 640, 285, 900, "Tahoma", "Velbrant upwards", clWhite);
    PaintGradient(c, {690, 8, 730, 292}, RGB(128, 0, 0), RGB(255, 170, 90));
    RotatedText(c.Handle(), 720, 15, -900, "Times New Roman", "Velbrant downwards", clWhite);
    RotatedText(c.Handle(), 760, 285, 900, "Arial", "Arial at 90", clNavy);
    Save(sheet.Pixels(), folder, "text.png");
}

// Fills a window's client area and writes a line of text in it.
void PaintWindow(HWND hwnd, TColor color, const char* text, TColor textColor) {
    TCanvas canvas;
    const HDC dc = GetDC(hwnd);
    canvas.SetHandle(dc);
    TRect client{};
    GetClientRect(hwnd, &client);
    canvas.Brush()->SetColor(color);
    canvas.FillRect(client);
    canvas.Brush()->SetStyle(bsClear);
    canvas.Font()->SetColor(textColor);
    canvas.Font()->SetHeight(-13);
    canvas.TextOut(10, 10, text);
    // The canvas lets go of the device context before it is released, so that it holds no handle
    // that has ceased to be valid when it is destroyed.
    canvas.SetHandle(0);
    ReleaseDC(hwnd, dc);
}

void DesktopScene(const std::filesystem::path& folder) {
    // The desktop has to exist before the first window is created and is kept to the end of the
    // function, since the screenshot is taken from it.
    auto desktop = CreateHeadlessDesktop({640, 420, 96});
    const HWND form = CreateWindowExA(0, "Form", "Velbrant sample", WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 20, 20,
                                      420, 300, 0, 0, 0, {});
    const HWND shaped = CreateWindowExA(WS_EX_TOPMOST, "Shaped", "", WS_POPUP | WS_BORDER, 300, 90, 200, 220, form, 0,
                                        0, {});
    // The 200 by 220 window's outline with 12 pixels cut off the top right and bottom left
    // corners; the seventh point repeats the first to close it.
    const TPoint cut[] = {{0, 0}, {188, 0}, {200, 12}, {200, 220}, {12, 220}, {0, 208}, {0, 0}};
    // The window takes ownership of the region, so it is not deleted here.
    SetWindowRgn(shaped, CreatePolygonRgn(cut, 7, ALTERNATE), TRUE);
    const HWND layered = CreateWindowExA(WS_EX_TOPMOST | WS_EX_LAYERED, "Layered", "", WS_POPUP | WS_BORDER, 160, 230,
                                         300, 150, form, 0, 0, {});
    // Alpha 128 of 255 is about half opaque. The colour key of 0 has no effect because just
    // LWA_ALPHA is given.
    SetLayeredWindowAttributes(layered, 0, 128, LWA_ALPHA);
    // The two popups were created without WS_VISIBLE, so region and alpha are in place before they
    // appear. SW_SHOWNA shows them without activating them.
    ShowWindow(shaped, SW_SHOWNA);
    ShowWindow(layered, SW_SHOWNA);
    // Messages pending from creating and showing the windows are handled before the direct
    // painting below.
    desktop->ProcessMessages();
    PaintWindow(form, clBtnFace, "A form with a caption bar", clBlack);
    PaintWindow(shaped, RGB(255, 230, 150), "Region: cut corners", clMaroon);
    PaintWindow(layered, RGB(40, 90, 200), "Layered window at alpha 128", clWhite);
    desktop->SaveScreenshot((folder / "desktop.png").string());
    std::printf("%s\n", (folder / "desktop.png").string().c_str());
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: velbrant-demo OUTPUT-FOLDER\n");
        return 2;
    }
    try {
        const std::filesystem::path folder(argv[1]);
        // Makes missing parent folders too and accepts a folder that already exists.
        std::filesystem::create_directories(folder);
        GradientBar(folder);
        Pictures(folder);
        Text(folder);
        DesktopScene(folder);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velbrant-demo: %s\n", e.what());
        return 1;
    }
    return 0;
}
