// ge::PropertyList: XML property lists through tinyxml2, and bounds-checked readers of the
// binary form (downloaded sprite sheets may come in it) and of the OpenStep text form.
// Sections: XML reading; Binary reading; OpenStep reading; XML writing.
#include "platform/PropertyList.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <vector>

#include <tinyxml2.h>

#include "base/Hex.h"
#include "base/LoadBudget.h"
#include "base/Utf8.h"

namespace ge {

namespace {

// [SECTION] XML reading

std::string plistTrim(const char* text) {
    // An element without text gives a null pointer, which the number parsers then see as an empty
    // string and turn into zero.
    if (!text) return std::string();
    const char* begin = text;
    while (*begin == ' ' || *begin == '\t' || *begin == '\n' || *begin == '\r') ++begin;
    const char* end = begin + strlen(begin);
    while (end > begin && (end[-1] == ' ' || end[-1] == '\t' || end[-1] == '\n' || end[-1] == '\r')) --end;
    // std::from_chars refuses a leading plus sign, so one is dropped here: " +5 " becomes "5".
    if (begin < end && *begin == '+') ++begin;
    return std::string(begin, end);
}

// Keeps the low 32 bits of the number, so 4294967295 comes back as -1. Digits are read up to the
// first other character, so "12px" gives 12, and text that does not start with a number gives 0.
int plistParseInteger(const char* text) {
    const std::string s = plistTrim(text);
    long long n = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), n);
    if (r.ec == std::errc()) return static_cast<int>(static_cast<uint32_t>(static_cast<unsigned long long>(n)));
    // The signed attempt fails above the signed 64-bit maximum, so the text is tried again as
    // unsigned: 18446744073709551615 has all bits set and becomes -1. A negative number that is
    // too large fails here as well, as the unsigned form takes no minus sign, and gives 0.
    unsigned long long u = 0;
    r = std::from_chars(s.data(), s.data() + s.size(), u);
    return r.ec == std::errc() ? static_cast<int>(static_cast<uint32_t>(u)) : 0;
}

// std::from_chars ignores the locale, so the decimal separator is a point on each device. Text
// that is no number, or one out of range for a double, gives 0.0.
double plistParseReal(const char* text) {
    const std::string s = plistTrim(text);
    double d = 0.0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), d);
    return r.ec == std::errc() ? d : 0.0;
}

// False when the element is of a kind that is left out.
bool plistXmlToValue(const tinyxml2::XMLElement* e, Value& out) {
    // Converts by element name, recursing through dict and array. The output is assigned just
    // before a true return, so a caller that gets false still holds an untouched value.
    const char* name = e->Name();
    if (strcmp(name, "dict") == 0) {
        ValueMap map;
        const tinyxml2::XMLElement* child = e->FirstChildElement();
        while (child) {
            // Where a key is expected, any other element is stepped over, so a stray value does
            // not shift the pairing of those after it.
            if (strcmp(child->Name(), "key") != 0) {
                child = child->NextSiblingElement();
                continue;
            }
            const char* keyText = child->GetText();
            std::string key = keyText ? keyText : "";
            const tinyxml2::XMLElement* valueElement = child->NextSiblingElement();
            if (!valueElement) break;
            // For key a, key b, integer 1 the result is b = 1 alone, because b is taken as the
            // next key and not as the value of a.
            if (strcmp(valueElement->Name(), "key") == 0) {
                // A key without a value: drop it and read on from the next key.
                child = valueElement;
                continue;
            }
            Value v;
            // A value of a left-out kind drops its key too. When a key appears twice, the later
            // converted value replaces the earlier one.
            if (plistXmlToValue(valueElement, v)) map[key] = std::move(v);
            child = valueElement->NextSiblingElement();
        }
        out = std::move(map);
        return true;
    }
    if (strcmp(name, "array") == 0) {
        ValueVector list;
        for (const auto* child = e->FirstChildElement(); child; child = child->NextSiblingElement()) {
            Value v;
            // Left-out elements leave no gap, so the elements after them move down by one index.
            if (plistXmlToValue(child, v)) list.push_back(std::move(v));
        }
        out = std::move(list);
        return true;
    }
    if (strcmp(name, "string") == 0) {
        const char* text = e->GetText();
        out = std::string(text ? text : "");
        return true;
    }
    if (strcmp(name, "integer") == 0) {
        out = plistParseInteger(e->GetText());
        return true;
    }
    if (strcmp(name, "real") == 0) {
        out = plistParseReal(e->GetText());
        return true;
    }
    if (strcmp(name, "true") == 0) {
        out = true;
        return true;
    }
    if (strcmp(name, "false") == 0) {
        out = false;
        return true;
    }
    // Dates, data and unknown elements end here. The enclosing dict or array carries on without
    // them, but as the top element they make the whole parse fail.
    return false;
}

