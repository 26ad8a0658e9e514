// The binary model cursor: whole elements only, strings with bad lengths, seeks outside.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "3d/BundleReader.h"

namespace {

// Feeds small hand-made byte arrays to a BundleReader and checks the count returned, the cursor
// position and that outputs stay untouched when a read fails. Each test attaches a buffer and then
// reads or seeks, and attaching again starts from position 0. Numbers are laid out low byte first,
// so the expected values hold on a little-endian host.
TEST(BundleReader, readsOnlyWholeElementsFromATruncatedTail) {
    const unsigned char data[10] = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0};
    ge::BundleReader reader;
    reader.attach(data, sizeof data);
    uint32_t values[3] = {0xAAAAAAAA, 0xAAAAAAAA, 0xAAAAAAAA};
    EXPECT_EQ(reader.readElements(values, 4, 3), 2);
    EXPECT_EQ(values[0], 1u);
    EXPECT_EQ(values[1], 2u);
    EXPECT_EQ(values[2], 0xAAAAAAAAu) << "the partial element is not copied";
    EXPECT_EQ(reader.tell(), 8);
    uint32_t tail = 0;
    // The failed read must leave the cursor at 8, because the 2-byte read below still expects to
    // find the bytes 3, 0 there.
    EXPECT_EQ(reader.readElements(&tail, 4, 1), 0) << "2 bytes cannot make a 4-byte value";
    uint16_t last = 0;
    EXPECT_EQ(reader.readElements(&last, 2, 1), 1);
    EXPECT_EQ(last, 3);
}

TEST(BundleReader, stringsWithBadLengthsReadEmpty) {
    std::vector<unsigned char> data(104, 'x');
    // The length word becomes 0xFFFFFFFF, far more than the 100 bytes that follow it.
    std::memset(data.data(), 0xFF, 4);
    ge::BundleReader reader;
    reader.attach(data.data(), static_cast<int64_t>(data.size()));
    EXPECT_EQ(reader.readText(), "");
    EXPECT_EQ(reader.tell(), 4) << "only the length word is consumed";

    const unsigned char zero[8] = {0, 0, 0, 0, 'a', 'b', 'c', 'd'};
    reader.attach(zero, sizeof zero);
    EXPECT_EQ(reader.readText(), "");
    EXPECT_EQ(reader.tell(), 4);

    const unsigned char good[7] = {3, 0, 0, 0, 'a', '\0', 'c'};
    reader.attach(good, sizeof good);
    // The explicit count of 3 matters: built from the literal alone, the expected string would end
    // at the zero byte and hold just "a".
    EXPECT_EQ(reader.readText(), std::string("a\0c", 3)) << "bytes taken as they are";
    EXPECT_EQ(reader.tell(), 7);

    // The length asks for 3 bytes and 2 remain, so the result is empty, not a shortened "ab".
    const unsigned char shortText[6] = {3, 0, 0, 0, 'a', 'b'};
    reader.attach(shortText, sizeof shortText);
    EXPECT_EQ(reader.readText(), "");
}

TEST(BundleReader, seeksByOriginAndReadsNothingOutsideTheBuffer) {
    const unsigned char data[12] = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0};
    ge::BundleReader reader;
    uint32_t value = 0;
    EXPECT_FALSE(reader.moveTo(0, 0)) << "no buffer";
    reader.attach(data, sizeof data);

    // Origin 2 counts from the end: 12 - 4 = 8, where the third value starts. Origin 0 counts from
    // the start and origin 1 from the current position.
    ASSERT_TRUE(reader.moveTo(-4, 2));
    EXPECT_EQ(reader.readElements(&value, 4, 1), 1);
    EXPECT_EQ(value, 3u);

    ASSERT_TRUE(reader.moveTo(4, 0));
    EXPECT_FALSE(reader.moveTo(0, 3));
    EXPECT_EQ(reader.tell(), 4) << "a bad origin leaves the position";
    ASSERT_TRUE(reader.moveTo(-4, 1));
    EXPECT_EQ(reader.readElements(&value, 4, 1), 1);
    EXPECT_EQ(value, 1u);

    // From position 0 these land on -1, -100, 12, 13 and -1. The seek itself succeeds each time;
    // it is the read afterwards that must deliver nothing.
    const struct {
        int64_t offset;
        int origin;
    } outside[] = {{-1, 0}, {-100, 1}, {12, 0}, {1, 2}, {-13, 2}};
    for (const auto& c : outside) {
        ASSERT_TRUE(reader.moveTo(c.offset, c.origin));
        value = 77;
        EXPECT_EQ(reader.readElements(&value, 1, 1), 0) << c.offset << " from " << c.origin;
        EXPECT_EQ(value, 77u);
        EXPECT_EQ(reader.readText(), "");
        // Rewinding keeps the rows independent, as an origin 1 row starts from wherever the cursor
        // was left.
        reader.moveTo(0, 0);
    }
}

TEST(BundleReader, anEmptyBufferReadsNothing) {
    const unsigned char data[4] = {1, 2, 3, 4};
    ge::BundleReader reader;
    float matrix[16];
    EXPECT_EQ(reader.readElements(matrix, 4, 1), 0) << "never attached";
    reader.attach(data, 0);
    EXPECT_EQ(reader.readElements(matrix, 1, 1), 0);
    EXPECT_EQ(reader.readText(), "");
    EXPECT_FALSE(reader.readMat4(matrix));
}

TEST(BundleReader, readsAMatrixOnlyWhenAll16FloatsArePresent) {
    std::vector<float> floats(16);
    for (int i = 0; i < 16; ++i) floats[i] = static_cast<float>(i) + 0.5f;
    ge::BundleReader reader;
    reader.attach(reinterpret_cast<const unsigned char*>(floats.data()), 16 * 4);
    float matrix[16] = {};
    ASSERT_TRUE(reader.readMat4(matrix));
    EXPECT_EQ(matrix[0], 0.5f);
    EXPECT_EQ(matrix[15], 15.5f);
    // At 63 bytes, 15 whole floats are still present, yet the matrix must be refused as a unit.
    reader.attach(reinterpret_cast<const unsigned char*>(floats.data()), 16 * 4 - 1);
    EXPECT_FALSE(reader.readMat4(matrix));
}

} // namespace
