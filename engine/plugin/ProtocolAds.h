// ge::plugin::ProtocolAds: advertisement plugins (offered; this program shows no ads). Results
// come up through AdsWrapper. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "PluginProtocol.h"

namespace ge {
namespace plugin {

// Sends ads requests down to a bound platform plugin and holds whoever wants the results. The
// requests return nothing; a result code or points for the player have their own calls on the
// listener interface. Listener and callback are stored separately, so setting one leaves the other
// in place.
class ProtocolAds;

class AdsListener {
public:
    virtual ~AdsListener() = default;
    virtual void onAdsResult(int code, const char* message) = 0;
    virtual void onPlayerGetPoints(ProtocolAds* plugin, int points) = 0;
};

class ProtocolAds : public PluginProtocol {
public:
    using ProtocolAdsCallback = std::function<void(int, std::string&)>;

    void configDeveloperInfo(std::map<std::string, std::string> info);
    void showAds(std::map<std::string, std::string> info, int position);
    void hideAds(std::map<std::string, std::string> info);
    void queryPoints();
    void spendPoints(int points);

    // The listener is not owned, so it must be cleared here before it is destroyed.
    void setAdsListener(AdsListener* listener) { listener_ = listener; }
    AdsListener* getAdsListener() const { return listener_; }
    void setCallback(ProtocolAdsCallback callback) { callback_ = std::move(callback); }
    const ProtocolAdsCallback& getCallback() const { return callback_; }

private:
    AdsListener* listener_ = nullptr;
    ProtocolAdsCallback callback_;
};

} // namespace plugin
} // namespace ge
