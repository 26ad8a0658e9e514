// CPlazaData: bookkeeping of the lobby state and the purchase plugin calls. Main thread only.
#include "client/data/CPlazaData.h"

#include <algorithm>
#include <cstring>

#include "2d/node/Scene.h"
#include "base/Log.h"
#include "client/base/CommonHelpers.h"
#include "client/data/CGameListItem.h"
#include "client/data/IPlazaNotices.h"
#include "client/settings/CAppSettings.h"
#include "plugin/PluginManager.h"
#include "plugin/ProtocolIAP.h"

namespace {

// Set to null before any constructor runs, so the CPlazaData constructor can test it even during
// static initialisation.
CPlazaData* g_plazaDataInstance = nullptr;

// The phrases are UTF-8 already; they are not run through the converter.
const char* const kPlazaQuickChatPhrases[] = {
    "搞个鬼，人跑哒！",
    "今儿地火气撒闷被撒。",
    "今儿地火气撒闷好啊！",
    "今儿牌打不下克哒，碰到几个铁匠哒！",
    "瞌睡来哒，俩儿们玩，我下了。",
    "俩儿不着急，我在运张子。",
    "俩儿快点撒，撒闷慢呐！",
    "俩儿是高手中的高手！",
    "俩儿太铁哒，像个铁匠。",
    "终于胡了第一牌！",
};

} // namespace

static CPlazaData g_plazaData;

CPlazaData::CPlazaData() {
    // The first instance built stays the registered one; a later one works on its own without
    // replacing it.
    if (!g_plazaDataInstance) {
        g_plazaDataInstance = this;
    }
    int32_t index = 0;
    for (const char* phrase : kPlazaQuickChatPhrases) {
        // The index is the phrase's position in the table, 0 to 9.
        m_phrases.push_back({phrase, index++});
    }
    // Voice 1 fills positions 0-9 and voice 2 positions 10-19, so ChatSound_2_3.mp3 is at (2 - 1)
    // * 10 + 3 = 13.
    for (int voice = 1; voice <= 2; ++voice) {
        for (int number = 0; number < 10; ++number) {
            m_soundNames.push_back(ge::formatString("ChatSound_%d_%d.mp3", voice, number));
        }
    }
}

CPlazaData::~CPlazaData() {
    // The plugin holds a bare pointer to m_payListener, which is freed after this body ends, so it
    // has to be detached first.
    if (m_iap) {
        m_iap->setResultListener(nullptr);
    }
    if (g_plazaDataInstance == this) {
        g_plazaDataInstance = nullptr;
    }
}

CPlazaData* CPlazaData::GetInstance() { return g_plazaDataInstance; }

uint32_t tagOwnUserData::GetLevel() const {
    uint32_t level;
    // The level is bytes 12-15 of a plain byte array; copying it avoids an unaligned read.
    std::memcpy(&level, logonBytes26 + 12, sizeof(level));
    return level;
}

std::string tagOwnUserData::GetPasswordDigest() const {
    return std::string(passwordDigest, strnlen(passwordDigest, sizeof passwordDigest));
}

void CPlazaData::ResetUserData() {
    m_ownUser = tagOwnUserData{};
    m_logonBlock = tagLogonBlock{};
}

void CPlazaData::ResetRoomData() {
    m_serverInfo = tagServerInfo{};
    m_currentServer = nullptr;
    // The user records stay in the map, so pointers to them remain valid. Tables are not touched
    // either; DeleteAllUsers and DeleteAllTables remove them.
    for (auto& entry : m_users) {
        entry.second->ClearTexts();
    }
}

void CPlazaData::SetCurrentServer(CGameServerItem* server) {
    // Null clears just the pointer: the copied server information stays until ResetRoomData zeroes
    // it.
    m_currentServer = server;
    if (!server) {
        return;
    }
    m_serverInfo.kindID = server->GetKindID();
    m_serverInfo.serverID = server->GetServerID();
    m_serverInfo.serverType = server->GetServerType();
    std::memset(m_serverInfo.serverName, 0, sizeof(m_serverInfo.serverName));
    // Copying one byte less than the field leaves the last zero from the memset in place, so a
    // name filling all 32 bytes is cut to 31 and still terminated.
    std::memcpy(m_serverInfo.serverName, server->record.serverName, sizeof(m_serverInfo.serverName) - 1);
}

namespace {
template <typename Record>
bool plazaReplaceList(std::vector<Record>& list, const void* data, size_t size) {
    // Checked before the list is touched, so a refused reply leaves the old one whole. With
    // 22-byte gifts, 66 bytes make 3 records and 50 are refused. Size 0 is accepted even with null
    // data and empties the list.
    if (size % sizeof(Record) != 0 || (size && !data)) {
        return false;
    }
    list.resize(size / sizeof(Record));
    if (size) {
        std::memcpy(list.data(), data, size);
    }
    return true;
}
} // namespace

