// CRoomLayer: the room of a game server while the player is connected to it: the top bar (back,
// own face, room name), the own nickname, member diamond and gold, the scrolling loudspeaker
// bar, the ten best players by score, the room's messages, the details of one selected player
// with the search, play-along and give commands, and the bank and start buttons. There are no
// tables on this screen: the player asks for any seat or a seat at the selected player's table
// and the server decides. The room connection creates it after the room logon and drives it.
// Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "base/RefPtr.h"
#include "client/data/CPlazaData.h"
#include "client/net/IRoomHelper.h"
#include "client/net/IRoomScreen.h"
#include "client/ui/CPurchaseFlow.h"
#include "client/screens/room/MatchInfoPanel.h"
#include "client/ui/CBaseLayer.h"
#include "client/web/ReplyRecords.h"
#include "client/web/tagHttpRequest.h"

namespace ge {
class Label;
class Sprite;
namespace ui {
class Button;
class EditBox;
class Layout;
class ListView;
class RichText;
} // namespace ui
} // namespace ge
class CChatLayer;
class IClientSocket;
class IScreenOverlays;

class CRoomLayer : public CBaseLayer, public IRoomScreen {
public:
    // Group A.
    enum emBtnCommand : int {
        BTN_BACK = 0,
        BTN_HORN = 1,
        BTN_CHAT = 2,
        BTN_SEARCH = 3,
        BTN_BANK = 4,
        BTN_START = 5,
        BTN_PLAYALONG = 6,
        BTN_GIVE = 7,
        BTN_STARTMATCH = 8,
        BTN_QUICKPAY = 9,
    };
    // Group B.
    enum emLayoutID : int { LAYOUT_MYFACE = 1 };
    enum emMenuID : int { MENU_MATCHRANK = 0 };
    // Layer tasks.
    enum emTaskID : int { kTaskLoadMatchDetail = 0, kTaskStartMatch = 1, kTaskStopCheckUndone = 4 };

    static constexpr size_t kMaxMessages = 15;
    static constexpr size_t kUserRows = 10;
    static constexpr float kUserRowWidth = 462, kUserRowHeight = 58;
    static constexpr float kHornClipWidth = 510, kHornClipHeight = 30;
    static constexpr int kRoomNameChars = 12, kNicknameChars = 8, kUserNameChars = 8;

    static CRoomLayer* create();
    // How long a loudspeaker text of that width takes to slide out: about 100 points a second.
    static float GetHornScrollSeconds(int width) { return static_cast<float>(width / 100 + 1); }

    ~CRoomLayer() override;

    bool init() override;
    void onEnter() override;
    void onExit() override;
    // Own gold and member diamond, and the selected player's changing details, every frame.
    void update(float delta) override;
    void OnWidgetClickA(ge::Ref* sender, int id) override;
    void OnWidgetClickB(ge::Ref* sender, int id) override;
    void OnLayerTask(int taskId, float elapsed) override;
    void OnMenuItemClick(ge::Ref* sender, int id) override;

    // [SECTION] IRoomScreen: the room connection's calls
    ge::Node* GetNode() override { return this; }
    void LoadMatchDetail(uint16_t kindID, uint16_t serverID, const std::string& text) override;
    void SetRoomHelper(IRoomHelper* helper) override;
    void SetClientSocket(IClientSocket* socket) override { m_roomSocket = socket; }
    void AddChatMessage(int kind, const std::string& text) override;
    void RefreshUserList() override;
    void ShowHornMessage(const std::string& text) override;
    void ShowMessageAndLeave(const std::string& text) override;
    void ShowUserInfo(uint32_t userID) override;

    // 202/101 through the room socket: table, chair (0xFFFF any), the password and its zero.
    void SendSitDown(int tableId, int chairId, const char* password);
    // The chat dialog opened here closes.
    void DetachChatWnd();

    // Toasts and message boxes go through these overlays (the real ones unless a test sets others).
    void SetOverlays(IScreenOverlays* overlays) {
        m_overlays = overlays;
        m_purchase.SetOverlays(overlays);
    }

    // [SECTION] Quick recharge: the web service's coin package, bought through the store (in-app
    // purchase on, offered only after the unfinished-order check) or through an order.
    void QuickPay();
    void OnIAPQuickPayReply(ge::Node* sender, const std::vector<char>* body, bool succeeded);
    void OnQuickPayReply(ge::Node* sender, const std::vector<char>* body, bool succeeded);
    void OnPayOrderReply(ge::Node* sender, const std::vector<char>* body, bool succeeded);
    bool IsCheckingUnDone() const { return m_purchase.IsCheckingUnDone(); }

    // [SECTION] Match room: the match panel from the web service's details, the ranking page.
    void OnMatchDetailReply(ge::Node* sender, const std::vector<char>* body, bool succeeded);
    // The ranking page of the current room in the page overlay (after the question away from Wi-Fi).
    void OpenMatchRank();
    const tagMatchInfoPanel& GetMatchInfo() const { return m_matchInfo; }

