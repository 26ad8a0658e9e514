// CUserCenterLayer: the frame and its tabs, the profile page with the face picker and the two
// radio groups, and saving the profile over the screen's own lobby connection. Main thread only.
#include "client/screens/plaza/CUserCenterLayer.h"

#include "base/Director.h"
#include "base/Event.h"
#include "base/Log.h"
#include "client/base/IScreenOverlays.h"
#include "client/data/LobbyMessages.h"
#include "client/screens/plaza/CUserCenterLayerParts.h"
#include "client/settings/CAppSettings.h"
#include "client/ui/CButtonBar.h"
#include "client/ui/IAccountScreens.h"
#include "client/ui/IPlazaNavigation.h"
#include "client/ui/LayerWidgetDispatch.h"
#include "ui/UIButton.h"
#include "ui/UIListView.h"

using namespace usercenter;

namespace {

// Our own UTF-8 texts.
constexpr const char* kTextModifying = "正在修改用户信息......";
constexpr const char* kTextModified = "个人信息修改成功！";
constexpr const char* kLevelFormat = "LV.%d";
constexpr const char* kGameIDFormat = "ID:%d";

// The size matches the % 40 in GetLevelTitle. With fewer texts than 40 the remaining entries would
// be null pointers.
constexpr const char* kLevelTitles[40] = {
    "童生一", "童生二", "童生三", "儒生一", "儒生二", "秀才一", "秀才二", "秀才三", "秀才四", "贡生一",
    "贡生二", "贡生三", "监生一", "监生二", "监生三", "举人",   "文魁",   "亚魁",   "经魁",   "亚元",
    "解元",   "进士",   "探花",   "榜眼",   "状元",   "学士",   "少府",   "知府",   "翰林",   "寺卿",
    "侍郎",   "尚书",   "御史",   "丞相",   "男爵",   "子爵",   "伯爵",   "侯爵",   "公爵",   "亲王",
};
// Indexed by member order, with 0 the ordinary user. The size matches the % 5 in GetMemberName.
constexpr const char* kMemberNames[5] = {"用户", "红钻用户", "蓝钻用户", "黄钻用户", "紫钻用户"};

constexpr float kTopBandHeight = 162;
const ge::Size kFaceItemSize(173, 173);

} // namespace

// Levels start at 1, so level 1 reads entry 0 and level 40 entry 39. Level 41 wraps round to entry
// 0, and level 0, which is also used when there is no user, gets the first title instead of
// underflowing.
const char* CUserCenterLayer::GetLevelTitle(uint32_t level) { return kLevelTitles[level >= 1 ? (level - 1) % 40 : 0]; }

// Orders past the table wrap: 6 gives entry 1. The member icon of the profile page folds its order
// in the same way.
const char* CUserCenterLayer::GetMemberName(uint32_t order) { return kMemberNames[order % 5]; }

