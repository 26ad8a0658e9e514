// Hexadecimal digits.
#include "base/Hex.h"

namespace ge {

namespace {

// Turns bytes into hexadecimal text and digits back into values; the two tables give the digits
// when encoding and are the set of allowed characters when a text is checked.
const char kLowerDigits[] = "0123456789abcdef";
const char kUpperDigits[] = "0123456789ABCDEF";

} // namespace

char hexDigit(unsigned value, HexCase letters) {
    return (letters == HexCase::Upper ? kUpperDigits : kLowerDigits)[value & 15];
}

std::string hexEncode(const void* bytes, size_t length, HexCase letters) {
    std::string out;
    if (!bytes) return out;
    const unsigned char* in = static_cast<const unsigned char*>(bytes);
    out.reserve(length * 2);
    for (size_t i = 0; i < length; ++i) {
        out.push_back(hexDigit(in[i] >> 4, letters));
        // hexDigit keeps only the low four bits, so the byte goes in unshifted: 0xA7 gives 'a'
        // from the call above and '7' here.
        out.push_back(hexDigit(in[i], letters));
    }
    return out;
}

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isHexText(const std::string& text, HexCase letters, size_t from) {
    const char* digits = letters == HexCase::Upper ? kUpperDigits : kLowerDigits;
    return text.find_first_not_of(digits, from) == std::string::npos;
}

} // namespace ge
