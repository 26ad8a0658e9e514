// Room protocol messages: size rules, builders and readers. Any thread.
#include "client/net/RoomMessages.h"

#include <algorithm>
#include <cstring>

// Encodes and decodes the room protocol's byte layouts by explicit offsets. Each reader first
// passes its payload through IsRoomMessageValid under a fixed command pair, and that size rule is
// what keeps its later fixed-offset reads inside the payload, so rule and offsets must change
// together. Builders fill a zeroed buffer of the final size, which leaves gaps and unused field
// ends zero. Numbers are copied in the machine's own byte order, with no swapping. The only
// changeable shared state is the pair of limits below, consulted when a room configuration is
// checked.
uint16_t tagRoomLimits::maxTables = 1000;
uint16_t tagRoomLimits::maxChairs = 100;

namespace {

// Copies bytes instead of casting the pointer because fields sit at unaligned offsets such as 1 or
// 5. There is no bounds check: the caller must have verified the size.
template <typename T>
T roomMsgRead(const uint8_t* b, size_t offset) {
    T value;
    std::memcpy(&value, b + offset, sizeof(T));
    return value;
}

// The buffer must already reach offset + sizeof(T). Callers name T explicitly, so the field's
// width does not depend on the type of the argument.
template <typename T>
void roomMsgWrite(std::vector<uint8_t>& out, size_t offset, T value) {
    std::memcpy(out.data() + offset, &value, sizeof(T));
}

// Copies at most width - 1 bytes of text into a zeroed field, so it always ends with a zero.
void roomMsgWriteText(std::vector<uint8_t>& out, size_t offset, size_t width, const std::string& text) {
    // Expects a width of at least 1, as width - 1 is unsigned. The cut counts bytes, not
    // characters.
    const size_t n = std::min(text.size(), width - 1);
    std::memcpy(out.data() + offset, text.data(), n);
}

// The text at offset, ending at its zero or at the limit (payload or field end, whichever first).
std::string roomMsgText(const uint8_t* b, size_t size, size_t offset, size_t width) {
    if (offset >= size) {
        return std::string();
    }
    // The check above keeps the subtraction from wrapping. With a 60-byte payload, offset 4 and
    // width 128, the limit is 56.
    const size_t limit = std::min(size - offset, width);
    const char* start = reinterpret_cast<const char*>(b + offset);
    return std::string(start, strnlen(start, limit));
}

// Checks a list whose 16-bit count sits at offset 0: three 18-byte records after a base of 2 need
// exactly 56 bytes. The base must be at least 2, because size >= base is what makes reading the
// count legal.
bool roomMsgCount(const uint8_t* b, size_t size, size_t record, size_t base) {
    return size >= base && size == base + record * roomMsgRead<uint16_t>(b, 0);
}

// The length at offset 0 must account for every byte after the 14-byte header: a length of 5 needs
// 19 bytes in all. A length of 0 passes and reads as an empty text.
bool roomMsgChat(const uint8_t* b, size_t size) {
    if (size < 14) {
        return false;
    }
    const size_t n = roomMsgRead<uint16_t>(b, 0);
    return n <= kChatTextMax && size == 14 + n;
}

// This two-argument overload only checks a size; the four-argument one extracts text. The length
// at offset 2 must match exactly, and the minimum of 5 forces at least one text byte, which
// ReadSystemMessage takes as the terminator.
bool roomMsgText(const uint8_t* b, size_t size) {
    return size >= 5 && size == 4u + roomMsgRead<uint16_t>(b, 2);
}

} // namespace

