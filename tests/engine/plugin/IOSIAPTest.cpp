// The purchase plugin over the host layer's store: the result of every transaction kind, server
// mode, unfinished transactions (also across a restart), products, receipts and base64.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "PluginTestSupport.h"
#include "base/Base64.h"
#include "platform/host/store/Receipt.h"
#include "platform/host/store/Store.h"
#include "plugin/PluginBridge.h"
#include "plugin/ProtocolIAP.h"
#include "plugin/platform/IOSIAP.h"

namespace {

using ge::plugin::IOSIAP;
using ge::plugin::ProtocolIAP;
using ge::plugin::TProductInfo;
using ge::plugin::TProductList;
using host::store::Outcome;
using host::store::PaymentQueue;
using host::store::StoreConfig;
using plugintest::countOf;

// One recorded payment report. queueAtReport tells whether the transaction was already finished
// when the listener heard of it (0) or still open (1 after a single purchase).
struct StoreHeardPay {
    int code;
    std::string message;
    TProductInfo info;
    size_t queueAtReport;
};

// Keeps each callback in arrival order. Tests clear pays between steps but not unDone, so expected
// counts build up: {1} after the first check and {1, 1} after the second.
class StoreListener : public ge::plugin::PayResultListener {
public:
    void onPayResult(int code, const char* message, TProductInfo info) override {
        // The queue length has to be read inside the callback. Read after the passes have run, it
        // would show the end state and hide whether the finish came before or after the report.
        pays.push_back({code, message, info, PaymentQueue::defaultQueue().transactions().size()});
    }
    void onRequestProduct(int code, TProductList products) override {
        productCodes.push_back(code);
        productLists.push_back(products);
    }
    void onUnDoneTransactions(int& count) override { unDone.push_back(count); }
    std::vector<StoreHeardPay> pays;
    std::vector<int> productCodes;
    std::vector<TProductList> productLists;
    std::vector<int> unDone;
};

// A new 32-digit hex key for each test, so no expectation can rest on a fixed key. The index rd()
// % 16 stays within 0 to 15 and so does not reach the literal's terminating null.
std::string randomTestKey() {
    std::random_device rd;
    std::string key;
    for (int i = 0; i < 32; ++i) key.push_back("0123456789abcdef"[rd() % 16]);
    return key;
}

// Turns base64 text into bytes, or an empty string when nothing was decoded. The decoder hands
// back a buffer that the caller owns, so the bytes are copied before it is freed.
std::string decodeBase64(const std::string& text) {
    unsigned char* out = nullptr;
    const int n = ge::base64Decode(reinterpret_cast<const unsigned char*>(text.data()),
                                   static_cast<unsigned>(text.size()), &out);
    std::string bytes;
    // A negative n cast to size_t would become a huge length, hence the n > 0 test. free() on a
    // null pointer does nothing, so the failure path needs no branch of its own.
    if (out && n > 0) bytes.assign(reinterpret_cast<const char*>(out), static_cast<size_t>(n));
    std::free(out);
    return bytes;
}

class IOSIAPTest : public plugintest::PluginFixture {
protected:
    // The key and the catalogue are put in place before the plugin is loaded. Tests that restart
    // the process repeat configureStore() and load() themselves, in the same order.
    void SetUp() override {
        PluginFixture::SetUp();
        key = randomTestKey();
        host::Environment::current().storeReceiptKey = key;
        configureStore();
        load();
    }
    void configureStore() {
        StoreConfig::current().addProduct({"gold6", "金币", "6万金币", "6.00"});
        StoreConfig::current().addProduct({"gold12", "金币12", "12万金币", "12.00"});
        StoreConfig::current().addProduct({"member30", "会员", "30天会员", "30.00"});
    }
    // Loads the plugin by class name and refreshes both raw pointers. After restartProcess() the
    // old iap and plugin must not be used until this has run again.
    void load() {
        iap = dynamic_cast<ProtocolIAP*>(ge::plugin::PluginManager::getInstance()->loadPlugin("IOSIAP"));
        ASSERT_NE(iap, nullptr);
        // The listener is registered by address. Assigning a new StoreListener to the member
        // empties its records while the address stays the same.
        iap->setResultListener(&listener);
        // A borrowed pointer: the plugin's binding holds the platform object, and plugin is the
        // same object seen as its concrete class. It gives tests the calls that ProtocolIAP is not
        // used for here.
        plugin = dynamic_cast<IOSIAP*>(ge::plugin::PluginBridge::getPlatformData(iap)->obj.get());
        ASSERT_NE(plugin, nullptr);
    }
    // Expects exactly one product response on the listener, so a second call within a test needs a
    // new listener first.
    void requestKnownProducts() {
        iap->requestProducts("gold6,gold12,member30");
        runPasses();
        ASSERT_EQ(listener.productCodes.size(), 1u);
    }
    // Pays through the protocol object and lets the queue deliver. productName comes back in the
    // report's info, and appUserID ends up as appUserName in the receipt.
    void buy(const std::string& productId) {
        iap->payForProduct({{"productId", productId}, {"productName", "n"}, {"appUserID", "1001"}});
        runPasses();
    }
    size_t queued() const { return PaymentQueue::defaultQueue().transactions().size(); }

