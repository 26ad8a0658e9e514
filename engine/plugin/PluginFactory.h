// ge::plugin::PluginFactory: makes the platform plugin class of a name (from the static class
// registry only; nothing is loaded from a file) and wraps it in the protocol object of the
// interface it implements. Main thread only.
#pragma once

namespace ge {
namespace plugin {

class PluginProtocol;

class PluginFactory {
public:
    static PluginFactory* getInstance();
    static void purgeFactory();
    virtual ~PluginFactory() = default;

    // A new protocol object bound to a new platform object, or null (logged) for a null or
    // empty name, an unknown class or a class that implements none of the interfaces.
    PluginProtocol* createPlugin(const char* name);

private:
    PluginFactory() = default;
};

} // namespace plugin
} // namespace ge
