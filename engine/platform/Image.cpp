// ge::Image: unwrapping, format detection, the PNG, JPEG, TIFF, WebP and TGA decoders, and PNG
// and JPEG saving; the GPU containers are read in ImageContainers.cpp. Decoders keep all library
// state on the stack of the call: any thread.
// Sections: PNG; JPEG; TIFF; Saving.
#include "platform/Image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <jpeglib.h>
#include <jerror.h>
#include <png.h>
#include <tiffio.h>
#include <webp/decode.h>

#include "base/FileUtils.h"
#include "base/Log.h"
#include "base/ZipUtils.h"
#include "platform/ETC1Decoder.h"
#include "platform/TgaImage.h"

namespace ge {

namespace {

// One value for the whole process, not one per image. The PNG, JPEG, TIFF, WebP and TGA decoders
// below do not consult it.
bool imagePVRHavePremultipliedAlpha = false;

using PF = PixelFormat;

// The render format's row of the texture's pixel-format table, or null.
const PixelFormatInfo* imageFormatRow(PF format) {
    // The result points into the shared table and is not the caller's to free. A format without a
    // row gives null, which the getters at the end of the file turn into 0 or false.
    const PixelFormatInfoMap& table = pixelFormatInfoMap();
    auto row = table.find(format);
    return row != table.end() ? &row->second : nullptr;
}

// The arguments are 64-bit so that a product can be judged before it is narrowed: 40000 x 40000 x
// 4 is 6,400,000,000, which 32 bits would wrap to a smaller number. Zero and negative values are
// refused too.
bool imageSizeAllowed(int64_t w, int64_t h, int64_t bytes) {
    return w > 0 && h > 0 && w <= Image::kMaxImageSide && h <= Image::kMaxImageSide && bytes > 0 &&
           bytes <= Image::kMaxImageBytes;
}

// Reads a whole file without path resolution, so any thread may call it.
bool imageReadWholeFile(const std::string& path, unsigned char** out, size_t* length) {
    *out = nullptr;
    *length = 0;
    FILE* fp = openRegularFile(path, "rb");
    if (!fp) return false;
    struct stat st;
    // The size is taken from the open handle, not the path, so it belongs to the file being read
    // even if the path is replaced meanwhile. An empty file counts as a failure.
    if (fstat(fileno(fp), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) {
        std::fclose(fp);
        return false;
    }
    const size_t size = static_cast<size_t>(st.st_size);
    unsigned char* buffer = static_cast<unsigned char*>(std::malloc(size));
    if (!buffer) {
        std::fclose(fp);
        return false;
    }
    const size_t read = std::fread(buffer, 1, size, fp);
    std::fclose(fp);
    // A file that shrank after fstat, or a read error, fails as a whole, and the outputs keep the
    // null and zero set at the start. On success the caller owns the buffer and releases it with
    // free.
    if (read != size) {
        std::free(buffer);
        return false;
    }
    *out = buffer;
    *length = size;
    return true;
}

// [SECTION] PNG

struct ImagePngSource {
    const unsigned char* bytes;
    size_t length;
    // Stays at or below length; imagePngRead relies on this when it subtracts the two.
    size_t offset;
};

void imagePngRead(png_structp png, png_bytep out, png_size_t count) {
    auto* source = static_cast<ImagePngSource*>(png_get_io_ptr(png));
    // Compares with what is left instead of adding to the offset, which could wrap. With length
    // 100 and offset 90, a request for 10 passes and one for 11 fails. png_error does not return:
    // it jumps to the setjmp of imageDecodePngInto, so the copy is not reached.
    if (!source || count > source->length - source->offset) png_error(png, "pngReaderCallback failed");
    std::memcpy(out, source->bytes + source->offset, count);
    source->offset += count;
}

// Decoders log nothing: libpng's messages are dropped and its errors return to the reader.
void imagePngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void imagePngWarning(png_structp, png_const_charp) {}

// Filled in only when the decode succeeds; pixels then comes from malloc and belongs to the
// receiver. colorType describes the converted pixels, not the file.
struct ImagePngResult {
    unsigned char* pixels = nullptr;
    size_t length = 0;
    int width = 0;
    int height = 0;
    int colorType = -1;
};

bool imageDecodePngInto(const unsigned char* bytes, size_t length, ImagePngResult* result) {
    // Rejects other data before any libpng state exists. The check consumes nothing, so the source
    // below still starts at offset 0 and libpng reads the signature itself.
    if (length < 8 || png_sig_cmp(bytes, 0, 8) != 0) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, imagePngError, imagePngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    ImagePngSource source{bytes, length, 0};
    // Both pointers change after setjmp. Without volatile their values would be indeterminate
    // after a longjmp, and the handler could free the wrong address or leak.
    unsigned char* volatile pixels = nullptr;
    png_bytep* volatile rows = nullptr;
    // Every libpng error from here on lands in this block. Freeing null does nothing, so it works
    // at whatever stage the decode stopped.
    if (setjmp(png_jmpbuf(png))) {
        std::free(pixels);
        std::free(rows);
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &source, imagePngRead);
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info);
    const png_uint_32 h = png_get_image_height(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    int colorType = png_get_color_type(png, info);
    // These requests bring each file to 8 bits per channel in grey, grey with alpha, RGB or RGBA.
    // A 4-bit palette picture with a tRNS chunk comes out as RGBA: a row 10 pixels wide grows from
    // 5 packed bytes to 40.
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (bitDepth == 16) png_set_strip_16(png);
    if (bitDepth < 8) png_set_packing(png);
    png_set_interlace_handling(png);
    // Puts the requested conversions into effect. The colour type and row size must be read after
    // this call, or the buffer would be sized for the file's layout instead of the output's.
    png_read_update_info(png, info);
    colorType = png_get_color_type(png, info);

    const int64_t rowBytes = static_cast<int64_t>(png_get_rowbytes(png, info));
    const int64_t total = rowBytes * static_cast<int64_t>(h);
    // Comes before both allocations, so a header with huge dimensions costs no memory. It also
    // bounds h, and with it the row table.
    if (!imageSizeAllowed(w, h, total)) png_error(png, "image too large");
    pixels = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(total)));
    rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * h));
    if (!pixels || !rows) png_error(png, "out of memory");
    // Rows lie end to end without padding, so an RGB picture 3 pixels wide has 9-byte rows.
    // saveToFile counts on this when it steps by pixel index.
    for (png_uint_32 i = 0; i < h; i++) rows[i] = pixels + static_cast<size_t>(i) * static_cast<size_t>(rowBytes);
    png_read_image(png, rows);
    // Reads on to the closing chunk, so a file cut off after its last row still fails and the
    // handler frees the pixels.
    png_read_end(png, nullptr);

    // rows is not set to null here, so no libpng call that can raise an error may follow: the
    // handler would free it a second time.
    std::free(rows);
    png_destroy_read_struct(&png, &info, nullptr);
    result->pixels = pixels;
    result->length = static_cast<size_t>(total);
    result->width = static_cast<int>(w);
    result->height = static_cast<int>(h);
    result->colorType = colorType;
    return true;
}

