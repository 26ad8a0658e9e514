// ge::Image: a decoded image (8-bit RGBA rows, top row first) and the process-wide flag telling
// whether PVR version 2 files hold premultiplied colours. PNG decoding for now; the other
// formats and saving come with the image subsystem. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/Ref.h"

namespace ge {

class Image : public Ref {
public:
    // False until set: PVR version 2 files hold straight colours.
    static void setPVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied);
    static bool getPVRImagesHavePremultipliedAlpha();

    Image() = default;
    ~Image() override = default;

    // Decodes the bytes; false (with a log line) when they are no image this build reads.
    bool initWithImageData(const unsigned char* data, size_t length);

    const unsigned char* getData() const { return pixels.data(); }
    size_t getDataLen() const { return pixels.size(); }
    int getWidth() const { return width; }
    int getHeight() const { return height; }
    int getBitPerPixel() const { return 32; }
    bool hasAlpha() const { return true; }

private:
    std::vector<unsigned char> pixels;
    int width = 0;
    int height = 0;
};

} // namespace ge
