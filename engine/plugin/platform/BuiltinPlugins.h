// The plugin classes built into the program, registered in the host class registry by name
// ("IOSIAP", "SocialShareCall"). Plugins are made only from this static table. Main thread.
#pragma once

namespace ge {
namespace plugin {

// Registers (or re-registers, replacing test doubles) every built-in plugin class.
void registerBuiltinPlugins();
// Registers the built-in classes whose names are not taken yet (first use of the factory).
void ensureBuiltinPlugins();

} // namespace plugin
} // namespace ge
