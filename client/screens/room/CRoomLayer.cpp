// CRoomLayer: construction, layout, commands and the seat requests. Main thread only.
#include "client/screens/room/CRoomLayer.h"

#include <cstdlib>
#include <string>

#include "2d/labels/Label.h"
#include "2d/sprites/Sprite.h"
#include "client/base/CommonHelpers.h"
#include "client/base/IScreenOverlays.h"
#include "client/data/CGameListItem.h"
#include "client/data/tagRoomUser.h"
#include "client/net/IClientSocket.h"
#include "client/net/IRoomHelper.h"
#include "client/net/RoomMessages.h"
#include "client/screens/room/CBankLayer.h"
#include "client/screens/room/CChatLayer.h"
#include "client/screens/room/CHornLayer.h"
#include "client/screens/room/CPropLayer.h"
#include "client/screens/room/RoomScreenParts.h"
#include "client/settings/CAppSettings.h"
#include "client/ui/LayerWidgetDispatch.h"
#include "client/ui/SpriteHelpers.h"
#include "client/ui/WidgetHelpers.h"
#include "client/ui/LobbyPalette.h"
#include "ui/UIButton.h"
#include "ui/UIEditBox.h"
#include "ui/UILayout.h"
#include "ui/UIListView.h"
#include "ui/UIScale9Sprite.h"

namespace {

// Builds the room screen and turns its buttons into requests to the room. init lays everything out
// on one background, and AddCommandButton files each button under the id that OnWidgetClickA
// switches on. Requests take two paths: leaving, the start-match task and sitting down when the
// selected player is oneself go through the helper behind m_roomDoor, while SendSitDown writes to
// m_roomSocket directly. Either may be absent, in which case the request is dropped without a
// message. Play-along and gift commands act on m_selectedUser and look that player up again at
// each click, because the player may have left meanwhile.
constexpr const char* kStartMatchTaskKey = "startmatch";
constexpr const char* kRoomWelcomeFormat = "欢迎来到%s";
constexpr const char* kRoomDisplayName = "我爱墨岚游戏中心";
constexpr const char* kRoomIdPlaceholder = "请输入玩家ID";
constexpr const char* kRoomSearchEmpty = "请您输入玩家ID";
constexpr const char* kRoomSearchNotFound = "没有您要查找的用户";
constexpr const char* kRoomPlayAlongGone = "陪玩失败，未找到陪玩玩家，可能已经离开房间！";
constexpr const char* kRoomPlayAlongStanding = "陪玩失败，对方未上桌！";
constexpr const char* kRoomPlayAlongPlaying = "陪玩失败，对方已经开始游戏！";
constexpr const char* kRoomPlayAlongFull = "陪玩失败，没有空闲座位！";
constexpr const char* kRoomGiveGone = "赠送失败，未找到赠送玩家，可能已经离开房间！";

const ge::Color4B kRoomTitleColor = kLobbyTitleBrown;
const ge::Color4B kOwnTextColor = kLobbyNameGold;
const ge::Color4B kDetailsNameColor = kLobbyGold;
const ge::Color4B kDetailsColor = kLobbyCream;
const ge::Color3B kIdBoxColor = lobbyColour3(kLobbyBoxBrown);

} // namespace

