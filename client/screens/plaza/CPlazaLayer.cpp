// CPlazaLayer: building the screen, its buttons and the road from a game cell through the hot
// update to the room list. Main thread only.
#include "client/screens/plaza/CPlazaLayer.h"

#include <cstring>

#include "2d/labels/Label.h"
#include "2d/node/Scene.h"
#include "2d/sprites/Sprite.h"
#include "base/FileUtils.h"
#include "base/Log.h"
#include "client/base/CommonHelpers.h"
#include "client/base/IScreenOverlays.h"
#include "client/data/CPlazaData.h"
#include "client/data/CServerListData.h"
#include "client/screens/plaza/CActivityLayer.h"
#include "client/screens/plaza/CMailLayer.h"
#include "client/screens/room/CMatchRegisterLayer.h"
#include "client/screens/plaza/CRankLayer.h"
#include "client/screens/room/CRoomLayer.h"
#include "client/screens/room/CRoomListLayer.h"
#include "client/screens/plaza/CSetLayer.h"
#include "client/screens/plaza/CShareResultCallback.h"
#include "client/screens/plaza/CShopLayer.h"
#include "client/screens/plaza/CUserCenterLayer.h"
#include "client/settings/CAppSettings.h"
#include "client/settings/CProtocolSettings.h"
#include "client/ui/IAccountScreens.h"
#include "client/ui/LayerWidgetDispatch.h"
#include "client/ui/ScreenOverlays.h"
#include "client/ui/SpriteHelpers.h"
#include "client/ui/WidgetHelpers.h"
#include "client/web/WebApiPaths.h"
#include "client/ui/LobbyPalette.h"
#include "plugin/PluginManager.h"
#include "plugin/ProtocolShare.h"
#include "ui/UIButton.h"
#include "ui/UILayout.h"
#include "ui/UIListView.h"
#include "ui/UIScale9Sprite.h"

namespace {

// Runs the lobby: it builds the bars and the game list, opens other screens as children, and leads
// a tapped game to its room list. A tap stores the cell's index in m_selectedKind, and a task then
// either enters the room list at once or runs the update check first, whose result decides whether
// the room list opens. The game list and room list views share the screen and are swapped by
// visibility. User data comes from the shared CPlazaData. The pointer below lets other code reach
// the plaza, and is set by the constructor and cleared by the destructor.
CPlazaLayer* g_currentPlaza = nullptr;

constexpr const char* kUpdateGameTaskKey = "updategame";
constexpr const char* kFallbackGameIcon = "platform/imgs/plaza/icon.png";

// Our own UTF-8 texts.
constexpr const char* kPlazaNoGamesText = "游戏维护中，未能加载游戏列表，请稍后重试！";
constexpr const char* kPlazaMaintenanceFormat = "(%s)正在维护，请稍后重试！";
constexpr const char* kPlazaCheckingUpdateText = "正在检查更新，请稍后...";
constexpr const char* kPlazaNoGameManifestText = "未找到游戏更新必须文件，请尝试关闭大厅后再试！";
constexpr const char* kPlazaGoldFormat = "金币 %lld";

const ge::Color4B kTitleColor = kLobbyTitleBrown;
const ge::Color4B kNameColor = kLobbyNameGold;
const ge::Color4B kGoldColor = kLobbyCream;
const ge::Color4B kGameTextColor(233, 255, 110, 255);

// GB2312 text of the lobby as UTF-8, copied out of the converter's shared buffer.
std::string plazaText(const std::string& gb2312) { return GBK2UTF8(gb2312.c_str()); }

ge::Sprite* plazaSprite(ge::Node* parent, const char* name, const ge::Vec2& anchor, const ge::Vec2& at) {
    ge::Sprite* sprite = AddSprite(parent, name);
    if (!sprite) return nullptr;
    sprite->setAnchorPoint(anchor);
    sprite->setPosition(at);
    return sprite;
}

// A layout that only holds widgets: its touches go to them.
ge::ui::Layout* plazaHolder(ge::Node* parent, const ge::Size& size, const ge::Vec2& anchor, const ge::Vec2& at) {
    ge::ui::Layout* layout = AddLayout(parent, size);
    if (!layout) return nullptr;
    layout->setTouchEnabled(false);
    layout->setAnchorPoint(anchor);
    layout->setPosition(at);
    return layout;
}

// Makes a placed label without text; the caller sets the string. It returns null when the label
// could not be made.
ge::Label* plazaLabel(ge::Node* parent, const ge::Size& size, float fontSize, const ge::Vec2& anchor,
                      const ge::Vec2& at, const ge::Color4B& colour) {
    ge::Label* label = AddLabel(parent, size, true, fontSize);
    if (!label) return nullptr;
    label->setAnchorPoint(anchor);
    label->setPosition(at);
    label->setTextColor(colour);
    return label;
}

} // namespace