bool IsRoomMessageValid(uint16_t mainCmd, uint16_t subCmd, const void* data, size_t size) {
    // Stands in for a null pointer with size 0, so the helpers get a valid address; they test the
    // size before reading. A null pointer with a nonzero size is refused.
    static const uint8_t kEmpty[1] = {0};
    const auto* b = data ? static_cast<const uint8_t*>(data) : kEmpty;
    if (!data && size) {
        return false;
    }
    switch (mainCmd) {
    case kMdmGrLogon:
        switch (subCmd) {
        case 110: case 112: return true;
        case 111: return size >= 8;
        default: return false;
        }
    case kMdmGrUser:
        switch (subCmd) {
        case 110: return size >= 169;
        case 111: return size >= 9;
        case 112: return size >= 52;
        case 113: return true;
        case 114: return size == 8;
        case 115: return size == 5;
        case 120: case 121: return roomMsgChat(b, size);
        case 130: return size == 6;
        case 132: return size >= 26;
        case 133: return size == 81;
        case 134: return size == 132;
        default: return false;
        }
    case kMdmGrConfig:
        switch (subCmd) {
        case 130:
            // The size test must stay first, since it guards both reads. The limits are inclusive:
            // 1000 tables pass, 1001 do not.
            return size >= 31 && roomMsgRead<uint16_t>(b, 2) <= tagRoomLimits::maxTables &&
                   roomMsgRead<uint16_t>(b, 4) <= tagRoomLimits::maxChairs;
        case 133: return roomMsgCount(b, size, 20, 2);
        default: return false;
        }
    case kMdmGrStatus:
        switch (subCmd) {
        case 140: return roomMsgCount(b, size, 18, 2);
        case 141: return size >= 4;
        case 142: return size >= 19;
        default: return false;
        }
    case kMdmCmSystem: return subCmd == 160 && roomMsgText(b, size);
    // An empty payload also passes, as a list of no records; the same holds for 402/500 and
    // 402/553.
    case kMdmGrServerInfo: return subCmd == 170 && size % 6 == 0;
    case kMdmGrMatch:
        switch (subCmd) {
        case 101: return size >= 75;
        case 102: return true;
        default: return false;
        }
    case kMdmGrExtend:
        switch (subCmd) {
        case 100: return size == 16;
        case 101: case 102: return size == 2;
        default: return false;
        }
    case kMdmGfGame: return true;   // the game's scripts own these
    case kMdmGfFrame:
        switch (subCmd) {
        case 3: return size == 5;
        case 100: return size == 2;
        case 101: return true;
        case 200: return roomMsgChat(b, size);
        case 300: return roomMsgText(b, size);
        case 400: return size == 1;
        default: return false;
        }
    case kMdmGfPresent:
        switch (subCmd) {
        case 500: return size % 22 == 0;
        // Gift id 10 passes and 11 is refused; the size test guards the read.
        case 501: return size == 13 && roomMsgRead<uint16_t>(b, 9) <= kMaxGiftID;
        case 552: return size == 60;
        case 553: return size % 126 == 0;
        case 554: return size == 157;
        default: return false;
        }
    default: return false;
    }
}

// [SECTION] Builders

std::vector<uint8_t> BuildLogonRoom(uint32_t userID, const std::string& passwordDigest,
                                    const std::string& machineID) {
    // The digest fills offsets 12 to 44 and the machine id 49 to 81, which ends the 82 bytes.
    // Offsets 4 to 7 stay zero.
    std::vector<uint8_t> out(82, 0);
    roomMsgWrite<uint32_t>(out, 0, 0x3000D);
    roomMsgWrite<uint32_t>(out, 8, userID);
    roomMsgWriteText(out, 12, 33, passwordDigest);
    roomMsgWrite<uint32_t>(out, 45, 4);
    roomMsgWriteText(out, 49, 33, machineID);
    return out;
}

std::vector<uint8_t> BuildUserSitDown(uint16_t tableID, uint16_t chairID, const std::string& password) {
    // n includes the terminator, so it runs from 1 for an empty password to 34 and fits the single
    // length byte. The password "abc" gives n = 4 and a 9-byte message.
    const size_t n = std::min<size_t>(password.size(), 33) + 1;
    std::vector<uint8_t> out(5 + n, 0);
    roomMsgWrite<uint16_t>(out, 0, tableID);
    roomMsgWrite<uint16_t>(out, 2, chairID);
    out[4] = static_cast<uint8_t>(n);
    std::memcpy(out.data() + 5, password.data(), n - 1);
    return out;
}

