// ge::Texture2D: process-wide texture settings.
#include "renderer/Texture2D.h"

namespace ge {

namespace {
Texture2D::PixelFormat texture2DDefaultAlphaPixelFormat = Texture2D::PixelFormat::AUTO;
} // namespace

void Texture2D::setDefaultAlphaPixelFormat(PixelFormat format) { texture2DDefaultAlphaPixelFormat = format; }

Texture2D::PixelFormat Texture2D::getDefaultAlphaPixelFormat() { return texture2DDefaultAlphaPixelFormat; }

} // namespace ge
