// ShareWrapper: a share plugin's result taken to the bound ProtocolShare. Main thread only.
#include "plugin/platform/ShareWrapper.h"

#include <string>

#include "plugin/PluginBridge.h"
#include "plugin/ProtocolShare.h"

namespace ge {
namespace plugin {

// Hands a share result to the ProtocolShare bound to the reporting object: to its listener if set,
// otherwise to its callback, never to both. With no protocol or no receiver the result is dropped
// with a warning. A null message becomes an empty string.
void ShareWrapper::onShareResult(const host::Object* plugin, int ret, const char* message) {
    auto* share = dynamic_cast<ProtocolShare*>(PluginBridge::getPluginFor(plugin));
    if (!share) {
        PluginBridge::logWarning("Can't find the native object of the Share plugin");
        return;
    }
    std::string text = message ? message : "";
    if (ShareResultListener* listener = share->getResultListener()) {
        listener->onShareResult(ret, text.c_str());
    } else if (const ProtocolShare::ProtocolShareCallback& callback = share->getCallback()) {
        // The copy outlives a callback that replaces the stored one while running.
        ProtocolShare::ProtocolShareCallback copy = callback;
        copy(ret, text);
    } else {
        PluginBridge::logWarning("Can't find the listener of plugin %s", share->getPluginName().c_str());
    }
}

} // namespace plugin
} // namespace ge