ge::Scene* CPlazaLayer::CreateScene() {
    ge::Scene* scene = ge::Scene::create();
    if (!scene) return nullptr;
    // If the plaza cannot be built, the scene is still returned, but empty.
    if (CPlazaLayer* layer = create()) scene->addChild(layer);
    return scene;
}

CPlazaLayer* CPlazaLayer::create() {
    auto* layer = new CPlazaLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    // A failed init still runs the destructor, which resets the user data and clears the current
    // pointer.
    delete layer;
    return nullptr;
}

CPlazaLayer* CPlazaLayer::GetCurrent() { return g_currentPlaza; }

// AddCommandButton uses a command id as an index into this vector without a range check, so an id
// given to it must not be above kBtnChestBox.
CPlazaLayer::CPlazaLayer() : m_buttons(kBtnChestBox + 1, nullptr) {
    // Set here and not in init, so GetCurrent already answers while the screen is being built.
    g_currentPlaza = this;
    // The room connection shows the room screen once its logon has gone through.
    m_roomSink.SetRoomScreenFactory([]() -> IRoomScreen* { return CRoomLayer::create(); });
    // A match room whose player has not signed up opens the registration dialog.
    m_roomSink.SetMatchRegisterFactory([](ge::Node* owner, CRoomSocketSink* sink, uint16_t kindID, uint16_t serverID,
                                          const std::string& startTime) {
        CMatchRegisterLayer* dialog = owner ? CMatchRegisterLayer::create() : nullptr;
        if (!dialog) return;
        dialog->SetRoomSink(sink);
        owner->addChild(dialog);
        dialog->SetMatch(kindID, serverID, startTime);
    });
}

CPlazaLayer::~CPlazaLayer() {
    // Comes first, because the share listener holds this plaza as its owner and must not outlive
    // it.
    ReleaseSharePlugin();
    if (CPlazaData* data = CPlazaData::GetInstance()) data->ResetUserData();
    // The screens that reach the plaza through this pointer live inside it; a plaza built
    // after this one keeps its own.
    if (g_currentPlaza == this) g_currentPlaza = nullptr;
}

void CPlazaLayer::SetOverlays(IScreenOverlays* overlays) {
    m_overlays = overlays;
    // The listener has an owner only after InitSharePlugin has finished with a plugin. Before that
    // nothing needs passing on, as InitSharePlugin hands over m_overlays itself.
    if (m_shareListener && m_shareListener->GetOwner()) m_shareListener->SetOwner(this, overlays);
}

// The default is looked up at the time of use, so setting null overlays goes back to whatever
// default is then in force.
IScreenOverlays* CPlazaLayer::Overlays() const { return m_overlays ? m_overlays : IScreenOverlays::GetDefault(); }

