// Room user and table records. Main thread only.
#include "client/data/tagRoomUser.h"

#include <cstring>

#include "client/net/CRecvPacketHelper.h"

namespace {

// Fills room user records from raw server messages and keeps the list of who sits on which chair
// of a table. A user is filled whole from the enter message, and later score and status changes
// overwrite just their own members. Numbers are read at fixed byte offsets and the texts come from
// a descriptor chain behind them. On a table, user id 0 marks an empty chair, and the chair
// queries depend on that.
template <typename T>
T roomUserRead(const uint8_t* bytes, size_t offset) {
    T value;
    std::memcpy(&value, bytes + offset, sizeof(T));   // the wire and the host are little-endian
    return value;
}

// A descriptor text is taken only when it fits the 32-byte field; its last byte is forced to 0.
void roomUserStoreText(char (&field)[32], const void* data, uint16_t size) {
    // A text that is too wide is dropped before the clearing, so the old one stays. An empty
    // descriptor passes and empties the field.
    if (size > sizeof(field)) {
        return;
    }
    std::memset(field, 0, sizeof(field));
    if (data && size) {
        std::memcpy(field, data, size);
    }
    field[sizeof(field) - 1] = 0;
}

} // namespace

// A plain local would hold undefined numbers. Clearing by memset needs the struct to stay
// trivially copyable: a std::string member, for example, would break it.
tagRoomUser tagRoomUser::Zeroed() {
    tagRoomUser user;
    std::memset(&user, 0, sizeof(user));
    return user;
}

// Clears the texts and the prop counts only; ids, scores and status keep their values.
void tagRoomUser::ResetUser() {
    ClearTexts();
    std::memset(propCounts, 0, sizeof(propCounts));
}

void tagRoomUser::ClearTexts() {
    std::memset(accounts, 0, sizeof(accounts));
    std::memset(text9, 0, sizeof(text9));
    std::memset(text301, 0, sizeof(text301));
}

float tagRoomUser::GetWinRate() const {
    // The first operand is widened so that the sum is made in 64 bits; four 32-bit counts could
    // overflow 32.
    const uint64_t total = uint64_t(winCount) + lostCount + drawCount + fleeCount;
    if (total == 0) {
        return 0.0f;
    }
    // A fraction from 0 to 1: 3 wins, 5 losses, 1 draw and 1 flight give 0.3.
    return static_cast<float>(double(winCount) / double(total));
}

// No size is passed, so the caller must supply at least 44 bytes. The layout is the same as bytes
// 34 to 77 of the enter message.
void tagRoomUser::SetUserScore(const void* scoreBlock) {
    if (!scoreBlock) {
        return;
    }
    const auto* b = static_cast<const uint8_t*>(scoreBlock);
    score = roomUserRead<int64_t>(b, 0);
    gold = roomUserRead<int64_t>(b, 8);
    secondScore = roomUserRead<int64_t>(b, 16);
    winCount = roomUserRead<uint32_t>(b, 24);
    lostCount = roomUserRead<uint32_t>(b, 28);
    drawCount = roomUserRead<uint32_t>(b, 32);
    fleeCount = roomUserRead<uint32_t>(b, 36);
    experience = roomUserRead<uint32_t>(b, 40);
}

void tagRoomUser::SetUserStatus(uint16_t table, uint16_t chair, uint8_t status) {
    tableID = table;
    chairID = chair;
    userStatus = status;
}