    std::string key;
    StoreListener listener;
    ProtocolIAP* iap = nullptr;
    IOSIAP* plugin = nullptr;
};

// gold6 is in the store's catalogue, but no product request was made, so the plugin does not know
// it. The failure is reported with an empty transaction id and no payment enters the queue.
TEST_F(IOSIAPTest, payingBeforeAnyProductResponseFails) {
    buy("gold6");
    ASSERT_EQ(listener.pays.size(), 1u);
    EXPECT_EQ(listener.pays[0].code, 1);
    EXPECT_EQ(listener.pays[0].message, "未在[itunes store]中找到相应商品，请联系官方客服！");
    EXPECT_EQ(listener.pays[0].info.at("PRProductID"), "gold6");
    EXPECT_EQ(listener.pays[0].info.at("PRTransID"), "");
    EXPECT_EQ(queued(), 0u);
}

// Runs the rows one after another on the same plugin and queue. Each row must leave the queue
// empty, or the open transaction would disturb the next one.
TEST_F(IOSIAPTest, everyTransactionKindIsReportedAsTheStoreEnds) {
    enum ReceiptKind { kNoReceipt, kSignedReceipt };
    struct Case {
        const char* name;
        Outcome::Kind outcome;
        bool serverMode;
        int code;
        const char* message;
        ReceiptKind receipt;
        size_t queueAtReport;  // 0: finished before the report
    };
    // Only a purchase in server mode is still queued at its report and carries a receipt. The
    // restored and failed rows also run in server mode, which shows that the mode alone does not
    // keep a transaction open.
    const Case cases[] = {
        {"purchased, server mode", Outcome::Purchased, true, 0, "购买成功", kSignedReceipt, 1},
        {"purchased", Outcome::Purchased, false, 0, "购买成功", kNoReceipt, 0},
        {"restored", Outcome::Restored, true, 2, "正在处理恢复购买...", kNoReceipt, 0},
        {"failed", Outcome::Failed, true, 1, "用户取消了购买", kNoReceipt, 0},
    };
    requestKnownProducts();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set in each row, because the plugin lives through the whole loop and would otherwise
        // keep the mode of the row before.
        plugin->set_isServerMode(c.serverMode);
        Outcome o;
        o.kind = c.outcome;
        // The error is attached to each outcome, but only the failed row expects its text as the
        // message. The other rows thereby show that it does not leak into their reports.
        o.error = {2, "用户取消了购买"};
        StoreConfig::current().pushOutcome(o);
        listener.pays.clear();
        buy("gold6");
        ASSERT_EQ(listener.pays.size(), 1u);
        const StoreHeardPay& pay = listener.pays[0];
        EXPECT_EQ(pay.code, c.code);
        EXPECT_EQ(pay.message, c.message);
        EXPECT_EQ(pay.queueAtReport, c.queueAtReport);
        EXPECT_EQ(pay.info.at("productName"), "n");
        EXPECT_EQ(pay.info.at("PRProductID"), "gold6");
        EXPECT_FALSE(pay.info.at("PRTransID").empty());
        if (c.receipt == kNoReceipt) {
            EXPECT_EQ(pay.info.at("PRReceipt"), "");
        } else {
            host::store::ReceiptPayload payload;
            // The receipt is checked in two steps: base64 back to bytes, then verification with
            // this test's key, which also fills the payload compared below.
            ASSERT_TRUE(host::store::verifyReceipt(decodeBase64(pay.info.at("PRReceipt")), key, &payload));
            EXPECT_EQ(payload.transactionId, pay.info.at("PRTransID"));
            EXPECT_EQ(payload.productId, "gold6");
            EXPECT_EQ(payload.appUserName, "1001");
            EXPECT_EQ(payload.quantity, 1);
            // The same receipt must fail under a key one character longer, so the success above
            // does depend on the key.
            EXPECT_FALSE(host::store::verifyReceipt(decodeBase64(pay.info.at("PRReceipt")), key + "0"));
            // Stays open until the client finishes it after the receipt check.
            iap->FinishTransaction(pay.info.at("PRTransID").c_str());
        }
        EXPECT_EQ(queued(), 0u);
    }
}