bool CPlazaLayer::init() {
    if (!CBaseLayer::init()) return false;
    CAppSettings* settings = CAppSettings::GetInstance();
    float w = 0, h = 0;
    settings->GetVisibleSize(w, h);
    m_background = AddImageLayout(this, "bg1.png", 1);
    // The bars and the game list are all placed on the background, so without it the whole screen
    // fails and create returns null.
    if (!m_background) return false;
    m_background->setTouchEnabled(false);
    m_background->setPosition(ge::Vec2(settings->GetPosX(w / 2, 0), settings->GetPosY(h / 2, 0)));
    BuildTopBar(w);
    BuildGameList(w, h);
    BuildBottomBar(w);

    CPlazaData* data = CPlazaData::GetInstance();
    // Missing user data counts as not signed in today, which shows the closed chest and opens the
    // reward screen.
    const bool signedToday = data && data->GetOwnUser().signedIn != 0;
    // Must follow BuildBottomBar, which creates both chest buttons hidden.
    SetChestBoxOpened(signedToday ? 1 : 0);
    if (!signedToday) IAccountScreens::LoginReward(this, this);
    // The plugin is loaded by a task, not during building; until it has run, Share returns false.
    ScheduleLayerTask(kTaskInitSharePlugin, "initshareplugin", 0, 0, 0);
    return true;
}

ge::ui::Button* CPlazaLayer::AddCommandButton(ge::Node* parent, const char* normal, const char* pressed,
                                              const ge::Vec2& at, emBtnCommand id) {
    ge::ui::Button *button = AddBoundButton(this, parent, normal, pressed, ge::Vec2(0.5f, 0.5f), at, id);
    // Only the first button of an id is recorded. Both chest buttons use kBtnChestBox, so
    // GetButton gives the closed one, and the opened one is reached through m_openedChest.
    if (button && !m_buttons[id]) m_buttons[id] = button;
    return button;
}

ge::ui::Button* CPlazaLayer::GetButton(emBtnCommand id) const {
    // Returns null for an id outside the vector as well as for one whose button was never made.
    return id >= 0 && id < static_cast<int>(m_buttons.size()) ? m_buttons[id] : nullptr;
}