void imagePremultiply(unsigned char* pixels, size_t length) {
    for (size_t i = 0; i + 4 <= length; i += 4) {
        // Adding 1 lets a shift by 8 stand in for a division by 255. Alpha 255 multiplies by 256
        // and keeps the colour exact; alpha 0 always gives 0; colour 200 at alpha 128 gives 200 x
        // 129 >> 8 = 100.
        const unsigned a = pixels[i + 3] + 1u;
        pixels[i] = static_cast<unsigned char>((pixels[i] * a) >> 8);
        pixels[i + 1] = static_cast<unsigned char>((pixels[i + 1] * a) >> 8);
        pixels[i + 2] = static_cast<unsigned char>((pixels[i + 2] * a) >> 8);
    }
}

// [SECTION] JPEG

struct ImageJpegError {
    // Must stay the first member: the callbacks receive a pointer to the manager and cast it to
    // ImageJpegError to reach the other fields.
    jpeg_error_mgr manager;
    jmp_buf jump;
    bool tooManyScans = false;
};

// A progressive file may repeat scans without end, each costing a pass over the whole
// coefficient buffer: the work is bounded by the scans, not only by the size.
void imageJpegProgress(j_common_ptr common) {
    if (!common->is_decompressor) return;
    j_decompress_ptr info = reinterpret_cast<j_decompress_ptr>(common);
    // Exactly kMaxJpegScans scans are accepted; the next one ends the decode.
    if (info->input_scan_number > Image::kMaxJpegScans) {
        // Set before error_exit, which jumps away and does not return. The handler copies it into
        // the result so that decodeJpeg can log the reason.
        reinterpret_cast<ImageJpegError*>(info->err)->tooManyScans = true;
        info->err->error_exit(common);
    }
}

void imageJpegErrorExit(j_common_ptr info) {
    // libjpeg requires that error_exit does not return, since its code would carry on with broken
    // state. The jump goes to the setjmp of whichever coder set up this error object.
    longjmp(reinterpret_cast<ImageJpegError*>(info->err)->jump, 1);
}

// Warnings are dropped, except that data ending early fails the decode instead of being
// filled in with grey.
void imageJpegEmitMessage(j_common_ptr info, int level) {
    // A negative level marks a warning; other levels are trace messages. JWRN_JPEG_EOF is what the
    // source raises when the bytes run out before the picture is complete.
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) info->err->error_exit(info);
}

// The library's own version prints to stderr.
void imageJpegOutputMessage(j_common_ptr) {}

