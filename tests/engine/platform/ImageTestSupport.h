// Image files made by the tests with the same libraries the decoders use, so no binary
// fixtures are checked in: PNG, JPEG, TIFF, WebP, TGA, and the gzip and GEZ wrappers.
#pragma once

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <unistd.h>
#include <webp/encode.h>
#include <zlib.h>

namespace getest {

using Bytes = std::vector<unsigned char>;

// What makePng is to encode. The defaults give one 8-bit RGBA pixel, and an empty palette or trns
// leaves that chunk out. If both trns and trnsGrey are set, trns wins.
struct PngRecipe {
    int width = 1;
    int height = 1;
    int colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    int bitDepth = 8;
    // Must hold complete rows, as makePng divides its size by the height. Small depths are packed:
    // four 2-bit pixels fill one byte.
    Bytes pixels;                  // packed rows as libpng takes them
    std::vector<png_color> palette;
    Bytes trns;                    // palette alpha entries
    // -1 means no transparent grey, as 0 is a valid grey value.
    int trnsGrey = -1;             // grey value made transparent
    bool interlaced = false;
};

// libpng hands over the output in pieces of any size. The io pointer is the vector that makePng
// registered, so the pieces are simply appended in order.
inline void pngTestWrite(png_structp png, png_bytep data, png_size_t n) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}
// A vector needs no flushing, but the function must be given: for a null pointer libpng uses its
// own flush, which takes the io pointer for a FILE.
inline void pngTestFlush(png_structp) {}

inline Bytes makePng(const PngRecipe& recipe) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here, so this has to be set before the calls below
    // that can fail. The result is then an empty vector, which callers can test.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return Bytes();
    }
    png_set_write_fn(png, &out, pngTestWrite, pngTestFlush);
    png_set_IHDR(png, info, recipe.width, recipe.height, recipe.bitDepth, recipe.colorType,
                 recipe.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!recipe.palette.empty())
        png_set_PLTE(png, info, recipe.palette.data(), static_cast<int>(recipe.palette.size()));
    if (!recipe.trns.empty()) {
        png_set_tRNS(png, info, recipe.trns.data(), static_cast<int>(recipe.trns.size()), nullptr);
    } else if (recipe.trnsGrey >= 0) {
        // For grey images the transparent value is a colour and not a list of alphas, so the array
        // and its count stay empty.
        png_color_16 grey{};
        grey.gray = static_cast<png_uint_16>(recipe.trnsGrey);
        png_set_tRNS(png, info, nullptr, 0, &grey);
    }
    // Writes the header chunks, so the palette and transparency must be set in info before this
    // call.
    png_write_info(png, info);
    // The row size comes from the data and not from width and depth: 27 bytes over 3 rows give 9
    // per row.
    const size_t rowBytes = recipe.pixels.size() / static_cast<size_t>(recipe.height);
    std::vector<png_bytep> rows;
    for (int y = 0; y < recipe.height; y++)
        rows.push_back(const_cast<png_bytep>(recipe.pixels.data() + static_cast<size_t>(y) * rowBytes));
    // Takes all row pointers at once and makes the interlace passes over them itself, which is why
    // no separate pass loop is needed.
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// The recipe's default colour type and depth already say 8-bit RGBA, so rgba must hold w * h * 4
// bytes.
inline Bytes makeRgbaPng(int w, int h, const Bytes& rgba) {
    PngRecipe recipe;
    recipe.width = w;
    recipe.height = h;
    recipe.pixels = rgba;
    return makePng(recipe);
}

// components 1 (grey) or 3 (RGB); quality 100; baseline unless progressive.
inline Bytes makeJpeg(int w, int h, int components, const Bytes& pixels, bool progressive = false) {
    jpeg_compress_struct info;
    jpeg_error_mgr err;
    // The error handler must be in place before jpeg_create_compress, which can already report
    // errors through it.
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    unsigned char* mem = nullptr;
    unsigned long memLength = 0;
    // libjpeg allocates and enlarges this buffer itself and updates both variables. The caller
    // owns it afterwards and frees it.
    jpeg_mem_dest(&info, &mem, &memLength);
    info.image_width = w;
    info.image_height = h;
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults are derived from in_color_space, so that must be set first, and the quality and
    // progression calls must come after.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    if (progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // The library advances next_scanline with each row written. For 8 pixels of 3 components,
        // row 2 starts at byte 48.
        JSAMPROW row = const_cast<JSAMPROW>(pixels.data() + info.next_scanline * w * components);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The pointer and length are final only after jpeg_finish_compress, so the copy is made here.
    Bytes out(mem, mem + memLength);
    free(mem);
    return out;
}

