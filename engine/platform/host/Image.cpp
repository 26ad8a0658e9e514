// Captured pictures and their PNG files.
#include "platform/host/Image.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/Log.h"

namespace host {

// Reads, mirrors and saves an RGBA picture kept as one tightly packed byte vector, four bytes per
// pixel. The size fields and the vector are independent public members, so each method compares
// them before it touches the bytes and gives up when the vector is too short. Saving encodes into
// a temporary file next to the target and renames it at the end, so a failed encode leaves an
// earlier file at that path as it was.
std::array<uint8_t, 4> Image::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    if (i + 3 >= rgba.size()) return {0, 0, 0, 0};
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

void Image::flipVertically() {
    const size_t row = static_cast<size_t>(width) * 4;
    if (row == 0 || rgba.size() < row * static_cast<size_t>(height)) return;
    std::vector<uint8_t> tmp(row);
    // The middle row of an odd height stays put: with 5 rows the swaps are 0 with 4 and 1 with 3,
    // and row 2 is untouched.
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        uint8_t* a = rgba.data() + row * static_cast<size_t>(top);
        uint8_t* b = rgba.data() + row * static_cast<size_t>(bottom);
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
}

bool Image::writePng(const std::string& path) const {
    if (empty() || rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        ge::logWarning("host: no picture to write to %s", path.c_str());
        return false;
    }
    const std::string tmp = path + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) {
        ge::logWarning("host: cannot write %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports an error by jumping back to the setjmp below, which then returns non-zero and
    // clears the flag; volatile keeps its value dependable across that jump.
    volatile bool ok = png && info;
    if (ok && setjmp(png_jmpbuf(png))) ok = false;
    else if (ok) {
        png_init_io(png, f);
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                     PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < height; ++y)
            png_write_row(png, rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 4);
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    // The stream's error state or errno of the close or rename is the cause; keep the first.
    int cause = ok && std::ferror(f) ? (errno ? errno : EIO) : 0;
    // Buffered bytes may reach the disk only here, so a full disk can first show up as a failed
    // close. That has to be known before the rename.
    if (std::fclose(f) != 0 && cause == 0) cause = errno;
    if (cause != 0) ok = false;
    if (ok && std::rename(tmp.c_str(), path.c_str()) != 0) {
        cause = errno;
        ok = false;
    }
    if (!ok) {
        std::remove(tmp.c_str());
        if (cause != 0) {
            ge::logWarning("host: cannot write %s: %s", path.c_str(), std::strerror(cause));
        } else {
            ge::logWarning("host: cannot write %s: the image could not be encoded", path.c_str());
        }
    }
    return ok;
}

} // namespace host
