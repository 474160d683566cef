#pragma once
// PumpWatch: a source of input besides the backend (a D-Bus connection, a pipe) that the desktop's
// pump waits on together with native input and the timers.
//
// The desktop owns its watches (Desktop::AddWatch) and frees them with itself, after its parts. A
// waiting pump (GetMessageA, WaitMessage) asks each watch for its descriptor, the poll events it
// wants and how long it may wait, waits on all of them and the backend at once, and then lets the
// watches that are ready work (Dispatch). A stepping pump (PumpOnce, ProcessMessages) looks at the
// watches without waiting once its queue is empty, so tests that step the pump serve them too;
// a watch may let it poll its descriptor only once in an interval while it brings nothing
// (StepPollIntervalMs), so a program that steps the pump in a loop pays no system call per step.
// The headless backend never blocks on a descriptor: its clock is virtual.
//
// Errors: a watch's Dispatch may raise; the exception reaches the caller of the pump like one from
// a window procedure. A watch whose descriptor is negative is skipped.
#include <memory>

namespace vb {

class PumpWatch {
public:
    virtual ~PumpWatch() = default;
    // The descriptor to wait on, or -1 for none now.
    virtual int Descriptor() const = 0;
    // The poll(2) events wanted now (POLLIN, POLLOUT).
    virtual short Events() const;
    // Milliseconds until the watch wants to work whatever the descriptor says: -1 for no limit,
    // 0 when it has work already (data read ahead into a buffer).
    virtual int TimeoutMs() const { return -1; }
    // How often a stepping pump polls the descriptor while it brings nothing: 0 at every step.
    // A waiting pump always waits on it, and work already there (TimeoutMs 0) is done at once.
    virtual int StepPollIntervalMs() const { return 0; }
    // Does the work that is ready; called after a wait when the descriptor is ready or the time
    // of TimeoutMs is up. It must not block.
    virtual void Dispatch() = 0;
    // Whether the work Dispatch just did may have posted messages or changed windows, so the
    // pump looks at its queue again; a watch whose work only went out (events written to
    // another process) says false.
    virtual bool Posted() const { return true; }
};

} // namespace vb
