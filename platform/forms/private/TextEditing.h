#pragma once
// Private to the forms layer: what the text editing controls (edits, memos, combo boxes) share:
// stepping over UTF-8 characters and measuring text in a font.
#include "platform/gdi/GraphicsObjects.h"

#include <string>
#include <string_view>

namespace vb {

inline bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The start of the character before At (0 at the start).
inline int PreviousChar(std::string_view text, int at) {
    if (at <= 0) return 0;
    --at;
    while (at > 0 && IsUtf8Continuation(text[static_cast<std::size_t>(at)])) --at;
    return at;
}

// The end of the character at At (the text's size at its end).
inline int NextChar(std::string_view text, int at) {
    const int n = static_cast<int>(text.size());
    if (at >= n) return n;
    ++at;
    while (at < n && IsUtf8Continuation(text[static_cast<std::size_t>(at)])) ++at;
    return at;
}

// The width of text in a font, measured on the screen's DC.
int MeasureText(TFont* font, std::string_view text);

} // namespace vb
