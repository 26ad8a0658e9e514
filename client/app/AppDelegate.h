// AppDelegate: the client's application object (the single ge::Application): GL attributes,
// the launch sequence (design resolution, settings, search paths with the update folder
// first, the script key, the base sprite sheet, the options screen) and the background and
// foreground hooks. Main thread.
#pragma once

#include <string>
#include <vector>

#include "client/app/AppSettingsHost.h"
#include "client/screens/account/AccountScreens.h"
#include "client/screens/room/GameWindows.h"
#include "client/ui/PlazaNotices.h"
#include "platform/Application.h"

class AppDelegate : public ge::Application {
public:
    // Installs the settings' host, the games' windows and the account screens for the
    // application's life (the ones before come back after).
    AppDelegate();
    ~AppDelegate() override;

    void initGLContextAttrs() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // The packaged search paths, appended in this order.
    static const std::vector<std::string>& GetPackagedSearchPaths();
    // The folders under the update folder U ("" stands for U itself), each put in front in
    // this order, so the last one is searched first.
    static const std::vector<std::string>& GetUpdateSearchFolders();
    // Adds both lists for the update folder U (the writable path followed by "update").
    static void AddSearchPaths(const std::string& updatePath);

    unsigned scenesStarted() const { return m_scenesStarted; }

private:
    unsigned m_scenesStarted = 0;
    AppSettingsHost m_settingsHost;
    IAppSettingsHost* m_previousSettingsHost = nullptr;
    GameWindows m_gameWindows;
    IGameWindows* m_previousGameWindows = nullptr;
    AccountScreens m_accountScreens;
    IAccountScreens* m_previousAccountScreens = nullptr;
    PlazaNotices m_plazaNotices;
    IPlazaNotices* m_previousPlazaNotices = nullptr;
};
