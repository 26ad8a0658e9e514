// Strict cursor-based conversions between UTF-8, UTF-16 and UTF-32, and the UTF-8
// well-formedness test. No state: any thread.
#pragma once

#include <cstdint>
#include <string>

namespace ge {

enum ConversionResult : int {
    CONVERSION_OK = 0,
    SOURCE_EXHAUSTED = 1,   // the source ended inside a character
    TARGET_EXHAUSTED = 2,   // no room in the target
    SOURCE_ILLEGAL = 3,     // ill-formed sequence or lone surrogate
};

// Each advances *sourceStart and *targetStart past what it converted. On an error the source
// cursor stays at the start of the offending character.
ConversionResult convertUtf8ToUtf16(const uint8_t** sourceStart, const uint8_t* sourceEnd,
                                    char16_t** targetStart, char16_t* targetEnd);
ConversionResult convertUtf16ToUtf8(const char16_t** sourceStart, const char16_t* sourceEnd,
                                    uint8_t** targetStart, uint8_t* targetEnd);
ConversionResult convertUtf8ToUtf32(const uint8_t** sourceStart, const uint8_t* sourceEnd,
                                    char32_t** targetStart, char32_t* targetEnd);

// One sequence of exactly length bytes (1-4) is well-formed.
bool isLegalUtf8Sequence(const uint8_t* source, int length);
// Every sequence in [*source, end) is well-formed and complete; *source ends past the last
// legal sequence.
bool isLegalUtf8String(const uint8_t** source, const uint8_t* end);

// Converts source to units of width 1, 2 or 4 bytes at resultPtr, which is advanced past the
// output. The caller provides room for width * source.size() bytes (width 1) or for 2 (width 2)
// or 4 (width 4) units per source byte. True when everything converted.
bool convertUtf8ToWide(unsigned width, const std::string& source, char*& resultPtr);

} // namespace ge
