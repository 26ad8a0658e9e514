// Lobby logon messages: the request builder and the user-record and game-list readers.
#include "client/data/LobbyMessages.h"

#include <algorithm>
#include <cstring>

#include "client/data/CGameListItem.h"
#include "client/data/CPlazaData.h"
#include "client/data/CServerListData.h"
#include "client/net/CRecvPacketHelper.h"

namespace {

// Descriptor types of the user record.
enum : uint16_t {
    kLobbyDescAccounts = 3,
    kLobbyDescPassword = 4,
    kLobbyDescText9 = 9,
    kLobbyDescBankPassword = 11,
    kLobbyDescMobile = 12,
    kLobbyDescText301 = 301,
};

// Copies the value out because message fields need not be aligned for their type. Nothing is
// checked here, so the caller must have made sure that offset + sizeof(T) lies inside the message.
template <typename T>
T lobbyMsgRead(const uint8_t* b, size_t offset) {
    T value;
    std::memcpy(&value, b + offset, sizeof(T));
    return value;
}

// Writes no terminator and cuts longer text without notice. A field ends in NUL only because the
// buffer starts zeroed and the builder leaves a byte free after it.
void lobbyMsgPut(std::vector<uint8_t>& out, size_t offset, const std::string& text, size_t maxBytes) {
    std::memcpy(out.data() + offset, text.data(), std::min(text.size(), maxBytes));
}

// The field is cleared first so no byte of an earlier, longer value survives; the last byte
// is always the terminator. A descriptor wider than the field is not taken.
bool lobbyMsgStoreText(char* field, size_t width, const void* data, uint16_t size) {
    // Tested before the field is cleared, so a refused text leaves the old value. A text exactly
    // as wide as the field is taken but loses its last byte: 32 bytes in a 32-byte field keep 31.
    if (size > width) {
        return false;
    }
    std::memset(field, 0, width);
    if (data) {
        std::memcpy(field, data, size);
    }
    field[width - 1] = 0;
    return true;
}

// Calls insert once for each packed record. The return value speaks only for the size, not for
// whether insert accepted the records.
template <typename Record, typename Insert>
bool lobbyMsgRecords(const void* data, size_t size, Insert insert) {
    // The whole size is judged before the first insert, so a broken message stores nothing: with
    // 20-byte records, 50 bytes are refused and 40 give two. Size 0 passes and inserts nothing.
    if (size % sizeof(Record) != 0) {
        return false;
    }
    const auto* b = static_cast<const uint8_t*>(data);
    for (size_t offset = 0; offset < size; offset += sizeof(Record)) {
        Record record;
        // A local copy gives insert an aligned record, wherever it lies in the message.
        std::memcpy(&record, b + offset, sizeof(Record));
        insert(record);
    }
    return true;
}

} // namespace

std::vector<uint8_t> BuildLogonAccounts(uint32_t plazaVersion, const std::string& accountsGb,
                                        const std::string& passwordDigest, const std::string& machineID) {
    std::vector<uint8_t> out(kLogonAccountsSize, 0);
    std::memcpy(out.data(), &plazaVersion, sizeof(plazaVersion));
    // The account field covers bytes 4 to 35 and the digest starts at 36, so a full account has no
    // NUL between them. The digest ends at 67 and byte 68 stays zero as its terminator.
    lobbyMsgPut(out, 4, accountsGb, 32);
    lobbyMsgPut(out, 36, passwordDigest, 32);
    lobbyMsgPut(out, 105, "www", 15);
    std::memcpy(out.data() + 121, &kLogonDeviceType, sizeof(kLogonDeviceType));
    // Covers bytes 125 to 156; byte 157, the last of the 158, stays zero as the terminator.
    lobbyMsgPut(out, 125, machineID, 32);
    return out;
}

std::vector<uint8_t> BuildModifyUserInfo(const tagOwnUserData& own, const std::string& newBankDigest,
                                         const std::string& oldBankDigest) {
    std::vector<uint8_t> out(kModifyUserInfoSize, 0);
    std::memcpy(out.data(), &own.userID, sizeof(own.userID));
    std::memcpy(out.data() + 4, own.passwordDigest, sizeof(own.passwordDigest));
    // Set after the copy so that the digest ends at byte 36 whatever the source held there. The
    // next field starts at 37.
    out[4 + 32] = 0;
    lobbyMsgPut(out, 37, newBankDigest, 32);
    std::memcpy(out.data() + 70, own.profileText, sizeof(own.profileText));
    // The message field is four bytes wide, so the id goes through a 32-bit local instead of being
    // copied straight from the member.
    const uint32_t faceID = own.faceID;
    std::memcpy(out.data() + 134, &faceID, sizeof(faceID));
    out[138] = own.gender;
    // Covers bytes 139 to 170, leaving 171 zero as the terminator before the profile choice at
    // 172.
    lobbyMsgPut(out, 139, oldBankDigest, 32);
    out[172] = own.profileChoice;
    return out;
}

std::vector<uint8_t> BuildSignIn(const tagOwnUserData& own) {
    std::vector<uint8_t> out(kSignInSize, 0);
    out[0] = 1;
    std::memcpy(out.data() + 1, &own.userID, sizeof(own.userID));
    std::memcpy(out.data() + 5, own.passwordDigest, sizeof(own.passwordDigest));
    out[5 + 32] = 0;
    return out;
}

