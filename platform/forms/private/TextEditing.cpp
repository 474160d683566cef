/*
 * Edits one line of UTF-8 text by byte offsets, stepping with PreviousChar and NextChar so that
 * Anchor and Caret stay on character boundaries. Deletions and insertions here go through Replace:
 * with nothing selected, Delete and Backspace first stretch the selection over one character.
 * Replace leaves both offsets after the inserted text.
 */
#include "platform/forms/private/TextEditing.h"

#include "platform/gdi/Gdi.h"
#include "platform/text/TextLayout.h"
#include "platform/windows/Windows.h"

namespace vb {

// The width of text in a font, measured on the screen's DC.
int MeasureText(TFont* AFont, std::string_view Text) {
    if (Text.empty()) return 0;
    const HDC dc = GetDC(0);
    if (!dc) return 0;
    const HGDIOBJ old = SelectObject(dc, AFont->Handle());
    TSize size{};
    GetTextExtentPoint32A(dc, Text.data(), static_cast<int>(Text.size()), &size);
    // The old font goes back in before the DC is released, so the DC does not hold on to a font
    // its owner may delete.
    SelectObject(dc, old);
    ReleaseDC(0, dc);
    return size.cx;
}

bool LineEditing::Key(UINT Key, bool Shift, bool Ctrl, bool ReadOnly, bool& Changed) {
    Changed = false;
    const int n = static_cast<int>(Text.size());
    auto move = [&](int To) {
        Caret = To < 0 ? 0 : To > n ? n : To;
        if (!Shift) Anchor = Caret;
    };
    switch (Key) {
    case VK_LEFT:
        // Without Shift, an arrow key on a selection only collapses it to the side the arrow
        // points to.
        if (!Shift && SelLength() > 0) move(SelStart());
        else move(PreviousChar(Text, Caret));
        return true;
    case VK_RIGHT:
        if (!Shift && SelLength() > 0) move(SelStart() + SelLength());
        else move(NextChar(Text, Caret));
        return true;
    case VK_HOME: move(0); return true;
    case VK_END: move(n); return true;
    case VK_DELETE:
        if (ReadOnly) return true;
        if (SelLength() == 0) Caret = NextChar(Text, Caret);
        // At the end of the text NextChar stays put, so nothing is selected and Changed remains
        // false.
        Changed = SelLength() > 0;
        Replace("", 0);
        return true;
    case 'A':
        if (!Ctrl) return false;
        Anchor = 0;
        Caret = n;
        return true;
    default: return false;
    }
}

bool LineEditing::Char(char32_t Key, int MaxLength, bool ReadOnly) {
    if (ReadOnly) return false;
    if (Key == 8) {
        if (SelLength() == 0) Anchor = PreviousChar(Text, Caret);
        if (SelLength() == 0) return false;
        Replace("", 0);
        return true;
    }
    if (Key < 32 || Key == 127) return false;
    std::string utf8;
    AppendUtf8(utf8, Key);
    const std::string before = Text;
    Replace(utf8, MaxLength);
    return Text != before;
}

void LineEditing::Replace(std::string_view With, int MaxLength) {
    std::string insert(With);
    const int start = SelStart();
    if (MaxLength > 0) {
        // Room is counted in characters, and the selected ones give theirs up: with "abcde", two
        // selected and MaxLength 5, kept is 3 and room 2, so "xyz" is cut to "xy". With no room
        // left, the selection is still removed.
        const std::size_t kept = Utf8Length(Text) - Utf8Length(std::string_view(Text).substr(static_cast<std::size_t>(start), static_cast<std::size_t>(SelLength())));
        std::size_t room = kept >= static_cast<std::size_t>(MaxLength) ? 0 : MaxLength - kept;
        std::size_t cut = 0;
        while (cut < insert.size() && room > 0) {
            cut = static_cast<std::size_t>(NextChar(insert, static_cast<int>(cut)));
            --room;
        }
        insert.resize(cut);
    }
    Text.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(SelLength()), insert);
    Anchor = Caret = start + static_cast<int>(insert.size());
}

// Each character is split at its middle. With prefixes 8 and 18 pixels wide, X below 4 gives the
// start, 4 to 12 the place after the first character, and 13 or more the end.
int LineEditing::PlaceAt(TFont* Font, int X) const {
    int previous = 0;
    for (int at = 0; at < static_cast<int>(Text.size());) {
        const int next = NextChar(Text, at);
        const int width = MeasureText(Font, std::string_view(Text).substr(0, static_cast<std::size_t>(next)));
        if (X < (previous + width) / 2) return at;
        previous = width;
        at = next;
    }
    return static_cast<int>(Text.size());
}

} // namespace vb