// The pixel fields are set only on success, with ownership passing to the receiver. tooManyScans
// is the one field written on failure.
struct ImageJpegResult {
    unsigned char* pixels = nullptr;
    size_t length = 0;
    int width = 0;
    int height = 0;
    int components = 0;
    bool tooManyScans = false;
};

bool imageDecodeJpegInto(const unsigned char* bytes, size_t length, ImageJpegResult* result) {
    jpeg_decompress_struct info;
    ImageJpegError error;
    // If jpeg_create_decompress itself fails, the handler destroys a zeroed struct, which has no
    // memory manager and so nothing to release.
    std::memset(&info, 0, sizeof(info));
    // Fills the manager with the library's defaults, so the overrides have to come after it. The
    // error manager must be in place before jpeg_create_decompress, which can already raise an
    // error.
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = imageJpegErrorExit;
    error.manager.emit_message = imageJpegEmitMessage;
    error.manager.output_message = imageJpegOutputMessage;
    jpeg_progress_mgr progress;
    std::memset(&progress, 0, sizeof(progress));
    progress.progress_monitor = imageJpegProgress;
    unsigned char* volatile pixels = nullptr;
    if (setjmp(error.jump)) {
        result->tooManyScans = error.tooManyScans;
        std::free(pixels);
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    // Attached after the create call, which clears the struct apart from the error manager and
    // client data.
    info.progress = &progress;
    jpeg_mem_src(&info, bytes, static_cast<unsigned long>(length));
    jpeg_read_header(&info, TRUE);
    // Grey files keep one channel; the rest are asked for as RGB. libjpeg has no conversion from
    // CMYK to RGB, so such a file ends in the error handler.
    if (info.jpeg_color_space != JCS_GRAYSCALE) info.out_color_space = JCS_RGB;
    // Comes before jpeg_start_decompress, which for a progressive file reads every scan into a
    // buffer of the whole picture. Three channels are assumed, so a grey file is held to the same
    // limit as a colour one of its size.
    if (!imageSizeAllowed(info.image_width, info.image_height,
                          int64_t(info.image_width) * info.image_height * 3)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_start_decompress(&info);
    const int64_t rowBytes = int64_t(info.output_width) * info.output_components;
    const int64_t total = rowBytes * info.output_height;
    if (!imageSizeAllowed(info.output_width, info.output_height, total)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    pixels = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(total)));
    if (!pixels) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    while (info.output_scanline < info.output_height) {
        // jpeg_read_scanlines advances output_scanline, so the address is worked out afresh for
        // each row: in an RGB picture 5 pixels wide, row 2 starts at byte 30.
        JSAMPROW row = pixels + static_cast<size_t>(info.output_scanline) * static_cast<size_t>(rowBytes);
        jpeg_read_scanlines(&info, &row, 1);
    }
    result->pixels = pixels;
    result->length = static_cast<size_t>(total);
    result->width = static_cast<int>(info.output_width);
    result->height = static_cast<int>(info.output_height);
    result->components = info.output_components;
    jpeg_destroy_decompress(&info);
    return true;
}

// [SECTION] TIFF

struct ImageTiffSource {
    const unsigned char* bytes;
    toff_t length;
    toff_t offset;
};

tsize_t imageTiffRead(thandle_t handle, tdata_t out, tsize_t count) {
    auto* source = static_cast<ImageTiffSource*>(handle);
    // A request that reaches past the end gets 0 bytes, not a partial read, which libtiff takes as
    // an error. The subtraction cannot wrap, because imageTiffSeek keeps offset within length.
    if (count < 0 || static_cast<toff_t>(count) > source->length - source->offset) return 0;
    std::memcpy(out, source->bytes + source->offset, static_cast<size_t>(count));
    source->offset += static_cast<toff_t>(count);
    return count;
}

// Present because TIFFClientOpen needs the callback; the file is opened for reading.
tsize_t imageTiffWrite(thandle_t, tdata_t, tsize_t) { return 0; }

toff_t imageTiffSeek(thandle_t handle, toff_t offset, int whence) {
    auto* source = static_cast<ImageTiffSource*>(handle);
    toff_t target;
    switch (whence) {
    case SEEK_SET: target = offset; break;
    // A backward seek arrives as a huge unsigned number and the sum wraps to the right place: from
    // 10, an offset of -4 gives 6. An offset of -12 wraps to a value far above length, which the
    // check below refuses.
    case SEEK_CUR: target = source->offset + offset; break;
    case SEEK_END: target = source->length + offset; break;
    default: return static_cast<toff_t>(-1);
    }
    // Offsets wrap as unsigned values: anything past the end is refused.
    if (target > source->length) return static_cast<toff_t>(-1);
    source->offset = target;
    return target;
}

// Nothing to close: the bytes belong to the caller of decodeTiff.
int imageTiffClose(thandle_t) { return 0; }
toff_t imageTiffSize(thandle_t handle) { return static_cast<ImageTiffSource*>(handle)->length; }
// Zero tells libtiff that the data is not mapped, so it goes through the read and seek callbacks.
int imageTiffMap(thandle_t, tdata_t*, toff_t*) { return 0; }
void imageTiffUnmap(thandle_t, tdata_t, toff_t) {}

void imageSilenceTiff() {
    static std::once_flag once;
    // The handlers are global to libtiff, so this silences it for the whole process. call_once
    // keeps decoders on several threads from setting them at the same time.
    std::call_once(once, [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
    });
}

// [SECTION] Saving

struct ImageOutBuffer {
    unsigned char* bytes = nullptr;
    size_t length = 0;
    size_t capacity = 0;
    // Once set it stays set: later appends do nothing, and both encoders report failure from it.
    bool failed = false;
};

void imageOutAppend(ImageOutBuffer* out, const unsigned char* bytes, size_t count) {
    if (out->failed) return;
    // Doubling keeps the number of reallocations low. With capacity 4096, length 4000 and 5000
    // more bytes, 9000 are needed and the capacity goes through 8192 to 16384.
    if (out->length + count > out->capacity) {
        size_t capacity = out->capacity ? out->capacity : 4096;
        while (capacity < out->length + count) capacity *= 2;
        auto* grown = static_cast<unsigned char*>(std::realloc(out->bytes, capacity));
        // A failed realloc leaves the old block valid and still held in out->bytes, so saveToFile
        // frees it as usual.
        if (!grown) {
            out->failed = true;
            return;
        }
        out->bytes = grown;
        out->capacity = capacity;
    }
    std::memcpy(out->bytes + out->length, bytes, count);
    out->length += count;
}

void imagePngWrite(png_structp png, png_bytep bytes, png_size_t count) {
    auto* out = static_cast<ImageOutBuffer*>(png_get_io_ptr(png));
    imageOutAppend(out, bytes, count);
    // The append only records a failure; raising it here makes libpng stop and sends control to
    // the handler in imageEncodePng.
    if (out->failed) png_error(png, "out of memory");
}

void imagePngFlush(png_structp) {}

// Expects rows without padding, w x channels bytes each, with 4 channels written as RGBA and other
// counts as RGB. On failure, out may hold part of a file, which remains the caller's to free.
bool imageEncodePng(const unsigned char* pixels, int w, int h, int channels, ImageOutBuffer* out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, imagePngError, imagePngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    png_bytep* volatile rows = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        std::free(rows);
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, imagePngWrite, imagePngFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8,
                 channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * static_cast<size_t>(h)));
    if (!rows) png_error(png, "out of memory");
    const size_t rowBytes = static_cast<size_t>(w) * static_cast<size_t>(channels);
    // libpng's row type is not const, but writing without transforms leaves the pixels unchanged.
    for (int i = 0; i < h; i++) rows[i] = const_cast<png_bytep>(pixels) + static_cast<size_t>(i) * rowBytes;
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    std::free(rows);
    png_destroy_write_struct(&png, &info);
    return !out->failed;
}