void CPlazaLayer::BuildTopBar(float w) {
    CAppSettings* settings = CAppSettings::GetInstance();
    float visibleW = 0, visibleH = 0;
    settings->GetVisibleSize(visibleW, visibleH);
    ge::ui::Layout* bar = plazaHolder(m_background, ge::Size(w, 68), ge::Vec2(0, 1),
                                      ge::Vec2(settings->GetPosX(0, 0), settings->GetPosY(visibleH, 0)));
    plazaSprite(bar, "top_bg1.png", ge::Vec2(0.5f, 1), ge::Vec2(w / 2, 68));
    // The box is 85 high but hangs from the top of a bar 68 high, so it reaches 17 below the bar.
    ge::ui::Layout* leftBox = plazaHolder(bar, ge::Size(93, 85), ge::Vec2(0, 1), ge::Vec2(0, 68));
    plazaSprite(leftBox, "top_left1.png", ge::Vec2(0.5f, 0.5f), ge::Vec2(46.5f, 42.5f));
    m_backButton = AddCommandButton(leftBox, "btn_back1_nor.png", "btn_back1_press.png", ge::Vec2(46.5f, 42.5f), kBtnBack);
    // Hidden because the screen starts with the game list; ShowRoomListView shows it together with
    // the title label.
    if (m_backButton) m_backButton->setVisible(false);
    plazaSprite(bar, "top_center1.png", ge::Vec2(0.5f, 1), ge::Vec2(w / 2, 68));
    m_titlePicture = plazaSprite(bar, "title_tovrenal.png", ge::Vec2(0.5f, 0.5f), ge::Vec2(w / 2, 34));
    m_titleLabel = plazaLabel(bar, ge::Size(301, 30), 30, ge::Vec2(0.5f, 1), ge::Vec2(w / 2, 47), kTitleColor);
    if (m_titleLabel) {
        m_titleLabel->setHorizontalAlignment(ge::TextHAlignment::CENTER);
        m_titleLabel->setVisible(false);
    }
    // Over the left box: it takes the box's touches while it is shown.
    m_faceFrame = AddLayout(bar, ge::Size(93, 85));
    m_faceFrame->setAnchorPoint(ge::Vec2(0, 1));
    m_faceFrame->setPosition(ge::Vec2(0, 68));
    m_faceFrame->addTouchEventListener(
        [this](ge::Ref* sender, ge::ui::Widget::TouchEventType type) { OnWidgetTouchB(sender, type, kLayoutFace); });
    m_userInfoArea = AddLayout(bar, ge::Size(149, 52));
    m_userInfoArea->setAnchorPoint(ge::Vec2(0, 1));
    m_userInfoArea->setPosition(ge::Vec2(112, 63));
    m_userInfoArea->addTouchEventListener(
        [this](ge::Ref* sender, ge::ui::Widget::TouchEventType type) { OnWidgetTouchB(sender, type, kLayoutUserInfo); });
    if (ge::ui::Scale9Sprite* plate = AddScale9Sprite(bar, ge::Rect(20, 18, 2, 2), "labelbg1.png")) {
        plate->setContentSize(ge::Size(149, 29));
        plate->setPosition(ge::Vec2(112, 63));
    }
    m_nameLabel = plazaLabel(bar, ge::Size(112, 20), 20, ge::Vec2(0, 1), ge::Vec2(141, 59), kNameColor);
    if (m_nameLabel) {
        std::string name;
        if (CPlazaData* data = CPlazaData::GetInstance()) {
            const tagOwnUserData& user = data->GetOwnUser();
            // The account name is a fixed array that may fill up without a terminator, so its
            // length is bounded by the array size. It is converted before the cut, so that
            // kNameChars counts characters of UTF-8 text.
            SubStringByChars(name, kNameChars, plazaText(std::string(user.accounts, strnlen(user.accounts, sizeof user.accounts))).c_str());
        }
        m_nameLabel->setString(name);
    }
    // Stays empty until update writes the gold into it.
    m_goldLabel = plazaLabel(bar, ge::Size::ZERO, 18, ge::Vec2(0, 1), ge::Vec2(113, 31), kGoldColor);
    // Only the holder is made here; onEnter puts the member icon into it.
    m_memberFrame = plazaHolder(bar, ge::Size(38, 38), ge::Vec2(0.5f, 0.5f), ge::Vec2(116, 49));
    // The three buttons are measured from the right edge: with a width of 1136 their centres lie
    // at 906, 1000 and 1094.
    AddCommandButton(bar, "btn_share_nor.png", "btn_share_press.png", ge::Vec2(w - 230, 37), kBtnShare);
    AddCommandButton(bar, "btn_mail_nor.png", "btn_mail_press.png", ge::Vec2(w - 136, 37), kBtnMail);
    AddCommandButton(bar, "btn_set_nor.png", "btn_set_press.png", ge::Vec2(w - 42, 37), kBtnSettings);
}

void CPlazaLayer::BuildGameList(float w, float h) {
    CAppSettings* settings = CAppSettings::GetInstance();
    m_gameList = AddListView(m_background, ge::Size(896, 310));
    m_gameList->setPosition(ge::Vec2(settings->GetPosX(w / 2, 0), settings->GetPosY(h / 2 - 13, 0)));
    m_gameList->setItemsMargin(32);

    m_kinds.clear();
    if (CServerListData* list = CServerListData::GetInstance()) list->GetVisibleKinds(m_kinds);
    // The message does not stop the building: the loop adds no cells, and the rest of the lobby
    // stays usable.
    if (m_kinds.empty()) Overlays()->ShowMessageBox(this, kPlazaNoGamesText, kMessageBoxOneButton, nullptr);
    for (size_t i = 0; i < m_kinds.size(); ++i) {
        ge::ui::Layout* cell = CreateLayout(ge::Size(200, 310));
        if (!cell) continue;
        // The tag is the index into m_kinds that OnWidgetClickC reads back as the selection.
        cell->setTag(static_cast<int>(i));
        cell->addTouchEventListener(
            [this](ge::Ref* sender, ge::ui::Widget::TouchEventType type) { OnWidgetTouchC(sender, type, kListItemGame); });
        BuildGameItem(cell, static_cast<int>(i));
        m_gameList->pushBackCustomItem(cell);
    }
}

