#pragma once
// The keyboard of an X connection through XKB: key codes to virtual keys, the characters a key
// makes in the server's layout, and the keymap kept up to date when it changes.
#include "platform/backends/xkb/XkbKeys.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <memory>

struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace vb::x11 {

using xkb::KeyInfo;
using xkb::VirtualKeyOfKeysym;

class Keyboard {
public:
    // Raises EInvalidOperation when the server has no usable XKB.
    explicit Keyboard(xcb_connection_t* connection);
    ~Keyboard();
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    // The first event code of the XKB extension, to recognise its events.
    std::uint8_t EventBase() const { return eventBase_; }
    // Handles an XKB event: a new keyboard or keymap is loaded again.
    void HandleEvent(const xcb_generic_event_t* event);
    // The virtual key and character of a key code with the modifier and group state of an event.
    KeyInfo Translate(xcb_keycode_t code, std::uint16_t state);

private:
    void loadKeymap();

    xcb_connection_t* connection_;
    std::int32_t device_ = -1;
    std::uint8_t eventBase_ = 0;
    xkb_context* context_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    xkb_state* state_ = nullptr;
};

} // namespace vb::x11
