// CPropLayer: the player card of one player in the room: face, game id, member diamond,
// nickname, score, title, charm, record and win rate, and a bar of the gifts the room offers.
// A tapped gift opens the gift dialog for this player. A touch outside every widget closes it.
// Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "base/RefPtr.h"
#include "client/data/CPlazaData.h"
#include "client/net/IRoomHelper.h"
#include "client/ui/CMaskLayer.h"
#include "client/ui/SpriteHelpers.h"

namespace ge {
class Label;
namespace ui {
class Layout;
class ListView;
} // namespace ui
} // namespace ge

class CPropLayer : public CMaskLayer {
public:
    enum emLayoutID : int { kLayoutGift = 0 };
    static constexpr int kFaceCount = kFaceSheetCells;

    static CPropLayer* create();
    // The room connection its gift dialog sends through; without one nothing is sent.
    void SetRoomDoor(RoomDoor* door) { m_roomDoor = door; }

    // Shows the user (panels rebuilt); a user not in the room leaves the panels empty.
    void SetUser(uint32_t userID);

    bool init() override;
    // Score and charm follow the room's messages while the user is in the room.
    void update(float delta) override;
    void OnWidgetClickB(ge::Ref* sender, int id) override;
    void OnLayerTouchEnded(ge::Touch* touch, ge::Event* event) override;

    // [SECTION] Inspection
    uint32_t GetUserID() const { return m_userID; }
    const std::vector<tagGiftItem>& GetGifts() const { return m_gifts; }
    ge::ui::Layout* GetHeadPanel() const { return m_headPanel; }
    ge::ui::Layout* GetInfoPanel() const { return m_infoPanel; }
    ge::ui::ListView* GetGiftBar() const { return m_giftBar; }
    ge::Label* GetScoreLabel() const { return m_scoreLabel; }
    ge::Label* GetCharmLabel() const { return m_charmLabel; }
    // The info panel's labels top to bottom: nickname, score, title, charm, record, win rate.
    const std::vector<ge::Label*>& GetInfoLabels() const { return m_infoLabels; }
    // The face's index in its sheet.
    int GetFaceIndex() const { return m_faceIndex; }

private:
    CPropLayer() = default;

    void CopyGiftList();
    void BuildGiftBar(ge::ui::Layout* area);
    void BuildHeadPanel(const tagRoomUser& user);
    void BuildInfoPanel(const tagRoomUser& user);

    uint32_t m_userID = 0;
    std::vector<tagGiftItem> m_gifts;
    ge::ui::Layout* m_headPanel = nullptr;
    ge::ui::Layout* m_infoPanel = nullptr;
    ge::ui::ListView* m_giftBar = nullptr;
    ge::Label* m_scoreLabel = nullptr;
    ge::Label* m_charmLabel = nullptr;
    std::vector<ge::Label*> m_infoLabels;
    int m_faceIndex = -1;
    ge::RefPtr<RoomDoor> m_roomDoor;
};
