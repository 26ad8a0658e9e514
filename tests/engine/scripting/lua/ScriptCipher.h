// Test-only writer of encrypted scripts: plaintext, zero padding to whole words, the length
// word, all XXTEA-encrypted, with the sign in front.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace luatest {

// encryptScript lays out the bytes, packs them into little-endian words and has xxteaEncryptWords
// scramble them in place before writing them out behind the sign. The cipher needs at least one
// word, which the appended length word guarantees even for an empty script. Within a round each
// word is mixed with its neighbours, the last one wrapping round to the already changed first.
inline void xxteaEncryptWords(std::vector<uint32_t>& v, const uint32_t k[4]) {
    const uint32_t n = static_cast<uint32_t>(v.size());
    const uint32_t delta = 0x9E3779B9u;
    uint32_t rounds = 6 + 52 / n, sum = 0, z = v[n - 1], y;
    while (rounds-- > 0) {
        sum += delta;
        const uint32_t e = (sum >> 2) & 3;
        for (uint32_t p = 0; p < n; ++p) {
            y = v[(p + 1) % n];
            z = v[p] += (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (k[(p & 3) ^ e] ^ z));
        }
    }
}

// lengthWord overrides the stored plaintext length (to make damaged files).
inline std::string encryptScript(const std::string& plain, const std::string& key, const std::string& sign,
                                 int64_t lengthWord = -1) {
    std::string body = plain;
    while (body.size() % 4) body += '\0';
    // A negative lengthWord means the true size, taken before padding; the 64-bit type lets
    // 0xFFFFFFFF through as a real value. "a=1" gets one zero byte and the length 3, two words in
    // all.
    const uint32_t length = lengthWord < 0 ? static_cast<uint32_t>(plain.size()) : static_cast<uint32_t>(lengthWord);
    for (int i = 0; i < 4; ++i) body += static_cast<char>((length >> (8 * i)) & 0xFF);
    std::vector<uint32_t> words(body.size() / 4);
    for (size_t i = 0; i < words.size(); ++i) {
        for (int b = 0; b < 4; ++b) words[i] |= uint32_t(static_cast<unsigned char>(body[4 * i + b])) << (8 * b);
    }
    // Shorter keys are filled up with zeros.
    unsigned char keyBytes[16] = {};
    for (size_t i = 0; i < key.size() && i < 16; ++i) keyBytes[i] = static_cast<unsigned char>(key[i]);
    uint32_t k[4];
    for (int i = 0; i < 4; ++i) {
        k[i] = uint32_t(keyBytes[4 * i]) | uint32_t(keyBytes[4 * i + 1]) << 8 | uint32_t(keyBytes[4 * i + 2]) << 16 |
               uint32_t(keyBytes[4 * i + 3]) << 24;
    }
    xxteaEncryptWords(words, k);
    std::string out = sign;
    for (uint32_t w : words) {
        for (int b = 0; b < 4; ++b) out += static_cast<char>((w >> (8 * b)) & 0xFF);
    }
    return out;
}

} // namespace luatest
