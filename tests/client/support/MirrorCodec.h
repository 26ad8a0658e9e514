// The server's half of the packet codec for in-process peers: it takes the seed out of the
// client's first packet and keys both directions from it, as a lobby server does.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "client/net/CPacketScrambler.h"
#include "client/settings/CProtocolSettings.h"

class MirrorCodec {
public:
    explicit MirrorCodec(const tagScramblerConstants* constants) { m_codec.Reset(constants); }

    // One whole packet as the client sent it -> plain packet (seed removed); false on a bad
    // check code or a short packet.
    bool DecodeFromClient(std::vector<uint8_t>& packet) {
        if (packet.size() < packet::kHeaderSize) return false;
        if (!m_seeded) {
            if (packet.size() < packet::kHeaderSize + packet::kSeedSize) return false;
            uint32_t seed = packet::ReadU32(packet.data() + 8);
            packet.erase(packet.begin() + 8, packet.begin() + 12);
            packet::WriteU16(packet.data(), static_cast<uint16_t>(packet.size()));
            m_codec.recvKey = m_codec.sendKey = seed;
            m_seeded = true;
            lastSeed = seed;
        }
        size_t n = packet.size();
        packet.resize(n + packet::kDecodeSpare);
        bool ok = m_codec.Decode(packet.data(), static_cast<uint16_t>(n));
        packet.resize(n);
        return ok;
    }

    std::vector<uint8_t> EncodeToClient(uint16_t main, uint16_t sub, const void* payload, size_t size) {
        std::vector<uint8_t> out(packet::kHeaderSize + size + packet::kEncodeSpare);
        packet::WriteU16(out.data() + 4, main);
        packet::WriteU16(out.data() + 6, sub);
        if (size) memcpy(out.data() + 8, payload, size);
        uint16_t n = m_codec.EncodeWithoutSeed(out.data(), static_cast<uint16_t>(packet::kHeaderSize + size));
        out.resize(n);
        return out;
    }

    bool seeded() const { return m_seeded; }
    uint32_t lastSeed = 0;

private:
    CPacketScrambler m_codec;
    bool m_seeded = false;
};
