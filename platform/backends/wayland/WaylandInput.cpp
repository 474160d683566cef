// The Wayland backend's input: the seat's pointer (enter, leave, motion, buttons, the wheel) and
// keyboard (the compositor's keymap through libxkbcommon, modifiers, key repeat as it says).
#include "platform/backends/wayland/private/WaylandImpl.h"

#include "platform/backends/xkb/XkbKeys.h"

#include <wayland-client.h>
#include <wayland-cursor.h>
#include <xkbcommon/xkbcommon.h>

#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

namespace vb::wayland {

namespace {

// The seat, pointer and keyboard listeners are all registered with the Connection itself as their
// data.
Connection* Of(void* data) { return static_cast<Connection*>(data); }

void SeatCapabilities(void* data, wl_seat*, std::uint32_t capabilities) { Of(data)->SeatCapabilities(capabilities); }
void SeatName(void*, wl_seat*, const char*) {}
const wl_seat_listener kSeatListener = {SeatCapabilities, SeatName};

// Coordinates arrive in 24.8 fixed point, so a raw 640 is 2.5 surface units.
void PointerEnter(void* data, wl_pointer*, std::uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
    Of(data)->PointerEnter(serial, surface, wl_fixed_to_double(x), wl_fixed_to_double(y));
}
void PointerLeave(void* data, wl_pointer*, std::uint32_t, wl_surface* surface) { Of(data)->PointerLeave(surface); }
void PointerMotion(void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
    Of(data)->PointerMotion(wl_fixed_to_double(x), wl_fixed_to_double(y));
}
void PointerButton(void* data, wl_pointer*, std::uint32_t serial, std::uint32_t, std::uint32_t button, std::uint32_t state) {
    Of(data)->PointerButton(serial, button, state == WL_POINTER_BUTTON_STATE_PRESSED);
}
void PointerAxis(void* data, wl_pointer*, std::uint32_t, std::uint32_t axis, wl_fixed_t value) {
    Of(data)->PointerAxis(axis, wl_fixed_to_double(value));
}
// Events are handled as they come rather than gathered up to their frame, so there is nothing to
// finish here.
void PointerFrame(void*, wl_pointer*) {}
void PointerAxisSource(void*, wl_pointer*, std::uint32_t) {}
void PointerAxisStop(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
void PointerAxisDiscrete(void* data, wl_pointer*, std::uint32_t axis, int32_t discrete) { Of(data)->PointerDiscrete(axis, discrete); }
// The entries follow the order of the protocol's events and stop at axis_discrete. The seat has to
// be bound at a version whose pointer sends none beyond that.
const wl_pointer_listener kPointerListener = {PointerEnter, PointerLeave,      PointerMotion,  PointerButton,      PointerAxis,
                                              PointerFrame, PointerAxisSource, PointerAxisStop, PointerAxisDiscrete};

void KeyboardKeymap(void* data, wl_keyboard*, std::uint32_t format, int32_t fd, std::uint32_t size) { Of(data)->Keymap(format, fd, size); }
// The serial lets the clipboard set a selection before there was a press. Keys already held at
// this moment are not turned into key events.
void KeyboardEnter(void* data, wl_keyboard*, std::uint32_t serial, wl_surface*, wl_array*) { Of(data)->focusSerial = serial; }
void KeyboardLeave(void* data, wl_keyboard*, std::uint32_t, wl_surface*) { Of(data)->KeyboardLeave(); }
void KeyboardKey(void* data, wl_keyboard*, std::uint32_t serial, std::uint32_t, std::uint32_t key, std::uint32_t state) {
    Of(data)->Key(serial, key, state == WL_KEYBOARD_KEY_STATE_PRESSED);
}
void KeyboardModifiers(void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked,
                       std::uint32_t group) {
    Of(data)->Modifiers(depressed, latched, locked, group);
}
void KeyboardRepeatInfo(void* data, wl_keyboard*, int32_t rate, int32_t delay) { Of(data)->RepeatInfo(rate, delay); }
const wl_keyboard_listener kKeyboardListener = {KeyboardKeymap, KeyboardEnter,     KeyboardLeave,
                                                KeyboardKey,    KeyboardModifiers, KeyboardRepeatInfo};

// A point far from every window, for pointer events that are over none of them.
constexpr TPoint kNowhere{-32768, -32768};

} // namespace

// The seat answers the listener with its capabilities, and the pointer and keyboard are made from
// there.
void Connection::BindSeat(wl_seat* s) {
    seat = s;
    wl_seat_add_listener(seat, &kSeatListener, this);
}

// Comes with the full set each time something changes. It is compared with the devices we have, so
// a repeated set does nothing.
void Connection::SeatCapabilities(std::uint32_t capabilities) {
    const bool hasPointer = capabilities & WL_SEAT_CAPABILITY_POINTER;
    const bool hasKeyboard = capabilities & WL_SEAT_CAPABILITY_KEYBOARD;
    if (hasPointer && !pointer) {
        pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(pointer, &kPointerListener, this);
    } else if (!hasPointer && pointer) {
        wl_pointer_release(pointer);
        pointer = nullptr;
        // No leave event can come from a released pointer, so the window it was over is forgotten
        // here.
        pointerWindow = 0;
    }
    if (hasKeyboard && !keyboard) {
        keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(keyboard, &kKeyboardListener, this);
    } else if (!hasKeyboard && keyboard) {
        wl_keyboard_release(keyboard);
        keyboard = nullptr;
        // The release of a held key will not arrive any more, and the key would go on repeating.
        repeatKey = 0;
    }
}

namespace {
// Without a keymap there is no state yet and no modifiers are reported.
KeyModifiers ModifiersOf(xkb_state* state) {
    if (!state) return kmNone;
    KeyModifiers m = kmNone;
    // The call returns -1 for a modifier the keymap does not have, so the test is for more than 0
    // and not for non-zero. Effective covers held, latched and locked modifiers.
    if (xkb_state_mod_name_is_active(state, XKB_MOD_NAME_SHIFT, XKB_STATE_MODS_EFFECTIVE) > 0) m |= kmShift;
    if (xkb_state_mod_name_is_active(state, XKB_MOD_NAME_CTRL, XKB_STATE_MODS_EFFECTIVE) > 0) m |= kmCtrl;
    if (xkb_state_mod_name_is_active(state, XKB_MOD_NAME_ALT, XKB_STATE_MODS_EFFECTIVE) > 0) m |= kmAlt;
    return m;
}
} // namespace

// Also sets the cursor: its image is undefined each time the pointer enters a surface, and the
// request needs the serial of this enter.
void Connection::PointerEnter(std::uint32_t serial, wl_surface* surface, double x, double y) {
    Window* w = FindSurface(surface);
    pointerWindow = w ? w->id : 0;
    if (cursorTheme && cursorSurface && pointer) {
        if (wl_cursor* cursor = wl_cursor_theme_get_cursor(cursorTheme, "left_ptr"); cursor && cursor->image_count > 0) {
            wl_cursor_image* image = cursor->images[0];
            if (wl_buffer* buffer = wl_cursor_image_get_buffer(image)) {
                // The hotspot is given in surface units while the image is in pixels: at scale 2 a
                // hotspot of 10 is sent as 5.
                const int cursorScale = CursorScale();
                if (cursorScale > 1) wl_surface_set_buffer_scale(cursorSurface, cursorScale);
                wl_pointer_set_cursor(pointer, serial, cursorSurface, static_cast<int32_t>(image->hotspot_x) / cursorScale,
                                      static_cast<int32_t>(image->hotspot_y) / cursorScale);
                wl_surface_attach(cursorSurface, buffer, 0, 0);
                wl_surface_damage_buffer(cursorSurface, 0, 0, static_cast<int32_t>(image->width), static_cast<int32_t>(image->height));
                wl_surface_commit(cursorSurface);
            }
        }
    }
    // Entering carries a position of its own and the pointer may then rest, so it is passed on as
    // a motion.
    PointerMotion(x, y);
}

void Connection::PointerLeave(wl_surface* surface) {
    Window* w = FindSurface(surface);
    // A leave for one window that arrives when the pointer is already in another must not undo the
    // newer enter. A surface we do not know does not stop the leave.
    if (w && pointerWindow != w->id) return;
    pointerWindow = 0;
    NativeEvent e;
    e.kind = NativeEventKind::MouseMove;
    // The event names no window. The far point and the outside mark keep it from hitting anything.
    e.point = kNowhere;
    e.outside = true;
    e.modifiers = ModifiersOf(xkbState);
    Push(e);
}

void Connection::PointerMotion(double x, double y) {
    if (!pointerWindow) return;
    // Surface coordinates are those of the part of the window the surface shows.
    const Window* w = Find(pointerWindow);
    // If the part shown begins at (10, 20) in the window, a pointer at pixel (5, 5) of the surface
    // is at (15, 25).
    const TPoint at = w ? ShownArea(*w).TopLeft() : TPoint{};
    pointerAt = {ToPixels(x) + at.X, ToPixels(y) + at.Y};
    NativeEvent e;
    e.kind = NativeEventKind::MouseMove;
    e.window = pointerWindow;
    e.point = pointerAt;
    // Only the newest queued event is a candidate for folding: with a button press between two
    // motions both stay, and the press keeps its position in the order.
    e.modifiers = ModifiersOf(xkbState);
    // Motion that has not been taken yet is folded into its last position.
    if (!events.empty() && events.back().kind == NativeEventKind::MouseMove && events.back().window == e.window)
        events.back() = e;
    else
        Push(e);
}

void Connection::PointerButton(std::uint32_t serial, std::uint32_t button, bool down) {
    // The clipboard passes this serial on as proof of input. It is taken before the button is
    // looked at, so buttons that make no event count too.
    if (down) inputSerial = serial;
    NativeEvent e;
    e.kind = down ? NativeEventKind::ButtonDown : NativeEventKind::ButtonUp;
    switch (button) {
    case BTN_LEFT: e.button = MouseButton::Left; break;
    case BTN_RIGHT: e.button = MouseButton::Right; break;
    case BTN_MIDDLE: e.button = MouseButton::Middle; break;
    default: return;
    }
    e.window = pointerWindow;
    // A button can be let go when the pointer is over none of our windows. The event is still
    // sent, as outside, so that a press does not stay without its release.
    e.point = pointerWindow ? pointerAt : kNowhere;
    e.outside = pointerWindow == 0;
    e.modifiers = ModifiersOf(xkbState);
    Push(e);
}

// Only stores the count. The axis event for the same step follows in the same frame, and
// PointerAxis makes the wheel event from it.
void Connection::PointerDiscrete(std::uint32_t axis, int notches) {
    if (axis != WL_POINTER_AXIS_VERTICAL_SCROLL) return;
    pendingNotches = notches;
    haveNotches = true;
}

void Connection::PointerAxis(std::uint32_t axis, double value) {
    if (axis != WL_POINTER_AXIS_VERTICAL_SCROLL || !pointerWindow) {
        // A stored step belongs to one axis event. Left over, it would replace the value of a
        // later one.
        haveNotches = false;
        return;
    }
    // A notch is ten units of the axis where the compositor sends no discrete steps; positive
    // values scroll down, towards the user.
    const int notches = haveNotches ? pendingNotches : static_cast<int>(std::lround(value / 10.0));
    haveNotches = false;
    if (notches == 0) return;
    NativeEvent e;
    e.kind = NativeEventKind::Wheel;
    e.window = pointerWindow;
    e.point = pointerAt;
    // The sign turns here, as up is positive in the event: 2 notches down become -240.
    e.wheelDelta = -notches * 120;
    e.modifiers = ModifiersOf(xkbState);
    Push(e);
}

// Owns fd, which is closed on every path. The old keymap stays in use unless the new one compiles
// and gets a state.
void Connection::Keymap(std::uint32_t format, int fd, std::uint32_t size) {
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 || !xkbContext || size == 0) {
        close(fd);
        return;
    }
    // Private because compositors may refuse a shared mapping, which the protocol rules out from
    // version 7 of the seat on.
    void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (text == MAP_FAILED) return;
    // The size counts the text's closing null, which is left out. A size of 0 was turned away
    // above, so this cannot wrap.
    xkb_keymap* map = xkb_keymap_new_from_buffer(xkbContext, static_cast<const char*>(text), size - 1, XKB_KEYMAP_FORMAT_TEXT_V1,
                                                 XKB_KEYMAP_COMPILE_NO_FLAGS);
    munmap(text, size);
    if (!map) return;  // the keymap before stays
    xkb_state* state = xkb_state_new(map);
    if (!state) {
        xkb_keymap_unref(map);
        return;
    }
    // The old pair goes only now that both new objects exist, so keymap and xkbState always belong
    // together. The new state has no modifiers until the next Modifiers call.
    if (xkbState) xkb_state_unref(xkbState);
    if (keymap) xkb_keymap_unref(keymap);
    keymap = map;
    xkbState = state;
}

void Connection::Modifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked, std::uint32_t group) {
    // The masks replace the state's earlier ones entirely. The group is passed as the locked
    // layout, with 0 for the held and latched layouts.
    if (xkbState) xkb_state_update_mask(xkbState, depressed, latched, locked, 0, 0, group);
}

