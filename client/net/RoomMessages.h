// The messages exchanged with a game server inside a room: builders for what the client sends
// and size-checked readers for what it receives. Every text is read only inside its payload
// and field, and comes back terminated. Any thread (no state).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Main commands of the room protocol.
enum : uint16_t {
    kMdmGrLogon = 201,
    kMdmGrUser = 202,
    kMdmGrConfig = 203,
    kMdmGrStatus = 204,
    kMdmCmSystem = 206,
    kMdmGrServerInfo = 207,
    kMdmGrMatch = 208,
    kMdmGrExtend = 210,
    kMdmGfGame = 400,
    kMdmGfFrame = 401,
    kMdmGfPresent = 402,
};

// Sub commands of the room protocol the room connection sends or handles, by main command.
enum : uint16_t {
    kSubGrLogonByUserID = 102,  // 201, client to server
    kSubGrLogonSuccess = 110,
    kSubGrLogonFailure = 111,
    kSubGrLogonFinish = 112,
    kSubGrSitDownRequest = 101,  // 202, client to server
    kSubGrStandUpRequest = 103,  // 202, client to server
    kSubGrUserCome = 110,
    kSubGrUserStatus = 111,
    kSubGrUserScore = 112,
    kSubGrRoomMessage = 113,
    kSubGrUserValue = 114,
    kSubGrUserMember = 115,
    kSubGrUserChat = 120,  // both ways
    kSubGrUserWhisper = 121,
    kSubGrUserInvite = 130,
    kSubGrActiveOption = 132,
    kSubGrRoomConfig = 130,    // 203
    kSubGrTableList = 140,     // 204
    kSubGrTableStatus = 141,
    kSubCmSystemMessage = 160,  // 206
    kSubGrOnlineCounts = 170,   // 207
    kSubGrMatchSignUp = 101,    // 208
    kSubGfGameChat = 200,       // 401, client to server
    kSubGfGiftList = 500,       // 402
    kSubGfPresent = 501,        // both ways
    kSubGfPropCounts = 552,
    kSubGfPropList = 553,
    kSubGfHorn = 554,  // both ways
};

// Limits on the room configuration a server may ask for; larger ones are refused.
struct tagRoomLimits {
    static uint16_t maxTables;   // 1000
    static uint16_t maxChairs;   // 100
};

constexpr size_t kChatTextMax = 128;      // received chat text, terminator included
constexpr size_t kHornNameSize = 32;
constexpr size_t kHornTextSize = 120;
constexpr uint16_t kMaxGiftID = 10;

// True when a received message keeps its size rule (and the bounds the client puts on counts
// and texts). Messages not in the catalogue are false: the client ignores them.
bool IsRoomMessageValid(uint16_t mainCmd, uint16_t subCmd, const void* data, size_t size);

// [SECTION] Builders (client to server)
// 201/102, 82 bytes; machine id cut to 32 characters.
std::vector<uint8_t> BuildLogonRoom(uint32_t userID, const std::string& passwordDigest,
                                    const std::string& machineID);
// 202/101, 5 + n; 0xFFFF for table and chair asks for any seat; password at most 33 bytes + 0.
std::vector<uint8_t> BuildUserSitDown(uint16_t tableID, uint16_t chairID, const std::string& password);
// 202/120 and 401/200, 14 + n; GB2312 text cut to 127 bytes.
std::vector<uint8_t> BuildUserChat(uint32_t senderID, uint32_t targetID, const std::string& text);
// 401/1, 67 bytes.
std::vector<uint8_t> BuildGameOption(bool allowLookon, const std::string& machineID,
                                     const std::string& passwordDigest);
// 402/501, 46 bytes; bankPassword is the dialog's 33-byte field (cut to 32 + 0).
std::vector<uint8_t> BuildPresent(uint8_t place, uint32_t giverID, uint32_t receiverID, uint16_t giftID,
                                  uint16_t count, const std::string& bankPassword);
// 402/554, 157 bytes; sender and text GB2312, cut to 32 and 120 bytes.
std::vector<uint8_t> BuildHorn(uint8_t place, const std::string& senderName, const std::string& text,
                               uint32_t value);

