// UserWrapper, SocialWrapper and AdsWrapper: where platform plugins of the kinds this program
// does not use report their results (listener first, then callback), and AdsWrapper's helpers
// that place an ad view in the root view. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/host/Geometry.h"

namespace host {
class Object;
class View;
class ViewController;
}

namespace ge {
namespace plugin {

class UserWrapper {
public:
    using RequestCallback = std::function<void(int, std::string&)>;

    static void onActionResult(const host::Object* plugin, int ret, const char* message);
    // Callback only.
    static void onPermissionsResult(const host::Object* plugin, int ret, const char* message);
    static void onPermissionListResult(const host::Object* plugin, int ret, const char* message);
    // Delivered to the request callback of that index.
    static void onGraphResult(const host::Object* plugin, int ret, const char* message, int callbackIndex);

    // Keeps a request callback; the index is what a graph request passes back.
    static int addRequestCallback(RequestCallback callback);
    static void clearRequestCallbacks();
};

class SocialWrapper {
public:
    static void onSocialResult(const host::Object* plugin, int ret, const char* message);
};

class AdsWrapper {
public:
    static void onAdsResult(const host::Object* plugin, int ret, const char* message);
    static void onPlayerGetPoints(const host::Object* plugin, int points);

    // Puts the view into the root view controller's view at the position (1 top centre, 2 top
    // left, 3 top right, 4 bottom centre, 5 bottom left, 6 bottom right, else centre).
    static void addAdView(const std::shared_ptr<host::View>& view, int position);
    // The origin addAdView uses for an ad of adSize in a root view of rootSize.
    static host::Point adViewOrigin(const host::Size& rootSize, const host::Size& adSize, int position);
    static host::ViewController* getCurrentRootViewController();
    // The platform version the program was built for ("DTPlatformVersion", else the version in
    // "DTSDKName"); set by the host start-up, "" when unknown.
    static void setBuildInfo(const std::string& platformVersion, const std::string& sdkName);
    static std::string buildVersion();
    static bool wasBuiltForiOS8orLater();
    // Older builds or systems leave the root view's size unrotated in landscape.
    static bool requireRotation();
};

} // namespace plugin
} // namespace ge
