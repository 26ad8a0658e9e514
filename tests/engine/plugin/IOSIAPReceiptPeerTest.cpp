// A purchase on the stand-in store in server mode, its receipt checked by the web-service peer
// (which knows only the receipt format and the key), then finished; forged and replayed receipts
// are refused.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include <curl/curl.h>
#include <rapidjson/document.h>

#include "PluginTestSupport.h"
#include "platform/host/store/Store.h"
#include "plugin/PluginBridge.h"
#include "plugin/ProtocolIAP.h"
#include "support/PeerProcess.h"

namespace {

// libcurl hands over the body in one or more pieces, so each call appends. The return value must
// equal the bytes received, since any other count makes curl_easy_perform fail.
size_t collectReceiptReply(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

class ReceiptListener : public ge::plugin::PayResultListener {
public:
    // The product info is kept in full because the test reads the receipt and transaction id from
    // it after the callback has returned. The counter lets a test tell exactly one result from
    // none or several.
    void onPayResult(int code, const char*, ge::plugin::TProductInfo info) override {
        lastCode = code;
        lastInfo = info;
        ++results;
    }
    void onRequestProduct(int, ge::plugin::TProductList) override { ++productReplies; }
    void onUnDoneTransactions(int&) override {}
    // Starts at -1, so a 0 can only come from a delivered result.
    int lastCode = -1;
    ge::plugin::TProductInfo lastInfo;
    int results = 0;
    int productReplies = 0;
};

class IOSIAPReceiptPeerTest : public plugintest::PluginFixture {
protected:
    void TearDown() override {
        // Null when a test ends before it starts the service.
        if (web) web->stop();
        PluginFixture::TearDown();
    }

    // The fixture keeps ownership, so the returned pointer must not be deleted or used after
    // TearDown. A failed start records a test failure and returns null, which the caller has to
    // assert on before using the peer.
    ge::test::PeerProcess* startWebService(const std::string& script) {
        web = std::make_unique<ge::test::PeerProcess>();
        if (!web->start("web_service.py", {}, script)) {
            ADD_FAILURE() << "web_service.py: " << web->error();
            return nullptr;
        }
        return web.get();
    }

    // The "Pay/IAPCheck" reply's errorcode, or -1 when there is no usable reply.
    int checkReceipt(uint16_t port, const std::string& giftid, const std::string& receipt) {
        CURL* curl = curl_easy_init();
        if (!curl) return -1;
        // A '+', '&' or '=' in the receipt would otherwise change the meaning of the form body.
        char* escaped = curl_easy_escape(curl, receipt.c_str(), static_cast<int>(receipt.size()));
        const std::string body = "userid=1001&password=" + std::string(32, 'a') + "&giftid=" + giftid +
                                 "&transreceipt=" + (escaped ? escaped : "");
        curl_free(escaped);
        const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/Pay/IAPCheck";
        std::string reply;
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        // libcurl keeps only the pointer, so body has to outlive curl_easy_perform. Setting this
        // option also makes the request a POST.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collectReceiptReply);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
        // Bypasses any proxy named in the environment, which could not reach this machine's
        // loopback port.
        curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
        const CURLcode rc = curl_easy_perform(curl);
        curl_easy_cleanup(curl);
        if (rc != CURLE_OK) return -1;
        rapidjson::Document doc;
        doc.Parse(reply.c_str(), reply.size());
        // The order matters: HasMember needs an object, and doc["errorcode"] needs the member to
        // exist.
        if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("errorcode") || !doc["errorcode"].IsInt()) return -1;
        return doc["errorcode"].GetInt();
    }

    std::unique_ptr<ge::test::PeerProcess> web;
};

TEST_F(IOSIAPReceiptPeerTest, webServiceAcceptsTheStoresReceiptOnceAndRefusesForgeries) {
    std::random_device rd;
    std::string key;
    // The remainder is 0 to 15, an index into the sixteen hex digits, giving a new 32-character
    // key on each run.
    for (int i = 0; i < 32; ++i) key.push_back("0123456789abcdef"[rd() % 16]);
    host::Environment::current().storeReceiptKey = key;
    auto* peer = startWebService("{\"receiptKey\": \"" + key + "\"}");
    ASSERT_NE(peer, nullptr);

    host::store::StoreConfig::current().addProduct({"gold6", "金币", "6万金币", "6.00"});
    auto* iap = dynamic_cast<ge::plugin::ProtocolIAP*>(ge::plugin::PluginManager::getInstance()->loadPlugin("IOSIAP"));
    ASSERT_NE(iap, nullptr);
    ReceiptListener listener;
    iap->setResultListener(&listener);
    iap->setServerMode();
    iap->requestProducts("gold6");
    runPasses();
    ASSERT_EQ(listener.productReplies, 1);
    iap->payForProduct({{"productId", "gold6"}, {"productName", "金币"}, {"appUserID", "1001"}});
    runPasses();
    ASSERT_EQ(listener.results, 1);
    ASSERT_EQ(listener.lastCode, 0);
    const std::string receipt = listener.lastInfo.at("PRReceipt");
    const std::string transId = listener.lastInfo.at("PRTransID");
    ASSERT_FALSE(receipt.empty());

    std::string forged = receipt;
    // The replacement always differs from what was there: 'A' becomes 'B', and any other
    // character, say 'x', becomes 'A'. The length stays the same.
    forged[forged.size() / 2] = forged[forged.size() / 2] == 'A' ? 'B' : 'A';
    EXPECT_NE(checkReceipt(peer->port(), "gold6", forged), 0);
    // A genuine receipt sent with another product's id is refused as well. Neither refusal may use
    // the receipt up, as the check for "gold6" below still expects 0.
    EXPECT_NE(checkReceipt(peer->port(), "member30", receipt), 0);
    // The purchase stays queued after its result was delivered, until FinishTransaction is called
    // with its id.
    EXPECT_EQ(host::store::PaymentQueue::defaultQueue().transactions().size(), 1u);

    ASSERT_EQ(checkReceipt(peer->port(), "gold6", receipt), 0);
    iap->FinishTransaction(transId.c_str());  // credited: now the store may close it
    EXPECT_EQ(host::store::PaymentQueue::defaultQueue().transactions().size(), 0u);
    EXPECT_EQ(checkReceipt(peer->port(), "gold6", receipt), 5);  // a replay is not credited twice

    // The quotes around the id make the search match it whole, not as part of a longer one.
    const std::string credits = peer->request(R"({"op": "credits"})");
    EXPECT_NE(credits.find("\"transactionId\": \"" + transId + "\""), std::string::npos) << credits;
}

// The purchase itself succeeds here, as the store signs with its own key; only the service's check
// turns it down.
TEST_F(IOSIAPReceiptPeerTest, receiptSignedWithAnotherKeyIsRefused) {
    host::Environment::current().storeReceiptKey = "a-key-the-service-does-not-know";
    auto* peer = startWebService(R"({"receiptKey": "the-service-key"})");
    ASSERT_NE(peer, nullptr);
    host::store::StoreConfig::current().addProduct({"gold6", "金币", "6万金币", "6.00"});
    auto* iap = dynamic_cast<ge::plugin::ProtocolIAP*>(ge::plugin::PluginManager::getInstance()->loadPlugin("IOSIAP"));
    ASSERT_NE(iap, nullptr);
    ReceiptListener listener;
    iap->setResultListener(&listener);
    iap->setServerMode();
    iap->requestProducts("gold6");
    runPasses();
    iap->payForProduct({{"productId", "gold6"}, {"productName", "金币"}, {"appUserID", "1001"}});
    runPasses();
    ASSERT_EQ(listener.results, 1);
    // Expecting exactly 2 tells this refusal from a failed request, which gives -1, and from a
    // replay, which gives 5.
    EXPECT_EQ(checkReceipt(peer->port(), "gold6", listener.lastInfo.at("PRReceipt")), 2);
}

} // namespace
