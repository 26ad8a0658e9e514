// ge::plugin::PluginProtocol: base of the protocol objects the plugin factory makes; each is
// bound to one platform plugin object through the bridge. Main thread only.
#pragma once

#include <string>

namespace ge {
namespace plugin {

class PluginProtocol {
public:
    PluginProtocol() = default;
    PluginProtocol(const PluginProtocol&) = delete;
    PluginProtocol& operator=(const PluginProtocol&) = delete;
    // Unbinds (and so releases) the platform object.
    virtual ~PluginProtocol();

    // The platform class name the plugin was loaded as.
    const std::string& getPluginName() const { return pluginName; }
    void setPluginName(const char* name) { pluginName = name ? name : ""; }

    // Passes the switch to the platform object when its class answers "setDebugMode:".
    void setDebugMode(bool debug);

private:
    std::string pluginName;
};

} // namespace plugin
} // namespace ge
