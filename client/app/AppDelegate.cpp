// AppDelegate: the launch sequence, search paths and background hooks. Main thread.
#include "client/app/AppDelegate.h"

#include "2d/node/Scene.h"
#include "audio/SimpleAudioEngine.h"
#include "base/Director.h"
#include "client/base/CommonHelpers.h"
#include "client/game/CGameEngine.h"
#include "client/game/CRoomSocketSink.h"
#include "client/screens/account/COptionsLayer.h"
#include "client/settings/CAppSettings.h"
#include "client/settings/LaunchConfig.h"
#include "client/ui/BackKey.h"
#include "client/ui/DrawingWarmUp.h"
#include "client/ui/SpriteHelpers.h"
#include "network/HttpClient.h"
#include "platform/Device.h"
#include "base/FileUtils.h"
#include "platform/GLView.h"
#include "platform/GLViewImpl.h"
#include "ui/UIWebView.h"

AppDelegate::AppDelegate()
    : m_previousSettingsHost(CAppSettings::SetHost(&m_settingsHost)),
      m_previousGameWindows(CGameEngine::SetWindows(&m_gameWindows)),
      m_previousAccountScreens(IAccountScreens::Install(&m_accountScreens)),
      m_previousPlazaNotices(IPlazaNotices::Install(&m_plazaNotices)) {}

AppDelegate::~AppDelegate() {
    IPlazaNotices::Install(m_previousPlazaNotices);
    IAccountScreens::Install(m_previousAccountScreens);
    CGameEngine::SetWindows(m_previousGameWindows);
    CAppSettings::SetHost(m_previousSettingsHost);
    ge::network::HttpClient::destroyInstance();
    sound::SimpleAudioEngine::end();
    LaunchConfig::DestroyInstance();
}

void AppDelegate::initGLContextAttrs() {
    ge::GLContextAttrs attrs = {8, 8, 8, 8, 24, 8};
    ge::GLView::setGLContextAttrs(attrs);
}

const std::vector<std::string>& AppDelegate::GetPackagedSearchPaths() {
    static const std::vector<std::string> paths = {
        "platform/",          "platform/imgs/",       "platform/imgs/base/",  "platform/imgs/comm/",
        "platform/imgs/login/", "platform/imgs/plaza/", "platform/imgs/room/", "platform/fonts/",
        "platform/sound/",    "src",                  "res",                  "src/platform",
        "src/game",           "src/common",           "res/platform",         "res/game",
        "res/common",         "src/platform/imgs",    "src/platform/imgs/base", "src/platform/imgs/comm",
        "src/platform/imgs/login", "src/platform/imgs/plaza", "src/platform/imgs/room", "src/platform/fonts",
        "src/platform/sound",
    };
    return paths;
}

const std::vector<std::string>& AppDelegate::GetUpdateSearchFolders() {
    static const std::vector<std::string> folders = {
        "",
        "/src",
        "/src/platform",
        "/src/game",
        "/src/common",
        "/src/platform/imgs",
        "/src/platform/imgs/base",
        "/src/platform/imgs/comm",
        "/src/platform/imgs/login",
        "/src/platform/imgs/plaza",
        "/src/platform/imgs/room",
        "/src/platform/fonts",
        "/src/platform/sound",
    };
    return folders;
}

void AppDelegate::AddSearchPaths(const std::string& updatePath) {
    ge::FileUtils* files = ge::FileUtils::getInstance();
    for (const std::string& path : GetPackagedSearchPaths()) files->addSearchPath(path, false);
    for (const std::string& folder : GetUpdateSearchFolders()) files->addSearchPath(updatePath + folder, true);
    // Names resolved before these paths existed must be looked up again.
    files->purgeCachedEntries();
}

bool AppDelegate::applicationDidFinishLaunching() {
    ge::Director* director = ge::Director::getInstance();
    if (!director->getOpenGLView()) {
        ge::GLView* glview = ge::GLViewImpl::create("游戏广场");
        if (glview) director->setOpenGLView(glview);
    }
    SetDesignResolution();
    ge::Device::setKeepScreenOn(true);

    CAppSettings* settings = CAppSettings::GetInstance();
    if (settings) {
        // The stored settings are read once, before the first screen: the switches hold from the
        // options screen on.
        settings->LoadConfig();
        settings->InitScreenMetrics();
        settings->SetDebugMode(false);
        settings->SetDebugSkipUpdate(true);
    }

    const std::string updatePath = GetWritablePath() + "update";
    if (settings) {
        settings->SetUpdatePath(updatePath);
        settings->SetUpdateDir("update");
    }
    AddSearchPaths(updatePath);

    if (settings) settings->SetScriptKey();

    // Sound, the web engine and the screens' draw states are made ready before the first frame:
    // each takes 5-20 ms the first time, which would stall the frame of the first screen that
    // plays a sound, shows a page or draws in that state.
    sound::SimpleAudioEngine::getInstance()->stopBackgroundMusic();  // opens the device; nothing plays
    ge::experimental::ui::WebView::startEngine();
    director->setWarmUpNode(CreateDrawingWarmUp());

    LoadSpriteSheet("platform/imgs/base.plist", "platform/imgs/base.png");
    // The overlays' art (a toast's box, the waiting panel): the first screen may need them
    // before the loading screen loads the rest.
    LoadSpriteSheet("platform/imgs/comm.plist", "platform/imgs/comm.png");
    InstallBackKey(
        [] {
            CRoomSocketSink* room = CRoomSocketSink::GetCurrent();
            return room && room->IsInGame();
        },
        // The game's own leave, asking first while the table plays.
        [] {
            if (CGameEngine* game = CGameEngine::GetCurrent()) game->CloseGame(CGameEngine::kCloseGameText);
        });

    RunWithScene(COptionsLayer::CreateScene());
    ++m_scenesStarted;
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    ge::Director::getInstance()->stopAnimation();
    sound::SimpleAudioEngine::getInstance()->pauseBackgroundMusic();
    if (CRoomSocketSink* room = CRoomSocketSink::GetCurrent()) room->OnEnterBackground();
}

void AppDelegate::applicationWillEnterForeground() {
    ge::Director::getInstance()->startAnimation();
    sound::SimpleAudioEngine::getInstance()->resumeBackgroundMusic();
}
