// host::Image: an RGBA picture with its origin at the top left (captured frames). Any thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace host {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes, rows from the top

    bool empty() const { return width <= 0 || height <= 0; }
    // {0,0,0,0} outside the picture.
    std::array<uint8_t, 4> pixel(int x, int y) const;
    // Reverses the row order (GL reads rows from the bottom).
    void flipVertically();
    // Writes a PNG; false (with a log line) when the file cannot be written.
    bool writePng(const std::string& path) const;
};

} // namespace host
