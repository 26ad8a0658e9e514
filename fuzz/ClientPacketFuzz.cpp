// Fuzz target: bytes as a lobby or game server could send them, cut into packets by their
// size field, unscrambled in sequence, their descriptor chains walked and each payload handed
// to the client's reader of its command.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ServerMessageReaders.h"
#include "client/net/CPacketScrambler.h"
#include "client/net/CRecvPacketHelper.h"
#include "client/settings/CProtocolSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const tagScramblerConstants* constants = CProtocolSettings::GetInstance().GetScrambler();
    if (!constants) return 0;
    CServerListData list;
    CPacketScrambler scrambler;
    scrambler.Reset(constants);
    uint8_t buffer[packet::kMaxPacket + packet::kDecodeSpare];
    size_t pos = 0;
    while (size - pos >= packet::kHeaderSize) {
        // The header checks of the receive path, then one decode per whole packet.
        if (data[pos + 3] != packet::kVersion) break;
        uint16_t length = packet::ReadU16(data + pos);
        if (length > packet::kMaxPacket || length < packet::kHeaderSize || size - pos < length) break;
        memcpy(buffer, data + pos, length);
        pos += length;
        if (!scrambler.Decode(buffer, length)) break;
        uint16_t payload = static_cast<uint16_t>(length - packet::kHeaderSize);
        // Fixed records of any size may sit in front of a chain.
        uint16_t record = payload ? static_cast<uint16_t>(buffer[8] % (payload + 1)) : 0;
        CRecvPacketHelper chain(buffer + packet::kHeaderSize + record, static_cast<uint16_t>(payload - record));
        uint16_t descriptorSize = 0;
        uint16_t type = 0;
        unsigned sum = 0;
        do {
            const void* p = chain.GetData(descriptorSize, type);
            if (p && descriptorSize) sum += static_cast<const uint8_t*>(p)[descriptorSize - 1];
        } while (type != 0);
        (void)sum;
        const std::vector<uint8_t> message(buffer + packet::kHeaderSize, buffer + length);
        const uint16_t mainCmd = packet::ReadU16(buffer + 4);
        const uint16_t subCmd = packet::ReadU16(buffer + 6);
        fuzzreaders::readLobbyMessage(mainCmd, subCmd, message, list);
        fuzzreaders::readRoomMessage(mainCmd, subCmd, message);
    }
    static volatile size_t sink = 0;
    sink = sink + fuzzreaders::walkServerList(list);
    return 0;
}
