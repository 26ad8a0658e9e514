// CityHash64 version 1.1, pinned: the values are stored in user defaults, so a change to the
// hash would lose every recorded version. Known answers on the algorithm's own test data
// (bytes from its generator, the string at offset i * i of length i).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/CityHash.h"

namespace {

std::vector<char> cityTestData() {
    const uint64_t k0 = 0xc3a5c85c97cb3127ULL;
    std::vector<char> data(1 << 20);
    uint64_t a = 9;
    uint64_t b = 777;
    for (size_t i = 0; i < data.size(); ++i) {
        a += b;
        b += a;
        a = (a ^ (a >> 41)) * k0;
        b = (b ^ (b >> 41)) * k0 + i;
        data[i] = static_cast<char>(static_cast<uint8_t>(b >> 37));
    }
    return data;
}

TEST(CityHashTest, matchesTheKnownAnswersOfEveryLengthClass) {
    const std::vector<char> data = cityTestData();
    struct Case {
        size_t length;
        uint64_t hash;
    } cases[] = {
        // 0 to 16 bytes, 17 to 32, 33 to 64, and the 64-byte loop once, twice and more.
        {0, 0x9ae16a3b2f90404fULL},   {1, 0x541150e87f415e96ULL},   {2, 0x0f3786a4b25827c1ULL},
        {3, 0xef923a7a1af78eabULL},   {4, 0x11df592596f41d88ULL},   {7, 0x1b5a063fb4c7f9f1ULL},
        {8, 0xa0f10149a0e538d6ULL},   {15, 0x44473e03be306c88ULL},  {16, 0x03ead5f21d344056ULL},
        {17, 0x6abbfde37ee03b5bULL},  {31, 0x55bdb0e71e3edebdULL},  {32, 0x0782fa1b08b475e7ULL},
        {33, 0xc5dc19b876d37a80ULL},  {48, 0x584f28543864844fULL},  {63, 0x12807833c463737cULL},
        {64, 0xe88419922b87176fULL},  {65, 0x105191e0ec8f7f60ULL},  {100, 0x6369163565814de6ULL},
        {127, 0xcbaa3cb8f64f54e0ULL}, {128, 0xb2e23e8116c2ba9fULL}, {129, 0x8aa77f52d7868eb9ULL},
        {200, 0x07fc98006e25cac9ULL}, {299, 0x76a01ca05ae918b5ULL},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ge::cityHash64(data.data() + c.length * c.length, c.length), c.hash) << "length " << c.length;
    }
}

} // namespace
