// The toolmenu painted with cairo: what a program would do that paints the same menu with a
// general 2D library. Both openings measure every item (its caption's and short cut's extents),
// as the component does at each opening; a first opening paints the bar's buffer again, a
// reopening copies the kept one.
#include "bench/cairo/CairoToolmenu.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace vb::bench {

namespace {

constexpr double kMenuFontSize = 12;  // pixels, the menu font's height
constexpr int kIconSide = 16;

// Splits 0xRRGGBB into cairo's 0 to 1 channels: 0x808080 gives 128 / 255, about 0.502, three
// times. The colour replaces the context's current source, so a surface set as source before it
// has to be painted first.
void SetColor(cairo_t* cr, std::uint32_t rgb) {
    cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
}

// An image surface holding pixels given as 0x00RRGGBB rows; white is transparent when keyed.
cairo_surface_t* SurfaceOf(const std::vector<std::uint32_t>& pixels, int width, int height, bool keyed) {
    cairo_surface_t* s = cairo_image_surface_create(keyed ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, width, height);
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    // The stride is in bytes and chosen by cairo, so each row starts at y * stride from the byte
    // pointer and is only then treated as 32-bit pixels.
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = pixels[static_cast<std::size_t>(y * width + x)] & 0xFFFFFFu;
            // With the key on, 0xFFFFFF becomes 0, since cairo's ARGB32 is premultiplied and a
            // transparent pixel has zero colour too; 0x0050A0 becomes the opaque 0xFF0050A0.
            row[x] = keyed && p == 0xFFFFFFu ? 0u : (0xFF000000u | p);
        }
    }
    // Tells cairo that the pixels were written behind its back; it may otherwise go on using what
    // it had cached of the surface.
    cairo_surface_mark_dirty(s);
    return s;
}

} // namespace

// Holds every cairo object for the life of the toolmenu. PaintBar fills bar from barBack and
// barPicture, and PaintItems copies slices of bar into window, so PaintBar must have run once
// before PaintItems shows a bar.
struct CairoToolmenu::State {
    CairoToolmenuSpec spec;
    cairo_surface_t* window = nullptr;
    cairo_t* cr = nullptr;
    cairo_surface_t* bar = nullptr;
    std::vector<cairo_surface_t*> icons;
    cairo_surface_t* barBack = nullptr;
    cairo_surface_t* barPicture = nullptr;

    ~State() {
        for (cairo_surface_t* s : icons) cairo_surface_destroy(s);
        cairo_surface_destroy(barBack);
        cairo_surface_destroy(barPicture);
        cairo_surface_destroy(bar);
        cairo_destroy(cr);
        cairo_surface_destroy(window);
    }

