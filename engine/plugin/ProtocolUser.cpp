// ge::plugin::ProtocolUser: the login calls passed down to the bound plugin. Main thread only.
#include "ProtocolUser.h"

#include "PluginBridge.h"
#include "plugin/platform/PluginInterfaces.h"
#include "platform/host/Object.h"

namespace ge {
namespace plugin {

namespace {
// Passes the login calls down to the platform object bound to the protocol, which boundUser looks
// up afresh on every call. The lookup gives null when the bridge has no data for the protocol, the
// data holds no object, or the object does not implement InterfaceUser. Actions then do nothing,
// and queries answer false or an empty string.
InterfaceUser* boundUser(ProtocolUser* protocol) {
    _PluginOCData* data = PluginBridge::getPlatformData(protocol);
    return data && data->obj ? dynamic_cast<InterfaceUser*>(data->obj.get()) : nullptr;
}
} // namespace

void ProtocolUser::configDeveloperInfo(std::map<std::string, std::string> info) {
    // An empty map is logged and goes no further, whether or not a plugin is bound.
    if (info.empty()) {
        PluginBridge::logWarning("The developer info is empty for %s!", getPluginName().c_str());
        return;
    }
    if (InterfaceUser* user = boundUser(this)) user->configDeveloperInfo(*PluginBridge::dictionaryFromMap(&info));
}

void ProtocolUser::login() {
    if (InterfaceUser* user = boundUser(this)) user->login();
}

void ProtocolUser::logout() {
    if (InterfaceUser* user = boundUser(this)) user->logout();
}

bool ProtocolUser::isLogined() {
    InterfaceUser* user = boundUser(this);
    return user ? user->isLogined() : false;
}

std::string ProtocolUser::getSessionID() {
    InterfaceUser* user = boundUser(this);
    return user ? user->getSessionID() : std::string();
}

} // namespace plugin
} // namespace ge
