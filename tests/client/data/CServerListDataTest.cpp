// Game list: visibility and folder checks, replacement in place, online totals, ordering.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "client/data/CServerListData.h"

namespace {

// The default flags value 4 sets bit 2, which insertion requires, and "ddz" is an accepted folder,
// so a kind built from an id alone can be stored.
tagGameKind kind(uint16_t id, uint32_t flags = 4, const char* dir = "ddz") {
    tagGameKind k{};
    k.kindID = id;
    k.typeID = 1;
    k.flags = flags;
    std::strcpy(k.kindName, "kind");
    std::strncpy(k.scriptDir, dir, sizeof(k.scriptDir));
    return k;
}

// Node id 0 means no node, so such a server hangs directly under its kind.
tagGameServer server(uint16_t id, uint16_t kindID, uint32_t online, uint16_t nodeID = 0) {
    tagGameServer s{};
    s.serverID = id;
    s.kindID = kindID;
    s.onlineCount = online;
    s.nodeID = nodeID;
    s.serverPort = 9000 + id;
    std::strcpy(s.serverName, "room");
    return s;
}

TEST(CServerListData, kindWithoutVisibleFlagIsNotStored) {
    CServerListData list;
    // 0x3 has bits 0 and 1 but lacks bit 2 (value 4), so it is refused; 0x4 | 0x1 has that bit and
    // is stored.
    auto hidden = kind(3, 0x3);
    EXPECT_FALSE(list.InsertGameKind(&hidden));
    EXPECT_FALSE(list.IsGameKindExist(3));
    auto shown = kind(3, 0x4 | 0x1);
    EXPECT_TRUE(list.InsertGameKind(&shown));
    EXPECT_TRUE(list.IsGameKindExist(3));
    EXPECT_FALSE(list.InsertGameKind(nullptr));
    EXPECT_FALSE(list.InsertGameServer(nullptr));
    EXPECT_FALSE(list.InsertGameType(nullptr));
    EXPECT_FALSE(list.InsertGameNode(nullptr));
}

TEST(CServerListData, kindWithUnsafeScriptFolderIsRefused) {
    struct Case { const char* dir; bool ok; };
    // Letters, digits, hyphen and underscore pass. An empty name, or one with a dot, slash,
    // backslash, colon or space, fails, which keeps the name to a single folder level.
    const Case cases[] = {{"ddz", true}, {"Mah-jong_2", true}, {"", false}, {"..", false},
                          {"../x", false}, {"a/b", false}, {"a\\b", false}, {"c:x", false},
                          {".hidden", false}, {"a.b", false}, {"sp ace", false}};
    for (const Case& c : cases) {
        // A new list per case, because kind 9 stored by an accepted case would still be found in
        // the next one.
        CServerListData list;
        auto k = kind(9, 4, c.dir);
        EXPECT_EQ(list.InsertGameKind(&k), c.ok) << c.dir;
        EXPECT_EQ(list.IsGameKindExist(9), c.ok) << c.dir;
    }
    // A folder filling the whole field without its zero is read only to the field's end.
    CServerListData list;
    auto k = kind(9);
    std::memset(k.scriptDir, 'a', sizeof(k.scriptDir));
    ASSERT_TRUE(list.InsertGameKind(&k));
    EXPECT_EQ(list.SearchGameKind(9)->GetScriptDir(), std::string(128, 'a'));
}

TEST(CServerListData, reinsertedServerIsUpdatedInPlaceAndCountedOnce) {
    CServerListData list;
    auto k = kind(5);
    list.InsertGameKind(&k);
    auto s = server(1, 5, 10);
    ASSERT_TRUE(list.InsertGameServer(&s));
    // The pointer is kept for the comparison below: code holding an item must see the update
    // through it, so a second insert may not replace the object.
    CGameServerItem* first = list.SearchGameServer(1);
    s.onlineCount = 25;
    s.serverPort = 1234;
    ASSERT_TRUE(list.InsertGameServer(&s));
    EXPECT_EQ(list.SearchGameServer(1), first);
    EXPECT_EQ(first->GetServerPort(), 1234);
    EXPECT_EQ(first->GetOnlineCount(), 25u);
    // 25 and not 35: the earlier count of 10 leaves the total when the server is updated.
    EXPECT_EQ(list.GetTotalOnlineCount(), 25u);
    EXPECT_EQ(list.GetServerCountOfKind(5), 1u);
}

TEST(CServerListData, serverKindCopyCarriesTheSumOfItsKind) {
    CServerListData list;
    auto k = kind(5);
    list.InsertGameKind(&k);
    auto a = server(1, 5, 10);
    auto b = server(2, 5, 20);
    auto other = server(3, 6, 99);
    list.InsertGameServer(&a);
    list.InsertGameServer(&b);
    list.InsertGameServer(&other);
    // The kind copy is a snapshot taken at insertion. Server 1 saw its own 10; server 2 came later
    // and saw 10 + 20 = 30, and that did not refresh the copy in server 1.
    EXPECT_EQ(list.SearchGameServer(1)->GetKindItem().GetOnlineCount(), 10u);
    EXPECT_EQ(list.SearchGameServer(2)->GetKindItem().GetOnlineCount(), 30u);
    EXPECT_EQ(list.SearchGameServer(2)->GetKindItem().GetKindID(), 5);
    EXPECT_EQ(list.SearchGameServer(3)->GetKindItem().GetKindID(), 0);   // kind unknown: empty copy
    // 10 + 20 + 99 = 129: a server whose kind is unknown is still stored and counted.
    EXPECT_EQ(list.GetTotalOnlineCount(), 129u);
    EXPECT_EQ(list.SearchGameServer(1)->GetParentItem(), list.SearchGameKind(5));
    EXPECT_EQ(list.SearchGameServer(3)->GetParentItem(), nullptr);
}

TEST(CServerListData, parentsAreNodesOrKinds) {
    CServerListData list;
    auto k = kind(5);
    list.InsertGameKind(&k);
    tagGameNode n{};
    // parentID stays 0 here, so node 8 falls back to its kind as parent, while the child names
    // node 8 and gets that node.
    n.nodeID = 8; n.kindID = 5;
    ASSERT_TRUE(list.InsertGameNode(&n));
    tagGameNode child{};
    child.nodeID = 9; child.kindID = 5; child.parentID = 8;
    list.InsertGameNode(&child);
    // The server names both kind 5 and node 9; the node takes precedence as parent.
    auto s = server(1, 5, 1, 9);
    list.InsertGameServer(&s);
    EXPECT_EQ(list.SearchGameNode(8)->GetParentItem(), list.SearchGameKind(5));
    EXPECT_EQ(list.SearchGameNode(9)->GetParentItem(), list.SearchGameNode(8));
    EXPECT_EQ(list.SearchGameServer(1)->GetParentItem(), list.SearchGameNode(9));
    EXPECT_EQ(list.SearchGameServer(1)->GetParentItem()->GetItemKind(), CGameListItem::kItemNode);
}

TEST(CServerListData, enumerationAndOrdering) {
    CServerListData list;
    for (uint16_t id : {7, 2, 5}) {
        auto k = kind(id);
        list.InsertGameKind(&k);
    }
    for (uint16_t id : {30, 10, 20}) {
        auto s = server(id, 2, id);
        // Sort ids run against the ids: 30, 10 and 20 get 70, 90 and 80. Ascending sort ids would
        // therefore give another order than the one expected below.
        s.sortID = static_cast<uint16_t>(100 - id);
        list.InsertGameServer(&s);
    }
    auto elsewhere = server(40, 5, 1);
    list.InsertGameServer(&elsewhere);

    // A negative position yields null and is not moved.
    int32_t pos = -1;
    EXPECT_EQ(list.EnumGameServer(pos), nullptr);
    EXPECT_EQ(pos, -1);
    pos = 0;
    std::vector<uint16_t> ids;
    while (CGameServerItem* s = list.EnumGameServer(pos)) ids.push_back(s->GetServerID());
    EXPECT_EQ(ids, (std::vector<uint16_t>{10, 20, 30, 40}));
    // The position advances by one per returned item, so it is 4 after four servers, and a call at
    // the end leaves it there.
    EXPECT_EQ(pos, 4);
    EXPECT_EQ(list.EnumGameServer(pos), nullptr);
    EXPECT_EQ(pos, 4);

    // The null entry put in beforehand shows that old contents are dropped: with appending,
    // servers[0] would be null. The count of 3 leaves out server 40, which belongs to kind 5.
    std::vector<CGameServerItem*> servers{nullptr};
    EXPECT_EQ(list.GetServersOfKind(2, servers), 3u);
    EXPECT_EQ(servers[0]->GetServerID(), 10);
    EXPECT_EQ(servers[2]->GetServerID(), 30);
    EXPECT_EQ(servers[0]->GetLeadWord(), 90);
    std::vector<CGameKindItem*> kinds;
    EXPECT_EQ(list.GetVisibleKinds(kinds), 3u);
    EXPECT_EQ(kinds[0]->GetKindID(), 2);
    EXPECT_EQ(kinds[1]->GetKindID(), 5);
    EXPECT_EQ(kinds[2]->GetKindID(), 7);
    EXPECT_EQ(list.SearchGameServer(99), nullptr);
    EXPECT_EQ(list.SearchGameKind(99), nullptr);
}

TEST(CServerListData, typesAndNamesReadOnlyInsideTheirFields) {
    CServerListData list;
    tagGameType t{};
    t.typeID = 1;
    std::memset(t.typeName, 'x', sizeof(t.typeName));   // no terminator
    ASSERT_TRUE(list.InsertGameType(&t));
    EXPECT_EQ(list.SearchGameType(1)->GetTypeName(), std::string(32, 'x'));
    int32_t pos = 0;
    EXPECT_EQ(list.EnumGameType(pos), list.SearchGameType(1));
}

TEST(CServerListData, processInstanceIsRegistered) {
    ASSERT_NE(CServerListData::GetInstance(), nullptr);
    CServerListData local;
    // The local list exists by now, yet it must not have become the shared instance.
    EXPECT_NE(CServerListData::GetInstance(), &local);
}

} // namespace
