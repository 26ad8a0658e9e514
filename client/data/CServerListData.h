// CServerListData: the game list the lobby sends after logon (types, kinds, nodes, servers).
// One process-wide instance; items live for the process and are replaced in place. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "client/data/CGameListItem.h"

class CServerListData {
public:
    CServerListData();
    virtual ~CServerListData();
    CServerListData(const CServerListData&) = delete;
    CServerListData& operator=(const CServerListData&) = delete;

    // The registered instance (the file-scope one unless a test made its own first).
    static CServerListData* GetInstance();

    bool InsertGameType(const tagGameType* record);
    // Refuses a kind that is not visible (flag bit 2) or whose script folder is not a safe name.
    bool InsertGameKind(const tagGameKind* record);
    bool InsertGameNode(const tagGameNode* record);
    bool InsertGameServer(const tagGameServer* record);

    CGameTypeItem* SearchGameType(uint16_t typeID) const;
    CGameKindItem* SearchGameKind(uint16_t kindID) const;
    CGameNodeItem* SearchGameNode(uint16_t nodeID) const;
    CGameServerItem* SearchGameServer(uint16_t serverID) const;
    bool IsGameKindExist(uint16_t kindID) const;

    // The item at position in id order, position advanced; null (unchanged) when out of range.
    CGameTypeItem* EnumGameType(int32_t& position) const;
    CGameKindItem* EnumGameKind(int32_t& position) const;
    CGameNodeItem* EnumGameNode(int32_t& position) const;
    CGameServerItem* EnumGameServer(int32_t& position) const;

    size_t GetVisibleKinds(std::vector<CGameKindItem*>& out) const;
    size_t GetServerCountOfKind(uint16_t kindID) const;
    size_t GetServersOfKind(uint16_t kindID, std::vector<CGameServerItem*>& out) const;
    uint32_t GetTotalOnlineCount() const { return m_totalOnline; }

    void NotifyListFinish() {}
    void ResetServerList() {}

    // Test seam: drops every item and the online total. The lobby never does (its items live
    // for the process), so whoever points at an item must forget it first.
    void ClearForTests();

    void DumpGameTypes() const;
    void DumpGameKinds() const;
    void DumpGameNodes() const;
    void DumpGameServers() const;
    void DumpGamePages() const;

private:
    CGameListItem* ParentOf(uint16_t nodeID, uint16_t kindID) const;

    std::map<uint16_t, std::unique_ptr<CGameTypeItem>> m_types;
    std::map<uint16_t, std::unique_ptr<CGameKindItem>> m_kinds;
    std::map<uint16_t, std::unique_ptr<CGameNodeItem>> m_nodes;
    std::map<uint16_t, std::unique_ptr<CGameServerItem>> m_servers;
    uint32_t m_totalOnline = 0;
};
