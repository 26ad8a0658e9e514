// ge::plugin::PluginManager and PluginFactory. Main thread only.
#include "PluginManager.h"

#include "base/Log.h"

namespace ge {
namespace plugin {

PluginFactory* PluginFactory::getInstance() {
    static PluginFactory factory;
    return &factory;
}

void PluginFactory::registerPlugin(const std::string& name, Maker maker) {
    if (!name.empty() && maker) {
        makers[name] = std::move(maker);
    }
}

void PluginFactory::unregisterPlugin(const std::string& name) { makers.erase(name); }

PluginProtocol* PluginFactory::createPlugin(const std::string& name) const {
    auto it = makers.find(name);
    if (it == makers.end()) {
        return nullptr;
    }
    PluginProtocol* plugin = it->second();
    if (plugin) {
        plugin->setPluginName(name);
    }
    return plugin;
}

namespace {
PluginManager* g_pluginManager = nullptr;
}

PluginManager* PluginManager::getInstance() {
    if (!g_pluginManager) {
        g_pluginManager = new PluginManager();
    }
    return g_pluginManager;
}

void PluginManager::end() {
    delete g_pluginManager;
    g_pluginManager = nullptr;
}

PluginProtocol* PluginManager::loadPlugin(const std::string& name) {
    if (name.empty()) {
        return nullptr;
    }
    auto it = plugins.find(name);
    if (it != plugins.end()) {
        return it->second.get();
    }
    PluginProtocol* plugin = PluginFactory::getInstance()->createPlugin(name);
    if (!plugin) {
        log("Can't find plugin %s", name.c_str());
        return nullptr;
    }
    plugins[name].reset(plugin);
    return plugin;
}

void PluginManager::unloadPlugin(const std::string& name) { plugins.erase(name); }

} // namespace plugin
} // namespace ge
