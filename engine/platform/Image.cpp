// ge::Image: decoding and the process-wide image settings. Main thread only.
#include "platform/Image.h"

#include <png.h>

#include <cstring>

#include "base/Log.h"

namespace ge {

namespace {
bool imagePVRHavePremultipliedAlpha = false;
constexpr unsigned char kImagePngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Refuses images whose pixels alone would pass 256 MB: outside files must not exhaust memory.
constexpr size_t kImageMaxPixels = 64u * 1024u * 1024u;
} // namespace

void Image::setPVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied) {
    imagePVRHavePremultipliedAlpha = haveAlphaPremultiplied;
}

bool Image::getPVRImagesHavePremultipliedAlpha() { return imagePVRHavePremultipliedAlpha; }

bool Image::initWithImageData(const unsigned char* data, size_t length) {
    if (!data || length < sizeof(kImagePngSignature) ||
        std::memcmp(data, kImagePngSignature, sizeof(kImagePngSignature)) != 0) {
        log("Image: unsupported image data (%zu bytes)", length);
        return false;
    }
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, length)) {
        log("Image: cannot read the PNG data: %s", image.message);
        return false;
    }
    if (static_cast<size_t>(image.width) * image.height > kImageMaxPixels) {
        log("Image: PNG of %u x %u is too large", image.width, image.height);
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> out(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.data(), 0, nullptr)) {
        log("Image: cannot decode the PNG data: %s", image.message);
        png_image_free(&image);
        return false;
    }
    pixels.swap(out);
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return true;
}

} // namespace ge
