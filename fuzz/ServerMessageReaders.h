// The client's readers of what lobby and game servers send, by command, for the fuzz targets
// that deliver such messages (the packet, lobby and room targets). A reader that accepts must
// agree with its command's size rule, and every text it gives must stay inside its payload and
// its field; a breach aborts, so the fuzzer reports it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "client/data/CGameListItem.h"
#include "client/data/CPlazaData.h"
#include "client/data/CServerListData.h"
#include "client/data/LobbyMessages.h"
#include "client/data/tagRoomUser.h"
#include "client/net/RoomMessages.h"

namespace fuzzreaders {

template <size_t N>
size_t terminatedLength(const char (&field)[N]) {
    const void* end = std::memchr(field, 0, N);
    if (!end) abort();
    return static_cast<size_t>(static_cast<const char*>(end) - field);
}

// [SECTION] Lobby

inline void readUserRecord(const std::vector<uint8_t>& payload) {
    tagOwnUserData own{};
    tagLogonBlock block{};
    if (!ReadLogonUserInfo(payload.data(), payload.size(), own, block)) return;
    terminatedLength(own.accounts);
    terminatedLength(own.nickname);
    terminatedLength(own.passwordDigest);
    terminatedLength(own.bankPasswordDigest);
    terminatedLength(own.text9);
    terminatedLength(own.mobileNumber);
    terminatedLength(own.text301);
    (void)own.GetLevel();
}

// The user record (101/110) and the game-list messages (102), which fill the list.
inline void readLobbyMessage(uint16_t mainCmd, uint16_t subCmd, const std::vector<uint8_t>& payload,
                             CServerListData& list) {
    if (mainCmd == kMdmGpLogon && subCmd == kSubGpLogonUserInfo) {
        readUserRecord(payload);
    } else if (mainCmd == kMdmGpServerList) {
        ApplyServerListMessage(subCmd, payload.data(), payload.size(), list);
    }
}

// Reads back every text of the list, kinds through their servers.
inline size_t walkServerList(const CServerListData& list) {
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

// [SECTION] Room

struct RoomReader {
    uint16_t mainCmd;
    uint16_t subCmd;
    // True when the reader took the message; sets the longest text it gave.
    bool (*read)(const uint8_t* data, size_t size, size_t& text);
};

inline bool readUserEnter(const uint8_t* data, size_t size, size_t& text) {
    tagRoomUser user = tagRoomUser::Zeroed();
    if (!user.FillFromUserEnter(data, size)) return false;
    text = std::max({terminatedLength(user.accounts), terminatedLength(user.text9), terminatedLength(user.text301)});
    return true;
}

inline bool readLogonFailure(const uint8_t* data, size_t size, size_t& text) {
    tagLogonFailure out;
    if (!ReadLogonFailure(data, size, out)) return false;
    text = out.text.size();
    return true;
}

template <typename Message, bool (*Read)(const void*, size_t, Message&)>
bool readFixed(const uint8_t* data, size_t size, size_t&) {
    Message out{};
    return Read(data, size, out);
}

// Readers whose result is one text, kept in a string or in a record's text member.
template <bool (*Read)(const void*, size_t, std::string&)>
bool readText(const uint8_t* data, size_t size, size_t& text) {
    std::string out;
    if (!Read(data, size, out)) return false;
    text = out.size();
    return true;
}

template <typename Message, bool (*Read)(const void*, size_t, Message&)>
bool readRecordText(const uint8_t* data, size_t size, size_t& text) {
    Message out{};
    if (!Read(data, size, out)) return false;
    text = out.text.size();
    return true;
}

inline bool readChat(const uint8_t* data, size_t size, size_t& text) {
    if (!readRecordText<tagUserChatMsg, ReadUserChat>(data, size, text)) return false;
    if (text >= kChatTextMax) abort();
    return true;
}

inline bool readRoomConfig(const uint8_t* data, size_t size, size_t&) {
    tagRoomConfigMsg out{};
    if (!ReadRoomConfig(data, size, out)) return false;
    if (out.tableCount > tagRoomLimits::maxTables || out.chairCount > tagRoomLimits::maxChairs) abort();
    return true;
}

inline bool readTableList(const uint8_t* data, size_t size, size_t&) {
    std::vector<tagTableStatusMsg> out;
    if (!ReadTableStatusList(data, size, out)) return false;
    if (2 + out.size() * 18 != size) abort();
    return true;
}

inline bool readOnlineCounts(const uint8_t* data, size_t size, size_t&) {
    std::vector<tagKindOnlineMsg> out;
    if (!ReadOnlineCounts(data, size, out)) return false;
    if (out.size() * 6 != size) abort();
    return true;
}

inline bool readGiftNotice(const uint8_t* data, size_t size, size_t&) {
    tagGiftNoticeMsg out{};
    if (!ReadGiftNotice(data, size, out)) return false;
    if (out.giftID > kMaxGiftID) abort();
    return true;
}

inline bool readHorn(const uint8_t* data, size_t size, size_t& text) {
    tagHornMsg out;
    if (!ReadHorn(data, size, out)) return false;
    // A sender may fill either field to its last byte, with no terminator.
    if (out.senderName.size() > kHornNameSize || out.text.size() > kHornTextSize) abort();
    text = out.text.size();
    return true;
}

inline bool readPropCounts(const uint8_t* data, size_t size, size_t&) {
    uint32_t counts[15] = {};
    return ReadPropCounts(data, size, counts);
}

inline const RoomReader kRoomReaders[] = {
    {kMdmGrUser, 110, readUserEnter},
    {kMdmGrLogon, 111, readLogonFailure},
    {kMdmGrUser, 111, readFixed<tagUserStatusMsg, ReadUserStatus>},
    {kMdmGrUser, 112, readFixed<tagUserScoreMsg, ReadUserScore>},
    {kMdmGrUser, 113, readText<ReadRoomMessage>},
    {kMdmGrUser, 114, readFixed<tagUserValueMsg, ReadUserValue>},
    {kMdmGrUser, 115, readFixed<tagUserMemberMsg, ReadUserMember>},
    {kMdmGrUser, 120, readChat},
    {kMdmGrUser, 121, readChat},
    {kMdmGfFrame, 200, readChat},
    {kMdmGrUser, 130, readFixed<tagUserInviteMsg, ReadUserInvite>},
    {kMdmGrUser, 132, readRecordText<tagActiveOptionMsg, ReadActiveOption>},
    {kMdmGrConfig, 130, readRoomConfig},
    {kMdmGrStatus, 140, readTableList},
    {kMdmGrStatus, 141, readFixed<tagTableStatusMsg, ReadTableStatus>},
    {kMdmCmSystem, 160, readRecordText<tagSystemMessage, ReadSystemMessage>},
    {kMdmGfFrame, 300, readRecordText<tagSystemMessage, ReadSystemMessage>},
    {kMdmGrServerInfo, 170, readOnlineCounts},
    {kMdmGrMatch, 101, readText<ReadMatchSignUp>},
    {kMdmGfPresent, 501, readGiftNotice},
    {kMdmGfPresent, 554, readHorn},
    {kMdmGfPresent, 552, readPropCounts},
};

// Every command goes through the size rule; the commands with a reader are read as well.
inline void readRoomMessage(uint16_t mainCmd, uint16_t subCmd, const std::vector<uint8_t>& payload) {
    const bool valid = IsRoomMessageValid(mainCmd, subCmd, payload.data(), payload.size());
    for (const RoomReader& reader : kRoomReaders) {
        if (reader.mainCmd != mainCmd || reader.subCmd != subCmd) continue;
        size_t text = 0;
        if (reader.read(payload.data(), payload.size(), text) && !valid) abort();
        if (text > payload.size()) abort();
    }
}

} // namespace fuzzreaders
