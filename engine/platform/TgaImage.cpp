// TGA reader. Any thread.
#include "platform/TgaImage.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "base/FileUtils.h"
#include "platform/Image.h"

namespace ge {

namespace {

// Turns TGA bytes into a pixel record: the header is read, type, depth and size are checked, a
// buffer is allocated and filled raw or by run-length decoding, and rows stored top first are
// flipped last. Pixels of three or four bytes come out with red and blue exchanged from their
// stored order. The pixel readers take their sizes from the record and write into its buffer, so
// the header and the allocation must come before them. Once the record exists, a failure is told
// by its status and the caller still has to free it.
constexpr size_t kTgaHeaderSize = 18;

// Low byte first: the bytes 0x80 0x02 give 128 + 2 * 256 = 640.
uint16_t tgaRead16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Where the pixels start: after the header, the ID field and a colour map when one is present.
size_t tgaPixelDataOffset(const unsigned char* buffer, size_t length) {
    // Without a full header the answer lies past the end of the buffer, so the bounds tests of
    // both pixel readers fail.
    if (length < kTgaHeaderSize) return kTgaHeaderSize;
    size_t offset = kTgaHeaderSize + buffer[0];
    // A true-colour file may carry a colour map too, and it has to be skipped. Entry bits round up
    // to whole bytes: 256 entries of 15 bits take 256 * 2 = 512 bytes.
    if (buffer[1] == 1) {
        const size_t entries = tgaRead16(buffer + 5);
        const size_t entryBytes = (static_cast<size_t>(buffer[7]) + 7) / 8;
        offset += entries * entryBytes;
    }
    return offset;
}

size_t tgaImageBytes(const TgaImage* info) {
    return static_cast<size_t>(info->pixelDepth / 8) * static_cast<size_t>(info->width) *
           static_cast<size_t>(info->height);
}

void tgaSwapRedBlue(unsigned char* pixel) {
    const unsigned char t = pixel[0];
    pixel[0] = pixel[2];
    pixel[2] = t;
}

// Run-length pixels; false when the stream ends before every pixel is written.
bool tgaLoadRLEImageData(const unsigned char* buffer, size_t length, TgaImage* info) {
    const size_t pixelSize = info->pixelDepth / 8;
    const size_t total = static_cast<size_t>(info->width) * static_cast<size_t>(info->height);
    size_t step = tgaPixelDataOffset(buffer, length);
    unsigned char pixel[4] = {0, 0, 0, 0};
    unsigned int repeats = 0;
    bool runPacket = false;
    // Counts pixels, not packets: a packet may cross from one row to the next, and one that
    // reaches past the last pixel is cut off there.
    for (size_t i = 0; i < total; i++) {
        unsigned char* out = info->pixels + i * pixelSize;
        // repeats holds the pixels the packet still owes after its first. Header 0x82 reads one
        // pixel and copies it twice more, three in all; header 0x02 reads three separate pixels.
        if (repeats > 0) {
            repeats--;
            if (runPacket) {
                std::memcpy(out, pixel, pixelSize);
                continue;
            }
        } else {
            if (step >= length) return false;
            const unsigned char header = buffer[step++];
            runPacket = (header & 0x80) != 0;
            repeats = header & 0x7F;
        }
        // Reached for the first pixel of either packet kind and for every later pixel of a raw
        // one. Testing step first keeps the subtraction from wrapping.
        if (step > length || length - step < pixelSize) return false;
        std::memcpy(pixel, buffer + step, pixelSize);
        step += pixelSize;
        // Exchanged in the kept pixel, before it is written, so the copies of a run need no
        // exchange of their own.
        if (pixelSize >= 3) tgaSwapRedBlue(pixel);
        std::memcpy(out, pixel, pixelSize);
    }
    return true;
}

} // namespace

bool tgaReadHeader(const unsigned char* buffer, size_t length, TgaImage* info) {
    // Fields are stored as far as the data reaches, so a false return can leave the type or the
    // sizes already set.
    if (!buffer || !info || length < 3) return false;
    info->type = buffer[2];
    if (length < 17) return false;
    // Sizes of 32768 and more turn negative, 40000 into -25536 for example, and tgaLoadBuffer then
    // refuses them.
    info->width = static_cast<int16_t>(tgaRead16(buffer + 12));
    info->height = static_cast<int16_t>(tgaRead16(buffer + 14));
    info->pixelDepth = buffer[16];
    if (length < kTgaHeaderSize) return false;
    info->topDown = (buffer[17] & 0x20) ? 1 : 0;
    return true;
}

bool tgaReadImageData(const unsigned char* buffer, size_t length, TgaImage* info) {
    if (!buffer || !info || !info->pixels) return false;
    const size_t size = tgaImageBytes(info);
    const size_t offset = tgaPixelDataOffset(buffer, length);
    // The offset is tested first, as length - offset would wrap round for an offset past the end.
    if (offset > length || length - offset < size) return false;
    std::memcpy(info->pixels, buffer + offset, size);
    if (info->pixelDepth >= 24) {
        const size_t pixelSize = info->pixelDepth / 8;
        for (size_t i = 0; i + pixelSize <= size; i += pixelSize) tgaSwapRedBlue(info->pixels + i);
    }
    return true;
}

void tgaFlipRows(TgaImage* info) {
    if (!info || !info->pixels || info->width <= 0 || info->height <= 0) return;
    const size_t rowBytes = static_cast<size_t>(info->pixelDepth / 8) * static_cast<size_t>(info->width);
    unsigned char* row = static_cast<unsigned char*>(std::malloc(rowBytes > 0 ? rowBytes : 1));
    if (!row) return;
    // Rows trade places from both ends towards the middle: with 5 rows k takes 0 and 1, and row 2
    // stays where it is.
    for (int k = 0; k < info->height / 2; k++) {
        unsigned char* a = info->pixels + static_cast<size_t>(k) * rowBytes;
        unsigned char* b = info->pixels + static_cast<size_t>(info->height - 1 - k) * rowBytes;
        std::memcpy(row, a, rowBytes);
        std::memcpy(a, b, rowBytes);
        std::memcpy(b, row, rowBytes);
    }
    std::free(row);
    info->topDown = 0;
}

TgaImage* tgaLoadBuffer(const unsigned char* buffer, size_t length) {
    if (!buffer) return nullptr;
    TgaImage* info = new (std::nothrow) TgaImage();
    if (!info) return nullptr;
    if (!tgaReadHeader(buffer, length, info)) {
        info->status = TGA_ERROR_MEMORY;
        return info;
    }
    if (info->type == 1) {
        info->status = TGA_ERROR_INDEXED_COLOR;
        return info;
    }
    if (info->type != 2 && info->type != 3 && info->type != 10) {
        info->status = TGA_ERROR_UNSUPPORTED_TYPE;
        return info;
    }
    // The run-length path works in whole pixels of at most four bytes.
    if (info->pixelDepth < 8 || info->pixelDepth > 32) {
        info->status = TGA_ERROR_UNSUPPORTED_TYPE;
        return info;
    }
    // Sizes are signed 16-bit: computed in 64 bits and capped before allocating.
    const int64_t bytes = int64_t(info->pixelDepth / 8) * info->width * info->height;
    if (info->width <= 0 || info->height <= 0 || info->width > Image::kMaxImageSide ||
        info->height > Image::kMaxImageSide || bytes > Image::kMaxImageBytes) {
        info->status = TGA_ERROR_MEMORY;
        return info;
    }
    // Zeroed, so nothing unwritten is ever handed on.
    info->pixels = static_cast<unsigned char*>(std::calloc(static_cast<size_t>(bytes), 1));
    if (!info->pixels) {
        info->status = TGA_ERROR_MEMORY;
        return info;
    }
    const bool read = info->type == 10 ? tgaLoadRLEImageData(buffer, length, info)
                                       : tgaReadImageData(buffer, length, info);
    if (!read) {
        info->status = TGA_ERROR_READING_FILE;
        return info;
    }
    info->status = TGA_OK;
    if (info->topDown) {
        tgaFlipRows(info);
        // tgaFlipRows clears the flag only after the swap, so a flag still set means that its row
        // buffer could not be allocated.
        if (info->topDown) info->status = TGA_ERROR_MEMORY;
    }
    return info;
}

TgaImage* tgaLoadFile(const std::string& path) {
    FileUtils* files = FileUtils::getInstance();
    if (!files) return nullptr;
    Data data = files->getDataFromFile(path);
    if (data.isNull() || data.getSize() <= 0) return nullptr;
    // The record keeps no pointer into data, which is released on return.
    return tgaLoadBuffer(data.getBytes(), static_cast<size_t>(data.getSize()));
}

void tgaFreeImage(TgaImage* info) {
    if (!info) return;
    // The pixels come from calloc and the record from new, so each needs its own way of release.
    std::free(info->pixels);
    delete info;
}

} // namespace ge
