// CServerListData: insertion, lookup and enumeration of the game list. Main thread only.
#include "client/data/CServerListData.h"

#include <cstring>

#include "client/base/CommonHelpers.h"

namespace {

// Keeps four maps from a 16-bit id to an owned item, filled from the lobby's records by the insert
// methods and read by the search, enum and count methods. An insert finds or makes the item of an
// id and copies the record over it, so a pointer handed out earlier stays valid when the same id
// is sent again. Nodes and servers look up their parent, and servers copy their kind, at the
// moment of insertion, so kinds and parent nodes have to come first. Callers reach the list
// through the one registered instance.
CServerListData* g_serverListInstance = nullptr;

// Null for an unknown id. The lookup uses find rather than map[id], which would add an empty slot
// for each id asked about.
template <typename Item, typename Map>
Item* serverListSearch(const Map& map, uint16_t id) {
    auto it = map.find(id);
    return it == map.end() ? nullptr : it->second.get();
}

// Walks a map by index: with ids 3 and 7 stored, position 0 gives item 3, position 1 gives item 7,
// and position 2 gives null and stays 2. An insert between two calls can shift the positions, so
// an item may then be repeated or passed over.
template <typename Item, typename Map>
Item* serverListEnum(const Map& map, int32_t& position) {
    // The sign is tested first, because a negative position cast to size_t would become a huge
    // number.
    if (position < 0 || static_cast<size_t>(position) >= map.size()) {
        return nullptr;
    }
    auto it = map.begin();
    std::advance(it, position);   // linear per call; the lists are small
    ++position;
    return it->second.get();
}

// The item of an id, made on first use. An existing item is returned as it is and never
// reallocated, which keeps the raw pointers held by child items and callers good.
template <typename Item, typename Map>
Item& serverListFindOrAdd(Map& map, uint16_t id) {
    auto& slot = map[id];
    if (!slot) {
        slot = std::make_unique<Item>();
    }
    return *slot;
}

} // namespace

// The process-wide list; constructed before main, registered by its constructor.
static CServerListData g_serverListData;

CServerListData::CServerListData() {
    // The pointer starts as a constant-initialised null, so it is already set when a constructor
    // running before main reads it. A second instance leaves the first one registered.
    if (!g_serverListInstance) {
        g_serverListInstance = this;
    }
}

CServerListData::~CServerListData() {
    // Only the registered instance unregisters itself; destroying another one must not take the
    // list away from its users.
    if (g_serverListInstance == this) {
        g_serverListInstance = nullptr;
    }
}

CServerListData* CServerListData::GetInstance() { return g_serverListInstance; }

void CServerListData::ClearForTests() {
    m_types.clear();
    m_kinds.clear();
    m_nodes.clear();
    m_servers.clear();
    m_totalOnline = 0;
}

bool CServerListData::InsertGameType(const tagGameType* record) {
    if (!record) {
        return false;
    }
    auto& item = serverListFindOrAdd<CGameTypeItem>(m_types, record->typeID);
    std::memcpy(&item.record, record, sizeof(item.record));
    return true;
}

// Both checks come before the map is touched, so a refused kind leaves no empty item behind, and a
// record stored earlier under the same id stays as it was.
bool CServerListData::InsertGameKind(const tagGameKind* record) {
    if (!record || !IsKindVisible(record->flags)) {
        return false;
    }
    // The folder becomes part of script and update paths: a kind with an unsafe one is not shown.
    const std::string dir(record->scriptDir, strnlen(record->scriptDir, sizeof(record->scriptDir)));
    if (!IsSafeScriptDir(dir)) {
        return false;
    }
    auto& item = serverListFindOrAdd<CGameKindItem>(m_kinds, record->kindID);
    std::memcpy(&item.record, record, sizeof(item.record));
    return true;
}

// Node id 0 means no node, and the kind is then the parent. A non-zero id that is not in the list
// gives null; it does not fall back to the kind.
CGameListItem* CServerListData::ParentOf(uint16_t nodeID, uint16_t kindID) const {
    if (nodeID != 0) {
        return SearchGameNode(nodeID);
    }
    return SearchGameKind(kindID);
}

bool CServerListData::InsertGameNode(const tagGameNode* record) {
    if (!record) {
        return false;
    }
    auto& item = serverListFindOrAdd<CGameNodeItem>(m_nodes, record->nodeID);
    std::memcpy(&item.record, record, sizeof(item.record));
    // The parent is looked up only here, so one that arrives later is not linked until this node
    // is sent again.
    item.SetParentItem(ParentOf(record->parentID, record->kindID));
    return true;
}

