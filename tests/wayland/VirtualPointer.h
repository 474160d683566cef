#pragma once
// A pointer from outside the program, as a mouse would be: a client of its own on the session's
// compositor that makes a virtual pointer (zwlr_virtual_pointer_v1, which sway offers) on its
// seat, so that the seat gains a pointer, and moves, clicks and scrolls it in output coordinates.
// Each call waits until the compositor has handled it.
#include "platform/graphics/Geometry.h"

#include <memory>

namespace vb::test {

class VirtualPointer {
public:
    // Raises std::runtime_error when the compositor cannot be reached or offers no virtual
    // pointers. outputSize is the output's size in the compositor's units.
    explicit VirtualPointer(TSize outputSize = {1024, 768});
    ~VirtualPointer();
    VirtualPointer(const VirtualPointer&) = delete;
    VirtualPointer& operator=(const VirtualPointer&) = delete;

    void MoveTo(TPoint at);
    // BTN_LEFT, BTN_RIGHT, ... (linux/input-event-codes.h)
    void Press(unsigned button);
    void Release(unsigned button);
    void Click(TPoint at, unsigned button);
    // Notches of a wheel: positive turns it towards the user (the content moves up).
    void Wheel(int notches);

    struct Connection;

private:
    std::unique_ptr<Connection> c_;
};

} // namespace vb::test
