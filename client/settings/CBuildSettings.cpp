// CBuildSettings: flat JSON file of build-time strings. Main thread at start-up.
#include "client/settings/CBuildSettings.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <rapidjson/document.h>

#include "base/Log.h"
#include "base/FileUtils.h"
#include "base/JsonReading.h"

// Fills a map of named strings from a JSON object and answers lookups from it. The first
// GetInstance call picks a path, LoadFromFile reads the bytes and LoadFromText parses them,
// swapping the new map in only when the whole object is acceptable. A failed load leaves the map
// as it was, so after a failed first load Get answers with empty strings.
CBuildSettings& CBuildSettings::GetInstance() {
    static CBuildSettings* instance = [] {
        auto* settings = new CBuildSettings();
        const std::string path = DefaultPath();
        if (!path.empty()) settings->LoadFromFile(path);
        return settings;
    }();
    return *instance;
}

std::string CBuildSettings::DefaultPath() {
    const char* env = getenv("PLAZA_BUILD_SETTINGS");
    // A variable that is set but empty counts as unset.
    if (env && *env) return env;
    ge::FileUtils* files = ge::FileUtils::getInstance();
    return files ? files->getFullPathIfFound(kResourceName) : std::string();
}

bool CBuildSettings::LoadFromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ge::logError("CBuildSettings: cannot read the build settings file %s", path.c_str());
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return LoadFromText(text.str());
}

bool CBuildSettings::LoadFromText(const std::string& text) {
    rapidjson::Document doc;
    if (!ge::parseJsonDocument(doc, text) || !doc.IsObject()) {
        ge::logError("CBuildSettings: the build settings are not a JSON object");
        return false;
    }
    std::map<std::string, std::string> values;
    for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it) {
        if (!it->value.IsString()) {
            ge::logWarning("CBuildSettings: setting \"%s\" is not a string", it->name.GetString());
            // One value that is not a string rejects the whole text: {"a":"x","b":1} stores
            // neither, since only the local map has been touched.
            return false;
        }
        values[std::string(it->name.GetString(), it->name.GetStringLength())] =
            std::string(it->value.GetString(), it->value.GetStringLength());
    }
    m_values.swap(values);
    return true;
}

std::string CBuildSettings::Get(const std::string& name) const {
    auto it = m_values.find(name);
    return it == m_values.end() ? std::string() : it->second;
}
