// The application's settings host installed for the whole test process, as the application
// installs it at start: screens and fixtures that register the script host or play music by
// the plaza's state reach it through the settings. Tests of the settings without a host set
// their own (CAppSettings::SetHost).
#include <gtest/gtest.h>

#include "client/app/AppSettingsHost.h"
#include "client/settings/CAppSettings.h"

namespace {

class AppSettingsHostEnvironment : public ::testing::Environment {
public:
    void SetUp() override { CAppSettings::SetHost(&m_host); }
    void TearDown() override { CAppSettings::SetHost(nullptr); }

private:
    AppSettingsHost m_host;
};

const ::testing::Environment* const g_appSettingsHostEnvironment =
    ::testing::AddGlobalTestEnvironment(new AppSettingsHostEnvironment);

} // namespace
