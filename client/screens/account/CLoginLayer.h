// CLoginLayer: the login screen. It keeps the account and password digest the logon will use,
// runs the lobby logon over its own client socket (connect, 101/101, the user record, the game
// list, logon finished) and goes on to the plaza. Main thread only: socket events arrive
// through the socket's per-frame queue, deferred work as named layer tasks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "client/net/CClientSocket.h"
#include "client/net/CLogonWatch.h"
#include "client/net/ISocketSink.h"
#include "client/ui/CBaseLayer.h"
#include "client/web/ReplyRecords.h"
#include "client/web/tagHttpRequest.h"
#include "ui/UIEditBox.h"

namespace ge {
class Label;
class MenuItemLabel;
class Node;
class Scene;
namespace ui {
class Button;
class CheckBox;
class Layout;
class ListView;
} // namespace ui
} // namespace ge
class IScreenOverlays;

class CLoginLayer : public CBaseLayer, public ge::ui::EditBoxDelegate, public ISocketSink {
public:
    // A new or remembered account that could not be written is told on the plaza.
    static constexpr const char* kAccountStorageFullText = "存储空间不足，帐号未能保存，请清理手机存储空间后重试！";
    static constexpr const char* kAccountNotSavedText = "帐号未能保存，请记下您的帐号和密码！";
    // Bound ids of the screen's elements, one enumeration per touch group.
    enum emBtnCommand : int { kBtnLogin = 0, kBtnRegister = 1, kBtnVisitor = 3, kBtnDeleteAccount = 4 };
    enum emLayoutID : int { kLayoutDropDown = 0, kLayoutNoticeFlag = 1, kLayoutNoticeText = 2 };
    enum emListItemID : int { kListItemAccount = 0 };
    enum emCheckBoxID : int { kCheckRememberPwd = 0, kCheckAutoLogin = 1 };
    enum emMenuID : int { kMenuForgotPassword = 0, kMenuAgreement = 1 };

    enum emLayerTask : int {
        kTaskSaveRememberPwd = 1,
        kTaskSaveAutoLogin = 2,
        kTaskSaveConfigure = 4,
        kTaskGotoPlaza = 5,
        kTaskConnectServer = 7,
        kTaskLogonTimeout = 8,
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

    // [SECTION] Taps
    void OnWidgetClickA(ge::Ref* sender, int id) override;
    void OnWidgetClickB(ge::Ref* sender, int id) override;
    void OnWidgetClickC(ge::Ref* sender, int id) override;
    void OnWidgetClickD(ge::Ref* sender, int id) override;
    void OnMenuItemClick(ge::Ref* sender, int id) override;
    void OnLayerTouchEnded(ge::Touch* touch, ge::Event* event) override;
    void OnLogonClick();
    void OnRegisterClick();
    void OnVisitorClick();

    // [SECTION] Edit boxes
    void onEditingBegan(ge::ui::EditBox* editBox);
    void onEditingEnded(ge::ui::EditBox* editBox);
    void onTextChanged(ge::ui::EditBox* /*editBox*/, const std::string& /*text*/) {}
    void onReturn(ge::ui::EditBox* /*editBox*/) {}
    void editBoxEditingDidBegin(ge::ui::EditBox* editBox) override { onEditingBegan(editBox); }
    void editBoxEditingDidEnd(ge::ui::EditBox* editBox) override { onEditingEnded(editBox); }
    void editBoxTextChanged(ge::ui::EditBox* editBox, const std::string& text) override { onTextChanged(editBox, text); }
    void editBoxReturn(ge::ui::EditBox* editBox) override { onReturn(editBox); }

    ge::ui::Button* GetLoginButton() const { return m_loginButton; }
    ge::ui::Button* GetVisitorButton() const { return m_visitorButton; }
    ge::ui::Button* GetRegisterButton() const { return m_registerButton; }
    ge::MenuItemLabel* GetForgotPasswordItem() const { return m_forgotItem; }
    ge::ui::EditBox* GetAccountBox() const { return m_accountBox; }
    ge::ui::EditBox* GetPasswordBox() const { return m_passwordBox; }
    ge::ui::CheckBox* GetAgreementBox() const { return m_agreeBox; }
    ge::ui::CheckBox* GetRememberBox() const { return m_rememberBox; }
    ge::ui::CheckBox* GetAutoLoginBox() const { return m_autoBox; }
    ge::ui::Layout* GetAccountListFrame() const { return m_accountListFrame; }
    ge::ui::ListView* GetAccountList() const { return m_accountList; }

    const std::string& GetAccount() const { return m_account; }
    const std::string& GetPasswordDigest() const { return m_passwordDigest; }
    // The lobby's text with its last refusal of a logon, as shown.
    const std::string& GetLogonRefusal() const { return m_logonRefusal; }
    bool IsLogonPending() const { return m_logonWatch.IsRunning(); }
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
    void OnLogonTimeout(float elapsed);
    void OnCancelConnect();
    void OnUpdateAnswer(int buttonTag);
    void OpenDownloadPage();
    void ScheduleOnce(int taskId, const char* key);
    // The node tree of the screen.
    void BuildScreen();
    // False (with the toast) while the terms are not accepted.
    bool CheckAgreement();
    // False (with the message box) while a box is empty.
    bool CheckInput();
    void ShowAccountList();
    void HideAccountList();
    void OnAccountRowClick(ge::Ref* sender);
    void OnDeleteAccountClick(ge::Ref* sender);
    void SetNoticeText(const std::string& text);
    void OnNoticeResult(const std::vector<char>* body, bool succeeded);
    void OnVisitorResult(const std::vector<char>* body, bool succeeded);
    void OnVisitorInfoClosed();

    std::string m_account;          // UTF-8
    std::string m_passwordDigest;   // 32 lower-case hexadecimal digits, or empty
    uint8_t m_rememberPwd = 0;
    uint8_t m_autoLogin = 0;
    CLogonWatch m_logonWatch;       // running while connected and logging on
    std::string m_logonRefusal;
    IScreenOverlays* m_overlays = nullptr;
    // Widgets are owned by the node tree.
    ge::ui::Button* m_loginButton = nullptr;
    ge::ui::Button* m_registerButton = nullptr;
    ge::ui::Button* m_visitorButton = nullptr;
    ge::ui::EditBox* m_accountBox = nullptr;
    ge::ui::EditBox* m_passwordBox = nullptr;
    ge::ui::CheckBox* m_rememberBox = nullptr;
    ge::ui::CheckBox* m_autoBox = nullptr;
    ge::ui::CheckBox* m_agreeBox = nullptr;
    ge::ui::Layout* m_accountListFrame = nullptr;
    ge::ui::ListView* m_accountList = nullptr;
    ge::Label* m_noticeLabel = nullptr;
    ge::MenuItemLabel* m_forgotItem = nullptr;
    std::string m_noticeText;
    tagVisitorRequest m_visitorRequest;
    tagListNoticeRequest m_noticeRequest;
    tagListNoticeResponse m_noticeReply;
    CClientSocket m_socket;
};
