// Fuzz target: the records a lobby server sends after logon, as a run of messages, each a main
// and a sub command, a size (16-bit little-endian each) and that many bytes. The user record and
// the game-list messages go through the client's readers; the list they fill is read back at
// the end.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ServerMessageReaders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CServerListData list;
    size_t pos = 0;
    while (size - pos >= 6) {
        const uint16_t mainCmd = static_cast<uint16_t>(data[pos] | data[pos + 1] << 8);
        const uint16_t subCmd = static_cast<uint16_t>(data[pos + 2] | data[pos + 3] << 8);
        const size_t length = std::min<size_t>(data[pos + 4] | data[pos + 5] << 8, size - pos - 6);
        pos += 6;
        // A buffer of exactly the message's size, so that any read past it is reported.
        const std::vector<uint8_t> payload(data + pos, data + pos + length);
        pos += length;
        fuzzreaders::readLobbyMessage(mainCmd, subCmd, payload, list);
    }
    static volatile size_t sink = 0;
    sink = sink + fuzzreaders::walkServerList(list);
    return 0;
}