// The document owns its nodes and dies on return, which is fine because the conversion copies text
// into strings of its own.
bool plistParseXml(const char* data, size_t size, Value& root) {
    tinyxml2::XMLDocument doc;
    if (doc.Parse(data, size) != tinyxml2::XML_SUCCESS) return false;
    const tinyxml2::XMLElement* top = doc.RootElement();
    // The plist wrapper is optional: its first child element is the value, and without a wrapper
    // the root element itself is. An empty wrapper leaves no element and fails.
    if (top && strcmp(top->Name(), "plist") == 0) top = top->FirstChildElement();
    if (!top) return false;
    return plistXmlToValue(top, root);
}

// [SECTION] Binary reading

class BinaryPlistReader {
public:
    // Borrows the buffer, which must outlive the reader; strings are copied out of it during
    // conversion.
    BinaryPlistReader(const unsigned char* data, size_t size) : d_(data), n_(size) {}

    // Reads the 32-byte trailer at the end, checks its numbers against the file size, then
    // converts from the top object down. The later methods rely on these checks, so they must stay
    // ahead of the first convert call.
    bool parse(Value& root) {
        if (n_ < 8 + 32 || memcmp(d_, "bplist0", 7) != 0) return false;
        const unsigned char* trailer = d_ + n_ - 32;
        // All trailer numbers are big-endian: byte 6 is the width of an offset table entry, byte 7
        // the width of an object reference, then three 8-byte values give the object count, the
        // top object and the table's position.
        offsetSize_ = trailer[6];
        refSize_ = trailer[7];
        numObjects_ = readBE(trailer + 8, 8);
        const uint64_t top = readBE(trailer + 16, 8);
        tableOffset_ = readBE(trailer + 24, 8);
        const uint64_t body = n_ - 32;
        if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8) return false;
        if (numObjects_ == 0 || numObjects_ > body || top >= numObjects_) return false;
        // Dividing the space left, instead of multiplying count by width, cannot overflow. Once
        // this holds, the entry of any reference below numObjects_ lies inside the body, and
        // objectOffset reads it without a further check.
        if (tableOffset_ < 8 || tableOffset_ > body || numObjects_ > (body - tableOffset_) / offsetSize_) return false;
        onPath_.assign(static_cast<size_t>(numObjects_), false);
        // Shared sub-objects may be reached many times; the budget bounds the work.
        budget_ = 1u << 20;
        bool skipped = false;
        Value v;
        if (!convert(top, v, skipped, 0) || skipped) return false;
        root = std::move(v);
        return true;
    }

