#pragma once
// What every room of the X11 backend shares: replies freed by RAII, the atoms it interns, and the
// conversions to the protocol's 16-bit coordinates and sequences.
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace vb::x11 {

// Frees what an XCB call returned.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using XcbPtr = std::unique_ptr<T, FreeDeleter>;

enum Atom : std::size_t {
    WM_PROTOCOLS,
    WM_DELETE_WINDOW,
    NET_WM_PING,
    NET_WM_NAME,
    UTF8_STRING,
    NET_WM_PID,
    NET_WM_WINDOW_TYPE,
    NET_WM_WINDOW_TYPE_NORMAL,
    NET_WM_WINDOW_TYPE_DIALOG,
    NET_WM_WINDOW_TYPE_POPUP_MENU,
    NET_WM_WINDOW_TYPE_DROPDOWN_MENU,
    NET_WM_WINDOW_TYPE_TOOLTIP,
    NET_WM_WINDOW_OPACITY,
    NET_WM_CM_S,
    MOTIF_WM_HINTS,
    NET_ACTIVE_WINDOW,
    NET_SUPPORTING_WM_CHECK,
    NET_WORKAREA,
    NET_SUPPORTED,
    NET_FRAME_EXTENTS,
    NET_REQUEST_FRAME_EXTENTS,
    NET_WM_ICON,
    kAtomCount
};

inline constexpr std::array<const char*, kAtomCount> kAtomNames = {
    "WM_PROTOCOLS",
    "WM_DELETE_WINDOW",
    "_NET_WM_PING",
    "_NET_WM_NAME",
    "UTF8_STRING",
    "_NET_WM_PID",
    "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_NORMAL",
    "_NET_WM_WINDOW_TYPE_DIALOG",
    "_NET_WM_WINDOW_TYPE_POPUP_MENU",
    "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU",
    "_NET_WM_WINDOW_TYPE_TOOLTIP",
    "_NET_WM_WINDOW_OPACITY",
    nullptr,  // _NET_WM_CM_Sn, named after the screen
    "_MOTIF_WM_HINTS",
    "_NET_ACTIVE_WINDOW",
    "_NET_SUPPORTING_WM_CHECK",
    "_NET_WORKAREA",
    "_NET_SUPPORTED",
    "_NET_FRAME_EXTENTS",
    "_NET_REQUEST_FRAME_EXTENTS",
    "_NET_WM_ICON",
};

// The X coordinate types are 16 bits wide.
inline std::int16_t ToCoord(std::int32_t v) { return static_cast<std::int16_t>(std::clamp<std::int32_t>(v, -32768, 32767)); }
inline std::uint16_t ToSide(std::int32_t v) { return static_cast<std::uint16_t>(std::clamp<std::int32_t>(v, 1, 32767)); }

// Whether sequence a (16 bits, from an event) comes before the full sequence b.
inline bool SequenceBefore(std::uint16_t a, unsigned int b) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(a - static_cast<std::uint16_t>(b))) < 0;
}

} // namespace vb::x11
