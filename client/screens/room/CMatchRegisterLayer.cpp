// CMatchRegisterLayer: the match's details, the sign-up and the logon again. Main thread only.
#include "client/screens/room/CMatchRegisterLayer.h"

#include "2d/labels/Label.h"
#include "base/Log.h"
#include "client/base/CommonHelpers.h"
#include "client/data/CGameListItem.h"
#include "client/data/CPlazaData.h"
#include "client/game/CRoomSocketSink.h"
#include "client/screens/room/RoomScreenParts.h"
#include "client/settings/CAppSettings.h"
#include "client/ui/InfoScreenParts.h"
#include "client/ui/LayerWidgetDispatch.h"
#include "client/ui/ScreenOverlays.h"
#include "client/web/WebApiPaths.h"
#include "client/ui/LobbyPalette.h"
#include "ui/UIButton.h"
#include "ui/UILayout.h"

namespace {

// Takes a player from a match's details through the sign-up to a new room logon, as a chain of
// layer tasks and web replies. SetMatch stores the match and schedules the detail request; its
// reply fills the content panel and adds the sign-up button. That button schedules the sign-up,
// and an accepted reply schedules the logon, which also closes the dialog. The request fields are
// set by index in several places along this path, so the steps depend on their order.
constexpr float kMatchBoxWidth = 800, kMatchBoxHeight = 430;
const ge::Color4B kMatchNameColour = kLobbyGold;
constexpr const char* kMatchDeviceType = "4";

} // namespace

// Fills the sign-up fields that do not depend on the match: 0 and 1 from the own user, 5 from the
// constant. SetMatch adds 2 and 3, and the sign-up task adds 4 just before the request is posted.
CMatchRegisterLayer::CMatchRegisterLayer() {
    CPlazaData* data = CPlazaData::GetInstance();
    if (data) {
        m_registerRequest.SetValue(0, std::to_string(data->GetOwnUser().userID));
        m_registerRequest.SetValue(1, data->GetOwnUser().GetPasswordDigest());
    }
    m_registerRequest.SetValue(5, kMatchDeviceType);
}