void CPlazaLayer::BuildBottomBar(float w) {
    CAppSettings* settings = CAppSettings::GetInstance();
    ge::ui::Layout* bar = plazaHolder(m_background, ge::Size(w, 63), ge::Vec2(0, 0),
                                      ge::Vec2(settings->GetPosX(0, 0), settings->GetPosY(0, 0)));
    if (ge::ui::Scale9Sprite* picture = AddScale9Sprite(bar, ge::Rect(0, 0, 12, 63), "bottom1.png")) {
        picture->setContentSize(ge::Size(w, 63));
        picture->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
        picture->setPosition(ge::Vec2(w / 2, 31.5f));
    }
    // The bar is 63 high, so these centres at 68 lie 5 above its top edge and the icons stand out
    // over it.
    AddCommandButton(bar, "icon_store_nor.png", "icon_store_press.png", ge::Vec2(85, 68), kBtnShop);
    AddCommandButton(bar, "icon_activity_nor.png", "icon_activity_press.png", ge::Vec2(222, 68), kBtnActivity);
    AddCommandButton(bar, "icon_rank_nor.png", "icon_rank_press.png", ge::Vec2(355, 68), kBtnRank);
    // The two chests lie on the same spot and both start hidden; SetChestBoxOpened shows one of
    // them.
    m_closedChest = AddCommandButton(bar, "btn_chestbox_nor.png", "", ge::Vec2(w - 64, 58), kBtnChestBox);
    m_openedChest = AddCommandButton(bar, "btn_chestbox_press.png", "", ge::Vec2(w - 64, 58), kBtnChestBox);
    if (m_closedChest) m_closedChest->setVisible(false);
    if (m_openedChest) m_openedChest->setVisible(false);
}

bool CPlazaLayer::HasGameIcon(const std::string& folder) const {
    // An empty folder is a kind whose folder was refused: never joined into a path.
    return !folder.empty() && ge::FileUtils::getInstance()->isFileExist("game/" + folder + "/icon.png");
}

// Only adds children and never clears the cell, so a caller that redraws a cell must empty it
// first, as OnGameUpdateResult does.
void CPlazaLayer::BuildGameItem(ge::ui::Layout* cell, int index) {
    if (!cell || index < 0 || index >= static_cast<int>(m_kinds.size())) return;
    CGameKindItem* kind = m_kinds[static_cast<size_t>(index)];
    CServerListData* list = CServerListData::GetInstance();
    CGameTypeItem* type = list ? list->SearchGameType(kind->GetTypeID()) : nullptr;
    if (!type) return;   // an empty cell that can still be tapped
    const std::string folder = kind->GetScriptDir();
    const bool ownIcon = HasGameIcon(folder);
    // A folder named abc gives game/abc/icon.png if that file exists; otherwise the shared picture
    // is used.
    const std::string icon = ownIcon ? "game/" + folder + "/icon.png" : kFallbackGameIcon;
    plazaSprite(cell, icon.c_str(), ge::Vec2(0.5f, 0.5f), ge::Vec2(100, 155));
    ge::ui::Layout* badge = plazaHolder(cell, ge::Size(106, 42), ge::Vec2(0.5f, 0.5f), ge::Vec2(145, 275));
    plazaSprite(badge, "gametypebg.png", ge::Vec2(1, 1), ge::Vec2(106, 42));
    if (ge::Label* typeName = plazaLabel(badge, ge::Size(80, 18), 18, ge::Vec2(0, 1), ge::Vec2(13, 33), kGameTextColor)) {
        typeName->setHorizontalAlignment(ge::TextHAlignment::CENTER);
        typeName->setString(plazaText(type->GetTypeName()));
    }
    // The shared picture does not tell the games apart, so the game's name is written over it.
    if (!ownIcon) {
        if (ge::Label* name = plazaLabel(cell, ge::Size(156, 44), 20, ge::Vec2(0, 1), ge::Vec2(21, 136), kGameTextColor)) {
            name->setAlignment(ge::TextHAlignment::CENTER, ge::TextVAlignment::CENTER);
            name->setString(plazaText(kind->GetKindName()));
        }
    }
}

