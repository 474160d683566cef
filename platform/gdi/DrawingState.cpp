// The drawing state: making its table current, and freeing what it holds in order.
#include "platform/gdi/DrawingState.h"

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/private/GdiTable.h"

#include <algorithm>
#include <cmath>

namespace vb {

namespace {

// The current drawing state; its table is gdi::g_currentTable.
DrawingState* g_current = nullptr;

void makeCurrent(DrawingState* state) {
    g_current = state;
    gdi::g_currentTable = state ? &state->Data().table : nullptr;
    // System colours resolve through the current state's scheme.
    SetCurrentSystemColors(state ? &state->Data().table.Look().Colors : nullptr);
}

} // namespace

DrawingState::DrawingState() : data_(std::make_unique<gdi::DrawingData>()), previous_(g_current) {
    makeCurrent(this);
}

DrawingState::~DrawingState() {
    // The pattern bitmaps delete their handles from this table, so it must be the one reached
    // even when a later state is current.
    DrawingState* const current = g_current;
    makeCurrent(this);
    data_->patterns.clear();
    if (current == this) {
        makeCurrent(previous_);
    } else {
        // Destroyed out of turn: the later state keeps being current and takes our predecessor.
        makeCurrent(current);
        for (DrawingState* s = current; s; s = s->previous_)
            if (s->previous_ == this) {
                s->previous_ = previous_;
                break;
            }
    }
    data_.reset();
}

DrawingState* DrawingState::Current() { return g_current; }

GdiCounts DrawingState::Counts() const { return data_->table.Counts(); }

int SystemFontHeight(const SystemFont& font) {
    const int ppi = gdi::Table().ScreenPixelsPerInch();
    return -std::max(1, static_cast<int>(std::lround(font.Points * ppi / 72.0)));
}

const SystemLook& GetSystemLook() {
    static const SystemLook classic;
    return g_current ? g_current->Data().table.Look() : classic;
}

const SystemLook& DrawingState::Look() const { return data_->table.Look(); }

void DrawingState::SetLook(const SystemLook& look) {
    data_->table.SetLook(look);
    // The table keeps its scheme in place, but objects that resolved a system colour must see
    // a new generation; a state that is not current is installed when it becomes current.
    if (g_current == this) SetCurrentSystemColors(&data_->table.Look().Colors);
}

BOOL SetSystemLook(const SystemLook& look) {
    if (!g_current) return FALSE;
    g_current->SetLook(look);
    return TRUE;
}

} // namespace vb
