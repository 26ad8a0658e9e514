// Fuzz target: the records a game server sends inside a room, as a main and a sub command
// (16-bit little-endian each) and the payload, through the size rule and the client's reader
// of that command.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ServerMessageReaders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    const uint16_t mainCmd = static_cast<uint16_t>(data[0] | data[1] << 8);
    const uint16_t subCmd = static_cast<uint16_t>(data[2] | data[3] << 8);
    // A buffer of exactly the payload's size, so that any read past it is reported.
    const std::vector<uint8_t> payload(data + 4, data + size);
    fuzzreaders::readRoomMessage(mainCmd, subCmd, payload);
    return 0;
}
