// Inflating zlib and gzip streams, the output bound, and the GEZ container formats.
#include <gtest/gtest.h>
#include <zlib.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/ZipUtils.h"

namespace {

using Bytes = std::vector<unsigned char>;

// The generator is seeded with a constant, so the same n gives the same bytes on each run, and a
// shorter result is a prefix of a longer one. The repeating 0..96 ramp, with four pseudo-random
// bits mixed in, leaves data that shrinks but is not trivial to inflate.
Bytes patterned(size_t n) {
    Bytes b(n);
    uint32_t x = 12345;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        b[i] = static_cast<unsigned char>((i % 97) ^ (x >> 24 & 0x0F));
    }
    return b;
}

// windowBits picks the wrapper as well as the window: 15 writes a zlib header and an Adler-32
// trailer, while 15 + 16 = 31 writes a gzip header and a CRC-32 trailer around the same deflate
// data.
Bytes deflateWith(const Bytes& raw, int windowBits) {
    z_stream s{};
    EXPECT_EQ(deflateInit2(&s, 9, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound needs an initialised stream, and its worst-case size is what lets a single
    // Z_FINISH call end with Z_STREAM_END instead of running out of room.
    Bytes out(deflateBound(&s, raw.size()) + 64);
    s.next_in = const_cast<Bytef*>(raw.data());
    s.avail_in = static_cast<uInt>(raw.size());
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&s, Z_FINISH), Z_STREAM_END);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

Bytes zlibOf(const Bytes& raw) { return deflateWith(raw, 15); }
Bytes gzipOf(const Bytes& raw) { return deflateWith(raw, 15 + 16); }

// Owns the buffer the inflater allocated and frees it with free(); a null buffer after a failure
// is fine there. Initialise it straight from inflateAll and do not copy it, because two instances
// would free the same pointer.
struct Inflated {
    ssize_t length;
    unsigned char* out;
    Bytes bytes() const { return out ? Bytes(out, out + length) : Bytes(); }
    ~Inflated() { free(out); }
};

Inflated inflateAll(const Bytes& in, ssize_t hint = 0) {
    // A non-null marker: if a failing call left the output pointer untouched, a later comparison
    // with nullptr would catch it. Starting from nullptr would hide that.
    unsigned char* out = reinterpret_cast<unsigned char*>(1);
    // A hint of 0 goes through the overload without a hint, so both entry points are exercised by
    // the same helper.
    ssize_t n = hint > 0 ? ge::ZipUtils::inflateMemoryWithHint(in.data(), static_cast<ssize_t>(in.size()), &out, hint)
                         : ge::ZipUtils::inflateMemory(in.data(), static_cast<ssize_t>(in.size()), &out);
    return Inflated{n, out};
}

void putBigEndian(Bytes& b, size_t at, uint32_t v, int bytes) {
    // Writes the lowest `bytes` bytes of v, most significant first: 3001 is 0x0BB9, so with four
    // bytes the output is 00 00 0B B9. Higher bits of v are dropped.
    for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * (bytes - 1 - i)));
}

// Builds a 16-byte header followed by a zlib stream: magic at 0, kind at 3, compression at 4,
// version at 6, inflated length at 12. Bytes 8 to 11 stay zero. Kind 'p' merely labels the
// container here; the body stays in the clear until referenceScramble is applied.
Bytes gezOf(const Bytes& raw, char kind, uint16_t compression = 0, uint16_t version = 0) {
    Bytes body = zlibOf(raw);
    Bytes c(16 + body.size());
    memcpy(c.data(), "GEZ", 3);
    memcpy(c.data() + 16, body.data(), body.size());
    c[3] = static_cast<unsigned char>(kind);
    putBigEndian(c, 4, compression, 2);
    putBigEndian(c, 6, version, 2);
    putBigEndian(c, 12, static_cast<uint32_t>(raw.size()), 4);
    return c;
}

// The container is taken by value because unpacking a 'p' container changes its bytes in place,
// and callers go on to compare theirs. Returns the inflated length, the engine's own negative
// code, or -2.
int unpack(Bytes container, Bytes* result = nullptr) {
    unsigned char* out = reinterpret_cast<unsigned char*>(1);
    int n = ge::ZipUtils::inflateGEZBuffer(container.data(), static_cast<ssize_t>(container.size()), &out);
    if (n >= 0 && result) result->assign(out, out + n);
    if (n < 0 && out != nullptr) return -2;   // a failure must not leave a pointer behind
    free(out);
    return n;
}

TEST(ZipUtils, gzipAndZlibOfTheSameDataInflateAlike) {
    Bytes raw = patterned(5000);
    Inflated z = inflateAll(zlibOf(raw));
    Inflated g = inflateAll(gzipOf(raw));
    EXPECT_EQ(z.length, 5000);
    EXPECT_EQ(z.bytes(), raw);
    EXPECT_EQ(g.bytes(), raw);
}

