// UserWrapper, SocialWrapper, AdsWrapper. Main thread only.
#include "plugin/platform/UserWrapper.h"

#include <cctype>
#include <cstdlib>
#include <vector>

#include "plugin/PluginBridge.h"
#include "plugin/ProtocolAds.h"
#include "plugin/ProtocolSocial.h"
#include "plugin/ProtocolUser.h"
#include "platform/host/Application.h"
#include "platform/host/Environment.h"
#include "platform/host/RootViewLookup.h"
#include "platform/host/View.h"
#include "platform/host/ViewController.h"

namespace ge {
namespace plugin {

namespace {

// Routes results from platform plugins to the engine objects bound to them, and places ad views.
// Each plugin result looks up the protocol object through PluginBridge, casts it to the expected
// kind and hands the result to its listener or callback; graph results instead use an index into
// the callback list kept here. The ad helpers share the build info that setBuildInfo stores, which
// decides whether addAdView must swap the root size before it computes an origin.
std::vector<UserWrapper::RequestCallback>& requestCallbacks() {
    static std::vector<UserWrapper::RequestCallback> callbacks;
    return callbacks;
}

// Both fields stay empty until setBuildInfo runs; buildVersion then gives "", which the version
// checks treat as 0.
struct AdsBuildInfo {
    std::string platformVersion;
    std::string sdkName;
};

AdsBuildInfo& adsBuildInfo() {
    static AdsBuildInfo info;
    return info;
}

// Leading numeric version of a text ("9.3.1" of "9.3.1", 8.0 of "8.0beta"), 0 when none.
double leadingVersion(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

// A null message becomes "", so listeners get a valid C string and callbacks a real string.
std::string textOf(const char* message) { return message ? message : ""; }

} // namespace

// [SECTION] User

void UserWrapper::onActionResult(const host::Object* plugin, int ret, const char* message) {
    // The cast gives null both for an unbound plugin and for one bound to another kind of
    // protocol, so both end in the same warning.
    auto* user = dynamic_cast<ProtocolUser*>(PluginBridge::getPluginFor(plugin));
    if (!user) {
        PluginBridge::logWarning("Can't find the native object of the User plugin");
        return;
    }
    std::string text = textOf(message);
    if (UserActionListener* listener = user->getActionListener()) {
        listener->onActionResult(user, ret, text.c_str());
    } else if (user->getCallback()) {
        ProtocolUser::ProtocolUserCallback callback = user->getCallback();
        callback(ret, text);
    } else {
        PluginBridge::logWarning("Can't find the listener of plugin %s", user->getPluginName().c_str());
    }
}

void UserWrapper::onPermissionsResult(const host::Object* plugin, int ret, const char* message) {
    auto* user = dynamic_cast<ProtocolUser*>(PluginBridge::getPluginFor(plugin));
    if (!user) {
        PluginBridge::logWarning("Can't find the native object of the User plugin");
        return;
    }
    std::string text = textOf(message);
    // The listener is not consulted, and a missing callback drops the result without a warning,
    // unlike onActionResult.
    if (user->getCallback()) {
        ProtocolUser::ProtocolUserCallback callback = user->getCallback();
        callback(ret, text);
    }
}

void UserWrapper::onPermissionListResult(const host::Object* plugin, int ret, const char* message) {
    onPermissionsResult(plugin, ret, message);
}

void UserWrapper::onGraphResult(const host::Object* /*plugin*/, int ret, const char* message, int callbackIndex) {
    auto& callbacks = requestCallbacks();
    // The sign is tested before the cast, because -1 as size_t would be a huge number. With two
    // callbacks stored, indexes 0 and 1 pass and 2 is logged; an empty function is refused too, as
    // calling it would throw.
    if (callbackIndex < 0 || static_cast<size_t>(callbackIndex) >= callbacks.size() || !callbacks[callbackIndex]) {
        PluginBridge::logWarning("Can't find the request callback %d", callbackIndex);
        return;
    }
    // Calls a copy, since the callback may add or clear requests, which can move or destroy the
    // vector's own element while it runs.
    RequestCallback callback = callbacks[callbackIndex];
    std::string text = textOf(message);
    callback(ret, text);
}

int UserWrapper::addRequestCallback(RequestCallback callback) {
    requestCallbacks().push_back(std::move(callback));
    return static_cast<int>(requestCallbacks().size()) - 1;
}

// Numbering starts again at 0 afterwards, so indexes handed out earlier must not be used any more.
void UserWrapper::clearRequestCallbacks() { requestCallbacks().clear(); }

// [SECTION] Social

void SocialWrapper::onSocialResult(const host::Object* plugin, int ret, const char* message) {
    auto* social = dynamic_cast<ProtocolSocial*>(PluginBridge::getPluginFor(plugin));
    if (!social) {
        PluginBridge::logWarning("Can't find the native object of the Social plugin");
        return;
    }
    std::string text = textOf(message);
    if (SocialListener* listener = social->getListener()) {
        listener->onSocialResult(ret, text.c_str());
    } else if (social->getCallback()) {
        ProtocolSocial::ProtocolSocialCallback callback = social->getCallback();
        callback(ret, text);
    } else {
        PluginBridge::logWarning("Can't find the listener of plugin %s", social->getPluginName().c_str());
    }
}

// [SECTION] Ads

void AdsWrapper::onAdsResult(const host::Object* plugin, int ret, const char* message) {
    auto* ads = dynamic_cast<ProtocolAds*>(PluginBridge::getPluginFor(plugin));
    if (!ads) {
        PluginBridge::logWarning("Can't find the native object of the ads plugin");
        return;
    }
    std::string text = textOf(message);
    if (AdsListener* listener = ads->getAdsListener()) {
        listener->onAdsResult(ret, text.c_str());
    } else if (ads->getCallback()) {
        ProtocolAds::ProtocolAdsCallback callback = ads->getCallback();
        callback(ret, text);
    } else {
        PluginBridge::logWarning("Can't find the listener of plugin %s", ads->getPluginName().c_str());
    }
}

void AdsWrapper::onPlayerGetPoints(const host::Object* plugin, int points) {
    auto* ads = dynamic_cast<ProtocolAds*>(PluginBridge::getPluginFor(plugin));
    if (!ads) {
        PluginBridge::logWarning("Can't find the native object of the ads plugin");
        return;
    }
    if (AdsListener* listener = ads->getAdsListener()) listener->onPlayerGetPoints(ads, points);
}

// The origin is measured from the top left with y growing downwards. A 300 by 50 ad in a 320 by
// 480 root gets (10, 0) for position 1, (20, 430) for 6 and (10, 215) for the default. An ad
// larger than the root gets negative coordinates where it is centred or aligned right or bottom.
host::Point AdsWrapper::adViewOrigin(const host::Size& root, const host::Size& ad, int position) {
    const double w = root.width, h = root.height;
    switch (position) {
    case 1: return {(w - ad.width) / 2, 0};
    case 2: return {0, 0};
    case 3: return {w - ad.width, 0};
    case 4: return {(w - ad.width) / 2, h - ad.height};
    case 5: return {0, h - ad.height};
    case 6: return {w - ad.width, h - ad.height};
    default: return {(w - ad.width) / 2, (h - ad.height) / 2};
    }
}

void AdsWrapper::addAdView(const std::shared_ptr<host::View>& view, int position) {
    host::ViewController* controller = getCurrentRootViewController();
    if (!controller || !controller->view()) {
        PluginBridge::logWarning("Can't get the UIViewController object");
        return;
    }
    if (!view) return;
    host::Size root = controller->view()->frame().size;
    const int orientation = host::Application::shared().statusBarOrientation();
    // Swaps only the local copy of the size. A 320 by 480 root becomes 480 by 320, so a 300 by 50
    // ad at position 4 lands at (90, 270).
    if (requireRotation() && (orientation == 3 || orientation == 4)) std::swap(root.width, root.height);
    const host::Rect frame = view->frame();
    const host::Point origin = adViewOrigin(root, frame.size, position);
    view->setFrame(host::Rect(origin.x, origin.y, frame.size.width, frame.size.height));
    controller->view()->addSubview(view);
}

host::ViewController* AdsWrapper::getCurrentRootViewController() {
    host::RootViewControllerResult result = host::RootViewLookup::rootViewController();
    if (!result.controller) {
        PluginBridge::logWarning("%s", result.error.empty() ? "Could not find a root view controller." : result.error.c_str());
    }
    return result.controller;
}

void AdsWrapper::setBuildInfo(const std::string& platformVersion, const std::string& sdkName) {
    adsBuildInfo() = {platformVersion, sdkName};
}

std::string AdsWrapper::buildVersion() {
    const AdsBuildInfo& info = adsBuildInfo();
    if (!info.platformVersion.empty()) return info.platformVersion;
    // The first run of digits and punctuation in the SDK name ("iphoneos8.1" -> "8.1").
    const std::string& name = info.sdkName;
    size_t start = 0;
    while (start < name.size() && !std::isdigit(static_cast<unsigned char>(name[start]))) ++start;
    // For "iphoneos8.1" start is 8 and end stops at 11. Without a digit both equal the length, and
    // substr returns "" rather than throwing.
    size_t end = start;
    while (end < name.size() && (std::isdigit(static_cast<unsigned char>(name[end])) ||
                                 std::ispunct(static_cast<unsigned char>(name[end])))) {
        ++end;
    }
    return name.substr(start, end - start);
}

bool AdsWrapper::wasBuiltForiOS8orLater() { return leadingVersion(buildVersion()) >= 8.0; }

// False only when build and system are both at least 8.0. An unknown version reads as 0 and so
// asks for rotation.
bool AdsWrapper::requireRotation() {
    return !wasBuiltForiOS8orLater() || leadingVersion(host::Environment::current().systemVersion) < 8.0;
}

} // namespace plugin
} // namespace ge