private:
    // The caller must have checked that the bytes are in range; at most 8 fit the result. The
    // bytes 01 02 give 258.
    static uint64_t readBE(const unsigned char* p, int bytes) {
        uint64_t v = 0;
        for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
        return v;
    }

    // References come from the file and may be up to 8 bytes wide, so they are checked before they
    // index the table. The offset found must then fall after the 8-byte header and before the
    // trailer.
    bool objectOffset(uint64_t ref, size_t& offset) const {
        if (ref >= numObjects_) return false;
        uint64_t off = readBE(d_ + tableOffset_ + ref * offsetSize_, offsetSize_);
        if (off < 8 || off >= n_ - 32) return false;
        offset = static_cast<size_t>(off);
        return true;
    }

    // Reads the element count of the object at pos (marker included) and moves pos past it.
    bool readCount(size_t& pos, uint64_t& count) const {
        // A low nibble of 0 to 14 is the count itself; 15 says that an integer object with the
        // count follows. For 5F 10 14 the byte 10 announces one byte, 14 hex gives a count of 20,
        // and pos ends three bytes after the marker.
        const size_t end = n_ - 32;
        unsigned info = d_[pos] & 0x0F;
        ++pos;
        if (info != 0x0F) {
            count = info;
            return true;
        }
        if (pos >= end || (d_[pos] >> 4) != 0x1) return false;
        int bytes = 1 << (d_[pos] & 0x0F);
        // The width nibble can ask for up to 32768 bytes, so it is limited to what readBE holds.
        // On success pos is at most end, which lets callers compute end - pos without wrapping
        // below zero.
        if (bytes > 8 || pos + 1 + bytes > end) return false;
        count = readBE(d_ + pos + 1, bytes);
        pos += 1 + bytes;
        return true;
    }

    // Has three outcomes: true with a value, true with skipped set for a kind that is left out,
    // and false for malformed input, which each caller passes up so that the whole parse fails.
    bool convert(uint64_t ref, Value& out, bool& skipped, int depth) {
        skipped = false;
        // The depth limit protects the call stack from long chains of nested containers, while the
        // budget limits the total number of conversions.
        if (depth > 512 || budget_ == 0) return false;
        --budget_;
        // What is made, not what is stored: a string reached a million times is made a million
        // times.
        if (!LoadBudget::chargeObjects(1)) return false;
        size_t pos = 0;
        // An object whose children are still being converted is reached again through a cycle,
        // which would otherwise recurse until a limit stops it. objectOffset must come first,
        // since it proves that ref is a valid index into onPath_.
        if (!objectOffset(ref, pos) || onPath_[ref]) return false;
        const size_t end = n_ - 32;
        const unsigned marker = d_[pos];
        const unsigned type = marker >> 4;
        const unsigned info = marker & 0x0F;
        switch (type) {
        case 0x0:
            // 08 is false and 09 is true; the other markers of this group, such as null, carry no
            // value to keep.
            if (info == 0x8 || info == 0x9) {
                out = info == 0x9;
            } else {
                skipped = true;
            }
            return true;
        case 0x1: {
            if (info > 4) return false;
            size_t bytes = size_t(1) << info;
            if (pos + 1 + bytes > end) return false;
            // 16-byte integers: the low 8 bytes carry the value.
            const unsigned char* p = d_ + pos + 1 + (bytes == 16 ? 8 : 0);
            uint64_t v = readBE(p, bytes == 16 ? 8 : static_cast<int>(bytes));
            // Keeps the low 32 bits, like the XML reader: the single byte FF gives 255, eight
            // bytes of FF give -1.
            out = static_cast<int>(static_cast<uint32_t>(v));
            return true;
        }
        case 0x2: {
            if (info == 2) {
                if (pos + 5 > end) return false;
                uint32_t bits = static_cast<uint32_t>(readBE(d_ + pos + 1, 4));
                float f;
                // Copying the bits turns the assembled integer into a float without breaking the
                // aliasing rules; the 8-byte case below does the same.
                memcpy(&f, &bits, 4);
                out = f;
                return true;
            }
            if (info == 3) {
                if (pos + 9 > end) return false;
                uint64_t bits = readBE(d_ + pos + 1, 8);
                double dv;
                memcpy(&dv, &bits, 8);
                out = dv;
                return true;
            }
            return false;
        }
        case 0x5: {
            uint64_t count = 0;
            // The count is checked against the bytes left before the string is made, so a huge
            // count fails here and does not cause a huge allocation.
            if (!readCount(pos, count) || count > end - pos) return false;
            out = std::string(reinterpret_cast<const char*>(d_ + pos), static_cast<size_t>(count));
            return true;
        }
        case 0x6: {
            uint64_t count = 0;
            // This count is in UTF-16 units of two bytes, hence the halved limit. It also bounds
            // the reserve below.
            if (!readCount(pos, count) || count > (end - pos) / 2) return false;
            std::u16string units;
            units.reserve(static_cast<size_t>(count));
            for (uint64_t i = 0; i < count; ++i) {
                units.push_back(static_cast<char16_t>(readBE(d_ + pos + 2 * i, 2)));
            }
            std::string text;
            // Text that utf16ToUtf8 refuses costs that one string and not the whole list.
            if (!utf16ToUtf8(units, text)) {
                skipped = true;
                return true;
            }
            out = std::move(text);
            return true;
        }
        case 0xA: {
            uint64_t count = 0;
            if (!readCount(pos, count) || count > (end - pos) / refSize_) return false;
            // Marked while the children are converted and cleared afterwards, so two siblings may
            // share an object and just a true cycle is refused. The early false returns leave the
            // mark set, which does no harm as the parse is then over.
            onPath_[ref] = true;
            ValueVector list;
            for (uint64_t i = 0; i < count; ++i) {
                Value v;
                bool skip = false;
                if (!convert(readBE(d_ + pos + i * refSize_, refSize_), v, skip, depth + 1)) return false;
                if (!skip) list.push_back(std::move(v));
            }
            onPath_[ref] = false;
            out = std::move(list);
            return true;
        }
        case 0xD: {
            uint64_t count = 0;
            // A dictionary stores all its key references first and then all its value references,
            // so it needs two per pair. With two pairs and one-byte references the order is key 0,
            // key 1, value 0, value 1.
            if (!readCount(pos, count) || count > (end - pos) / refSize_ / 2) return false;
            onPath_[ref] = true;
            ValueMap map;
            for (uint64_t i = 0; i < count; ++i) {
                Value key;
                Value v;
                bool skipKey = false;
                bool skipValue = false;
                if (!convert(readBE(d_ + pos + i * refSize_, refSize_), key, skipKey, depth + 1)) return false;
                if (!convert(readBE(d_ + pos + (count + i) * refSize_, refSize_), v, skipValue, depth + 1)) {
                    return false;
                }
                // Both halves have been converted by now, so a malformed value fails the parse
                // even if its key would be dropped. Pairs with a key that is not a string are left
                // out.
                if (skipKey || skipValue || key.getType() != Value::Type::STRING) continue;
                map[key.asString()] = std::move(v);
            }
            onPath_[ref] = false;
            out = std::move(map);
            return true;
        }
        case 0x3:  // date
        case 0x4:  // data
        case 0x8:  // uid
        case 0xC:  // set
            skipped = true;
            return true;
        default:
            return false;
        }
    }

    const unsigned char* d_;
    size_t n_;
    int offsetSize_ = 0;
    int refSize_ = 0;
    uint64_t numObjects_ = 0;
    uint64_t tableOffset_ = 0;
    // One flag per object, true while that object's children are being converted.
    std::vector<bool> onPath_;
    size_t budget_ = 0;
};