// Runs each time the plaza enters the running scene, not just once, so the face and the member
// icon are drawn anew from the current user data.
void CPlazaLayer::onEnter() {
    CBaseLayer::onEnter();
    CPlazaData* data = CPlazaData::GetInstance();
    if (data) data->SetPlazaStatus(1);
    RefreshFace();
    if (m_memberFrame) {
        // Emptied first, or icons would pile up with each return to the plaza.
        m_memberFrame->removeAllChildren();
        if (ge::Sprite* diamond = CreateMemberIcon32(m_memberFrame, data ? data->GetOwnUser().memberOrder : 0)) {
            diamond->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
            diamond->setPosition(ge::Vec2(19, 19));
        }
    }
    CAppSettings* settings = CAppSettings::GetInstance();
    // The room music is stopped before the lobby's starts, for a player who comes back from a
    // room.
    settings->StopRoomMusic();
    settings->PlayPlazaMusic();
}

void CPlazaLayer::onExit() {
    CAppSettings::GetInstance()->StopPlazaMusic();
    CBaseLayer::onExit();
}

void CPlazaLayer::update(float) {
    CPlazaData* data = CPlazaData::GetInstance();
    if (!m_goldLabel || !data) return;
    // Written again on each update, so a changed amount appears without any notice to this screen.
    // The cast matches the %lld of the format; 1500 gold gives 金币 1500.
    m_goldLabel->setString(ge::formatString(kPlazaGoldFormat, static_cast<long long>(data->GetOwnUser().gold)));
}

void CPlazaLayer::RefreshFace() {
    if (!m_faceFrame) return;
    m_faceFrame->removeAllChildren();
    CPlazaData* data = CPlazaData::GetInstance();
    // Without user data the first face of the sheet is used.
    const int face = data ? FaceSheetIndex(data->GetOwnUser().faceID) : 0;
    if (ge::Sprite* sprite = CreateFaceSprite79(face)) {
        sprite->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
        sprite->setPosition(ge::Vec2(46.5f, 42.5f));
        m_faceFrame->addChild(sprite);
    }
}

void CPlazaLayer::SetChestBoxOpened(int opened) {
    // Any other value is ignored and leaves the chests as they are.
    if (opened != 0 && opened != 1) return;
    if (m_closedChest) m_closedChest->setVisible(opened == 0);
    if (m_openedChest) m_openedChest->setVisible(opened == 1);
}

void CPlazaLayer::OnWidgetClickA(ge::Ref*, int id) {
    switch (id) {
    case kBtnSettings:
        if (CSetLayer* screen = CSetLayer::create()) addChild(screen);
        break;
    case kBtnMail:
        if (CMailLayer* screen = CMailLayer::create()) addChild(screen);
        break;
    case kBtnBack:
        // Brings the game list back even if no room list exists.
        ShowRoomListView(false);
        if (m_roomList) {
            m_roomList->removeFromParent();
            m_roomList = nullptr;   // gone with its parent's reference
        }
        break;
    case kBtnActivity:
        if (CActivityLayer* screen = CActivityLayer::create()) addChild(screen);
        break;
    case kBtnRank:
        if (CRankLayer* screen = CRankLayer::create()) {
            screen->OpenGoldRank();
            addChild(screen);
        }
        break;
    case kBtnShop:
        if (CShopLayer* screen = CShopLayer::create()) {
            // The shop gets its plaza before a tab is opened, here and in OnWidgetClickB, so the
            // tab can already rely on it.
            screen->SetPlaza(this);
            addChild(screen);
            screen->OpenGoldTab();
        }
        break;
    // Both chest pictures carry this id, so a tap on the opened chest also leads to the reward
    // screen.
    case kBtnChestBox:
        IAccountScreens::LoginReward(this, this);
        break;
    case kBtnShare: Share(); break;
    default: break;
    }
}

void CPlazaLayer::OnWidgetClickB(ge::Ref*, int id) {
    if (id == kLayoutUserInfo) {
        if (CShopLayer* screen = CShopLayer::create()) {
            screen->SetPlaza(this);
            screen->OpenMemberTab();
            addChild(screen);
        }
    } else if (id == kLayoutFace) {
        if (CUserCenterLayer* screen = CUserCenterLayer::create()) {
            screen->SetPlaza(this);
            screen->OpenInfoTab();
            addChild(screen);
        }
    }
}

