// MD5 digests: the RFC 1321 test suite and the block boundaries.
#include <gtest/gtest.h>

#include <string>

#include "base/CMD5Checksum.h"

namespace {

// The inputs run from 0 to 80 bytes, so the last one also needs more than one 64-byte block.
TEST(CMD5Checksum, matchesRfc1321Suite) {
    struct Case { const char* text; const char* digest; };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(CMD5Checksum::DigestToHex(text.data(), static_cast<int32_t>(text.size())), c.digest)
            << '"' << c.text << '"';
    }
}

// Padding takes at least 9 bytes, one marker and an 8-byte length. So 55 + 9 fills a block of 64
// exactly, while 56 + 9 = 65 spills into another.
TEST(CMD5Checksum, blockBoundaryMessages) {
    // 55 bytes fit one final block; 56 need a second; 64 are one full block plus the final one.
    struct Case { size_t length; const char* digest; };
    const Case cases[] = {
        {55, "ef1772b6dff9a122358552954ad0df65"},
        {56, "3b0c8ac703f828b04c6c197006d17218"},
        {63, "b06521f39153d618550606be297466d5"},
        {64, "014842d480b571495a4a0363793f7367"},
        {65, "c743a45e0d2e6a95cb859adae0248435"},
    };
    for (const auto& c : cases) {
        std::string text(c.length, 'a');
        EXPECT_EQ(CMD5Checksum::DigestToHex(text.data(), static_cast<int32_t>(text.size())), c.digest)
            << c.length;
    }
}

// The pieces end at offsets 1, 64, 128, 193, 393 and 400. They complete a partly filled block,
// pass a whole one straight on, and leave a remainder for the next call. The rest, 600 bytes,
// follows before Final, which must come after the last Update.
TEST(CMD5Checksum, piecewiseUpdatesEqualOneShot) {
    std::string text(1000, '\0');
    for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(i * 7 + 3);
    std::string whole = CMD5Checksum::DigestToHex(text.data(), static_cast<int32_t>(text.size()));
    CMD5Checksum md5;
    size_t pos = 0;
    for (size_t step : {1u, 63u, 64u, 65u, 200u, 7u}) {
        md5.Update(text.data() + pos, static_cast<uint32_t>(step));
        pos += step;
    }
    md5.Update(text.data() + pos, static_cast<uint32_t>(text.size() - pos));
    EXPECT_EQ(md5.Final(), whole);
}

TEST(CMD5Checksum, everyDigestIsThirtyTwoLowerHexDigits) {
    // Some of these digests have bytes below 16, which keep their leading zero.
    bool sawLeadingZero = false;
    // These lengths reach past four blocks and include every possible remainder modulo 64.
    for (int n = 0; n < 300; ++n) {
        std::string text(static_cast<size_t>(n), 'x');
        std::string d = CMD5Checksum::DigestToHex(text.data(), n);
        ASSERT_EQ(d.size(), 32u);
        for (char c : d) ASSERT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) << d;
        // Even positions hold the high digit of each byte, so a 0 there means a byte below 16 was
        // printed with two digits.
        for (size_t i = 0; i < 32; i += 2) sawLeadingZero |= d[i] == '0';
    }
    EXPECT_TRUE(sawLeadingZero);
    // A null pointer is accepted when the length is 0 and gives the digest of the empty message.
    EXPECT_EQ(CMD5Checksum::DigestToHex(nullptr, 0), "d41d8cd98f00b204e9800998ecf8427e");
}

} // namespace