// The scans (SOS markers) of a JPEG stream.
inline int jpegScanCount(const Bytes& jpeg) {
    int scans = 0;
    // Starts at 2 to skip the opening marker, which has no length field.
    for (size_t i = 2; i + 1 < jpeg.size();) {
        if (jpeg[i] != 0xFF) return scans;
        const int marker = jpeg[i + 1];
        if (marker == 0xD9 || i + 3 >= jpeg.size()) return scans;
        // The big-endian length counts its own two bytes but not the marker, so the step is 2 +
        // length: a length of 17 moves on by 19.
        const size_t length = size_t(jpeg[i + 2]) << 8 | jpeg[i + 3];
        i += 2 + length;
        if (marker != 0xDA) continue;
        scans++;
        // Entropy-coded data runs to the next marker that is not a stuffed 0xFF00 or a restart.
        while (i + 1 < jpeg.size() && !(jpeg[i] == 0xFF && jpeg[i + 1] != 0 && (jpeg[i + 1] < 0xD0 || jpeg[i + 1] > 0xD7))) i++;
    }
    return scans;
}

// A progressive JPEG whose last scan (with the tables written before it) is repeated until the
// stream holds `scans` scans: a valid file a decoder must walk scan by scan.
inline Bytes withRepeatedLastScan(const Bytes& jpeg, int scans) {
    // Each scan found moves both marks along. After scans ending at e1, e2 and e3, lastScanFrom is
    // e2 and afterPreviousScan is e3, so the range also takes in the tables between the two scans.
    size_t afterPreviousScan = 2, lastScanFrom = 2, end = 0;
    for (size_t i = 2; i + 1 < jpeg.size();) {
        const int marker = jpeg[i + 1];
        if (marker == 0xD9 || i + 3 >= jpeg.size()) {
            // The position of the end marker, which is cut off here and written again after the
            // copies.
            end = i;
            break;
        }
        const size_t length = size_t(jpeg[i + 2]) << 8 | jpeg[i + 3];
        i += 2 + length;
        if (marker != 0xDA) continue;
        while (i + 1 < jpeg.size() && !(jpeg[i] == 0xFF && jpeg[i + 1] != 0 && (jpeg[i + 1] < 0xD0 || jpeg[i + 1] > 0xD7))) i++;
        lastScanFrom = afterPreviousScan;
        afterPreviousScan = i;
    }
    const Bytes last(jpeg.begin() + static_cast<long>(lastScanFrom), jpeg.begin() + static_cast<long>(end));
    Bytes out(jpeg.begin(), jpeg.begin() + static_cast<long>(end));
    // Adds one copy for each scan still missing. If the stream already has that many, nothing is
    // added.
    for (int n = jpegScanCount(jpeg); n < scans; n++) out.insert(out.end(), last.begin(), last.end());
    out.insert(out.end(), {0xFF, 0xD9});
    return out;
}

inline Bytes readAllBytes(const std::string& path) {
    Bytes out;
    FILE* fp = fopen(path.c_str(), "rb");
    // A file that cannot be opened gives the same empty result as an empty file.
    if (!fp) return out;
    unsigned char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, fp)) > 0) out.insert(out.end(), buf, buf + n);
    fclose(fp);
    return out;
}