bool imageEncodeJpeg(const unsigned char* rgb, int w, int h, ImageOutBuffer* out) {
    jpeg_compress_struct info;
    ImageJpegError error;
    std::memset(&info, 0, sizeof(info));
    info.err = jpeg_std_error(&error.manager);
    // The error type is shared with the decoder, so an error here jumps to this function's own
    // setjmp. No progress monitor is attached, so the scan limit plays no part.
    error.manager.error_exit = imageJpegErrorExit;
    error.manager.output_message = imageJpegOutputMessage;
    unsigned char* volatile encoded = nullptr;
    unsigned long encodedLength = 0;
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        std::free(encoded);
        return false;
    }
    jpeg_create_compress(&info);
    unsigned char* target = nullptr;
    jpeg_mem_dest(&info, &target, &encodedLength);
    info.image_width = static_cast<JDIMENSION>(w);
    info.image_height = static_cast<JDIMENSION>(h);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_start_compress(&info, TRUE);
    const size_t rowBytes = static_cast<size_t>(w) * 3;
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb + static_cast<size_t>(info.next_scanline) * rowBytes);
        jpeg_write_scanlines(&info, &row, 1);
    }
    // Flushes the last bytes and stores the final address and length through target and
    // encodedLength. Neither may be used before this.
    jpeg_finish_compress(&info);
    encoded = target;
    jpeg_destroy_compress(&info);
    // Copied so that both encoders hand saveToFile the same kind of buffer; the block that libjpeg
    // allocated is then freed here.
    imageOutAppend(out, encoded, encodedLength);
    std::free(encoded);
    return !out->failed;
}