// Three ids that match no transaction: an unknown one, an empty one and null. The open purchase
// has to stay in the queue after each of them.
TEST_F(IOSIAPTest, finishingAnUnknownIdChangesNothing) {
    requestKnownProducts();
    plugin->setServerMode();
    buy("gold6");
    ASSERT_EQ(queued(), 1u);
    iap->FinishTransaction("99999");
    iap->FinishTransaction("");
    iap->FinishTransaction(nullptr);
    EXPECT_EQ(queued(), 1u);
}

// In server mode gold6 stays open after its report. The gold12 attempt then ends in a count for
// the listener instead of a payment, so pays and the queue both stay at one.
TEST_F(IOSIAPTest, unfinishedTransactionBlocksTheNextPurchase) {
    requestKnownProducts();
    plugin->setServerMode();
    buy("gold6");
    ASSERT_EQ(listener.pays.size(), 1u);
    EXPECT_EQ(plugin->addObserver(false), 1);
    EXPECT_EQ(listener.unDone, (std::vector<int>{1}));
    buy("gold12");
    EXPECT_EQ(listener.unDone, (std::vector<int>{1, 1}));
    EXPECT_EQ(listener.pays.size(), 1u);  // no second payment
    EXPECT_EQ(queued(), 1u);
    EXPECT_EQ(plugin->GetUnDoneTransactions(), 1);
}

TEST_F(IOSIAPTest, checkingModeCountsAQueueUpdateAndHandlesNone) {
    requestKnownProducts();
    plugin->setServerMode();
    for (const char* id : {"gold6", "gold12", "member30"}) {
        // Pays on the plugin itself, not through iap as buy() does, so that three purchases can
        // gather unfinished. The blocking test above shows a purchase through iap ending in a
        // count while one is open.
        plugin->payForProduct({{"productId", ge::Value(id)}, {"appUserID", ge::Value("1")}});
        runPasses();
    }
    ASSERT_EQ(queued(), 3u);
    listener.pays.clear();
    // The plugin was no observer yet: registering brings the three in one update.
    EXPECT_EQ(iap->startPayQueue(), 0);
    runPasses();
    // One entry of 3, not three entries: the count is made per queue update and not per
    // transaction.
    EXPECT_EQ(listener.unDone, (std::vector<int>{3}));
    EXPECT_TRUE(listener.pays.empty());
    EXPECT_EQ(queued(), 3u);

    // Processing them reports each purchase again, with only the result keys.
    plugin->setCheckingUnDone(false);
    // Checking mode must be off before this call for the waiting purchases to be reported as
    // payments.
    iap->doUnDoneTransactions();
    ASSERT_EQ(listener.pays.size(), 3u);
    EXPECT_EQ(listener.pays[2].info.size(), 3u);
    // The last report is for the last purchase made, so the waiting transactions are handled in
    // the order they were paid.
    EXPECT_EQ(listener.pays[2].info.at("PRProductID"), "member30");
}