// [SECTION] OpenStep reading
// The text form older tools write: { key = value; }, ( a, b ), "quoted" or bare strings,
// <hex data>, and // or /* */ comments. Every scalar is a string; data is left out.

class OpenStepPlistReader {
public:
    OpenStepPlistReader(const char* data, size_t size) : p_(data), end_(data + size) {}

    // Reads one object and expects nothing but space after it. The exception is the strings-file
    // form: in name = "x"; the first read takes just name, the equals sign gives the form away,
    // and reading starts again as a dictionary body.
    bool parse(Value& root) {
        if (end_ - p_ >= 3 && memcmp(p_, "\xEF\xBB\xBF", 3) == 0) p_ += 3;
        const char* const start = p_;
        Value v;
        bool skipped = false;
        if (!skipSpace()) return false;
        const bool startsWithString = *p_ == '"' || *p_ == '\'' || isBareChar(*p_);
        if (!readObject(v, skipped, 0)) return false;
        if (skipSpace()) {
            // A top level of bare "key = value;" pairs (the strings-file form) is a dictionary.
            if (!startsWithString || (*p_ != '=' && *p_ != ';')) return false;
            p_ = start;
            if (!readDictBody(v, '\0', 0)) return false;
            // The flag may still be set from the first read, when the first key was undecodable.
            // That drops one pair now, not the whole result.
            skipped = false;
        }
        if (skipped) return false;
        root = std::move(v);
        return true;
    }

private:
    static constexpr int kMaxDepth = 512;

