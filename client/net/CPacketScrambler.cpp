// CPacketScrambler: the codec steps, in the order both ends must apply them.
#include "client/net/CPacketScrambler.h"

#include <cstring>

#include "client/base/CommonHelpers.h"

// Encodes and decodes packets in place, with keys and offsets that run on from one packet to the
// next. Reset must supply the constants first, or the codec methods refuse the packet. The header
// holds the length in bytes 0-1, the check code in 2 and the version in 3; scrambling starts at
// byte 4. Encoding substitutes bytes and then XORs words, and Decode undoes this in reverse. Each
// key derives from the previous scrambled word, so packets must be decoded in the order they were
// encoded, with none skipped.
void CPacketScrambler::Reset(const tagScramblerConstants* constants) {
    m_constants = constants;
    sendOffset = recvOffset = 0;
    sendKey = recvKey = constants ? constants->initialKey : 0;
    sentPackets = 0;
}

// Leaves m_constants set; only Reset replaces it and loads the initial key.
void CPacketScrambler::Clear() {
    sendOffset = recvOffset = 0;
    sendKey = recvKey = 0;
    sentPackets = 0;
}

uint32_t CPacketScrambler::NextKey(uint32_t wire) const {
    // The next key comes from the scrambled word, so both ends stay in step.
    uint32_t a = (wire >> 16) * m_constants->multiplier + m_constants->addend;
    uint32_t b = (wire & 0xFFFFu) * m_constants->multiplier + m_constants->addend;
    // Only the upper 16 bits of each result are kept: a = 0x12345678 and b = 0x9ABCDEF0 give
    // 0x12349ABC before the mask.
    return ((a & 0xFFFF0000u) | (b >> 16)) ^ m_constants->keyMask;
}

uint32_t CPacketScrambler::SeedFromMix(uint16_t mix) const {
    uint32_t v = static_cast<uint32_t>(mix) * m_constants->multiplier + m_constants->addend;
    return (v >> 16) ^ m_constants->seedMask;
}

uint32_t CPacketScrambler::MakeSeed() const {
    tagRandomGuid guid;
    CreateRandomGuid(guid);
    uint8_t raw[16];
    static_assert(sizeof(guid) == sizeof(raw), "identifier is 16 bytes");
    memcpy(raw, &guid, sizeof(raw));
    uint32_t w0 = packet::ReadU32(raw);
    uint32_t w1 = packet::ReadU32(raw + 4);
    uint32_t w2 = packet::ReadU32(raw + 8);
    uint32_t t1 = GetWallMillis();
    uint32_t t2 = GetWallMillis();
    // The cast below keeps only the low 16 bits, so w1 >> 16 folds the upper half of w1 into them.
    uint32_t mix = (t1 * t2) ^ w0 ^ w1 ^ (w1 >> 16) ^ w2;
    return SeedFromMix(static_cast<uint16_t>(mix));
}

uint16_t CPacketScrambler::scrambleWithKey(uint8_t* buffer, uint16_t length, uint32_t& key) {
    const tagScramblerConstants& c = *m_constants;
    uint16_t body = static_cast<uint16_t>(length - 4);
    // Rounds the body up to whole words: length 13 gives body 9, fill 3 and 3 words, while length
    // 12 gives body 8 and no fill.
    uint16_t fill = body % 4 ? static_cast<uint16_t>(4 - body % 4) : 0;
    // The fill is XORed with the last word but never sent; the receiver rebuilds it.
    for (uint16_t i = 0; i < fill; ++i) buffer[length + i] = 0;

    uint8_t sum = 0;
    for (uint16_t i = 4; i < length; ++i) {
        // Summed before the substitution, because Decode can check the sum only over the plain
        // bytes it recovers.
        sum = static_cast<uint8_t>(sum + buffer[i]);
        buffer[i] = c.sendTable[static_cast<uint8_t>(buffer[i] + sendOffset)];
        sendOffset = static_cast<uint8_t>(sendOffset + c.step);
    }
    packet::WriteU16(buffer, length);
    // The negated sum makes the plain bytes and the check code add up to 0 modulo 256: a sum of
    // 0xF0 stores 0x10.
    buffer[2] = static_cast<uint8_t>(-sum);
    buffer[3] = packet::kVersion;

    uint32_t words = (body + fill) / 4u;
    for (uint32_t w = 0; w < words; ++w) {
        uint8_t* p = buffer + 4 + 4 * w;
        uint32_t wire = packet::ReadU32(p) ^ key;
        packet::WriteU32(p, wire);
        key = NextKey(wire);
    }
    return length;
}

uint16_t CPacketScrambler::Encode(uint8_t* buffer, uint16_t length) {
    if (!m_constants || length < packet::kHeaderSize) return 0;
    bool first = sentPackets == 0;
    uint32_t key = sendKey;
    uint32_t seed = 0;
    if (first) {
        // Replies are keyed from the seed too.
        seed = MakeSeed();
        key = seed;
        recvKey = seed;
    }
    scrambleWithKey(buffer, length, key);
    if (first) {
        // The seed goes in after scrambling, so neither key stream nor check code covers it. For
        // length 20, bytes 8-19 move to 12-23, the seed takes 8-11 and the header length is
        // rewritten as 24. The ranges can overlap, hence memmove.
        memmove(buffer + 12, buffer + 8, length - 8u);
        packet::WriteU32(buffer + 8, seed);
        length = static_cast<uint16_t>(length + packet::kSeedSize);
        packet::WriteU16(buffer, length);
    }
    ++sentPackets;
    sendKey = key;
    return length;
}

uint16_t CPacketScrambler::EncodeWithoutSeed(uint8_t* buffer, uint16_t length) {
    if (!m_constants || length < packet::kHeaderSize) return 0;
    uint32_t key = sendKey;
    scrambleWithKey(buffer, length, key);
    // Counts as a sent packet, so a later Encode on the same state inserts no seed.
    ++sentPackets;
    sendKey = key;
    return length;
}

bool CPacketScrambler::Decode(uint8_t* buffer, uint16_t length) {
    if (!m_constants || length < packet::kHeaderSize) return false;
    const tagScramblerConstants& c = *m_constants;
    uint16_t body = static_cast<uint16_t>(length - 4);
    uint16_t fill = body % 4 ? static_cast<uint16_t>(4 - body % 4) : 0;
    uint32_t words = (body + fill) / 4u;
    for (uint32_t w = 0; w < words; ++w) {
        uint8_t* p = buffer + 4 + 4 * w;
        // NextKey needs the full last word, but the fill was not sent. Zero XOR key is the key
        // itself, so with fill 1 only p[3] is set, to recvKey >> 24.
        if (w + 1 == words && fill > 0) {
            // What the sender's zero fill became: the key's most significant bytes.
            for (uint16_t i = 4 - fill; i < 4; ++i) p[i] = static_cast<uint8_t>(recvKey >> (8 * i));
        }
        uint32_t wire = packet::ReadU32(p);
        packet::WriteU32(p, wire ^ recvKey);
        recvKey = NextKey(wire);
    }
    uint8_t sum = 0;
    for (uint16_t i = 4; i < length; ++i) {
        // Table first, then offset, the reverse of the sender's order; this recovers the byte only
        // if recvTable inverts sendTable.
        uint8_t plain = static_cast<uint8_t>(c.recvTable[buffer[i]] - recvOffset);
        recvOffset = static_cast<uint8_t>(recvOffset + c.step);
        buffer[i] = plain;
        sum = static_cast<uint8_t>(sum + plain);
    }
    return static_cast<uint8_t>(buffer[2] + sum) == 0;
}
