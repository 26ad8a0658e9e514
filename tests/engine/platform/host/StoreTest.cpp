// The stand-in store: receipts, catalogue files, persistence (also damaged), outcomes; and the
// secret settings, which never appear in an error message.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <ftw.h>
#include <unistd.h>

#include "HostFixture.h"
#include "platform/host/RunLoop.h"
#include "platform/host/store/Receipt.h"
#include "platform/host/store/Store.h"

namespace {

using host::store::PaymentQueue;
using host::store::StoreConfig;
using host::store::TransactionState;

// Exercises signed receipts, the payment queue and its saved transactions, the product catalogue
// and the checks on secret settings. The fixture gives each case a temporary documents directory
// and a receipt key, then resets the host; a further reset inside a case plays the part of a
// restart. Payments move forward only as the run loop passes, and a recording observer notes the
// states they go through. The callback here deletes the directory's entries when a case ends.
int removeStoreTestEntry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

// Keeps one row of state numbers per call, so the number of rows counts the updates. Copying the
// numbers during the call fixes each row, whatever happens to the transactions later.
class RecordingObserver : public host::store::PaymentTransactionObserver {
public:
    void paymentQueueUpdatedTransactions(const host::store::TransactionList& list) override {
        std::vector<int> states;
        for (const auto& t : list) states.push_back(static_cast<int>(t->transactionState()));
        updates.push_back(states);
    }
    std::vector<std::vector<int>> updates;
};

class StoreTest : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/store-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        host::Environment::current().documentsDirectory = dir;
        host::Environment::current().storeReceiptKey = "k-store-test";
        // Comes after the directory and key are set, so a queue first used after this reset works
        // with them.
        host::resetHost(host::ClockMode::Virtual);
    }
    void TearDown() override {
        // The base goes first, while the directory still exists. The walk is depth first because
        // remove() fails on a directory that still has entries, and FTW_PHYS keeps it from
        // following symbolic links out of the tree.
        HostFixture::TearDown();
        ::nftw(dir.c_str(), removeStoreTestEntry, 8, FTW_DEPTH | FTW_PHYS);
    }
    std::string dir;
};