// Writes beside the target, then renames over it: a reader never sees half a file.
bool imageWriteFileAtomically(const std::string& path, const unsigned char* bytes, size_t length) {
    // The temporary file shares the target's directory because rename replaces a file atomically
    // only within one file system.
    std::string temp = path + ".XXXXXX";
    // Overwrites the six X characters in place with a unique ending, so two writers of the same
    // path do not share a temporary file.
    const int fd = mkstemp(&temp[0]);
    if (fd < 0) {
        logWarning("Image: cannot write %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    // The first failing step's errno is the cause; the clean-up calls may overwrite errno.
    int cause = 0;
    size_t written = 0;
    while (written < length && cause == 0) {
        // write may take fewer bytes than offered, so the loop continues from what was accepted.
        // An interrupted call is simply repeated, and a result of 0, which sets no errno, is
        // reported as EIO.
        const ssize_t n = write(fd, bytes + written, length - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) cause = n < 0 ? errno : EIO;
        else written += static_cast<size_t>(n);
    }
    // mkstemp makes the file private; an image is an ordinary file.
    const mode_t mask = umask(0);
    // The mask can only be read by setting it, so it is put back at once.
    umask(mask);
    // With a mask of 022 the mode becomes 0666 & ~022 = 0644. fsync comes before the rename so
    // that the final name does not point at data that has yet to reach the disk.
    if (cause == 0 && (fchmod(fd, 0666 & ~mask) != 0 || fsync(fd) != 0)) cause = errno;
    // Runs on failure too, so the descriptor is not leaked. close can report a delayed write
    // error, which counts only when nothing failed earlier.
    if (close(fd) != 0 && cause == 0) cause = errno;
    if (cause == 0 && std::rename(temp.c_str(), path.c_str()) != 0) cause = errno;
    if (cause != 0) {
        logWarning("Image: cannot write %s: %s", path.c_str(), std::strerror(cause));
        // Removes the temporary file; whatever stood at the target path before is left as it was.
        unlink(temp.c_str());
        return false;
    }
    return true;
}

} // namespace

void Image::setPVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied) {
    imagePVRHavePremultipliedAlpha = haveAlphaPremultiplied;
}

bool Image::getPVRImagesHavePremultipliedAlpha() { return imagePVRHavePremultipliedAlpha; }

Image::Image() = default;

Image::~Image() { freeStorage(); }

void Image::freeStorage() {
    // unpack decides who owns the memory. When set, each mipmap level owns its block and data is
    // not freed; otherwise data owns the single block and the level addresses are not freed. Both
    // fields are read here, so they are reset afterwards.
    if (unpack) {
        for (int i = 0; i < numberOfMipmaps; i++) std::free(mipmaps[i].address);
    } else {
        std::free(data);
    }
    data = nullptr;
    dataLen = 0;
    unpack = false;
    for (MipmapLevel& level : mipmaps) level = MipmapLevel();
    numberOfMipmaps = 0;
}

