// Strict UTF conversions after the Unicode Standard's table of well-formed UTF-8 sequences.
#include "base/ConvertUtf.h"

#include <cstring>

namespace ge {

namespace {

// Converts text between UTF-8, UTF-16 and UTF-32 and tests UTF-8 for validity, refusing malformed
// input instead of replacing it. Both UTF-8 converters decode through convertUtfDecodeOne, which
// has isLegalUtf8Sequence check the bytes before it computes a code point. The converters take
// pointers to the caller's cursors and move them past what was done; on an error the source cursor
// stops before the character that failed, so a caller can resume there. convertUtf8ToWide chooses
// among them by character width.
constexpr char32_t kConvertUtfReplacementMax = 0x10FFFF;
// The largest code point that fits one UTF-16 unit; larger ones need a surrogate pair.
constexpr char32_t kConvertUtfMaxBmp = 0xFFFF;
// A high half from 0xD800-0xDBFF followed by a low half from 0xDC00-0xDFFF carries ten bits each.
// The values are not characters themselves.
constexpr char32_t kConvertUtfSurHighStart = 0xD800;
constexpr char32_t kConvertUtfSurHighEnd = 0xDBFF;
constexpr char32_t kConvertUtfSurLowStart = 0xDC00;
constexpr char32_t kConvertUtfSurLowEnd = 0xDFFF;

// Continuation bytes announced by a lead byte (0x80-0xBF as a lead fail the legality test).
int convertUtfTrailingBytes(uint8_t lead) {
    if (lead < 0xC0) return 0;
    if (lead < 0xE0) return 1;
    if (lead < 0xF0) return 2;
    if (lead < 0xF8) return 3;
    // Leads from 0xF8 up announce five or six bytes, which isLegalUtf8Sequence refuses by length.
    if (lead < 0xFC) return 4;
    return 5;
}

// What the accumulated bytes of a sequence carry beyond the code point, per trailing count.
constexpr char32_t kConvertUtfOffsets[6] = {0x00000000UL, 0x00003080UL, 0x000E2080UL,
                                            0x03C82080UL, 0xFA082080UL, 0x82082080UL};

// Lead byte marks, indexed by the total number of bytes and not by the trailing ones: 0xE0 at
// index 3 starts a three-byte sequence.
constexpr uint8_t kConvertUtfFirstByteMark[5] = {0x00, 0x00, 0xC0, 0xE0, 0xF0};

// Decodes one well-formed sequence; returns false with the cursor unchanged otherwise.
ConversionResult convertUtfDecodeOne(const uint8_t*& source, const uint8_t* sourceEnd, char32_t& ch) {
    // Reads the lead byte at once, so the source must not be empty.
    int extra = convertUtfTrailingBytes(*source);
    // Tested before legality, so that no byte past the end is read.
    if (extra >= sourceEnd - source) return SOURCE_EXHAUSTED;
    if (!isLegalUtf8Sequence(source, extra + 1)) return SOURCE_ILLEGAL;
    char32_t value = 0;
    for (int i = 0; i <= extra; ++i) {
        value += source[i];
        if (i < extra) value <<= 6;
    }
    // The marker bits were summed along with the data and come off in one step. For C3 A9: 0xC3 <<
    // 6 is 0x30C0, plus 0xA9 is 0x3169, minus 0x3080 is 0xE9.
    value -= kConvertUtfOffsets[extra];
    if (value > kConvertUtfReplacementMax ||
        (value >= kConvertUtfSurHighStart && value <= kConvertUtfSurLowEnd))
        return SOURCE_ILLEGAL;
    source += extra + 1;
    ch = value;
    return CONVERSION_OK;
}

} // namespace

bool isLegalUtf8Sequence(const uint8_t* source, int length) {
    if (length < 1 || length > 4) return false;
    // Checks from the last byte back to the lead, each case falling through to the next shorter
    // one.
    const uint8_t* srcptr = source + length;
    uint8_t a;
    switch (length) {
    case 4:
        if ((a = *--srcptr) < 0x80 || a > 0xBF) return false;
        [[fallthrough]];
    case 3:
        if ((a = *--srcptr) < 0x80 || a > 0xBF) return false;
        [[fallthrough]];
    case 2:
        if ((a = *--srcptr) > 0xBF) return false;
        // Some leads narrow the range of the second byte. After 0xE0 and 0xF0, lower values would
        // be overlong forms; after 0xED, higher ones would be surrogates (ED A0 80 is 0xD800);
        // after 0xF4, higher ones would pass 0x10FFFF.
        switch (*source) {
        case 0xE0: if (a < 0xA0) return false; break;
        case 0xED: if (a > 0x9F) return false; break;
        case 0xF0: if (a < 0x90) return false; break;
        case 0xF4: if (a > 0x8F) return false; break;
        default: if (a < 0x80) return false;
        }
        [[fallthrough]];
    case 1:
        // 0x80-0xBF are continuation bytes, and 0xC0 and 0xC1 could only start overlong forms of
        // ASCII.
        if (*source >= 0x80 && *source < 0xC2) return false;
    }
    if (*source > 0xF4) return false;
    // The lead byte must announce exactly this length.
    return convertUtfTrailingBytes(*source) + 1 == length;
}

// On failure the cursor is left at the first bad sequence. An empty range is legal.
bool isLegalUtf8String(const uint8_t** source, const uint8_t* end) {
    while (*source != end) {
        int length = convertUtfTrailingBytes(**source) + 1;
        if (length > end - *source || !isLegalUtf8Sequence(*source, length)) return false;
        *source += length;
    }
    return true;
}

ConversionResult convertUtf8ToUtf16(const uint8_t** sourceStart, const uint8_t* sourceEnd,
                                    char16_t** targetStart, char16_t* targetEnd) {
    ConversionResult result = CONVERSION_OK;
    const uint8_t* source = *sourceStart;
    char16_t* target = *targetStart;
    while (source < sourceEnd) {
        const uint8_t* start = source;
        char32_t ch = 0;
        result = convertUtfDecodeOne(source, sourceEnd, ch);
        if (result != CONVERSION_OK) break;
        if (ch <= kConvertUtfMaxBmp) {
            if (target >= targetEnd) {
                // The character was decoded but not stored, so the source goes back for it to be
                // read again.
                source = start;
                result = TARGET_EXHAUSTED;
                break;
            }
            *target++ = static_cast<char16_t>(ch);
        } else {
            // Both halves must fit; a pair is not split across two buffers.
            if (target + 1 >= targetEnd) {
                source = start;
                result = TARGET_EXHAUSTED;
                break;
            }
            // 0x1F600 leaves 0xF600: the upper ten bits, 0x3D, give 0xD83D and the lower ten,
            // 0x200, give 0xDE00.
            ch -= 0x10000;
            *target++ = static_cast<char16_t>((ch >> 10) + kConvertUtfSurHighStart);
            *target++ = static_cast<char16_t>((ch & 0x3FF) + kConvertUtfSurLowStart);
        }
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

ConversionResult convertUtf8ToUtf32(const uint8_t** sourceStart, const uint8_t* sourceEnd,
                                    char32_t** targetStart, char32_t* targetEnd) {
    ConversionResult result = CONVERSION_OK;
    const uint8_t* source = *sourceStart;
    char32_t* target = *targetStart;
    while (source < sourceEnd) {
        const uint8_t* start = source;
        char32_t ch = 0;
        result = convertUtfDecodeOne(source, sourceEnd, ch);
        if (result != CONVERSION_OK) break;
        if (target >= targetEnd) {
            source = start;
            result = TARGET_EXHAUSTED;
            break;
        }
        *target++ = ch;
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

ConversionResult convertUtf16ToUtf8(const char16_t** sourceStart, const char16_t* sourceEnd,
                                    uint8_t** targetStart, uint8_t* targetEnd) {
    ConversionResult result = CONVERSION_OK;
    const char16_t* source = *sourceStart;
    uint8_t* target = *targetStart;
    while (source < sourceEnd) {
        const char16_t* start = source;
        char32_t ch = *source++;
        if (ch >= kConvertUtfSurHighStart && ch <= kConvertUtfSurHighEnd) {
            if (source >= sourceEnd) {
                // A high half at the end may have its partner in the next chunk, so this is
                // reported as exhausted, not illegal.
                source = start;
                result = SOURCE_EXHAUSTED;
                break;
            }
            char32_t low = *source;
            if (low < kConvertUtfSurLowStart || low > kConvertUtfSurLowEnd) {
                source = start;
                result = SOURCE_ILLEGAL;
                break;
            }
            // 0xD83D and 0xDE00 give 0xF400 + 0x200 + 0x10000 = 0x1F600. The low half is consumed
            // only now that it has proved valid.
            ch = ((ch - kConvertUtfSurHighStart) << 10) + (low - kConvertUtfSurLowStart) + 0x10000;
            ++source;
        } else if (ch >= kConvertUtfSurLowStart && ch <= kConvertUtfSurLowEnd) {
            source = start;
            result = SOURCE_ILLEGAL;
            break;
        }
        int bytes = ch < 0x80 ? 1 : ch < 0x800 ? 2 : ch < 0x10000 ? 3 : 4;
        if (targetEnd - target < bytes) {
            source = start;
            result = TARGET_EXHAUSTED;
            break;
        }
        target += bytes;
        uint8_t* out = target;
        // Fills the sequence from its last byte back, six bits at a time. 0x20AC takes three
        // bytes: 0xAC, then 0x82, and the remaining 2 with the mark 0xE0 gives 0xE2.
        for (int i = bytes; i > 1; --i) {
            *--out = static_cast<uint8_t>((ch | 0x80) & 0xBF);
            ch >>= 6;
        }
        *--out = static_cast<uint8_t>(ch | kConvertUtfFirstByteMark[bytes]);
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

// The width is the character size in bytes. The caller supplies the buffer, suitably aligned; one
// unit per source byte is enough. resultPtr moves past the output on success only, though for
// widths 2 and 4 a failure may leave part of the text in the buffer.
bool convertUtf8ToWide(unsigned width, const std::string& source, char*& resultPtr) {
    const uint8_t* start = reinterpret_cast<const uint8_t*>(source.data());
    const uint8_t* end = start + source.size();
    if (width == 1) {
        // A separate cursor, because the test moves the one it is given.
        const uint8_t* cursor = start;
        if (!isLegalUtf8String(&cursor, end)) return false;
        memcpy(resultPtr, source.data(), source.size());
        resultPtr += source.size();
        return true;
    }
    if (width == 2) {
        char16_t* target = reinterpret_cast<char16_t*>(resultPtr);
        ConversionResult r = convertUtf8ToUtf16(&start, end, &target, target + 2 * source.size());
        if (r != CONVERSION_OK) return false;
        resultPtr = reinterpret_cast<char*>(target);
        return true;
    }
    if (width == 4) {
        char32_t* target = reinterpret_cast<char32_t*>(resultPtr);
        ConversionResult r = convertUtf8ToUtf32(&start, end, &target, target + 4 * source.size());
        if (r != CONVERSION_OK) return false;
        resultPtr = reinterpret_cast<char*>(target);
        return true;
    }
    return false;
}

} // namespace ge
