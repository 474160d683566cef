#pragma once
// What the clipboard tests on real servers (X11 and Wayland) share: files read whole, and large
// texts of many lines.
#include <cstddef>
#include <fstream>
#include <sstream>
#include <string>

namespace vb::test {

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// Text of many lines, larger than one request of the X protocol or one pipe's buffer.
inline std::string LargeText(std::size_t bytes) {
    std::string text;
    for (int line = 0; text.size() < bytes; ++line) text += "line " + std::to_string(line) + " of a large text, ÄÖÜ\n";
    return text;
}

} // namespace vb::test
