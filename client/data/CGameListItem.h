// The game-list items: types, kinds (games), nodes and servers (rooms), each holding a copy of its
// wire record from the lobby. Main thread only.
#pragma once

#include <cstdint>
#include <string>

// Wire records, little-endian, texts GB2312 zero-terminated within their field.
#pragma pack(push, 1)
struct tagGameType {
    uint16_t sortID;
    uint16_t typeID;
    char typeName[32];
};
struct tagGameKind {
    uint16_t sortID;
    uint16_t typeID;
    uint16_t kindID;
    uint8_t unused6[4];
    uint32_t onlineCount;
    char kindName[32];
    char secondName[32];
    char scriptDir[128];   // offsets 78-205
    uint32_t flags;        // bit 2: a kind the client accepts
};
struct tagGameNode {
    uint16_t sortID;
    uint16_t kindID;
    uint16_t parentID;
    uint16_t nodeID;
    char nodeName[32];
};
struct tagGameServer {
    uint16_t sortID;
    uint16_t kindID;
    uint16_t serverID;
    uint16_t nodeID;
    uint16_t serverPort;
    uint32_t serverAddr;   // IPv4, handed unchanged to the socket's connect by address
    uint32_t unused14;
    uint32_t onlineCount;
    char serverName[32];
    uint16_t serverType;   // 4 = match room
    uint16_t unused56;
};
#pragma pack(pop)
static_assert(sizeof(tagGameType) == 36);
static_assert(sizeof(tagGameKind) == 210);
static_assert(sizeof(tagGameNode) == 40);
static_assert(sizeof(tagGameServer) == 58);

constexpr uint16_t kMatchServerType = 4;

class CGameListItem {
public:
    enum ItemKind : int32_t { kItemType = 0, kItemKind = 1, kItemNode = 2, kItemServer = 4 };

    virtual ~CGameListItem() = default;
    // The record's first 16-bit field, its sort id.
    virtual uint16_t GetLeadWord() const = 0;

    int32_t GetItemKind() const { return m_itemKind; }
    CGameListItem* GetParentItem() const { return m_parent; }
    void SetParentItem(CGameListItem* parent) { m_parent = parent; }

protected:
    explicit CGameListItem(int32_t kind) : m_itemKind(kind) {}

private:
    int32_t m_itemKind;
    CGameListItem* m_parent = nullptr;   // not owned
};

class CGameTypeItem : public CGameListItem {
public:
    CGameTypeItem() : CGameListItem(kItemType) {}
    uint16_t GetLeadWord() const override { return record.sortID; }
    uint16_t GetTypeID() const { return record.typeID; }
    std::string GetTypeName() const;

    tagGameType record{};
};

class CGameKindItem : public CGameListItem {
public:
    CGameKindItem() : CGameListItem(kItemKind) {}
    uint16_t GetLeadWord() const override { return record.sortID; }
    uint16_t GetTypeID() const { return record.typeID; }
    uint16_t GetKindID() const { return record.kindID; }
    uint32_t GetOnlineCount() const { return record.onlineCount; }
    void SetOnlineCount(uint32_t count) { record.onlineCount = count; }
    uint32_t GetFlags() const { return record.flags; }
    std::string GetKindName() const;
    std::string GetSecondName() const;
    // The script folder, or "" when the server's name is not a safe folder name.
    std::string GetScriptDir() const;

    tagGameKind record{};
};

class CGameNodeItem : public CGameListItem {
public:
    CGameNodeItem() : CGameListItem(kItemNode) {}
    uint16_t GetLeadWord() const override { return record.sortID; }
    uint16_t GetKindID() const { return record.kindID; }
    uint16_t GetNodeID() const { return record.nodeID; }
    std::string GetNodeName() const;

    tagGameNode record{};
};

class CGameServerItem : public CGameListItem {
public:
    CGameServerItem() : CGameListItem(kItemServer) {}
    uint16_t GetLeadWord() const override { return record.sortID; }
    uint16_t GetKindID() const { return record.kindID; }
    uint16_t GetServerID() const { return record.serverID; }
    uint16_t GetNodeID() const { return record.nodeID; }
    uint16_t GetServerPort() const { return record.serverPort; }
    uint32_t GetServerAddr() const { return record.serverAddr; }
    uint32_t GetOnlineCount() const { return record.onlineCount; }
    void SetOnlineCount(uint32_t count) { record.onlineCount = count; }
    std::string GetServerName() const;
    uint16_t GetServerType() const { return record.serverType; }
    // The server's copy of its kind, whose online count sums every server of that kind.
    const CGameKindItem& GetKindItem() const { return kind; }
    CGameKindItem& GetKindItem() { return kind; }

    tagGameServer record{};
    CGameKindItem kind;
};

// A folder name the client may put into a path: [A-Za-z0-9_-]+, so no "..", separators or dots.
bool IsSafeScriptDir(const std::string& name);