TEST(ZipUtils, oneMebibyteOutputGrowsFromTheHint) {
    Bytes raw = patterned(1 << 20);
    Inflated a = inflateAll(zlibOf(raw));
    EXPECT_EQ(a.length, 1 << 20);
    EXPECT_EQ(a.bytes(), raw);
    // With a hint of one byte the output has to grow all the way to 1,048,576 bytes, so data lost
    // while the buffer is enlarged would show in the comparison.
    Inflated tiny = inflateAll(gzipOf(raw), 1);
    EXPECT_EQ(tiny.bytes(), raw);
}

TEST(ZipUtils, brokenStreamsGiveZeroAndNull) {
    Bytes stream = zlibOf(patterned(100000));
    // The cases fail at different stages. Half a stream ends inside the data, two bytes are just
    // the zlib header, and the text has no valid header. Flipping the last byte damages the
    // Adler-32 trailer, so the error appears after all the data has been inflated and the finished
    // output must still be discarded.
    struct Case {
        const char* name;
        Bytes in;
    } cases[] = {
        {"truncated", Bytes(stream.begin(), stream.begin() + stream.size() / 2)},
        {"header only", Bytes(stream.begin(), stream.begin() + 2)},
        {"garbage", Bytes{'n', 'o', 't', ' ', 'z', 'l', 'i', 'b'}},
        {"bad checksum", [&] { Bytes b = stream; b.back() ^= 0xFF; return b; }()},
    };
    for (const auto& c : cases) {
        Inflated r = inflateAll(c.in);
        EXPECT_EQ(r.length, 0) << c.name;
        EXPECT_EQ(r.out, nullptr) << c.name;
    }
    unsigned char* out = reinterpret_cast<unsigned char*>(1);
    EXPECT_EQ(ge::ZipUtils::inflateMemory(nullptr, 10, &out), 0);
    EXPECT_EQ(out, nullptr);
}

TEST(ZipUtils, resultAboveTheConfiguredMaximumFails) {
    // The maximum is process-wide state. It is put back before the expectations, so later tests in
    // this process run with the default whatever the outcome here.
    ge::ZipUtils::setMaxInflateSize(4096);
    Bytes fits = patterned(4096);
    Bytes over = patterned(4097);
    // Growing from 16 bytes must be able to land on exactly 4096; the next two calls show that one
    // byte more fails, both when growing and when the hint itself is above the maximum.
    Inflated a = inflateAll(zlibOf(fits), 16);
    Inflated b = inflateAll(zlibOf(over), 16);
    Inflated c = inflateAll(gzipOf(over), 1 << 20);
    int gez = unpack(gezOf(over, '!'));
    ge::ZipUtils::setMaxInflateSize(ge::ZipUtils::kDefaultMaxInflateSize);
    EXPECT_EQ(a.length, 4096);
    EXPECT_EQ(b.length, 0);
    EXPECT_EQ(b.out, nullptr);
    EXPECT_EQ(c.out, nullptr);
    EXPECT_EQ(gez, -1);
    EXPECT_EQ(ge::ZipUtils::getMaxInflateSize(), size_t(256) << 20);
}

TEST(ZipUtils, perCallLimitBoundsOneCallUnderTheProcessCap) {
    ge::ZipUtils::setMaxInflateSize(8192);
    // The smaller of the per-call limit and the process cap decides, and a limit of 0 means that
    // the cap alone applies. For example, 8193 bytes with a limit of 1 << 20 still fail against
    // the cap of 8192.
    struct Case {
        const char* name;
        size_t rawSize;
        size_t limit;
        ssize_t hint;
        ssize_t expected;
    } cases[] = {
        {"exactly the limit", 4096, 4096, 16, 4096},
        {"one byte over", 4097, 4096, 16, 0},
        {"hint above the limit", 4097, 4096, 1 << 20, 0},
        {"no limit: the process cap holds", 8192, 0, 16, 8192},
        {"limit above the cap: the cap holds", 8193, 1 << 20, 16, 0},
    };
    for (const auto& c : cases) {
        Bytes raw = patterned(c.rawSize);
        Bytes z = zlibOf(raw);
        unsigned char* out = reinterpret_cast<unsigned char*>(1);
        ssize_t n = ge::ZipUtils::inflateMemoryWithHint(z.data(), static_cast<ssize_t>(z.size()), &out, c.hint, c.limit);
        EXPECT_EQ(n, c.expected) << c.name;
        if (c.expected > 0) {
            EXPECT_EQ(Bytes(out, out + n), raw) << c.name;
        } else {
            EXPECT_EQ(out, nullptr) << c.name;
        }
        free(out);
    }
    Bytes g = gzipOf(patterned(3000));
    unsigned char* out = nullptr;
    // The same boundary on the overload without a hint and with gzip input: 3000 bytes fail under
    // a limit of 2999 and pass under 3000.
    EXPECT_EQ(ge::ZipUtils::inflateMemory(g.data(), static_cast<ssize_t>(g.size()), &out, 2999), 0);
    EXPECT_EQ(ge::ZipUtils::inflateMemory(g.data(), static_cast<ssize_t>(g.size()), &out, 3000), 3000);
    free(out);
    ge::ZipUtils::setMaxInflateSize(ge::ZipUtils::kDefaultMaxInflateSize);
}

