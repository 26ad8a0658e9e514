// Base64 (RFC 4648 standard alphabet): decoding for particle and tile-map data and console
// uploads, encoding for purchase receipts. No state: any thread.
#pragma once

#include <cstddef>
#include <string>

namespace ge {

// The bytes as base64 text, "=" filling the last group: 4 characters per started group of 3
// bytes. Null bytes give an empty text.
std::string base64Encode(const unsigned char* bytes, size_t length);

// Decodes into a malloc block of (length * 3 / 4 + 1) bytes that the caller frees. Returns the
// decoded length. On a decoding error prints "Base64Utils: error decoding", sets *out to null and
// returns 0. Decoding stops at the first "="; bytes outside the alphabet are skipped; an unpadded
// incomplete last group is dropped.
int base64Decode(const unsigned char* in, unsigned int inLength, unsigned char** out);

// Decodes into output, which has room for (inputLength * 3 / 4 + 1) bytes; returns the number
// of errors (0 or 1).
int base64DecodeRaw(const unsigned char* input, unsigned int inputLength, unsigned char* output,
                    unsigned int* outputLength);

} // namespace ge
