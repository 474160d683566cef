#pragma once
// Private to the forms layer: what the text editing controls (edits, memos, combo boxes) share:
// stepping over UTF-8 characters and measuring text in a font.
#include "platform/gdi/GraphicsObjects.h"
#include "platform/windows/Messages.h"

#include <string>
#include <string_view>

namespace vb {

inline bool IsUtf8Continuation(char C) { return (static_cast<unsigned char>(C) & 0xC0) == 0x80; }

// The start of the character before At (0 at the start).
inline int PreviousChar(std::string_view Text, int At) {
    if (At <= 0) return 0;
    --At;
    while (At > 0 && IsUtf8Continuation(Text[static_cast<std::size_t>(At)])) --At;
    return At;
}

// The end of the character at At (the text's size at its end).
inline int NextChar(std::string_view Text, int At) {
    const int n = static_cast<int>(Text.size());
    if (At >= n) return n;
    ++At;
    while (At < n && IsUtf8Continuation(Text[static_cast<std::size_t>(At)])) ++At;
    return At;
}

// The width of text in a font, measured on the screen's DC.
int MeasureText(TFont* AFont, std::string_view Text);

// One line of text with a selection from Anchor to Caret (byte offsets), as an edit box keeps it.
struct LineEditing {
    std::string Text;
    int Anchor = 0;
    int Caret = 0;
    int SelStart() const { return Anchor < Caret ? Anchor : Caret; }
    int SelLength() const { return Anchor < Caret ? Caret - Anchor : Anchor - Caret; }
    // Left/Right, Home/End (with Shift they select), Delete, Ctrl+A. False for other keys; Changed
    // tells whether the text changed.
    bool Key(UINT Key, bool Shift, bool Ctrl, bool ReadOnly, bool& Changed);
    // Backspace and printable characters; the text keeps within MaxLength characters (0: no
    // limit). True when the text changed.
    bool Char(char32_t Key, int MaxLength, bool ReadOnly);
    // Replaces the selection, cut to MaxLength characters in all.
    void Replace(std::string_view With, int MaxLength);
    // WM_CUT, WM_COPY, WM_PASTE and WM_CLEAR on the clipboard for the window (a paste stops at
    // its first line break). True when the text changed.
    bool Clipboard(UINT Message, HWND Owner, int MaxLength, bool ReadOnly);
    // Offers the selection, if any, as the primary selection.
    void OfferSelection() const;
    // Puts the caret x pixels from the text's start and pastes the primary selection there (a
    // middle click); true when the text changed.
    bool PastePrimary(TFont* Font, int X, int MaxLength);
    // The caret place nearest to x pixels from the text's start.
    int PlaceAt(TFont* Font, int X) const;
};

} // namespace vb