// Null when nothing is selected (-1) or the index is out of range; callers check for it before
// they go on.
CGameKindItem* CPlazaLayer::SelectedKind() const {
    return m_selectedKind >= 0 && m_selectedKind < static_cast<int>(m_kinds.size())
               ? m_kinds[static_cast<size_t>(m_selectedKind)]
               : nullptr;
}

void CPlazaLayer::OnWidgetClickC(ge::Ref* sender, int id) {
    auto* cell = dynamic_cast<ge::Node*>(sender);
    if (id != kListItemGame || !cell) return;
    // Kept in a member because the task and the update result, which run later, need the same
    // choice.
    m_selectedKind = cell->getTag();
    CGameKindItem* kind = SelectedKind();
    if (!kind) return;
    CServerListData* list = CServerListData::GetInstance();
    const size_t rooms = list ? list->GetServerCountOfKind(kind->GetKindID()) : 0;
    // A kind without rooms cannot be entered, and one with an empty folder name has no path to
    // update, so both are reported as under maintenance and the road ends here.
    if (rooms == 0 || kind->GetScriptDir().empty()) {
        const std::string text = ge::formatString(kPlazaMaintenanceFormat, plazaText(kind->GetKindName()).c_str());
        Overlays()->ShowMessageBox(this, text, kMessageBoxOneButton, nullptr);
        return;
    }
    ScheduleLayerTask(kTaskUpdateGame, kUpdateGameTaskKey, 0, 0, 0);
}

void CPlazaLayer::OnLayerTask(int taskId, float) {
    if (taskId == kTaskInitSharePlugin) {
        // The result is kept because Share refuses to work until this has succeeded.
        m_shareReady = InitSharePlugin();
        return;
    }
    if (taskId != kTaskUpdateGame) return;
    CGameKindItem* kind = SelectedKind();
    if (!kind) return;
    CAppSettings* settings = CAppSettings::GetInstance();
    // With the update check turned off, the room list opens directly and no folder is touched.
    if (!settings->ShouldCheckHotUpdate()) {
        EnterRoomList();
        return;
    }
    // The folder passed the game list's name rule, so it cannot leave the update tree.
    const std::string storage = settings->GetUpdateDir() + "/src/game/" + kind->GetScriptDir();
    ShowAssetsManagerLayer(
        this, kPlazaCheckingUpdateText, storage,
        [this](ge::Ref* sender, int code, void* text) { OnGameUpdateResult(sender, code, text); }, 1);
}

void CPlazaLayer::OnGameUpdateResult(ge::Ref*, int code, void* text) {
    // A game that was already current and one just updated go the same way on; other codes end in
    // a message, with the lobby still showing the game list.
    if (code == CAssetsManagerLayer::kResultUpToDate || code == CAssetsManagerLayer::kResultUpdated) {
        // A game downloaded just now shows its own icon from here on.
        if (m_selectedKind != -1 && m_gameList) {
            if (auto* cell = dynamic_cast<ge::ui::Layout*>(m_gameList->getItem(m_selectedKind))) {
                // Only the contents are replaced: the cell keeps its tag and touch listener, so it
                // can be tapped as before.
                cell->removeAllChildren();
                BuildGameItem(cell, m_selectedKind);
            }
        }
        EnterRoomList();
        return;
    }
    if (code == CAssetsManagerLayer::kResultNoLocalManifest) {
        Overlays()->ShowMessageBox(this, kPlazaNoGameManifestText, kMessageBoxOneButton, nullptr);
        return;
    }
    // The dialog's own UTF-8 text, shown as it is: run through the GB2312 converter, a text
    // that happens to be valid GB2312 would come out garbled.
    Overlays()->ShowMessageBox(this, text ? static_cast<const char*>(text) : "", kMessageBoxOneButton, nullptr);
}

