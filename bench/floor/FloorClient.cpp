// The floor for bench/x11.cpp: the least an X client can do to show a popup on a click. A window
// of the subjects' size; on a right button press it moves a pre-made override-redirect window,
// whose background is a pixmap painted at start, to the pointer and maps it, and on Escape it
// unmaps it. The server paints both the popup and what it uncovers from backgrounds it already
// holds, so no pixels travel on the click's path. Arguments: the popup's width and height.
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr std::uint8_t kEscapeKeycode = 9;

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

} // namespace

int main(int argc, char** argv) {
    const int width = argc > 2 ? std::atoi(argv[1]) : 200;
    const int height = argc > 2 ? std::atoi(argv[2]) : 300;
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096) {
        std::fprintf(stderr, "x11-floor-client: the popup's size must be 1 to 4096 pixels a side\n");
        return 2;
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (!c || xcb_connection_has_error(c)) {
        std::fprintf(stderr, "x11-floor-client: cannot open the X display\n");
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;

    // The form: a plain window with a background colour.
    const xcb_window_t form = xcb_generate_id(c);
    const std::uint32_t formValues[] = {0xD4D0C8u, XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_KEY_PRESS};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, form, screen->root, 0, 0, 486, 364, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, formValues);

    // The popup's pixels: a frame, a lighter face and a band for each of some items.
    const xcb_pixmap_t picture = xcb_generate_id(c);
    xcb_create_pixmap(c, screen->root_depth, picture, screen->root, static_cast<std::uint16_t>(width),
                      static_cast<std::uint16_t>(height));
    const xcb_gcontext_t gc = xcb_generate_id(c);
    std::uint32_t colour = 0x404040u;
    xcb_create_gc(c, gc, picture, XCB_GC_FOREGROUND, &colour);
    const xcb_rectangle_t whole{0, 0, static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height)};
    xcb_poly_fill_rectangle(c, picture, gc, 1, &whole);
    colour = 0xF0F0F0u;
    xcb_change_gc(c, gc, XCB_GC_FOREGROUND, &colour);
    const xcb_rectangle_t face{1, 1, static_cast<std::uint16_t>(width - 2 > 0 ? width - 2 : 1),
                               static_cast<std::uint16_t>(height - 2 > 0 ? height - 2 : 1)};
    xcb_poly_fill_rectangle(c, picture, gc, 1, &face);
    colour = 0x2050A0u;
    xcb_change_gc(c, gc, XCB_GC_FOREGROUND, &colour);
    for (int y = 8; y + 6 < height; y += 22) {
        const xcb_rectangle_t band{8, static_cast<std::int16_t>(y), static_cast<std::uint16_t>(width > 24 ? width / 2 : 1), 6};
        xcb_poly_fill_rectangle(c, picture, gc, 1, &band);
    }

    const xcb_window_t popup = xcb_generate_id(c);
    const std::uint32_t popupValues[] = {picture, 1, XCB_EVENT_MASK_KEY_PRESS};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, popup, screen->root, 0, 0, static_cast<std::uint16_t>(width),
                      static_cast<std::uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, popupValues);
    xcb_map_window(c, form);
    xcb_flush(c);

    bool shown = false;
    while (xcb_generic_event_t* raw = xcb_wait_for_event(c)) {
        std::unique_ptr<xcb_generic_event_t, FreeDeleter> e(raw);
        const std::uint8_t type = e->response_type & 0x7F;
        if (type == XCB_BUTTON_PRESS && !shown) {
            const auto* press = reinterpret_cast<const xcb_button_press_event_t*>(raw);
            if (press->detail != 3) continue;
            const std::uint32_t at[] = {static_cast<std::uint32_t>(press->root_x), static_cast<std::uint32_t>(press->root_y),
                                        XCB_STACK_MODE_ABOVE};
            xcb_configure_window(c, popup, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_STACK_MODE, at);
            xcb_map_window(c, popup);
            xcb_flush(c);
            shown = true;
        } else if (type == XCB_KEY_PRESS && shown) {
            if (reinterpret_cast<const xcb_key_press_event_t*>(raw)->detail != kEscapeKeycode) continue;
            xcb_unmap_window(c, popup);
            xcb_flush(c);
            shown = false;
        }
    }
    xcb_disconnect(c);
    return 0;
}
