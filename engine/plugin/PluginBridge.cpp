// ge::plugin::PluginBridge: the process-wide binding maps, dictionary conversion and the log.
// Main thread only.
#include "PluginBridge.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/Log.h"
#include "platform/host/Object.h"

namespace ge {
namespace plugin {

namespace {

// Both maps always hold the same pairs. Function statics: built on first use, emptied at exit.
std::map<PluginProtocol*, _PluginOCData*>& pluginToData() {
    static std::map<PluginProtocol*, _PluginOCData*> table;
    return table;
}

std::map<const host::Object*, PluginProtocol*>& objectToPlugin() {
    static std::map<const host::Object*, PluginProtocol*> table;
    return table;
}

} // namespace

namespace PluginBridge {

void bindPlatformObject(PluginProtocol* plugin, std::shared_ptr<host::Object> obj, const std::string& className) {
    if (!plugin) return;
    unbindPlatformObject(plugin);
    if (!obj) return;
    // An object bound elsewhere moves here: one protocol object per platform object.
    auto other = objectToPlugin().find(obj.get());
    if (other != objectToPlugin().end()) unbindPlatformObject(other->second);
    auto* data = new _PluginOCData{std::move(obj), className};
    pluginToData()[plugin] = data;
    objectToPlugin()[data->obj.get()] = plugin;
}

_PluginOCData* getPlatformData(PluginProtocol* plugin) {
    auto it = pluginToData().find(plugin);
    return it == pluginToData().end() ? nullptr : it->second;
}

PluginProtocol* getPluginFor(const host::Object* obj) {
    auto it = objectToPlugin().find(obj);
    return it == objectToPlugin().end() ? nullptr : it->second;
}

void unbindPlatformObject(PluginProtocol* plugin) {
    auto it = pluginToData().find(plugin);
    if (it == pluginToData().end()) return;
    _PluginOCData* data = it->second;
    pluginToData().erase(it);
    objectToPlugin().erase(data->obj.get());
    // Releasing the object may run its destructor, which must find the maps consistent.
    std::shared_ptr<host::Object> released = std::move(data->obj);
    delete data;
    released.reset();
}

std::unique_ptr<ValueMap> dictionaryFromMap(const std::map<std::string, std::string>* map) {
    if (!map) return nullptr;
    auto dict = std::make_unique<ValueMap>();
    for (const auto& pair : *map) (*dict)[pair.first] = Value(pair.second);
    return dict;
}

namespace {

void logLine(ge::LogLevel level, const char* format, va_list args) {
    char buffer[257];
    std::memset(buffer, 0, sizeof buffer);
    std::vsnprintf(buffer, 256, format, args);
    ge::logAt(level, "Plugin-x: %s", buffer);
}

} // namespace

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    logLine(ge::LogLevel::Info, format, args);
    va_end(args);
}

void logWarning(const char* format, ...) {
    va_list args;
    va_start(args, format);
    logLine(ge::LogLevel::Warning, format, args);
    va_end(args);
}

} // namespace PluginBridge
} // namespace plugin
} // namespace ge
