// ge::plugin::PluginProtocol: the debug switch passed to the bound plugin. Main thread only.
#include "PluginProtocol.h"

#include "PluginBridge.h"
#include "plugin/platform/PluginInterfaces.h"
#include "platform/host/ClassRegistry.h"
#include "platform/host/Object.h"

namespace ge {
namespace plugin {

PluginProtocol::~PluginProtocol() { PluginBridge::unbindPlatformObject(this); }

void PluginProtocol::setDebugMode(bool debug) {
    _PluginOCData* data = PluginBridge::getPlatformData(this);
    if (!data || !data->obj) {
        PluginBridge::logWarning("Plugin %s is not initialized", pluginName.c_str());
        return;
    }
    auto* plugin = dynamic_cast<PluginInterface*>(data->obj.get());
    // The selector set of the class it was loaded as (one C++ class may stand behind several).
    if (plugin && host::ClassRegistry::respondsTo(data->className, "setDebugMode:")) {
        plugin->setDebugMode(debug);
    } else {
        PluginBridge::logWarning("Can't find function 'setDebugMode' in class '%s'", data->className.c_str());
    }
}

} // namespace plugin
} // namespace ge
