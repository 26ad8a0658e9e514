// ge::Device: screen density, the idle timer, battery, reachability, vibration, phone calls and
// the vendor identifier on the host layer. Main thread only.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "base/Log.h"
#include "platform/Device.h"
#include "platform/DeviceHelper.h"
#include "platform/host/Application.h"
#include "platform/host/Device.h"
#include "platform/host/Screen.h"
#include "platform/host/SystemSound.h"
#include "platform/host/WebView.h"

namespace ge {

namespace {

// Answers device questions and requests by passing them to the host layer, with small static
// caches where an answer or an object is reused. The density is computed once and kept until it is
// forgotten. A phone call goes from number check to URL, then to the root view, then to a hidden
// web view that loads the URL. The statics carry no locks, so the calls must stay on one thread.
int& deviceCachedDPI() {
    static int dpi = -1;
    return dpi;
}

// The one hidden view phone calls are offered through; kept while it is in the view tree.
std::weak_ptr<host::WebView>& devicePhoneCallView() {
    // Held weakly so that this reference does not keep the view alive: once its last owner lets
    // go, lock() gives null and the next call builds a new one.
    static std::weak_ptr<host::WebView> view;
    return view;
}

// "tel:" and the number, or "" when the number holds anything but [0-9+*#,;-] or is not 1..32
// characters; every character but digits and '-' percent-encoded.
std::string devicePhoneURL(const char* number) {
    if (!number) return std::string();
    const size_t length = strlen(number);
    if (length == 0 || length > 32) return std::string();
    std::string url = "tel:";
    for (size_t i = 0; i < length; ++i) {
        const char c = number[i];
        if ((c >= '0' && c <= '9') || c == '-') {
            // c cannot be the terminating zero here, which strchr would otherwise find at the end
            // of the set and accept.
            url += c;
        } else if (strchr("+*#,;", c)) {
            // Room for '%', two hex digits and the terminator. "*100#" becomes "tel:%2A100%23".
            char escaped[4];
            snprintf(escaped, sizeof(escaped), "%%%02X", static_cast<unsigned char>(c));
            url += escaped;
        } else {
            return std::string();
        }
    }
    return url;
}

} // namespace

int Device::getDPI() {
    int& cached = deviceCachedDPI();
    // -1 marks a density not yet worked out, which is also what forgetCachedDPI puts back.
    if (cached != -1) return cached;
    const host::Screen& screen = host::Screen::main();
    const float scale = screen.answersScaleQuery() ? static_cast<float>(screen.scale()) : 1.0f;
    const host::Device& device = host::Device::current();
    float base = 163.0f;  // phone, or no answer
    if (device.answersIdiomQuery()) {
        if (device.userInterfaceIdiom() == host::Idiom::Pad) base = 132.0f;
    }
    // A phone at scale 2 gives 326, a pad at scale 2 gives 264. Any fraction is cut off.
    cached = static_cast<int>(scale * base);
    return cached;
}

void Device::forgetCachedDPI() { deviceCachedDPI() = -1; }

void Device::setKeepScreenOn(bool on) { host::Application::shared().setIdleTimerDisabled(on); }

float Device::getBatteryLevel() {
    host::Device& device = host::Device::current();
    // Monitoring is requested before the level is read, on every call, and is not switched off
    // again here.
    device.setBatteryMonitoringEnabled(true);
    const double level = device.batteryLevel() * 100.0;
    // The negated test sends negative levels and NaN to 0: a reading of -1 becomes -100 and then
    // 0, while 0.42 gives 42.
    if (!(level > 0.0)) return 0.0f;
    return static_cast<float>(level > 100.0 ? 100.0 : level);
}

bool Device::isWifiReachable() { return host::Device::current().reachableViaWiFi(); }

bool Device::isWwanReachable() { return host::Device::current().reachableViaWWAN(); }

bool Device::vibrate() {
    host::SystemSound::play(host::SystemSound::kVibrate);
    return true;
}

bool Device::callPhone(const char* number) {
    const std::string url = devicePhoneURL(number);
    // The number is checked before any view is looked up or created, so a refused one leaves the
    // view tree untouched.
    if (url.empty()) {
        logWarning("Device: refused to call a number with characters other than 0-9 + * # , ; -");
        return false;
    }
    host::View* root = DeviceHelper::getRootView();
    if (!root) return false;
    std::shared_ptr<host::WebView> view = devicePhoneCallView().lock();
    // The view is reused only while it sits directly under the current root. After the root has
    // changed, it is taken out of its old parent and a fresh one is added to the new root.
    if (!view || view->superview() != root) {
        if (view) view->removeFromSuperview();
        view = host::WebView::create(host::Rect());
        view->setHidden(true);
        root->addSubview(view);
        devicePhoneCallView() = view;
    }
    view->loadRequest(url);
    return true;
}

const char* Device::getVendorIdentifier() {
    static std::string identifier;
    const std::string& current = host::Device::current().identifierForVendor();
    // Assigned only on a change, so pointers handed out earlier keep their text while the
    // identifier stays the same. A change rewrites the string, so callers should not hold the
    // pointer across one.
    if (identifier != current) identifier = current;
    return identifier.c_str();
}

} // namespace ge