// [SECTION] Readers (server to client)
// Each is false, leaving out untouched, for a message that
// breaks its rule.
struct tagLogonFailure {
    uint32_t errorCode = 0;
    std::string text;        // GB2312; empty unless the size exceeds 8
    bool hasLockedRoom = false;
    uint16_t lockedKindID = 0;
    uint16_t lockedServerID = 0;
};
bool ReadLogonFailure(const void* data, size_t size, tagLogonFailure& out);

struct tagUserStatusMsg {
    uint32_t userID;
    uint16_t tableID;
    uint16_t chairID;
    uint8_t status;
};
bool ReadUserStatus(const void* data, size_t size, tagUserStatusMsg& out);

struct tagUserScoreMsg {
    uint32_t charm;
    uint32_t userID;
    uint8_t scoreBlock[44];   // as tagRoomUser::SetUserScore reads it
};
bool ReadUserScore(const void* data, size_t size, tagUserScoreMsg& out);

// 202/113 and the zero-terminated texts of the other messages.
bool ReadRoomMessage(const void* data, size_t size, std::string& text);

struct tagUserValueMsg {
    uint32_t userID;
    uint32_t value;
};
bool ReadUserValue(const void* data, size_t size, tagUserValueMsg& out);     // 202/114

struct tagUserMemberMsg {
    uint32_t userID;
    uint8_t memberOrder;
};
bool ReadUserMember(const void* data, size_t size, tagUserMemberMsg& out);   // 202/115

struct tagUserChatMsg {
    uint32_t senderID;
    uint32_t targetID;
    std::string text;   // GB2312
};
bool ReadUserChat(const void* data, size_t size, tagUserChatMsg& out);       // 202/120, 202/121, 401/200

struct tagUserInviteMsg {
    uint16_t tableID;
    uint32_t inviterID;
};
bool ReadUserInvite(const void* data, size_t size, tagUserInviteMsg& out);   // 202/130

struct tagActiveOptionMsg {
    uint32_t userID;
    std::string text;
    uint16_t value1;
    uint16_t value2;
};
bool ReadActiveOption(const void* data, size_t size, tagActiveOptionMsg& out);  // 202/132

struct tagRoomConfigMsg {
    uint16_t tableCount;
    uint16_t chairCount;
    uint32_t roomValue;
};
// 203/130; a configuration beyond tagRoomLimits is refused.
bool ReadRoomConfig(const void* data, size_t size, tagRoomConfigMsg& out);

struct tagTableStatusMsg {
    uint16_t tableID;
    uint8_t locked;
    uint8_t playing;
};
bool ReadTableStatusList(const void* data, size_t size, std::vector<tagTableStatusMsg>& out);  // 204/140
bool ReadTableStatus(const void* data, size_t size, tagTableStatusMsg& out);                  // 204/141

struct tagSystemMessage {
    uint16_t flags;
    std::string text;
};
bool ReadSystemMessage(const void* data, size_t size, tagSystemMessage& out);   // 206/160, 401/300

struct tagKindOnlineMsg {
    uint16_t kindID;
    uint32_t onlineCount;
};
bool ReadOnlineCounts(const void* data, size_t size, std::vector<tagKindOnlineMsg>& out);  // 207/170

bool ReadMatchSignUp(const void* data, size_t size, std::string& text);   // 208/101

struct tagGiftNoticeMsg {
    uint8_t kind;   // 1 inside a game, 2 everywhere
    uint32_t giverID;
    uint32_t receiverID;
    uint16_t giftID;
    uint16_t count;
};
// 402/501; a gift id above 10 is refused.
bool ReadGiftNotice(const void* data, size_t size, tagGiftNoticeMsg& out);

struct tagHornMsg {
    uint8_t place;
    std::string senderName;
    std::string text;
};
bool ReadHorn(const void* data, size_t size, tagHornMsg& out);   // 402/554

// 402/552: the own user's 15 prop counts.
bool ReadPropCounts(const void* data, size_t size, uint32_t (&counts)[15]);
