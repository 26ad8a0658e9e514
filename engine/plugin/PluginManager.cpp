// ge::plugin::PluginManager: the plugins loaded by name and unloaded. Main thread only.
#include "PluginManager.h"

namespace ge {
namespace plugin {

namespace {
PluginManager* g_pluginManager = nullptr;
}

PluginManager* PluginManager::getInstance() {
    if (!g_pluginManager) g_pluginManager = new PluginManager();
    return g_pluginManager;
}

void PluginManager::end() {
    delete g_pluginManager;
    g_pluginManager = nullptr;
}

PluginManager::~PluginManager() {
    // Take the map first: a plugin's destructor may reach the manager again.
    std::map<std::string, PluginProtocol*> held;
    held.swap(plugins);
    for (auto& entry : held) delete entry.second;
}

PluginProtocol* PluginManager::loadPlugin(const char* name) {
    if (!name || !*name) return nullptr;
    auto it = plugins.find(name);
    if (it != plugins.end() && it->second) return it->second;
    PluginProtocol* plugin = PluginFactory::getInstance()->createPlugin(name);
    plugins[name] = plugin;
    return plugin;
}

void PluginManager::unloadPlugin(const char* name) {
    if (!name) return;
    auto it = plugins.find(name);
    if (it == plugins.end() || !it->second) return;
    PluginProtocol* plugin = it->second;
    it->second = nullptr;
    delete plugin;
}

} // namespace plugin
} // namespace ge