std::vector<uint8_t> BuildUserChat(uint32_t senderID, uint32_t targetID, const std::string& text) {
    // n includes the terminator and peaks at 128, the same bound roomMsgChat puts on received
    // texts. A 2-byte text gives n = 3 and 17 bytes; offsets 2 to 5 stay zero.
    const size_t n = std::min<size_t>(text.size(), kChatTextMax - 1) + 1;
    std::vector<uint8_t> out(14 + n, 0);
    roomMsgWrite<uint16_t>(out, 0, static_cast<uint16_t>(n));
    roomMsgWrite<uint32_t>(out, 6, senderID);
    roomMsgWrite<uint32_t>(out, 10, targetID);
    std::memcpy(out.data() + 14, text.data(), n - 1);
    return out;
}

std::vector<uint8_t> BuildGameOption(bool allowLookon, const std::string& machineID,
                                     const std::string& passwordDigest) {
    // One flag byte and two 33-byte texts. The machine id comes before the digest here, the
    // reverse of BuildLogonRoom.
    std::vector<uint8_t> out(67, 0);
    out[0] = allowLookon ? 1 : 0;
    roomMsgWriteText(out, 1, 33, machineID);
    roomMsgWriteText(out, 34, 33, passwordDigest);
    return out;
}

// The gift id precedes the count here, while IRoomHelper::SendPresent takes the count first. Both
// are uint16_t, so the compiler does not notice a swap.
std::vector<uint8_t> BuildPresent(uint8_t place, uint32_t giverID, uint32_t receiverID, uint16_t giftID,
                                  uint16_t count, const std::string& bankPassword) {
    std::vector<uint8_t> out(46, 0);
    out[0] = place;
    roomMsgWrite<uint32_t>(out, 1, giverID);
    roomMsgWrite<uint32_t>(out, 5, receiverID);
    roomMsgWrite<uint16_t>(out, 9, giftID);
    roomMsgWrite<uint16_t>(out, 11, count);
    roomMsgWriteText(out, 13, 33, bankPassword);
    return out;
}

std::vector<uint8_t> BuildHorn(uint8_t place, const std::string& senderName, const std::string& text,
                               uint32_t value) {
    // The name takes offsets 1 to 32, the value 33 to 36 and the text 37 to 156.
    std::vector<uint8_t> out(157, 0);
    out[0] = place;
    // Both fields may be filled to their last byte: the reader stops at the field's end.
    std::memcpy(out.data() + 1, senderName.data(), std::min(senderName.size(), kHornNameSize));
    roomMsgWrite<uint32_t>(out, 33, value);
    std::memcpy(out.data() + 37, text.data(), std::min(text.size(), kHornTextSize));
    return out;
}

// [SECTION] Readers

bool ReadLogonFailure(const void* data, size_t size, tagLogonFailure& out) {
    if (!IsRoomMessageValid(kMdmGrLogon, 111, data, size)) {
        return false;
    }
    const auto* b = static_cast<const uint8_t*>(data);
    // Filled locally and moved out at the end, so optional fields start from their defaults, not
    // from what the caller's struct held before.
    tagLogonFailure result;
    result.errorCode = roomMsgRead<uint32_t>(b, 0);
    if (size > 8) {
        // The text field spans offsets 4 to 131 at most, which ends it just before the locked
        // room's ids.
        result.text = roomMsgText(b, size, 4, 128);
    }
    // The ids end at offset 135, beyond what the size rule of 8 bytes covers, hence the extra
    // test. A shorter message with code 5 still succeeds, with hasLockedRoom false.
    if (result.errorCode == 5 && size >= 136) {
        result.hasLockedRoom = true;
        result.lockedKindID = roomMsgRead<uint16_t>(b, 132);
        result.lockedServerID = roomMsgRead<uint16_t>(b, 134);
    }
    out = std::move(result);
    return true;
}

bool ReadUserStatus(const void* data, size_t size, tagUserStatusMsg& out) {
    if (!IsRoomMessageValid(kMdmGrUser, 111, data, size)) return false;
    const auto* b = static_cast<const uint8_t*>(data);
    // The values are matched to members by position, so reordering tagUserStatusMsg would silently
    // swap the table and the chair.
    out = {roomMsgRead<uint32_t>(b, 0), roomMsgRead<uint16_t>(b, 4), roomMsgRead<uint16_t>(b, 6), b[8]};
    return true;
}

