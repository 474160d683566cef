#pragma once
// Little-endian integers appended to a byte buffer, as the stored picture and image-list formats
// write them.
#include <cstdint>
#include <vector>

namespace vb {

inline void PutLE16(std::vector<std::uint8_t>& Out, std::uint32_t Value) {
    Out.push_back(static_cast<std::uint8_t>(Value));
    Out.push_back(static_cast<std::uint8_t>(Value >> 8));
}

inline void PutLE32(std::vector<std::uint8_t>& Out, std::uint32_t Value) {
    PutLE16(Out, Value & 0xFFFFu);
    PutLE16(Out, Value >> 16);
}

} // namespace vb
