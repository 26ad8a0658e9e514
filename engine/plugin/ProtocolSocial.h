// ge::plugin::ProtocolSocial: leaderboards and achievements (offered for plugins of that kind;
// this program has none). Results come up through SocialWrapper. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "PluginProtocol.h"

namespace ge {
namespace plugin {

class SocialListener {
public:
    virtual ~SocialListener() = default;
    virtual void onSocialResult(int code, const char* message) = 0;
};

class ProtocolSocial : public PluginProtocol {
public:
    using ProtocolSocialCallback = std::function<void(int, std::string&)>;

    void configDeveloperInfo(std::map<std::string, std::string> info);
    void submitScore(const char* leaderboardId, long score);
    void showLeaderboard(const char* leaderboardId);
    void unlockAchievement(std::map<std::string, std::string> info);
    void showAchievements();

    void setListener(SocialListener* listener) { listener_ = listener; }
    SocialListener* getListener() const { return listener_; }
    void setCallback(ProtocolSocialCallback callback) { callback_ = std::move(callback); }
    const ProtocolSocialCallback& getCallback() const { return callback_; }

private:
    SocialListener* listener_ = nullptr;
    ProtocolSocialCallback callback_;
};

} // namespace plugin
} // namespace ge
