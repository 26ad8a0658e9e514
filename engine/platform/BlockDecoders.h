// Software decoders for the S3TC (DXT1/3/5) and ATITC block formats, for devices that cannot
// sample them: one mipmap level into RGBA8888 pixels (bytes R, G, B, A). Pure functions over the
// caller's buffers; any thread.
#pragma once

#include <cstdint>

namespace ge {

enum class BlockDecodeMode : int {
    COLOR_ONLY = 1,          // DXT1; ATC RGB
    EXPLICIT_ALPHA = 3,      // DXT3; ATC explicit alpha
    INTERPOLATED_ALPHA = 5,  // DXT5; ATC interpolated alpha
};

// Bytes of encoded input for a level: whole 4 x 4 blocks, partial ones rounded up.
int64_t blockDecodeInputSize(int width, int height, BlockDecodeMode mode);

// The encoded input must hold blockDecodeInputSize bytes and the output width x height x 4.
// Blocks at the right and bottom edges that reach past the image are decoded and clipped. Any
// mode other than the three above, or a size below 1, decodes nothing.
void s3tcDecode(const uint8_t* encoded, uint8_t* decoded, int width, int height, BlockDecodeMode mode);
void atitcDecode(const uint8_t* encoded, uint8_t* decoded, int width, int height, BlockDecodeMode mode);

} // namespace ge
