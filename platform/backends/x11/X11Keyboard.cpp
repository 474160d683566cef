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

// Works in two passes over the same key: the virtual key comes from the unshifted symbol, the
// character from the symbol with the modifiers applied.
KeyInfo Keyboard::Translate(xcb_keycode_t code, std::uint16_t state) {
    KeyInfo info;
    // The event's own state decides: modifiers in the low byte, the group in bits 13 and 14.
    const xkb_mod_mask_t mods = state & 0xFF;
    // For example, state 0x2001 gives modifiers 0x01 (Shift) and group 1.
    const xkb_layout_index_t group = (state >> 13) & 3;
    // This overwrites the whole state, so nothing carries over from an earlier key. The group goes
    // in as the locked layout, and the calls below that take state_ depend on this one coming
    // first.
    xkb_state_update_mask(state_, mods, 0, 0, 0, 0, group);
    const xkb_layout_index_t layout = xkb_state_key_get_layout(state_, code);
    const xkb_keysym_t* syms = nullptr;
    // Level 0 ignores Shift, so Shift with the 1 key still gives the virtual key '1' and not one
    // for an exclamation mark. A key without layouts is looked up in layout 0 and may yield no
    // symbols.
    const int n = xkb_keymap_key_get_syms_by_level(keymap_, code, layout == XKB_LAYOUT_INVALID ? 0 : layout, 0, &syms);
    info.virtualKey = n > 0 ? VirtualKeyOfKeysym(syms[0]) : 0;
    // When the first level has no virtual key, the symbol chosen by the current modifiers is
    // tried; the result may still be 0.
    if (info.virtualKey == 0) info.virtualKey = VirtualKeyOfKeysym(xkb_state_key_get_one_sym(state_, code));
    // Gives 0 for keys that write nothing, such as arrows. With Control held a letter becomes its
    // control character, so Ctrl+A gives 1.
    const std::uint32_t ch = xkb_state_key_get_utf32(state_, code);
    // Delete writes nothing, as on the classic desktop.
    info.character = info.virtualKey == VK_DELETE || ch == 0x7F ? 0 : static_cast<char32_t>(ch);
    return info;
}

// Letters of both cases share the capital's code: XKB_KEY_c is 'A' + 2, which is 'C'. The range
// tests rely on both sides numbering these keys consecutively.
std::uint32_t VirtualKeyOfKeysym(std::uint32_t sym) {
    if (sym >= XKB_KEY_a && sym <= XKB_KEY_z) return 'A' + (sym - XKB_KEY_a);
    if (sym >= XKB_KEY_A && sym <= XKB_KEY_Z) return 'A' + (sym - XKB_KEY_A);
    if (sym >= XKB_KEY_0 && sym <= XKB_KEY_9) return '0' + (sym - XKB_KEY_0);
    if (sym >= XKB_KEY_KP_0 && sym <= XKB_KEY_KP_9) return VK_NUMPAD0 + (sym - XKB_KEY_KP_0);
    if (sym >= XKB_KEY_F1 && sym <= XKB_KEY_F24) return VK_F1 + (sym - XKB_KEY_F1);
    switch (sym) {
    case XKB_KEY_Return:
    case XKB_KEY_KP_Enter: return VK_RETURN;
    case XKB_KEY_Escape: return VK_ESCAPE;
    case XKB_KEY_Tab:
    // Shift+Tab commonly arrives as this symbol, so it counts as the same key.
    case XKB_KEY_ISO_Left_Tab: return VK_TAB;
    case XKB_KEY_BackSpace: return VK_BACK;
    case XKB_KEY_Delete:
    // The keypad's navigation symbols give the same virtual keys as the main block, unlike its
    // digits, which have their own range above.
    case XKB_KEY_KP_Delete: return VK_DELETE;
    case XKB_KEY_Insert:
    case XKB_KEY_KP_Insert: return VK_INSERT;
    case XKB_KEY_Home:
    case XKB_KEY_KP_Home: return VK_HOME;
    case XKB_KEY_End:
    case XKB_KEY_KP_End: return VK_END;
    case XKB_KEY_Prior:
    case XKB_KEY_KP_Prior: return VK_PRIOR;
    case XKB_KEY_Next:
    case XKB_KEY_KP_Next: return VK_NEXT;
    case XKB_KEY_Left:
    case XKB_KEY_KP_Left: return VK_LEFT;
    case XKB_KEY_Right:
    case XKB_KEY_KP_Right: return VK_RIGHT;
    case XKB_KEY_Up:
    case XKB_KEY_KP_Up: return VK_UP;
    case XKB_KEY_Down:
    case XKB_KEY_KP_Down: return VK_DOWN;
    case XKB_KEY_space: return VK_SPACE;
    // Left and right modifiers are not told apart.
    case XKB_KEY_Shift_L:
    case XKB_KEY_Shift_R: return VK_SHIFT;
    case XKB_KEY_Control_L:
    case XKB_KEY_Control_R: return VK_CONTROL;
    case XKB_KEY_Alt_L:
    case XKB_KEY_Alt_R:
    case XKB_KEY_Meta_L:
    case XKB_KEY_Meta_R: return VK_MENU;
    case XKB_KEY_Caps_Lock: return VK_CAPITAL;
    case XKB_KEY_Pause: return VK_PAUSE;
    case XKB_KEY_Menu: return VK_APPS;
    case XKB_KEY_KP_Multiply: return VK_MULTIPLY;
    case XKB_KEY_KP_Add: return VK_ADD;
    case XKB_KEY_KP_Subtract: return VK_SUBTRACT;
    case XKB_KEY_KP_Decimal: return VK_DECIMAL;
    case XKB_KEY_KP_Divide: return VK_DIVIDE;
    // Zero makes Translate try its second symbol.
    default: return 0;
    }
}

} // namespace vb::x11
