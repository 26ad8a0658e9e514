// CRoomListLayer: the rooms of one game kind inside the plaza, two to a column in a
// horizontally scrolling strip, each with its name and its players online. A tap hands the
// room to the room connection, which connects and logs on; coming back from a room refreshes
// the counts shown. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "client/ui/CBaseLayer.h"

namespace ge {
class Label;
namespace ui {
class Layout;
class ScrollView;
} // namespace ui
} // namespace ge
class CGameServerItem;
class CRoomSocketSink;

// One room cell's online label and the count last written into it.
struct tagOnlineLabel {
    ge::Label* label;      // not owned
    uint16_t serverID;
    int32_t count;
};

class CRoomListLayer : public CBaseLayer {
public:
    enum emLayoutID : int { kLayoutRoom = 0 };

    // The strip and its cells, in points.
    static constexpr float kStripWidth = 828, kStripHeight = 320;
    static constexpr float kColumnWidth = 372, kColumnGap = 84;
    static constexpr float kCellHeight = 151, kCellStep = 169;
    static constexpr int kRoomNameChars = 7;

    static CRoomListLayer* create();

    // Builds the strip for the kind's rooms, lowest sort number first.
    void LoadRoomList(int kindId);
    // The room connection a tap uses (not owned).
    void SetRoomSink(CRoomSocketSink* sink) { m_roomSink = sink; }

    void onEnter() override;
    void OnWidgetClickB(ge::Ref* sender, int id) override;

    const std::vector<CGameServerItem*>& GetRooms() const { return m_rooms; }
    const std::vector<tagOnlineLabel>& GetOnlineLabels() const { return m_onlineLabels; }
    ge::ui::ScrollView* GetScrollView() const { return m_scrollView; }
    CRoomSocketSink* GetRoomSink() const { return m_roomSink; }
    // The room cell layouts in display order.
    const std::vector<ge::ui::Layout*>& GetRoomCells() const { return m_cells; }

private:
    CRoomListLayer() = default;

    // Rewrites the counts that changed since they were shown.
    void RefreshOnlineCounts();

    std::vector<tagOnlineLabel> m_onlineLabels;
    std::vector<CGameServerItem*> m_rooms;   // entries of the game list
    CRoomSocketSink* m_roomSink = nullptr;
    ge::ui::ScrollView* m_scrollView = nullptr;
    std::vector<ge::ui::Layout*> m_cells;    // children of the strip
};
