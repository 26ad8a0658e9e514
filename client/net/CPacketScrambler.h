// CPacketScrambler: one connection's scrambler state and the packet codec steps (check code,
// byte substitution, 32-bit key stream, the seed of the first packet). It works in place
// and allocates nothing. Used by one thread at a time (the socket's main thread).
#pragma once

#include <cstdint>

#include "client/settings/CProtocolSettings.h"

namespace packet {
constexpr uint16_t kHeaderSize = 8;
constexpr uint16_t kMaxPayload = 5104;
constexpr uint16_t kMaxPacket = kHeaderSize + kMaxPayload;   // 5112
constexpr uint16_t kSeedSize = 4;                             // the first packet carries it
constexpr uint16_t kEncodeSpare = 12;    // spare bytes an encode buffer needs behind the packet
constexpr uint16_t kDecodeSpare = 3;     // spare bytes a decode buffer needs behind the packet
constexpr uint8_t kVersion = 0x41;
constexpr const char* kCheckCodeError = "数据包效验码错误";

inline uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
inline void WriteU16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void WriteU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
} // namespace packet

class CPacketScrambler {
public:
    // State at the start of a connect attempt: offsets 0, both keys the initial key.
    void Reset(const tagScramblerConstants* constants);
    // State after a close: everything 0.
    void Clear();

    // Client side (0 without constants or for fewer than 8 bytes): fills the header, scrambles, and on the first packet of the connection
    // inserts the seed (4 bytes more). The buffer needs kEncodeSpare bytes behind length.
    uint16_t Encode(uint8_t* buffer, uint16_t length);
    // Fills the header and scrambles with the send key, without any seed (what a server
    // does for its replies). The buffer needs 3 spare bytes behind length.
    uint16_t EncodeWithoutSeed(uint8_t* buffer, uint16_t length);
    // Unscrambles one whole packet with the receive key; false on a check-code mismatch.
    // Keys and offsets advance either way. The buffer needs kDecodeSpare bytes behind length.
    bool Decode(uint8_t* buffer, uint16_t length);

    uint32_t NextKey(uint32_t wire) const;
    uint32_t MakeSeed() const;
    // Seed from a 16-bit mix of clock and random identifier.
    uint32_t SeedFromMix(uint16_t mix) const;

    const tagScramblerConstants* GetConstants() const { return m_constants; }

    uint8_t sendOffset = 0;
    uint8_t recvOffset = 0;
    uint32_t sendKey = 0;
    uint32_t recvKey = 0;
    uint32_t sentPackets = 0;

private:
    uint16_t scrambleWithKey(uint8_t* buffer, uint16_t length, uint32_t& key);

    const tagScramblerConstants* m_constants = nullptr;
};
