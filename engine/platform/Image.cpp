// ge::Image: process-wide image settings.
#include "platform/Image.h"

namespace ge {

namespace {
bool imagePVRHavePremultipliedAlpha = false;
} // namespace

void Image::setPVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied) {
    imagePVRHavePremultipliedAlpha = haveAlphaPremultiplied;
}

bool Image::getPVRImagesHavePremultipliedAlpha() { return imagePVRHavePremultipliedAlpha; }

} // namespace ge
