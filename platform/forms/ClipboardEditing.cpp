// The clipboard commands the text editing controls share.
#include "platform/forms/private/ClipboardEditing.h"

#include "platform/core/Format.h"
#include "platform/forms/private/TextEditing.h"
#include "platform/windows/Clipboard.h"
#include "platform/windows/LastError.h"

#include <cstring>

namespace vb {

TEditCommand EditCommandOf(UINT Key, bool Shift, bool Ctrl) {
    if (Ctrl && !Shift) {
        switch (Key) {
        case 'X': return TEditCommand::Cut;
        case 'C':
        case VK_INSERT: return TEditCommand::Copy;
        case 'V': return TEditCommand::Paste;
        case 'A': return TEditCommand::SelectAll;
        default: return TEditCommand::None;
        }
    }
    if (Shift && !Ctrl) {
        if (Key == VK_DELETE) return TEditCommand::Cut;
        if (Key == VK_INSERT) return TEditCommand::Paste;
    }
    return TEditCommand::None;
}

UINT EditCommandMessage(TEditCommand Command) {
    switch (Command) {
    case TEditCommand::Cut: return WM_CUT;
    case TEditCommand::Copy: return WM_COPY;
    case TEditCommand::Paste: return WM_PASTE;
    default: return 0;
    }
}

void PutClipboardTextOpen(std::string_view Text) {
    const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, Text.size() + 1);
    if (!memory) return;
    if (void* bytes = GlobalLock(memory)) {
        std::memcpy(bytes, Text.data(), Text.size());
        GlobalUnlock(memory);
    }
    if (!SetClipboardData(CF_TEXT, memory)) GlobalFree(memory);
}

std::string ClipboardTextOpen() {
    const HANDLE memory = GetClipboardData(CF_TEXT);
    if (!memory) return {};
    const auto* bytes = static_cast<const char*>(GlobalLock(memory));
    if (!bytes) return {};
    const std::string_view all(bytes, GlobalSize(memory));
    std::string text(all.substr(0, all.find('\0')));
    GlobalUnlock(memory);
    return text;
}

bool PutClipboardText(HWND Owner, std::string_view Text) {
    const ClipboardGuard open(Owner);
    if (!open) return false;
    EmptyClipboard();
    PutClipboardTextOpen(Text);
    return true;
}

std::string ClipboardText(HWND Owner) {
    const ClipboardGuard open(Owner);
    if (!open) return {};
    return ClipboardTextOpen();
}

std::string ClipboardErrorText(DWORD Error) {
    switch (Error) {
    case ERROR_ACCESS_DENIED: return "another window has it open";
    case ERROR_INVALID_WINDOW_HANDLE: return "the window is gone";
    default: return Format("error %d", {static_cast<int>(Error)});
    }
}

bool LineEditing::Clipboard(UINT Message, HWND Owner, int MaxLength, bool ReadOnly) {
    const std::string selected = Text.substr(static_cast<std::size_t>(SelStart()), static_cast<std::size_t>(SelLength()));
    switch (Message) {
    case WM_COPY:
        if (!selected.empty()) PutClipboardText(Owner, selected);
        return false;
    case WM_CUT:
        if (ReadOnly || selected.empty() || !PutClipboardText(Owner, selected)) return false;
        Replace("", 0);
        return true;
    case WM_CLEAR:
        if (ReadOnly || selected.empty()) return false;
        Replace("", 0);
        return true;
    case WM_PASTE: {
        if (ReadOnly) return false;
        const std::string before = Text;
        const std::string pasted = FirstLineOf(ClipboardText(Owner));
        if (pasted.empty()) return false;
        Replace(pasted, MaxLength);
        return Text != before;
    }
    default: return false;
    }
}

void LineEditing::OfferSelection() const {
    if (SelLength() > 0) SetPrimarySelectionText(std::string_view(Text).substr(static_cast<std::size_t>(SelStart()), static_cast<std::size_t>(SelLength())));
}

bool LineEditing::PastePrimary(TFont* Font, int X, int MaxLength) {
    Anchor = Caret = PlaceAt(Font, X);
    std::string primary;
    if (!GetPrimarySelectionText(primary)) return false;
    const std::string before = Text;
    Replace(FirstLineOf(primary), MaxLength);
    return Text != before;
}

std::string FirstLineOf(std::string_view Text) { return std::string(Text.substr(0, Text.find_first_of("\r\n"))); }

std::string WithLineFeeds(std::string_view Text) {
    std::string out;
    out.reserve(Text.size());
    for (std::size_t i = 0; i < Text.size(); ++i) {
        if (Text[i] == '\r') {
            out += '\n';
            if (i + 1 < Text.size() && Text[i + 1] == '\n') ++i;
        } else {
            out += Text[i];
        }
    }
    return out;
}

} // namespace vb