    void PaintBar() {
        cairo_t* b = cairo_create(bar);
        const int w = spec.barWidth, h = spec.height;
        // The background picture stretched over the bar.
        cairo_save(b);
        // The scale is set before the source, so it applies to the picture: a bar 68 wide and 300
        // high stretches the 34 x 200 picture by 2 and 1.5. The opaque result covers whatever an
        // earlier call left in the buffer.
        cairo_scale(b, w / 34.0, h / 200.0);
        cairo_set_source_surface(b, barBack, 0, 0);
        // The filter belongs to the source pattern, not to the context, so it has to follow the
        // call that sets the source.
        cairo_pattern_set_filter(cairo_get_source(b), CAIRO_FILTER_NEAREST);
        cairo_paint(b);
        cairo_restore(b);
        // The picture at the foot, the caption turned at the top, the border.
        cairo_set_source_surface(b, barPicture, (w - 32) / 2, h - 32 - 6);
        // The picture's keyed white pixels have alpha 0, so the stretched background stays visible
        // there.
        cairo_paint(b);
        cairo_select_font_face(b, "Arial", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        cairo_set_font_size(b, spec.captionHeight);
        cairo_text_extents_t e;
        cairo_text_extents(b, spec.caption.c_str(), &e);
        cairo_save(b);
        cairo_translate(b, (w + e.height) / 2, 12);
        // A quarter turn maps x onto y, so the caption reads downwards from 12 pixels below the
        // top.
        cairo_rotate(b, M_PI / 2);
        SetColor(b, 0xFFFFFF);
        cairo_move_to(b, 0, 0);
        cairo_show_text(b, spec.caption.c_str());
        cairo_restore(b);
        SetColor(b, 0x000000);
        cairo_set_line_width(b, 1);
        // A line is centred on its path, so the half pixel makes it fill whole pixels: at w = 32
        // the sides run at 0.5 and 31.5 and cover columns 0 and 31.
        cairo_rectangle(b, 0.5, 0.5, w - 1, h - 1);
        cairo_stroke(b);
        cairo_destroy(b);
    }

    void PaintItems() {
        cairo_select_font_face(cr, "Arial", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, kMenuFontSize);
        cairo_font_extents_t font;
        cairo_font_extents(cr, &font);
        // Measured first, as the menu is at each opening.
        double widest = 0;
        for (const CairoItem& item : spec.items) {
            cairo_text_extents_t e;
            // A separator's caption is only a marker, so its hint is measured instead.
            cairo_text_extents(cr, item.caption == "-" ? item.hint.c_str() : item.caption.c_str(), &e);
            double w = e.x_advance;
            if (!item.shortcut.empty()) {
                cairo_text_extents(cr, item.shortcut.c_str(), &e);
                w += e.x_advance + 16;
            }
            widest = std::max(widest, w);
        }
        for (const CairoItem& item : spec.items) {
            const double x = item.left, y = item.top, w = item.right - item.left, h = item.bottom - item.top;
            // The item's slice of the bar, then its face.
            cairo_set_source_surface(cr, bar, 0, 0);
            // The bar lies at the window's origin, so a rectangle at the item's y picks the same
            // rows of the buffer.
            cairo_rectangle(cr, 0, y, spec.barWidth, h);
            cairo_fill(cr);
            SetColor(cr, 0xF0F0F0);
            cairo_rectangle(cr, x, y, w, h);
            cairo_fill(cr);
            // Centres the font's height in the item: y 20, h 21, ascent 11 and descent 3 give
            // 34.5, which leaves 3.5 pixels above and below.
            const double baseline = y + (h + font.ascent - font.descent) / 2;
            if (item.caption == "-") {
                // A short line each side of the separator's text, or one line across.
                SetColor(cr, 0x808080);
                cairo_set_line_width(cr, 1);
                // Puts the line in the middle of a pixel row: h = 9 gives y + 4.5, which fills row
                // 4 alone.
                const double mid = y + std::floor(h / 2) + 0.5;
                if (item.hint.empty()) {
                    cairo_move_to(cr, x + 2, mid);
                    cairo_line_to(cr, x + w - 2, mid);
                    cairo_stroke(cr);
                } else {
                    cairo_text_extents_t e;
                    cairo_text_extents(cr, item.hint.c_str(), &e);
                    const double tx = x + (w - e.x_advance) / 2;
                    cairo_move_to(cr, x + 2, mid);
                    cairo_line_to(cr, x + 12, mid);
                    cairo_move_to(cr, x + w - 12, mid);
                    cairo_line_to(cr, x + w - 2, mid);
                    cairo_stroke(cr);
                    SetColor(cr, 0x000080);
                    cairo_move_to(cr, tx, baseline);
                    cairo_show_text(cr, item.hint.c_str());
                }
                continue;
            }
            // The sign is tested before the cast, as -1 would turn into a huge index. An item with
            // a usable icon shows no check mark even when checked.
            if (item.image >= 0 && static_cast<std::size_t>(item.image) < icons.size()) {
                cairo_set_source_surface(cr, icons[static_cast<std::size_t>(item.image)], x + 3, y + (h - kIconSide) / 2);
                cairo_paint(cr);
            } else if (item.checked) {
                SetColor(cr, 0x000000);
                cairo_set_line_width(cr, 2);
                cairo_move_to(cr, x + 6, y + h / 2);
                cairo_line_to(cr, x + 9, y + h / 2 + 3);
                cairo_line_to(cr, x + 15, y + h / 2 - 3);
                cairo_stroke(cr);
            }
            // Disabled text is drawn twice, white one pixel down and right, then grey over it; the
            // order keeps the grey on top.
            auto text = [&](double tx, const std::string& s) {
                if (!item.enabled) {
                    SetColor(cr, 0xFFFFFF);
                    cairo_move_to(cr, tx + 1, baseline + 1);
                    cairo_show_text(cr, s.c_str());
                    SetColor(cr, 0x808080);
                } else {
                    SetColor(cr, 0x000000);
                }
                cairo_move_to(cr, tx, baseline);
                cairo_show_text(cr, s.c_str());
            };
            text(x + 24, item.caption);
            if (!item.shortcut.empty()) {
                cairo_text_extents_t e;
                cairo_text_extents(cr, item.shortcut.c_str(), &e);
                // The advance is subtracted so that short cuts of different lengths all end 16
                // pixels inside the item's right edge.
                text(x + w - 16 - e.x_advance, item.shortcut);
            }
        }
        cairo_surface_flush(window);
    }
};

// The bar's buffer is as high as the window, so item coordinates apply to both. All surfaces must
// exist before the closing FirstOpening, which paints from them.
CairoToolmenu::CairoToolmenu(const CairoToolmenuSpec& spec) : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.spec = spec;
    s.window = cairo_image_surface_create(CAIRO_FORMAT_RGB24, spec.width, spec.height);
    s.cr = cairo_create(s.window);
    s.bar = cairo_image_surface_create(CAIRO_FORMAT_RGB24, spec.barWidth, spec.height);
    for (const auto& icon : spec.icons) s.icons.push_back(SurfaceOf(icon, kIconSide, kIconSide, true));
    s.barBack = SurfaceOf(spec.barBack, 34, 200, false);
    s.barPicture = SurfaceOf(spec.barPicture, 32, 32, true);
    // Fonts matched and glyphs rendered once, as the component's caches hold them too.
    FirstOpening();
}

// Defined here because the unique_ptr needs the complete State to delete it, and the header only
// declares that type.
CairoToolmenu::~CairoToolmenu() = default;

// The bar comes first, because the items copy their slices from it. The window's surface is the
// constructor's, painted over each time.
void CairoToolmenu::FirstOpening() {
    state_->PaintBar();
    state_->PaintItems();
}

// Relies on the bar's buffer that the constructor's own FirstOpening already filled.
void CairoToolmenu::Reopening() { state_->PaintItems(); }

} // namespace vb::bench