CMatchRegisterLayer* CMatchRegisterLayer::create() {
    auto* layer = new CMatchRegisterLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool CMatchRegisterLayer::init() {
    if (!CMaskLayer::init()) return false;
    CAppSettings* settings = CAppSettings::GetInstance();
    float w = 0, h = 0;
    settings->GetVisibleSize(w, h);
    const ge::Size size(kMatchBoxWidth, kMatchBoxHeight);
    const ge::Vec2 centre(kMatchBoxWidth / 2, kMatchBoxHeight / 2);
    ge::ui::Layout* box = AddDialogHolder(this, size, ge::Vec2(0.5f, 0.5f),
                                          ge::Vec2(settings->GetPosX(w / 2, 0), settings->GetPosY(h / 2 - 25, 0)));
    if (!box) return false;
    AddDialogNineSlice(box, "showinfo/bg.png", ge::Rect(40, 40, 2, 2), size, ge::Vec2(0.5f, 0.5f), centre);
    // Holds what ShowMatchDetail throws away and builds again. The close button hangs on the box
    // instead, so it survives that and works before any details have arrived.
    m_content = AddDialogHolder(box, size, ge::Vec2(0.5f, 0.5f), centre);
    m_closeButton = AddBoundButton(this, box, "bt_close1_nor.png", "bt_close1_press.png", ge::Vec2(0.5f, 0.5f),
                                   ge::Vec2(kMatchBoxWidth, kMatchBoxHeight), kBtnClose);
    return m_content != nullptr;
}

// Kind and server go into both requests under different indices: 0 and 1 for the details, 2 and 3
// for the sign-up. The start time goes into the detail request only. This has to run before the
// sign-up button is used.
void CMatchRegisterLayer::SetMatch(int kindID, int serverID, const std::string& startTime) {
    m_detailRequest.SetValue(0, std::to_string(kindID));
    m_detailRequest.SetValue(1, std::to_string(serverID));
    m_detailRequest.SetValue(2, startTime);
    m_registerRequest.SetValue(2, std::to_string(kindID));
    m_registerRequest.SetValue(3, std::to_string(serverID));
    ScheduleLayerTask(kTaskLoadMatchDetail, "loadmatchdetail", 0, 0, 0);
}

std::string CMatchRegisterLayer::GetStartTime() const {
    std::string text;
    m_detailRequest.GetValue(2, text);
    return text;
}

// Each task is one step of the chain. The first two post a web request and leave the next step to
// the reply handler; the last one ends the dialog.
void CMatchRegisterLayer::OnLayerTask(int taskId, float) {
    switch (taskId) {
    case kTaskLoadMatchDetail:
        PostWebRequest(this, "正在加载比赛数据，请稍后...", kWebPathGetMatchDetail, m_detailRequest.GetQueryString(),
                    &CMatchRegisterLayer::OnMatchDetailReply);
        break;
    case kTaskMatchRegister:
        // The sign-up names the match by the start time the web service gave.
        m_registerRequest.SetValue(4, m_detailReply.GetMatchStartTime());
        PostWebRequest(this, "正在报名比赛，请稍后...", kWebPathMatchRegister, m_registerRequest.GetQueryString(),
                    &CMatchRegisterLayer::OnMatchRegisterReply);
        break;
    case kTaskLoginRoom:
        // Without a room connection the dialog just closes, with no new logon.
        if (m_roomSink) m_roomSink->ConnectRoomServer();
        Close();
        break;
    default: break;
    }
}

void CMatchRegisterLayer::OnMatchDetailReply(ge::Node*, const std::vector<char>* body, bool succeeded) {
    // A failure leaves the frame with its close button; the toast says why.
    if (!ParseHttpResponse(this, ResponseDataToString(body), succeeded, &m_detailReply)) return;
    ShowMatchDetail();
}

// Needs a parsed detail reply. It empties the panel first, so a second call replaces the widgets
// and the pointers to them instead of piling up copies. The match name arrives in GBK and is
// converted for the label.
void CMatchRegisterLayer::ShowMatchDetail() {
    m_content->removeAllChildren();
    const ge::Vec2 middleTop(0.5f, 1);
    m_nameLabel = AddDialogLabel(m_content, ge::Size::ZERO, 28, middleTop, ge::Vec2(kMatchBoxWidth / 2, 396),
                                 kMatchNameColour, GBK2UTF8(m_detailReply.GetMatchName().c_str()));
    AddDialogSprite(m_content, "matchregister/divline1.png", middleTop, ge::Vec2(kMatchBoxWidth / 2, 341));
    // The link reports itself as kMenuIntroduction, the one id that OnMenuItemClick accepts.
    m_matchInfo = AddMatchInfoPanel(m_content, ge::Vec2(0, 1), ge::Vec2(31, 304), m_detailReply, "赛事介绍",
                                    [this](ge::Ref* sender) { OnMenuItem(sender, kMenuIntroduction); });
    // The button sits in the lower right corner of the info panel's right part. If that part is
    // missing the pointer becomes null, which OnMatchRegisterReply checks before hiding the
    // button.
    m_registerButton = m_matchInfo.rightPart
                           ? AddBoundButton(this, m_matchInfo.rightPart, "matchregister/btn_apply_nor.png",
                                            "matchregister/btn_apply_press.png", ge::Vec2(1, 0),
                                            ge::Vec2(kMatchInfoRightWidth, 0), kBtnRegister)
                           : nullptr;
}

void CMatchRegisterLayer::OnMatchRegisterReply(ge::Node*, const std::vector<char>* body, bool succeeded) {
    tagHttpResponse reply;
    // A refusal keeps the button for another try.
    if (!ParseHttpResponse(this, ResponseDataToString(body), succeeded, &reply)) return;
    // Hidden once the sign-up is accepted, so it cannot be sent a second time while the logon is
    // waiting to run.
    if (m_registerButton) m_registerButton->setVisible(false);
    // Scheduling the logon lets this handler finish before the task closes the dialog.
    ScheduleLayerTask(kTaskLoginRoom, "loginroom", 0, 0, 0);
}

void CMatchRegisterLayer::OnWidgetClickA(ge::Ref*, int id) {
    if (id == kBtnClose) {
        Close();
    } else if (id == kBtnRegister) {
        ScheduleLayerTask(kTaskMatchRegister, "matchregister", 0, 0, 0);
    }
}

void CMatchRegisterLayer::OnMenuItemClick(ge::Ref*, int id) {
    if (id != kMenuIntroduction) return;
    AskBeforeCellularBrowsing(this, [this](int buttonTag) {
        // Only the answer with tag 0 opens the page; with another answer the dialog stays as it
        // was.
        if (buttonTag == 0) OnOpenPageConfirm(nullptr);
    });
}

void CMatchRegisterLayer::OnOpenPageConfirm(ge::Ref*) { OpenMatchPage(); }

// The page belongs to the plaza's current server, not to the ids given to SetMatch. Without a
// current server nothing opens.
void CMatchRegisterLayer::OpenMatchPage() {
    CPlazaData* data = CPlazaData::GetInstance();
    CGameServerItem* server = data ? data->GetCurrentServer() : nullptr;
    if (!server) return;
    // The path takes the server before the kind, the reverse of the order in SetMatch.
    ShowWebViewLayer(this, MakeWebServiceUrl(ge::formatString(kWebPageMatch, server->GetServerID(), server->GetKindID())), 1);
}

void CMatchRegisterLayer::OnLayerTouchEnded(ge::Touch*, ge::Event*) { Close(); }