bool Image::allocatePixels(int64_t w, int64_t h, int64_t bytes) {
    // A refused size returns before anything is freed, so the old pixels survive it. If the
    // allocation below fails, they are already gone and the image is empty. Width and height
    // change only on success.
    if (!imageSizeAllowed(w, h, bytes)) return false;
    freeStorage();
    data = static_cast<unsigned char*>(std::calloc(static_cast<size_t>(bytes), 1));
    if (!data) return false;
    dataLen = static_cast<ssize_t>(bytes);
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

bool Image::initWithImageFile(const std::string& path) {
    FileUtils* files = FileUtils::getInstance();
    if (!files) return false;
    filePath = files->fullPathForFilename(path);
    Data bytes = files->getDataFromFile(filePath);
    if (bytes.isNull()) return false;
    return initWithImageData(bytes.getBytes(), bytes.getSize());
}

bool Image::initWithFullPath(const std::string& fullPath) {
    // Stored before reading, so it stays set after a failure and decodeJpeg can name the file in
    // its warning.
    filePath = fullPath;
    unsigned char* bytes = nullptr;
    size_t length = 0;
    if (!imageReadWholeFile(fullPath, &bytes, &length)) return false;
    const bool ok = initWithImageData(bytes, static_cast<ssize_t>(length));
    std::free(bytes);
    return ok;
}

// The first match wins, and each test checks the length before it touches the bytes. Most formats
// are known by their opening bytes, but "PVR!" stands at offset 44, "WEBP" follows a 4-byte size
// after "RIFF", and "KTX" is looked for from the second byte. UNKNOWN means that no signature
// matched, not that the data is unusable.
Image::Format Image::detectFormat(const unsigned char* b, ssize_t n) {
    static const unsigned char pngSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    if (n >= 9 && std::memcmp(b, pngSignature, 8) == 0) return Format::PNG;
    if (n >= 5 && b[0] == 0xFF && b[1] == 0xD8) return Format::JPG;
    if (n >= 5 && (std::memcmp(b, "II\x2A\x00", 4) == 0 || std::memcmp(b, "MM\x00\x2A", 4) == 0)) return Format::TIFF;
    if (n >= 13 && std::memcmp(b, "RIFF", 4) == 0 && std::memcmp(b + 8, "WEBP", 4) == 0) return Format::WEBP;
    if (n >= 52 && (std::memcmp(b + 44, "PVR!", 4) == 0 || std::memcmp(b, "PVR\x03", 4) == 0)) return Format::PVR;
    if (n >= kETC1PkmHeaderSize && etc1PkmIsValid(b)) return Format::ETC;
    if (n >= 3 && std::memcmp(b, "DDS", 3) == 0) return Format::S3TC;
    if (n >= 4 && std::memcmp(b + 1, "KTX", 3) == 0) return Format::ATITC;
    return Format::UNKNOWN;
}

bool Image::initWithImageData(const unsigned char* bytes, ssize_t length) {
    if (!bytes || length <= 0) return false;
    unsigned char* unpacked = nullptr;
    ssize_t unpackedLength = 0;
    if (ZipUtils::isGEZBuffer(bytes, length)) {
        // The enciphered kind is deciphered in place: work on a copy of the caller's bytes.
        unsigned char* copy = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(length)));
        if (!copy) return false;
        std::memcpy(copy, bytes, static_cast<size_t>(length));
        const int n = ZipUtils::inflateGEZBuffer(copy, length, &unpacked);
        std::free(copy);
        unpackedLength = n > 0 ? n : 0;
        if (unpackedLength == 0) {
            std::free(unpacked);
            return false;
        }
    } else if (ZipUtils::isGZipBuffer(bytes, length)) {
        // The inflater refuses results past its cap (the image byte cap by default).
        unpackedLength = ZipUtils::inflateMemory(bytes, length, &unpacked);
        if (unpackedLength <= 0 || !unpacked) {
            std::free(unpacked);
            return false;
        }
    }
    // Unwrapping goes one layer deep: the result goes straight to format detection and is not
    // tested for a second wrapper.
    const unsigned char* in = unpacked ? unpacked : bytes;
    const ssize_t n = unpacked ? unpackedLength : length;

    fileType = detectFormat(in, n);
    bool ok = false;
    switch (fileType) {
    case Format::PNG: ok = decodePng(in, n); break;
    case Format::JPG: ok = decodeJpeg(in, n); break;
    case Format::TIFF: ok = decodeTiff(in, n); break;
    case Format::WEBP: ok = decodeWebp(in, n); break;
    case Format::PVR: ok = decodePvr(in, n); break;
    case Format::ETC: ok = decodePkm(in, n); break;
    case Format::S3TC: ok = decodeDds(in, n); break;
    case Format::ATITC: ok = decodeKtx(in, n); break;
    // TGA has no opening signature, so whatever was not recognised is tried as TGA. decodeTga
    // changes fileType to TGA when it succeeds; otherwise it stays UNKNOWN.
    case Format::UNKNOWN: ok = decodeTga(in, n); break;
    default: ok = false; break;
    }
    // The unwrapped bytes end here, as do the file bytes in initWithFullPath, so a decoder must
    // not keep a pointer into its input.
    std::free(unpacked);
    return ok;
}

bool Image::decodePng(const unsigned char* bytes, ssize_t length) {
    ImagePngResult result;
    if (!imageDecodePngInto(bytes, static_cast<size_t>(length), &result)) return false;
    PF format = PF::NONE;
    // The colour type is the one after conversion, so palette files arrive here as RGB or RGBA.
    switch (result.colorType) {
    case PNG_COLOR_TYPE_GRAY: format = PF::I8; break;
    case PNG_COLOR_TYPE_GRAY_ALPHA: format = PF::AI88; break;
    case PNG_COLOR_TYPE_RGB: format = PF::RGB888; break;
    case PNG_COLOR_TYPE_RGB_ALPHA: format = PF::RGBA8888; break;
    default: break;
    }
    if (format == PF::NONE) {
        std::free(result.pixels);
        return false;
    }
    // The old pixels are released only once the new ones are complete, so a PNG that fails to
    // decode leaves them in place.
    freeStorage();
    data = result.pixels;
    dataLen = static_cast<ssize_t>(result.length);
    width = result.width;
    height = result.height;
    renderFormat = format;
    if (format == PF::RGBA8888) {
        // Only RGBA is multiplied. Grey with alpha keeps straight values, and the flag says so.
        imagePremultiply(data, result.length);
        premultiplied = true;
    } else {
        premultiplied = false;
    }
    return true;
}

bool Image::decodeJpeg(const unsigned char* bytes, ssize_t length) {
    ImageJpegResult result;
    if (!imageDecodeJpegInto(bytes, static_cast<size_t>(length), &result)) {
        if (result.tooManyScans)
            ge::logWarning("Image: %s has more than %d scans, refused",
                           filePath.empty() ? "a picture in memory" : filePath.c_str(), kMaxJpegScans);
        return false;
    }
    freeStorage();
    data = result.pixels;
    dataLen = static_cast<ssize_t>(result.length);
    width = result.width;
    height = result.height;
    renderFormat = result.components == 1 ? PF::I8 : PF::RGB888;
    premultiplied = false;
    return true;
}

