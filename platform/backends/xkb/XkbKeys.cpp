// Key symbols to virtual keys, and a key's virtual key and text in a keymap's current state.
#include "platform/backends/xkb/XkbKeys.h"

#include "platform/windows/Messages.h"

#include <xkbcommon/xkbcommon.h>

namespace vb::xkb {

// Turns a key code into a virtual key and a character, which come from different symbols: the
// virtual key from the key's unshifted symbol through VirtualKeyOfKeysym, the character from the
// full modifier state. Shift+a thus gives 'A' both ways, plain a gives virtual key 'A' with
// character 'a'. The state must have been made from this same keymap.
KeyInfo TranslateKey(xkb_keymap* keymap, xkb_state* state, std::uint32_t code) {
    KeyInfo info;
    // The virtual key is the key's symbol on its first level, whatever the modifiers.
    const xkb_layout_index_t layout = xkb_state_key_get_layout(state, code);
    const xkb_keysym_t* syms = nullptr;
    // A key without a valid layout is looked up in layout 0. The symbols belong to the keymap and
    // are not freed here; syms[0] may be read only when n is above 0.
    const int n = xkb_keymap_key_get_syms_by_level(keymap, code, layout == XKB_LAYOUT_INVALID ? 0 : layout, 0, &syms);
    info.virtualKey = n > 0 ? VirtualKeyOfKeysym(syms[0]) : 0;
    // A first level outside the table falls back to the symbol the modifiers select: a key with
    // ampersand below 1 gives '1' while Shift is held.
    if (info.virtualKey == 0) info.virtualKey = VirtualKeyOfKeysym(xkb_state_key_get_one_sym(state, code));
    // Zero when the key makes no character; a held Control is applied, so Ctrl+A gives 1.
    const std::uint32_t ch = xkb_state_key_get_utf32(state, code);
    // Delete writes nothing, as on the classic desktop.
    info.character = info.virtualKey == VK_DELETE || ch == 0x7F ? 0 : static_cast<char32_t>(ch);
    return info;
}

// Letters of either case share one virtual key: q is 16 past a, giving 'A' + 16 = 'Q'. The range
// tests rely on both sides being numbered consecutively.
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
    case XKB_KEY_ISO_Left_Tab: return VK_TAB;
    case XKB_KEY_BackSpace: return VK_BACK;
    case XKB_KEY_Delete:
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
    // Zero means no virtual key, which TranslateKey tests for its fallback.
    default: return 0;
    }
}

} // namespace vb::xkb
