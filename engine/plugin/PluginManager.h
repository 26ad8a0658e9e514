// ge::plugin::PluginManager: loads plugins by name through the plugin factory and owns them
// until they are unloaded or the manager goes. Main thread only.
#pragma once

#include <map>
#include <string>

#include "PluginFactory.h"
#include "PluginProtocol.h"

namespace ge {
namespace plugin {

class PluginManager {
public:
    static PluginManager* getInstance();
    // Deletes the manager and every plugin it holds.
    static void end();
    virtual ~PluginManager();

    // The plugin of that name (made when missing or after a failed or unloaded entry); null for
    // a null or empty name or when it cannot be made. Callers cast it to the protocol they expect.
    PluginProtocol* loadPlugin(const char* name);
    PluginProtocol* loadPlugin(const std::string& name) { return loadPlugin(name.c_str()); }
    // Deletes the plugin object and keeps the name with a null entry; pointers to it go stale.
    void unloadPlugin(const char* name);
    void unloadPlugin(const std::string& name) { unloadPlugin(name.c_str()); }

    // Whether a name has an entry (null entries included), for diagnostics and tests.
    bool hasEntry(const std::string& name) const { return plugins.count(name) > 0; }

private:
    PluginManager() = default;
    std::map<std::string, PluginProtocol*> plugins;
};

} // namespace plugin
} // namespace ge
