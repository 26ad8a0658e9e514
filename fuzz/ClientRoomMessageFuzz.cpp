// Fuzz target: the records a game server sends inside a room, as a main and a sub command
// (16-bit little-endian each) and the payload. Every command goes through the size rule; the
// user-enter record and the size-checked room readers read theirs. A reader that accepts must
// agree with the size rule of its command, and every text it gives must lie inside the payload
// and its field.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "client/data/tagRoomUser.h"
#include "client/net/RoomMessages.h"

namespace {

struct Reader {
    uint16_t mainCmd;
    uint16_t subCmd;
    // True when the reader took the message; sets the longest text it gave.
    bool (*read)(const uint8_t* data, size_t size, size_t& text);
};

template <size_t N>
size_t terminatedLength(const char (&field)[N]) {
    const void* end = std::memchr(field, 0, N);
    if (!end) abort();
    return static_cast<size_t>(static_cast<const char*>(end) - field);
}

bool readUserEnter(const uint8_t* data, size_t size, size_t& text) {
    tagRoomUser user = tagRoomUser::Zeroed();
    if (!user.FillFromUserEnter(data, size)) return false;
    text = terminatedLength(user.accounts);
    text = std::max(text, terminatedLength(user.text9));
    text = std::max(text, terminatedLength(user.text301));
    return true;
}

bool readLogonFailure(const uint8_t* data, size_t size, size_t& text) {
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

bool readRoomText(const uint8_t* data, size_t size, size_t& text) {
    std::string out;
    if (!ReadRoomMessage(data, size, out)) return false;
    text = out.size();
    return true;
}

bool readChat(const uint8_t* data, size_t size, size_t& text) {
    tagUserChatMsg out;
    if (!ReadUserChat(data, size, out)) return false;
    if (out.text.size() >= kChatTextMax) abort();
    text = out.text.size();
    return true;
}

bool readActiveOption(const uint8_t* data, size_t size, size_t& text) {
    tagActiveOptionMsg out;
    if (!ReadActiveOption(data, size, out)) return false;
    text = out.text.size();
    return true;
}

bool readRoomConfig(const uint8_t* data, size_t size, size_t&) {
    tagRoomConfigMsg out{};
    if (!ReadRoomConfig(data, size, out)) return false;
    if (out.tableCount > tagRoomLimits::maxTables || out.chairCount > tagRoomLimits::maxChairs) abort();
    return true;
}

bool readTableList(const uint8_t* data, size_t size, size_t&) {
    std::vector<tagTableStatusMsg> out;
    if (!ReadTableStatusList(data, size, out)) return false;
    if (2 + out.size() * 18 != size) abort();
    return true;
}

bool readSystemMessage(const uint8_t* data, size_t size, size_t& text) {
    tagSystemMessage out;
    if (!ReadSystemMessage(data, size, out)) return false;
    text = out.text.size();
    return true;
}

bool readOnlineCounts(const uint8_t* data, size_t size, size_t&) {
    std::vector<tagKindOnlineMsg> out;
    if (!ReadOnlineCounts(data, size, out)) return false;
    if (out.size() * 6 != size) abort();
    return true;
}

bool readMatchSignUp(const uint8_t* data, size_t size, size_t& text) {
    std::string out;
    if (!ReadMatchSignUp(data, size, out)) return false;
    text = out.size();
    return true;
}

bool readGiftNotice(const uint8_t* data, size_t size, size_t&) {
    tagGiftNoticeMsg out{};
    if (!ReadGiftNotice(data, size, out)) return false;
    if (out.giftID > kMaxGiftID) abort();
    return true;
}

bool readHorn(const uint8_t* data, size_t size, size_t& text) {
    tagHornMsg out;
    if (!ReadHorn(data, size, out)) return false;
    if (out.senderName.size() >= kHornNameSize || out.text.size() >= kHornTextSize) abort();
    text = out.text.size();
    return true;
}

bool readPropCounts(const uint8_t* data, size_t size, size_t&) {
    uint32_t counts[15] = {};
    return ReadPropCounts(data, size, counts);
}

const Reader kReaders[] = {
    {kMdmGrUser, 110, readUserEnter},
    {kMdmGrLogon, 111, readLogonFailure},
    {kMdmGrUser, 111, readFixed<tagUserStatusMsg, ReadUserStatus>},
    {kMdmGrUser, 112, readFixed<tagUserScoreMsg, ReadUserScore>},
    {kMdmGrUser, 113, readRoomText},
    {kMdmGrUser, 114, readFixed<tagUserValueMsg, ReadUserValue>},
    {kMdmGrUser, 115, readFixed<tagUserMemberMsg, ReadUserMember>},
    {kMdmGrUser, 120, readChat},
    {kMdmGrUser, 130, readFixed<tagUserInviteMsg, ReadUserInvite>},
    {kMdmGrUser, 132, readActiveOption},
    {kMdmGrConfig, 130, readRoomConfig},
    {kMdmGrStatus, 140, readTableList},
    {kMdmGrStatus, 141, readFixed<tagTableStatusMsg, ReadTableStatus>},
    {kMdmCmSystem, 160, readSystemMessage},
    {kMdmGrServerInfo, 170, readOnlineCounts},
    {kMdmGrMatch, 101, readMatchSignUp},
    {kMdmGfPresent, 501, readGiftNotice},
    {kMdmGfPresent, 554, readHorn},
    {kMdmGfPresent, 552, readPropCounts},
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    const uint16_t mainCmd = static_cast<uint16_t>(data[0] | data[1] << 8);
    const uint16_t subCmd = static_cast<uint16_t>(data[2] | data[3] << 8);
    // A buffer of exactly the payload's size, so that any read past it is reported.
    const std::vector<uint8_t> payload(data + 4, data + size);
    const bool valid = IsRoomMessageValid(mainCmd, subCmd, payload.data(), payload.size());
    for (const Reader& reader : kReaders) {
        if (reader.mainCmd != mainCmd || reader.subCmd != subCmd) continue;
        size_t text = 0;
        if (reader.read(payload.data(), payload.size(), text) && !valid) abort();
        if (text > payload.size()) abort();
    }
    return 0;
}
