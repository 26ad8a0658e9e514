// CLoginLayer: creation, the remembered account, the layer tasks and the update prompt.
#include "client/screens/account/CLoginLayer.h"

#include "2d/node/Scene.h"
#include "base/CMD5Checksum.h"
#include "base/Log.h"
#include "client/base/CommonHelpers.h"
#include "client/base/IScreenOverlays.h"
#include "client/screens/plaza/CPlazaLayer.h"
#include "client/settings/CAppSettings.h"
#include "client/settings/CProtocolSettings.h"
#include "platform/Application.h"
#include "platform/Device.h"
#include "ui/UICheckBox.h"
#include "ui/UIEditBox.h"

namespace {

constexpr const char* kLoginTextUpdateWifi = "游戏需要更新，是否继续？";
constexpr const char* kLoginTextUpdateMobile = "游戏需要更新，非wifi网络下下载会消耗运营商流量，是否继续？";

} // namespace

// The layer comes back autoreleased, so the caller has to add it to a parent or retain it before
// the current pool is drained. If init fails, the object is deleted here and the caller gets null.
CLoginLayer* CLoginLayer::create() {
    auto* layer = new CLoginLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

// A failed layer still gives back a scene, only an empty one, and the scene itself can be null.
// Callers must test the result before they push it.
ge::Scene* CLoginLayer::CreateScene() {
    ge::Scene* scene = ge::Scene::create();
    CLoginLayer* layer = create();
    if (scene && layer) scene->addChild(layer);
    return scene;
}

// The sink is this layer, so it is taken off the socket before the close; a close event raised by
// CloseSocket then cannot call into an object that is being destroyed.
CLoginLayer::~CLoginLayer() {
    m_socket.SetSocketSink(nullptr);
    m_socket.CloseSocket();
}

bool CLoginLayer::init() {
    if (!CBaseLayer::init()) return false;
    m_socket.SetSocketSink(this);
    CAppSettings* settings = CAppSettings::GetInstance();
    // The stored flags, account and digest are read before BuildScreen, so the members already
    // hold them while the widgets are made. The notice request goes last, once the screen exists.
    m_rememberPwd = settings->GetRememberPwd() ? 1 : 0;
    m_autoLogin = settings->GetAutoLogin() ? 1 : 0;
    settings->GetLastAccount(m_account, m_passwordDigest);
    BuildScreen();
    SendNoticeRequest();
    return true;
}

void CLoginLayer::onEnter() {
    CBaseLayer::onEnter();
    CAppSettings::GetInstance()->StopPlazaMusic();
}

// An overlay object set through SetOverlays wins over the default one. Callers use the result
// without a null test, so one of the two must exist.
IScreenOverlays* CLoginLayer::Overlays() const { return m_overlays ? m_overlays : IScreenOverlays::GetDefault(); }

// No repeat, no interval and no delay: the task comes back once through OnLayerTask instead of
// running inside the caller.
void CLoginLayer::ScheduleOnce(int taskId, const char* key) { ScheduleLayerTask(taskId, key, 0, 0.0f, 0.0f); }

// The password arrives here as typed text: the box receives it as it is, while the member keeps
// only its MD5 digest, which is what SendLogon passes on.
void CLoginLayer::ApplyAccount(const std::string& account, const std::string& password, uint8_t remember,
                               uint8_t autoLogin) {
    m_rememberPwd = remember ? 1 : 0;
    m_autoLogin = autoLogin ? 1 : 0;
    // The tasks carry no value. OnLayerTask reads the members when it runs, so the flags saved are
    // those in force at that moment.
    ScheduleOnce(kTaskSaveRememberPwd, "loadlastnotice");
    ScheduleOnce(kTaskSaveAutoLogin, "auto");
    if (m_accountBox) m_accountBox->setText(account.c_str());
    if (m_passwordBox) m_passwordBox->setText(password.c_str());
    if (m_rememberBox) m_rememberBox->setSelected(m_rememberPwd != 0);
    if (m_autoBox) m_autoBox->setSelected(m_autoLogin != 0);
    m_account = account;
    m_passwordDigest = CMD5Checksum::DigestToHex(password.data(), static_cast<int32_t>(password.size()));
}

void CLoginLayer::OnLayerTask(int taskId, float elapsed) {
    CAppSettings* settings = CAppSettings::GetInstance();
    switch (taskId) {
    case kTaskSaveRememberPwd: settings->SetRememberPwd(m_rememberPwd != 0); break;
    case kTaskSaveAutoLogin: settings->SetAutoLogin(m_autoLogin != 0); break;
    case kTaskSaveConfigure: settings->SaveConfig(); break;
    case kTaskGotoPlaza: {
        // With remembering off, the account is stored with an empty digest. Picking it from the
        // drop-down later leaves the password box empty, so CheckInput asks for the password
        // again.
        const bool kept = settings->AddAccount(m_account, m_rememberPwd ? m_passwordDigest : std::string());
        ge::Scene* plaza = CPlazaLayer::CreateScene();
        PushScene(plaza);
        // Told at once: the player can free space, or note the account and password, before
        // the next start knows nothing of them.
        if (!kept && plaza)
            Overlays()->ShowMessageBox(plaza, settings->WasStorageFull() ? kAccountStorageFullText : kAccountNotSavedText,
                                       kMessageBoxOneButton, nullptr);
        break;
    }
    case kTaskLogonTimeout: OnLogonTimeout(elapsed); break;
    case kTaskConnectServer: {
        const CProtocolSettings& protocol = CProtocolSettings::GetInstance();
        m_socket.AsyncConnectByName(protocol.GetLobbyHost().c_str(), protocol.GetLobbyPort());
        break;
    }
    default: break;
    }
}

void CLoginLayer::AskForUpdate() {
    const char* text = ge::Device::isWifiReachable() ? kLoginTextUpdateWifi : kLoginTextUpdateMobile;
    Overlays()->ShowMessageBox(this, text, kMessageBoxTwoButtons, [this](int buttonTag) { OnUpdateAnswer(buttonTag); });
}

// Button 0 is the consent. Any other tag leaves the player on the login screen without a logon.
void CLoginLayer::OnUpdateAnswer(int buttonTag) {
    if (buttonTag == 0) OpenDownloadPage();
}

void CLoginLayer::OpenDownloadPage() {
    // The parts are joined with no separator, so the base address must end in a slash. Site 7
    // gives a path ending in "iosdown/7".
    const std::string url = CProtocolSettings::GetInstance().GetWebBaseUrl() + "iosdown/" + std::to_string(GetWebsiteID());
    if (ge::Application* app = ge::Application::getInstance()) app->openURL(url);
}
