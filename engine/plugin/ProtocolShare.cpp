// ge::plugin::ProtocolShare: the share call passed down and its result up. Main thread only.
#include "ProtocolShare.h"

#include "PluginBridge.h"
#include "plugin/platform/PluginInterfaces.h"
#include "platform/host/Object.h"

namespace ge {
namespace plugin {

namespace {

// Passes share requests down to the bound platform object and hands results up to the listener.
// Both directions meet in onShareResult, which also serves the failure that share raises itself
// for an empty map. Without a bound share interface, a non-empty request is dropped and no result
// follows from here.
InterfaceShare* boundShare(ProtocolShare* protocol) {
    _PluginOCData* data = PluginBridge::getPlatformData(protocol);
    return data && data->obj ? dynamic_cast<InterfaceShare*>(data->obj.get()) : nullptr;
}

} // namespace

void ProtocolShare::configDeveloperInfo(TShareDeveloperInfo info) {
    if (info.empty()) {
        PluginBridge::logWarning("The developer info is empty for %s!", getPluginName().c_str());
        return;
    }
    if (InterfaceShare* share = boundShare(this)) share->configDeveloperInfo(*PluginBridge::dictionaryFromMap(&info));
}

void ProtocolShare::share(TShareInfo info) {
    if (info.empty()) {
        // Copied first, because the listener may unload this plugin and the warning below still
        // needs the name.
        const std::string name = getPluginName();
        if (listener_) onShareResult(kShareFail, "Share info error");
        PluginBridge::logWarning("The Share info of %s is empty!", name.c_str());
        return;
    }
    if (InterfaceShare* share = boundShare(this)) share->share(*PluginBridge::dictionaryFromMap(&info));
}

void ProtocolShare::onShareResult(int code, const char* message) {
    const std::string name = getPluginName();
    // A local copy turns null into an empty string and stays valid for the log line after the
    // listener returns.
    const std::string text = message ? message : "";
    if (listener_) {
        listener_->onShareResult(code, text.c_str());
    } else {
        PluginBridge::logWarning("Share result listener of %s is null!", name.c_str());
    }
    PluginBridge::log("Share result of %s is : %d(%s)", name.c_str(), code, text.c_str());
}

} // namespace plugin
} // namespace ge
