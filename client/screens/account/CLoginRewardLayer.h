// CLoginRewardLayer: the daily sign-in reward dialog the plaza opens. Seven day cards with the
// coins of each consecutive day and the member bonus, a membership panel with its join or
// renew button and, without a bound mobile number, a bind button. A tap on today's card signs
// in over one short lobby connection (104/149, one 104/150 reply). Main thread only: socket
// events arrive through the socket's per-frame queue.
#pragma once

#include <cstdint>
#include <vector>

#include "client/net/CClientSocket.h"
#include "client/net/CLobbyRequest.h"
#include "client/ui/CMaskLayer.h"

namespace ge {
namespace ui {
class Button;
class Layout;
} // namespace ui
} // namespace ge
class IPlazaNavigation;
class IScreenOverlays;

class CLoginRewardLayer : public CMaskLayer {
public:
    enum emBtnID : int { kBtnClose = 0, kBtnMember = 1, kBtnBindMobile = 2 };
    enum emLayoutID : int { kLayoutTodayCard = 0 };
    enum CardState : int { kCardLater = 0, kCardClaimable = 1, kCardDone = 2 };
    static constexpr int kDayCount = 7;

    static CLoginRewardLayer* create();
    bool init() override;

    void OnWidgetClickA(ge::Ref* sender, int id) override;
    void OnWidgetClickB(ge::Ref* sender, int id) override;

    // The sign-in's lobby request (a CLobbyRequest: a drop or a silent lobby is told), and the
    // lobby's reads while it runs.
    void StartSignIn();
    CLobbyRequest::Read ReadSignIn(uint32_t command, const void* data, uint16_t size);

    int GetToday() const { return m_today; }
    bool IsSignedToday() const { return m_signedToday; }
    CardState GetCardState(int index) const;
    // The amount a card shows: its day reward plus the member bonus of the own member order.
    int GetCardAmount(int index) const;
    // Outer card layouts in day order; each holds one inner layout named "card".
    const std::vector<ge::ui::Layout*>& GetDayCards() const { return m_dayCards; }
    ge::ui::Layout* GetPanel() const { return m_panel; }
    ge::ui::Button* GetCloseButton() const { return m_closeButton; }
    ge::ui::Button* GetMemberButton() const { return m_memberButton; }
    // Null for a member or a player with a valid mobile number.
    ge::ui::Button* GetBindButton() const { return m_bindButton; }
    CClientSocket& GetSocket() { return m_request.GetSocket(); }
    // Null for the real overlays; tests put a recording double here.
    void SetOverlays(IScreenOverlays* overlays) { m_overlays = overlays; }
    // The plaza under the dialog, told when the chest opens and handed to the shop it opens.
    void SetPlaza(IPlazaNavigation* plaza) { m_plaza = plaza; }

protected:
    CLoginRewardLayer();
    ~CLoginRewardLayer() override;

private:
    IScreenOverlays* Overlays() const;
    ge::ui::Layout* CreateDayPanel();
    // The card's content for its state; today's claimable card takes touches of group B.
    ge::ui::Layout* FillDayCell(int index);
    void PlaceDayCell(int index);
    ge::ui::Layout* CreateMemberPanel();

    IPlazaNavigation* m_plaza = nullptr;  // not held: the plaza, whose child the dialog is
    std::vector<int> m_dayRewards;
    std::vector<int> m_memberBonuses;   // by member order; entry 0 is 0
    int m_today = 0;
    bool m_signedToday = false;
    ge::ui::Layout* m_panel = nullptr;
    ge::ui::Layout* m_dayPanel = nullptr;
    std::vector<ge::ui::Layout*> m_dayCards;   // owned by the node tree
    ge::ui::Button* m_closeButton = nullptr;
    ge::ui::Button* m_memberButton = nullptr;
    ge::ui::Button* m_bindButton = nullptr;
    IScreenOverlays* m_overlays = nullptr;
    CLobbyRequest m_request;
};
