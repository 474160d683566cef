#pragma once
// Private to the forms layer: what the text editing controls (edits, memos, combo boxes) share
// about the clipboard: the keys of its commands, and text put down and taken up.
#include "platform/windows/Messages.h"

#include <string>
#include <string_view>

namespace vb {

enum class TEditCommand { None, Cut, Copy, Paste, SelectAll };

// Ctrl+X and Shift+Delete cut, Ctrl+C and Ctrl+Insert copy, Ctrl+V and Shift+Insert paste,
// Ctrl+A selects everything.
TEditCommand EditCommandOf(UINT Key, bool Shift, bool Ctrl);
// The clipboard message of a command (WM_CUT, WM_COPY, WM_PASTE; 0 for the others).
UINT EditCommandMessage(TEditCommand Command);

// Puts Text down as the clipboard's only content for the window; false when the clipboard could
// not be opened (another window holds it).
bool PutClipboardText(HWND Owner, std::string_view Text);
// The clipboard's text ("" for none) as the window takes it.
std::string ClipboardText(HWND Owner);
// The same on a clipboard the caller has opened (and emptied, to put down).
void PutClipboardTextOpen(std::string_view Text);
std::string ClipboardTextOpen();
// Names a last error of the clipboard calls.
std::string ClipboardErrorText(DWORD Error);

// What a one-line edit takes of pasted text: up to the first line break.
std::string FirstLineOf(std::string_view Text);
// Line breaks as a memo keeps them: CR LF and CR alone become LF.
std::string WithLineFeeds(std::string_view Text);

} // namespace vb