TEST_F(IOSIAPTest, aPurchaseLeftOpenIsOfferedAgainAndWaitsForTheAnswer) {
    requestKnownProducts();
    plugin->setServerMode();
    buy("gold6");  // paid; the web service refused the receipt, so it is not finished
    ASSERT_EQ(listener.pays.size(), 1u);
    // Copied before the records are cleared, to prove later that the same transaction is offered
    // again and not a new purchase.
    const std::string transId = listener.pays[0].info.at("PRTransID");
    listener.pays.clear();

    // The next price list's check hears it, though the purchase left the plugin registered.
    EXPECT_EQ(iap->startPayQueue(), 0);
    runPasses();
    EXPECT_EQ(listener.unDone, (std::vector<int>{1}));
    EXPECT_TRUE(listener.pays.empty());

    // The check ends; a tap on a card is stopped by the count, and the queue's delivery to the
    // observer registered again waits for the player's answer.
    iap->stopPayQueue();
    buy("gold12");
    // buy() has already run the passes once. Running them again gives a late delivery the chance
    // to show up, so an empty pays afterwards means that the purchase is really held back.
    runPasses();
    EXPECT_EQ(listener.unDone, (std::vector<int>{1, 1}));
    EXPECT_TRUE(listener.pays.empty());
    EXPECT_EQ(queued(), 1u);

    // Stands for the player's answer. Only now is the held purchase reported, under its first
    // transaction id.
    iap->doUnDoneTransactions();
    ASSERT_EQ(listener.pays.size(), 1u);
    EXPECT_EQ(listener.pays[0].code, 0);
    EXPECT_EQ(listener.pays[0].info.at("PRTransID"), transId);
    EXPECT_EQ(listener.pays[0].info.at("PRProductID"), "gold6");
    iap->FinishTransaction(transId.c_str());
    EXPECT_EQ(queued(), 0u);

    // Nothing waits any more: the next purchase goes through.
    listener.pays.clear();
    buy("gold12");
    ASSERT_EQ(listener.pays.size(), 1u);
    EXPECT_EQ(listener.pays[0].info.at("PRProductID"), "gold12");
    // Still the two counts from before: with the queue empty, the gold12 purchase went through
    // without another one.
    EXPECT_EQ(listener.unDone.size(), 2u);
}

// Carries one open purchase over a restart and checks three things in turn: it is counted, it is
// reported with the same id and receipt, and its id is not used again.
TEST_F(IOSIAPTest, unfinishedTransactionSurvivesARestartAndIsCountedAgain) {
    requestKnownProducts();
    plugin->setServerMode();
    buy("gold6");
    ASSERT_EQ(listener.pays.size(), 1u);
    const std::string transId = listener.pays[0].info.at("PRTransID");
    const std::string receipt = listener.pays[0].info.at("PRReceipt");

    restartProcess();
    // Besides clearing old reports, this lets requestKnownProducts() run a second time below,
    // since that helper expects exactly one response.
    listener = StoreListener();
    configureStore();
    load();
    EXPECT_EQ(queued(), 1u);
    EXPECT_EQ(iap->startPayQueue(), 0);
    runPasses();  // the queue re-delivers what waits to the new observer
    EXPECT_EQ(listener.unDone, (std::vector<int>{1}));
    EXPECT_TRUE(listener.pays.empty());

    // Reported again outside checking mode, with the same receipt.
    plugin->setServerMode();
    plugin->setCheckingUnDone(false);
    iap->doUnDoneTransactions();
    ASSERT_EQ(listener.pays.size(), 1u);
    EXPECT_EQ(listener.pays[0].info.at("PRTransID"), transId);
    EXPECT_EQ(listener.pays[0].info.at("PRReceipt"), receipt);

    // A later purchase gets a new id, not one of before the restart.
    iap->FinishTransaction(transId.c_str());
    EXPECT_EQ(queued(), 0u);
    // The new plugin has had no product response yet. Without this request the gold12 purchase
    // would fail as in the first test.
    requestKnownProducts();
    listener.pays.clear();
    buy("gold12");
    ASSERT_EQ(listener.pays.size(), 1u);
    EXPECT_NE(listener.pays[0].info.at("PRTransID"), transId);
}

TEST_F(IOSIAPTest, finishingSearchesTheLiveQueueWhenTheLastListLacksTheId) {
    requestKnownProducts();
    plugin->setServerMode();
    buy("gold6");
    const std::string transId = listener.pays.at(0).info.at("PRTransID");
    restartProcess();  // the plugin's last list is gone; the queue still holds the purchase
    configureStore();
    load();
    ASSERT_EQ(queued(), 1u);
    // Null here proves that the lookup in the plugin's own list fails, so the finish below can
    // succeed only by way of the queue.
    EXPECT_EQ(plugin->getTranscationByTransID(transId), nullptr);
    iap->FinishTransaction(transId.c_str());
    EXPECT_EQ(queued(), 0u);
    // The second restart shows that the removal was stored as well, not just made in memory.
    restartProcess();
    EXPECT_EQ(PaymentQueue::defaultQueue().transactions().size(), 0u);  // finished for good
}

