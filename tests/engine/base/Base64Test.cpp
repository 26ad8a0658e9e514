// Base64 decoding: padding, unpadded groups, skipped bytes and errors.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "base/Base64.h"

namespace {

struct Decoded {
    int length;
    bool nullOut;
    std::string bytes;
};

Decoded decodeText(const std::string& text) {
    unsigned char* out = reinterpret_cast<unsigned char*>(1);
    int n = ge::base64Decode(reinterpret_cast<const unsigned char*>(text.data()),
                             static_cast<unsigned int>(text.size()), &out);
    Decoded d{n, out == nullptr, out ? std::string(reinterpret_cast<char*>(out), static_cast<size_t>(n)) : ""};
    free(out);
    return d;
}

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
    testing::internal::CaptureStdout();
    Decoded d = decodeText("Y=");
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(d.nullOut);
    EXPECT_NE(printed.find("Base64Utils: error decoding"), std::string::npos);
}

TEST(Base64, lineBreaksEvery76CharactersAreIgnored) {
    std::string raw;
    for (int i = 0; i < 300; ++i) raw.push_back(static_cast<char>(i * 7 + 3));
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string encoded;
    for (size_t i = 0; i < raw.size(); i += 3) {
        unsigned v = static_cast<unsigned char>(raw[i]) << 16;
        if (i + 1 < raw.size()) v |= static_cast<unsigned char>(raw[i + 1]) << 8;
        if (i + 2 < raw.size()) v |= static_cast<unsigned char>(raw[i + 2]);
        encoded += alphabet[(v >> 18) & 63];
        encoded += alphabet[(v >> 12) & 63];
        encoded += i + 1 < raw.size() ? alphabet[(v >> 6) & 63] : '=';
        encoded += i + 2 < raw.size() ? alphabet[v & 63] : '=';
    }
    std::string wrapped;
    for (size_t i = 0; i < encoded.size(); i += 76) wrapped += encoded.substr(i, 76) + "\r\n";
    Decoded flat = decodeText(encoded);
    Decoded broken = decodeText(wrapped);
    EXPECT_EQ(flat.bytes, raw);
    EXPECT_EQ(broken.bytes, raw);
}

} // namespace
