// The owned byte buffer: copying, adopting and moving.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "base/Data.h"

using ge::Data;

namespace {

// Each test fills a Data from the same five-byte array and checks pointers, sizes and contents.
// Comparing pointers tells a deep copy from an adopted block, and isNull shows that a refused
// copy, a move or a clear has left the buffer empty.
const unsigned char kBytes[] = {1, 2, 3, 4, 5};

TEST(Data, copyOfNothingIsNull) {
    struct Case {
        const unsigned char* bytes;
        ssize_t size;
    };
    const Case cases[] = {{kBytes, 0}, {kBytes, -1}, {nullptr, 5}};
    for (const auto& c : cases) {
        Data d;
        // The buffer is filled first so that each case proves a copy of nothing drops the old
        // three bytes.
        d.copy(kBytes, 3);
        d.copy(c.bytes, c.size);
        EXPECT_TRUE(d.isNull()) << c.size;
        EXPECT_EQ(d.getBytes(), nullptr);
        EXPECT_EQ(d.getSize(), 0);
    }
}

TEST(Data, copiesAreDeepAndMovesEmptyTheSource) {
    Data a;
    a.copy(kBytes, sizeof kBytes);
    Data b(a);
    ASSERT_EQ(b.getSize(), 5);
    EXPECT_NE(b.getBytes(), a.getBytes());
    EXPECT_EQ(memcmp(b.getBytes(), kBytes, 5), 0);

    Data c(std::move(a));
    EXPECT_TRUE(a.isNull());
    EXPECT_EQ(c.getSize(), 5);

    Data d;
    d = std::move(c);
    EXPECT_TRUE(c.isNull());
    EXPECT_EQ(memcmp(d.getBytes(), kBytes, 5), 0);

    Data e;
    e = d;
    EXPECT_NE(e.getBytes(), d.getBytes());
    const Data& alias = e;
    e = alias;
    EXPECT_EQ(e.getSize(), 5);
}

TEST(Data, adoptTakesTheBlockWithoutCopying) {
    auto* block = static_cast<unsigned char*>(malloc(4));
    memcpy(block, kBytes, 4);
    Data d;
    d.copy(kBytes, 2);
    // From here the block belongs to d, so the test does not free it.
    d.adoptBytes(block, 4);
    EXPECT_EQ(d.getBytes(), block);
    EXPECT_EQ(d.getSize(), 4);
    d.clear();
    EXPECT_TRUE(d.isNull());
}

TEST(Data, copyFromItsOwnBytesKeepsThem) {
    Data d;
    d.copy(kBytes, 5);
    // The source lies inside the buffer being replaced: offset 1 for 3 bytes is 2, 3, 4, which
    // must be read before the old block goes.
    d.copy(d.getBytes() + 1, 3);
    ASSERT_EQ(d.getSize(), 3);
    EXPECT_EQ(d.getBytes()[0], 2);
    EXPECT_EQ(d.getBytes()[2], 4);
}

TEST(Data, sharedEmptyIsNull) { EXPECT_TRUE(Data::Empty.isNull()); }

} // namespace
