// The stand-in purchase store: catalogue, products requests, payment queue, persistence.
// Main thread only.
// Sections: Configuration; Products requests; Payment queue; Persistence.
#include "platform/host/store/Store.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "base/Log.h"
#include "platform/host/Device.h"
#include "platform/host/Environment.h"
#include "platform/host/RunLoop.h"
#include "platform/host/store/Receipt.h"
#include "base/JsonReading.h"

namespace host {
namespace store {

namespace {

// Keeps a product catalogue and a queue of transactions, and answers requests and payments through
// callbacks scheduled on the main run loop. A payment enters as Purchasing with its outcome
// already chosen, is delivered in that state, then settled, saved and delivered again; it stays
// queued until finishTransaction takes it out. Callbacks scheduled by the queue compare the
// generation they were made under with the current one, so resetProcess cuts off those belonging
// to a destroyed queue. Settled transactions, finished purchases and the next identifier go to a
// JSON file, which is read back when defaultQueue builds a queue.
std::unique_ptr<PaymentQueue>& queueStorage() {
    static std::unique_ptr<PaymentQueue> queue;
    return queue;
}

// A missing member and one of another type both read as empty, so callers test for emptiness where
// a value is required.
std::string jsonString(const rapidjson::Value& object, const char* name) {
    auto it = object.FindMember(name);
    if (it == object.MemberEnd() || !it->value.IsString()) return std::string();
    return std::string(it->value.GetString(), it->value.GetStringLength());
}

} // namespace

unsigned PaymentQueue::generation_ = 0;

// [SECTION] Configuration

StoreConfig& StoreConfig::current() {
    static StoreConfig config;
    return config;
}

void StoreConfig::reset() { *this = StoreConfig(); }

bool StoreConfig::loadCatalogue(const std::string& jsonText) {
    rapidjson::Document doc;
    if (!ge::parseJsonDocument(doc, jsonText) || !doc.IsArray()) {
        ge::logWarning("store: the catalogue is not a JSON list");
        return false;
    }
    // Entries collect here first, so a bad one halfway through the list leaves the real catalogue
    // as it was.
    std::map<std::string, Product> products;
    for (const auto& entry : doc.GetArray()) {
        if (!entry.IsObject()) {
            ge::logWarning("store: a catalogue entry is not an object");
            return false;
        }
        Product p;
        p.productIdentifier = jsonString(entry, "productId");
        p.localizedTitle = jsonString(entry, "title");
        p.localizedDescription = jsonString(entry, "description");
        p.price = jsonString(entry, "price");
        if (p.productIdentifier.empty()) {
            ge::logWarning("store: a catalogue entry has no productId");
            return false;
        }
        // When the list names a product twice, the later entry wins.
        products[p.productIdentifier] = p;
    }
    // This merges rather than replaces: products already in the catalogue stay unless the list has
    // the same identifier.
    for (auto& entry : products) catalogue_[entry.first] = entry.second;
    return true;
}

bool StoreConfig::loadCatalogueFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    // An empty file is refused here too, because inserting a stream buffer that yields no
    // characters sets the fail bit.
    if (!in || !(text << in.rdbuf())) {
        ge::logWarning("store: the catalogue file %s does not read", path.c_str());
        return false;
    }
    return loadCatalogue(text.str());
}

Outcome StoreConfig::takeOutcome(const std::string& productId) {
    // Pushed outcomes go to whichever payment comes next, whatever its product, and each is used
    // once. A product's own outcome stays in place and applies again to later payments.
    if (!nextOutcomes_.empty()) {
        Outcome o = nextOutcomes_.front();
        nextOutcomes_.pop_front();
        return o;
    }
    auto it = productOutcomes_.find(productId);
    return it == productOutcomes_.end() ? Outcome() : it->second;
}

// [SECTION] Products requests

std::shared_ptr<ProductsRequest> ProductsRequest::create(std::set<std::string> identifiers) {
    return std::shared_ptr<ProductsRequest>(new ProductsRequest(std::move(identifiers)));
}

void ProductsRequest::start() {
    // shared_from_this needs an owning shared_ptr, which create() guarantees because the
    // constructor is private. Capturing it weakly keeps the scheduled callback from extending the
    // request's life.
    std::weak_ptr<ProductsRequest> weakSelf = shared_from_this();
    RunLoop::main().performAfterDelay(
        [weakSelf] {
            auto self = weakSelf.lock();
            if (!self || self->cancelled_) return;
            auto delegate = self->delegate_.lock();
            if (!delegate) return;
            // The configuration is read when the answer is due, so a failure set or a product
            // added after start() still affects it.
            const StoreConfig& config = StoreConfig::current();
            if (config.requestsFail()) {
                delegate->requestDidFailWithError(*self, config.requestFailure());
                return;
            }
            std::vector<Product> products;
            // The identifiers are a sorted set, so products come back in identifier order and
            // without repeats.
            for (const std::string& id : self->identifiers_) {
                auto it = config.catalogue().find(id);
                if (it != config.catalogue().end()) products.push_back(it->second);
            }
            delegate->productsRequestDidReceiveResponse(*self, products);
        },
        0);
}

// [SECTION] Payment queue

PaymentQueue& PaymentQueue::defaultQueue() {
    auto& storage = queueStorage();
    if (!storage) {
        // The constructor is private, so std::make_unique could not call it.
        storage.reset(new PaymentQueue());
        storage->load();
    }
    return *storage;
}

void PaymentQueue::resetProcess() {
    // The number goes up before the queue is destroyed; callbacks that still hold its address then
    // see a mismatch and return without using it.
    ++generation_;
    queueStorage().reset();
}

std::string PaymentQueue::persistencePath() {
    const std::string dir = documentsDirectory();
    // Without a documents directory the path is empty, and load() and save() then do nothing, so
    // the queue lives in memory only.
    return dir.empty() ? std::string() : dir + "/store-transactions.json";
}

// Takes the next identifier but does not queue the transaction; the caller does that. The state
// starts as Purchasing.
std::shared_ptr<PaymentTransaction> PaymentQueue::makeTransaction(const Payment& payment) {
    auto t = std::make_shared<PaymentTransaction>();
    t->identifier_ = std::to_string(nextIdentifier_++);
    t->payment_ = payment;
    return t;
}

void PaymentQueue::addPayment(const Payment& payment) {
    auto transaction = makeTransaction(payment);
    queue_.push_back(transaction);
    // The outcome is taken now, not at settlement, so scripted outcomes follow the order of the
    // addPayment calls. With only Failed pushed, the first of two payments fails and the second
    // uses its product's outcome or the default.
    const Outcome outcome = StoreConfig::current().takeOutcome(payment.productIdentifier);
    const unsigned generation = generation_;
    // Purchasing first, then the final state, each on its own later pass.
    RunLoop::main().performAfterDelay(
        [this, generation, transaction, outcome] {
            // This test must come before any use of the queue. generation_ is static, so comparing
            // it is valid even when the captured queue has been destroyed.
            if (generation != generation_) return;
            deliver({transaction});
            // The transaction then stays queued as Purchasing: finishTransaction ignores it and
            // save() leaves it out, so it does not come back after a restart.
            if (outcome.kind == Outcome::StaysPurchasing) return;
            RunLoop::main().performAfterDelay(
                [this, generation, transaction, outcome] {
                    // Tested again because a reset can happen between the two passes, including
                    // from an observer called by the delivery above.
                    if (generation != generation_) return;
                    settle(transaction, outcome);
                },
                0);
        },
        0);
    // The new transaction is still Purchasing and is not written, but the raised identifier
    // counter is, so a restart does not hand out the same number again.
    save();
}

void PaymentQueue::settle(const std::shared_ptr<PaymentTransaction>& t, const Outcome& outcome) {
    bool stillQueued = false;
    for (const auto& q : queue_) stillQueued = stillQueued || q == t;
    if (!stillQueued) return;
    switch (outcome.kind) {
    case Outcome::Purchased: {
        t->state_ = TransactionState::Purchased;
        ReceiptPayload p;
        p.transactionId = t->identifier_;
        p.productId = t->payment_.productIdentifier;
        p.quantity = t->payment_.quantity;
        p.purchaseTime = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
        p.appUserName = t->payment_.applicationUsername;
        p.bundleId = StoreConfig::current().bundleIdentifier;
        const std::string& key = Environment::current().storeReceiptKey;
        if (key.empty()) ge::logWarning("store: no receipt key is configured; the receipt is unsigned");
        t->receipt_ = makeReceipt(p, key);
        ++signedReceipts_;
        break;
    }
    case Outcome::Failed:
        t->state_ = TransactionState::Failed;
        t->error_ = outcome.error;
        break;
    case Outcome::Restored:
        t->state_ = TransactionState::Restored;
        break;
    case Outcome::StaysPurchasing:
        return;
    }
    // Saved before observers hear of it, so the settled state is already on disk if the process
    // ends while one of them is handling it.
    save();
    deliver({t});
}

void PaymentQueue::deliver(const TransactionList& transactions,
                           const std::weak_ptr<PaymentTransactionObserver>* only) {
    if (transactions.empty()) return;
    // Strong references are collected before the first call. Observers may then add or remove
    // observers, or drop the last outside reference to one, without disturbing this loop.
    std::vector<std::shared_ptr<PaymentTransactionObserver>> targets;
    if (only) {
        if (auto o = only->lock()) targets.push_back(o);
    } else {
        for (const auto& weak : observers_) {
            if (auto o = weak.lock()) targets.push_back(o);
        }
    }
    for (const auto& observer : targets) observer->paymentQueueUpdatedTransactions(transactions);
}

void PaymentQueue::addTransactionObserver(const std::shared_ptr<PaymentTransactionObserver>& observer) {
    if (!observer) return;
    for (const auto& weak : observers_) {
        // Adding the same observer again changes nothing, so it is not called twice per update and
        // gets no second round of waiting transactions.
        if (weak.lock() == observer) return;
    }
    observers_.push_back(observer);
    TransactionList waiting;
    for (const auto& t : queue_) {
        // Purchasing transactions are left out because their settlement will reach the observer
        // through the normal delivery.
        if (t->state_ != TransactionState::Purchasing) waiting.push_back(t);
    }
    if (waiting.empty()) return;
    const unsigned generation = generation_;
    std::weak_ptr<PaymentTransactionObserver> weak = observer;
    RunLoop::main().performAfterDelay(
        [this, generation, weak, waiting] {
            if (generation != generation_) return;
            // Transactions finished between scheduling and this pass are dropped, so the observer
            // is not handed one that has already left the queue. If none remain, deliver() returns
            // without calling it.
            TransactionList still;
            for (const auto& t : waiting) {
                for (const auto& q : queue_) {
                    if (q == t) still.push_back(t);
                }
            }
            deliver(still, &weak);
        },
        0);
}

void PaymentQueue::removeTransactionObserver(const PaymentTransactionObserver* observer) {
    for (auto it = observers_.begin(); it != observers_.end();) {
        auto o = it->lock();
        // Entries whose observer is gone are cleared out on the way. The raw pointer is only
        // compared and is not dereferenced here.
        if (!o || o.get() == observer) {
            it = observers_.erase(it);
        } else {
            ++it;
        }
    }
}

size_t PaymentQueue::observerCount() const {
    size_t n = 0;
    for (const auto& weak : observers_) n += weak.expired() ? 0 : 1;
    return n;
}

void PaymentQueue::finishTransaction(const std::shared_ptr<PaymentTransaction>& transaction) {
    if (!transaction || transaction->state_ == TransactionState::Purchasing) return;
    for (auto it = queue_.begin(); it != queue_.end(); ++it) {
        if (*it == transaction) {
            if (transaction->state_ == TransactionState::Purchased) {
                // The payment is copied before the erase, as the argument may refer to the queue's
                // own element. Only Purchased ones are recorded; recording finished Restored ones
                // as well would make the list grow with every restore.
                finishedPurchases_.push_back(transaction->payment_);
            }
            queue_.erase(it);
            save();
            return;
        }
    }
}

void PaymentQueue::restoreCompletedTransactions() {
    TransactionList restored;
    for (const Payment& payment : finishedPurchases_) {
        auto t = makeTransaction(payment);
        t->state_ = TransactionState::Restored;
        queue_.push_back(t);
        restored.push_back(t);
    }
    // The restored transactions are queued and saved before delivery, so a restart before the next
    // pass still finds them waiting.
    save();
    const unsigned generation = generation_;
    RunLoop::main().performAfterDelay(
        [this, generation, restored] {
            if (generation == generation_) deliver(restored);
        },
        0);
}

// [SECTION] Persistence

void PaymentQueue::load() {
    const std::string path = persistencePath();
    if (path.empty()) return;
    std::ifstream in(path, std::ios::binary);
    if (!in) return;
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    rapidjson::Document doc;
    if (!ge::parseJsonDocument(doc, text) || !doc.IsObject()) {
        ge::logWarning("store: %s is damaged; starting with an empty queue", path.c_str());
        return;
    }
    auto next = doc.FindMember("nextId");
    // Without a usable nextId the counter keeps its starting value of 1 and is raised by the
    // identifiers read below.
    if (next != doc.MemberEnd() && next->value.IsUint64()) nextIdentifier_ = next->value.GetUint64();
    auto finished = doc.FindMember("finished");
    if (finished != doc.MemberEnd() && finished->value.IsArray()) {
        for (const auto& entry : finished->value.GetArray()) {
            if (!entry.IsObject()) continue;
            Payment p;
            p.productIdentifier = jsonString(entry, "productId");
            p.applicationUsername = jsonString(entry, "appUserName");
            if (!p.productIdentifier.empty()) finishedPurchases_.push_back(p);
        }
    }
    auto list = doc.FindMember("transactions");
    if (list == doc.MemberEnd() || !list->value.IsArray()) return;
    for (const auto& entry : list->value.GetArray()) {
        if (!entry.IsObject()) continue;
        auto state = entry.FindMember("state");
        if (state == entry.MemberEnd() || !state->value.IsInt()) continue;
        const int s = state->value.GetInt();
        // The cast to TransactionState below relies on this range. Purchasing, 0, is refused as
        // well, since no callback would be left to settle it.
        if (s < 1 || s > 3) continue;  // only settled transactions are kept
        auto t = std::make_shared<PaymentTransaction>();
        t->identifier_ = jsonString(entry, "id");
        t->payment_.productIdentifier = jsonString(entry, "productId");
        t->payment_.applicationUsername = jsonString(entry, "appUserName");
        t->state_ = static_cast<TransactionState>(s);
        t->error_.localizedDescription = jsonString(entry, "error");
        auto code = entry.FindMember("errorCode");
        if (code != entry.MemberEnd() && code->value.IsInt()) t->error_.code = code->value.GetInt();
        t->receipt_ = jsonString(entry, "receipt");
        if (t->identifier_.empty()) continue;
        unsigned long long id = std::strtoull(t->identifier_.c_str(), nullptr, 10);
        // Keeps new identifiers above every loaded one even if nextId was missing or too low: with
        // the counter at 5, a stored "17" moves it to 18.
        if (id >= nextIdentifier_) nextIdentifier_ = id + 1;
        queue_.push_back(t);
    }
}

void PaymentQueue::save() const {
    const std::string path = persistencePath();
    if (path.empty()) return;
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    w.StartObject();
    w.Key("nextId");
    w.Uint64(nextIdentifier_);
    w.Key("transactions");
    w.StartArray();
    for (const auto& t : queue_) {
        if (t->state_ == TransactionState::Purchasing) continue;
        w.StartObject();
        w.Key("id");
        w.String(t->identifier_.c_str());
        w.Key("productId");
        w.String(t->payment_.productIdentifier.c_str());
        w.Key("appUserName");
        w.String(t->payment_.applicationUsername.c_str());
        w.Key("state");
        w.Int(static_cast<int>(t->state_));
        w.Key("error");
        w.String(t->error_.localizedDescription.c_str());
        w.Key("errorCode");
        w.Int(t->error_.code);
        w.Key("receipt");
        w.String(t->receipt_.c_str());
        w.EndObject();
    }
    w.EndArray();
    w.Key("finished");
    w.StartArray();
    for (const Payment& p : finishedPurchases_) {
        w.StartObject();
        w.Key("productId");
        w.String(p.productIdentifier.c_str());
        w.Key("appUserName");
        w.String(p.applicationUsername.c_str());
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    // Write a sibling and rename it, so a crash never leaves half a queue behind.
    const std::string temp = path + ".tmp";
    {
        // The enclosing block closes this stream before the rename, so the file is complete when
        // it takes the final name.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            ge::logWarning("store: cannot write %s: %s", temp.c_str(), std::strerror(errno));
            return;
        }
        out << buffer.GetString();
        // Flushing forces buffered data out, so a write error such as a full disk shows up here,
        // while the previous file is still in place.
        if (!out.flush()) {
            // Kept at once, because closing and removing the file can overwrite errno before the
            // message is written.
            const int cause = errno;
            out.close();
            std::remove(temp.c_str());
            ge::logWarning("store: cannot write %s: %s", temp.c_str(), std::strerror(cause));
            return;
        }
    }
    // On failure the earlier file keeps its name and contents, and only the temporary one is
    // removed.
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        ge::logWarning("store: cannot replace %s: %s", path.c_str(), std::strerror(errno));
        std::remove(temp.c_str());
    }
}

} // namespace store
} // namespace host