    // Skips white space and comments; false at the end of the input.
    bool skipSpace() {
        // A slash that opens no comment counts as ordinary text, since it may begin a bare string
        // such as /usr/lib.
        while (p_ < end_) {
            const char c = *p_;
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
                ++p_;
            } else if (c == '/' && end_ - p_ >= 2 && p_[1] == '/') {
                while (p_ < end_ && *p_ != '\n' && *p_ != '\r') ++p_;
            } else if (c == '/' && end_ - p_ >= 2 && p_[1] == '*') {
                p_ += 2;
                while (p_ < end_ && !(*p_ == '*' && end_ - p_ >= 2 && p_[1] == '/')) ++p_;
                if (p_ == end_) return false;  // an unclosed comment runs to the end
                p_ += 2;
            } else {
                return true;
            }
        }
        return false;
    }

    static bool isBareChar(char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '$' || c == '+' || c == '/' || c == ':' || c == '.' || c == '-';
    }

    // Called at a non-space character. skipped: an object of a kind that is left out (data).
    bool readObject(Value& out, bool& skipped, int depth) {
        // Chooses by the first character and leaves p_ just past the object. When skipped is set,
        // out is not assigned.
        skipped = false;
        if (depth > kMaxDepth) return false;
        const char c = *p_;
        if (c == '{') {
            ++p_;
            return readDictBody(out, '}', depth);
        }
        if (c == '(') {
            ++p_;
            return readArray(out, depth);
        }
        if (c == '<') {
            skipped = true;
            return skipData();
        }
        std::string text;
        if (c == '"' || c == '\'') {
            bool undecodable = false;
            if (!readQuoted(text, undecodable)) return false;
            skipped = undecodable;
        } else if (isBareChar(c)) {
            while (p_ < end_ && isBareChar(*p_)) text += *p_++;
        } else {
            return false;
        }
        if (!skipped) out = std::move(text);
        return true;
    }

    // Pairs up to close ('\0': the end of the input); the opening brace has been read.
    bool readDictBody(Value& out, char close, int depth) {
        // Each turn reads one pair up to and including its semicolon, which is required after the
        // last pair too.
        ValueMap map;
        for (;;) {
            if (!skipSpace()) {
                // Running out of input is the normal end of the top-level pairs form, but inside
                // braces it means the closing brace is missing.
                if (close != '\0') return false;
                break;
            }
            if (close != '\0' && *p_ == close) {
                ++p_;
                break;
            }
            Value key;
            bool skipKey = false;
            // Containers and data are refused before they are read, so a key that is not skipped
            // is a string, which the asString call below relies on.
            if (*p_ == '{' || *p_ == '(' || *p_ == '<' || !readObject(key, skipKey, depth + 1)) return false;
            if (!skipSpace()) return false;
            Value value;
            bool skipValue = false;
            if (*p_ == ';') {
                // "key;" stands for "key = key;".
                value = key;
                skipValue = skipKey;
            } else {
                if (*p_ != '=') return false;
                ++p_;
                if (!skipSpace() || !readObject(value, skipValue, depth + 1) || !skipSpace()) return false;
                if (*p_ != ';') return false;
            }
            ++p_;
            if (!skipKey && !skipValue) map[key.asString()] = std::move(value);
        }
        out = std::move(map);
        return true;
    }

    bool readArray(Value& out, int depth) {
        ValueVector list;
        for (;;) {
            if (!skipSpace()) return false;
            // Testing for the closing parenthesis at the top of the loop accepts both an empty
            // array and a trailing comma, as in (a, b,).
            if (*p_ == ')') {
                ++p_;
                break;
            }
            Value v;
            bool skip = false;
            if (!readObject(v, skip, depth + 1)) return false;
            if (!skip) list.push_back(std::move(v));
            if (!skipSpace()) return false;
            if (*p_ == ',') {
                ++p_;
            } else if (*p_ != ')') {
                return false;
            }
        }
        out = std::move(list);
        return true;
    }

    bool skipData() {
        // The bytes are checked but not kept. Two digits make a byte, so <0fbd 77> with six digits
        // passes and an odd number fails.
        ++p_;
        int digits = 0;
        while (p_ < end_ && *p_ != '>') {
            const char c = *p_++;
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
            if (hexDigitValue(c) < 0) return false;
            ++digits;
        }
        if (p_ == end_ || digits % 2 != 0) return false;
        ++p_;
        return true;
    }

    // undecodable: an escape that names no character (a lone surrogate, an octal code past 127,
    // which would be in the old NeXT character set).
    bool readQuoted(std::string& out, bool& undecodable) {
        // The closing quote must match the opening one, so "it's" needs no escape. An undecodable
        // escape does not stop the reading: p_ still gets past the closing quote, and the caller
        // can drop this string alone.
        const char quote = *p_++;
        // A high surrogate waiting for its low half, or zero. Whatever comes next other than a low
        // half leaves it unpaired, which is why each branch below tests and resets it.
        uint32_t pendingHigh = 0;
        while (p_ < end_ && *p_ != quote) {
            char c = *p_++;
            if (c != '\\') {
                if (pendingHigh) undecodable = true;
                pendingHigh = 0;
                out += c;
                continue;
            }
            if (p_ == end_) return false;
            c = *p_++;
            if (c == 'U') {
                uint32_t unit = 0;
                int n = 0;
                while (n < 4 && p_ < end_ && hexDigitValue(*p_) >= 0) {
                    unit = unit * 16 + static_cast<uint32_t>(hexDigitValue(*p_++));
                    ++n;
                }
                if (n == 0) return false;
                if (unit >= 0xD800 && unit <= 0xDBFF) {
                    if (pendingHigh) undecodable = true;
                    pendingHigh = unit;
                } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
                    if (!pendingHigh) {
                        undecodable = true;
                    } else {
                        // Joins the halves: for D83D and DE00 this is 10000 + F400 + 200 = 1F600
                        // in hex, one character from two escapes.
                        appendUtf8(out, 0x10000 + ((pendingHigh - 0xD800) << 10) + (unit - 0xDC00));
                    }
                    pendingHigh = 0;
                } else {
                    if (pendingHigh) undecodable = true;
                    pendingHigh = 0;
                    appendUtf8(out, unit);
                }
                continue;
            }
            if (pendingHigh) undecodable = true;
            pendingHigh = 0;
            if (c >= '0' && c <= '7') {
                // Takes up to three octal digits, so \101 is 64 + 1 = 65, the letter A.
                uint32_t code = static_cast<uint32_t>(c - '0');
                for (int n = 1; n < 3 && p_ < end_ && *p_ >= '0' && *p_ <= '7'; ++n) code = code * 8 + (*p_++ - '0');
                if (code > 0x7F) undecodable = true;
                out += static_cast<char>(code);
                continue;
            }
            switch (c) {
            case 'a': out += '\a'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'v': out += '\v'; break;
            default: out += c; break;  // \" \' \\ and any other character stand for themselves
            }
        }
        if (p_ == end_) return false;
        ++p_;
        if (pendingHigh) undecodable = true;
        return true;
    }

    // The read position moves through the borrowed text towards end_, one past the last byte. The
    // text need not end in a zero, so p_ is compared with end_ before it is read.
    const char* p_;
    const char* end_;
};

