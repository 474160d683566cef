// Key codes to virtual keys and text through XKB and libxkbcommon.
#include "platform/backends/x11/private/X11Keyboard.h"

#include "platform/core/Exceptions.h"
#include "platform/windows/Messages.h"

// xkb.h names a struct member "explicit"; the macro renames it for C++ (clang warns of the macro).
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wkeyword-macro"
#endif
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

namespace vb::x11 {

// The extension must be set up before the other XKB calls, and the device id and context must
// exist before loadKeymap, which uses both. The event selection comes last, so a failed
// construction never asks for events.
Keyboard::Keyboard(xcb_connection_t* connection) : connection_(connection) {
    std::uint16_t major = 0, minor = 0;
    std::uint8_t errorBase = 0;
    // The call also fills eventBase_, which EventBase hands out so that XKB events can be told
    // from the rest. The version and error base are required outputs that are not used further.
    if (!xkb_x11_setup_xkb_extension(connection_, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                     XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, &major, &minor, &eventBase_, &errorBase))
        throw EInvalidOperation("The X server has no usable keyboard extension (XKB)");
    device_ = xkb_x11_get_core_keyboard_device_id(connection_);
    // The library reports a failure as -1, so any negative id means there is no device to read a
    // keymap from.
    if (device_ < 0) throw EInvalidOperation("The X server names no core keyboard");
    context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (!context_) throw EOutOfResources("Cannot make a keyboard context");
    // The destructor does not run when a constructor throws, so the context is released by hand.
    // It is the only thing to release: a failing loadKeymap leaves keymap_ and state_ null.
    try {
        loadKeymap();
    } catch (...) {
        xkb_context_unref(context_);
        throw;
    }
    // A new keyboard or a changed keymap is read again.
    const std::uint16_t events = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY;
    const std::uint16_t maps = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS | XCB_XKB_MAP_PART_MODIFIER_MAP |
                               XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS | XCB_XKB_MAP_PART_KEY_ACTIONS |
                               XCB_XKB_MAP_PART_VIRTUAL_MODS | XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
    // The events are named both as affected and as selected in full, so no detail structure is
    // needed and null is passed. The map parts are likewise given twice, as the parts to change
    // and their new value.
    xcb_xkb_select_events(connection_, static_cast<xcb_xkb_device_spec_t>(device_), events, 0, events, maps, maps, nullptr);
}

Keyboard::~Keyboard() {
    if (state_) xkb_state_unref(state_);
    if (keymap_) xkb_keymap_unref(keymap_);
    if (context_) xkb_context_unref(context_);
}

// Both new objects are made before either old one is dropped. A failure at any point therefore
// throws with the old keymap and state untouched, which HandleEvent relies on.
void Keyboard::loadKeymap() {
    xkb_keymap* keymap = xkb_x11_keymap_new_from_device(context_, connection_, device_, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap) throw EInvalidOperation("Cannot read the X server's keymap");
    xkb_state* state = xkb_x11_state_new_from_device(keymap, connection_, device_);
    if (!state) {
        xkb_keymap_unref(keymap);
        throw EInvalidOperation("Cannot read the X server's keyboard state");
    }
    // The two are replaced together because a state belongs to the keymap it was made from; on the
    // first load both are null.
    if (state_) xkb_state_unref(state_);
    if (keymap_) xkb_keymap_unref(keymap_);
    keymap_ = keymap;
    state_ = state;
}

void Keyboard::HandleEvent(const xcb_generic_event_t* event) {
    // Every XKB event shares one event code; its own type is the second byte.
    const std::uint8_t type = reinterpret_cast<const std::uint8_t*>(event)[1];
    // Other XKB events are ignored here, since only these two mean that the keymap may have
    // changed.
    if (type != XCB_XKB_NEW_KEYBOARD_NOTIFY && type != XCB_XKB_MAP_NOTIFY) return;
    try {
        loadKeymap();
    } catch (const Exception&) {
        // The old keymap stays: keys keep working as they did.
    }
}

KeyInfo Keyboard::Translate(xcb_keycode_t code, std::uint16_t state) {
    // The event's own state decides: modifiers in the low byte, the group in bits 13 and 14.
    const xkb_mod_mask_t mods = state & 0xFF;
    const xkb_layout_index_t group = (state >> 13) & 3;
    xkb_state_update_mask(state_, mods, 0, 0, 0, 0, group);
    return xkb::TranslateKey(keymap_, state_, code);
}

} // namespace vb::x11
