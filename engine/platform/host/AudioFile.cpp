// RIFF/WAVE chunk walk for the PCM-only reader.
#include "platform/host/AudioFile.h"

#include <cctype>
#include <cstring>

#include "base/FileUtils.h"

namespace host {

namespace {

// Locates the fmt and data chunks of a WAVE file once, in AudioFile::open, and then serves byte
// ranges of the data chunk. The byte order comes from the first four bytes and is passed to every
// integer decode while the chunks are walked. After open the format, data offset and data size
// stay fixed, and readBytes works from them alone. It seeks before reading, so offsets may come in
// any order, but calls on one object share a file position and must not overlap.
constexpr uint16_t kWaveFormatPcm = 1;
constexpr uint16_t kWaveFormatFloat = 3;
constexpr uint16_t kWaveFormatExtensible = 0xFFFE;

uint16_t audioFileU16(const unsigned char* p, bool big) {
    return big ? uint16_t(p[0] << 8 | p[1]) : uint16_t(p[1] << 8 | p[0]);
}

uint32_t audioFileU32(const unsigned char* p, bool big) {
    // Widened before shifting: a top byte of 0x80 or more would otherwise reach the sign bit of
    // int.
    return big ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
               : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

bool audioFileReadAt(FILE* fp, uint64_t offset, void* buffer, size_t bytes) {
    return fseeko(fp, static_cast<off_t>(offset), SEEK_SET) == 0 && fread(buffer, 1, bytes, fp) == bytes;
}

// Fills format from a fmt chunk body; false when it is too short or names no channels, rate
// or bit depth.
bool audioFileParseFmt(const unsigned char* body, uint32_t size, bool big, AudioFileDataFormat& format) {
    // The last field read below, the bit depth, ends at byte 16.
    if (size < 16) return false;
    uint16_t tag = audioFileU16(body, big);
    format.channels = audioFileU16(body + 2, big);
    format.sampleRate = audioFileU32(body + 4, big);
    format.bitsPerChannel = audioFileU16(body + 14, big);
    if (tag == kWaveFormatExtensible) {
        // The sub-format GUID starts with the plain format tag.
        if (size < 40) return false;
        // The GUID begins after 16 basic bytes, a 2-byte extension size, 2 bytes of valid bits and
        // a 4-byte channel mask.
        tag = audioFileU16(body + 24, big);
    }
    // Any other tag leaves both flags false and still succeeds, so callers must test them.
    format.linearPcm = tag == kWaveFormatPcm;
    format.floatingPoint = tag == kWaveFormatFloat;
    return format.channels > 0 && format.sampleRate > 0 && format.bitsPerChannel > 0;
}

} // namespace

std::string audioFileExtension(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a directory: "a.b/c" gives "".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
    std::string ext = path.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return ext;
}

std::unique_ptr<AudioFile> AudioFile::open(const std::string& path, long* error) {
    long ignored;
    long& err = error ? *error : ignored;
    FILE* fp = ge::openRegularFile(path, "rb");
    if (!fp) {
        err = kAudioFileOpenError;
        return nullptr;
    }
    std::unique_ptr<AudioFile> file(new AudioFile());
    // The object owns fp from here, so each early return closes it through the destructor.
    file->file_ = fp;
    if (fseeko(fp, 0, SEEK_END) != 0) {
        err = kAudioFileReadError;
        return nullptr;
    }
    const uint64_t fileSize = static_cast<uint64_t>(ftello(fp));
    unsigned char header[12];
    if (fileSize < 12 || !audioFileReadAt(fp, 0, header, 12) || memcmp(header + 8, "WAVE", 4) != 0 ||
        (memcmp(header, "RIFF", 4) != 0 && memcmp(header, "RIFX", 4) != 0)) {
        err = kAudioFileNotWaveError;
        return nullptr;
    }
    const bool big = header[3] == 'X';
    bool haveFmt = false, haveData = false;
    uint64_t pos = 12;
    // Chunks may come in any order; a data chunk whose size overruns the file is the last one.
    while (pos + 8 <= fileSize && !(haveFmt && haveData)) {
        unsigned char chunk[8];
        if (!audioFileReadAt(fp, pos, chunk, 8)) break;
        const uint32_t size = audioFileU32(chunk + 4, big);
        const uint64_t body = pos + 8;
        if (memcmp(chunk, "fmt ", 4) == 0 && !haveFmt) {
            unsigned char fmt[40] = {};
            // Reads at most 40 bytes, while the parser gets the stated size for its length checks.
            const uint32_t want = size < sizeof fmt ? size : sizeof fmt;
            if (body + want > fileSize || !audioFileReadAt(fp, body, fmt, want) ||
                !audioFileParseFmt(fmt, size, big, file->format_)) {
                err = kAudioFileBadFormatError;
                return nullptr;
            }
            file->format_.bigEndian = big;
            haveFmt = true;
        } else if (memcmp(chunk, "data", 4) == 0 && !haveData) {
            file->dataOffset_ = body;
            const uint64_t held = fileSize - body;
            // With the body at 44 in a 1044-byte file, a stated 5000 becomes 1000.
            file->dataBytes_ = size < held ? size : held;
            haveData = true;
        }
        // The sum is 64-bit, so a huge size cannot wrap back. Body 20 with size 5 gives 26.
        pos = body + size + (size & 1);  // chunks are padded to an even size
    }
    if (!haveFmt || !haveData) {
        err = kAudioFileNotWaveError;
        return nullptr;
    }
    err = kAudioFileNoError;
    return file;
}

AudioFile::~AudioFile() {
    if (file_) fclose(file_);
}

long AudioFile::readBytes(uint64_t offset, uint64_t* ioBytes, void* buffer) {
    if (!ioBytes) return kAudioFileReadError;
    uint64_t want = *ioBytes;
    *ioBytes = 0;
    if (offset >= dataBytes_) return kAudioFileNoError;
    // With 1000 data bytes, offset 900 and 200 wanted, 100 are read.
    if (want > dataBytes_ - offset) want = dataBytes_ - offset;
    if (fseeko(file_, static_cast<off_t>(dataOffset_ + offset), SEEK_SET) != 0) return kAudioFileReadError;
    const size_t got = fread(buffer, 1, static_cast<size_t>(want), file_);
    *ioBytes = got;
    // On a short read *ioBytes still holds the count delivered.
    return got == want ? kAudioFileNoError : kAudioFileReadError;
}

} // namespace host