// The records keep the wire's bytes; fields off the natural alignment are read byte-wise.
int64_t tagGiftItem::GetPrice() const {
    int64_t price = 0;
    std::memcpy(&price, bytes4, sizeof price);
    return price;
}

int32_t tagPropItem::GetItemCount() const {
    int32_t count = 0;
    std::memcpy(&count, bytes4, sizeof count);
    return count;
}

int64_t tagPropItem::GetPrice() const {
    int64_t price = 0;
    // bytes4 starts at record offset 4, so adding 40 reaches the price at offset 44.
    std::memcpy(&price, bytes4 + 40, sizeof price);
    return price;
}

bool CPlazaData::ReplaceGiftList(const void* data, size_t size) { return plazaReplaceList(m_gifts, data, size); }
bool CPlazaData::ReplacePropList(const void* data, size_t size) { return plazaReplaceList(m_props, data, size); }

bool CPlazaData::InsertUser(tagRoomUser* record) {
    // A present id is refused, not replaced, so pointers handed out earlier by the searches stay
    // valid.
    if (!record || m_users.count(record->userID)) {
        return false;
    }
    // The map owns the record from here on. The key is a copy of userID, so changing that field
    // later would make the record unfindable under its new id.
    m_users[record->userID].reset(record);
    return true;
}

// Erasing frees the record; pointers obtained from a search must not be used afterwards.
bool CPlazaData::DeleteUser(uint32_t userID) { return m_users.erase(userID) != 0; }

bool CPlazaData::DeleteAllUsers() {
    m_users.clear();
    return true;
}

tagRoomUser* CPlazaData::SearchUserByUserID(uint32_t userID) const {
    auto it = m_users.find(userID);
    return it == m_users.end() ? nullptr : it->second.get();
}

tagRoomUser* CPlazaData::SearchUserByGameID(uint32_t gameID) const {
    // The map is keyed by user id, so a game id needs a walk through the users.
    for (const auto& entry : m_users) {
        if (entry.second->gameID == gameID) {
            return entry.second.get();
        }
    }
    return nullptr;
}

// Null until the own user's record has been inserted into the room.
tagRoomUser* CPlazaData::GetMeUserItem() const { return SearchUserByUserID(m_ownUser.userID); }

void CPlazaData::GetScoreRanking(std::vector<tagScoreRankItem>& out, size_t n) const {
    std::vector<tagScoreRankItem> all;
    all.reserve(m_users.size());
    for (const auto& entry : m_users) {
        all.push_back({entry.first, entry.second->score});
    }
    // The map yields ascending user ids and the sort is stable, so equal scores stay in id order.
    // Users 3, 5 and 8 with scores 50, 90 and 50 and n = 2 give 5, then 3.
    std::stable_sort(all.begin(), all.end(),
                     [](const tagScoreRankItem& a, const tagScoreRankItem& b) { return a.score > b.score; });
    if (n != 0 && n < all.size()) {
        all.resize(n);
    }
    out = std::move(all);
}

bool CPlazaData::InsertTable(tagRoomTable* record) {
    if (!record || m_tables.count(record->tableID)) {
        return false;
    }
    m_tables[record->tableID].reset(record);
    return true;
}

bool CPlazaData::DeleteAllTables() {
    m_tables.clear();
    return true;
}

tagRoomTable* CPlazaData::SearchTable(uint16_t tableID) const {
    auto it = m_tables.find(tableID);
    return it == m_tables.end() ? nullptr : it->second.get();
}

void CPlazaData::ApplyRoomConfiguration(uint16_t tableCount, uint16_t chairCount, uint32_t roomValue) {
    m_serverInfo.tableCount = tableCount;
    m_serverInfo.chairCount = chairCount;
    m_serverInfo.roomValue = roomValue;
    m_serverInfo.fixedValue = 7600;
    for (uint16_t id = 0; id < tableCount; ++id) {
        if (tagRoomTable* table = SearchTable(id)) {
            table->ResizeChairs(chairCount);   // a second configuration keeps the users that still fit
            continue;
        }
        auto* table = new tagRoomTable();
        // InsertTable files the record under its table id, so the id is set before the insert.
        // SearchTable has just found that id free, so ownership passes to the map.
        table->SetTableID(id);
        table->SetChairCount(chairCount);
        InsertTable(table);
    }
}

// [SECTION] Purchase