std::string ReadLobbyText(const void* data, size_t size, size_t offset) {
    // This test also protects the subtraction below: size - offset is unsigned and would wrap if
    // offset were the larger.
    if (!data || size <= offset) return std::string();
    const char* text = static_cast<const char*>(data) + offset;
    return std::string(text, strnlen(text, size - offset));
}

// Reads the fixed part by byte offset, then the chain of typed descriptors behind it. Text members
// whose descriptor is absent or too wide keep their earlier value.
bool ReadLogonUserInfo(const void* data, size_t size, tagOwnUserData& own, tagLogonBlock& block) {
    if (!data || size < kLogonUserInfoFixedSize) {
        return false;
    }
    const auto* b = static_cast<const uint8_t*>(data);
    own.faceID = lobbyMsgRead<uint16_t>(b, 0);
    own.gender = b[2];
    own.memberOrder = b[3];
    own.userID = lobbyMsgRead<uint32_t>(b, 4);
    own.gameID = lobbyMsgRead<uint32_t>(b, 8);
    own.experience = lobbyMsgRead<uint32_t>(b, 12);
    own.charm = lobbyMsgRead<uint32_t>(b, 16);
    own.logonValue20 = lobbyMsgRead<uint32_t>(b, 20);
    own.logonByte24 = b[24];
    own.profileChoice = b[25];
    std::memcpy(own.logonBytes26, b + 26, sizeof(own.logonBytes26));
    std::memcpy(own.logonBytes42, b + 42, sizeof(own.logonBytes42));
    own.logonValues44[0] = lobbyMsgRead<uint32_t>(b, 44);
    own.logonValues44[1] = lobbyMsgRead<uint32_t>(b, 48);
    own.gold = lobbyMsgRead<int64_t>(b, 52);
    // Year, month, day of week, day, hour, minute, second, milliseconds: the day of week and
    // the milliseconds are not kept.
    static const size_t kExpiryWords[6] = {0, 1, 3, 4, 5, 6};
    for (size_t i = 0; i < 6; ++i) {
        // Each word is two bytes, counted from offset 80: the day is word 3 and is read at 86,
        // which steps over the day of week at 84.
        own.memberExpiry[i] = lobbyMsgRead<uint16_t>(b, 80 + 2 * kExpiryWords[i]);
    }
    std::memcpy(&block, b + 96, sizeof(block));
    own.signInCount = lobbyMsgRead<uint32_t>(b, 140);
    own.signedIn = b[144];

    // The chain reader takes a 16-bit size. Without the cap a 70000-byte rest would wrap to 4464;
    // with it the first 65535 bytes are read.
    const size_t chainSize = std::min<size_t>(size - kLogonUserInfoFixedSize, UINT16_MAX);
    CRecvPacketHelper chain(b + kLogonUserInfoFixedSize, static_cast<uint16_t>(chainSize));
    for (;;) {
        uint16_t descSize = 0;
        uint16_t descType = 0;
        const void* desc = chain.GetData(descSize, descType);
        // Type 0 ends the chain. Unknown types fall to the default case and are passed over, so
        // new descriptors do not stop the reading.
        if (descType == 0) {
            break;
        }
        switch (descType) {
        case kLobbyDescAccounts:
            // The nickname is filled from the same descriptor, and only when the account name took
            // it, so a refused text leaves both as they were.
            if (lobbyMsgStoreText(own.accounts, sizeof(own.accounts), desc, descSize)) {
                lobbyMsgStoreText(own.nickname, sizeof(own.nickname), desc, descSize);
            }
            break;
        case kLobbyDescPassword:
            lobbyMsgStoreText(own.passwordDigest, sizeof(own.passwordDigest), desc, descSize);
            break;
        case kLobbyDescText9: lobbyMsgStoreText(own.text9, sizeof(own.text9), desc, descSize); break;
        case kLobbyDescBankPassword:
            lobbyMsgStoreText(own.bankPasswordDigest, sizeof(own.bankPasswordDigest), desc, descSize);
            break;
        case kLobbyDescMobile:
            lobbyMsgStoreText(own.mobileNumber, sizeof(own.mobileNumber), desc, descSize);
            break;
        case kLobbyDescText301: lobbyMsgStoreText(own.text301, sizeof(own.text301), desc, descSize); break;
        default: break;
        }
    }
    return true;
}

bool ApplyServerListMessage(uint16_t subCmd, const void* data, size_t size, CServerListData& list) {
    // An empty message may come without data; a null pointer with a size would be read by the
    // record loop.
    if (size > 0 && !data) {
        return false;
    }
    switch (subCmd) {
    case kSubGpListType:
        return lobbyMsgRecords<tagGameType>(data, size, [&](const tagGameType& r) { list.InsertGameType(&r); });
    case kSubGpListKind:
        // Kinds that are not shown are refused by the list itself.
        return lobbyMsgRecords<tagGameKind>(data, size, [&](const tagGameKind& r) { list.InsertGameKind(&r); });
    case kSubGpListNode:
        return lobbyMsgRecords<tagGameNode>(data, size, [&](const tagGameNode& r) { list.InsertGameNode(&r); });
    case kSubGpListServer:
        // Servers of a kind the list does not hold are dropped, including kinds it refused, which
        // keeps their players out of the online total. The kinds must therefore arrive before
        // their servers.
        return lobbyMsgRecords<tagGameServer>(data, size, [&](const tagGameServer& r) {
            if (list.IsGameKindExist(r.kindID)) {
                list.InsertGameServer(&r);
            }
        });
    case kSubGpListFinish:
        list.NotifyListFinish();
        return true;
    default:
        return true;
    }
}
