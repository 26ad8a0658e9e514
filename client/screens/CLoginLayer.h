// CLoginLayer: the login screen. It keeps the account and password digest the logon will use,
// runs the lobby logon over its own client socket (connect, 101/101, the user record, the game
// list, logon finished) and goes on to the plaza. Main thread only: socket events arrive
// through the socket's per-frame queue, deferred work as named layer tasks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "client/net/CClientSocket.h"
#include "client/net/ISocketSink.h"
#include "client/ui/CBaseLayer.h"
#include "client/web/ReplyRecords.h"
#include "client/web/tagHttpRequest.h"

namespace ge {
class Label;
class Node;
class Scene;
}
class IScreenOverlays;

class CLoginLayer : public CBaseLayer, public ISocketSink {
public:
    enum emLayerTask : int {
        kTaskSaveRememberPwd = 1,
        kTaskSaveAutoLogin = 2,
        kTaskSaveConfigure = 4,
        kTaskGotoPlaza = 5,
        kTaskConnectServer = 7,
    };

    static CLoginLayer* create();
    static ge::Scene* CreateScene();

    bool init() override;
    void onEnter() override;

    // A fresh account from the visitor road or the registration screen: both flags stored and
    // written, the digest of password kept.
    void ApplyAccount(const std::string& account, const std::string& password, uint8_t remember,
                      uint8_t autoLogin);
    void ConnectServer();
    void AskForUpdate();

    // [SECTION] Web service
    // "Topic/ListNotice"; the reply fills the notice bar, then the update check or auto-login.
    void SendNoticeRequest();
    // "User/Visitor" with a freshly generated identity (the guards have passed).
    void RequestVisitorAccount();
    const std::string& GetNoticeText() const { return m_noticeText; }
    const tagVisitorRequest& GetVisitorRequest() const { return m_visitorRequest; }

    // [SECTION] ISocketSink
    void OnSocketConnect(uint16_t socketId, uint32_t errorCode, const char* text) override;
    void OnSocketClose(uint16_t socketId, uint8_t reason) override;
    bool OnSocketRead(uint16_t socketId, uint32_t command, const void* data, uint16_t size) override;

    // [SECTION] Lobby replies: false for a size that is wrong for the sub command.
    bool OnSocketMainLogon(uint16_t subCmd, const void* data, uint16_t size);
    bool OnSocketMainServerList(uint16_t subCmd, const void* data, uint16_t size);
    bool OnSocketMainUpdate(uint16_t subCmd, const void* data, uint16_t size);
    bool OnSocketMainUserService(uint16_t subCmd, const void* data, uint16_t size);

    void OnLayerTask(int taskId, float elapsed) override;

    const std::string& GetAccount() const { return m_account; }
    const std::string& GetPasswordDigest() const { return m_passwordDigest; }
    bool IsLogonPending() const { return m_logonPending; }
    CClientSocket& GetSocket() { return m_socket; }
    // Null for the real overlays; tests put a recording double here.
    void SetOverlays(IScreenOverlays* overlays) { m_overlays = overlays; }

protected:
    CLoginLayer() = default;
    ~CLoginLayer() override;

    IScreenOverlays* Overlays() const;
    void SendLogon();
    // Closes the socket and removes the waiting overlay.
    void EndLogon();
    void OnCancelConnect();
    void OnUpdateAnswer(int buttonTag);
    void OpenDownloadPage();
    void ScheduleOnce(int taskId, const char* key);
    void SetNoticeText(const std::string& text);
    void OnNoticeResult(const std::vector<char>* body, bool succeeded);
    void OnVisitorResult(const std::vector<char>* body, bool succeeded);
    void OnVisitorInfoClosed();

    std::string m_account;          // UTF-8
    std::string m_passwordDigest;   // 32 lower-case hexadecimal digits, or empty
    uint8_t m_rememberPwd = 0;
    uint8_t m_autoLogin = 0;
    bool m_logonPending = false;    // connected and logging on
    IScreenOverlays* m_overlays = nullptr;
    ge::Label* m_noticeLabel = nullptr;   // owned by the node tree
    std::string m_noticeText;
    tagVisitorRequest m_visitorRequest;
    tagListNoticeRequest m_noticeRequest;
    tagListNoticeResponse m_noticeReply;
    CClientSocket m_socket;
};