bool CServerListData::InsertGameServer(const tagGameServer* record) {
    if (!record) {
        return false;
    }
    auto& item = serverListFindOrAdd<CGameServerItem>(m_servers, record->serverID);
    // A server sent again replaces its old share of the total rather than adding to it.
    m_totalOnline -= item.record.onlineCount;
    std::memcpy(&item.record, record, sizeof(item.record));
    m_totalOnline += item.record.onlineCount;
    item.SetParentItem(ParentOf(record->nodeID, record->kindID));

    // The server carries its own copy of the kind record, so the online count set below does not
    // alter the shared item in m_kinds. For an unknown kind the copy stays a fresh default.
    item.kind = CGameKindItem();
    if (const CGameKindItem* kind = SearchGameKind(record->kindID)) {
        item.kind.record = kind->record;
    }
    uint32_t sum = 0;
    // The new record is already in the map, so this server's own count is part of the sum. Servers
    // of 10 and 20 players plus this one with 5 give 35.
    for (const auto& entry : m_servers) {
        if (entry.second->GetKindID() == record->kindID) {
            sum += entry.second->GetOnlineCount();
        }
    }
    item.kind.SetOnlineCount(sum);
    return true;
}

CGameTypeItem* CServerListData::SearchGameType(uint16_t id) const {
    return serverListSearch<CGameTypeItem>(m_types, id);
}
CGameKindItem* CServerListData::SearchGameKind(uint16_t id) const {
    return serverListSearch<CGameKindItem>(m_kinds, id);
}
CGameNodeItem* CServerListData::SearchGameNode(uint16_t id) const {
    return serverListSearch<CGameNodeItem>(m_nodes, id);
}
CGameServerItem* CServerListData::SearchGameServer(uint16_t id) const {
    return serverListSearch<CGameServerItem>(m_servers, id);
}
bool CServerListData::IsGameKindExist(uint16_t kindID) const { return SearchGameKind(kindID) != nullptr; }

CGameTypeItem* CServerListData::EnumGameType(int32_t& p) const { return serverListEnum<CGameTypeItem>(m_types, p); }
CGameKindItem* CServerListData::EnumGameKind(int32_t& p) const { return serverListEnum<CGameKindItem>(m_kinds, p); }
CGameNodeItem* CServerListData::EnumGameNode(int32_t& p) const { return serverListEnum<CGameNodeItem>(m_nodes, p); }
CGameServerItem* CServerListData::EnumGameServer(int32_t& p) const {
    return serverListEnum<CGameServerItem>(m_servers, p);
}

// The vector is emptied first and filled in kind id order. Its pointers still belong to the list,
// so the caller must not delete them.
size_t CServerListData::GetVisibleKinds(std::vector<CGameKindItem*>& out) const {
    out.clear();
    for (const auto& entry : m_kinds) {
        if (IsKindVisible(entry.second->GetFlags())) {
            out.push_back(entry.second.get());
        }
    }
    return out.size();
}

size_t CServerListData::GetServerCountOfKind(uint16_t kindID) const {
    size_t count = 0;
    for (const auto& entry : m_servers) {
        count += entry.second->GetKindID() == kindID ? 1 : 0;
    }
    return count;
}

size_t CServerListData::GetServersOfKind(uint16_t kindID, std::vector<CGameServerItem*>& out) const {
    out.clear();
    for (const auto& entry : m_servers) {
        if (entry.second->GetKindID() == kindID) {
            out.push_back(entry.second.get());
        }
    }
    return out.size();
}

void CServerListData::DumpGameTypes() const {
    for (const auto& e : m_types) {
        DebugLog(nullptr, "gt:tid = %d,tname = %s", e.second->GetTypeID(),
                 GBK2UTF8(e.second->GetTypeName().c_str()));
    }
}
void CServerListData::DumpGameKinds() const {
    for (const auto& e : m_kinds) {
        DebugLog(nullptr, "gk:tid = %d,kid = %d,kname = %s", e.second->GetTypeID(), e.second->GetKindID(),
                 GBK2UTF8(e.second->GetKindName().c_str()));
    }
}
void CServerListData::DumpGameNodes() const {
    for (const auto& e : m_nodes) {
        DebugLog(nullptr, "gn:nid = %d,nname = %s", e.second->GetNodeID(),
                 GBK2UTF8(e.second->GetNodeName().c_str()));
    }
}
void CServerListData::DumpGameServers() const {
    for (const auto& e : m_servers) {
        DebugLog(nullptr, "gs:kid = %d,sid = %d,sname = %s", e.second->GetKindID(), e.second->GetServerID(),
                 GBK2UTF8(e.second->GetServerName().c_str()));
    }
}
void CServerListData::DumpGamePages() const {}
