// What the application installs at its start, installed for the whole test process: the
// settings' host (the script host's set-up, music by the plaza's state), the games' windows
// (the lobby's chat dialog and player card), the account screens the plaza opens and the
// notices the lobby's data tells the player. Tests of any without them set their own.
#include <gtest/gtest.h>

#include "client/app/AppSettingsHost.h"
#include "client/game/CGameEngine.h"
#include "client/screens/account/AccountScreens.h"
#include "client/screens/room/GameWindows.h"
#include "client/settings/CAppSettings.h"
#include "client/ui/PlazaNotices.h"

namespace {

class ApplicationDoorsEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        CAppSettings::SetHost(&m_host);
        CGameEngine::SetWindows(&m_windows);
        IAccountScreens::Install(&m_accountScreens);
        IPlazaNotices::Install(&m_plazaNotices);
    }
    void TearDown() override {
        IPlazaNotices::Install(nullptr);
        IAccountScreens::Install(nullptr);
        CGameEngine::SetWindows(nullptr);
        CAppSettings::SetHost(nullptr);
    }

private:
    AppSettingsHost m_host;
    GameWindows m_windows;
    AccountScreens m_accountScreens;
    PlazaNotices m_plazaNotices;
};

const ::testing::Environment* const g_applicationDoorsEnvironment =
    ::testing::AddGlobalTestEnvironment(new ApplicationDoorsEnvironment);

} // namespace
