// CPlazaData: the process-wide lobby state: own user, the room entered with its users and
// tables, gift and prop lists, lobby status, quick-chat phrases and the purchase plugin.
// One instance, registered by its constructor. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "client/data/CPayResultCallback.h"
#include "client/data/tagRoomUser.h"

class CGameServerItem;

namespace ge {
namespace plugin {
class ProtocolIAP;
}
} // namespace ge

// The own user as the lobby logon delivered it. Texts GB2312, zero-terminated.
struct tagOwnUserData {
    uint32_t userID;
    uint32_t gameID;
    uint32_t experience;
    uint32_t charm;
    char accounts[32];
    char nickname[32];
    char passwordDigest[33];
    char bankPasswordDigest[33];
    int64_t gold;
    int64_t thirdScore;
    uint8_t gender;
    uint8_t logonByte24;
    char text9[32];
    char mobileNumber[20];
    char profileText[64];
    uint32_t roomValue10;
    char text301[32];
    uint8_t memberOrder;
    uint16_t memberExpiry[6];   // year, month, day, hour, minute, second
    uint16_t faceID;
    uint32_t value188;
    uint8_t bankPasswordFlag;
    uint8_t profileChoice;          // 0 or 1, edited by the user centre
    uint32_t logonValue20;
    uint8_t logonBytes26[16];       // level block; the level is its uint32 at offset 12
    uint8_t logonBytes42[2];
    uint32_t logonValues44[2];
    uint32_t signInCount;
    uint8_t signedIn;

    uint32_t GetLevel() const;
    // The password digest as the web requests that act for the user carry it.
    std::string GetPasswordDigest() const;
};

// 44 bytes of the lobby logon read by the sign-in reward dialog.
struct tagLogonBlock {
    uint32_t dailyRewards[7];    // coins of consecutive days 1 to 7
    uint32_t memberRewards[4];   // extra coins of member orders 1 to 4
};
static_assert(sizeof(tagLogonBlock) == 44);

// The room the player entered.
struct tagServerInfo {
    uint16_t kindID;
    uint16_t serverID;
    uint16_t serverType;   // 4 = match room
    char serverName[32];
    uint16_t fixedValue;   // 7600, set by the room configuration
    uint32_t roomValue;
    uint16_t tableCount;
    uint16_t chairCount;
};

#pragma pack(push, 1)
// A record of the room gift list, kept as received.
struct tagGiftItem {
    uint32_t giftID;        // 0-10
    uint8_t bytes4[12];
    int32_t charmChange;    // per gift
    uint8_t bytes20[2];

    // Price of one gift in bank gold (bytes 4-11).
    int64_t GetPrice() const;
    // Member discount in percent; 0 on the wire counts as 100.
    uint8_t GetDiscount() const { return bytes20[0] == 0 ? 100 : bytes20[0]; }
    // Not 0: the player card shows the gift's cell without a picture.
    uint8_t GetDisplayFlag() const { return bytes20[1]; }
};
// A record of the room prop list, kept as received.
struct tagPropItem {
    uint32_t propID;        // 4 = loudspeaker
    uint8_t bytes4[122];

    // Items in the offer (offset 4), its price in gold (offset 44) and the member discount in
    // percent (offset 124; 0 counts as 100).
    int32_t GetItemCount() const;
    int64_t GetPrice() const;
    uint8_t GetDiscount() const { return bytes4[120] == 0 ? 100 : bytes4[120]; }
};
#pragma pack(pop)
static_assert(sizeof(tagGiftItem) == 22);
static_assert(sizeof(tagPropItem) == 126);

// A price with a member discount in percent, truncated toward zero.
inline int64_t ApplyMemberDiscount(int64_t price, uint8_t discountPercent) { return price * discountPercent / 100; }

// One message of a message history (room screen, game engine, chat dialog).
struct tagChatMessage {
    uint32_t kind;      // 0 system, 1 loudspeaker, 2 chat, 3 whisper
    std::string text;   // UTF-8
};

struct tagScoreRankItem {
    uint32_t userID;
    int64_t score;
};

struct tagQuickChatPhrase {
    std::string phrase;   // UTF-8
    int32_t index;
};

// A purchase: the pay calls read product id, product name and buyer id.
struct tagPayProductInfo {
    std::string transactionID;
    std::string orderID;
    std::string productID;
    int32_t amount = 0;
    std::string productName;
    std::string buyerID;
};

class CPlazaData {
public:
    static constexpr const char* kIAPPluginName = "IOSIAP";

    CPlazaData();
    virtual ~CPlazaData();
    CPlazaData(const CPlazaData&) = delete;
    CPlazaData& operator=(const CPlazaData&) = delete;

