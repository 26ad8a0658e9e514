// ge::plugin::AgentManager: at most one plugin of each kind (user, share, social, ads,
// analytics, purchase) chosen by class name. Not used by the client. The plugin manager owns
// the plugins; the agent only points at them. Main thread only.
#pragma once

#include <map>
#include <string>

namespace ge {
namespace plugin {

class ProtocolAds;
class ProtocolAnalytics;
class ProtocolIAP;
class ProtocolShare;
class ProtocolSocial;
class ProtocolUser;

class AgentManager {
public:
    static AgentManager* getInstance();
    static void end();
    virtual ~AgentManager();

    // Keys "PluginUser", "PluginShare", "PluginSocial", "PluginAds", "PluginAnalytics" and
    // "PluginIAP" name the class to load for that kind; other keys are ignored. False when empty.
    virtual bool initWithConfigureFile();
    virtual bool init(std::map<std::string, std::string>& conf);
    // Unloads the plugins of the six kinds through the manager and empties the slots.
    virtual void purge();

    // The application's info values the configure-file form reads (set by the host start-up).
    static void setInfoDictionary(std::map<std::string, std::string> info);

    ProtocolUser* getUserPlugin() const { return pUser; }
    ProtocolShare* getSharePlugin() const { return pShare; }
    ProtocolSocial* getSocialPlugin() const { return pSocial; }
    ProtocolAds* getAdsPlugin() const { return pAds; }
    ProtocolAnalytics* getAnalyticsPlugin() const { return pAnalytics; }
    ProtocolIAP* getIAPPlugin() const { return pIAP; }

private:
    AgentManager() = default;

    ProtocolUser* pUser = nullptr;
    ProtocolShare* pShare = nullptr;
    ProtocolSocial* pSocial = nullptr;
    ProtocolAds* pAds = nullptr;
    ProtocolAnalytics* pAnalytics = nullptr;
    ProtocolIAP* pIAP = nullptr;
    // The names the slots were loaded under, to unload them through the manager.
    std::string userName, shareName, socialName, adsName, analyticsName, iapName;
};

} // namespace plugin
} // namespace ge
