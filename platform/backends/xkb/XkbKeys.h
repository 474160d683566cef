#pragma once
// Keys through libxkbcommon, shared by the backends whose servers speak XKB keymaps (X11, Wayland):
// a key symbol's virtual key, and a key's virtual key and text in a keymap's current state.
#include <cstdint>

struct xkb_keymap;
struct xkb_state;

namespace vb::xkb {

// A key press or release as the desktop takes it.
struct KeyInfo {
    std::uint32_t virtualKey = 0;  // 0: a key the desktop has no virtual key for
    char32_t character = 0;        // what the key writes with the state's modifiers; 0: nothing
};

// The virtual key of a key symbol (the key's symbol on its first level), or 0.
std::uint32_t VirtualKeyOfKeysym(std::uint32_t keysym);

// The virtual key (from the key's first level) and the character of an XKB key code with the
// modifiers and layout the state holds.
KeyInfo TranslateKey(xkb_keymap* keymap, xkb_state* state, std::uint32_t code);

} // namespace vb::xkb
