// The lobby logon messages: the 101/101 request the client sends, and size-checked readers that
// store the lobby's user record and game list. A message that breaks its size rule changes
// nothing. Main thread (the readers write the plaza data and the game list).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CServerListData;
struct tagLogonBlock;
struct tagOwnUserData;

// Main commands of the lobby protocol.
enum : uint16_t {
    kMdmGpLogon = 101,
    kMdmGpServerList = 102,
    kMdmGpSystem = 103,
    kMdmGpUserService = 104,
};

// Sub commands.
enum : uint16_t {
    kSubGpLogonAccounts = 101,
    kSubGpLogonUserInfo = 110,
    kSubGpLogonFailure = 111,
    kSubGpLogonFinish = 112,
    kSubGpListType = 120,
    kSubGpListKind = 121,
    kSubGpListNode = 122,
    kSubGpListServer = 123,
    kSubGpListFinish = 124,
    kSubGpUpdateNotify = 130,
    kSubGpModifyUserInfo = 145,
    kSubGpUserInfoChanged = 146,
    kSubGpUserServiceIgnored = 148,
    kSubGpSignIn = 149,
    kSubGpSignInResult = 150,
};

constexpr size_t kLogonAccountsSize = 158;
constexpr size_t kLogonUserInfoFixedSize = 145;
constexpr uint32_t kLogonDeviceType = 4;
constexpr size_t kModifyUserInfoSize = 173;
constexpr size_t kSignInSize = 38;
// 104/146: 1 is a success.
constexpr uint8_t kModifyUserInfoOk = 1;

// 101/101. accountsGb is GB2312 and fills at most the 32-byte field (no terminator when full);
// the digest and the machine id are cut to 32 characters and terminated.
std::vector<uint8_t> BuildLogonAccounts(uint32_t plazaVersion, const std::string& accountsGb,
                                        const std::string& passwordDigest, const std::string& machineID);

// 104/145 from the own user: its id, password digest, 64-byte text, face id, gender and profile
// choice, with the two bank digests given (32 characters each, cut there and terminated).
std::vector<uint8_t> BuildModifyUserInfo(const tagOwnUserData& own, const std::string& newBankDigest,
                                         const std::string& oldBankDigest);
// 104/149: the leading 1, the own user id and password digest.
std::vector<uint8_t> BuildSignIn(const tagOwnUserData& own);
// A GB2312 text of a lobby reply from offset to its NUL or to the end of the message, never
// beyond; "" when the message ends before offset.
std::string ReadLobbyText(const void* data, size_t size, size_t offset);

// 101/110 into the own user and the sign-in block; false, both untouched, below 145 bytes.
bool ReadLogonUserInfo(const void* data, size_t size, tagOwnUserData& own, tagLogonBlock& block);

// A 102 message of sub 120-123 inserted record by record, 124 the end of the list. False, with
// nothing inserted, for a size that is not a whole number of records; other subs are ignored.
bool ApplyServerListMessage(uint16_t subCmd, const void* data, size_t size, CServerListData& list);
