// ge::plugin::PluginManager: loads plugin objects by name through the plugin factory and owns
// them until unloaded. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "PluginProtocol.h"

namespace ge {
namespace plugin {

// Makes plugin objects by name; the platform layer (or a test) registers the makers it has.
class PluginFactory {
public:
    using Maker = std::function<PluginProtocol*()>;

    static PluginFactory* getInstance();
    void registerPlugin(const std::string& name, Maker maker);
    void unregisterPlugin(const std::string& name);
    // A new plugin object, or null for an unknown name.
    PluginProtocol* createPlugin(const std::string& name) const;

private:
    std::map<std::string, Maker> makers;
};

class PluginManager {
public:
    static PluginManager* getInstance();
    static void end();

    // The plugin of that name, created when missing; null for an unknown or empty name.
    PluginProtocol* loadPlugin(const std::string& name);
    // Deletes the plugin object; pointers to it become invalid.
    void unloadPlugin(const std::string& name);

private:
    std::map<std::string, std::unique_ptr<PluginProtocol>> plugins;
};

} // namespace plugin
} // namespace ge
