// XXTEA decryption of script bodies (the corrected Block TEA). Any thread; no state.
#pragma once

#include <cstddef>

// Decrypts a script body read as little-endian 32-bit words (a partial last word padded with
// zeros) under the first 16 key bytes (a shorter key padded with zeros). The last decrypted
// word is the plaintext length, valid only when the plaintext fills exactly the other words.
// Returns a malloc'd, NUL-terminated plaintext (the caller frees it) and its length; null and
// length 0 on failure.
unsigned char* xxteaDecryptScript(const unsigned char* data, size_t length, const unsigned char* key,
                                  size_t keyLength, size_t* plainLength);