// [SECTION] XML writing

void plistWriteValue(tinyxml2::XMLPrinter& out, const Value& v);

void plistWriteMap(tinyxml2::XMLPrinter& out, const ValueMap& map) {
    out.OpenElement("dict");
    for (const auto& kv : map) {
        // These kinds write nothing in plistWriteValue, so they are passed over before the key
        // goes out. Otherwise the key would stand without a value, and a reader would pair it
        // wrongly. The continue goes on to the next map entry.
        switch (kv.second.getType()) {
        case Value::Type::NONE:
        case Value::Type::BYTE:
        case Value::Type::INT_KEY_MAP: continue;
        default: break;
        }
        out.OpenElement("key");
        out.PushText(kv.first.c_str());
        out.CloseElement();
        plistWriteValue(out, kv.second);
    }
    out.CloseElement();
}

void plistWriteVector(tinyxml2::XMLPrinter& out, const ValueVector& list) {
    out.OpenElement("array");
    // An element without a property-list form writes nothing, so the written array can be shorter
    // than the list.
    for (const auto& v : list) plistWriteValue(out, v);
    out.CloseElement();
}

template <class T>
std::string plistNumberText(T v) {
    // std::to_chars ignores the locale and gives the shortest text that reads back to the same
    // value of its type, so the float 0.1 is written as 0.1 and not with the extra digits of a
    // double. It adds no terminating zero, so r.ptr marks the end.
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

void plistWriteValue(tinyxml2::XMLPrinter& out, const Value& v) {
    switch (v.getType()) {
    case Value::Type::INT:
        out.OpenElement("integer");
        out.PushText(plistNumberText(v.asInt()).c_str());
        out.CloseElement();
        break;
    case Value::Type::FLOAT:
        out.OpenElement("real");
        out.PushText(plistNumberText(v.asFloat()).c_str());
        out.CloseElement();
        break;
    case Value::Type::DOUBLE:
        out.OpenElement("real");
        out.PushText(plistNumberText(v.asDouble()).c_str());
        out.CloseElement();
        break;
    case Value::Type::BOOL:
        // The element's name is the value, so it has no text.
        out.OpenElement(v.asBool() ? "true" : "false");
        out.CloseElement();
        break;
    case Value::Type::STRING:
        out.OpenElement("string");
        out.PushText(v.asString().c_str());
        out.CloseElement();
        break;
    case Value::Type::VECTOR: plistWriteVector(out, v.asValueVector()); break;
    case Value::Type::MAP: plistWriteMap(out, v.asValueMap()); break;
    default: break;  // none, byte and int-keyed maps have no property-list form
    }
}

template <class Root>
std::string plistDocument(const Root& root, void (*write)(tinyxml2::XMLPrinter&, const Root&)) {
    // The root type is a template parameter so that maps and vectors share the same header and
    // plist wrapper.
    tinyxml2::XMLPrinter out;
    out.PushHeader(false, true);
    out.OpenElement("plist");
    out.PushAttribute("version", "1.0");
    write(out, root);
    out.CloseElement();
    // CStr points into the printer's own buffer, so the text is copied before the printer goes
    // away.
    return std::string(out.CStr()) + "\n";
}

} // namespace