bool Image::decodeTiff(const unsigned char* bytes, ssize_t length) {
    imageSilenceTiff();
    // libtiff holds a pointer to this local through its callbacks, so tif must be closed before
    // the function returns.
    ImageTiffSource source{bytes, static_cast<toff_t>(length), 0};
    TIFF* tif = TIFFClientOpen("file.tif", "r", &source, imageTiffRead, imageTiffWrite, imageTiffSeek,
                               imageTiffClose, imageTiffSize, imageTiffMap, imageTiffUnmap);
    if (!tif) return false;
    uint32_t w = 0, h = 0;
    // Both sizes start at 0, so a missing tag leaves a zero that allocatePixels refuses.
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    bool ok = allocatePixels(w, h, int64_t(w) * h * 4);
    if (ok) {
        renderFormat = PF::RGBA8888;
        // libtiff's RGBA reader delivers one 32-bit word per pixel whatever the file's own depth,
        // hence 4 bytes each. The top-left orientation is requested because its default puts the
        // bottom row first.
        uint32_t* raster = static_cast<uint32_t*>(_TIFFmalloc(static_cast<tmsize_t>(dataLen)));
        // A raster that cannot be read fails: a success must hold decoded pixels.
        ok = raster && TIFFReadRGBAImageOriented(tif, w, h, raster, ORIENTATION_TOPLEFT, 0) == 1;
        if (ok) {
            // The raster's words hold R in the low byte: on this little-endian machine the bytes
            // are R, G, B, A, premultiplied.
            std::memcpy(data, raster, static_cast<size_t>(dataLen));
            premultiplied = true;
        }
        if (raster) _TIFFfree(raster);
    }
    TIFFClose(tif);
    return ok;
}

bool Image::decodeWebp(const unsigned char* bytes, ssize_t length) {
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) return false;
    if (WebPGetFeatures(bytes, static_cast<size_t>(length), &config.input) != VP8_STATUS_OK) return false;
    const int w = config.input.width;
    const int h = config.input.height;
    if (w == 0 || h == 0) return false;
    if (!allocatePixels(w, h, int64_t(w) * h * 4)) return false;
    renderFormat = PF::RGBA8888;
    config.output.colorspace = MODE_RGBA;
    config.output.u.RGBA.rgba = data;
    config.output.u.RGBA.stride = w * 4;
    config.output.u.RGBA.size = static_cast<size_t>(dataLen);
    // libwebp writes straight into data, and this flag keeps WebPFreeDecBuffer from freeing it.
    // For 10 x 4 pixels the stride is 40 and the size 160, which libwebp checks before writing.
    config.output.is_external_memory = 1;
    if (WebPDecode(bytes, static_cast<size_t>(length), &config) != VP8_STATUS_OK) {
        WebPFreeDecBuffer(&config.output);
        // A decode that stops midway may have written some rows, so the storage is dropped instead
        // of being kept half filled.
        freeStorage();
        return false;
    }
    WebPFreeDecBuffer(&config.output);
    // Straight colours, while the flag keeps its initial value.
    return true;
}

bool Image::decodeTga(const unsigned char* bytes, ssize_t length) {
    TgaImage* tga = tgaLoadBuffer(bytes, static_cast<size_t>(length));
    if (!tga) return false;
    // The loader can return an object that carries an error status, and that object has to be
    // freed as well.
    if (tga->status != TGA_OK) {
        tgaFreeImage(tga);
        return false;
    }
    PF format = PF::NONE;
    // Types 2 and 10 are true colour, plain and run-length coded; type 3 is plain grey.
    // Colour-mapped and run-length coded grey files match neither branch and are refused.
    if (tga->type == 2 || tga->type == 10) {
        if (tga->pixelDepth == 32) format = PF::RGBA8888;
        else if (tga->pixelDepth == 24) format = PF::RGB888;
        else if (tga->pixelDepth == 16) format = PF::RGB5A1;
    } else if (tga->type == 3 && tga->pixelDepth == 8) {
        format = PF::I8;
    }
    if (format == PF::NONE) {
        tgaFreeImage(tga);
        return false;
    }
    freeStorage();
    width = tga->width;
    height = tga->height;
    data = tga->pixels;
    // Depth is in bits, so the division comes last: 64 x 64 at 16 bits is 65536 bits, or 8192
    // bytes.
    dataLen = static_cast<ssize_t>(int64_t(width) * height * tga->pixelDepth / 8);
    renderFormat = format;
    fileType = Format::TGA;
    premultiplied = false;
    // The image owns the pixels now. Clearing the pointer keeps tgaFreeImage from freeing them
    // along with the rest.
    tga->pixels = nullptr;
    tgaFreeImage(tga);
    return true;
}

