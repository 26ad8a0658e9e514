// An image filled directly in any render format, with one or more levels, for texture tests.
#pragma once

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/Image.h"

namespace gltest {

class TestImage : public ge::Image {
public:
    // Levels are copied into one buffer, as a container format's levels are.
    void fill(ge::PixelFormat format, int w, int h, const std::vector<std::vector<unsigned char>>& levels,
              bool premultipliedAlpha) {
        freeStorage();
        size_t total = 0;
        for (const auto& level : levels) total += level.size();
        data = static_cast<unsigned char*>(std::malloc(total ? total : 1));
        size_t offset = 0;
        numberOfMipmaps = static_cast<int>(levels.size());
        for (size_t i = 0; i < levels.size(); ++i) {
            if (!levels[i].empty()) std::memcpy(data + offset, levels[i].data(), levels[i].size());
            mipmaps[i].address = data + offset;
            mipmaps[i].len = static_cast<int>(levels[i].size());
            offset += levels[i].size();
        }
        dataLen = static_cast<ssize_t>(total);
        width = w;
        height = h;
        renderFormat = format;
        premultiplied = premultipliedAlpha;
    }
};

} // namespace gltest