bool ReadUserScore(const void* data, size_t size, tagUserScoreMsg& out) {
    if (!IsRoomMessageValid(kMdmGrUser, 112, data, size)) return false;
    const auto* b = static_cast<const uint8_t*>(data);
    // The charm comes before the user id in this message; the 44-byte block then ends at offset
    // 52, the minimum size.
    out.charm = roomMsgRead<uint32_t>(b, 0);
    out.userID = roomMsgRead<uint32_t>(b, 4);
    std::memcpy(out.scoreBlock, b + 8, sizeof(out.scoreBlock));
    return true;
}

bool ReadRoomMessage(const void* data, size_t size, std::string& text) {
    if (!IsRoomMessageValid(kMdmGrUser, 113, data, size)) return false;
    // The payload's end is the only limit here. An empty payload, even with null data, gives an
    // empty text, because roomMsgText returns before using the pointer.
    text = roomMsgText(static_cast<const uint8_t*>(data), size, 0, size);
    return true;
}

bool ReadUserValue(const void* data, size_t size, tagUserValueMsg& out) {
    if (!IsRoomMessageValid(kMdmGrUser, 114, data, size)) return false;
    const auto* b = static_cast<const uint8_t*>(data);
    out = {roomMsgRead<uint32_t>(b, 0), roomMsgRead<uint32_t>(b, 4)};
    return true;
}

bool ReadUserMember(const void* data, size_t size, tagUserMemberMsg& out) {
    if (!IsRoomMessageValid(kMdmGrUser, 115, data, size)) return false;
    const auto* b = static_cast<const uint8_t*>(data);
    out = {roomMsgRead<uint32_t>(b, 0), b[4]};
    return true;
}

bool ReadUserChat(const void* data, size_t size, tagUserChatMsg& out) {
    // 202/120, 202/121 and 401/200 share one layout and rule.
    if (!IsRoomMessageValid(kMdmGrUser, 120, data, size)) return false;
    const auto* b = static_cast<const uint8_t*>(data);
    out.senderID = roomMsgRead<uint32_t>(b, 6);
    out.targetID = roomMsgRead<uint32_t>(b, 10);
    // The rule has already matched the length field against size - 14, so the remaining size
    // serves as the field width and cannot wrap.
    out.text = roomMsgText(b, size, 14, size - 14);
    return true;
}

bool ReadUserInvite(const void* data, size_t size, tagUserInviteMsg& out) {
    if (!IsRoomMessageValid(kMdmGrUser, 130, data, size)) return false;
    const auto* b = static_cast<const uint8_t*>(data);
    // The inviter's id follows directly at offset 2. The struct may be padded there, so the fields
    // are read one by one instead of copied as a block.
    out = {roomMsgRead<uint16_t>(b, 0), roomMsgRead<uint32_t>(b, 2)};
    return true;
}

bool ReadActiveOption(const void* data, size_t size, tagActiveOptionMsg& out) {
    if (!IsRoomMessageValid(kMdmGrUser, 132, data, size)) return false;
    const auto* b = static_cast<const uint8_t*>(data);
    out.userID = roomMsgRead<uint32_t>(b, 0);
    out.text = roomMsgText(b, size, 6, 16);   // offsets 6-21
    out.value1 = roomMsgRead<uint16_t>(b, 22);
    out.value2 = roomMsgRead<uint16_t>(b, 24);
    return true;
}

bool ReadRoomConfig(const void* data, size_t size, tagRoomConfigMsg& out) {
    if (!IsRoomMessageValid(kMdmGrConfig, 130, data, size)) return false;
    const auto* b = static_cast<const uint8_t*>(data);
    // The first two bytes are skipped, and so is everything from offset 10 on, although the rule
    // demands 31 bytes.
    out = {roomMsgRead<uint16_t>(b, 2), roomMsgRead<uint16_t>(b, 4), roomMsgRead<uint32_t>(b, 6)};
    return true;
}

