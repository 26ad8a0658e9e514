// SocialShareCall: the share plugin over the host layer's sharing kit: registers with the
// configured application key and WeChat id and secret (settings, never the dictionary's and
// never logged), opens the share sheet and reports through ShareWrapper. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "plugin/platform/PluginInterfaces.h"
#include "platform/host/Object.h"

namespace host {
class View;
}

namespace ge {
namespace plugin {

class SocialShareCall : public host::Object, public InterfaceShare {
    HOST_DECLARE_CLASS(SocialShareCall, host::Object)
public:
    static std::shared_ptr<SocialShareCall> create() { return std::make_shared<SocialShareCall>(); }

    // The client passes "winxinappid"/"winxinsecret" here; they are ignored.
    void configDeveloperInfo(const ValueMap& info) override;
    void initShare();
    void share(const ValueMap& info) override;
    void setDebugMode(bool on) override { debug = on; }
    std::string getSDKVersion() override { return "20130607"; }
    std::string getPluginVersion() override { return "0.2.0"; }

    // The view the sheet's anchor goes under; null (logged) when there is none.
    host::View* getRootView();

    const ValueMap& getMShareInfo() const { return mShareInfo; }
    void setMShareInfo(const ValueMap& info) { mShareInfo = info; }
    bool getDebug() const { return debug; }
    void setDebug(bool on) { debug = on; }

    // The sheet's result: (target, state, status, error description or null, error code).
    void onShareResponse(int state, const std::string* errorDescription, int errorCode);

private:
    bool debug = false;
    ValueMap mShareInfo;
};

} // namespace plugin
} // namespace ge
