// CBuildSettings: values that a build is configured with and that must not live in the code
// (the packaged scripts' key and sign). Read once from a flat JSON file of string values:
// $PLAZA_BUILD_SETTINGS when set, else the file the build wrote into the resource tree
// (plaza-build-settings.json, from the CMake cache). Loaded on the main thread; read-only
// afterwards.
#pragma once

#include <map>
#include <string>

class CBuildSettings {
public:
    static constexpr const char* kResourceName = "plaza-build-settings.json";

    // The process-wide settings, loaded from DefaultPath() on first use (empty when there is
    // no file).
    static CBuildSettings& GetInstance();
    // $PLAZA_BUILD_SETTINGS when set, else kResourceName found through the file utilities;
    // "" when neither is there.
    static std::string DefaultPath();

    // Replaces the values with the file's; on failure logs why (never a value) and keeps them.
    bool LoadFromFile(const std::string& path);
    bool LoadFromText(const std::string& text);

    // "" when the setting is missing.
    std::string Get(const std::string& name) const;
    bool Has(const std::string& name) const { return m_values.count(name) != 0; }

private:
    std::map<std::string, std::string> m_values;
};