// Null when init fails. The layer is deleted directly in that case because it has not yet been
// given to the autorelease pool.
CUserCenterLayer* CUserCenterLayer::create() {
    auto* layer = new CUserCenterLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

CUserCenterLayer::CUserCenterLayer() = default;

// The callbacks handed to m_request capture this, so a request still running is cancelled before
// the layer is gone.
CUserCenterLayer::~CUserCenterLayer() { m_request.Cancel(); }

// An overlay object set from outside wins over the default one. Code here should go through this
// method rather than call the default directly, or a test's double would be bypassed.
IScreenOverlays* CUserCenterLayer::Overlays() const { return m_overlays ? m_overlays : IScreenOverlays::GetDefault(); }

// Builds the frame, the three tabs and their pages, and fills the profile and member pages. The
// spread page is just an empty holder at this point, and no tab is selected yet.
bool CUserCenterLayer::init() {
    if (!CBaseLayer::init()) return false;
    CAppSettings* settings = CAppSettings::GetInstance();
    float w = 0, h = 0;
    settings->GetVisibleSize(w, h);
    if (ge::ui::Layout* background = AddImageLayout(this, "bg1.png", 1)) {
        background->setPosition(ge::Vec2(settings->GetPosX(w / 2, 0), settings->GetPosY(h / 2, 0)));
    }

    ge::ui::Layout* band =
        PlaceHolder(this, ge::Size(w, kTopBandHeight), ge::Vec2(0, 1), ge::Vec2(settings->GetPosX(0, 0), settings->GetPosY(h, 0)));
    PlaceSprite(band, "top_bg1.png", ge::Vec2(0.5f, 1), ge::Vec2(w / 2, kTopBandHeight));
    ge::ui::Layout* backArea = PlaceHolder(band, ge::Size(93, 85), ge::Vec2(0, 1), ge::Vec2(0, kTopBandHeight));
    PlaceSprite(backArea, "top_left1.png", ge::Vec2(0.5f, 0.5f), ge::Vec2(46.5f, 42.5f));
    m_backButton = AddBoundButton(this, backArea, "btn_back1_nor.png", "btn_back1_press.png", ge::Vec2(0.5f, 0.5f),
                                  ge::Vec2(46.5f, 42.5f), kBtnBack);
    // The x values are distances from the right edge, 157 apart (400, 243, 86), so the tabs keep
    // to the right side whatever the visible width is.
    const struct {
        const char* normal;
        const char* pressed;
        float fromRight;
        int id;
    } tabs[] = {{"usercenter/btn_info_nor.png", "usercenter/btn_info_press.png", 400, kBtnInfoTab},
                {"usercenter/btn_vip_nor.png", "usercenter/btn_vip_press.png", 243, kBtnVipTab},
                {"usercenter/btn_spread_nor.png", "usercenter/btn_spread_press.png", 86, kBtnSpreadTab}};
    for (const auto& tab : tabs) {
        // Tab buttons are pushed in the order of the pages below, because SelectTab compares one
        // index with both lists.
        m_tabButtons.push_back(AddBoundButton(this, band, tab.normal, tab.pressed, ge::Vec2(0.5f, 0.5f),
                                              ge::Vec2(w - tab.fromRight, 131), tab.id));
    }

    // Each page is centred across and lowered by belowCentre. In a visible height of 640 the first
    // page's centre would be asked for at 320 - 12 = 308.
    const struct {
        ge::Size size;
        float belowCentre;
    } pages[] = {{ge::Size(960, 410), 12}, {ge::Size(928, 482), 36}, {ge::Size(928, 520), 44}};
    for (const auto& page : pages) {
        m_pages.push_back(PlaceHolder(this, page.size, ge::Vec2(0.5f, 0.5f),
                                      ge::Vec2(settings->GetPosX(w / 2, 0), settings->GetPosY(h / 2 - page.belowCentre, 0))));
    }
    // The list is indexed by the tab constants, so a page that failed to build keeps its place as
    // null and is skipped here.
    if (m_pages[kTabInfo]) InitInfoPage(m_pages[kTabInfo]);
    if (m_pages[kTabVip]) InitVipPage(m_pages[kTabVip]);
    return true;
}

// Shows the page and lights the tab of the index, and does the reverse for the others. An index
// that fits no tab hides every page. It loads nothing: the spread data is requested by the tab's
// click.
void CUserCenterLayer::SelectTab(int index) {
    for (size_t i = 0; i < m_tabButtons.size(); ++i) {
        if (m_tabButtons[i]) {
            m_tabButtons[i]->setBrightStyle(static_cast<int>(i) == index ? ge::ui::Widget::BrightStyle::HIGHLIGHT
                                                                         : ge::ui::Widget::BrightStyle::NORMAL);
        }
    }
    for (size_t i = 0; i < m_pages.size(); ++i) {
        if (m_pages[i]) m_pages[i]->setVisible(static_cast<int>(i) == index);
    }
}

// [SECTION] Profile page

void CUserCenterLayer::InitInfoPage(ge::ui::Layout* page) {
    // Without a user record the page is still built, with zeros and an empty name.
    const tagOwnUserData* user = OwnUser();
    const uint16_t face = user ? static_cast<uint16_t>(FaceSheetIndex(user->faceID)) : 0;
    // m_gender, m_faceID and m_giftPasswordFlag are the edited copy. Taps change these three, and
    // the user record follows only after the lobby has accepted them.
    m_gender = user ? user->gender : 0;
    // The record keeps the gift-password flag (logon byte 25) as its profile choice.
    m_giftPasswordFlag = user ? user->profileChoice : 0;

    m_headFrame = AddLayout(page, ge::Size(320, 320));
    m_headFrame->setPosition(ge::Vec2(222, 235));
    m_headFrame->addTouchEventListener(
        [this](ge::Ref* sender, ge::ui::Widget::TouchEventType type) { OnWidgetTouchB(sender, type, kLayoutHead); });
    // Has to come after m_headFrame is made, since SetFaceID draws the face into that frame and
    // otherwise just stores the number.
    SetFaceID(face);
    if (ge::ui::Layout* badge = AddLayout(m_headFrame, ge::Size(108, 26))) {
        // SetFaceID adds a new sprite to the same frame at order 0 on each change. Order 1 keeps
        // the badge above it.
        badge->setLocalZOrder(1);
        badge->setAnchorPoint(ge::Vec2(1, 0));
        badge->setPosition(ge::Vec2(275, 0));
        PlaceSprite(badge, "usercenter/modify_head.png", ge::Vec2(0.5f, 0.5f), ge::Vec2(54, 13));
        // The badge reports the same id as the head, so a tap on either opens the picker.
        badge->addTouchEventListener(
            [this](ge::Ref* sender, ge::ui::Widget::TouchEventType type) { OnWidgetTouchB(sender, type, kLayoutHead); });
    }

    ge::ui::Layout* info = PlaceHolder(page, ge::Size(450, 298), ge::Vec2(1, 1), ge::Vec2(893, 410));
    PlaceSprite(info, "usercenter/userinfobg.png", ge::Vec2(0.5f, 0.5f), ge::Vec2(225, 149));
    // The nickname is a fixed-size field of the record, so its size goes along as the limit for
    // reading it.
    const std::string nickname = user ? LobbyText(FieldText(user->nickname, sizeof user->nickname)) : std::string();
    PlaceLabel(info, ge::Size::ZERO, 26, ge::Vec2(0, 1), ge::Vec2(89, 298), kLightText, nickname);
    // Both groups light the button for the current value when they are built, so m_gender and
    // m_giftPasswordFlag must be set before this.
    InitGenderGroup(PlaceHolder(info, ge::Size(450, 91), ge::Vec2(0.5f, 1), ge::Vec2(225, 261)));
    InitGiftPasswordGroup(PlaceHolder(info, ge::Size(450, 91), ge::Vec2(0.5f, 1), ge::Vec2(225, 177)));
    const uint32_t level = user ? user->GetLevel() : 0;
    m_levelLabel = PlaceLabel(info, ge::Size::ZERO, 26, ge::Vec2(0, 1), ge::Vec2(89, 80), kLightText,
                              ge::formatString(kLevelFormat, static_cast<int>(level)));
    m_titleLabel = PlaceLabel(info, ge::Size::ZERO, 26, ge::Vec2(0, 1), ge::Vec2(89, 25), kLightText, GetLevelTitle(level));

    ge::ui::Layout* card = PlaceHolder(page, ge::Size(337, 50), ge::Vec2(0, 1), ge::Vec2(0, 63));
    PlaceScale9(card, "labelbg2.png", ge::Rect(4, 4, 2, 2), ge::Size(337, 50), ge::Vec2(0, 0), ge::Vec2(0, 0));
    PlaceLabel(card, ge::Size::ZERO, 28, ge::Vec2(0, 0.5f), ge::Vec2(153, 25), kLightText,
               ge::formatString(kGameIDFormat, static_cast<int>(user ? user->gameID : 0)));
    // The assignment inside the condition is meant: the icon is placed only when one was created.
    if ((m_memberIcon = CreateMemberIcon72(card, user ? user->memberOrder % 5 : 0))) {
        m_memberIcon->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
        m_memberIcon->setPosition(ge::Vec2(87, 40));
    }
    m_bindMobileButton = AddBoundButton(this, page, "usercenter/btn_bang_nor.png", "usercenter/btn_bang_press.png",
                                        ge::Vec2(0.5f, 0.5f), ge::Vec2(557, 40), kBtnBangMobile);
    m_bankPasswordButton =
        AddBoundButton(this, page, "usercenter/btn_modifyinsure_nor.png", "usercenter/btn_modifyinsure_press.png",
                       ge::Vec2(0.5f, 0.5f), ge::Vec2(779, 40), kBtnInsurePwd);

    // The face picker, closed until the head is tapped.
    // Its touches come from the modal listener it gets while open.
    m_facePicker = PlaceHolder(page, ge::Size(553, 173), ge::Vec2(0, 1), ge::Vec2(282, 285));
    m_faceList = AddListView(m_facePicker, ge::Size(553, 173));
    m_faceList->setPosition(ge::Vec2(276.5f, 86.5f));
    m_faceList->setItemsMargin(17);
    // Items go into the list in face order, because OnWidgetClickC takes the list index as the
    // face number.
    for (int i = 0; i < kFaceCount; ++i) {
        ge::ui::Layout* item = CreateLayout(kFaceItemSize);
        if (!item) continue;
        PlaceScale9(item, "fill4.png", ge::Rect(18, 17, 2, 2), kFaceItemSize, ge::Vec2(0, 0), ge::Vec2(0, 0));
        if (ge::Sprite* sprite = CreateFaceSprite167(i)) {
            sprite->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
            sprite->setPosition(ge::Vec2(86.5f, 86.5f));
            item->addChild(sprite);
        }
        item->addTouchEventListener(
            [this](ge::Ref* sender, ge::ui::Widget::TouchEventType type) { OnWidgetTouchC(sender, type, kListItemFace); });
        m_faceList->pushBackCustomItem(item);
        // The mark starts on the face in use, so tapping that face straight away closes the
        // picker.
        if (i == m_faceID) {
            m_selectMark = CreateFaceSelectMark();
            item->addChild(m_selectMark);
        }
    }
    m_facePicker->setVisible(false);
    m_faceList->setVisible(false);
}

// The mark has the size of an item and lies centred over it, so a tap on the chosen face lands on
// the mark. OnWidgetClickB takes that as the confirmation and closes the picker.
ge::ui::Layout* CUserCenterLayer::CreateFaceSelectMark() {
    ge::ui::Layout* mark = CreateLayout(kFaceItemSize);
    if (!mark) return nullptr;
    mark->setPosition(ge::Vec2(86.5f, 86.5f));
    PlaceScale9(mark, "fill7.png", ge::Rect(20, 20, 2, 2), kFaceItemSize, ge::Vec2(0, 0), ge::Vec2(0, 0));
    PlaceSprite(mark, "usercenter/confirm_head.png", ge::Vec2(1, 0), ge::Vec2(169, 4));
    mark->addTouchEventListener(
        [this](ge::Ref* sender, ge::ui::Widget::TouchEventType type) { OnWidgetTouchB(sender, type, kLayoutSelectMark); });
    return mark;
}

// Changes the edited face and the large picture, not the user record. The number is stored before
// the frame is tested, so it holds even when there is nothing to draw into.
void CUserCenterLayer::SetFaceID(uint16_t id) {
    m_faceID = id;
    if (!m_headFrame) return;
    // Removing the old sprite may free it, so the member is given the new one, or null, on the
    // next line. If none can be made the frame stays empty.
    if (m_faceSprite) m_faceSprite->removeFromParent();
    m_faceSprite = CreateFaceSprite320(id);
    if (!m_faceSprite) return;
    m_faceSprite->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
    m_faceSprite->setPosition(ge::Vec2(160, 160));
    m_headFrame->addChild(m_faceSprite);
}

void CUserCenterLayer::InitGenderGroup(ge::ui::Layout* panel) {
    m_genderBar = ge::RefPtr<CButtonBar>::adopt(new CButtonBar());
    // Button order in the bar, left to right: gender 1, 2, 0. The click handler's table and the
    // selection below repeat this order, so the three must change together.
    const int ids[] = {kBtnGender1, kBtnGender2, kBtnGender0};
    const float xs[] = {112, 226, 336};
    for (int i = 0; i < 3; ++i) {
        m_genderBar->AddButton(AddBoundButton(this, panel, "radiobox1_nor.png", "radiobox1_selected.png",
                                              ge::Vec2(0.5f, 0.5f), ge::Vec2(xs[i], 47), ids[i]));
    }
    // Turns the value into a bar index: 1 gives 0, 0 gives 2, and 2 or anything else gives 1.
    m_genderBar->SelectButton(m_gender == 1 ? 0 : m_gender == 0 ? 2 : 1);
}

// Index 0 is the button that sets the flag to 1, index 1 the one that sets it to 0.
void CUserCenterLayer::InitGiftPasswordGroup(ge::ui::Layout* panel) {
    m_giftBar = ge::RefPtr<CButtonBar>::adopt(new CButtonBar());
    m_giftBar->AddButton(AddBoundButton(this, panel, "radiobox1_nor.png", "radiobox1_selected.png",
                                        ge::Vec2(0.5f, 0.5f), ge::Vec2(112, 47), kBtnGiftAsk));
    m_giftBar->AddButton(AddBoundButton(this, panel, "radiobox1_nor.png", "radiobox1_selected.png",
                                        ge::Vec2(0.5f, 0.5f), ge::Vec2(226, 47), kBtnGiftNoAsk));
    // Any flag other than 0 counts as set and lights the first button.
    m_giftBar->SelectButton(m_giftPasswordFlag != 0 ? 0 : 1);
}

// The panel and its list are switched together. The modal listener exists only while the picker is
// open; left in place after closing, it would go on catching the touches meant for the page.
void CUserCenterLayer::ShowFacePicker(bool shown) {
    if (!m_facePicker || !m_faceList) return;
    m_facePicker->setVisible(shown);
    m_faceList->setVisible(shown);
    // The panel's listener makes every touch outside the list end on the panel.
    if (shown) {
        AddModalTouchListener(m_facePicker);
    } else {
        RemoveModalTouchListener(m_facePicker);
    }
}

void CUserCenterLayer::OnWidgetClickA(ge::Ref* sender, int id) {
    switch (id) {
    case kBtnBack: {
        const tagOwnUserData* user = OwnUser();
        // Back leaves at once when nothing was edited or there is no user to save. Otherwise it
        // starts the save and the screen stays until the result box is closed.
        if (!user || (user->gender == m_gender && user->faceID == m_faceID && user->profileChoice == m_giftPasswordFlag)) {
            Close();
        } else {
            StartSaveUserInfo();
        }
        break;
    }
    case kBtnInfoTab: SelectTab(kTabInfo); break;
    case kBtnVipTab: SelectTab(kTabVip); break;
    case kBtnSpreadTab:
        SelectTab(kTabSpread);
        // The load runs as a layer task, which OnLayerTask turns into the request. It is scheduled
        // on each tap of the tab, not just the first.
        ScheduleLayerTask(kTaskLoadSpreadInfo, "loadspreadinfo", 0, 0, 0);
        break;
    case kBtnGender1:
    case kBtnGender2:
    case kBtnGender0: {
        // Needs the three gender ids to be consecutive in the order 1, 2, 0. The id for gender 0
        // then gives index 2, and genders[2] is 0.
        const int index = id - kBtnGender1;
        const uint8_t genders[] = {1, 2, 0};
        m_gender = genders[index];
        if (m_genderBar) m_genderBar->SelectButton(index);
        break;
    }
    case kBtnGiftAsk:
    case kBtnGiftNoAsk:
        m_giftPasswordFlag = id == kBtnGiftAsk ? 1 : 0;
        // The difference is the bar index, so the second gift id must directly follow the first.
        if (m_giftBar) m_giftBar->SelectButton(id - kBtnGiftAsk);
        break;
    case kBtnSpreadSummary: ShowSpreadView(kSpreadViewSummary); break;
    case kBtnSpreadDetail: ShowSpreadView(kSpreadViewDetail); break;
    case kBtnGetReward:
        // The button's tag carries the id of the reward. It is stored before the request is sent,
        // as SendSpreadRequest is told only which request to make.
        if (auto* button = dynamic_cast<ge::Node*>(sender)) {
            m_claimedRewardID = button->getTag();
            // The same parameter takes the task ids from OnLayerTask, so this button id must
            // differ from those.
            SendSpreadRequest(kBtnGetReward);
        }
        break;
    case kBtnBangMobile:
        IAccountScreens::BindMobile(this);
        break;
    case kBtnInsurePwd:
        IAccountScreens::BankPassword(this);
        break;
    case kBtnShare:
        // The plaza may not have been set, and the tap then does nothing.
        if (m_plaza) m_plaza->Share();
        break;
    default: break;
    }
}

void CUserCenterLayer::OnWidgetClickB(ge::Ref*, int id) {
    if (id == kLayoutHead) {
        ShowFacePicker(true);
    } else if (id == kLayoutSelectMark) {
        ShowFacePicker(false);
    }
}

// Choosing a face updates the picture and moves the mark but leaves the picker open. A second tap
// on the same face hits the mark and closes it.
void CUserCenterLayer::OnWidgetClickC(ge::Ref* sender, int id) {
    auto* item = dynamic_cast<ge::ui::Widget*>(sender);
    if (id != kListItemFace || !m_faceList || !item) return;
    const ssize_t index = m_faceList->getCurSelectedIndex();
    // The list reports a negative index when no item is selected.
    if (index < 0) return;
    SetFaceID(static_cast<uint16_t>(index % kFaceCount));
    // The old mark leaves its item before a new one is made, so at most one face is marked.
    if (m_selectMark) m_selectMark->removeFromParent();
    if (ge::ui::Widget* chosen = m_faceList->getItem(index)) {
        m_selectMark = CreateFaceSelectMark();
        chosen->addChild(m_selectMark);
    }
}

// The target is compared because the layer may get the end of other touches as well. Closing this
// way keeps the face chosen last; it is not a cancel.
void CUserCenterLayer::OnLayerTouchEnded(ge::Touch*, ge::Event* event) {
    if (event && m_facePicker && event->getCurrentTarget() == m_facePicker) ShowFacePicker(false);
}

void CUserCenterLayer::OnLayerTask(int taskId, float) {
    switch (taskId) {
    case kTaskLoadSpreadInfo:
    case kTaskLoadSpreadList: SendSpreadRequest(taskId); break;
    default: break;
    }
}

// [SECTION] Saving

void CUserCenterLayer::StartSaveUserInfo() {
    m_request.Start(this, Overlays(), kTextModifying, [this](CClientSocket& socket) { SendModifyUserInfo(socket); },
                    [this](uint32_t command, const void* data, uint16_t size) {
                        return OnModifyUserInfoResult(command, data, size);
                    });
}

void CUserCenterLayer::SendModifyUserInfo(CClientSocket& socket) {
    const tagOwnUserData* user = OwnUser();
    if (!user) return;
    // Works on a copy, so the fields not edited here go out as stored and the record itself stays
    // unchanged until the lobby answers. A refusal then needs nothing undone.
    tagOwnUserData edited = *user;
    edited.faceID = m_faceID;
    edited.gender = m_gender;
    edited.profileChoice = m_giftPasswordFlag;
    // The stored bank digest goes in both places: the bank password stays as it is.
    const std::string digest = FieldText(user->bankPasswordDigest, sizeof user->bankPasswordDigest);
    const std::vector<uint8_t> packet = BuildModifyUserInfo(edited, digest, digest);
    socket.SendData(kMdmGpUserService, kSubGpModifyUserInfo, packet.data(), static_cast<uint16_t>(packet.size()));
}

// The main command is in the low 16 bits and the sub command in the high ones: 0x00050003 would be
// main 3, sub 5. A message that is not the answer is passed back as kOther and leaves the request
// running.
CLobbyRequest::Read CUserCenterLayer::OnModifyUserInfoResult(uint32_t command, const void* data, uint16_t size) {
    if ((command & 0xFFFF) != kMdmGpUserService) return CLobbyRequest::Read::kOther;
    if (static_cast<uint16_t>(command >> 16) != kSubGpUserInfoChanged) return CLobbyRequest::Read::kOther;
    // The answer has come, whether good or bad, so the request is ended before the result box is
    // shown.
    m_request.Finish();
    // No data at all is a refusal without a message.
    const bool succeeded = data && size >= 1 && static_cast<const uint8_t*>(data)[0] == kModifyUserInfoOk;
    std::string text;
    if (succeeded) {
        // The record is fetched again, as the reply arrives some time after the packet was built.
        // Once updated it equals the edited values, so Back would close without another save.
        if (tagOwnUserData* user = OwnUser()) {
            user->faceID = m_faceID;
            user->gender = m_gender;
            user->profileChoice = m_giftPasswordFlag;
        }
        // Must follow the update of the record, so that the plaza can redraw from the new face.
        if (m_plaza) m_plaza->RefreshFace();
        text = kTextModified;
    } else {
        // Reading starts at byte 1, behind the result byte tested above.
        text = LobbyText(ReadLobbyText(data, size, 1));
    }
    ge::Node* parent = getParent() ? getParent() : this;
    // The box sits on the parent and may outlive the screen.
    std::weak_ptr<bool> alive = m_alive;
    // The raw this is used only after the weak pointer shows that the layer still exists. If the
    // screen has gone first, the click does nothing here.
    Overlays()->ShowMessageBox(parent, text, kMessageBoxOneButton, [this, alive](int buttonTag) {
        if (alive.lock()) OnResultBoxClosed(buttonTag);
    });
    return CLobbyRequest::Read::kTaken;
}

// The same callback serves both outcomes, so the first button closes the screen after a refusal as
// well, and the edits not accepted are dropped with it.
void CUserCenterLayer::OnResultBoxClosed(int buttonTag) {
    if (buttonTag == 0) Close();
}
