// ShareWrapper: where a platform share plugin reports its results; the reporting object must be
// bound to a ProtocolShare (results of other objects are only logged). Main thread only.
#pragma once

namespace host {
class Object;
}

namespace ge {
namespace plugin {

class ShareWrapper {
public:
    static void onShareResult(const host::Object* plugin, int ret, const char* message);
};

} // namespace plugin
} // namespace ge
