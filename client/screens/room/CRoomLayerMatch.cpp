// CRoomLayer: the match panel of a match room, in place of the main panel, and the match
// ranking page. Main thread only.
#include "client/screens/room/CRoomLayer.h"

#include <string>

#include "base/Log.h"
#include "client/data/CPlazaData.h"
#include "client/screens/room/RoomScreenParts.h"
#include "client/ui/InfoScreenParts.h"
#include "client/ui/LayerWidgetDispatch.h"
#include "client/ui/ScreenOverlays.h"
#include "client/web/WebApiPaths.h"
#include "ui/UIButton.h"
#include "ui/UILayout.h"

namespace {

constexpr const char* kMatchDetailTaskKey = "loadmatchdetail";
constexpr const char* kMatchDetailTip = "正在加载比赛数据，请稍后...";
constexpr int kMatchRankTop = 10;

} // namespace

void CRoomLayer::LoadMatchDetail(uint16_t kindID, uint16_t serverID, const std::string& text) {
    if (m_mainPanel) m_mainPanel->setVisible(false);
    if (m_matchPanel) m_matchPanel->setVisible(true);
    m_matchDetailRequest.SetValue(0, std::to_string(kindID));
    m_matchDetailRequest.SetValue(1, std::to_string(serverID));
    m_matchDetailRequest.SetValue(2, text);
    // The first tick after the screen has entered its scene.
    ScheduleLayerTask(kTaskLoadMatchDetail, kMatchDetailTaskKey, 0, 0, 0);
}

void CRoomLayer::PostMatchDetailRequest() {
    PostWebRequest(this, kMatchDetailTip, kWebPathGetMatchDetail, m_matchDetailRequest.GetQueryString(),
                   &CRoomLayer::OnMatchDetailReply);
}

void CRoomLayer::OnMatchDetailReply(ge::Node*, const std::vector<char>* body, bool succeeded) {
    tagGetMatchDetailResponse reply;
    // A failed or refused request still gets its panel, empty and with zeros.
    if (!ParseHttpResponse(this, ResponseDataToString(body), succeeded, &reply)) reply.ClearValues();
    if (m_matchInfo.panel) m_matchInfo.panel->removeFromParent();
    m_buttons[BTN_STARTMATCH] = nullptr;   // it went with the old panel
    const ge::Size size = m_matchPanel->getContentSize();
    m_matchInfo = AddMatchInfoPanel(m_matchPanel, ge::Vec2(0.5f, 1), ge::Vec2(size.width / 2, size.height - 98), reply,
                                    "比赛排行", [this](ge::Ref* sender) { OnMenuItem(sender, MENU_MATCHRANK); });
    if (m_matchInfo.rightPart) {
        m_buttons[BTN_STARTMATCH] =
            AddBoundButton(this, m_matchInfo.rightPart, "btn_startmatch_nor.png", "btn_startmatch_press.png",
                           ge::Vec2(1, 0), ge::Vec2(kMatchInfoRightWidth, 0), BTN_STARTMATCH);
    }
}

void CRoomLayer::OnMenuItemClick(ge::Ref*, int id) {
    if (id != MENU_MATCHRANK) return;
    AskBeforeCellularBrowsing(this, [this](int buttonTag) {
        if (buttonTag == 0) OpenMatchRank();
    });
}

void CRoomLayer::OpenMatchRank() {
    CPlazaData* data = CPlazaData::GetInstance();
    if (!data) return;
    const tagServerInfo& room = data->GetServerInfo();
    // The page takes the password digest in its query: the address goes over https only (the
    // base address setting refuses anything else off this machine) and is never logged.
    const std::string path =
        ge::formatString(kWebPageMatchRank, room.kindID, room.serverID, kMatchRankTop,
                         static_cast<unsigned>(data->GetOwnUser().userID), data->GetOwnUser().GetPasswordDigest().c_str());
    ShowWebViewLayer(this, MakeWebServiceUrl(path), 1);
}