bool tagRoomUser::FillFromUserEnter(const void* payload, size_t size) {
    // The last fixed read ends at byte 168, so kUserEnterFixedSize must not fall below 169. A
    // refused message changes no member.
    if (!payload || size < kUserEnterFixedSize) {
        return false;
    }
    const auto* b = static_cast<const uint8_t*>(payload);
    faceID = roomUserRead<uint16_t>(b, 0);
    userID = roomUserRead<uint32_t>(b, 2);
    gameID = roomUserRead<uint32_t>(b, 6);
    value196 = roomUserRead<uint32_t>(b, 10);
    value180 = roomUserRead<uint32_t>(b, 14);
    charm = roomUserRead<uint32_t>(b, 18);
    value184 = roomUserRead<uint32_t>(b, 22);
    gender = b[26];
    memberOrder = b[27];
    byte36 = b[28];
    tableID = roomUserRead<uint16_t>(b, 29);
    chairID = roomUserRead<uint16_t>(b, 31);
    userStatus = b[33];
    score = roomUserRead<int64_t>(b, 34);
    gold = roomUserRead<int64_t>(b, 42);
    secondScore = roomUserRead<int64_t>(b, 50);
    winCount = roomUserRead<uint32_t>(b, 58);
    lostCount = roomUserRead<uint32_t>(b, 62);
    drawCount = roomUserRead<uint32_t>(b, 66);
    fleeCount = roomUserRead<uint32_t>(b, 70);
    experience = roomUserRead<uint32_t>(b, 74);
    value188 = roomUserRead<uint32_t>(b, 78);
    value200 = roomUserRead<uint32_t>(b, 82);
    bankPasswordFlag = b[146];
    value268 = roomUserRead<uint32_t>(b, 147);
    level = roomUserRead<uint32_t>(b, 151);
    byte276 = b[155];
    byte284 = b[160];
    value288 = roomUserRead<uint32_t>(b, 161);
    value292 = roomUserRead<uint32_t>(b, 165);

    const size_t chainSize = size - kUserEnterFixedSize;
    // The size is capped before the cast to 16 bits, which would otherwise keep only the low part
    // of a larger number.
    CRecvPacketHelper chain(b + kUserEnterFixedSize,
                            static_cast<uint16_t>(chainSize > 0xFFFF ? 0xFFFF : chainSize));
    uint16_t descSize = 0;
    uint16_t descType = 0;
    for (;;) {
        const void* data = chain.GetData(descSize, descType);
        // The chain ends only when data, size and type are all empty. A type 0 entry that carries
        // something is passed over by the default case.
        if (!data && descSize == 0 && descType == 0) {
            break;
        }
        switch (descType) {
        case kDescAccounts: roomUserStoreText(accounts, data, descSize); break;
        case kDescText9: roomUserStoreText(text9, data, descSize); break;
        case kDescText301: roomUserStoreText(text301, data, descSize); break;
        default: break;
        }
    }
    return true;
}

// Adds n empty chairs behind those already there, so calls add up: 4 and then 4 give 8.
// ResizeChairs is the one that sets the total.
void tagRoomTable::SetChairCount(uint16_t n) {
    chairs.insert(chairs.end(), n, 0u);
}

// Growing adds empty chairs; shrinking drops the users on the chairs cut off and keeps the others
// in place.
void tagRoomTable::ResizeChairs(uint16_t n) {
    chairs.resize(n, 0u);
}

void tagRoomTable::SetChairUser(uint16_t chair, uint32_t userID) {
    // A chair number past the end is ignored and does not enlarge the table.
    if (chair < chairs.size()) {
        chairs[chair] = userID;
    }
}

void tagRoomTable::ClearChairUser(uint16_t chair) {
    SetChairUser(chair, 0);
}

uint32_t tagRoomTable::GetChairUserID(uint16_t chair) const {
    return chair < chairs.size() ? chairs[chair] : 0;
}

// Also false for a chair the table does not have, so false alone does not mean that someone can
// sit there.
bool tagRoomTable::IsChairUsed(uint16_t chair) const {
    return GetChairUserID(chair) != 0;
}

// The lowest empty chair, or kInvalidChairID when the table is full or has no chairs. It reserves
// nothing: the chair stays free until SetChairUser is called.
uint16_t tagRoomTable::GetFreeChair() const {
    for (size_t i = 0; i < chairs.size(); ++i) {
        if (chairs[i] == 0) {
            return static_cast<uint16_t>(i);
        }
    }
    return kInvalidChairID;
}