void Connection::RepeatInfo(int rate, int delay) {
    // A rate of 0 turns repeat off in Key. The upper bound keeps the interval of 1000 / rate at 1
    // ms or more.
    repeatRate = std::clamp(rate, 0, 1000);
    repeatDelay = std::clamp(delay, 0, 10000);
}

// Once the focus is gone the release goes to another program, and the key would repeat without
// end.
void Connection::KeyboardLeave() { repeatKey = 0; }

void Connection::Key(std::uint32_t serial, std::uint32_t key, bool down) {
    if (!keymap || !xkbState) return;
    // XKB key codes lie 8 above the kernel's: KEY_A is 30 there and 38 here.
    const std::uint32_t code = key + 8;
    if (down) inputSerial = serial;
    const xkb::KeyInfo info = xkb::TranslateKey(keymap, xkbState, code);
    // The last repeating key pressed takes over the repeat. With A held, pressing B repeats B,
    // letting go of A then changes nothing, and letting go of B stops it.
    if (down && repeatRate > 0 && xkb_keymap_key_repeats(keymap, code)) {
        repeatKey = code;
        nextRepeat = std::chrono::steady_clock::now() + std::chrono::milliseconds(repeatDelay);
    } else if (!down && repeatKey == code) {
        repeatKey = 0;
    } else if (down) {
        // A press that does not repeat, such as a modifier, stops the repeat that was running.
        repeatKey = 0;
    }
    // Placed after the serial and the repeat, so that a key without a virtual key still counts for
    // both.
    if (info.virtualKey == 0) return;
    // Keys go to the desktop's focus, whichever of our surfaces the compositor gave the keyboard
    // to: while menus track that is the menus, even when the compositor sent the popup no enter.
    NativeEvent e;
    e.kind = down ? NativeEventKind::KeyDown : NativeEventKind::KeyUp;
    e.virtualKey = info.virtualKey;
    e.character = down ? info.character : 0;
    e.textFromKey = true;
    e.modifiers = ModifiersOf(xkbState);
    Push(e);
}

