// UTF-8 / UTF-16 conversion for labels and text fields, character counts and the character
// classes line breaking uses. No state: any thread.
#pragma once

#include <string>
#include <vector>

namespace ge {

// Strict conversion; false leaves out untouched. Text after a NUL byte is dropped.
bool utf8ToUtf16(const std::string& utf8, std::u16string& out);
// Strict conversion after an optional byte-order mark (byte-swapped text is swapped back);
// false clears out.
bool utf16ToUtf8(const std::u16string& utf16, std::string& out);

// Appends the UTF-8 form of one code point (a scalar value: no surrogate, at most 0x10FFFF).
void appendUtf8(std::string& out, char32_t codePoint);

// Characters before the first NUL; 0 when empty or any sequence is ill-formed or cut.
int getUtf8CharacterCount(const std::string& utf8);

bool isUnicodeWhitespace(char16_t ch);
bool isCjkCharacter(char16_t ch);

// Removes the run of white-space units at the end.
void trimTrailingWhitespace(std::vector<char16_t>& str);
// Index of the last unit that differs from c, or -1.
long lastIndexNotEqualTo(const std::vector<char16_t>& str, char16_t c);

} // namespace ge
