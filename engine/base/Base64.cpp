// Base64 encoding and decoding.
#include "base/Base64.h"

#include <cstdio>
#include <cstdlib>
#include "base/Log.h"

namespace ge {

namespace {

// Converts between bytes and base64 text, 3 bytes to 4 characters of 6 bits each. Encoding indexes
// this table, and decoding reverses it by range tests in base64SextetOf. base64Decode allocates
// the output and leaves the work to base64DecodeRaw, which trusts its caller for the room.
const char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Gives -1 for a byte outside the alphabet. That includes "=", which the decoder therefore tests
// before calling this.
int base64SextetOf(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

} // namespace

std::string base64Encode(const unsigned char* bytes, size_t length) {
    std::string out;
    if (!bytes) return out;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((length + 2) / 3 * 4);
    for (size_t i = 0; i < length; i += 3) {
        const unsigned b0 = bytes[i];
        // Missing bytes of the last group count as zero bits. The single byte 0x4D gives indexes
        // 19 and 16, then two fills: "TQ==".
        const unsigned b1 = i + 1 < length ? bytes[i + 1] : 0;
        const unsigned b2 = i + 2 < length ? bytes[i + 2] : 0;
        out.push_back(kBase64Alphabet[b0 >> 2]);
        out.push_back(kBase64Alphabet[((b0 & 3) << 4) | (b1 >> 4)]);
        out.push_back(i + 1 < length ? kBase64Alphabet[((b1 & 15) << 2) | (b2 >> 6)] : '=');
        out.push_back(i + 2 < length ? kBase64Alphabet[b2 & 63] : '=');
    }
    return out;
}

int base64DecodeRaw(const unsigned char* input, unsigned int inputLength, unsigned char* output,
                    unsigned int* outputLength) {
    unsigned int written = 0;
    unsigned int bits = 0;
    int pending = 0;
    bool padded = false;
    for (unsigned int i = 0; i < inputLength; ++i) {
        unsigned char c = input[i];
        if (c == '=') {
            padded = true;
            break;
        }
        int sextet = base64SextetOf(c);
        if (sextet < 0) continue;
        // Collects sextets from the top down; four of them make 24 bits, written out as three
        // bytes.
        bits = (bits << 6) | static_cast<unsigned int>(sextet);
        if (++pending == 4) {
            output[written++] = static_cast<unsigned char>(bits >> 16);
            output[written++] = static_cast<unsigned char>(bits >> 8);
            output[written++] = static_cast<unsigned char>(bits);
            bits = 0;
            pending = 0;
        }
    }
    int errors = 0;
    if (padded) {
        // Three sextets hold 18 bits: two bytes and 2 spare low bits, which the shifts drop.
        if (pending == 3) {
            output[written++] = static_cast<unsigned char>(bits >> 10);
            output[written++] = static_cast<unsigned char>(bits >> 2);
        } else if (pending == 2) {
            // Two sextets hold 12 bits, one byte and 4 spare: "TQ==" gives 1232, and 1232 >> 4 is
            // 0x4D.
            output[written++] = static_cast<unsigned char>(bits >> 4);
        } else if (pending == 1) {
            ge::logWarning("base64Decode: encoding incomplete: at least 2 bits missing");
            errors = 1;
        }
    }
    *outputLength = written;
    return errors;
}

int base64Decode(const unsigned char* in, unsigned int inLength, unsigned char** out) {
    *out = nullptr;
    if (!in && inLength > 0) return 0;
    // Computed in double because inLength * 3 could overflow 32 bits. The + 1 keeps the size above
    // zero, so empty input still yields a block to free, with a return value of 0; *out tells this
    // from a failure.
    unsigned int room = static_cast<unsigned int>(inLength * 3.0 / 4 + 1);
    unsigned char* block = static_cast<unsigned char*>(malloc(room));
    if (!block) return 0;
    unsigned int outLength = 0;
    if (base64DecodeRaw(in, inLength, block, &outLength) != 0) {
        ge::logWarning("Base64Utils: error decoding");
        fflush(stdout);
        free(block);
        return 0;
    }
    *out = block;
    return static_cast<int>(outLength);
}

} // namespace ge
