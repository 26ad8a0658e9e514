// ge::plugin::PluginProtocol: base of the plugin objects the plugin manager loads by name.
// Main thread only.
#pragma once

#include <string>

namespace ge {
namespace plugin {

class PluginProtocol {
public:
    virtual ~PluginProtocol() = default;

    const std::string& getPluginName() const { return pluginName; }
    void setPluginName(const std::string& name) { pluginName = name; }
    // Forwards the debug switch to the plugin when it supports one.
    virtual void setDebugMode(bool debug) { debugMode = debug; }
    bool isDebugMode() const { return debugMode; }

private:
    std::string pluginName;
    bool debugMode = false;
};

} // namespace plugin
} // namespace ge
