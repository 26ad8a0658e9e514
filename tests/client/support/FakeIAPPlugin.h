// A fake purchase plugin registered under the purchase plugin's class name: it records what the
// protocol sends it; tests fire its results through the plugin wrapper. Main thread.
#pragma once

#include <string>
#include <vector>

#include "client/settings/CAppSettings.h"
#include "platform/host/ClassRegistry.h"
#include "platform/host/Object.h"
#include "plugin/PluginManager.h"
#include "plugin/ProtocolIAP.h"
#include "plugin/platform/BuiltinPlugins.h"
#include "plugin/platform/PluginInterfaces.h"

namespace clienttest {

struct FakeIAPLog {
    std::vector<std::string> calls;
    std::vector<ge::plugin::TIAPDeveloperInfo> developerInfos;
    std::vector<ge::plugin::TProductInfo> payments;
    std::string productIds;
    bool debug = false;
    const host::Object* object = nullptr;

    // How often the plugin heard that call.
    int count(const std::string& call) const {
        int n = 0;
        for (const auto& c : calls) n += c == call;
        return n;
    }
};

inline FakeIAPLog* g_fakeIAPLog = nullptr;

inline ge::plugin::TProductInfo plainMap(const ge::ValueMap& dict) {
    ge::plugin::TProductInfo out;
    for (const auto& pair : dict) out[pair.first] = pair.second.asString();
    return out;
}

// A platform purchase plugin that records what the protocol sends it.
class FakeIAPObject : public host::Object, public ge::plugin::InterfaceIAP {
    HOST_DECLARE_CLASS(FakeIAPObject, host::Object)
public:
    FakeIAPObject() { g_fakeIAPLog->object = this; }
    ~FakeIAPObject() override { g_fakeIAPLog->calls.push_back("deleted"); }
    void setDebugMode(bool debug) override { g_fakeIAPLog->debug = debug; g_fakeIAPLog->calls.push_back("setDebugMode"); }
    std::string getSDKVersion() override { return "t"; }
    std::string getPluginVersion() override { return "t"; }
    void configDeveloperInfo(const ge::ValueMap& info) override {
        g_fakeIAPLog->developerInfos.push_back(plainMap(info));
        g_fakeIAPLog->calls.push_back("configDeveloperInfo");
    }
    void payForProduct(const ge::ValueMap& info) override {
        g_fakeIAPLog->payments.push_back(plainMap(info));
        g_fakeIAPLog->calls.push_back("payForProduct");
    }
    void requestProducts(const std::string& ids) override { g_fakeIAPLog->productIds = ids; g_fakeIAPLog->calls.push_back("requestProducts"); }
    int addObserver(bool checking) override { g_fakeIAPLog->calls.push_back(checking ? "addObserver:1" : "addObserver:0"); return 0; }
    void removeObserver() override { g_fakeIAPLog->calls.push_back("removeObserver"); }
    int CheckUnDoneTransactions() override { return 0; }
    void doUnDoneTransactions() override { g_fakeIAPLog->calls.push_back("doUnDoneTransactions"); }
    void finishTransaction(const std::string& id) override { g_fakeIAPLog->calls.push_back("finish:" + id); }
    void setServerMode() override { g_fakeIAPLog->calls.push_back("setServerMode"); }
};

// Puts the fake in place of the built-in purchase plugin ("IOSIAP"), recording into log;
// restoreBuiltinIAP() puts the built-in one back.
inline void registerFakeIAP(FakeIAPLog* log) {
    g_fakeIAPLog = log;
    ge::plugin::PluginFactory::getInstance();  // registers the built-in classes first; the fake replaces one
    host::ClassRegistry::registerClass(
        "IOSIAP", [] { return std::shared_ptr<host::Object>(std::make_shared<FakeIAPObject>()); },
        {"setDebugMode:", "setServerMode", "configDeveloperInfo:", "payForProduct:", "addObserver:"});
}

// The built-in purchase plugin back in place of the fake, with in-app purchase on again.
inline void restoreBuiltinIAP() {
    ge::plugin::registerBuiltinPlugins();
    g_fakeIAPLog = nullptr;
    CAppSettings::GetInstance()->SetIAPEnabled(true);
}

} // namespace clienttest