bool ReadTableStatusList(const void* data, size_t size, std::vector<tagTableStatusMsg>& out) {
    if (!IsRoomMessageValid(kMdmGrStatus, 140, data, size)) return false;
    const auto* b = static_cast<const uint8_t*>(data);
    const uint16_t n = roomMsgRead<uint16_t>(b, 0);
    std::vector<tagTableStatusMsg> result;
    // The count has been checked against the payload's size, so it cannot reserve more entries
    // than records received.
    result.reserve(n);
    for (uint16_t i = 0; i < n; ++i) {
        // Record 3 starts at 2 + 54 = 56. Only its first two bytes are used, and its position in
        // the list becomes the table id.
        const uint8_t* r = b + 2 + 18 * size_t(i);
        result.push_back({i, uint8_t(r[0] == 1), uint8_t(r[1] == 1)});
    }
    out = std::move(result);
    return true;
}

bool ReadTableStatus(const void* data, size_t size, tagTableStatusMsg& out) {
    if (!IsRoomMessageValid(kMdmGrStatus, 141, data, size)) return false;
    const auto* b = static_cast<const uint8_t*>(data);
    // A single update carries its own table id, unlike the list. Only the value 1 sets a flag; a 2
    // counts as 0.
    out = {roomMsgRead<uint16_t>(b, 0), uint8_t(b[2] == 1), uint8_t(b[3] == 1)};
    return true;
}

bool ReadSystemMessage(const void* data, size_t size, tagSystemMessage& out) {
    if (!IsRoomMessageValid(kMdmCmSystem, 160, data, size)) return false;
    const auto* b = static_cast<const uint8_t*>(data);
    out.flags = roomMsgRead<uint16_t>(b, 0);
    // In a 10-byte message the text covers offsets 4 to 8, and byte 9 is left out whatever it
    // holds. In the smallest, 5 bytes, the offset equals the reduced size and the text is empty.
    out.text = roomMsgText(b, size - 1, 4, size);   // the last byte is the terminator
    return true;
}

bool ReadOnlineCounts(const void* data, size_t size, std::vector<tagKindOnlineMsg>& out) {
    if (!IsRoomMessageValid(kMdmGrServerInfo, 170, data, size)) return false;
    const auto* b = static_cast<const uint8_t*>(data);
    std::vector<tagKindOnlineMsg> result;
    // An empty payload skips the loop, so the call succeeds and replaces the caller's list with an
    // empty one.
    for (size_t at = 0; at + 6 <= size; at += 6) {
        result.push_back({roomMsgRead<uint16_t>(b, at), roomMsgRead<uint32_t>(b, at + 2)});
    }
    out = std::move(result);
    return true;
}

bool ReadMatchSignUp(const void* data, size_t size, std::string& text) {
    if (!IsRoomMessageValid(kMdmGrMatch, 101, data, size)) return false;
    // The text starts after two skipped bytes and runs to its zero or the payload's end; no field
    // width cuts it.
    text = roomMsgText(static_cast<const uint8_t*>(data), size, 2, size);
    return true;
}

bool ReadGiftNotice(const void* data, size_t size, tagGiftNoticeMsg& out) {
    if (!IsRoomMessageValid(kMdmGfPresent, 501, data, size)) return false;
    const auto* b = static_cast<const uint8_t*>(data);
    // The offsets are those BuildPresent writes for its first 13 bytes, without the password.
    out = {b[0], roomMsgRead<uint32_t>(b, 1), roomMsgRead<uint32_t>(b, 5), roomMsgRead<uint16_t>(b, 9),
           roomMsgRead<uint16_t>(b, 11)};
    return true;
}

bool ReadHorn(const void* data, size_t size, tagHornMsg& out) {
    if (!IsRoomMessageValid(kMdmGfPresent, 554, data, size)) return false;
    const auto* b = static_cast<const uint8_t*>(data);
    out.place = b[0];
    // A name filling all 32 bytes has no terminator, so the width ends it. The value at offsets 33
    // to 36 is not read.
    out.senderName = roomMsgText(b, size, 1, kHornNameSize);
    out.text = roomMsgText(b, size, 37, kHornTextSize);
    return true;
}

bool ReadPropCounts(const void* data, size_t size, uint32_t (&counts)[15]) {
    if (!IsRoomMessageValid(kMdmGfPresent, 552, data, size)) return false;
    // The rule demands exactly 60 bytes, which is 15 counts of 4 bytes, so changing the array's
    // length means changing the rule for 402/552.
    std::memcpy(counts, data, sizeof(counts));
    return true;
}
