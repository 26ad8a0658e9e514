// CAppSettings: the process-wide settings object. So far only the switches the purchase code
// reads; the settings store adds the rest. Main thread only.
#pragma once

class CAppSettings {
public:
    CAppSettings();
    ~CAppSettings();
    CAppSettings(const CAppSettings&) = delete;
    CAppSettings& operator=(const CAppSettings&) = delete;

    static CAppSettings* GetInstance();

    void SetDebugMode(bool on) { m_debugMode = on; }
    bool IsDebugMode() const { return m_debugMode; }
    void SetIAPEnabled(bool on) { m_iapEnabled = on; }
    bool IsIAPEnabled() const { return m_iapEnabled; }

private:
    bool m_debugMode = false;
    bool m_iapEnabled = true;
};
