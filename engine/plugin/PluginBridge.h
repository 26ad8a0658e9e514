// ge::plugin::PluginBridge: which platform object belongs to which protocol object (both ways),
// the map-to-dictionary conversion and the framework's log routine ("Plugin-x: " lines on
// standard output). Main thread only; the maps are not locked.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "base/Value.h"

namespace host {
class Object;
}

namespace ge {
namespace plugin {

class PluginProtocol;

// The platform object a protocol object is bound to (held), and its class name.
struct _PluginOCData {
    std::shared_ptr<host::Object> obj;
    std::string className;
};

namespace PluginBridge {

// Unbinds whatever the protocol object had first.
void bindPlatformObject(PluginProtocol* plugin, std::shared_ptr<host::Object> obj, const std::string& className);
_PluginOCData* getPlatformData(PluginProtocol* plugin);
// The protocol object of a platform object, or null (results from unbound objects are dropped).
PluginProtocol* getPluginFor(const host::Object* obj);
void unbindPlatformObject(PluginProtocol* plugin);

// A new dictionary holding every pair as strings; null for a null map.
std::unique_ptr<ValueMap> dictionaryFromMap(const std::map<std::string, std::string>* map);

// "Plugin-x: " and the message cut to 255 characters, as an info line of the engine log (what
// a plugin reports) or a warning (what could not be done).
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace PluginBridge
} // namespace plugin
} // namespace ge
