#pragma once
// Little-endian integers appended to a byte buffer, as the stored picture and image-list formats
// write them.
#include <cstdint>
#include <vector>

namespace vb {

inline void PutLE16(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

inline void PutLE32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    PutLE16(out, value & 0xFFFFu);
    PutLE16(out, value >> 16);
}

} // namespace vb