TEST_F(IOSIAPTest, productsComeInResponseOrderAndFailuresGiveAnEmptyList) {
    iap->requestProducts("member30,gold6,unknown");
    runPasses();
    ASSERT_EQ(listener.productLists.size(), 1u);
    EXPECT_EQ(listener.productCodes[0], 0);
    const TProductList& list = listener.productLists[0];
    ASSERT_EQ(list.size(), 2u);  // unknown ids are left out
    for (const auto& p : list) {
        // The expected product is looked up by the entry's own id, so the comparison does not rely
        // on a position in the list. Comparing whole maps also makes an extra key fail.
        const host::store::Product& expected = StoreConfig::current().catalogue().at(p.at("productId"));
        EXPECT_EQ(p, (TProductInfo{{"productId", expected.productIdentifier},
                                   {"productName", expected.localizedTitle},
                                   {"productPrice", expected.price},
                                   {"productDesc", expected.localizedDescription}}));
    }
    EXPECT_NE(plugin->getProductById("gold6"), nullptr);
    EXPECT_EQ(plugin->getProductById("unknown"), nullptr);

    // gold6 is still in the catalogue, so the error code and the empty list come from the failure
    // set here.
    StoreConfig::current().setRequestFailure({5, "store unavailable"});
    iap->requestProducts("gold6");
    runPasses();
    ASSERT_EQ(listener.productCodes.size(), 2u);
    EXPECT_EQ(listener.productCodes[1], 1);
    EXPECT_TRUE(listener.productLists[1].empty());
}

// Server mode is needed so that there is a receipt to look for in the captured output. The two
// positive checks prove that debug logging was on, without which the missing receipt would mean
// nothing.
TEST_F(IOSIAPTest, debugLogsNameProductsButNeverReceipts) {
    plugin->setDebugMode(true);
    plugin->setServerMode();
    startCapture();
    requestKnownProducts();
    buy("gold6");
    const std::string out = stopCapture();
    ASSERT_EQ(listener.pays.size(), 1u);
    const std::string receipt = listener.pays[0].info.at("PRReceipt");
    // Searching for an empty string finds it at position 0, so the checks below make sense only
    // with a real receipt.
    ASSERT_FALSE(receipt.empty());
    EXPECT_NE(out.find("add PaymentQueue,productid = gold6"), std::string::npos) << out;
    EXPECT_NE(out.find("Found product: gold6 金币 6.00"), std::string::npos) << out;
    EXPECT_EQ(out.find(receipt), std::string::npos);
    // The first 16 characters alone would catch a receipt that was logged in shortened form.
    EXPECT_EQ(out.find(receipt.substr(0, 16)), std::string::npos);
    EXPECT_EQ(out.find("signature"), std::string::npos);
    EXPECT_EQ(out.find(key), std::string::npos);
}

TEST_F(IOSIAPTest, versionsAndConstants) {
    EXPECT_EQ(plugin->getSDKVersion(), "1.0");
    EXPECT_EQ(plugin->getPluginVersion(), "1.0");
    EXPECT_EQ(plugin->parseProductToString(), "1");
    EXPECT_FALSE(plugin->isServerMode());
    plugin->setServerMode();
    EXPECT_TRUE(plugin->isServerMode());
}

// encode() is called without a plugin object, so this test needs neither the fixture nor the
// store.
TEST(IOSIAPEncode, standardBase64WithPadding) {
    struct Case {
        std::string bytes;
        const char* text;
    };
    // The rows cover each remainder: one byte gives two padding signs, two bytes give one, three
    // give none. The row starting with a zero byte passes its length, because a plain literal
    // would end at that byte. The row of high bytes produces the '/' character.
    const Case cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {std::string("\x00\x01\x02\x03", 4), "AAECAw=="},
        {"\xff\xfe\xfd", "//79"},
        {"foobar", "Zm9vYmFy"},
    };
    for (const Case& c : cases) {
        const std::string out =
            IOSIAP::encode(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size());
        EXPECT_EQ(out, c.text);
        // Each started group of three bytes gives four characters. For 4 bytes, (4 + 2) / 3 * 4 =
        // 8; for 6 bytes, 8 / 3 rounds down to 2, which again gives 8; for none, 0.
        EXPECT_EQ(out.size(), (c.bytes.size() + 2) / 3 * 4);
    }
}

} // namespace
