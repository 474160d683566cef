#pragma once
// Sending, posting and taking messages, and timers on the desktop's clock.
#include "platform/windows/Messages.h"

#include <functional>

namespace vb {

// ---- Messages --------------------------------------------------------------------------------

// Calls the window procedure now and returns its result; 0 for a dead window.
LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Queues a message; hwnd 0 queues a message for the application itself. FALSE for a dead window.
BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);

constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;
constexpr UINT PM_NOYIELD = 0x0002;

// Takes the next message: posted messages first, then input, WM_QUIT, WM_PAINT and WM_TIMER, as
// the classic queue orders them. A filter window (0: any) and message range (0, 0: any) apply.
BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
// Waits for the next message. Returns FALSE for WM_QUIT. When nothing can arrive any more (a
// headless desktop with an empty queue and no timers) it returns FALSE as if WM_QUIT had been
// posted, so a message loop ends instead of hanging; -1 without a desktop.
BOOL GetMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);
// Waits until a message is waiting (the clock runs to the next timer when nothing else can come).
// FALSE when nothing can arrive any more (as for GetMessageA) and without a desktop.
BOOL WaitMessage();
// Adds WM_CHAR (WM_SYSCHAR with Alt) for a key that makes a character.
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageA(const MSG* msg);

// ---- Timers (on the desktop's clock) ---------------------------------------------------------

using TIMERPROC = std::function<void(HWND, UINT, UINT_PTR, DWORD)>;
// Returns the timer's id (for hwnd 0 a new one), 0 on failure. Intervals below 10 ms become 10.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc = {});
BOOL KillTimer(HWND hwnd, UINT_PTR id);
// The desktop's clock in milliseconds.
DWORD GetTickCount();
DWORD GetMessageTime();
DWORD GetMessagePos();
// Two presses of a button on one window within this time, and within SM_CXDOUBLECLK x
// SM_CYDOUBLECLK pixels, make a double-click for windows with CS_DBLCLKS.
UINT GetDoubleClickTime();

} // namespace vb
