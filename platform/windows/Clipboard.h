#pragma once
// The clipboard: text and other data that windows put down and take up, shared with other
// programs through the backend's native clipboard (NativeClipboard.h) where it has one.
//
// The clipboard belongs to the desktop and lives in memory there (a headless desktop has nothing
// else); with a native clipboard, what a window of ours puts down is offered to other programs
// when the clipboard is closed, and while another program owns the native clipboard its text is
// read when a window asks for it, waiting at most the clipboard's timeout (a paste never hangs:
// an owner that does not answer, or goes away, gives no data and one line on standard error).
//
// Formats: CF_TEXT is UTF-8 (the A calls' text everywhere in this platform), CF_UNICODETEXT
// UTF-16, each ending in a 0 character; either is given in the other too. Other formats are kept
// for the windows of this desktop only. Data travels in global memory blocks (GlobalMemory.h):
// SetClipboardData takes the block, GetClipboardData lends one the clipboard keeps.
//
// Errors: a failing call returns 0 or FALSE and sets the last error: ERROR_ACCESS_DENIED when
// another window has the clipboard open, ERROR_CLIPBOARD_NOT_OPEN for a call that needs it open,
// ERROR_INVALID_HANDLE for a block that is no block (or is the clipboard's already),
// ERROR_INVALID_PARAMETER for format 0, ERROR_NOT_FOUND for data that is not there,
// ERROR_NOT_SUPPORTED for delayed rendering (a null block). Without a desktop every call fails.
#include "platform/windows/GlobalMemory.h"
#include "platform/windows/Messages.h"

#include <string>
#include <string_view>

namespace vb {

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_UNICODETEXT = 13;

// Opens the clipboard for the window (0: for none); the same window may open it again. Data is
// read and changed only while it is open.
BOOL OpenClipboard(HWND newOwner);
// Closes it; when data was put down, the clipboard's listeners get WM_CLIPBOARDUPDATE and the text
// goes to the native clipboard.
BOOL CloseClipboard();
// Frees the data; the window that opened the clipboard owns it from now on, and the owner before
// gets WM_DESTROYCLIPBOARD.
BOOL EmptyClipboard();
// Puts the block down as the format's data (replacing what was there) and takes it: the caller no
// longer frees or changes it. Returns the block.
HANDLE SetClipboardData(UINT format, HANDLE memory);
// The format's data as a block the clipboard keeps (valid until the clipboard is emptied or
// closed), or 0.
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
int CountClipboardFormats();
// The formats one after the other: 0 starts, 0 ends (with ERROR_SUCCESS).
UINT EnumClipboardFormats(UINT format);
// The window of ours that owns the data (0: none, or another program).
HWND GetClipboardOwner();
HWND GetOpenClipboardWindow();
// Counts the changes of the clipboard's content, ours and other programs'.
DWORD GetClipboardSequenceNumber();
// The window gets WM_CLIPBOARDUPDATE (posted) whenever the content changes.
BOOL AddClipboardFormatListener(HWND hwnd);
BOOL RemoveClipboardFormatListener(HWND hwnd);

// ---- This platform's own ----
// How long a read from another program may wait for each part of the data (1000 ms at first).
void SetClipboardTimeout(DWORD milliseconds);
DWORD GetClipboardTimeout();
// The primary selection: the text last selected in a window, which a middle click pastes, offered
// to other programs as the native side allows (X11). Setting it needs no open clipboard and does
// not touch the clipboard's data. Get gives FALSE (ERROR_NOT_FOUND) when no text is selected
// anywhere.
BOOL SetPrimarySelectionText(std::string_view utf8);
BOOL GetPrimarySelectionText(std::string& utf8);

// Holds the clipboard open for a scope and closes it on every exit.
class ClipboardGuard {
public:
    explicit ClipboardGuard(HWND newOwner) : open_(OpenClipboard(newOwner) != FALSE) {}
    ~ClipboardGuard() {
        if (open_) CloseClipboard();
    }
    ClipboardGuard(const ClipboardGuard&) = delete;
    ClipboardGuard& operator=(const ClipboardGuard&) = delete;
    bool IsOpen() const { return open_; }
    explicit operator bool() const { return open_; }

private:
    bool open_;
};

} // namespace vb
