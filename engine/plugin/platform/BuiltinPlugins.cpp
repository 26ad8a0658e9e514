// Registration of the built-in plugin classes. Main thread.
#include "plugin/platform/BuiltinPlugins.h"

#include "plugin/platform/IOSIAP.h"
#include "plugin/platform/SocialShareCall.h"
#include "platform/host/ClassRegistry.h"

namespace ge {
namespace plugin {

namespace {

// Puts two plugin classes into the host class registry, each as a name, a factory and the list of
// selectors it answers. The selectors are plain strings that the compiler cannot check against the
// C++ classes, so a method added or renamed there must be matched here by hand. One entry point
// registers both classes unconditionally, the other only those whose names are still free.
void registerIOSIAPClass() {
    host::ClassRegistry::registerClass(
        "IOSIAP", [] { return std::shared_ptr<host::Object>(IOSIAP::create()); },
        {"configDeveloperInfo:", "payForProduct:", "setDebugMode:", "setServerMode", "set_isServerMode:",
         "setCheckingUnDone:", "requestProducts:", "finishTransaction:", "CheckUnDoneTransactions",
         "GetUnDoneTransactions", "doUnDoneTransactions", "addObserver:", "removeObserver", "getSDKVersion",
         "getPluginVersion", "getTranscationByTransID:", "getProductById:", "restoreCompletedTransactions",
         "parseProductToString:", "encode:length:"});
}

void registerSocialShareCallClass() {
    host::ClassRegistry::registerClass(
        "SocialShareCall", [] { return std::shared_ptr<host::Object>(SocialShareCall::create()); },
        {"configDeveloperInfo:", "initShare", "share:", "setDebugMode:", "getSDKVersion", "getPluginVersion",
         "getRootView", "mShareInfo", "setMShareInfo:", "debug", "setDebug:"});
}

} // namespace

void registerBuiltinPlugins() {
    registerIOSIAPClass();
    registerSocialShareCallClass();
}

void ensureBuiltinPlugins() {
    // Each name is tested on its own: a test double already holding "IOSIAP" stays, while a
    // missing "SocialShareCall" is still added.
    if (!host::ClassRegistry::lookUp("IOSIAP")) registerIOSIAPClass();
    if (!host::ClassRegistry::lookUp("SocialShareCall")) registerSocialShareCallClass();
}

} // namespace plugin
} // namespace ge
