// CRoomListLayer: the room strip of a game kind, its taps and its online counts. Main thread only.
#include "client/screens/room/CRoomListLayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "2d/labels/Label.h"
#include "2d/sprites/Sprite.h"
#include "client/base/CommonHelpers.h"
#include "client/data/CPlazaData.h"
#include "client/data/CServerListData.h"
#include "client/game/CRoomSocketSink.h"
#include "client/settings/CAppSettings.h"
#include "client/ui/WidgetHelpers.h"
#include "ui/UILayout.h"
#include "ui/UIScrollView.h"

namespace {

const ge::Color4B kRoomNameColor(251, 238, 195, 255);
const ge::Color4B kRoomOnlineColor(57, 29, 10, 255);

// A layout that only holds the cells; the touches belong to them and to the scroll view.
ge::ui::Layout* roomListHolder(ge::Node* parent, const ge::Size& size) {
    ge::ui::Layout* layout = AddLayout(parent, size);
    if (layout) layout->setTouchEnabled(false);
    return layout;
}

ge::Label* roomListLabel(ge::Node* parent, const ge::Size& size, float fontSize, const ge::Vec2& position,
                         const ge::Color4B& colour, const std::string& text) {
    return AddPlacedLabel(parent, size, fontSize, colour, position, text);
}

} // namespace

