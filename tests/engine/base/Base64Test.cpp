// Base64: known encodings, and decoding with padding, unpadded groups, skipped bytes and errors.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "base/Base64.h"

namespace {

// A length of 0 is ambiguous, so nullOut tells a decoding error, which leaves a null buffer, from
// a text that merely yields no bytes.
struct Decoded {
    int length;
    bool nullOut;
    std::string bytes;
};

Decoded decodeText(const std::string& text) {
    // Starting from a non-null value proves that a null seen afterwards was written by the
    // decoder. The decoder must therefore set the pointer in every case, or free below would get
    // this 1.
    unsigned char* out = reinterpret_cast<unsigned char*>(1);
    int n = ge::base64Decode(reinterpret_cast<const unsigned char*>(text.data()),
                             static_cast<unsigned int>(text.size()), &out);
    Decoded d{n, out == nullptr, out ? std::string(reinterpret_cast<char*>(out), static_cast<size_t>(n)) : ""};
    // The buffer belongs to the caller and is copied into the string before it goes; free accepts
    // null after an error.
    free(out);
    return d;
}

// The lengths cover each remainder modulo 3: one byte over gives two padding signs, two give one,
// none gives none. The bytes starting with zero need an explicit length, since a plain literal
// would end at once.
TEST(Base64, encodesGroupsWithPaddingAndDecodesThemBack) {
    const struct Case {
        std::string bytes;
        std::string text;
    } cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foobar", "Zm9vYmFy"},
        {std::string("\x00\x01\x02\x03", 4), "AAECAw=="},
        {"\xff\xfe\xfd\xfb", "//79+w=="},
    };
    for (const Case& c : cases) {
        const std::string text =
            ge::base64Encode(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size());
        EXPECT_EQ(text, c.text) << c.text;
        EXPECT_EQ(decodeText(text).bytes, c.bytes) << c.text;
    }
    EXPECT_EQ(ge::base64Encode(nullptr, 4), "");
}

// An unpadded last group is dropped without an error, so YWJjZA gives only abc. One character
// before padding is an error that discards even complete groups, as in YWJjZ===. Spaces and tabs
// are skipped, and decoding ends at the first padded group.
TEST(Base64, decodesPaddedUnpaddedAndInvalidTexts) {
    struct Case {
        std::string in;
        int length;
        bool nullOut;
        std::string bytes;
    } cases[] = {
        {"YWJj", 3, false, "abc"},
        {"YWI=", 2, false, "ab"},
        {"YQ==", 1, false, "a"},
        {"YWI", 0, false, ""},
        {"YWJjZA", 3, false, "abc"},
        {"Y=", 0, true, ""},
        {"YWJjZ===", 0, true, ""},
        {"", 0, false, ""},
        {"YW Jj\t", 3, false, "abc"},
        {"YWI=YWJj", 2, false, "ab"},
        {"//79", 3, false, "\xFF\xFE\xFD"},
    };
    for (const auto& c : cases) {
        Decoded d = decodeText(c.in);
        EXPECT_EQ(d.length, c.length) << c.in;
        EXPECT_EQ(d.nullOut, c.nullOut) << c.in;
        EXPECT_EQ(d.bytes, c.bytes) << c.in;
    }
}

TEST(Base64, errorPrintsTheDecodingMessage) {
    testing::internal::CaptureStderr();
    Decoded d = decodeText("Y=");
    std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(d.nullOut);
    EXPECT_NE(printed.find("Base64Utils: error decoding"), std::string::npos);
}

TEST(Base64, lineBreaksEvery76CharactersAreIgnored) {
    std::string raw;
    // Since 7 is odd, 256 consecutive steps reach every byte value, so 300 bytes cover them all.
    for (int i = 0; i < 300; ++i) raw.push_back(static_cast<char>(i * 7 + 3));
    const std::string encoded = ge::base64Encode(reinterpret_cast<const unsigned char*>(raw.data()), raw.size());
    std::string wrapped;
    // The 300 bytes encode to 400 characters: five lines of 76 and one of 20, each followed by a
    // line break.
    for (size_t i = 0; i < encoded.size(); i += 76) wrapped += encoded.substr(i, 76) + "\r\n";
    Decoded flat = decodeText(encoded);
    Decoded broken = decodeText(wrapped);
    EXPECT_EQ(flat.bytes, raw);
    EXPECT_EQ(broken.bytes, raw);
}

} // namespace
