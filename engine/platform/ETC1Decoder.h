// Software decoder for ETC1 blocks (PKM files and PVR version 3 files) into RGB888 or RGB565
// pixels, and the PKM header functions. Pure functions over the caller's buffers; any thread.
#pragma once

#include <cstdint>

namespace ge {

constexpr int kETC1PkmHeaderSize = 16;

// Encoded input: the size rounded up to whole 4 x 4 blocks of 8 bytes, in rows from the top.
int64_t etc1EncodedDataSize(int width, int height);

// Writes width x height pixels, row r at r x stride bytes. 0 on success, -1 for bytes per pixel
// other than 2 or 3, a negative size or a stride too small for a row (nothing written then).
int etc1DecodeImage(const uint8_t* encoded, uint8_t* decoded, int width, int height, int bytesPerPixel,
                    int stride);

// The header must hold kETC1PkmHeaderSize bytes.
bool etc1PkmIsValid(const uint8_t* header);
int etc1PkmGetWidth(const uint8_t* header);
int etc1PkmGetHeight(const uint8_t* header);

} // namespace ge
