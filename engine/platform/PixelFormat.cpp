// The pixel-format table.
#include "platform/PixelFormat.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

namespace ge {

namespace {

// Fills the format and type columns of the compressed rows, since a compressed upload in GL takes
// an internal format and a byte length but no pixel format or type.
constexpr uint32_t kPixelFormatNoGLEnum = 0xFFFFFFFFu;

} // namespace

// The table is a function-local static, so it is built on the first call, even when several
// threads make that call at once, and the returned reference stays valid afterwards. NONE, AUTO
// and the ETC, DXT and ATC formats have no row, so a lookup must be ready to find nothing.
const PixelFormatInfoMap& pixelFormatInfoMap() {
    static const PixelFormatInfoMap table = {
        {PixelFormat::BGRA8888, {GL_BGRA_EXT, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 32, false, true}},
        {PixelFormat::RGBA8888, {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 32, false, true}},
        {PixelFormat::RGBA4444, {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 16, false, true}},
        {PixelFormat::RGB5A1, {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 16, false, true}},
        {PixelFormat::RGB565, {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 16, false, false}},
        {PixelFormat::RGB888, {GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, 24, false, false}},
        {PixelFormat::A8, {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 8, false, false}},
        {PixelFormat::I8, {GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, 8, false, false}},
        {PixelFormat::AI88, {GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 16, false, true}},
        {PixelFormat::PVRTC2,
         {GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, kPixelFormatNoGLEnum, kPixelFormatNoGLEnum, 2, true, false}},
        {PixelFormat::PVRTC2A,
         {GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, kPixelFormatNoGLEnum, kPixelFormatNoGLEnum, 2, true, true}},
        {PixelFormat::PVRTC4,
         {GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, kPixelFormatNoGLEnum, kPixelFormatNoGLEnum, 4, true, false}},
        {PixelFormat::PVRTC4A,
         {GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, kPixelFormatNoGLEnum, kPixelFormatNoGLEnum, 4, true, true}},
    };
    return table;
}

} // namespace ge
