// ge::plugin::PluginFactory: a registered plugin class made and wrapped. Main thread only.
#include "PluginFactory.h"

#include "PluginBridge.h"
#include "ProtocolAds.h"
#include "ProtocolAnalytics.h"
#include "ProtocolIAP.h"
#include "ProtocolShare.h"
#include "ProtocolSocial.h"
#include "ProtocolUser.h"
#include "plugin/platform/BuiltinPlugins.h"
#include "plugin/platform/PluginInterfaces.h"
#include "platform/host/ClassRegistry.h"

namespace ge {
namespace plugin {

namespace {
// Turns a class name into a working plugin. The class registry supplies a maker, the object it
// makes is tested against six plugin interfaces, and the matching protocol object is created,
// named and bound to it. No record of the result is kept here, so the caller owns it, and purging
// the factory leaves existing plugins alone.
PluginFactory* g_pluginFactory = nullptr;
}

PluginFactory* PluginFactory::getInstance() {
    if (!g_pluginFactory) {
        // Assigned before the built-in plugins are ensured, so a nested getInstance would find
        // this instance rather than make a second one.
        g_pluginFactory = new PluginFactory();
        ensureBuiltinPlugins();
    }
    return g_pluginFactory;
}

void PluginFactory::purgeFactory() {
    delete g_pluginFactory;
    g_pluginFactory = nullptr;
}

PluginProtocol* PluginFactory::createPlugin(const char* name) {
    if (!name || !*name) return nullptr;
    host::ClassRegistry::Factory make = host::ClassRegistry::lookUp(name);
    if (!make) {
        PluginBridge::logWarning("Class '%s' can not be loaded (is the plugin class registered in the plugin registry?)",
                          name);
        return nullptr;
    }
    std::shared_ptr<host::Object> obj = make();
    if (!obj) return nullptr;

    PluginProtocol* plugin = nullptr;
    host::Object* raw = obj.get();
    // The first match wins: a class with both the ads and the user interface becomes a
    // ProtocolAds.
    if (dynamic_cast<InterfaceAds*>(raw)) {
        plugin = new ProtocolAds();
    } else if (dynamic_cast<InterfaceAnalytics*>(raw)) {
        plugin = new ProtocolAnalytics();
    } else if (dynamic_cast<InterfaceIAP*>(raw)) {
        plugin = new ProtocolIAP();
    } else if (dynamic_cast<InterfaceShare*>(raw)) {
        plugin = new ProtocolShare();
    } else if (dynamic_cast<InterfaceSocial*>(raw)) {
        plugin = new ProtocolSocial();
    } else if (dynamic_cast<InterfaceUser*>(raw)) {
        plugin = new ProtocolUser();
    } else {
        PluginBridge::logWarning("Plugin %s not implements a right protocol", name);
        return nullptr;
    }
    plugin->setPluginName(name);
    // From here the bridge holds the platform object, and deleting the protocol object releases
    // it.
    PluginBridge::bindPlatformObject(plugin, std::move(obj), name);
    return plugin;
}

} // namespace plugin
} // namespace ge
