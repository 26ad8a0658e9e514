// Software decoder for PVRTC version 1 at 2 and 4 bits per pixel (PVR files) into RGBA8888
// pixels (bytes R, G, B, A). A pure function over the caller's buffers; any thread.
#pragma once

#include <cstdint>

namespace ge {

// Encoded bytes of a level: 4 x 4 (8 x 4 in two-bit mode) blocks of 8 bytes, at least 2 x 2.
int64_t pvrtcEncodedDataSize(int width, int height, bool twoBitMode);

// Decodes width x height pixels into the output (width x height x 4 bytes) from
// pvrtcEncodedDataSize bytes of input. Width and height must be powers of two (block addresses
// wrap); other sizes decode nothing. Returns (width x height) / 2.
int pvrtcDecompress(const uint8_t* encoded, int width, int height, uint8_t* decoded, bool twoBitMode);

} // namespace ge
