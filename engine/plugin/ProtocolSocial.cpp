// ge::plugin::ProtocolSocial: the leaderboard and achievement calls passed down. Main thread only.
#include "ProtocolSocial.h"

#include "PluginBridge.h"
#include "plugin/platform/PluginInterfaces.h"
#include "platform/host/Object.h"

namespace ge {
namespace plugin {

namespace {
// Forwards score, leaderboard and achievement calls to the platform object bound to this protocol
// object. The object is looked up anew for each call, and if it is missing or lacks the social
// interface the request ends there. No outcome comes back through these methods, so a caller
// cannot tell a dropped request from a forwarded one.
InterfaceSocial* boundSocial(ProtocolSocial* protocol) {
    _PluginOCData* data = PluginBridge::getPlatformData(protocol);
    return data && data->obj ? dynamic_cast<InterfaceSocial*>(data->obj.get()) : nullptr;
}
} // namespace

void ProtocolSocial::configDeveloperInfo(std::map<std::string, std::string> info) {
    if (info.empty()) {
        PluginBridge::logWarning("The developer info is empty for %s!", getPluginName().c_str());
        return;
    }
    if (InterfaceSocial* s = boundSocial(this)) s->configDeveloperInfo(*PluginBridge::dictionaryFromMap(&info));
}

void ProtocolSocial::submitScore(const char* leaderboardId, long score) {
    // A null id reaches the plugin as an empty string; the score is passed on unchanged.
    if (InterfaceSocial* s = boundSocial(this)) s->submitScore(leaderboardId ? leaderboardId : "", score);
}

void ProtocolSocial::showLeaderboard(const char* leaderboardId) {
    if (InterfaceSocial* s = boundSocial(this)) s->showLeaderboard(leaderboardId ? leaderboardId : "");
}

void ProtocolSocial::unlockAchievement(std::map<std::string, std::string> info) {
    // No check for an empty map here: it goes down as an empty dictionary.
    if (InterfaceSocial* s = boundSocial(this)) s->unlockAchievement(*PluginBridge::dictionaryFromMap(&info));
}

void ProtocolSocial::showAchievements() {
    if (InterfaceSocial* s = boundSocial(this)) s->showAchievements();
}

} // namespace plugin
} // namespace ge
