// UTF-8 / UTF-16 helpers over the strict core conversions.
#include "base/Utf8.h"

#include <cstdint>
#include <cstring>

#include "base/ConvertUtf.h"

namespace ge {

// Converts text between UTF-8 and UTF-16 and classifies or trims UTF-16 units, with no state
// between calls. Both converters run the core conversion into an oversized work buffer and hand
// the result to out only on success. The counter steps by lead bytes and has each sequence
// checked, while the whitespace test drives the trimming at the end of a unit list.
bool utf8ToUtf16(const std::string& utf8, std::u16string& out) {
    if (utf8.empty()) {
        out.clear();
        return true;
    }
    // UTF-16 never needs more units than UTF-8 has bytes; the extra unit keeps a terminator.
    std::u16string work(utf8.size() + 1, u'\0');
    const uint8_t* source = reinterpret_cast<const uint8_t*>(utf8.data());
    char16_t* target = &work[0];
    if (convertUtf8ToUtf16(&source, source + utf8.size(), &target, target + work.size()) != CONVERSION_OK)
        return false;
    // Assigning from a pointer stops at the first zero unit, which also drops the unused tail of
    // work.
    out.assign(work.c_str());
    return true;
}

bool utf16ToUtf8(const std::u16string& utf16, std::string& out) {
    if (utf16.empty()) {
        out.clear();
        return true;
    }
    std::u16string units = utf16;
    // 0xFFFE is a byte-order mark read with its bytes reversed. Swapping every unit turns it into
    // 0xFEFF, which the skip below drops, and turns 0x4100 into 0x0041.
    if (units[0] == 0xFFFE) {
        for (char16_t& u : units) u = static_cast<char16_t>((u >> 8) | (u << 8));
    }
    size_t skip = units[0] == 0xFEFF ? 1 : 0;
    const char16_t* source = units.data() + skip;
    std::string work(utf16.size() * 4 + 1, '\0');
    uint8_t* start = reinterpret_cast<uint8_t*>(&work[0]);
    uint8_t* target = start;
    if (convertUtf16ToUtf8(&source, units.data() + units.size(), &target, start + work.size()) != CONVERSION_OK) {
        out.clear();
        return false;
    }
    // Cut by the number of bytes written, not at a NUL, so embedded NULs survive here.
    work.resize(static_cast<size_t>(target - start));
    out = std::move(work);
    return true;
}

// Picks one to four bytes by the size of cp; each trailing byte carries six bits. For 0x20AC the
// three-byte branch gives E2 82 AC.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

int getUtf8CharacterCount(const std::string& utf8) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(utf8.c_str());
    const uint8_t* end = p + strlen(utf8.c_str());
    int count = 0;
    while (p < end) {
        int length = 1;
        if (*p >= 0xF0) length = *p >= 0xF8 ? (*p >= 0xFC ? 6 : 5) : 4;
        else if (*p >= 0xE0) length = 3;
        else if (*p >= 0xC0) length = 2;
        // The length test comes first so that the legality check never gets a sequence running
        // past the end. A stray continuation byte arrives with length 1 and is left to that check.
        if (length > end - p || !isLegalUtf8Sequence(p, length)) return 0;
        p += length;
        ++count;
    }
    return count;
}

bool isUnicodeWhitespace(char16_t ch) {
    return (ch >= 0x0009 && ch <= 0x000D) || ch == 0x0020 || ch == 0x0085 || ch == 0x00A0 ||
           ch == 0x1680 || (ch >= 0x2000 && ch <= 0x200A) || ch == 0x2028 || ch == 0x2029 ||
           ch == 0x202F || ch == 0x205F || ch == 0x3000;
}

// Looks at one unit, so characters stored as surrogate pairs never match.
bool isCjkCharacter(char16_t ch) {
    return (ch >= 0x2E80 && ch <= 0x2FDF) || (ch >= 0x2FF0 && ch <= 0x9FBF) ||
           (ch >= 0xAC00 && ch <= 0xD7AF) || (ch >= 0xF900 && ch <= 0xFAFF) ||
           (ch >= 0xFE30 && ch <= 0xFE4F);
}

void trimTrailingWhitespace(std::vector<char16_t>& str) {
    while (!str.empty() && isUnicodeWhitespace(str.back())) str.pop_back();
}

long lastIndexNotEqualTo(const std::vector<char16_t>& str, char16_t c) {
    for (long i = static_cast<long>(str.size()) - 1; i >= 0; --i) {
        if (str[static_cast<size_t>(i)] != c) return i;
    }
    return -1;
}

} // namespace ge
