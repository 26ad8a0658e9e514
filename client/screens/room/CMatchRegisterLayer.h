// CMatchRegisterLayer: the match registration dialog. The room connection opens it when a match
// room refuses the logon of a player who has not signed up: it loads the match's details from
// the web service, signs the player up and then has the room connection log on again. A text
// link opens the match's page. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "client/screens/room/MatchInfoPanel.h"
#include "client/ui/CMaskLayer.h"
#include "client/web/ReplyRecords.h"
#include "client/web/tagHttpRequest.h"

namespace ge {
class Label;
namespace ui {
class Button;
class Layout;
} // namespace ui
} // namespace ge
class CRoomSocketSink;

class CMatchRegisterLayer : public CMaskLayer {
public:
    enum emBtnCommand : int { kBtnRegister = 1, kBtnClose = 3 };
    enum emMenuID : int { kMenuIntroduction = 0 };
    enum emTaskID : int { kTaskLoadMatchDetail = 0, kTaskMatchRegister = 1, kTaskLoginRoom = 2 };

    static CMatchRegisterLayer* create();

    bool init() override;
    // The room connection that logs on again after the sign-up; not owned.
    void SetRoomSink(CRoomSocketSink* sink) { m_roomSink = sink; }
    // The match: kind, server and the start time the game server sent; loads its details on the
    // next tick.
    void SetMatch(int kindID, int serverID, const std::string& startTime);

    void OnWidgetClickA(ge::Ref* sender, int id) override;
    void OnMenuItemClick(ge::Ref* sender, int id) override;
    void OnLayerTask(int taskId, float elapsed) override;
    // A touch that no widget took closes the dialog.
    void OnLayerTouchEnded(ge::Touch* touch, ge::Event* event) override;

    void OnMatchDetailReply(ge::Node* sender, const std::vector<char>* body, bool succeeded);
    void OnMatchRegisterReply(ge::Node* sender, const std::vector<char>* body, bool succeeded);
    void ShowMatchDetail();
    // The match's page of the current server (after the Wi-Fi question away from Wi-Fi).
    void OpenMatchPage();
    void OnOpenPageConfirm(ge::Ref* button);

    // [SECTION] Inspection
    CRoomSocketSink* GetRoomSink() const { return m_roomSink; }
    std::string GetStartTime() const;
    ge::ui::Layout* GetContent() const { return m_content; }
    ge::ui::Button* GetRegisterButton() const { return m_registerButton; }
    ge::ui::Button* GetCloseButton() const { return m_closeButton; }
    ge::Label* GetNameLabel() const { return m_nameLabel; }
    const tagMatchInfoPanel& GetMatchInfo() const { return m_matchInfo; }

private:
    CMatchRegisterLayer();

    tagGetMatchDetailRequest m_detailRequest;
    tagGetMatchDetailResponse m_detailReply;
    tagMatchRegisterRequest m_registerRequest;
    ge::ui::Button* m_registerButton = nullptr;   // the node tree owns the widgets
    ge::ui::Button* m_closeButton = nullptr;
    ge::ui::Layout* m_content = nullptr;
    ge::Label* m_nameLabel = nullptr;
    tagMatchInfoPanel m_matchInfo;
    CRoomSocketSink* m_roomSink = nullptr;   // the plaza's; not owned
};