void CPlazaLayer::EnterRoomList() {
    CGameKindItem* kind = SelectedKind();
    if (!kind || !m_background) return;
    m_roomList = CRoomListLayer::create();
    if (!m_roomList) return;
    m_roomList->LoadRoomList(kind->GetKindID());
    m_roomList->SetRoomSink(&m_roomSink);
    // From here the background owns the room list. m_roomList is a plain pointer, which is why the
    // back button sets it to null after removing the list.
    m_background->addChild(m_roomList);
    std::string title;
    SubStringByChars(title, kTitleChars, plazaText(kind->GetKindName()).c_str());
    // The dots are added whether or not the name was cut.
    if (m_titleLabel) m_titleLabel->setString(title + "...");
    ShowRoomListView(true);
}

// Switches between the two views by visibility, so the game list keeps its cells and scroll
// position. The face frame and the back button share the left corner and are never shown together.
// The room list itself is added and removed by the callers.
void CPlazaLayer::ShowRoomListView(bool roomList) {
    if (m_faceFrame) m_faceFrame->setVisible(!roomList);
    if (m_gameList) m_gameList->setVisible(!roomList);
    if (m_titlePicture) m_titlePicture->setVisible(!roomList);
    if (m_titleLabel) m_titleLabel->setVisible(roomList);
    if (m_backButton) m_backButton->setVisible(roomList);
}

// [SECTION] Share invitation

bool CPlazaLayer::InitSharePlugin() {
    // The cast gives null both for a plugin that was not loaded and for one of another type.
    m_sharePlugin = dynamic_cast<ge::plugin::ProtocolShare*>(
        ge::plugin::PluginManager::getInstance()->loadPlugin(kSharePluginName));
    // Made before the plugin is checked, because ReleaseSharePlugin takes the listener as the sign
    // that a load was tried and must be undone.
    m_shareListener = std::make_unique<CShareResultCallback>();
    if (!m_sharePlugin) return false;
    // The keys are settings of the build; the map is never logged.
    const CProtocolSettings& protocol = CProtocolSettings::GetInstance();
    ge::plugin::TShareDeveloperInfo info{{"winxinappid", protocol.GetWeChatAppID()},
                                         {"winxinsecret", protocol.GetWeChatSecret()}};
    m_sharePlugin->setDebugMode(CAppSettings::GetInstance()->IsDebugMode());
    m_sharePlugin->configDeveloperInfo(info);
    m_sharePlugin->setResultListener(m_shareListener.get());
    // Done last, so an owner on the listener means the plugin is set up; SetOverlays relies on
    // that.
    m_shareListener->SetOwner(this, m_overlays);
    return true;
}

bool CPlazaLayer::Share() {
    // False until the start task has run, and for good if the plugin could not be loaded.
    if (!m_shareReady || !m_sharePlugin) return false;
    const std::string target =
        MakeWebServiceUrl(ge::formatString(kWebPageUserRegister, static_cast<unsigned>(CPlazaData::GetInstance()->GetOwnUser().userID)));
    // Own UTF-8 texts and the web service's share text go as they are: no conversion, no format.
    const std::string text = CAppSettings::GetInstance()->GetShareText();
    // The general content has the link appended to the text, while content_weixin holds the text
    // alone; the link is also given separately as target.
    ge::plugin::TShareInfo info{{"target", target},
                                {"content", text + target},
                                {"image", MakeWebServiceUrl(ge::formatString(kWebPageSpreadImage, GetWebsiteID()))},
                                {"title", kShareTitle},
                                {"content_weixin", text}};
    m_sharePlugin->share(info);
    return true;
}

// Takes the listener off the plugin first, so the plugin is not left pointing at an object about
// to be destroyed. The plugin is unloaded next, and the listener is freed last. Both pointers end
// up null, so a second call does nothing.
void CPlazaLayer::ReleaseSharePlugin() {
    if (m_sharePlugin) m_sharePlugin->setResultListener(nullptr);
    if (m_shareListener) ge::plugin::PluginManager::getInstance()->unloadPlugin(kSharePluginName);
    m_sharePlugin = nullptr;
    m_shareListener.reset();
}