CRoomLayer* CRoomLayer::create() {
    // A layer that fails init was not yet given to the autorelease pool, so it can be deleted
    // directly.
    auto* layer = new CRoomLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

// The vector is sized before init adds buttons, because AddCommandButton indexes it without a
// range check. BTN_QUICKPAY therefore has to stay the highest command id; a new id above it needs
// a larger vector.
CRoomLayer::CRoomLayer() : m_buttons(BTN_QUICKPAY + 1, nullptr) {
    InitQuickPay();
}

CRoomLayer::~CRoomLayer() {
    // Tied to destruction rather than to onExit, so taking the screen out of the scene does not by
    // itself reset the room data. The singleton may be null here.
    if (CPlazaData* data = CPlazaData::GetInstance()) data->ResetRoomData();
}

// Stores the helper's door instead of the helper itself. Each use asks RoomBehind for the helper
// and tests the answer, so code here must not keep the raw helper pointer. A null helper clears
// the door.
void CRoomLayer::SetRoomHelper(IRoomHelper* helper) { m_roomDoor = helper ? helper->GetDoor() : nullptr; }

// An overlay object set on this screen takes precedence over the shared default; toasts and
// message boxes both pass through here.
IScreenOverlays* CRoomLayer::Overlays() const { return m_overlays ? m_overlays : IScreenOverlays::GetDefault(); }

void CRoomLayer::Toast(const std::string& text) { Overlays()->ShowToast(this, text, kToastOpacity, kToastCentre); }

void CRoomLayer::onEnter() {
    CBaseLayer::onEnter();
    CAppSettings* settings = CAppSettings::GetInstance();
    // The plaza music stops before the room music starts. onExit stops the room music but does not
    // bring the plaza music back.
    settings->StopPlazaMusic();
    settings->PlayRoomMusic();
}

void CRoomLayer::onExit() {
    CAppSettings::GetInstance()->StopRoomMusic();
    CBaseLayer::onExit();
}

// [SECTION] Layout

bool CRoomLayer::init() {
    if (!CBaseLayer::init()) return false;
    CAppSettings* settings = CAppSettings::GetInstance();
    float w = 0, h = 0;
    settings->GetVisibleSize(w, h);
    m_background = AddImageLayout(this, "bg1.png", 1);
    // The top bar, the own panels and both centre panels are children of the background, so it
    // must exist before any of them is built.
    if (!m_background) return false;
    m_background->setTouchEnabled(false);
    m_background->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
    m_background->setPosition(ge::Vec2(settings->GetPosX(w / 2, 0), settings->GetPosY(h / 2, 0)));
    BuildTopBar(w, h);
    BuildOwnPanels(w, h);
    const ge::Vec2 panelAt(settings->GetPosX(w / 2, 0), settings->GetPosY(h / 2 - 36, 0));
    m_mainPanel = AddDialogHolder(m_background, ge::Size(879, 481), ge::Vec2(0.5f, 0.5f), panelAt);
    m_matchPanel = AddDialogHolder(m_background, ge::Size(879, 481), ge::Vec2(0.5f, 0.5f), panelAt);
    // BuildMainPanel attaches to m_mainPanel without a test, so a missing panel ends init here.
    // The smaller parts are optional: their builders skip what could not be made.
    if (!m_mainPanel || !m_matchPanel) return false;
    // Both panels occupy the same place, so one of them has to be hidden; the screen starts with
    // the main panel.
    m_matchPanel->setVisible(false);
    BuildMainPanel();
    char welcome[128];
    // In UTF-8 the greeting takes 12 bytes and the name 24, so 37 with the terminator fit easily;
    // snprintf would cut a longer name. The message is shown last, after BuildOwnPanels has made
    // the horn bar.
    std::snprintf(welcome, sizeof welcome, kRoomWelcomeFormat, kRoomDisplayName);
    ShowHornMessage(welcome);
    return true;
}

ge::ui::Button* CRoomLayer::AddCommandButton(ge::Node* parent, const char* normal, const char* pressed,
                                             const ge::Vec2& at, emBtnCommand id) {
    ge::ui::Button *button = AddBoundButton(this, parent, normal, pressed, ge::Vec2(0.5f, 0.5f), at, id);
    // The id serves as the slot here and as the case in OnWidgetClickA. A button that could not be
    // created leaves null, and adding the same id twice keeps the later one.
    m_buttons[id] = button;
    return button;
}

ge::ui::Button* CRoomLayer::GetButton(emBtnCommand id) const {
    // Null means either an id outside the table or a button that was not built, so callers have to
    // test the result.
    return id >= 0 && static_cast<size_t>(id) < m_buttons.size() ? m_buttons[id] : nullptr;
}

void CRoomLayer::BuildTopBar(float w, float h) {
    CAppSettings* settings = CAppSettings::GetInstance();
    CPlazaData* data = CPlazaData::GetInstance();
    ge::ui::Layout* bar = AddDialogHolder(m_background, ge::Size(w, 68), ge::Vec2(0, 1),
                                     ge::Vec2(settings->GetPosX(0, 0), settings->GetPosY(h, 0)));
    if (!bar) return;
    AddDialogSprite(bar, "top_bg1.png", ge::Vec2(0.5f, 1), ge::Vec2(w / 2, 68));
    AddDialogSprite(bar, "title_room.png", ge::Vec2(1, 1), ge::Vec2(w - 22, 68));
    m_roomNameLabel = AddDialogLabel(bar, ge::Size(217, 24), 24, ge::Vec2(0, 1), ge::Vec2(699, 56), kRoomTitleColor, "");
    if (m_roomNameLabel) {
        m_roomNameLabel->setHorizontalAlignment(ge::TextHAlignment::CENTER);
        std::string name;
        // The name is converted to UTF-8 first and then shortened by characters. The temporary
        // string lives until the call ends, which is long enough for its c_str pointer.
        if (data) SubStringByChars(name, kRoomNameChars, std::string(GBK2UTF8(data->GetServerInfo().serverName)).c_str());
        m_roomNameLabel->setString(name);
    }
    // The corner is 85 high in a bar of 68 and hangs from the top edge, so it reaches 17 units
    // below the bar.
    if (ge::ui::Layout* corner = AddDialogHolder(bar, ge::Size(93, 85), ge::Vec2(0, 1), ge::Vec2(0, 68))) {
        AddDialogSprite(corner, "top_left1.png", ge::Vec2(0.5f, 0.5f), ge::Vec2(46.5f, 42.5f));
        AddCommandButton(corner, "btn_back1_nor.png", "btn_back1_press.png", ge::Vec2(46.5f, 42.5f), BTN_BACK);
    }
    m_ownFace = AddLayout(bar, ge::Size(52, 68));
    if (m_ownFace) {
        m_ownFace->setAnchorPoint(ge::Vec2(0, 0.5f));
        m_ownFace->setPosition(ge::Vec2(113, 34));
        m_ownFace->addTouchEventListener(
            [this](ge::Ref* sender, ge::ui::Widget::TouchEventType type) { OnWidgetTouchB(sender, type, LAYOUT_MYFACE); });
        if (ge::ui::Layout* inner = AddLayout(m_ownFace, ge::Size(52, 52))) {
            inner->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
            inner->setPosition(ge::Vec2(26, 34));
            // The outer 52 by 68 area and the 52 by 52 face inside it report the same id, so
            // OnWidgetClickB handles both alike.
            inner->addTouchEventListener([this](ge::Ref* sender, ge::ui::Widget::TouchEventType type) {
                OnWidgetTouchB(sender, type, LAYOUT_MYFACE);
            });
            // Without plaza data the face falls back to sheet index 0.
            if (ge::Sprite* face = CreateFaceSprite52(data ? FaceSheetIndex(data->GetOwnUser().faceID) : 0)) {
                face->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
                face->setPosition(ge::Vec2(26, 26));
                inner->addChild(face);
            }
        }
    }
}

void CRoomLayer::BuildOwnPanels(float w, float h) {
    CAppSettings* settings = CAppSettings::GetInstance();
    CPlazaData* data = CPlazaData::GetInstance();
    // The horn bar hangs from h - 73 while the top bar ends at h - 68, which leaves a gap of 5
    // units.
    m_hornBar = AddDialogHolder(m_background, ge::Size(680, 42), ge::Vec2(1, 1),
                           ge::Vec2(settings->GetPosX(w - 32, 0), settings->GetPosY(h - 73, 0)));
    if (m_hornBar) AddDialogSprite(m_hornBar, "broadcast.png", ge::Vec2(0.5f, 0.5f), ge::Vec2(340, 21));

    // This panel and the gold panel lie over the top bar: they run from h - 14 down to h - 50,
    // inside its 68 units. They belong to the background and not to the bar, so moving the bar
    // does not move them.
    ge::ui::Layout* nickname = AddDialogHolder(m_background, ge::Size(149, 36), ge::Vec2(0, 1),
                                          ge::Vec2(settings->GetPosX(193, 0), settings->GetPosY(h - 14, 0)));
    if (nickname) {
        // Only the 2 by 2 middle of the image stretches in both directions, so the same picture
        // serves widths of 149 and 220 with its corners unchanged.
        AddDialogNineSlice(nickname, "labelbg1.png", ge::Rect(20, 18, 2, 2), ge::Size(149, 36), ge::Vec2(0.5f, 0.5f), ge::Vec2(74.5f, 18));
        m_ownMemberHolder = AddDialogHolder(nickname, ge::Size(38, 38), ge::Vec2(0.5f, 0.5f), ge::Vec2(4, 19));
        m_ownNicknameLabel = AddDialogLabel(nickname, ge::Size(110, 20), 20, ge::Vec2(0, 1), ge::Vec2(32, 28), kOwnTextColor, "");
        if (m_ownNicknameLabel && data) {
            std::string name;
            SubStringByChars(name, kNicknameChars, std::string(GBK2UTF8(data->GetOwnUser().nickname)).c_str());
            m_ownNicknameLabel->setString(name);
        }
    }
    ge::ui::Layout* gold = AddDialogHolder(m_background, ge::Size(220, 36), ge::Vec2(0, 1),
                                      ge::Vec2(settings->GetPosX(372, 0), settings->GetPosY(h - 14, 0)));
    if (gold) {
        AddDialogNineSlice(gold, "labelbg1.png", ge::Rect(20, 18, 2, 2), ge::Size(220, 36), ge::Vec2(0.5f, 0.5f), ge::Vec2(110, 18));
        AddDialogSprite(gold, "goldcoin.png", ge::Vec2(0.5f, 0.5f), ge::Vec2(7, 18));
        m_ownGoldLabel = AddDialogLabel(gold, ge::Size(95, 17), 20, ge::Vec2(0, 1), ge::Vec2(39, 28), kOwnTextColor, "");
        if (m_ownGoldLabel) {
            m_ownGoldLabel->setString(std::to_string(data ? static_cast<long long>(data->GetOwnUser().gold) : 0LL));
        }
        if (ge::ui::Button* coins = AddCommandButton(gold, "btn_coinbuy_nor.png", "btn_coinbuy_press.png",
                                                     ge::Vec2(220, 18), BTN_QUICKPAY)) {
            // AddCommandButton anchors buttons at their centre, which at x 220 would leave half of
            // this one outside the panel. The new anchor puts its right edge on the panel's right
            // edge.
            coins->setAnchorPoint(ge::Vec2(1, 0.5f));
        }
    }
}

void CRoomLayer::BuildMainPanel() {
    ge::ui::Layout* users = AddImageLayout(m_mainPanel, "userlist.png", 1);
    if (users) {
        users->setTouchEnabled(false);
        users->setAnchorPoint(ge::Vec2(0, 1));
        users->setPosition(ge::Vec2(0, 481));
        if (ge::ui::Layout* frame = AddDialogHolder(users, ge::Size(462, 174), ge::Vec2(0, 1), ge::Vec2(6, 180))) {
            m_userList = AddListView(frame, ge::Size(462, 174));
            if (m_userList) {
                m_userList->setDirection(ge::ui::ScrollView::Direction::VERTICAL);
                m_userList->setItemsMargin(0);
                // Half of the 462 by 174 frame, for a list placed by its centre.
                m_userList->setPosition(ge::Vec2(231, 87));
            }
        }
    }
    ge::ui::Layout* chat = AddImageLayout(m_mainPanel, "userchatlist.png", 1);
    if (chat) {
        chat->setTouchEnabled(false);
        chat->setAnchorPoint(ge::Vec2(0, 0));
        chat->setPosition(ge::Vec2(0, 0));
        if (ge::ui::Layout* frame = AddDialogHolder(chat, ge::Size(462, 139), ge::Vec2(0, 1), ge::Vec2(6, 186))) {
            m_chatList = AddListView(frame, ge::Size(462, 139));
            if (m_chatList) {
                m_chatList->setDirection(ge::ui::ScrollView::Direction::VERTICAL);
                m_chatList->setItemsMargin(15);
                // Unlike the user list, this one is anchored at its top edge, on the frame's top
                // at y 139, so a change of its height would move the bottom edge.
                m_chatList->setAnchorPoint(ge::Vec2(0.5f, 1));
                m_chatList->setPosition(ge::Vec2(231, 139));
            }
        }
        AddCommandButton(chat, "btn_horns_nor.png", "btn_horns_press.png", ge::Vec2(120, 24), BTN_HORN);
        AddCommandButton(chat, "btn_chat_nor.png", "btn_chat_press.png", ge::Vec2(355, 24), BTN_CHAT);
    }
    // Anchored by its right edge at 879, the panel spans x 486 to 879 and clears the list frames
    // on the left, which end at 468.
    ge::ui::Layout* detailsPanel = AddDialogHolder(m_mainPanel, ge::Size(393, 323), ge::Vec2(1, 1), ge::Vec2(879, 449));
    if (detailsPanel) {
        AddDialogSprite(detailsPanel, "userdetail.png", ge::Vec2(0.5f, 0.5f), ge::Vec2(196.5f, 161.5f));
        BuildDetails(detailsPanel);
    }
    AddCommandButton(m_mainPanel, "btn_bank_nor.png", "btn_bank_press.png", ge::Vec2(585, 55), BTN_BANK);
    AddCommandButton(m_mainPanel, "btn_start_nor.png", "btn_start_press.png", ge::Vec2(779, 55), BTN_START);
}

void CRoomLayer::BuildDetails(ge::Node* detailsPanel) {
    m_playerIdBox = AddEditBox(detailsPanel, ge::Size(286, 42), "inputbox3.png");
    if (m_playerIdBox) {
        m_playerIdBox->setAnchorPoint(ge::Vec2(0, 1));
        m_playerIdBox->setPosition(ge::Vec2(5, 318));
        m_playerIdBox->setMaxLength(32);
        m_playerIdBox->setPlaceHolder(kRoomIdPlaceholder);
        // The input mode is a matter of the keyboard; Search still has to cope with text that is
        // not a number.
        m_playerIdBox->setInputMode(ge::ui::EditBox::InputMode::NUMERIC);
        m_playerIdBox->setFontSize(22);
        m_playerIdBox->setFontColor(kIdBoxColor);
    }
    AddCommandButton(detailsPanel, "btn_search_nor.png", "btn_search_press.png", ge::Vec2(340, 296), BTN_SEARCH);
    m_details = AddDialogHolder(detailsPanel, ge::Size(382, 266), ge::Vec2(0, 1), ge::Vec2(6, 271));
    if (!m_details) return;
    // These two buttons act on m_selectedUser, not on the number typed in the box above. The
    // labels below start out empty.
    AddCommandButton(m_details, "btn_peiwan_nor.png", "btn_peiwan_press.png", ge::Vec2(321, 216), BTN_PLAYALONG);
    AddCommandButton(m_details, "btn_give_nor.png", "btn_give_press.png", ge::Vec2(321, 137), BTN_GIVE);
    m_nicknameLabel = AddDialogLabel(m_details, ge::Size(193, 23), 24, ge::Vec2(0, 1), ge::Vec2(57, 240), kDetailsNameColor, "");
    m_scoreLabel = AddDialogLabel(m_details, ge::Size(193, 24), 22, ge::Vec2(0, 1), ge::Vec2(57, 183), kDetailsColor, "");
    m_titleLabel = AddDialogLabel(m_details, ge::Size(193, 24), 22, ge::Vec2(0, 1), ge::Vec2(57, 151), kDetailsColor, "");
    m_charmLabel = AddDialogLabel(m_details, ge::Size(193, 24), 22, ge::Vec2(0, 1), ge::Vec2(57, 119), kDetailsColor, "");
    m_recordLabel = AddDialogLabel(m_details, ge::Size(260, 24), 22, ge::Vec2(0, 1), ge::Vec2(57, 87), kDetailsColor, "");
    m_winRateLabel = AddDialogLabel(m_details, ge::Size(193, 24), 22, ge::Vec2(0, 1), ge::Vec2(57, 54), kDetailsColor, "");
}

// [SECTION] Commands

void CRoomLayer::OnWidgetClickA(ge::Ref*, int id) {
    switch (id) {
    case BTN_BACK:
        if (IRoomHelper* room = RoomBehind(m_roomDoor.get())) room->LeaveRoom();
        break;
    case BTN_HORN:
        if (CHornLayer* horn = CHornLayer::create()) {
            CPlazaData* data = CPlazaData::GetInstance();
            horn->SetUser(data ? data->GetMeUserItem() : nullptr);
            horn->SetRoomDoor(m_roomDoor.get());
            addChild(horn);
        }
        break;
    case BTN_CHAT:
        if (CChatLayer* chat = CChatLayer::create()) {
            // m_chatWnd is a plain pointer that does not keep the window alive. DetachChatWnd must
            // run before the window goes away, or this pointer would dangle. The history is loaded
            // before the window joins the scene.
            m_chatWnd = chat;
            chat->SetRoomDoor(m_roomDoor.get());
            chat->LoadHistory(m_messages);
            addChild(chat);
            m_chatOpen = 1;
        }
        break;
    case BTN_SEARCH: Search(); break;
    case BTN_BANK:
        if (CBankLayer* bank = CBankLayer::create()) {
            CPlazaData* data = CPlazaData::GetInstance();
            bank->SetRoomSink(m_roomSocket);
            bank->SetUser(data ? data->GetMeUserItem() : nullptr);
            addChild(bank);
        }
        break;
    // Asks for a seat without naming a table or chair; PlayAlong uses the same request with real
    // ids.
    case BTN_START: SendSitDown(kInvalidTableID, kInvalidChairID, ""); break;
    case BTN_PLAYALONG: PlayAlong(); break;
    case BTN_GIVE: Give(); break;
    // The click just schedules the task; the start and seat requests are made in OnLayerTask when
    // it arrives.
    case BTN_STARTMATCH: ScheduleLayerTask(kTaskStartMatch, kStartMatchTaskKey, 0, 0, 0); break;
    case BTN_QUICKPAY: QuickPay(); break;
    default: break;
    }
}

void CRoomLayer::OnWidgetClickB(ge::Ref*, int id) {
    CPlazaData* data = CPlazaData::GetInstance();
    tagRoomUser* me = data ? data->GetMeUserItem() : nullptr;
    // A tap on the own face opens the own card, and does nothing while the own room record is
    // absent.
    if (id == LAYOUT_MYFACE && me) OpenPlayerCard(me->GetUserID());
}

void CRoomLayer::OnLayerTask(int taskId, float) {
    if (taskId == kTaskStopCheckUndone) {
        m_purchase.StopUnDoneCheck();
        return;
    }
    if (taskId == kTaskLoadMatchDetail) {
        PostMatchDetailRequest();
        return;
    }
    if (taskId != kTaskStartMatch) return;
    if (IRoomHelper* sink = RoomBehind(m_roomDoor.get())) {
        // StartGame comes before the seat request, and both go to the same helper, fetched once
        // after a null test.
        sink->StartGame(kInvalidTableID);
        sink->SendUserSitDown(kInvalidTableID, kInvalidChairID, "");
    }
}

void CRoomLayer::Search() {
    const char* typed = m_playerIdBox ? m_playerIdBox->getText() : nullptr;
    // A box that could not be built, a null text and an empty text all end in the same prompt.
    if (!typed || !*typed) {
        Toast(kRoomSearchEmpty);
        return;
    }
    CPlazaData* data = CPlazaData::GetInstance();
    // As atoi reads it: "12ab" is game id 12.
    const auto gameID = static_cast<uint32_t>(std::atoi(typed));
    // Text that does not begin with a number reads as 0 and is looked up as game id 0. The box
    // takes a game id, while ShowUserInfo wants the user id, so the record found supplies it.
    tagRoomUser* user = data ? data->SearchUserByGameID(gameID) : nullptr;
    if (user) {
        ShowUserInfo(user->GetUserID());
    } else {
        Toast(kRoomSearchNotFound);
    }
}

void CRoomLayer::PlayAlong() {
    CPlazaData* data = CPlazaData::GetInstance();
    // A found user also proves that data is not null, which the lines below rely on.
    tagRoomUser* user = data ? data->SearchUserByUserID(m_selectedUser) : nullptr;
    if (!user) {
        Toast(kRoomPlayAlongGone);
        return;
    }
    // With oneself selected there is nobody to join, so this asks for a seat with no table or
    // chair named, before the table checks can refuse.
    if (user->GetUserID() == data->GetOwnUser().userID) {
        if (IRoomHelper* sink = RoomBehind(m_roomDoor.get())) sink->SendUserSitDown(kInvalidTableID, kInvalidChairID, "");
        return;
    }
    // No table for the player's table id means the player is not seated. The remaining checks go
    // from the table's state to its seats, so each refusal names the first obstacle.
    tagRoomTable* table = data->SearchTable(user->GetTableID());
    if (!table) {
        Toast(kRoomPlayAlongStanding);
        return;
    }
    if (table->IsPlaying()) {
        Toast(kRoomPlayAlongPlaying);
        return;
    }
    const uint16_t chair = table->GetFreeChair();
    if (chair == kInvalidChairID) {
        Toast(kRoomPlayAlongFull);
        return;
    }
    // The free chair comes from the client's own view of the table, so it is a request and not a
    // reservation.
    SendSitDown(table->GetTableID(), chair, "");
}

void CRoomLayer::Give() {
    CPlazaData* data = CPlazaData::GetInstance();
    // The card would open blank for a player who has left, so that case gets a toast instead. The
    // gift itself is chosen on the card.
    if (!data || !data->SearchUserByUserID(m_selectedUser)) {
        Toast(kRoomGiveGone);
        return;
    }
    OpenPlayerCard(m_selectedUser);
}

void CRoomLayer::OpenPlayerCard(uint32_t userID) {
    if (CPropLayer* card = CPropLayer::create()) {
        card->SetUser(userID);
        // The card reads its door when a gift is tapped, so setting it after SetUser is early
        // enough.
        card->SetRoomDoor(m_roomDoor.get());
        addChild(card);
    }
}

void CRoomLayer::SendSitDown(int tableId, int chairId, const char* password) {
    if (!m_roomSocket) return;
    const std::vector<uint8_t> payload =
        BuildUserSitDown(static_cast<uint16_t>(tableId), static_cast<uint16_t>(chairId), password ? password : "");
    m_roomSocket->SendData(kMdmGrUser, 101, payload.data(), static_cast<uint16_t>(payload.size()));
}

void CRoomLayer::DetachChatWnd() {
    // Forgets the window without closing or removing it; that remains the caller's part.
    m_chatOpen = 0;
    m_chatWnd = nullptr;
}

void CRoomLayer::ShowMessageAndLeave(const std::string& text) {
    // The callback holds its own reference to the door and does not capture this, so it stays
    // valid even if the screen is destroyed while the box is open. The helper is looked up when
    // the button is pressed, since it may be gone by then.
    ge::RefPtr<RoomDoor> door = m_roomDoor;
    Overlays()->ShowMessageBox(this, text, kMessageBoxOneButton, [door](int buttonTag) {
        IRoomHelper* room = RoomBehind(door.get());
        if (buttonTag == 0 && room) room->LeaveRoom();
    });
}