bool PropertyList::parse(const char* data, size_t size, Value& root) {
    // Cleared first, and each reader assigns root just when it succeeds, so a failed parse does
    // not leave older or partial content behind.
    root.clear();
    if (!data || size == 0) return false;
    LoadBudget::Scope load("a property list");
    // Also a cut-off start of the binary magic, which is no text anyone writes.
    if (memcmp(data, "bplist0", size < 7 ? size : 7) == 0) {
        // The magic settles the form: if the binary reader fails, the text readers are not tried.
        return BinaryPlistReader(reinterpret_cast<const unsigned char*>(data), size).parse(root);
    }
    // XML begins with its first tag; anything else is read as the OpenStep text form.
    size_t i = size >= 3 && memcmp(data, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
    while (i < size && (data[i] == ' ' || data[i] == '\t' || data[i] == '\n' || data[i] == '\r')) ++i;
    // Top-level OpenStep data also begins with this character and fails as XML, but that form has
    // no value to give in either reader.
    if (i < size && data[i] == '<') return plistParseXml(data, size, root);
    return OpenStepPlistReader(data, size).parse(root);
}

std::string PropertyList::toXml(const ValueMap& root) { return plistDocument(root, plistWriteMap); }

std::string PropertyList::toXml(const ValueVector& root) { return plistDocument(root, plistWriteVector); }

} // namespace ge