TEST_F(StoreTest, receiptVerifiesOnlyUnderItsKeyAndUntouched) {
    host::store::ReceiptPayload p{"12", "gold6", 1, 1765800000000, "1001", "plaza"};
    const std::string receipt = host::store::makeReceipt(p, "key-1");
    host::store::ReceiptPayload back;
    ASSERT_TRUE(host::store::verifyReceipt(receipt, "key-1", &back));
    EXPECT_EQ(back.transactionId, "12");
    EXPECT_EQ(back.purchaseTime, 1765800000000);

    std::string tampered = receipt;
    // The replacement has the same length, so the text stays well formed and only the signature
    // can reveal the change. It needs the product id to stand in the receipt as plain text;
    // otherwise find() gives npos and replace() throws.
    tampered.replace(tampered.find("gold6"), 5, "gold9");
    const struct {
        std::string receipt, key;
    } refused[] = {
        {receipt, "key-2"},
        {receipt, ""},
        {tampered, "key-1"},
        {host::store::makeReceipt(p, ""), "key-1"},
        {"not json", "key-1"},
        {R"({"payload": 5, "signature": ""})", "key-1"},
        {"", "key-1"},
    };
    for (const auto& c : refused) EXPECT_FALSE(host::store::verifyReceipt(c.receipt, c.key)) << c.receipt;
    // The known HMAC-SHA256 answer of RFC 4231 case 2.
    EXPECT_EQ(host::store::hmacSha256Hex("Jefe", "what do ya want for nothing?"),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}

TEST_F(StoreTest, paymentGoesPurchasingThenFinalOnLaterPasses) {
    StoreConfig::current().addProduct({"gold6", "t", "d", "6.00"});
    auto observer = std::make_shared<RecordingObserver>();
    PaymentQueue::defaultQueue().addTransactionObserver(observer);
    PaymentQueue::defaultQueue().addPayment({"gold6", "u", 1});
    EXPECT_TRUE(observer->updates.empty());
    host::RunLoop::main().runUntilIdle();
    // Two separate calls: 0 while purchasing, then 1 once purchased. Nothing arrived before the
    // loop ran, so addPayment() does not call observers itself.
    EXPECT_EQ(observer->updates, (std::vector<std::vector<int>>{{0}, {1}}));

    host::store::Outcome stays;
    stays.kind = host::store::Outcome::StaysPurchasing;
    // The pushed outcome applies to the payment added next, which then never reaches a final
    // state.
    StoreConfig::current().pushOutcome(stays);
    PaymentQueue::defaultQueue().addPayment({"gold6", "u", 1});
    host::RunLoop::main().runUntilIdle();
    // Two updates from the first payment plus a single purchasing one from the second.
    EXPECT_EQ(observer->updates.size(), 3u);
    ASSERT_EQ(PaymentQueue::defaultQueue().transactions().size(), 2u);
    // Finishing a purchasing transaction is ignored.
    PaymentQueue::defaultQueue().finishTransaction(PaymentQueue::defaultQueue().transactions()[1]);
    EXPECT_EQ(PaymentQueue::defaultQueue().transactions().size(), 2u);

    // Only settled transactions survive a restart.
    host::resetHost(host::ClockMode::Virtual);
    // The first payment was settled but never finished, so it comes back from disk; the one still
    // purchasing is dropped.
    ASSERT_EQ(PaymentQueue::defaultQueue().transactions().size(), 1u);
    EXPECT_EQ(PaymentQueue::defaultQueue().transactions()[0]->transactionState(), TransactionState::Purchased);
}

TEST_F(StoreTest, damagedPersistenceStartsAnEmptyQueue) {
    // Covers broken JSON, a list where an object is expected, and entries of the wrong type or
    // with a state out of range.
    const char* contents[] = {"{", "[]", R"({"transactions": [5, {"state": "x"}, {"id": "1", "state": 9}]})", ""};
    for (const char* text : contents) {
        host::resetHost(host::ClockMode::Virtual);
        // Written after the reset and before the queue's first use, which is when the file is
        // read. The temporary stream closes at the end of the statement, so the text is on file by
        // then.
        std::ofstream(PaymentQueue::persistencePath()) << text;
        ::testing::internal::CaptureStderr();
        EXPECT_TRUE(PaymentQueue::defaultQueue().transactions().empty()) << text;
        ::testing::internal::GetCapturedStderr();
        PaymentQueue::defaultQueue().addPayment({"gold6", "u", 1});  // still usable
        // The payment is listed at once, with no run loop pass.
        EXPECT_EQ(PaymentQueue::defaultQueue().transactions().size(), 1u);
    }
}

TEST_F(StoreTest, catalogueFileIsAListOfProducts) {
    EXPECT_TRUE(StoreConfig::current().loadCatalogue(
        R"([{"productId": "gold6", "title": "金币", "description": "d", "price": "6.00"}])"));
    ASSERT_EQ(StoreConfig::current().catalogue().count("gold6"), 1u);
    EXPECT_EQ(StoreConfig::current().catalogue().at("gold6").price, "6.00");
    ::testing::internal::CaptureStderr();
    for (const char* bad : {"{}", "[1]", R"([{"title": "no id"}])", "nope"}) {
        EXPECT_FALSE(StoreConfig::current().loadCatalogue(bad)) << bad;
    }
    ::testing::internal::GetCapturedStderr();
    // A refused list neither adds to the catalogue nor clears it: gold6 from the first load is
    // still the one entry.
    EXPECT_EQ(StoreConfig::current().catalogue().size(), 1u);
}

// The store_catalogue setting names such a file; one that does not read or parse changes nothing.
TEST_F(StoreTest, catalogueFileIsReadFromItsSetting) {
    const std::string good = dir + "/catalogue.json";
    const std::string bad = dir + "/bad.json";
    std::ofstream(good) << R"([{"productId": "gold.60k", "title": "6万金币", "description": "d", "price": "6.00"}])";
    std::ofstream(bad) << "[1]";
    std::string error;
    // This stores the path only. The catalogue is still expected to be empty further down, until
    // loadCatalogueFile() is called with the good file.
    ASSERT_TRUE(host::Environment::current().set("store_catalogue", good, &error)) << error;
    EXPECT_EQ(host::Environment::current().storeCatalogueFile, good);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(StoreConfig::current().loadCatalogueFile(dir + "/missing.json"));
    EXPECT_FALSE(StoreConfig::current().loadCatalogueFile(bad));
    const std::string logged = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(logged.find("does not read"), std::string::npos) << logged;
    EXPECT_TRUE(StoreConfig::current().catalogue().empty());
    EXPECT_TRUE(StoreConfig::current().loadCatalogueFile(good));
    ASSERT_EQ(StoreConfig::current().catalogue().count("gold.60k"), 1u);
    EXPECT_EQ(StoreConfig::current().catalogue().at("gold.60k").localizedTitle, "6万金币");
    // TearDown deletes the directory, so the shared environment must not go on naming a file
    // inside it.
    host::Environment::current().storeCatalogueFile.clear();
}

TEST_F(StoreTest, secretSettingsAreCheckedAndNeverEchoed) {
    struct Case {
        const char* key;
        const char* value;
        bool ok;
    };
    // Refused values are near misses of accepted ones: capital hex digits, one digit too few, a
    // wrong prefix, a last character that is not hex. The receipt key accepts free text, spaces
    // included.
    const Case cases[] = {
        {"share_app_key", "0123456789ab", true},
        {"share_app_key", "0123456789AB", false},
        {"share_app_key", "0123456789a", false},
        {"wechat_app_id", "wx0123456789abcdef", true},
        {"wechat_app_id", "w10123456789abcdef", false},
        {"wechat_app_secret", "00112233445566778899aabbccddeeff", true},
        {"wechat_app_secret", "00112233445566778899aabbccddeefg", false},
        {"store_receipt_key", "anything at all", true},
    };
    for (const Case& c : cases) {
        // A new environment for each case keeps these values out of the shared one and stops one
        // case from affecting the next.
        host::Environment env;
        std::string error;
        EXPECT_EQ(env.set(c.key, c.value, &error), c.ok) << c.key << " " << c.value;
        if (!c.ok) {
            // The message must name the setting so the mistake can be found, but must not contain
            // the value, since error text may end up in a log.
            EXPECT_NE(error.find(c.key), std::string::npos) << error;
            EXPECT_EQ(error.find(c.value), std::string::npos) << error;
        }
    }
}

} // namespace