TEST(ZipUtils, recognisesBufferKinds) {
    Bytes gez = gezOf(patterned(100), '!');
    // Sixteen bytes is the full header, so 15 must be refused even though the magic and the kind
    // are already readable.
    EXPECT_TRUE(ge::ZipUtils::isGEZBuffer(gez.data(), 16));
    EXPECT_FALSE(ge::ZipUtils::isGEZBuffer(gez.data(), 15));
    Bytes other = gez;
    other[3] = 'x';
    EXPECT_FALSE(ge::ZipUtils::isGEZBuffer(other.data(), static_cast<ssize_t>(other.size())));
    Bytes gz = gzipOf(patterned(10));
    // Two bytes are enough, since the gzip magic is two bytes long.
    EXPECT_TRUE(ge::ZipUtils::isGZipBuffer(gz.data(), 2));
    EXPECT_FALSE(ge::ZipUtils::isGZipBuffer(gz.data(), 1));
    EXPECT_FALSE(ge::ZipUtils::isGZipBuffer(gez.data(), 16));
}

TEST(ZipUtils, plainContainerUnpacksAndBadHeadersGiveMinusOne) {
    Bytes raw = patterned(3000);
    Bytes result;
    // Version 2 is the highest one accepted for a plain container in this test; the table below
    // has version 3 refused.
    EXPECT_EQ(unpack(gezOf(raw, '!', 0, 2), &result), 3000);
    EXPECT_EQ(result, raw);
    Bytes shortBody = gezOf(raw, '!');
    putBigEndian(shortBody, 12, 3001, 4);   // header claims more than the stream holds
    Bytes truncated = gezOf(raw, '!');
    // Removes the four checksum bytes and six bytes of compressed data, while the header still
    // claims 3000.
    truncated.resize(truncated.size() - 10);
    struct Case {
        const char* name;
        Bytes in;
    } cases[] = {
        {"version 3", gezOf(raw, '!', 0, 3)},
        {"compression 1", gezOf(raw, '!', 1, 0)},
        {"scrambled version 1", gezOf(raw, 'p', 0, 1)},
        {"first 15 bytes", Bytes(shortBody.begin(), shortBody.begin() + 15)},
        {"length beyond the stream", shortBody},
        {"truncated stream", truncated},
    };
    // Expecting exactly -1 also checks the output pointer, as unpack turns a failure that leaves
    // one behind into -2.
    for (const auto& c : cases) EXPECT_EQ(unpack(c.in), -1) << c.name;
}

// The key stream and scrambling written out here from the container's description, so that
// the engine's unscrambling is checked against an independent implementation.
void referenceXxtea(uint32_t* v, int n, const uint32_t k[4]) {
    // z starts as the last word, so the block is treated as a ring and the first word is mixed
    // with the end of it.
    uint32_t y, z = v[n - 1], sum = 0;
    // For the 1024-word block 52 / n is 0, which leaves six rounds.
    int rounds = 6 + 52 / n;
    while (rounds-- > 0) {
        sum += 0x9E3779B9u;
        // e shifts the key order from round to round. In the first round sum ends in 0xB9, so e is
        // 2 and words 0, 1, 2, 3 use k[2], k[3], k[0], k[1].
        uint32_t e = (sum >> 2) & 3;
        int p;
        for (p = 0; p < n; ++p) {
            y = v[(p + 1) % n];
            // The right side reads the old z, then z takes the new word for the next step. For the
            // last word y is v[0], already updated in this round. Both orders are part of the
            // cipher, and the additions rely on unsigned wrap-around.
            z = v[p] += (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (k[(p & 3) ^ e] ^ z));
        }
    }
}

std::vector<uint32_t> testBlock() {
    std::vector<uint32_t> block(1024);
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint32_t>(i * 2654435761u + 17);
    return block;
}

// The settings case supplies these same four words as hexadecimal text, so the two must be changed
// together.
const uint32_t kTestKey[4] = {0x01234567u, 0x89ABCDEFu, 0xFEDCBA98u, 0x76543210u};

