// Hexadecimal digits: bytes to text and digits back to values, for digests, keys and escapes.
// Pure functions; any thread.
#pragma once

#include <cstddef>
#include <string>

namespace ge {

enum class HexCase { Lower, Upper };

// The digit of the low four bits of value.
char hexDigit(unsigned value, HexCase letters = HexCase::Lower);

// Two digits per byte, high nibble first.
std::string hexEncode(const void* bytes, size_t length, HexCase letters = HexCase::Lower);

// 0 to 15 for a digit of either case, -1 for anything else.
int hexDigitValue(char c);

// Whether text from position from on holds only digits of the given case (an empty rest holds).
bool isHexText(const std::string& text, HexCase letters, size_t from = 0);

} // namespace ge
