// CRecvPacketHelper: the descriptor-chain walk.
#include "client/net/CRecvPacketHelper.h"

// Walks a chain of descriptors, each a little-endian 16-bit size and 16-bit type followed by that
// many data bytes. Results point into the caller's buffer, which must outlive them; a null chain
// counts as empty.
CRecvPacketHelper::CRecvPacketHelper(const void* chain, uint16_t totalSize)
    : m_totalSize(chain ? totalSize : 0), m_chain(static_cast<const uint8_t*>(chain)) {}

const void* CRecvPacketHelper::GetData(uint16_t& size, uint16_t& type) {
    size = 0;
    type = 0;
    uint32_t pos = m_position;
    if (pos + 4 > m_totalSize) return nullptr;
    const uint8_t* head = m_chain + pos;
    uint16_t dataSize = static_cast<uint16_t>(head[0] | head[1] << 8);
    uint16_t dataType = static_cast<uint16_t>(head[2] | head[3] << 8);
    // The 32-bit sum cannot wrap: position 65000 with size 1000 gives 66004, not 468.
    if (pos + 4 + dataSize > m_totalSize) {
        m_position = m_totalSize;   // the chain is over
        return nullptr;
    }
    size = dataSize;
    type = dataType;
    m_position = static_cast<uint16_t>(pos + 4 + dataSize);
    return dataSize ? head + 4 : nullptr;
}
