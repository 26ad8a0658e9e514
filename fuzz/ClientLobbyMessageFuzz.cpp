// Fuzz target: the records a lobby server sends after logon, as a run of messages, each a main
// and a sub command, a size (16-bit little-endian each) and that many bytes. The logon user
// record (101/110) must leave every text it takes terminated inside its field; the game-list
// messages (102) fill one list, walked at the end.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "client/data/CGameListItem.h"
#include "client/data/CPlazaData.h"
#include "client/data/CServerListData.h"
#include "client/net/LobbyMessages.h"

namespace {

template <size_t N>
void requireTerminated(const char (&field)[N]) {
    if (!std::memchr(field, 0, N)) abort();
}

void readUserRecord(const std::vector<uint8_t>& payload) {
    tagOwnUserData own{};
    tagLogonBlock block{};
    if (!ReadLogonUserInfo(payload.data(), payload.size(), own, block)) return;
    requireTerminated(own.accounts);
    requireTerminated(own.nickname);
    requireTerminated(own.passwordDigest);
    requireTerminated(own.bankPasswordDigest);
    requireTerminated(own.text9);
    requireTerminated(own.mobileNumber);
    requireTerminated(own.text301);
    (void)own.GetLevel();
}

size_t walkList(const CServerListData& list) {
    size_t sum = 0;
    int32_t position = 0;
    while (CGameTypeItem* type = list.EnumGameType(position)) sum += type->GetTypeName().size();
    std::vector<CGameKindItem*> kinds;
    list.GetVisibleKinds(kinds);
    for (CGameKindItem* kind : kinds) {
        sum += kind->GetKindName().size() + kind->GetSecondName().size() + kind->GetScriptDir().size();
        std::vector<CGameServerItem*> servers;
        list.GetServersOfKind(kind->GetKindID(), servers);
        for (CGameServerItem* server : servers) sum += server->GetServerName().size();
    }
    position = 0;
    while (CGameNodeItem* node = list.EnumGameNode(position)) sum += node->GetNodeName().size();
    return sum;
}

} // namespace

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
        if (mainCmd == kMdmGpLogon && subCmd == kSubGpLogonUserInfo) {
            readUserRecord(payload);
        } else if (mainCmd == kMdmGpServerList) {
            ApplyServerListMessage(subCmd, payload.data(), payload.size(), list);
        }
    }
    static volatile size_t sink = 0;
    sink = sink + walkList(list);
    return 0;
}