// The layer is handed to the autorelease pool only after init() succeeded; a failed one is deleted
// directly and null is returned. The caller has to add or retain the result before the pool is
// drained.
CRoomListLayer* CRoomListLayer::create() {
    auto* layer = new CRoomListLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

// Collects the servers of the kind, sorts them, then lays them out in columns of two inside a
// horizontal scroll view. The position of a server in m_rooms is the link between a cell and its
// room: the cells carry it as their tag.
void CRoomListLayer::LoadRoomList(int kindId) {
    m_rooms.clear();
    m_cells.clear();
    CServerListData* list = CServerListData::GetInstance();
    std::vector<CGameServerItem*> servers;
    if (list) list->GetServersOfKind(static_cast<uint16_t>(kindId), servers);
    std::vector<std::pair<uint16_t, uint16_t>> order;   // {server id, sort number}
    for (CGameServerItem* server : servers) order.emplace_back(server->GetServerID(), server->GetLeadWord());
    // Ascending by the sort number. The stable sort keeps servers with equal numbers in the order
    // the server list gave them: ids 7, 3, 5 with numbers 2, 1, 2 become 3, 7, 5.
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    for (const auto& entry : order) {
        // list is not tested here because without it order is empty. An id that isn't found is
        // left out, so m_rooms holds no null entries.
        if (CGameServerItem* server = list->SearchGameServer(entry.first)) m_rooms.push_back(server);
    }

    CAppSettings* settings = CAppSettings::GetInstance();
    float w = 0, h = 0;
    settings->GetVisibleSize(w, h);
    ge::ui::Layout* strip = roomListHolder(this, ge::Size(kStripWidth, kStripHeight));
    if (!strip) return;
    strip->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
    strip->setPosition(ge::Vec2(settings->GetPosX(w / 2 - 7, 0), settings->GetPosY(h / 2 + 15, 0)));
    m_scrollView = AddScrollView(strip, ge::Size(kStripWidth, kStripHeight));
    if (!m_scrollView) return;
    m_scrollView->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
    m_scrollView->setPosition(ge::Vec2(kStripWidth / 2, kStripHeight / 2));

    const int rooms = static_cast<int>(m_rooms.size());
    // Rounds up so that an odd room gets a column of its own: five rooms make three columns, the
    // last with one cell.
    const int columns = (rooms + 1) / 2;
    m_onlineLabels.clear();
    // Without this return the width below would come out as minus one gap.
    if (columns == 0) return;   // an empty strip keeps the view's own inner size
    // Gaps lie only between columns: three columns take three widths and two gaps.
    const float stripWidth = columns * kColumnWidth + (columns - 1) * kColumnGap;
    const ge::Size viewSize = m_scrollView->getContentSize();
    m_scrollView->setInnerContainerSize(ge::Size(stripWidth, viewSize.height));
    // Centres a strip that is narrower than the view; one that is 100 points narrower starts 50
    // points in. A wider strip starts at the left edge and scrolls.
    const float offset = stripWidth <= viewSize.width ? (viewSize.width - stripWidth) / 2 : 0;
    for (int i = 0; i < columns; ++i) {
        ge::ui::Layout* column = roomListHolder(m_scrollView, ge::Size(kColumnWidth, kStripHeight));
        if (!column) continue;
        // Fills downwards first, so rooms 0 and 1 share the first column and 2 and 3 the second.
        // The second condition ends the last column early: with five rooms and i = 2, index 4 is
        // placed and 5 is not.
        for (int k = 0; k < 2 && 2 * i + k < rooms; ++k) {
            const int index = 2 * i + k;
            CGameServerItem* server = m_rooms[static_cast<size_t>(index)];
            ge::ui::Layout* cell = AddLayout(column, ge::Size(kColumnWidth, kCellHeight));
            if (!cell) continue;
            cell->setAnchorPoint(ge::Vec2(0.5f, 1));
            // Cells hang from their top edge: k = 0 touches the top of the strip and k = 1 sits
            // one kCellStep lower.
            cell->setPosition(ge::Vec2(kColumnWidth / 2, kStripHeight - kCellStep * k));
            // OnWidgetClickB reads this back as an index into m_rooms, so that vector must not be
            // reordered while the cells are in use.
            cell->setTag(index);
            cell->addTouchEventListener(
                [this](ge::Ref* sender, ge::ui::Widget::TouchEventType type) { OnWidgetTouchB(sender, type, kLayoutRoom); });
            m_cells.push_back(cell);
            if (ge::Sprite* picture = AddSprite(cell, "room.png")) {
                picture->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
                picture->setPosition(ge::Vec2(kColumnWidth / 2, kCellHeight / 2));
            }
            std::string name;
            SubStringByChars(name, kRoomNameChars, std::string(GBK2UTF8(server->GetServerName().c_str())).c_str());
            if (ge::Label* label = roomListLabel(cell, ge::Size(216, 32), 28, ge::Vec2(45, 98), kRoomNameColor, name)) {
                label->setHorizontalAlignment(ge::TextHAlignment::CENTER);
            }
            const int32_t online = static_cast<int32_t>(server->GetOnlineCount());
            ge::Label* count =
                roomListLabel(cell, ge::Size(68, 17), 20, ge::Vec2(279, 53), kRoomOnlineColor, std::to_string(online));
            // The number is kept beside the label so that RefreshOnlineCounts can tell whether it
            // changed. A label that could not be made is stored as null and skipped there.
            m_onlineLabels.push_back({count, server->GetServerID(), online});
        }
        column->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
        // The anchor is the column's middle, hence the half width. Each further column moves on by
        // one width and one gap, and offset shifts them all when the strip is centred.
        column->setPosition(ge::Vec2(kColumnWidth / 2 + i * (kColumnWidth + kColumnGap) + offset, viewSize.height / 2));
    }
}

// The counts may have moved on since LoadRoomList wrote them, so they are brought up to date
// whenever the layer enters a scene.
void CRoomListLayer::onEnter() {
    CBaseLayer::onEnter();
    RefreshOnlineCounts();
}

void CRoomListLayer::RefreshOnlineCounts() {
    CServerListData* list = CServerListData::GetInstance();
    if (!list) return;
    for (tagOnlineLabel& entry : m_onlineLabels) {
        // Servers are looked up by id again on each refresh. When one isn't found its label keeps
        // the last number.
        CGameServerItem* server = list->SearchGameServer(entry.serverID);
        if (!server || !entry.label) continue;
        const int32_t online = static_cast<int32_t>(server->GetOnlineCount());
        // The label text is set only for a changed count, so a refresh without news leaves the
        // labels alone.
        if (online == entry.count) continue;
        entry.count = online;
        entry.label->setString(std::to_string(online));
    }
}

void CRoomListLayer::OnWidgetClickB(ge::Ref* sender, int id) {
    auto* cell = dynamic_cast<ge::Node*>(sender);
    if (id != kLayoutRoom || !cell || !m_roomSink) return;
    const int index = cell->getTag();
    // The tag comes from a general node, so both ends are checked before it is used as an index; a
    // negative value would become a huge one in the cast.
    if (index < 0 || index >= static_cast<int>(m_rooms.size())) return;
    CGameServerItem* server = m_rooms[static_cast<size_t>(index)];
    // Owner layer, server and current room are all set before ConnectRoomServer at the end, so
    // that the connection starts with the chosen room in place. The owner is this layer's parent,
    // not the strip itself.
    m_roomSink->SetOwnerLayer(getParent());
    m_roomSink->SetServerItem(server);
    if (CPlazaData* data = CPlazaData::GetInstance()) {
        // The room is also noted in the plaza data, where CRoomLayer::OpenMatchRank later takes
        // the kind and server id for its page. Without plaza data this is skipped and the
        // connection is still started.
        data->SetCurrentServer(server);
        tagServerInfo& room = data->GetServerInfo();
        room.kindID = server->GetKindID();
        room.serverID = server->GetServerID();
        // Copies the name's raw bytes without converting the encoding. The length is that of the
        // destination, so the record's field must be at least as large.
        std::memcpy(room.serverName, server->record.serverName, sizeof(room.serverName));
    }
    m_roomSink->ConnectRoomServer();
}
