// CAppSettings: the single instance, registered by its constructor. Main thread only.
#include "client/app/CAppSettings.h"

namespace {
CAppSettings* g_appSettingsInstance = nullptr;
}

static CAppSettings g_appSettings;

CAppSettings::CAppSettings() {
    if (!g_appSettingsInstance) {
        g_appSettingsInstance = this;
    }
}

CAppSettings::~CAppSettings() {
    if (g_appSettingsInstance == this) {
        g_appSettingsInstance = nullptr;
    }
}

CAppSettings* CAppSettings::GetInstance() { return g_appSettingsInstance; }
