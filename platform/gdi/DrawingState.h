#pragma once
// DrawingState: the drawing handles of one desktop and the caches that hold drawing objects.
//
// Every handle of the drawing API (Gdi.h) lives in the handle table of the current drawing
// state, and so do the shared pattern bitmaps (AllocPatternBitmap). A desktop makes its drawing
// state when it is made and frees it after its windows and its parts, so that the windows' DCs
// and the parts' handles go first and nothing made on one desktop is seen by the next. Programs
// and tests that draw without windows (into bitmaps) make a drawing state of their own. A state
// is current from its construction to its destruction; the one made last is current, and the
// one before comes back when it goes.
//
// While no drawing state exists, every call of the drawing API fails as it does for an unknown
// handle (0, FALSE, ERROR or CLR_INVALID) and makes nothing; a canvas that cannot make its DC
// raises EInvalidOperation, and AllocPatternBitmap raises EInvalidGraphicOperation. Objects that
// outlive their drawing state (a bitmap kept across desktops, a handle deleted during static
// destruction) hold handles no table knows: every call with them fails harmlessly.
//
// Handle values are never given twice in a process: a handle of one drawing state is unknown to
// every other, even where its slot in the table is used again, so a stale handle can neither
// draw with nor delete another state's object.
#include "platform/gdi/Gdi.h"
#include "platform/gdi/SystemLook.h"

#include <memory>

namespace vb {

namespace gdi {
struct DrawingData;
}

class DrawingState {
public:
    // Makes an empty table (stock objects only) and makes it current.
    DrawingState();
    // Frees the pattern bitmaps and every object left, and makes the state before current again.
    ~DrawingState();
    DrawingState(const DrawingState&) = delete;
    DrawingState& operator=(const DrawingState&) = delete;

    // The current drawing state, or nil.
    static DrawingState* Current();

    // The look of this state (SystemLook.h); classic until set.
    const SystemLook& Look() const;
    void SetLook(const SystemLook& look);

    // Live objects of this state, by kind (stock objects not included).
    GdiCounts Counts() const;

    gdi::DrawingData& Data() { return *data_; }

private:
    std::unique_ptr<gdi::DrawingData> data_;
    DrawingState* previous_ = nullptr;
};

} // namespace vb
