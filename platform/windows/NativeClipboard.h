#pragma once
// NativeClipboard: the clipboard of the system the desktop's windows show on (the X selections, a
// Wayland compositor's data devices), as the desktop's clipboard (Clipboard.h) uses it to trade
// text with other programs. A backend without one (the headless backend) gives none
// (Backend::Clipboard), and the clipboard then lives in the desktop alone.
//
// Two selections: the clipboard proper, and the primary selection (the text last selected, which
// a middle click pastes) where the system has one.
//
// Errors: calls never raise and never wait longer than they are told. A native side that cannot be
// reached, an owner that went away or did not answer in time give no text; Problem() then says what
// happened, for the desktop's one line of diagnostics.
#include <functional>
#include <optional>
#include <string>

namespace vb {

enum class Selection { Clipboard, Primary };

class NativeClipboard {
public:
    virtual ~NativeClipboard() = default;

    // Offers text (UTF-8) in the selection to other programs from now on, until another program
    // takes the selection or Release; false when the native side refused (the primary selection on
    // a system without one, no input yet to take it with).
    virtual bool Offer(Selection selection, const std::string& utf8) = 0;
    // Stops offering the selection (nothing when this program does not offer it).
    virtual void Release(Selection selection) = 0;
    // Whether this program offers the selection now.
    virtual bool Offers(Selection selection) const = 0;
    // Whether another program offers text in the selection, asking for at most timeoutMs.
    virtual bool HasText(Selection selection, int timeoutMs) = 0;
    // The text another program offers, waiting at most timeoutMs for each part to come; nothing
    // when no program offers text, the owner went away or did not answer in time.
    virtual std::optional<std::string> ReadText(Selection selection, int timeoutMs) = 0;
    // Takes the native side's notices that have come already (another program took a selection),
    // without waiting, so that what Offers says is as fresh as can be.
    virtual void TakeNotices() {}
    // Hands what this program offers to a clipboard manager that keeps it after the program ends,
    // waiting at most timeoutMs; false when none runs or it did not take it.
    virtual bool SaveForLater(int timeoutMs) {
        (void)timeoutMs;
        return false;
    }
    // Why the last read gave nothing although an owner was there (empty when it went well).
    const std::string& Problem() const { return problem_; }

    // Told when the selection changed hands on the native side: another program took it (lost is
    // true when it was ours) or offers new content. Set by the desktop's clipboard.
    std::function<void(Selection selection, bool lost)> Changed;

protected:
    std::string problem_;
};

} // namespace vb
