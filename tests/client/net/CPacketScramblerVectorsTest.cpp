// The client's codec against the known answers of the test peers' own codec (tools/sim,
// tests/fixtures/net/scrambler_vectors.json): one connection, both directions, seed included.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "client/net/CPacketScrambler.h"
#include "client/settings/CProtocolSettings.h"
#include "support/TestPaths.h"

namespace {

// Replays recorded packets of one connection through a single CPacketScrambler and compares each
// result byte for byte. SetUp loads the protocol settings and the vector file, plain builds an
// unencoded packet for Encode, and packets from the server go to Decode instead. The vectors must
// be taken in file order on the one client, which holds the send and receive keys for both
// directions. A second test checks on its own that the seed comes out of the 16-bit mix.
std::vector<uint8_t> fromHexVectorsTest(const std::string& hex) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// payload is the body without the 8-byte head, while wire is the whole packet as sent, head
// included. In the first packet to the server, wire also holds the four seed bytes at offset 8.
struct PeerVector {
    bool toServer;
    uint16_t main, sub;
    std::vector<uint8_t> payload, wire;
};

class CPacketScramblerVectors : public ::testing::Test {
protected:
    // A fatal failure here keeps the test bodies from running, so they can rely on loaded settings
    // and at least one vector.
    void SetUp() override {
        ASSERT_TRUE(settings.LoadFromFile(CProtocolSettings::DefaultPath()));
        std::ifstream in(ge::test::fixturesDir() + "/net/scrambler_vectors.json");
        ASSERT_TRUE(in);
        std::stringstream text;
        text << in.rdbuf();
        rapidjson::Document doc;
        doc.Parse(text.str().c_str());
        ASSERT_TRUE(doc.IsObject());
        seed = doc["seed"].GetUint();
        seedMix = static_cast<uint16_t>(doc["seedMix"].GetUint());
        for (const auto& p : doc["packets"].GetArray()) {
            vectors.push_back({std::string(p["dir"].GetString()) == "c2s",
                               static_cast<uint16_t>(p["main"].GetUint()), static_cast<uint16_t>(p["sub"].GetUint()),
                               fromHexVectorsTest(p["payload"].GetString()), fromHexVectorsTest(p["wire"].GetString())});
        }
        ASSERT_FALSE(vectors.empty());
    }

    // Commands go at offsets 4 and 6 and the payload at 8; the first four bytes stay zero for
    // Encode. The kEncodeSpare bytes at the end are room for Encode to write in and are not part
    // of the size passed to it.
    std::vector<uint8_t> plain(const PeerVector& v) const {
        std::vector<uint8_t> p(8 + v.payload.size() + packet::kEncodeSpare, 0);
        packet::WriteU16(p.data() + 4, v.main);
        packet::WriteU16(p.data() + 6, v.sub);
        std::copy(v.payload.begin(), v.payload.end(), p.begin() + 8);
        return p;
    }

    CProtocolSettings settings;
    uint32_t seed = 0;
    uint16_t seedMix = 0;
    std::vector<PeerVector> vectors;
};

TEST_F(CPacketScramblerVectors, clientEncodesAndDecodesLikeThePeers) {
    CPacketScrambler client;
    client.Reset(settings.GetScrambler());
    // The first packet's seed comes from the clock; take the peers' seed as if it had been made.
    client.sendKey = client.recvKey = seed;
    // With one packet already counted, Encode puts no seed into the next one. That is why the
    // first expected wire is trimmed below.
    client.sentPackets = 1;
    bool first = true;
    for (const auto& v : vectors) {
        SCOPED_TRACE(std::to_string(v.main) + "/" + std::to_string(v.sub));
        auto buf = plain(v);
        if (v.toServer) {
            uint16_t n = client.Encode(buf.data(), static_cast<uint16_t>(8 + v.payload.size()));
            std::vector<uint8_t> expected = v.wire;
            if (first) {
                ASSERT_EQ(packet::ReadU32(expected.data() + 8), seed);
                EXPECT_EQ(seed >> 16, settings.GetScrambler()->seedMask >> 16);
                // Taking out the seed shortens the packet by four bytes, so the size word at
                // offset 0 has to follow: a 20-byte wire becomes 16 bytes and its first word 16.
                expected.erase(expected.begin() + 8, expected.begin() + 12);
                packet::WriteU16(expected.data(), static_cast<uint16_t>(expected.size()));
                first = false;
            }
            ASSERT_EQ(n, expected.size());
            EXPECT_EQ(std::vector<uint8_t>(buf.begin(), buf.begin() + n), expected);
        } else {
            std::vector<uint8_t> wire = v.wire;
            // The real length is taken before the buffer grows, because Decode gets the packet's
            // size and not the spare room. The payload check ends at the same n.
            size_t n = wire.size();
            wire.resize(n + packet::kDecodeSpare);
            ASSERT_TRUE(client.Decode(wire.data(), static_cast<uint16_t>(n)));
            EXPECT_EQ(packet::ReadU16(wire.data() + 4), v.main);
            EXPECT_EQ(packet::ReadU16(wire.data() + 6), v.sub);
            EXPECT_EQ(std::vector<uint8_t>(wire.begin() + 8, wire.begin() + n), v.payload);
        }
    }
}

TEST_F(CPacketScramblerVectors, seedFromMixMatchesThePeers) {
    CPacketScrambler s;
    s.Reset(settings.GetScrambler());
    // The input is 16 bits wide but the whole 32-bit seed must match, so this also covers the bits
    // that come from the settings.
    EXPECT_EQ(s.SeedFromMix(seedMix), seed);
}

}  // namespace