// RGBA with unassociated alpha, or RGB when samples is 3.
inline Bytes makeTiff(int w, int h, int samples, const Bytes& pixels) {
    // A writable array, because mkstemp replaces the X characters in place with the name it chose.
    char path[] = "/tmp/ge-tiff-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return Bytes();
    // The descriptor served only to reserve a unique name; TIFFOpen opens the path again and
    // overwrites the empty file.
    close(fd);
    TIFF* tif = TIFFOpen(path, "w");
    if (!tif) return Bytes();
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(w));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(h));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    // One strip holds all rows.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(h));
    if (samples == 4) {
        // Declares the fourth sample as alpha that has not been multiplied into the colours, which
        // tells a reader to do so itself.
        uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    for (int y = 0; y < h; y++)
        TIFFWriteScanline(tif, const_cast<unsigned char*>(pixels.data() + y * w * samples), y, 0);
    // Closing writes the directory that describes the image, so the file is complete only after
    // this and must not be read earlier.
    TIFFClose(tif);
    Bytes out = readAllBytes(path);
    unlink(path);
    return out;
}

// Lossless, so the decoded pixels are exact.
inline Bytes makeWebp(int w, int h, const Bytes& rgba) {
    uint8_t* encoded = nullptr;
    // The stride is w * 4 bytes with no padding. The encoder allocates the output, which has to be
    // released with WebPFree.
    const size_t n = WebPEncodeLosslessRGBA(rgba.data(), w, h, w * 4, &encoded);
    Bytes out(encoded, encoded + n);
    WebPFree(encoded);
    return out;
}

inline Bytes gzipBytes(const Bytes& in) {
    z_stream zs{};
    // 15 is the largest window, and adding 16 asks zlib for a gzip header and trailer instead of
    // its own.
    deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    Bytes out(deflateBound(&zs, in.size()) + 32);
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = static_cast<uInt>(in.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    // The buffer is sized from deflateBound, so a single call with Z_FINISH completes the stream;
    // total_out then gives the true size.
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

inline Bytes zlibBytes(const Bytes& in) {
    uLongf n = compressBound(in.size());
    Bytes packed(n);
    // n goes in as the room available and comes back as the size used, which the resize below
    // needs.
    compress(packed.data(), &n, in.data(), in.size());
    packed.resize(n);
    return packed;
}

// "GEZ!" container: magic, compression 0, version 2, reserved, length (big-endian), zlib data.
inline Bytes gezBytes(const Bytes& in) {
    const Bytes packed = zlibBytes(in);
    Bytes out = {'G', 'E', 'Z', '!', 0, 0, 0, 2, 0, 0, 0, 0};
    // The length of the unpacked input, not of the packed data. It lands at bytes 12 to 15 with
    // the highest byte first: 300 is stored as 0, 0, 1, 44.
    const uint32_t len = static_cast<uint32_t>(in.size());
    out.push_back(static_cast<unsigned char>(len >> 24));
    out.push_back(static_cast<unsigned char>(len >> 16));
    out.push_back(static_cast<unsigned char>(len >> 8));
    out.push_back(static_cast<unsigned char>(len));
    out.insert(out.end(), packed.begin(), packed.end());
    return out;
}

// An 18-byte TGA header; the pixels follow as given.
inline Bytes makeTga(int type, int w, int h, int depth, int descriptor, const Bytes& pixelData,
                     const Bytes& idField = Bytes()) {
    Bytes out(18, 0);
    // The ID length has one byte, so idField may have at most 255 bytes. Header fields not set
    // here stay 0.
    out[0] = static_cast<unsigned char>(idField.size());
    out[2] = static_cast<unsigned char>(type);
    // Sizes are little-endian: 32767 is stored as 0xFF, 0x7F.
    out[12] = static_cast<unsigned char>(w & 0xFF);
    out[13] = static_cast<unsigned char>((w >> 8) & 0xFF);
    out[14] = static_cast<unsigned char>(h & 0xFF);
    out[15] = static_cast<unsigned char>((h >> 8) & 0xFF);
    out[16] = static_cast<unsigned char>(depth);
    out[17] = static_cast<unsigned char>(descriptor);
    // The ID field lies between header and pixels, so a reader must skip the length given in byte
    // 0 to find the pixels.
    out.insert(out.end(), idField.begin(), idField.end());
    out.insert(out.end(), pixelData.begin(), pixelData.end());
    return out;
}

} // namespace getest
