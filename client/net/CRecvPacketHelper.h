// CRecvPacketHelper: reads the descriptor chain behind a packet's fixed record, in place.
// It owns nothing and never reads past the chain's total size.
#pragma once

#include <cstdint>

class CRecvPacketHelper {
public:
    // chain points at the first descriptor; totalSize is the payload size minus the fixed record.
    CRecvPacketHelper(const void* chain, uint16_t totalSize);

    // The next descriptor's data (null when its size is 0). At the end of the chain, or when
    // the last descriptor does not fit, both outputs are 0 and the result is null.
    const void* GetData(uint16_t& size, uint16_t& type);

private:
    uint16_t m_position = 0;
    uint16_t m_totalSize;
    const uint8_t* m_chain;
};
