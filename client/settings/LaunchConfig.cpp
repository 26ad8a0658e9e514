// LaunchConfig: reading config.json. Main thread only.
#include "client/settings/LaunchConfig.h"

#include <rapidjson/error/en.h>

#include <algorithm>

#include "base/Log.h"
#include "client/base/CommonHelpers.h"
#include "client/settings/CBuildSettings.h"
#include "base/FileUtils.h"
#include "base/JsonReading.h"

namespace {
// Turns the optional config.json into launch settings held by one object made on demand. The first
// GetInstance call builds it with its defaults and runs ReadConfig, which finds and loads the
// text; ApplyConfigText parses that and hands init_cfg to ApplyInitConfig. The small readers check
// presence and type and leave their output untouched on a mismatch, so a bad value keeps the
// setting already there. The instance and the development flag are plain globals without locking,
// and the flag outlives DestroyInstance.
LaunchConfig* g_launchConfig = nullptr;
int g_launchConfigDevelopment = -1;  // -1: not decided yet, read from the build settings

bool launchConfigReadString(const rapidjson::Value& object, const char* key, std::string& out) {
    auto it = object.FindMember(key);
    if (it == object.MemberEnd() || !it->value.IsString()) return false;
    out.assign(it->value.GetString(), it->value.GetStringLength());
    return true;
}

bool launchConfigReadInt(const rapidjson::Value& object, const char* key, int32_t& out) {
    auto it = object.FindMember(key);
    // Only a whole number in the signed 32-bit range passes: 6010 does, while 6010.0, "6010" and
    // 3000000000 leave out as it was.
    if (it == object.MemberEnd() || !it->value.IsInt()) return false;
    out = it->value.GetInt();
    return true;
}

bool launchConfigReadUint(const rapidjson::Value& object, const char* key, uint32_t& out) {
    auto it = object.FindMember(key);
    if (it == object.MemberEnd() || !it->value.IsUint()) return false;
    out = it->value.GetUint();
    return true;
}

bool launchConfigReadBool(const rapidjson::Value& object, const char* key, bool& out) {
    auto it = object.FindMember(key);
    if (it == object.MemberEnd() || !it->value.IsBool()) return false;
    out = it->value.GetBool();
    return true;
}
} // namespace

LaunchConfig* LaunchConfig::GetInstance() {
    if (!g_launchConfig) {
        // Stored before ReadConfig runs, so a GetInstance call made during the read gets this
        // object instead of building another.
        g_launchConfig = new LaunchConfig();
        g_launchConfig->ReadConfig();
    }
    return g_launchConfig;
}

// Pointers handed out by GetInstance are dead after this; without an instance it does nothing.
void LaunchConfig::DestroyInstance() {
    delete g_launchConfig;
    g_launchConfig = nullptr;
}

bool LaunchConfig::IsDevelopmentRuntimeOn() {
    // The build setting is read at most once, and not at all if SetDevelopmentRuntimeOn was called
    // first.
    if (g_launchConfigDevelopment < 0) {
        const std::string value = CBuildSettings::GetInstance().Get("developmentRuntime");
        g_launchConfigDevelopment = (value == "1" || value == "true") ? 1 : 0;
    }
    return g_launchConfigDevelopment == 1;
}

void LaunchConfig::SetDevelopmentRuntimeOn(bool on) { g_launchConfigDevelopment = on ? 1 : 0; }

std::string LaunchConfig::GetDebugRuntimeFolder() {
    return ReplaceAll(GetWritablePath() + "debugruntime/", "\\", "/");
}

void LaunchConfig::ReadConfig() {
    ge::FileUtils* files = ge::FileUtils::getInstance();
    if (!files) return;
    std::string path;
    std::string text;
    if (IsDevelopmentRuntimeOn()) {
        // The search paths are shared by the whole program, so the debug folder goes in front only
        // for this lookup and read; the saved list is then put back.
        const std::vector<std::string> saved = files->getSearchPaths();
        std::vector<std::string> searched = saved;
        searched.insert(searched.begin(), GetDebugRuntimeFolder());
        files->setSearchPaths(searched);
        path = files->fullPathForFilename("config.json");
        text = files->getStringFromFile(path);
        files->setSearchPaths(saved);
    } else {
        path = files->fullPathForFilename("config.json");
        text = files->getStringFromFile(path);
    }
    // A missing file ends here with the defaults intact and no parse warning.
    if (text.empty()) return;
    ApplyConfigText(text, path);
}

void LaunchConfig::ApplyConfigText(const std::string& text, const std::string& pathForLog) {
    // The iterative parser does not recurse per nesting level, so deeply nested text cannot
    // exhaust the stack before the depth check below.
    m_document.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
    if (m_document.HasParseError() || !ge::jsonDepthWithin(m_document)) {
        ge::logWarning("read json file %s failed because of %s", pathForLog.c_str(),
                m_document.HasParseError() ? rapidjson::GetParseError_En(m_document.GetParseError())
                                           : "nesting too deep");
        m_document.SetObject();
        return;
    }
    // Valid JSON may still have an array or a number at its root, and FindMember needs an object.
    if (!m_document.IsObject()) return;

    auto init = m_document.FindMember("init_cfg");
    if (init != m_document.MemberEnd() && init->value.IsObject()) ApplyInitConfig(init->value);

    auto sizes = m_document.FindMember("simulator_screen_size");
    if (sizes != m_document.MemberEnd() && sizes->value.IsArray()) {
        for (const auto& entry : sizes->value.GetArray()) {
            if (!entry.IsObject()) continue;
            // Width and height start unset, so an entry is kept only when all three reads succeed.
            tagScreenSize size;
            if (!launchConfigReadString(entry, "title", size.title) ||
                !launchConfigReadInt(entry, "width", size.width) ||
                !launchConfigReadInt(entry, "height", size.height)) {
                continue;
            }
            m_screenSizes.push_back(size);
        }
    }
}

void LaunchConfig::ApplyInitConfig(const rapidjson::Value& init) {
    uint32_t width = 0;
    uint32_t height = 0;
    // Both sides are needed, or neither is applied. The longer one becomes the width whatever
    // isLandscape says: 640 by 960 gives 960 by 640.
    if (launchConfigReadUint(init, "width", width) && launchConfigReadUint(init, "height", height)) {
        m_viewWidth = static_cast<float>(std::max(width, height));
        m_viewHeight = static_cast<float>(std::min(width, height));
    }
    launchConfigReadString(init, "name", m_name);
    launchConfigReadBool(init, "isLandscape", m_landscape);
    launchConfigReadString(init, "entry", m_entry);
    int32_t port = 0;
    // Zero or a negative port selects the default; a missing or mistyped one leaves the member
    // alone.
    if (launchConfigReadInt(init, "consolePort", port)) m_consolePort = port > 0 ? port : kDefaultConsolePort;
    if (launchConfigReadInt(init, "uploadPort", port)) m_uploadPort = port > 0 ? port : kDefaultUploadPort;
    launchConfigReadBool(init, "isWindowTop", m_windowTop);
}