void CPlazaData::InitIAP(const void* holder, CPayResultCallback::PayHandler handler) {
    CAppSettings* settings = CAppSettings::GetInstance();
    // Leaves before a hold is recorded, so the handler is dropped and a later ReleaseIAP for this
    // holder does nothing.
    if (!settings || !settings->IsIAPEnabled()) return;
    if (!m_iap) {
        m_pluginName = kIAPPluginName;
        auto* plugin = ge::plugin::PluginManager::getInstance()->loadPlugin(m_pluginName);
        m_iap = dynamic_cast<ge::plugin::ProtocolIAP*>(plugin);
        // The cast also gives null for a plugin of another type. No hold is recorded then, and the
        // next InitIAP tries to load again.
        if (!m_iap) {
            ge::logWarning("purchase plugin %s unavailable", m_pluginName.c_str());
            return;
        }
        m_payListener = std::make_unique<CPayResultCallback>();
        m_iap->setResultListener(m_payListener.get());
        m_iap->setDebugMode(settings->IsDebugMode());
        m_iap->setServerMode();
    }
    // A holder calling again is moved to the end instead of being listed twice: A, B becomes B, A
    // after InitIAP(A), and one ReleaseIAP per holder is enough.
    auto held = std::find_if(m_iapHolds.begin(), m_iapHolds.end(), [holder](const auto& h) { return h.first == holder; });
    if (held != m_iapHolds.end()) m_iapHolds.erase(held);
    // The list takes a copy before the handler is moved into the listener; ReleaseIAP needs that
    // copy to hand results back.
    m_iapHolds.emplace_back(holder, handler);
    m_payListener->SetPayHandler(std::move(handler));
    m_payListener->SetOwnerLayer(GetRunningScene());
}

void CPlazaData::ReleaseIAP(const void* holder) {
    auto held = std::find_if(m_iapHolds.begin(), m_iapHolds.end(), [holder](const auto& h) { return h.first == holder; });
    // An unknown or already released holder changes nothing, so the plugin is not unloaded twice.
    if (held == m_iapHolds.end()) return;
    m_iapHolds.erase(held);
    if (!m_iapHolds.empty()) {
        // With holds A, B, releasing B brings back A's handler, while releasing A sets B's again.
        // The listener exists whenever a hold does, since InitIAP creates it first.
        m_payListener->SetPayHandler(m_iapHolds.back().second);
        return;
    }
    if (m_iap) {
        // The order matters: detach the listener, unload the plugin, then free the listener, so
        // the plugin is never left with a pointer to a freed object.
        m_iap->setResultListener(nullptr);
        ge::plugin::PluginManager::getInstance()->unloadPlugin(m_pluginName);
    }
    m_iap = nullptr;
    m_payListener.reset();
}

void CPlazaData::ShowPayUnsupported() { IPlazaNotices::Tell("游戏充值赞不支持ios版本！"); }

bool CPlazaData::PayForGoldProduct(const tagPayProductInfo& product) {
    CAppSettings* settings = CAppSettings::GetInstance();
    if (settings && settings->IsIAPEnabled()) {
        DoPayForGoldProduct(product);
    } else {
        ShowPayUnsupported();
    }
    // True is returned on both paths, so it says nothing about the purchase; its result comes
    // through the pay listener.
    return true;
}

bool CPlazaData::PayForMemberProduct(const tagPayProductInfo& product) {
    CAppSettings* settings = CAppSettings::GetInstance();
    if (settings && settings->IsIAPEnabled()) {
        DoPayForMemberProduct(product);
    } else {
        ShowPayUnsupported();
    }
    return true;
}

void CPlazaData::DoPayForGoldProduct(const tagPayProductInfo& product) { DoPayForProduct(product); }
void CPlazaData::DoPayForMemberProduct(const tagPayProductInfo& product) { DoPayForProduct(product); }

void CPlazaData::DoPayForProduct(const tagPayProductInfo& product) {
    // Null before a successful InitIAP and after the last release; the purchase is then dropped
    // without a call to the pay handler.
    if (!m_iap) {
        return;
    }
    m_iap->configDeveloperInfo({{"productId", product.productID}});
    // The record's texts come from the web service's GB2312 reply.
    m_iap->payForProduct({{"productId", GBK2UTF8(product.productID.c_str())},
                          {"productName", GBK2UTF8(product.productName.c_str())},
                          {"appUserID", GBK2UTF8(product.buyerID.c_str())}});
}

void CPlazaData::RequestProducts(const std::string& productIds, CPayResultCallback::ProductsHandler handler) {
    // The handler is set before the request so that it is in place for the answer. It serves all
    // holders and stays until replaced or until the last release frees the listener.
    if (m_payListener) {
        m_payListener->SetProductsHandler(std::move(handler));
    }
    if (m_iap) {
        m_iap->requestProducts(productIds.c_str());
    }
}

void CPlazaData::StartPayQueue(CPayResultCallback::UnDoneHandler handler) {
    // Without a listener the handler is discarded; call InitIAP first.
    if (m_payListener) {
        m_payListener->SetUnDoneHandler(std::move(handler));
    }
    if (m_iap) {
        m_iap->startPayQueue();
    }
}

void CPlazaData::StopPayQueue() {
    if (m_iap) m_iap->stopPayQueue();
}
void CPlazaData::DoUnDoneTransactions() {
    if (m_iap) m_iap->doUnDoneTransactions();
}
void CPlazaData::FinishTransaction(const std::string& transactionID) {
    if (m_iap) m_iap->FinishTransaction(transactionID.c_str());
}
