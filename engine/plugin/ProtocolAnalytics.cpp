// ge::plugin::ProtocolAnalytics: the analytics calls passed down to the plugin. Main thread only.
#include "ProtocolAnalytics.h"

#include "PluginBridge.h"
#include "plugin/platform/PluginInterfaces.h"
#include "platform/host/Object.h"

namespace ge {
namespace plugin {

namespace {
// Forwards analytics calls to the platform object bound to this protocol object. Every call
// repeats the lookup, so a plugin bound or unbound in between is noticed at the next call. If the
// object is missing or has no analytics interface, the call is dropped without a log line.
InterfaceAnalytics* boundAnalytics(ProtocolAnalytics* protocol) {
    _PluginOCData* data = PluginBridge::getPlatformData(protocol);
    return data && data->obj ? dynamic_cast<InterfaceAnalytics*>(data->obj.get()) : nullptr;
}
// Every text argument in this file passes through here, so the plugin gets an empty string in
// place of null.
const char* analyticsText(const char* text) { return text ? text : ""; }
} // namespace

void ProtocolAnalytics::startSession(const char* appKey) {
    if (auto* a = boundAnalytics(this)) a->startSession(analyticsText(appKey));
}

void ProtocolAnalytics::stopSession() {
    if (auto* a = boundAnalytics(this)) a->stopSession();
}

void ProtocolAnalytics::setSessionContinueMillis(long millis) {
    if (auto* a = boundAnalytics(this)) a->setSessionContinueMillis(millis);
}

void ProtocolAnalytics::setCaptureUncaughtException(bool capture) {
    if (auto* a = boundAnalytics(this)) a->setCaptureUncaughtException(capture);
}

void ProtocolAnalytics::logError(const char* errorId, const char* message) {
    if (auto* a = boundAnalytics(this)) a->logError(analyticsText(errorId), analyticsText(message));
}

// Null and empty parameters take different paths. A null pointer selects the form without
// parameters, because dictionaryFromMap would return null and could not be dereferenced; a pointer
// to an empty map still sends an empty dictionary.
void ProtocolAnalytics::logEvent(const char* eventId, const std::map<std::string, std::string>* params) {
    auto* a = boundAnalytics(this);
    if (!a) return;
    if (params) {
        a->logEvent(analyticsText(eventId), *PluginBridge::dictionaryFromMap(params));
    } else {
        a->logEvent(analyticsText(eventId));
    }
}

void ProtocolAnalytics::logTimedEventBegin(const char* eventId) {
    if (auto* a = boundAnalytics(this)) a->logTimedEventBegin(analyticsText(eventId));
}

void ProtocolAnalytics::logTimedEventEnd(const char* eventId) {
    if (auto* a = boundAnalytics(this)) a->logTimedEventEnd(analyticsText(eventId));
}

} // namespace plugin
} // namespace ge
