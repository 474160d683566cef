// Shortcut values and their names, and the & mnemonics of captions.
#include "platform/menus/Menus.h"

#include <array>
#include <cctype>
#include <string>

namespace vb {

namespace {

struct KeyName {
    std::uint16_t key;
    const char* name;
};

// Virtual key codes with the names the shortcut text uses.
constexpr std::array<KeyName, 20> kKeyNames{{
    {0x08, "BkSp"}, {0x09, "Tab"},   {0x0D, "Enter"}, {0x1B, "Esc"},  {0x20, "Space"},
    {0x21, "PgUp"}, {0x22, "PgDn"},  {0x23, "End"},   {0x24, "Home"}, {0x25, "Left"},
    {0x26, "Up"},   {0x27, "Right"}, {0x28, "Down"},  {0x2D, "Ins"},  {0x2E, "Del"},
    {0xBB, "="},    {0xBD, "-"},     {0xBC, ","},     {0xBE, "."},    {0xBF, "/"},
}};

constexpr std::uint16_t kF1 = 0x70;
constexpr std::uint16_t kF24 = 0x87;
constexpr std::uint16_t kNumpad0 = 0x60;
constexpr std::uint16_t kNumpad9 = 0x69;

// Gives the one name of a key, or an empty string for a key without one. ShortCutToText and
// TextToShortCut both rely on it, so a name changed here changes what is written and what is
// parsed together.
std::string keyName(std::uint16_t Key) {
    if ((Key >= 'A' && Key <= 'Z') || (Key >= '0' && Key <= '9')) return std::string(1, static_cast<char>(Key));
    // Appending (rather than "F" + string) keeps g++ 12 free of a false -Wrestrict warning.
    if (Key >= kF1 && Key <= kF24) {
        std::string name = "F";
        // Key 0x7B gives 0x7B - 0x70 + 1 = 12, so "F12".
        name += std::to_string(Key - kF1 + 1);
        return name;
    }
    if (Key >= kNumpad0 && Key <= kNumpad9) {
        std::string name = "Num ";
        name += std::to_string(Key - kNumpad0);
        return name;
    }
    for (const KeyName& k : kKeyNames)
        if (k.key == Key) return k.name;
    return {};
}

bool startsWithIgnoreCase(std::string_view Text, std::string_view Prefix) {
    if (Text.size() < Prefix.size()) return false;
    // The casts matter: tolower is undefined for negative values, which a plain char above 0x7F
    // can have.
    for (std::size_t i = 0; i < Prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(Text[i])) != std::tolower(static_cast<unsigned char>(Prefix[i])))
            return false;
    return true;
}

} // namespace

TShortCut ShortCut(std::uint16_t Key, TShiftState Shift) {
    // The key must fit the low byte, the part ShortCutToKey reads back as the key; higher bits
    // would mix with the modifier flags.
    if (Key & 0xFF00) return scNone;
    TShortCut result = Key;
    if (Shift & ShiftBit(TShiftStateFlag::ssShift)) result |= scShift;
    if (Shift & ShiftBit(TShiftStateFlag::ssCtrl)) result |= scCtrl;
    if (Shift & ShiftBit(TShiftStateFlag::ssAlt)) result |= scAlt;
    return result;
}

// Both outputs are overwritten, so anything Shift held before the call is lost.
void ShortCutToKey(TShortCut Value, std::uint16_t& Key, TShiftState& Shift) {
    Key = Value & 0xFF;
    Shift = 0;
    if (Value & scShift) Shift |= ShiftBit(TShiftStateFlag::ssShift);
    if (Value & scCtrl) Shift |= ShiftBit(TShiftStateFlag::ssCtrl);
    if (Value & scAlt) Shift |= ShiftBit(TShiftStateFlag::ssAlt);
}

std::string ShortCutToText(TShortCut Value) {
    const std::string name = keyName(Value & 0xFF);
    // Modifiers alone, or with an unnamed key, give no text at all rather than a dangling "Ctrl+".
    if (name.empty()) return {};
    std::string text;
    if (Value & scShift) text += "Shift+";
    if (Value & scCtrl) text += "Ctrl+";
    if (Value & scAlt) text += "Alt+";
    return text + name;
}

// Strips modifier prefixes in whatever order and case they come, repeats included, then looks the
// rest up as a key name. "ctrl+shift+f5" leaves "f5", which matches key 0x74. Spaces are not
// trimmed, so "Ctrl+ A" gives scNone.
TShortCut TextToShortCut(std::string_view Text) {
    TShortCut modifiers = 0;
    for (;;) {
        if (startsWithIgnoreCase(Text, "Shift+")) {
            modifiers |= scShift;
            Text.remove_prefix(6);
        } else if (startsWithIgnoreCase(Text, "Ctrl+")) {
            modifiers |= scCtrl;
            Text.remove_prefix(5);
        } else if (startsWithIgnoreCase(Text, "Alt+")) {
            modifiers |= scAlt;
            Text.remove_prefix(4);
        } else {
            break;
        }
    }
    if (Text.empty()) return scNone;
    // Runs keyName over the codes instead of keeping a reverse table. The counter has to be wider
    // than a byte, or it would wrap at 0xFF and the loop would not end.
    for (std::uint16_t key = 1; key <= 0xFF; ++key) {
        const std::string name = keyName(key);
        // Equal lengths turn the prefix test into a full comparison; without that "F12" would
        // match "F1" first.
        if (!name.empty() && name.size() == Text.size() && startsWithIgnoreCase(Text, name))
            return static_cast<TShortCut>(key | modifiers);
    }
    return scNone;
}

// Turns "Save && E&xit" into "Save & Exit": a doubled & stays as one, a single & goes, also at the
// very end.
std::string StripHotkey(std::string_view Caption) {
    std::string result;
    result.reserve(Caption.size());
    for (std::size_t i = 0; i < Caption.size(); ++i) {
        if (Caption[i] == '&') {
            if (i + 1 < Caption.size() && Caption[i + 1] == '&') {
                result += '&';
                ++i;
            }
            continue;
        }
        result += Caption[i];
    }
    return result;
}

// Returns the character after the first single &, in upper case, or 0 when there is none. The loop
// stops one short of the end, so a trailing & marks nothing and Caption[i + 1] stays in range.
char GetHotkey(std::string_view Caption) {
    for (std::size_t i = 0; i + 1 < Caption.size(); ++i) {
        if (Caption[i] != '&') continue;
        if (Caption[i + 1] == '&') {
            // Steps over the second & of the pair, which would otherwise make "&&x" report X.
            ++i;
            continue;
        }
        return static_cast<char>(std::toupper(static_cast<unsigned char>(Caption[i + 1])));
    }
    return 0;
}

} // namespace vb