// Takes RGBA with 4 bytes per pixel and ignores the unnamed argument. Too few bytes fail; extra
// ones are not read. bytes must not point into this image's own pixels, because allocatePixels
// frees those before the copy.
bool Image::initWithRawData(const unsigned char* bytes, ssize_t length, int w, int h, int, bool premultipliedAlpha) {
    if (!bytes || w <= 0 || h <= 0) return false;
    const int64_t needed = int64_t(w) * h * 4;
    if (length < needed) return false;
    if (!allocatePixels(w, h, needed)) return false;
    premultiplied = premultipliedAlpha;
    renderFormat = PF::RGBA8888;
    std::memcpy(data, bytes, static_cast<size_t>(needed));
    return true;
}

bool Image::saveToFile(const std::string& filename, bool isToRGB) {
    if (!data || width <= 0 || height <= 0 || filename.empty()) return false;
    std::string lower = filename;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The test looks anywhere in the name and ignores case: "shot.PNG.tmp" is written as PNG,
    // while "shot.bmp" is written as JPEG.
    const bool asPng = lower.find(".png") != std::string::npos;

    // Source channels; only the byte formats can be written.
    int sourceChannels = 0;
    switch (renderFormat) {
    case PF::RGBA8888: sourceChannels = 4; break;
    case PF::RGB888: sourceChannels = 3; break;
    case PF::AI88: sourceChannels = 2; break;
    case PF::I8: sourceChannels = 1; break;
    default: return false;
    }
    const size_t pixelCount = static_cast<size_t>(width) * static_cast<size_t>(height);
    // Makes sure the stored bytes cover every pixel at the source's channel count before the loop
    // reads them.
    if (static_cast<size_t>(dataLen) < pixelCount * static_cast<size_t>(sourceChannels)) return false;
    const bool sourceAlpha = hasAlpha();
    // Alpha is written only for a PNG whose source format has it and when isToRGB is false. Grey
    // with alpha then becomes RGBA with three equal colours.
    const int channels = (asPng && !isToRGB && sourceAlpha) ? 4 : 3;

    unsigned char* pixels = static_cast<unsigned char*>(std::malloc(pixelCount * static_cast<size_t>(channels)));
    if (!pixels) return false;
    for (size_t i = 0; i < pixelCount; i++) {
        const unsigned char* s = data + i * static_cast<size_t>(sourceChannels);
        unsigned char* d = pixels + i * static_cast<size_t>(channels);
        unsigned char r, g, b, a;
        if (sourceChannels >= 3) {
            r = s[0], g = s[1], b = s[2];
            a = sourceChannels == 4 ? s[3] : 255;
        } else {
            r = g = b = s[0];
            a = sourceChannels == 2 ? s[1] : 255;
        }
        // Alpha 0 would divide by zero and 255 changes nothing, so both are skipped. With 3 output
        // channels, premultiplied colours are written as they are, which looks like the picture
        // over black.
        if (channels == 4 && premultiplied && a != 0 && a != 255) {
            // PNG holds straight colours.
            auto straight = [a](unsigned char c) {
                // Adding half of alpha rounds to nearest. Colour 100 at alpha 128 gives (25500 +
                // 64) / 128 = 199, so a value of 200 before premultiplying comes back one lower. A
                // colour above its alpha, such as 200 at 100, gives 510 and is capped at 255.
                const unsigned v = (c * 255u + a / 2u) / a;
                return static_cast<unsigned char>(v > 255 ? 255 : v);
            };
            r = straight(r), g = straight(g), b = straight(b);
        }
        d[0] = r, d[1] = g, d[2] = b;
        if (channels == 4) d[3] = a;
    }

    ImageOutBuffer encoded;
    bool ok = asPng ? imageEncodePng(pixels, width, height, channels, &encoded)
                    : imageEncodeJpeg(pixels, width, height, &encoded);
    std::free(pixels);
    // Nothing is written unless the encoding is complete, so a failed encode leaves an existing
    // file alone.
    ok = ok && imageWriteFileAtomically(filename, encoded.bytes, encoded.length);
    // Reached on success and failure alike, since a failed encode may leave a partly filled
    // buffer.
    std::free(encoded.bytes);
    return ok;
}

int Image::getBitPerPixel() const {
    // A format without a table row reports 0 bits, so a caller that divides by this has to check
    // first.
    const PixelFormatInfo* row = imageFormatRow(renderFormat);
    return row ? row->bpp : 0;
}

bool Image::hasAlpha() const {
    const PixelFormatInfo* row = imageFormatRow(renderFormat);
    return row && row->alpha;
}

bool Image::isCompressed() const {
    const PixelFormatInfo* row = imageFormatRow(renderFormat);
    return row && row->compressed;
}

} // namespace ge
