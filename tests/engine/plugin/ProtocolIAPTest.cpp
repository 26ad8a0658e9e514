// The purchase protocol and IAPWrapper against a recording platform plugin: empty maps,
// unfinished transactions, result maps, missing listeners, the sender check and callbacks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PluginTestSupport.h"
#include "platform/host/ClassRegistry.h"
#include "plugin/ProtocolIAP.h"
#include "plugin/ProtocolShare.h"
#include "plugin/platform/IAPWrapper.h"
#include "plugin/platform/ParseUtils.h"
#include "plugin/PluginBridge.h"
#include "plugin/platform/PluginInterfaces.h"

namespace {

using ge::plugin::IAPWrapper;
using ge::plugin::ProtocolIAP;
using ge::plugin::TProductInfo;
using ge::plugin::TProductList;
using plugintest::countOf;

// Drives a ProtocolIAP from both ends: calls made on the protocol turn up as strings in a
// RecordedIAP, and results sent through the static IAPWrapper functions come back to a
// RecordingListener or a callback. The plugin manager creates the platform object from its class
// name, so the object announces itself through a global pointer in its constructor. The wrapper
// finds the protocol by the sending object, which is why tests pass recorded.object as the sender.
// The global has to be set before the plugin is loaded and cleared after it is unloaded, because
// unloading still records a call.
struct RecordedIAP {
    std::vector<std::string> calls;
    // Number of unfinished transactions the plugin claims to have; a test sets it to a non-zero
    // value to make the next payment stop early.
    int unDone = 0;
    // Address of the plugin built last, not owned. Building a second RecordingIAPPlugin overwrites
    // it.
    const host::Object* object = nullptr;
};
// Points at the fixture's recorded member. The plugin's constructor and methods dereference it
// without a check, so it must be set whenever such an object is created or called.
RecordedIAP* g_recordedIAP = nullptr;

class RecordingIAPPlugin : public host::Object, public ge::plugin::InterfaceIAP {
    HOST_DECLARE_CLASS(RecordingIAPPlugin, host::Object)
public:
    RecordingIAPPlugin() { g_recordedIAP->object = this; }
    void setDebugMode(bool) override {}
    std::string getSDKVersion() override { return ""; }
    std::string getPluginVersion() override { return ""; }
    void configDeveloperInfo(const ge::ValueMap& info) override {
        g_recordedIAP->calls.push_back("configDeveloperInfo:" + std::to_string(info.size()));
    }
    void payForProduct(const ge::ValueMap& info) override {
        // Records the product id alone; the other purchase keys are checked through
        // currentProductInfo() and the result map.
        g_recordedIAP->calls.push_back("payForProduct:" + info.at("productId").asString());
    }
    void setServerMode() override { g_recordedIAP->calls.push_back("setServerMode"); }
    void requestProducts(const std::string& ids) override { g_recordedIAP->calls.push_back("requestProducts:" + ids); }
    void finishTransaction(const std::string& id) override { g_recordedIAP->calls.push_back("finishTransaction:" + id); }
    int CheckUnDoneTransactions() override { return g_recordedIAP->unDone; }
    void doUnDoneTransactions() override { g_recordedIAP->calls.push_back("doUnDoneTransactions"); }
    // Plays two roles. With checking true (from startPayQueue) it just starts observing and
    // returns 0. With false (from a payment) it reports unfinished transactions and returns their
    // number, which stops the payment: with unDone = 2 the listener hears 2, and payForProduct is
    // never recorded.
    int addObserver(bool checking) override {
        g_recordedIAP->calls.push_back(checking ? "addObserver:1" : "addObserver:0");
        if (checking || g_recordedIAP->unDone == 0) return 0;
        // Reported from inside the call, so the listener has its count before the protocol's
        // payForProduct returns.
        IAPWrapper::onUnDoneTransactions(this, g_recordedIAP->unDone);
        return g_recordedIAP->unDone;
    }
    void removeObserver() override { g_recordedIAP->calls.push_back("removeObserver"); }
};

struct HeardPay {
    // The code and a copy of the text: the const char* handed to the listener need not outlive the
    // callback.
    int code;
    std::string message;
    TProductInfo info;
};

class RecordingListener : public ge::plugin::PayResultListener {
public:
    void onPayResult(int code, const char* message, TProductInfo info) override {
        // A null message is stored as "<null>" to keep it apart from an empty one. The test that
        // sends nullptr expects "", which shows that the wrapper replaces null before the listener
        // sees it.
        pays.push_back({code, message ? message : "<null>", info});
    }
    void onRequestProduct(int code, TProductList products) override {
        productCodes.push_back(code);
        productLists.push_back(products);
    }
    // The count comes by reference and is left as it is.
    void onUnDoneTransactions(int& count) override { unDone.push_back(count); }
    std::vector<HeardPay> pays;
    std::vector<int> productCodes;
    std::vector<TProductList> productLists;
    std::vector<int> unDone;
};

class ProtocolIAPTest : public plugintest::PluginFixture {
protected:
    void SetUp() override {
        PluginFixture::SetUp();
        g_recordedIAP = &recorded;
        // Must precede loadPlugin, which creates the platform object by this name.
        host::ClassRegistry::registerClass("RecordingIAPPlugin",
                                           [] { return std::make_shared<RecordingIAPPlugin>(); });
        // The cast gives null both when loading fails and when the plugin is not a purchase
        // protocol, so the assertion below covers both cases.
        iap = dynamic_cast<ProtocolIAP*>(ge::plugin::PluginManager::getInstance()->loadPlugin("RecordingIAPPlugin"));
        ASSERT_NE(iap, nullptr);
    }
    // The base class goes first because it ends the plugin manager while g_recordedIAP is still
    // set; a removeObserver call during unloading would otherwise go through a null pointer.
    void TearDown() override {
        PluginFixture::TearDown();
        host::ClassRegistry::unregisterClass("RecordingIAPPlugin");
        g_recordedIAP = nullptr;
    }
    RecordedIAP recorded;
    RecordingListener listener;
    ProtocolIAP* iap = nullptr;
};

TEST_F(ProtocolIAPTest, emptyPurchaseTellsTheListenerWithOnlyTheResultKeys) {
    iap->setResultListener(&listener);
    startCapture();
    iap->payForProduct({});
    const std::string out = stopCapture();
    ASSERT_EQ(listener.pays.size(), 1u);
    EXPECT_EQ(listener.pays[0].code, 1);
    EXPECT_EQ(listener.pays[0].message, "支付失败，请提供产品信息，用于输出支付结果！");
    // The three result keys are present with empty values, so a listener can look them up without
    // testing for them first.
    EXPECT_EQ(listener.pays[0].info, (TProductInfo{{"PRProductID", ""}, {"PRTransID", ""}, {"PRReceipt", ""}}));
    EXPECT_NE(out.find("warning: Plugin-x: 支付失败，请提供产品信息，用于输出支付结果，插件名= RecordingIAPPlugin\n"),
              std::string::npos)
        << out;
    // Not even addObserver is recorded: the empty map is turned away before the platform object is
    // asked about unfinished transactions.
    EXPECT_TRUE(recorded.calls.empty());
}

TEST_F(ProtocolIAPTest, emptyDeveloperInfoIsOnlyLogged) {
    startCapture();
    iap->configDeveloperInfo({});
    iap->configDeveloperInfo({{"productId", "p"}});
    const std::string out = stopCapture();
    EXPECT_EQ(out, "warning: Plugin-x: 未找到开发者信息，插件名= RecordingIAPPlugin\n");
    // The one recorded call carries size 1, so it belongs to the second map; the empty one stopped
    // in the protocol.
    EXPECT_EQ(recorded.calls, (std::vector<std::string>{"configDeveloperInfo:1"}));
}

TEST_F(ProtocolIAPTest, unfinishedTransactionsBlockThePayment) {
    iap->setResultListener(&listener);
    recorded.unDone = 2;
    iap->payForProduct({{"productId", "gold6"}, {"productName", "n"}, {"appUserID", "7"}});
    EXPECT_EQ(listener.unDone, (std::vector<int>{2}));
    EXPECT_EQ(recorded.calls, (std::vector<std::string>{"addObserver:0"}));
    // A blocked purchase must not be kept, or its keys would be merged into the result of some
    // later transaction.
    EXPECT_TRUE(iap->currentProductInfo().empty());

    recorded.unDone = 0;
    iap->payForProduct({{"productId", "gold6"}, {"productName", "n"}, {"appUserID", "7"}});
    // Looks at the last call because the payment is preceded by the addObserver check, and the
    // first attempt's entry is still in the list.
    EXPECT_EQ(recorded.calls.back(), "payForProduct:gold6");
    EXPECT_EQ(iap->currentProductInfo().at("productName"), "n");
}

// The purchase map is merged with the three result keys for the first result and then dropped. The
// second result, for product "old", therefore has no productName or appUserID left over from
// gold6, and its null id and receipt arrive as empty strings.
TEST_F(ProtocolIAPTest, resultCarriesThePurchaseMapOnceThenOnlyTheResultKeys) {
    iap->setResultListener(&listener);
    iap->payForProduct({{"productId", "gold6"}, {"productName", "n"}, {"appUserID", "7"}});
    IAPWrapper::onPayResult(recorded.object, 0, "gold6", "11", "UkVD", "购买成功");
    IAPWrapper::onPayResult(recorded.object, 2, "old", nullptr, nullptr, nullptr);
    ASSERT_EQ(listener.pays.size(), 2u);
    EXPECT_EQ(listener.pays[0].info, (TProductInfo{{"productId", "gold6"},
                                                   {"productName", "n"},
                                                   {"appUserID", "7"},
                                                   {"PRProductID", "gold6"},
                                                   {"PRTransID", "11"},
                                                   {"PRReceipt", "UkVD"}}));
    EXPECT_EQ(listener.pays[0].message, "购买成功");
    EXPECT_EQ(listener.pays[1].code, 2);
    EXPECT_EQ(listener.pays[1].message, "");
    EXPECT_EQ(listener.pays[1].info, (TProductInfo{{"PRProductID", "old"}, {"PRTransID", ""}, {"PRReceipt", ""}}));
}

TEST_F(ProtocolIAPTest, resultWithoutListenerIsLogged) {
    startCapture();
    IAPWrapper::onPayResult(recorded.object, 1, "p", "1", "", "bad");
    const std::string out = stopCapture();
    // The result is an info line (standard output, captured first), the missing listener a warning.
    EXPECT_EQ(out,
              "Plugin-x: 支付结果：插件名 = RecordingIAPPlugin，返回码 = 1，返回描述 = bad)\n"
              "warning: Plugin-x: 未设置支付结果监听，插件名 = RecordingIAPPlugin!\n");
    EXPECT_TRUE(iap->currentProductInfo().empty());
}

TEST_F(ProtocolIAPTest, downwardCallsReachThePlatformSelectors) {
    iap->setServerMode();
    iap->requestProducts("a,b");
    // startPayQueue passes checking = true, hence "addObserver:1" in the list and a return value
    // of 0.
    EXPECT_EQ(iap->startPayQueue(), 0);
    iap->doUnDoneTransactions();
    iap->FinishTransaction("42");
    iap->stopPayQueue();
    // A null id list reaches the plugin as an empty string, the last entry expected below.
    iap->requestProducts(nullptr);
    EXPECT_EQ(recorded.calls, (std::vector<std::string>{"setServerMode", "requestProducts:a,b", "addObserver:1",
                                                        "doUnDoneTransactions", "finishTransaction:42",
                                                        "removeObserver", "requestProducts:"}));
}

TEST_F(ProtocolIAPTest, resultsFromUnboundOrWrongKindObjectsAreOnlyLogged) {
    iap->setResultListener(&listener);
    // Never bound to a protocol. Its constructor also redirects recorded.object, so from here on
    // the test names its senders explicitly instead of using that field.
    auto stranger = std::make_shared<RecordingIAPPlugin>();
    ge::plugin::ProtocolShare shareProtocol;
    auto shareBound = std::make_shared<RecordingIAPPlugin>();
    // This object is bound, but to a share protocol: finding a binding is not enough, the protocol
    // must also be of the purchase kind.
    ge::plugin::PluginBridge::bindPlatformObject(&shareProtocol, shareBound, "RecordingIAPPlugin");
    startCapture();
    for (const host::Object* sender : {static_cast<const host::Object*>(stranger.get()),
                                       static_cast<const host::Object*>(shareBound.get())}) {
        IAPWrapper::onPayResult(sender, 0, "p", "1", "r", "m");
        IAPWrapper::onRequestProduct(sender, 0, nullptr);
        IAPWrapper::onUnDoneTransactions(sender, 1);
    }
    const std::string out = stopCapture();
    // Two senders each make three calls, so each of the three messages must appear twice, once per
    // sender.
    EXPECT_EQ(countOf(out, "warning: Plugin-x: 未找到支付回调处理方法（onPayResult），请检查！！！\n"), 2);
    EXPECT_EQ(countOf(out, "warning: Plugin-x: 未找到支付回调处理方法（onRequestProduct），请检查！！！\n"), 2);
    EXPECT_EQ(countOf(out, "warning: Plugin-x: 未找到支付回调处理方法（onUnDoneTransactions），请检查！！！\n"), 2);
    EXPECT_TRUE(listener.pays.empty());
    EXPECT_TRUE(listener.productCodes.empty());
    EXPECT_TRUE(listener.unDone.empty());
}

TEST_F(ProtocolIAPTest, productListsKeepArrayOrderAndAbsentListsAreEmpty) {
    iap->setResultListener(&listener);
    // "b" stands before "a" so that any sorting on the way to the listener would show.
    std::vector<host::store::Product> products = {{"b", "B", "desc b", "12.00"}, {"a", "A", "desc a", "6.00"}};
    IAPWrapper::onRequestProduct(recorded.object, 0, &products);
    // A null list still delivers its code, together with an empty product list, so a failed
    // request is not lost.
    IAPWrapper::onRequestProduct(recorded.object, 1, nullptr);
    ASSERT_EQ(listener.productLists.size(), 2u);
    EXPECT_EQ(listener.productLists[0],
              (TProductList{{{"productId", "b"}, {"productName", "B"}, {"productPrice", "12.00"}, {"productDesc", "desc b"}},
                            {{"productId", "a"}, {"productName", "A"}, {"productPrice", "6.00"}, {"productDesc", "desc a"}}}));
    EXPECT_EQ(listener.productCodes, (std::vector<int>{0, 1}));
    EXPECT_TRUE(listener.productLists[1].empty());
}

TEST_F(ProtocolIAPTest, callbackGetsTextsWhenNoListenerIsSet) {
    std::vector<std::pair<int, std::string>> heard;
    // With no listener set, the callback receives each event as a code and a text. Product lists,
    // which a listener gets as maps, have to be turned into text for it.
    iap->setCallback([&](int code, std::string& text) { heard.emplace_back(code, text); });
    std::vector<host::store::Product> products = {{"a", "A", "d", "6.00"}};
    // The name is not valid UTF-8, so this list cannot be written as text and the callback gets
    // the fixed failure message in its place.
    std::vector<host::store::Product> badText = {{"a", "\xff\xfe", "d", "6.00"}};
    startCapture();
    IAPWrapper::onRequestProduct(recorded.object, 0, &products);
    IAPWrapper::onRequestProduct(recorded.object, 0, &badText);
    // The count becomes a flag: 3 gives code 1 and 0 gives code 0, each with its own text. The
    // number itself does not reach the callback.
    IAPWrapper::onUnDoneTransactions(recorded.object, 3);
    IAPWrapper::onUnDoneTransactions(recorded.object, 0);
    stopCapture();
    ASSERT_EQ(heard.size(), 4u);
    // Parsed back instead of compared as a string, so the test does not depend on key order or
    // spacing.
    auto parsed = ge::plugin::ParseUtils::NSStringToArrayOrNSDictionary(heard[0].second);
    ASSERT_TRUE(parsed) << heard[0].second;
    EXPECT_EQ(parsed->asValueVector().at(0).asValueMap().at("productPrice").asString(), "6.00");
    EXPECT_EQ(heard[1].second, "parse productInfo fail");
    EXPECT_EQ(heard[2], (std::pair<int, std::string>{1, "has transactions un done!"}));
    EXPECT_EQ(heard[3], (std::pair<int, std::string>{0, "no transactions un done!"}));
}

TEST_F(ProtocolIAPTest, unloadingStopsTheQueueBeforeReleasingThePlugin) {
    ge::plugin::PluginManager::getInstance()->unloadPlugin("RecordingIAPPlugin");
    // The record belongs to the fixture and not to the plugin, so it can still be read after the
    // unload.
    EXPECT_EQ(recorded.calls, (std::vector<std::string>{"removeObserver"}));
}

} // namespace