// How long the event loop may sleep: -1 when no key repeats, 0 when one is due. Part of a
// millisecond is cut to 0, so a caller may come a little early, and RunRepeat checks the time
// again.
int Connection::MillisecondsToRepeat() const {
    if (!repeatKey) return -1;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(nextRepeat - std::chrono::steady_clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 10000));
}

void Connection::RunRepeat() {
    if (!repeatKey || !keymap || !xkbState) return;
    const auto now = std::chrono::steady_clock::now();
    if (now < nextRepeat) return;
    // A rate of 25 gives 40 ms. If that repeat was due at 1000 and runs at 1003, the next is at
    // 1040; if it runs at 1200, the next is at 1220. The max guards the division, since the rate
    // may drop to 0 while a key is held.
    const auto interval = std::chrono::milliseconds(1000 / std::max(1, repeatRate));
    // Translated anew for each repeat, so a modifier pressed or let go meanwhile changes what the
    // held key gives.
    const xkb::KeyInfo info = xkb::TranslateKey(keymap, xkbState, repeatKey);
    if (info.virtualKey != 0) {
        NativeEvent e;
        e.kind = NativeEventKind::KeyDown;
        e.virtualKey = info.virtualKey;
        e.character = info.character;
        e.textFromKey = true;
        e.modifiers = ModifiersOf(xkbState);
        Push(e);
    }
    // One repeat per wait at most: a program that fell behind does not get a burst.
    nextRepeat = std::max(nextRepeat + interval, now + interval / 2);
}

} // namespace vb::wayland
