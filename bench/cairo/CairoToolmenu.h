#pragma once
// The toolmenu of bench/components.cpp painted with cairo, for scale: the same menu size, item
// rectangles, captions, short cuts, icons and bar (a stretched 34 x 200 background, a black border,
// a 32 x 32 picture and the caption turned 90 degrees) as the component paints, on a cairo image
// surface of the window's size. Only the benchmarks link it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vb::bench {

struct CairoItem {
    int left = 0, top = 0, right = 0, bottom = 0;  // in the menu window
    std::string caption;                            // "-" for a separator
    std::string hint;                               // a separator's text, if any
    std::string shortcut;
    int image = -1;  // index into the icons, -1 for none
    bool enabled = true;
    bool checked = false;
};

struct CairoToolmenuSpec {
    int width = 0, height = 0, barWidth = 0;
    std::vector<CairoItem> items;
    std::vector<std::vector<std::uint32_t>> icons;  // 16 x 16, 0x00RRGGBB, white is transparent
    std::vector<std::uint32_t> barBack;             // 34 x 200
    std::vector<std::uint32_t> barPicture;          // 32 x 32
    std::string caption;
    int captionHeight = 19;
};

class CairoToolmenu {
public:
    explicit CairoToolmenu(const CairoToolmenuSpec& spec);
    ~CairoToolmenu();
    CairoToolmenu(const CairoToolmenu&) = delete;
    CairoToolmenu& operator=(const CairoToolmenu&) = delete;

    // A first opening: the window's surface made, the bar's buffer painted, every item painted
    // with its slice of the bar.
    void FirstOpening();
    // A reopening: the window's surface and the bar's buffer kept, every item painted again.
    void Reopening();

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace vb::bench