Bytes referenceScramble(Bytes c) {
    std::vector<uint32_t> stream = testBlock();
    referenceXxtea(stream.data(), 1024, kTestKey);
    // Counting starts at byte 12, so the length field is scrambled along with the body. A tail
    // shorter than four bytes stays as it is: 50 bytes give 38 / 4 = 9 words and leave two bytes
    // alone.
    size_t words = (c.size() - 12) / 4, k = 0;
    auto xorAt = [&](size_t w) {
        // k counts the words scrambled so far, not their position: word 512 takes stream[512], but
        // word 576 takes stream[513]. After 1024 uses the stream starts again.
        uint32_t s = stream[k++ % 1024];
        for (int b = 0; b < 4; ++b) c[12 + w * 4 + b] ^= static_cast<unsigned char>(s >> (8 * b));
    };
    for (size_t i = 0; i < words && i < 512; ++i) xorAt(i);
    // Past the first 512 words, which are 2048 bytes, one word in 64 is scrambled.
    for (size_t i = 512; i < words; i += 64) xorAt(i);
    return c;
}

// Stores the block as 4096 bytes, low byte of each word first. mkstemp fills in the name inside
// path, so the returned string is the real file, which the caller has to delete.
std::string writeBlockFile() {
    char path[] = "/tmp/ge-gez-stream-XXXXXX";
    int fd = mkstemp(path);
    std::vector<uint32_t> block = testBlock();
    Bytes bytes;
    for (uint32_t w : block)
        for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<unsigned char>(w >> (8 * b)));
    EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);
    return path;
}

// Each scrambled-container case runs in its own process: the key stream is computed once.
void expectScrambledRoundTrip(bool fromSettings) {
    std::string file;
    if (fromSettings) {
        file = writeBlockFile();
        // Nothing here asks for the key to be loaded; unpacking has to pick up both variables by
        // itself.
        setenv("GE_GEZ_KEY", "0123456789abcdefFEDCBA9876543210", 1);
        setenv("GE_GEZ_KEY_STREAM", file.c_str(), 1);
    } else {
        std::vector<uint32_t> block = testBlock();
        ge::ZipUtils::setGEZKey(kTestKey[0], kTestKey[1], kTestKey[2], kTestKey[3]);
        ge::ZipUtils::setGEZKeyStreamBlock(block.data(), block.size());
    }
    Bytes raw = patterned(40000);   // large enough for words past the fully covered 2 KiB
    // Some 13,334 random bytes hardly compress, which keeps the container well beyond the fully
    // scrambled part.
    for (size_t i = 0; i < raw.size(); i += 3) raw[i] = static_cast<unsigned char>(rand());
    Bytes plain = gezOf(raw, 'p');
    Bytes scrambled = referenceScramble(plain);
    Bytes result;
    int n = unpack(scrambled, &result);
    // Unscrambling is its own inverse: scrambling a plain container in place builds one too.
    Bytes selfBuilt = plain;
    unsigned char* out = nullptr;
    // The return value is ignored on purpose: the body was in the clear, so this call scrambles
    // it, and what matters is the bytes left in selfBuilt.
    ge::ZipUtils::inflateGEZBuffer(selfBuilt.data(), static_cast<ssize_t>(selfBuilt.size()), &out);
    free(out);
    if (!file.empty()) unlink(file.c_str());
    // Exit code 1 means that unpacking failed and 2 that the in-place bytes differ, so a failing
    // death test shows which half broke.
    if (n != 40000 || result != raw) {
        fprintf(stderr, "unpacked %d bytes, match %d\n", n, result == raw);
        _exit(1);
    }
    if (selfBuilt != scrambled) {
        fprintf(stderr, "in-place scrambling differs from the reference\n");
        _exit(2);
    }
    fprintf(stderr, "scrambled ok\n");
    _exit(0);
}

TEST(ZipUtilsDeathTest, scrambledContainerUnpacksWithKeyFromSettings) {
    EXPECT_EXIT(expectScrambledRoundTrip(true), testing::ExitedWithCode(0), "scrambled ok");
}

TEST(ZipUtilsDeathTest, scrambledContainerUnpacksWithKeySetByTheApplication) {
    EXPECT_EXIT(expectScrambledRoundTrip(false), testing::ExitedWithCode(0), "scrambled ok");
}

TEST(ZipUtilsDeathTest, scrambledContainerWithoutKeyFails) {
    // The child process keeps the cleared environment away from the other tests. The result must
    // be -1 rather than -2, so the output pointer has to be null as well.
    EXPECT_EXIT(
        {
            unsetenv("GE_GEZ_KEY");
            unsetenv("GE_GEZ_KEY_STREAM");
            bool loaded = ge::ZipUtils::loadGEZKeyFromSettings();
            int n = unpack(gezOf(patterned(100), 'p'));
            fprintf(stderr, "loaded %d result %d\n", loaded, n);
            _exit(0);
        },
        testing::ExitedWithCode(0), "loaded 0 result -1");
}

} // namespace
