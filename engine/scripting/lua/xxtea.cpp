// XXTEA decryption, in place on one word copy of the body.
#include "xxtea.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kXxteaDelta = 0x9E3779B9u;

// All arithmetic is unsigned and wraps modulo 2^32, which the cipher relies on. The key word
// follows from the position and the round: with p = 5 and e = 2, (5 & 3) ^ 2 picks k[3].
inline uint32_t xxteaMix(uint32_t sum, uint32_t y, uint32_t z, uint32_t p, uint32_t e, const uint32_t* k) {
    return (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (k[(p & 3) ^ e] ^ z));
}

// Needs n of at least 2. It runs the rounds backwards, with sum falling by delta to zero: two
// words take 6 + 26 = 32 rounds, sixty take 6.
void xxteaDecryptWords(uint32_t* v, uint32_t n, const uint32_t* k) {
    uint32_t rounds = 6 + 52 / n;
    uint32_t sum = rounds * kXxteaDelta;
    uint32_t y = v[0];
    while (rounds-- > 0) {
        const uint32_t e = (sum >> 2) & 3;
        uint32_t p;
        for (p = n - 1; p > 0; --p) {
            const uint32_t z = v[p - 1];
            y = v[p] -= xxteaMix(sum, y, z, p, e, k);
        }
        // The words form a ring, so the first word's predecessor is the last one, already changed
        // in this pass.
        const uint32_t z = v[n - 1];
        y = v[0] -= xxteaMix(sum, y, z, 0, e, k);
        sum -= kXxteaDelta;
    }
}

uint32_t xxteaReadWord(const unsigned char* b) {
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

} // namespace

unsigned char* xxteaDecryptScript(const unsigned char* data, size_t length, const unsigned char* key,
                                  size_t keyLength, size_t* plainLength) {
    if (plainLength) *plainLength = 0;
    if (!data || length <= 4 || (!key && keyLength > 0)) return nullptr;
    const size_t wordCount = (length + 3) / 4;
    if (wordCount > UINT32_MAX / 4) return nullptr;

    unsigned char keyBytes[16] = {};
    std::memcpy(keyBytes, key, keyLength < 16 ? keyLength : 16);
    uint32_t k[4];
    for (int i = 0; i < 4; ++i) k[i] = xxteaReadWord(keyBytes + 4 * i);

    std::vector<unsigned char> padded(wordCount * 4, 0);
    std::memcpy(padded.data(), data, length);
    std::vector<uint32_t> words(wordCount);
    for (size_t i = 0; i < wordCount; ++i) words[i] = xxteaReadWord(padded.data() + 4 * i);

    xxteaDecryptWords(words.data(), static_cast<uint32_t>(wordCount), k);

    const uint64_t m = words[wordCount - 1];
    const uint64_t full = uint64_t(wordCount) * 4;
    // The length may fall short of the other words by at most three padding bytes: three words
    // give full = 12 and accept 5 to 8. The 64-bit sums cannot wrap.
    if (m + 7 < full || m + 4 > full) return nullptr;

    unsigned char* plain = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(m) + 1));
    if (!plain) return nullptr;
    // Shifting takes the low byte first on any machine: byte 6 is words[1] >> 16.
    for (size_t i = 0; i < m; ++i) plain[i] = static_cast<unsigned char>(words[i / 4] >> (8 * (i % 4)));
    plain[m] = '\0';
    if (plainLength) *plainLength = static_cast<size_t>(m);
    return plain;
}
