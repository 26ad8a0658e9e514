// The platform plugin interfaces a plugin class implements (one C++ interface each, tested by
// dynamic cast where the device tests protocol conformance). Which methods a class really
// answers is its selector set in the class registry. Main thread only.
#pragma once

#include <string>

#include "base/Value.h"

namespace ge {
namespace plugin {

// What every platform plugin offers ("setDebugMode:", "getSDKVersion", "getPluginVersion").
class PluginInterface {
public:
    virtual ~PluginInterface() = default;
    virtual void setDebugMode(bool debug) = 0;
    virtual std::string getSDKVersion() = 0;
    virtual std::string getPluginVersion() = 0;
};

class InterfaceIAP : public virtual PluginInterface {
public:
    virtual void configDeveloperInfo(const ValueMap& info) = 0;
    virtual void payForProduct(const ValueMap& info) = 0;
    virtual void setServerMode() = 0;
    virtual void requestProducts(const std::string& productIds) = 0;
    virtual void finishTransaction(const std::string& transactionId) = 0;
    virtual int CheckUnDoneTransactions() = 0;
    virtual void doUnDoneTransactions() = 0;
    // Returns the number of unfinished transactions found (0 in checking mode).
    virtual int addObserver(bool checking) = 0;
    virtual void removeObserver() = 0;
};

class InterfaceShare : public virtual PluginInterface {
public:
    virtual void configDeveloperInfo(const ValueMap& info) = 0;
    virtual void share(const ValueMap& info) = 0;
};

class InterfaceUser : public virtual PluginInterface {
public:
    virtual void configDeveloperInfo(const ValueMap& info) = 0;
    virtual void login() = 0;
    virtual void logout() = 0;
    virtual bool isLogined() = 0;
    virtual std::string getSessionID() = 0;
};

class InterfaceSocial : public virtual PluginInterface {
public:
    virtual void configDeveloperInfo(const ValueMap& info) = 0;
    virtual void submitScore(const std::string& leaderboardId, long score) = 0;
    virtual void showLeaderboard(const std::string& leaderboardId) = 0;
    virtual void unlockAchievement(const ValueMap& info) = 0;
    virtual void showAchievements() = 0;
};

class InterfaceAds : public virtual PluginInterface {
public:
    virtual void configDeveloperInfo(const ValueMap& info) = 0;
    virtual void showAds(const ValueMap& info, int position) = 0;
    virtual void hideAds(const ValueMap& info) = 0;
    virtual void queryPoints() = 0;
    virtual void spendPoints(int points) = 0;
};

class InterfaceAnalytics : public virtual PluginInterface {
public:
    virtual void startSession(const std::string& appKey) = 0;
    virtual void stopSession() = 0;
    virtual void setSessionContinueMillis(long millis) = 0;
    virtual void setCaptureUncaughtException(bool capture) = 0;
    virtual void logError(const std::string& errorId, const std::string& message) = 0;
    virtual void logEvent(const std::string& eventId) = 0;
    virtual void logEvent(const std::string& eventId, const ValueMap& params) = 0;
    virtual void logTimedEventBegin(const std::string& eventId) = 0;
    virtual void logTimedEventEnd(const std::string& eventId) = 0;
};

} // namespace plugin
} // namespace ge