    static CPlazaData* GetInstance();

    // [SECTION] Own user and room
    tagOwnUserData& GetOwnUser() { return m_ownUser; }
    tagLogonBlock& GetLogonBlock() { return m_logonBlock; }
    tagServerInfo& GetServerInfo() { return m_serverInfo; }
    void ResetUserData();
    // Zeroes the server information and blanks the texts of the users still held.
    void ResetRoomData();
    void SetCurrentServer(CGameServerItem* server);
    CGameServerItem* GetCurrentServer() const { return m_currentServer; }
    void SetPlazaStatus(int32_t status) { m_plazaStatus = status; }
    int32_t GetPlazaStatus() const { return m_plazaStatus; }
    const std::vector<tagQuickChatPhrase>& GetQuickChatPhrases() const { return m_phrases; }
    const std::vector<std::string>& GetChatSoundNames() const { return m_soundNames; }
    std::vector<tagGiftItem>& GetGiftList() { return m_gifts; }
    std::vector<tagPropItem>& GetPropList() { return m_props; }
    // Replace the lists with a received 402/500 or 402/553; false (list kept) for a size that
    // is not a whole number of records.
    bool ReplaceGiftList(const void* data, size_t size);
    bool ReplacePropList(const void* data, size_t size);

    // [SECTION] Users and tables
    // Takes ownership on success; false (caller keeps the record) for null or a present id.
    bool InsertUser(tagRoomUser* record);
    bool DeleteUser(uint32_t userID);
    bool DeleteAllUsers();
    tagRoomUser* SearchUserByUserID(uint32_t userID) const;
    tagRoomUser* SearchUserByGameID(uint32_t gameID) const;
    size_t GetUserCount() const { return m_users.size(); }
    tagRoomUser* GetMeUserItem() const;
    // Highest score first; n = 0 or n above the user count gives all.
    void GetScoreRanking(std::vector<tagScoreRankItem>& out, size_t n) const;
    bool InsertTable(tagRoomTable* record);
    bool DeleteAllTables();
    tagRoomTable* SearchTable(uint16_t tableID) const;
    size_t GetTableCount() const { return m_tables.size(); }
    // The room configuration: stores it in the server information and makes tables
    // 0..tableCount-1 (existing ones reused, their chairs resized keeping seated users).
    void ApplyRoomConfiguration(uint16_t tableCount, uint16_t chairCount, uint32_t roomValue);

    // [SECTION] Purchase
    // Every screen that buys holds the plugin while it exists: the first hold loads it, the last
    // release unloads it. Results go to the newest holder's pay handler; its release hands them
    // back to the holder before it. Nothing is held while in-app purchase is off.
    void InitIAP(const void* holder, CPayResultCallback::PayHandler handler);
    void ReleaseIAP(const void* holder);
    size_t GetIAPHoldCount() const { return m_iapHolds.size(); }
    bool PayForGoldProduct(const tagPayProductInfo& product);
    bool PayForMemberProduct(const tagPayProductInfo& product);
    void RequestProducts(const std::string& productIds, CPayResultCallback::ProductsHandler handler);
    void StartPayQueue(CPayResultCallback::UnDoneHandler handler);
    void StopPayQueue();
    void DoUnDoneTransactions();
    void FinishTransaction(const std::string& transactionID);
    ge::plugin::ProtocolIAP* GetIAPPlugin() const { return m_iap; }
    CPayResultCallback* GetPayListener() const { return m_payListener.get(); }
    const std::string& GetPluginName() const { return m_pluginName; }

private:
    void DoPayForGoldProduct(const tagPayProductInfo& product);
    void DoPayForMemberProduct(const tagPayProductInfo& product);
    void DoPayForProduct(const tagPayProductInfo& product);
    void ShowPayUnsupported();

    tagOwnUserData m_ownUser{};
    tagServerInfo m_serverInfo{};
    CGameServerItem* m_currentServer = nullptr;   // not owned
    std::map<uint32_t, std::unique_ptr<tagRoomUser>> m_users;
    std::map<uint16_t, std::unique_ptr<tagRoomTable>> m_tables;
    tagLogonBlock m_logonBlock{};
    std::vector<tagGiftItem> m_gifts;
    std::vector<tagPropItem> m_props;
    int32_t m_plazaStatus = 0;
    std::vector<tagQuickChatPhrase> m_phrases;
    std::vector<std::string> m_soundNames;
    ge::plugin::ProtocolIAP* m_iap = nullptr;   // owned by the plugin manager
    std::unique_ptr<CPayResultCallback> m_payListener;
    std::string m_pluginName;
    std::vector<std::pair<const void*, CPayResultCallback::PayHandler>> m_iapHolds;   // oldest first
};