    // [SECTION] Inspection
    ge::ui::Layout* GetMainPanel() const { return m_mainPanel; }
    ge::ui::Layout* GetMatchPanel() const { return m_matchPanel; }
    ge::ui::ListView* GetUserList() const { return m_userList; }
    ge::ui::ListView* GetChatList() const { return m_chatList; }
    ge::ui::EditBox* GetPlayerIdBox() const { return m_playerIdBox; }
    ge::ui::Layout* GetDetails() const { return m_details; }
    ge::Label* GetNicknameLabel() const { return m_nicknameLabel; }
    ge::Label* GetScoreLabel() const { return m_scoreLabel; }
    ge::Label* GetTitleLabel() const { return m_titleLabel; }
    ge::Label* GetCharmLabel() const { return m_charmLabel; }
    ge::Label* GetRecordLabel() const { return m_recordLabel; }
    ge::Label* GetWinRateLabel() const { return m_winRateLabel; }
    ge::Sprite* GetDetailsMemberIcon() const { return m_detailsMemberIcon; }
    ge::ui::Layout* GetOwnMemberHolder() const { return m_ownMemberHolder; }
    ge::Label* GetOwnGoldLabel() const { return m_ownGoldLabel; }
    ge::Label* GetRoomNameLabel() const { return m_roomNameLabel; }
    ge::Label* GetOwnNicknameLabel() const { return m_ownNicknameLabel; }
    ge::ui::Layout* GetOwnFace() const { return m_ownFace; }
    ge::ui::RichText* GetHornText() const { return m_hornText; }
    ge::ui::Layout* GetHornBar() const { return m_hornBar; }
    CChatLayer* GetChatWnd() const { return m_chatWnd.get(); }
    bool IsChatOpen() const { return m_chatOpen != 0; }
    uint32_t GetSelectedUser() const { return m_selectedUser; }
    const std::vector<tagScoreRankItem>& GetScoreRanking() const { return m_scoreRanking; }
    const std::deque<tagChatMessage>& GetMessages() const { return m_messages; }
    ge::ui::Button* GetButton(emBtnCommand id) const;

private:
    CRoomLayer();

    IScreenOverlays* Overlays() const;
    void Toast(const std::string& text);
    void BuildTopBar(float w, float h);
    void BuildOwnPanels(float w, float h);
    void BuildMainPanel();
    void BuildDetails(ge::Node* detailsPanel);
    ge::ui::Button* AddCommandButton(ge::Node* parent, const char* normal, const char* pressed, const ge::Vec2& at,
                                     emBtnCommand id);
    void Search();
    void PlayAlong();
    void Give();
    void OpenPlayerCard(uint32_t userID);
    // Score, title (with its prefix), charm, record and win rate of the user.
    void WriteDetails(const tagRoomUser& user, const char* titleFormat);
    void FillUserRow(ge::ui::Layout* row, size_t index, const tagRoomUser& user);
    void StartHornScroll();
    void PostMatchDetailRequest();
    // The quick-pay requests' fixed values, and the offer after a check without unfinished orders.
    void InitQuickPay();
    // The "金币快冲" question for the package of the reply; OK buys it on the road chosen.
    void OfferQuickPay(const tagQuickPayResponse& reply, bool inApp);

    ge::ui::Layout* m_background = nullptr;
    ge::ui::Layout* m_mainPanel = nullptr;
    ge::ui::Layout* m_matchPanel = nullptr;
    ge::ui::ListView* m_userList = nullptr;
    ge::ui::ListView* m_chatList = nullptr;
    ge::ui::EditBox* m_playerIdBox = nullptr;
    ge::ui::Layout* m_details = nullptr;
    ge::Label* m_nicknameLabel = nullptr;
    ge::Label* m_scoreLabel = nullptr;
    ge::Label* m_titleLabel = nullptr;
    ge::Label* m_charmLabel = nullptr;
    ge::Label* m_recordLabel = nullptr;
    ge::Label* m_winRateLabel = nullptr;
    ge::Sprite* m_detailsMemberIcon = nullptr;
    ge::ui::Layout* m_ownMemberHolder = nullptr;
    ge::Label* m_ownGoldLabel = nullptr;
    ge::Label* m_roomNameLabel = nullptr;
    ge::Label* m_ownNicknameLabel = nullptr;
    ge::ui::Layout* m_ownFace = nullptr;
    ge::ui::RichText* m_hornText = nullptr;
    ge::ui::Layout* m_hornBar = nullptr;
    // A child of this screen while open. It closes itself, and only tells the room when the plaza
    // is in the room, so it is observed.
    ge::WeakRef<CChatLayer> m_chatWnd;
    std::vector<ge::ui::Button*> m_buttons;
    std::vector<tagScoreRankItem> m_scoreRanking;
    std::deque<tagChatMessage> m_messages;
    uint8_t m_chatOpen = 0;
    uint32_t m_selectedUser = 0;
    IClientSocket* m_roomSocket = nullptr;   // the room connection's; not owned
    ge::RefPtr<RoomDoor> m_roomDoor;   // the room connection, closed when it goes
    IScreenOverlays* m_overlays = nullptr;
    tagIAPQuickPayRequest m_iapQuickPayRequest;
    tagIAPQuickPayResponse m_iapQuickPayReply;
    tagQuickPayRequest m_quickPayRequest;
    tagQuickPayResponse m_quickPayReply;
    tagPayOrderRequest m_payOrderRequest;
    tagPayOrderResponse m_payOrderReply;
    tagGetMatchDetailRequest m_matchDetailRequest;
    tagMatchInfoPanel m_matchInfo;
    CPurchaseFlow m_purchase{this, kTaskStopCheckUndone};
};
