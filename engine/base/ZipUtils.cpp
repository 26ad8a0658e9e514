// ZipUtils: zlib/gzip inflate with a growing buffer and the GEZ container formats.
#include "base/ZipUtils.h"

#include <zlib.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "base/FileUtils.h"
#include "base/Hex.h"
#include "base/Log.h"
#include "base/SizeLimit.h"

namespace ge {

namespace {

// Process-wide state of the scrambled container; guarded because image loads run on workers.
struct ZipGezKeyState {
    // Each function that touches these fields either takes this mutex or is called by one that
    // already holds it.
    std::mutex mutex;
    uint32_t key[4] = {0, 0, 0, 0};
    // Zero is a valid key part, so a separate flag records which parts have been supplied.
    bool keySet[4] = {false, false, false, false};
    // Holds the supplied first block until zipKeyStream encrypts it in place; from then on it is
    // the key stream itself.
    uint32_t stream[ZipUtils::kKeyStreamWords] = {};
    bool streamSet = false;
    bool computed = false;
    // Limits the automatic look at the settings to one try, so that a missing key does not mean
    // reading the environment and the file again for each container.
    bool settingsTried = false;
};

ZipGezKeyState& zipGezKeyState() {
    static ZipGezKeyState state;
    return state;
}

SizeLimit& zipMaxInflate() {
    static SizeLimit limit("GE_MAX_INFLATE_SIZE", ZipUtils::kDefaultMaxInflateSize);
    return limit;
}

// Corrected block TEA over n words with a 128-bit key; 6 + 52 / n rounds.
void zipXxteaEncrypt(uint32_t* v, size_t n, const uint32_t key[4]) {
    const uint32_t delta = 0x9E3779B9u;
    // n must not be 0, which would divide by zero here and index before v below. For the 1024-word
    // key stream 52 / 1024 is 0, which gives 6 rounds.
    unsigned rounds = 6 + 52 / static_cast<unsigned>(n);
    uint32_t sum = 0;
    uint32_t z = v[n - 1];
    uint32_t y;
    // Captures by reference, so each call sees the current y, z and sum; those must be updated
    // before the call, as the loop below does.
    auto mx = [&](size_t p, unsigned e) {
        return (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (key[(p & 3) ^ e] ^ z));
    };
    do {
        sum += delta;
        unsigned e = (sum >> 2) & 3;
        size_t p = 0;
        for (; p < n - 1; ++p) {
            y = v[p + 1];
            // z takes the word just written, so each word depends on the one before it and the
            // words cannot be processed out of order or in parallel.
            z = v[p] += mx(p, e);
        }
        // The last word has no right neighbour, so it wraps round to v[0], which this round has
        // already changed. p is n - 1 here, as the inner loop left it.
        y = v[0];
        z = v[n - 1] += mx(p, e);
    } while (--rounds);
}

// Reads eight digits per part, most significant first: a text starting with "0000001F" gives
// out[0] = 31. A failure part way can leave earlier parts written, so the result counts only when
// this returns true.
bool zipParseKey(const char* text, uint32_t out[4]) {
    if (!text || strlen(text) != 32) return false;
    for (int i = 0; i < 4; ++i) {
        uint32_t v = 0;
        for (int j = 0; j < 8; ++j) {
            char c = text[i * 8 + j];
            const int d = hexDigitValue(c);
            if (d < 0) return false;
            v = (v << 4) | static_cast<uint32_t>(d);
        }
        out[i] = v;
    }
    return true;
}

bool zipReadKeyStream(const char* path, uint32_t out[ZipUtils::kKeyStreamWords]) {
    if (!path || !*path) return false;
    FILE* f = openRegularFile(path, "rb");
    if (!f) return false;
    unsigned char bytes[ZipUtils::kKeyStreamWords * 4];
    size_t got = fread(bytes, 1, sizeof(bytes), f);
    // Reading one more byte proves that the file ends after exactly 4096 bytes; a longer file is
    // refused just like a shorter one.
    int extra = fgetc(f);
    fclose(f);
    if (got != sizeof(bytes) || extra != EOF) return false;
    for (size_t i = 0; i < ZipUtils::kKeyStreamWords; ++i) {
        // The words are put together byte by byte, so the file means the same on processors of
        // either byte order.
        out[i] = uint32_t(bytes[i * 4]) | (uint32_t(bytes[i * 4 + 1]) << 8) |
                 (uint32_t(bytes[i * 4 + 2]) << 16) | (uint32_t(bytes[i * 4 + 3]) << 24);
    }
    return true;
}

// Loads missing parts from the settings; caller holds the lock.
bool zipLoadSettingsLocked(ZipGezKeyState& s) {
    s.settingsTried = true;
    if (s.computed) return true;
    // Both settings are read into locals first, so a malformed one leaves the shared state as it
    // was.
    uint32_t key[4];
    uint32_t stream[ZipUtils::kKeyStreamWords];
    bool keyOk = zipParseKey(getenv("GE_GEZ_KEY"), key);
    bool streamOk = zipReadKeyStream(getenv("GE_GEZ_KEY_STREAM"), stream);
    // The key and the block are stored independently: one valid setting is kept even when the
    // other is missing, and the application can still supply the rest.
    if (keyOk) {
        for (int i = 0; i < 4; ++i) {
            s.key[i] = key[i];
            s.keySet[i] = true;
        }
    }
    if (streamOk) {
        memcpy(s.stream, stream, sizeof(stream));
        s.streamSet = true;
    }
    return keyOk && streamOk;
}

// Computes the key stream once; false when the key or the first block was never supplied.
const uint32_t* zipKeyStream() {
    ZipGezKeyState& s = zipGezKeyState();
    std::lock_guard<std::mutex> lock(s.mutex);
    // The pointer is used after the lock is released. That works because no function writes to the
    // stream once computed is true, a rule any new setter has to keep.
    if (s.computed) return s.stream;
    bool complete = s.streamSet && s.keySet[0] && s.keySet[1] && s.keySet[2] && s.keySet[3];
    if (!complete && !s.settingsTried) {
        zipLoadSettingsLocked(s);
        complete = s.streamSet && s.keySet[0] && s.keySet[1] && s.keySet[2] && s.keySet[3];
    }
    if (!complete) return nullptr;
    // Encrypts in place, so this must run only once: a second pass would encrypt the finished
    // stream again and give different words.
    zipXxteaEncrypt(s.stream, ZipUtils::kKeyStreamWords, s.key);
    s.computed = true;
    return s.stream;
}

uint32_t zipReadBigEndian32(const unsigned char* p) {
    // Each byte is widened before the shift; otherwise a first byte of 0x80 or more would be
    // shifted into the sign bit of an int.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

uint16_t zipReadBigEndian16(const unsigned char* p) {
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

// Applies the word low byte first through single bytes, so neither the alignment of p nor the
// processor's byte order matters.
void zipXorWord(unsigned char* p, uint32_t k) {
    p[0] ^= static_cast<unsigned char>(k);
    p[1] ^= static_cast<unsigned char>(k >> 8);
    p[2] ^= static_cast<unsigned char>(k >> 16);
    p[3] ^= static_cast<unsigned char>(k >> 24);
}

// Fully covers the first 512 words after offset 12, then one word in 64.
void zipUnscramble(unsigned char* buffer, ssize_t length, const uint32_t* stream) {
    // The caller has checked that length is at least 16, so there is at least one word. One to
    // three bytes left over at the end stay unchanged: a length of 30 gives 18 / 4 = 4 words and
    // leaves 2 bytes.
    const size_t words = static_cast<size_t>((length - 12) / 4);
    unsigned char* base = buffer + 12;
    size_t k = 0;
    auto next = [&]() {
        uint32_t w = stream[k];
        k = (k + 1) % ZipUtils::kKeyStreamWords;
        return w;
    };
    const size_t secure = words < 512 ? words : 512;
    for (size_t i = 0; i < secure; ++i) zipXorWord(base + i * 4, next());
    // The stream moves on by one word for each word changed, not for each word passed over: word
    // 512 uses stream[512] and word 576 uses stream[513]. The index wraps to 0 after 1024 uses.
    for (size_t i = 512; i < words; i += 64) zipXorWord(base + i * 4, next());
}

// Z_OK with *out owning outLength bytes, or a zlib error code.
int zipInflateWithHint(const unsigned char* in, ssize_t inLength, unsigned char** out, ssize_t* outLength,
                       size_t bufferSize, size_t callLimit) {
    size_t maxSize = ZipUtils::getMaxInflateSize();
    // A limit for the call can only lower the process-wide maximum, never raise it; 0 means no
    // limit of its own.
    if (callLimit > 0 && callLimit < maxSize) maxSize = callLimit;
    // One byte beyond the maximum tells an oversize result from one that just fits.
    const size_t cap = maxSize < SIZE_MAX ? maxSize + 1 : maxSize;
    if (bufferSize == 0) bufferSize = 1;
    if (bufferSize > cap) bufferSize = cap;
    // zlib counts input in a 32-bit uInt, so a longer input would be cut short by the cast below.
    // *out is not written on this path, so the caller must have set it to null.
    if (static_cast<unsigned long long>(inLength) > UINT_MAX) return Z_DATA_ERROR;
    unsigned char* buffer = static_cast<unsigned char*>(malloc(bufferSize));
    *out = buffer;
    if (!buffer) return Z_MEM_ERROR;

    z_stream stream;
    memset(&stream, 0, sizeof(stream));
    stream.next_in = const_cast<Bytef*>(in);
    stream.avail_in = static_cast<uInt>(inLength);
    stream.next_out = buffer;
    stream.avail_out = static_cast<uInt>(bufferSize > UINT_MAX ? UINT_MAX : bufferSize);
    // 15 is the largest window size, and adding 32 makes zlib tell zlib and gzip headers apart by
    // itself.
    int err = inflateInit2(&stream, 15 + 32);
    if (err != Z_OK) return err;

    size_t produced = 0;
    for (;;) {
        Bytef* before = stream.next_out;
        err = inflate(&stream, Z_NO_FLUSH);
        produced += static_cast<size_t>(stream.next_out - before);
        if (err == Z_STREAM_END) break;
        // There is no preset dictionary to offer, so a stream that asks for one counts as corrupt.
        if (err == Z_NEED_DICT) err = Z_DATA_ERROR;
        if (err == Z_DATA_ERROR || err == Z_MEM_ERROR || err == Z_STREAM_ERROR) {
            inflateEnd(&stream);
            return err;
        }
        if (stream.avail_out != 0) {
            // Room left but no end: the input ran out before the stream ended.
            inflateEnd(&stream);
            return Z_DATA_ERROR;
        }
        // The buffer still has space that did not fit into the 32-bit avail_out, so hand over the
        // next portion before thinking of growing.
        if (produced < bufferSize) {
            stream.avail_out = static_cast<uInt>(bufferSize - produced > UINT_MAX ? UINT_MAX : bufferSize - produced);
            continue;
        }
        if (bufferSize >= cap) {
            inflateEnd(&stream);
            return Z_BUF_ERROR;
        }
        // Testing against cap / 2 keeps the doubling from overflowing or passing the cap. With a
        // maximum of 1000 the cap is 1001, and a buffer of 300 grows to 600 and then to 1001.
        size_t grown = bufferSize > cap / 2 ? cap : bufferSize * 2;
        unsigned char* bigger = static_cast<unsigned char*>(realloc(buffer, grown));
        // A failed realloc leaves the old block alive, and *out still points to it, so the
        // caller's free releases it.
        if (!bigger) {
            inflateEnd(&stream);
            return Z_MEM_ERROR;
        }
        buffer = bigger;
        *out = buffer;
        // realloc may have moved the block, so the write position is worked out again from the new
        // start.
        stream.next_out = buffer + produced;
        size_t room = grown - produced;
        stream.avail_out = static_cast<uInt>(room > UINT_MAX ? UINT_MAX : room);
        bufferSize = grown;
    }
    inflateEnd(&stream);
    // The stream may end exactly in the extra byte: 1001 bytes against a maximum of 1000 arrive
    // here with Z_STREAM_END and must still fail.
    if (produced > maxSize) return Z_BUF_ERROR;
    *outLength = static_cast<ssize_t>(produced);
    return Z_OK;
}

} // namespace

size_t ZipUtils::getMaxInflateSize() { return zipMaxInflate().get(); }

void ZipUtils::setMaxInflateSize(size_t bytes) { zipMaxInflate().set(bytes); }

// A valid stream that inflates to nothing also returns 0, but with a block in *out that the caller
// must free. Telling it from a failure takes a look at *out, not only at the length.
ssize_t ZipUtils::inflateMemoryWithHint(const unsigned char* in, ssize_t inLength, unsigned char** out,
                                        ssize_t outLengthHint, size_t maxOutLength) {
    if (!out) return 0;
    *out = nullptr;
    if (!in || inLength <= 0) return 0;
    ssize_t outLength = 0;
    unsigned char* buffer = nullptr;
    int err = zipInflateWithHint(in, inLength, &buffer, &outLength,
                                 outLengthHint > 0 ? static_cast<size_t>(outLengthHint) : 1, maxOutLength);
    if (err != Z_OK) {
        // The helper leaves its block in buffer on failure, so it is released here; free accepts
        // the null left when nothing was allocated.
        free(buffer);
        return 0;
    }
    *out = buffer;
    return outLength;
}

ssize_t ZipUtils::inflateMemory(const unsigned char* in, ssize_t inLength, unsigned char** out,
                                size_t maxOutLength) {
    return inflateMemoryWithHint(in, inLength, out, kDefaultInflateHint, maxOutLength);
}

bool ZipUtils::isGZipBuffer(const unsigned char* buffer, ssize_t length) {
    return buffer && length >= 2 && buffer[0] == 0x1F && buffer[1] == 0x8B;
}

// The minimum of 16 bytes covers the whole header, so inflateGEZBuffer can read its fields without
// further length checks.
bool ZipUtils::isGEZBuffer(const unsigned char* buffer, ssize_t length) {
    return buffer && length >= 16 && buffer[0] == 'G' && buffer[1] == 'E' && buffer[2] == 'Z' &&
           (buffer[3] == '!' || buffer[3] == 'p');
}

int ZipUtils::inflateGEZBuffer(unsigned char* buffer, ssize_t length, unsigned char** out) {
    if (!out) return -1;
    *out = nullptr;
    if (!isGEZBuffer(buffer, length)) return -1;
    const uint16_t compression = zipReadBigEndian16(buffer + 4);
    const uint16_t version = zipReadBigEndian16(buffer + 6);
    if (buffer[3] == '!') {
        if (version > 2 || compression != 0) return -1;
    } else {
        if (version != 0 || compression != 0) return -1;
        const uint32_t* stream = zipKeyStream();
        if (!stream) {
            logWarning("ZipUtils: no key for scrambled containers");
            return -1;
        }
        // This must come before the size is read, because the scrambled part starts at offset 12,
        // where the size is. XOR undoes itself, so passing the same buffer in again would scramble
        // it once more.
        zipUnscramble(buffer, length, stream);
    }
    const uint32_t expected = zipReadBigEndian32(buffer + 12);
    // The size comes from the container, so it is checked before it decides how much memory to
    // allocate.
    if (expected > getMaxInflateSize()) return -1;
    // malloc(0) may return null, which would look like a lack of memory; one byte keeps an empty
    // result a success.
    unsigned char* block = static_cast<unsigned char*>(malloc(expected > 0 ? expected : 1));
    if (!block) return -1;
    uLongf destLength = expected;
    int err = uncompress(block, &destLength, buffer + 16, static_cast<uLong>(length - 16));
    // A stream shorter than the header says would leave bytes unset: treat it as corrupt.
    if (err != Z_OK || destLength != expected) {
        free(block);
        return -1;
    }
    *out = block;
    return static_cast<int>(expected);
}

void ZipUtils::setGEZKeyPart(int index, uint32_t value) {
    if (index < 0 || index > 3) return;
    ZipGezKeyState& s = zipGezKeyState();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.key[index] = value;
    s.keySet[index] = true;
}

void ZipUtils::setGEZKey(uint32_t part0, uint32_t part1, uint32_t part2, uint32_t part3) {
    setGEZKeyPart(0, part0);
    setGEZKeyPart(1, part1);
    setGEZKeyPart(2, part2);
    setGEZKeyPart(3, part3);
}

void ZipUtils::setGEZKeyStreamBlock(const uint32_t* words, size_t count) {
    if (!words || count != kKeyStreamWords) return;
    ZipGezKeyState& s = zipGezKeyState();
    std::lock_guard<std::mutex> lock(s.mutex);
    // After the computation the array holds the finished key stream, and copying a raw block over
    // it would change words that readers may be using.
    if (s.computed) return;
    memcpy(s.stream, words, sizeof(s.stream));
    s.streamSet = true;
}

bool ZipUtils::loadGEZKeyFromSettings() {
    ZipGezKeyState& s = zipGezKeyState();
    std::lock_guard<std::mutex> lock(s.mutex);
    // This also counts as the automatic try, so zipKeyStream will not read the settings again by
    // itself.
    return zipLoadSettingsLocked(s);
}

} // namespace ge
