// ge::Texture2D: process-wide texture settings and textures made from images. Main thread only.
#include "renderer/Texture2D.h"

#include "platform/Image.h"

namespace ge {

namespace {
Texture2D::PixelFormat texture2DDefaultAlphaPixelFormat = Texture2D::PixelFormat::AUTO;
} // namespace

void Texture2D::setDefaultAlphaPixelFormat(PixelFormat format) { texture2DDefaultAlphaPixelFormat = format; }

Texture2D::PixelFormat Texture2D::getDefaultAlphaPixelFormat() { return texture2DDefaultAlphaPixelFormat; }

bool Texture2D::initWithImage(Image* image) {
    if (!image || image->getWidth() <= 0 || image->getHeight() <= 0) return false;
    pixelsWide = image->getWidth();
    pixelsHigh = image->getHeight();
    pixelFormat = texture2DDefaultAlphaPixelFormat == PixelFormat::AUTO ? PixelFormat::RGBA8888
                                                                          : texture2DDefaultAlphaPixelFormat;
    return true;
}

unsigned int Texture2D::getBitsPerPixel() const {
    switch (pixelFormat) {
    case PixelFormat::RGBA8888:
    case PixelFormat::BGRA8888: return 32;
    case PixelFormat::RGB888: return 24;
    case PixelFormat::RGB565:
    case PixelFormat::AI88:
    case PixelFormat::RGBA4444:
    case PixelFormat::RGB5A1: return 16;
    case PixelFormat::A8:
    case PixelFormat::I8: return 8;
    default: return 0;
    }
}

} // namespace ge
