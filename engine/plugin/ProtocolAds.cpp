// ge::plugin::ProtocolAds: the ads calls passed down to the bound plugin. Main thread only.
#include "ProtocolAds.h"

#include "PluginBridge.h"
#include "plugin/platform/PluginInterfaces.h"
#include "platform/host/Object.h"

namespace ge {
namespace plugin {

namespace {
// Each ads call looks up the platform object bound to this protocol object and forwards to its ads
// interface. With nothing bound, or an object without that interface, the lookup gives null and
// nothing is forwarded. Maps become dictionaries on the way down.
InterfaceAds* boundAds(ProtocolAds* protocol) {
    _PluginOCData* data = PluginBridge::getPlatformData(protocol);
    return data && data->obj ? dynamic_cast<InterfaceAds*>(data->obj.get()) : nullptr;
}
} // namespace

void ProtocolAds::configDeveloperInfo(std::map<std::string, std::string> info) {
    if (info.empty()) {
        PluginBridge::logWarning("The developer info is empty for %s!", getPluginName().c_str());
        return;
    }
    // The dictionary is a temporary that is destroyed when this statement ends.
    if (InterfaceAds* a = boundAds(this)) a->configDeveloperInfo(*PluginBridge::dictionaryFromMap(&info));
}

void ProtocolAds::showAds(std::map<std::string, std::string> info, int position) {
    // An empty map is passed on as an empty dictionary here, whereas configDeveloperInfo stops at
    // one.
    if (InterfaceAds* a = boundAds(this)) a->showAds(*PluginBridge::dictionaryFromMap(&info), position);
}

void ProtocolAds::hideAds(std::map<std::string, std::string> info) {
    if (InterfaceAds* a = boundAds(this)) a->hideAds(*PluginBridge::dictionaryFromMap(&info));
}

void ProtocolAds::queryPoints() {
    if (InterfaceAds* a = boundAds(this)) a->queryPoints();
}

void ProtocolAds::spendPoints(int points) {
    if (InterfaceAds* a = boundAds(this)) a->spendPoints(points);
}

} // namespace plugin
} // namespace ge
