// Room user and table records: one tagRoomUser per user in the room, one tagRoomTable per table.
// Game scripts read tagRoomUser through a raw pointer, so its layout is fixed. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr uint16_t kInvalidTableID = 0xFFFF;
constexpr uint16_t kInvalidChairID = 0xFFFF;
constexpr size_t kUserEnterFixedSize = 169;   // fixed part of main 202 sub 110
constexpr size_t kUserScoreBlockSize = 44;    // score block of main 202 sub 112
constexpr size_t kUserPropCountSlots = 15;

// Descriptor types of the user-enter chain.
constexpr uint16_t kDescAccounts = 3;
constexpr uint16_t kDescText9 = 9;
constexpr uint16_t kDescText301 = 301;

struct tagRoomUser {
    uint32_t userID;
    char accounts[32];        // GB2312, zero-terminated
    uint8_t byte36;
    uint8_t gap37;
    uint16_t faceID;
    uint8_t gender;           // 2 selects the second chat voice
    uint8_t memberOrder;
    uint8_t gap42[6];
    int64_t score;
    int64_t gold;
    uint8_t gap64[8];
    int64_t secondScore;
    uint32_t charm;
    uint32_t winCount;
    uint32_t lostCount;
    uint32_t drawCount;
    uint32_t fleeCount;
    uint32_t experience;
    uint32_t medal;
    char text9[32];           // descriptor 9 text, GB2312
    char text301[32];         // descriptor 301 text, GB2312
    uint16_t tableID;
    uint16_t chairID;
    uint8_t userStatus;       // 4 looks on, 5 plays
    uint8_t gap177[3];
    uint32_t value180;
    uint32_t value184;
    uint32_t value188;
    uint32_t gameID;
    uint32_t value196;
    uint32_t value200;
    uint32_t propCounts[kUserPropCountSlots];
    uint8_t bankPasswordFlag;
    uint8_t gap265[3];
    uint32_t value268;
    uint32_t level;
    uint8_t byte276;
    uint8_t gap277[7];
    uint8_t byte284;
    uint8_t gap285[3];
    uint32_t value288;
    uint32_t value292;

    // A zeroed record; gaps included, since scripts read the raw bytes.
    static tagRoomUser Zeroed();

    void ResetUser();
    void ClearTexts();

    uint32_t GetUserID() const { return userID; }
    const char* GetAccounts() const { return accounts; }
    uint16_t GetFaceID() const { return faceID; }
    uint16_t GetTableID() const { return tableID; }
    uint16_t GetChairID() const { return chairID; }
    uint8_t GetUserStatus() const { return userStatus; }
    float GetWinRate() const;
    // Copies a 44-byte block: score, gold, second score value, four counts, experience.
    void SetUserScore(const void* scoreBlock);
    void SetUserStatus(uint16_t table, uint16_t chair, uint8_t status);

    // Fills the record from a user-enter message (fixed part and descriptor chain).
    // False, with the record untouched, when the payload is shorter than the fixed part.
    bool FillFromUserEnter(const void* payload, size_t size);
};

static_assert(sizeof(tagRoomUser) == 296, "tagRoomUser layout is read by game scripts");
static_assert(offsetof(tagRoomUser, accounts) == 4);
static_assert(offsetof(tagRoomUser, byte36) == 36);
static_assert(offsetof(tagRoomUser, faceID) == 38);
static_assert(offsetof(tagRoomUser, gender) == 40);
static_assert(offsetof(tagRoomUser, memberOrder) == 41);
static_assert(offsetof(tagRoomUser, score) == 48);
static_assert(offsetof(tagRoomUser, gold) == 56);
static_assert(offsetof(tagRoomUser, secondScore) == 72);
static_assert(offsetof(tagRoomUser, charm) == 80);
static_assert(offsetof(tagRoomUser, winCount) == 84);
static_assert(offsetof(tagRoomUser, lostCount) == 88);
static_assert(offsetof(tagRoomUser, drawCount) == 92);
static_assert(offsetof(tagRoomUser, fleeCount) == 96);
static_assert(offsetof(tagRoomUser, experience) == 100);
static_assert(offsetof(tagRoomUser, medal) == 104);
static_assert(offsetof(tagRoomUser, text9) == 108);
static_assert(offsetof(tagRoomUser, text301) == 140);
static_assert(offsetof(tagRoomUser, tableID) == 172);
static_assert(offsetof(tagRoomUser, chairID) == 174);
static_assert(offsetof(tagRoomUser, userStatus) == 176);
static_assert(offsetof(tagRoomUser, value180) == 180);
static_assert(offsetof(tagRoomUser, value184) == 184);
static_assert(offsetof(tagRoomUser, value188) == 188);
static_assert(offsetof(tagRoomUser, gameID) == 192);
static_assert(offsetof(tagRoomUser, value196) == 196);
static_assert(offsetof(tagRoomUser, value200) == 200);
static_assert(offsetof(tagRoomUser, propCounts) == 204);
static_assert(offsetof(tagRoomUser, bankPasswordFlag) == 264);
static_assert(offsetof(tagRoomUser, value268) == 268);
static_assert(offsetof(tagRoomUser, level) == 272);
static_assert(offsetof(tagRoomUser, byte276) == 276);
static_assert(offsetof(tagRoomUser, byte284) == 284);
static_assert(offsetof(tagRoomUser, value288) == 288);
static_assert(offsetof(tagRoomUser, value292) == 292);

// One table of the room. Chair indexes outside the table are ignored by every operation.
struct tagRoomTable {
    uint16_t tableID = kInvalidTableID;
    uint8_t locked = 0;
    uint8_t playing = 0;
    std::vector<uint32_t> chairs;   // user id per chair, 0 = free

    // Appends n free chairs.
    void SetChairCount(uint16_t n);
    // Sets the chair count to n, keeping the users on the chairs that remain.
    void ResizeChairs(uint16_t n);
    uint16_t GetChairCount() const { return static_cast<uint16_t>(chairs.size()); }
    void SetTableID(uint16_t id) { tableID = id; }
    uint16_t GetTableID() const { return tableID; }
    void SetLocked(uint8_t value) { locked = value; }
    bool IsLocked() const { return locked == 1; }
    void SetPlaying(uint8_t value) { playing = value; }
    bool IsPlaying() const { return playing == 1; }
    void SetChairUser(uint16_t chair, uint32_t userID);
    void ClearChairUser(uint16_t chair);
    uint32_t GetChairUserID(uint16_t chair) const;
    bool IsChairUsed(uint16_t chair) const;
    uint16_t GetFreeChair() const;
};
