// Packet codec: fixed vectors worked out by hand from the protocol, the seed of the first
// packet, check-code faults, and a round trip against the server's half of the codec.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "client/net/CPacketScrambler.h"
#include "client/settings/CProtocolSettings.h"
#include "client/support/MirrorCodec.h"

namespace {

const tagScramblerConstants* constants() {
    static CProtocolSettings settings;
    static bool loaded = settings.LoadFromFile(CProtocolSettings::DefaultPath());
    EXPECT_TRUE(loaded);
    return settings.GetScrambler();
}

std::vector<uint8_t> plainPacket(uint16_t main, uint16_t sub, const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> p(8 + payload.size() + packet::kEncodeSpare, 0);
    packet::WriteU16(p.data() + 4, main);
    packet::WriteU16(p.data() + 6, sub);
    std::copy(payload.begin(), payload.end(), p.begin() + 8);
    return p;
}

std::vector<uint8_t> range(uint8_t n) {
    std::vector<uint8_t> v(n);
    for (uint8_t i = 0; i < n; ++i) v[i] = i;
    return v;
}

// Server packets keyed from the initial key, in this order on one connection.
struct Vector { uint16_t main, sub; std::vector<uint8_t> payload; std::vector<uint8_t> wire; };
const std::vector<Vector>& serverSequence() {
    static const std::vector<Vector> v = {
        {100, 1, {'h', 'e', 'l', 'l', 'o'},
         {0x0D, 0x00, 0x87, 0x41, 0x7F, 0x35, 0x59, 0x51, 0x60, 0x5C, 0xCD, 0x9D, 0xE0}},
        {0, 1, {}, {0x08, 0x00, 0xFF, 0x41, 0x03, 0x54, 0xD2, 0x6C}},
        {102, 7, range(13),
         {0x15, 0x00, 0x45, 0x41, 0x00, 0x0C, 0x6F, 0xA5, 0x04, 0x30, 0xEB, 0x7C, 0x24, 0xBB,
          0x12, 0x2E, 0xD6, 0xC1, 0x14, 0x1C, 0x0E}},
        {5, 6, range(24),
         {0x20, 0x00, 0xE1, 0x41, 0xF7, 0xC5, 0xF3, 0x09, 0x3C, 0x46, 0x9F, 0x39, 0x80, 0x3A,
          0x39, 0x1D, 0x23, 0x1C, 0x55, 0xBF, 0xBA, 0xD8, 0x14, 0xD2, 0x46, 0x55, 0xEA, 0x38,
          0x5F, 0x8A, 0x31, 0xD9}},
    };
    return v;
}

TEST(CPacketScrambler, emptyPacketHasOneScrambledWordAndBalancingCheckCode) {
    CPacketScrambler s;
    s.Reset(constants());
    s.sentPackets = 1;   // not the first packet: no seed
    auto p = plainPacket(1, 2, {});
    ASSERT_EQ(s.Encode(p.data(), 8), 8);
    const uint8_t expected[] = {0x08, 0x00, 0xFD, 0x41, 0x5E, 0x35, 0xC3, 0x51};
    EXPECT_EQ(0, memcmp(p.data(), expected, 8));
    EXPECT_EQ((p[2] + 1 + 0 + 2 + 0) % 256, 0);   // balances the four command bytes
    EXPECT_EQ(s.sendKey, s.NextKey(packet::ReadU32(p.data() + 4)));
    EXPECT_EQ(s.sentPackets, 2u);
}

TEST(CPacketScrambler, firstPacketCarriesSeedInTheClearAndSecondDoesNot) {
    const auto* c = constants();
    CPacketScrambler s;
    s.Reset(c);
    auto first = plainPacket(101, 101, {1, 2, 3, 4, 5});
    ASSERT_EQ(s.Encode(first.data(), 13), 17);
    EXPECT_EQ(packet::ReadU16(first.data()), 17);
    uint32_t seed = packet::ReadU32(first.data() + 8);
    EXPECT_EQ(seed >> 16, c->seedMask >> 16);
    EXPECT_EQ(s.recvKey, seed);   // replies are keyed from the seed

    // Without the seed the packet is what a plain encode keyed from the seed gives.
    CPacketScrambler ref;
    ref.Reset(c);
    ref.sendKey = seed;
    auto again = plainPacket(101, 101, {1, 2, 3, 4, 5});
    ref.EncodeWithoutSeed(again.data(), 13);
    EXPECT_EQ(0, memcmp(first.data() + 2, again.data() + 2, 6));
    EXPECT_EQ(0, memcmp(first.data() + 12, again.data() + 8, 5));
    EXPECT_EQ(s.sendKey, ref.sendKey);

    auto second = plainPacket(1, 2, {});
    EXPECT_EQ(s.Encode(second.data(), 8), 8);
    EXPECT_EQ(packet::ReadU16(second.data()), 8);
}

TEST(CPacketScrambler, seedUpperHalfIsTheSeedMasks) {
    const auto* c = constants();
    CPacketScrambler s;
    s.Reset(c);
    EXPECT_EQ(s.SeedFromMix(0x1234), 0x5F3CA5B5u);   // worked out by hand
    for (int i = 0; i < 20; ++i) EXPECT_EQ(s.MakeSeed() >> 16, c->seedMask >> 16);
}

TEST(CPacketScrambler, decodesServerSequenceAcrossPackets) {
    CPacketScrambler s;
    s.Reset(constants());
    for (const auto& v : serverSequence()) {
        std::vector<uint8_t> buf = v.wire;
        // Garbage behind the packet must not matter: the fill comes from the key.
        buf.insert(buf.end(), {0xAA, 0x55, 0xC3});
        ASSERT_TRUE(s.Decode(buf.data(), static_cast<uint16_t>(v.wire.size()))) << v.main;
        EXPECT_EQ(packet::ReadU16(buf.data() + 4), v.main);
        EXPECT_EQ(packet::ReadU16(buf.data() + 6), v.sub);
        EXPECT_EQ(std::vector<uint8_t>(buf.begin() + 8, buf.begin() + static_cast<long>(v.wire.size())), v.payload);
    }
}

TEST(CPacketScrambler, encodesServerSequenceAsWorkedOut) {
    // The same vectors from the encoding side (a server's replies use no seed).
    CPacketScrambler s;
    s.Reset(constants());
    for (const auto& v : serverSequence()) {
        auto p = plainPacket(v.main, v.sub, v.payload);
        uint16_t n = s.EncodeWithoutSeed(p.data(), static_cast<uint16_t>(8 + v.payload.size()));
        EXPECT_EQ(std::vector<uint8_t>(p.begin(), p.begin() + n), v.wire) << v.main;
    }
}

// Decodes the sequence up to packet i, with one byte of packet i flipped.
bool decodesWithFlip(size_t i, size_t offset, uint8_t mask) {
    CPacketScrambler s;
    s.Reset(constants());
    for (size_t k = 0; k < i; ++k) {
        std::vector<uint8_t> before = serverSequence()[k].wire;
        before.resize(before.size() + 3);
        EXPECT_TRUE(s.Decode(before.data(), static_cast<uint16_t>(before.size() - 3)));
    }
    const Vector& v = serverSequence()[i];
    std::vector<uint8_t> buf = v.wire;
    buf[offset] ^= mask;
    buf.resize(buf.size() + 3);
    return s.Decode(buf.data(), static_cast<uint16_t>(v.wire.size()));
}

TEST(CPacketScrambler, flippingCheckCodeOrLastWordAlwaysFails) {
    for (size_t i = 0; i < serverSequence().size(); ++i) {
        size_t n = serverSequence()[i].wire.size();
        size_t lastWord = 4 + (n - 5) / 4 * 4;
        EXPECT_TRUE(decodesWithFlip(i, 2, 0x00)) << n;   // unflipped it decodes
        for (uint8_t x : {0x01, 0x80, 0xFF}) {
            EXPECT_FALSE(decodesWithFlip(i, 2, x)) << n;
            for (size_t off = lastWord; off < n; ++off) EXPECT_FALSE(decodesWithFlip(i, off, x)) << n << " " << off;
        }
    }
}

TEST(CPacketScrambler, flippingAnyCoveredByteOfTheseFixedPacketsFails) {
    // An earlier word garbles the rest of the key stream, which balances once in 256; for
    // these packets and constants no flip below does.
    for (size_t i : {1u, 3u}) {
        size_t n = serverSequence()[i].wire.size();
        for (size_t off = 2; off < n; ++off) {
            if (off == 3) continue;   // the version byte is the receive path's to refuse
            for (uint8_t x : {0x01, 0x80, 0xFF}) {
                EXPECT_FALSE(decodesWithFlip(i, off, x)) << n << " " << off << " " << int(x);
            }
        }
    }
    // The version byte is not covered by the check code; one garbled word balanced by chance.
    EXPECT_TRUE(decodesWithFlip(0, 3, 0x01));
    EXPECT_TRUE(decodesWithFlip(0, 8, 0xFF));
}

TEST(CPacketScrambler, refusesToWorkWithoutConstantsOrHeader) {
    CPacketScrambler s;
    uint8_t buf[32] = {};
    EXPECT_EQ(s.Encode(buf, 8), 0);
    EXPECT_FALSE(s.Decode(buf, 8));
    s.Reset(constants());
    EXPECT_EQ(s.Encode(buf, 7), 0);
    EXPECT_FALSE(s.Decode(buf, 4));
}

TEST(CPacketScrambler, mirrorCodecRoundTripsMixedPacketsBothWays) {
    const auto* c = constants();
    CPacketScrambler client;
    client.Reset(c);
    MirrorCodec server(c);
    std::mt19937 rng(2026);
    for (int i = 0; i < 1000; ++i) {
        size_t size = i % 10 == 0 ? packet::kMaxPayload : rng() % (i % 3 == 0 ? 5105 : 40);
        std::vector<uint8_t> payload(size);
        for (auto& b : payload) b = static_cast<uint8_t>(rng());
        auto main = static_cast<uint16_t>(rng());
        auto sub = static_cast<uint16_t>(rng());

        auto up = plainPacket(main, sub, payload);
        uint16_t n = client.Encode(up.data(), static_cast<uint16_t>(8 + size));
        ASSERT_EQ(n, 8 + size + (i == 0 ? 4 : 0));
        up.resize(n);
        ASSERT_TRUE(server.DecodeFromClient(up)) << i;
        ASSERT_EQ(packet::ReadU16(up.data() + 4), main);
        ASSERT_EQ(packet::ReadU16(up.data() + 6), sub);
        ASSERT_TRUE(std::equal(payload.begin(), payload.end(), up.begin() + 8)) << i;

        auto down = server.EncodeToClient(sub, main, payload.data(), size);
        down.resize(down.size() + packet::kDecodeSpare);
        ASSERT_TRUE(client.Decode(down.data(), static_cast<uint16_t>(8 + size))) << i;
        ASSERT_EQ(packet::ReadU16(down.data() + 4), sub);
        ASSERT_TRUE(std::equal(payload.begin(), payload.end(), down.begin() + 8)) << i;
    }
    EXPECT_EQ(client.sentPackets, 1000u);
}

TEST(CPacketScrambler, packetBeforeFirstSendUsesInitialKey) {
    const auto* c = constants();
    CPacketScrambler client;
    client.Reset(c);
    // The first vector decodes at once, keyed from the initial key...
    std::vector<uint8_t> buf = serverSequence()[0].wire;
    buf.resize(buf.size() + 3);
    EXPECT_TRUE(client.Decode(buf.data(), 13));
    // ...and the first send rekeys the receive direction from the seed.
    auto p = plainPacket(1, 1, {});
    client.Encode(p.data(), 8);
    EXPECT_EQ(client.recvKey, packet::ReadU32(p.data() + 8));
}

} // namespace
