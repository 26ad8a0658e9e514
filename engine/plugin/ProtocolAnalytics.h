// ge::plugin::ProtocolAnalytics: analytics plugins (offered; this program sends no analytics).
// Calls only go down; nothing reports back. Main thread only.
#pragma once

#include <map>
#include <string>

#include "PluginProtocol.h"

namespace ge {
namespace plugin {

class ProtocolAnalytics : public PluginProtocol {
public:
    void startSession(const char* appKey);
    void stopSession();
    void setSessionContinueMillis(long millis);
    void setCaptureUncaughtException(bool capture);
    void logError(const char* errorId, const char* message);
    // With or without parameters.
    void logEvent(const char* eventId, const std::map<std::string, std::string>* params = nullptr);
    void logTimedEventBegin(const char* eventId);
    void logTimedEventEnd(const char* eventId);
};

} // namespace plugin
} // namespace ge
