// ge::plugin::AgentManager: the plugins of each kind chosen from a configuration. Main thread only.
#include "AgentManager.h"

#include "PluginManager.h"
#include "ProtocolAds.h"
#include "ProtocolAnalytics.h"
#include "ProtocolIAP.h"
#include "ProtocolShare.h"
#include "ProtocolSocial.h"
#include "ProtocolUser.h"

namespace ge {
namespace plugin {

namespace {

AgentManager* g_agentManager = nullptr;

// The keys looked up in the info dictionary; init() uses the same names, so a new kind has to be
// added in both places.
const char* const kAgentKinds[] = {"PluginUser", "PluginShare", "PluginSocial",
                                   "PluginAds", "PluginAnalytics", "PluginIAP"};

std::map<std::string, std::string>& agentInfoDictionary() {
    // Kept apart from the manager, so the configuration survives end() and serves the next
    // instance.
    static std::map<std::string, std::string> info;
    return info;
}

} // namespace

AgentManager* AgentManager::getInstance() {
    if (!g_agentManager) g_agentManager = new AgentManager();
    return g_agentManager;
}

// Deleting runs purge() through the destructor. A later getInstance() makes a fresh manager, so
// pointers to the old one must not be kept.
void AgentManager::end() {
    delete g_agentManager;
    g_agentManager = nullptr;
}

AgentManager::~AgentManager() { purge(); }

void AgentManager::setInfoDictionary(std::map<std::string, std::string> info) {
    agentInfoDictionary() = std::move(info);
}

bool AgentManager::initWithConfigureFile() {
    std::map<std::string, std::string> conf;
    for (const char* key : kAgentKinds) {
        auto it = agentInfoDictionary().find(key);
        // Kinds with no name or an empty one are left out; if none remain, init() returns false.
        if (it != agentInfoDictionary().end() && !it->second.empty()) conf[key] = it->second;
    }
    return init(conf);
}

// True means that the configuration named something, not that each plugin loaded; a slot may still
// be null.
bool AgentManager::init(std::map<std::string, std::string>& conf) {
    if (conf.empty()) return false;
    PluginManager* manager = PluginManager::getInstance();
    auto load = [&](const char* key, std::string& name) -> PluginProtocol* {
        auto it = conf.find(key);
        if (it == conf.end()) return nullptr;
        // The name is kept beside the slot because purge() unloads by name.
        name = it->second;
        return manager->loadPlugin(name.c_str());
    };
    // The cast gives null when the plugin did not load or is of another kind. Kinds absent from
    // conf keep their present slot.
    if (conf.count("PluginUser")) pUser = dynamic_cast<ProtocolUser*>(load("PluginUser", userName));
    if (conf.count("PluginShare")) pShare = dynamic_cast<ProtocolShare*>(load("PluginShare", shareName));
    if (conf.count("PluginSocial")) pSocial = dynamic_cast<ProtocolSocial*>(load("PluginSocial", socialName));
    if (conf.count("PluginAds")) pAds = dynamic_cast<ProtocolAds*>(load("PluginAds", adsName));
    if (conf.count("PluginAnalytics"))
        pAnalytics = dynamic_cast<ProtocolAnalytics*>(load("PluginAnalytics", analyticsName));
    if (conf.count("PluginIAP")) pIAP = dynamic_cast<ProtocolIAP*>(load("PluginIAP", iapName));
    return true;
}

void AgentManager::purge() {
    // One owner: the manager deletes, the slots only forget.
    PluginManager* manager = PluginManager::getInstance();
    // Takes slot and name by reference and clears both, so a second purge() finds null slots and
    // unloads nothing twice.
    auto drop = [&](auto*& slot, std::string& name) {
        if (slot) manager->unloadPlugin(name.c_str());
        slot = nullptr;
        name.clear();
    };
    drop(pUser, userName);
    drop(pShare, shareName);
    drop(pSocial, socialName);
    drop(pAds, adsName);
    drop(pAnalytics, analyticsName);
    drop(pIAP, iapName);
}

} // namespace plugin
} // namespace ge
