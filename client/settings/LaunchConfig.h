// LaunchConfig: the optional launch configuration config.json (initial view size, project name,
// entry script, orientation, the development tools' ports, screen sizes). Made on first use;
// the development runtime's folder is searched first only while the development runtime is on.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <rapidjson/document.h>

class LaunchConfig {
public:
    static constexpr int32_t kDefaultConsolePort = 6010;
    static constexpr int32_t kDefaultUploadPort = 6020;

    struct tagScreenSize {
        std::string title;
        int32_t width;
        int32_t height;
    };

    // Creates the instance with the defaults and reads config.json on the first call.
    static LaunchConfig* GetInstance();
    // The next GetInstance creates and reads it again.
    static void DestroyInstance();

    // Whether the development runtime's folder ("debugruntime/" under the writable path) is
    // searched for config.json. Off unless the build settings say "developmentRuntime": "1".
    static bool IsDevelopmentRuntimeOn();
    static void SetDevelopmentRuntimeOn(bool on);
    // The development runtime's folder, with forward slashes and a trailing "/".
    static std::string GetDebugRuntimeFolder();

    // Resolves and applies config.json; a missing or invalid file leaves the defaults.
    void ReadConfig();
    // Applies the text as config.json's (pathForLog names it in the parse-error line).
    void ApplyConfigText(const std::string& text, const std::string& pathForLog);

    bool IsLandscape() const { return m_landscape; }
    bool IsWindowTop() const { return m_windowTop; }
    float GetInitViewWidth() const { return m_viewWidth; }
    float GetInitViewHeight() const { return m_viewHeight; }
    const std::string& GetName() const { return m_name; }
    const std::string& GetEntry() const { return m_entry; }
    int32_t GetConsolePort() const { return m_consolePort; }
    int32_t GetUploadPort() const { return m_uploadPort; }
    const std::vector<tagScreenSize>& GetScreenSizes() const { return m_screenSizes; }

private:
    LaunchConfig() = default;
    void ApplyInitConfig(const rapidjson::Value& init);

    std::vector<tagScreenSize> m_screenSizes;
    float m_viewWidth = 960.0f;
    float m_viewHeight = 640.0f;
    std::string m_name = "kxplaza";
    std::string m_entry = "src/main.lua";
    bool m_landscape = true;
    bool m_windowTop = false;
    int32_t m_consolePort = kDefaultConsolePort;
    int32_t m_uploadPort = kDefaultUploadPort;
    rapidjson::Document m_document;
};
