// TGA reader: uncompressed true-colour (type 2) and grey (type 3) and run-length true-colour
// (type 10) images into a record whose rows end up bottom row first. No shared state: any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ge {

enum TgaStatus : int {
    TGA_OK = 0,
    TGA_ERROR_READING_FILE = 2,     // pixel data shorter than the header announces
    TGA_ERROR_INDEXED_COLOR = 3,    // colour-mapped images are not read
    TGA_ERROR_MEMORY = 4,           // no header, no memory, or a size past the cap
    TGA_ERROR_UNSUPPORTED_TYPE = 5, // any other image type or pixel depth
};

struct TgaImage {
    int status = TGA_OK;
    uint8_t type = 0;
    uint8_t pixelDepth = 0;
    int16_t width = 0;
    int16_t height = 0;
    unsigned char* pixels = nullptr;  // malloc; width x height x (pixelDepth / 8) bytes
    int topDown = 0;
};

// Null only for null bytes; otherwise a record (free it with tgaFreeImage) whose status tells.
TgaImage* tgaLoadBuffer(const unsigned char* buffer, size_t length);
// Null for an empty or unreadable file.
TgaImage* tgaLoadFile(const std::string& path);
// Type, sizes, depth and the top-down flag; false when the data ends before a field it needs.
bool tgaReadHeader(const unsigned char* buffer, size_t length, TgaImage* info);
// Uncompressed pixels after the ID field and any colour map; false when the data is short.
bool tgaReadImageData(const unsigned char* buffer, size_t length, TgaImage* info);
// Reverses the rows in place and clears the top-down flag; nothing when memory runs out.
void tgaFlipRows(TgaImage* info);
// Frees the pixels and the record; nothing for null.
void tgaFreeImage(TgaImage* info);

} // namespace ge
