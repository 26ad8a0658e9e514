// Descriptor chains: in-place reading, early ends and descriptors that do not fit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/net/CRecvPacketHelper.h"

namespace {

// Builds descriptor chains by hand and checks how CRecvPacketHelper walks them. A descriptor is a
// two-byte size and a two-byte type, both low byte first, followed by size bytes of data. readAll
// calls GetData until it reports type 0 and records that end as a last entry, so a chain of n
// readable descriptors gives n + 1 entries.
void addDescriptor(std::vector<uint8_t>& chain, uint16_t type, const std::string& data) {
    auto size = static_cast<uint16_t>(data.size());
    chain.insert(chain.end(), {static_cast<uint8_t>(size), static_cast<uint8_t>(size >> 8),
                               static_cast<uint8_t>(type), static_cast<uint8_t>(type >> 8)});
    chain.insert(chain.end(), data.begin(), data.end());
}

struct Read { uint16_t size; uint16_t type; std::string data; bool null; };

std::vector<Read> readAll(const std::vector<uint8_t>& chain, uint16_t total) {
    CRecvPacketHelper helper(chain.data(), total);
    std::vector<Read> out;
    // The bound keeps a helper that never reports the end from hanging the test.
    for (int guard = 0; guard < 100; ++guard) {
        // Neither value starts at 0, so an end seen below was written by the helper and not left
        // over from here.
        uint16_t size = 99, type = 99;
        const void* data = helper.GetData(size, type);
        // An empty string alone could mean a descriptor without data or the end, so the null
        // pointer is recorded separately.
        out.push_back({size, type, data ? std::string(static_cast<const char*>(data), size) : "", data == nullptr});
        if (type == 0) break;
    }
    return out;
}

TEST(CRecvPacketHelper, readsEveryDescriptorInOrder) {
    std::vector<uint8_t> chain;
    addDescriptor(chain, 3, "player");
    addDescriptor(chain, 7, "");
    addDescriptor(chain, 12, "\xD3\xCE");
    auto reads = readAll(chain, static_cast<uint16_t>(chain.size()));
    ASSERT_EQ(reads.size(), 4u);
    EXPECT_EQ(reads[0].type, 3);
    EXPECT_EQ(reads[0].size, 6);
    EXPECT_EQ(reads[0].data, "player");
    EXPECT_EQ(reads[1].type, 7);   // size 0: its type and a null pointer
    EXPECT_EQ(reads[1].size, 0);
    EXPECT_TRUE(reads[1].null);
    EXPECT_EQ(reads[2].data, "\xD3\xCE");
    EXPECT_EQ(reads[3].type, 0);
    EXPECT_EQ(reads[3].size, 0);
    EXPECT_TRUE(reads[3].null);
}

TEST(CRecvPacketHelper, chainEndsTable) {
    // The first descriptor takes 4 + 3 = 7 bytes and the second 4 + 5 = 9, 16 in all. The buffer
    // stays whole in each case and only the stated total changes. With a total of 15, 8 bytes
    // remain for the second one, which needs 9, so the chain ends after the first.
    std::vector<uint8_t> two;
    addDescriptor(two, 3, "abc");
    addDescriptor(two, 4, "defgh");
    struct Case { const char* what; uint16_t total; size_t typesBeforeEnd; };
    const Case cases[] = {
        {"total size 0", 0, 0},
        {"head cut short", 3, 0},
        {"first fits exactly", 7, 1},
        {"last claims more than remains", static_cast<uint16_t>(two.size() - 1), 1},
        {"whole chain", static_cast<uint16_t>(two.size()), 2},
    };
    for (const auto& c : cases) {
        auto reads = readAll(two, c.total);
        ASSERT_EQ(reads.size(), c.typesBeforeEnd + 1) << c.what;
        EXPECT_EQ(reads.back().type, 0) << c.what;
        EXPECT_EQ(reads.back().size, 0) << c.what;
        EXPECT_TRUE(reads.back().null) << c.what;
    }
}

TEST(CRecvPacketHelper, typeZeroEndsTheChainAndEndStaysEnded) {
    std::vector<uint8_t> chain;
    addDescriptor(chain, 5, "x");
    addDescriptor(chain, 0, "");
    // Lies behind the type 0 descriptor and must not be reached: the two reads are type 5 and the
    // end.
    addDescriptor(chain, 6, "y");
    auto reads = readAll(chain, static_cast<uint16_t>(chain.size()));
    ASSERT_EQ(reads.size(), 2u);
    EXPECT_EQ(reads[0].type, 5);

    std::vector<uint8_t> oversized;
    addDescriptor(oversized, 9, std::string(10, 'z'));
    // Of the 8 bytes, 4 remain after the head, while the descriptor claims 10. The second call
    // shows that the helper does not move on past a refused descriptor.
    CRecvPacketHelper helper(oversized.data(), 8);
    uint16_t size, type;
    EXPECT_EQ(helper.GetData(size, type), nullptr);
    EXPECT_EQ(helper.GetData(size, type), nullptr);
    EXPECT_EQ(type, 0);

    // A null chain must count as ended even though its total says 40 bytes.
    CRecvPacketHelper none(nullptr, 40);
    EXPECT_EQ(none.GetData(size, type), nullptr);
    EXPECT_EQ(type, 0);
}

} // namespace
