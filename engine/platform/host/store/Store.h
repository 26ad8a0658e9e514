// host::store: the stand-in for the device's purchase store: a product catalogue, products
// requests, payments and the payment queue with its transactions, scripted outcomes and
// persistence of unfinished transactions in the documents directory. Main thread only;
// answers and queue updates arrive on later run-loop passes, as the device delivers them.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace host {
namespace store {

struct Product {
    std::string productIdentifier;
    std::string localizedTitle;
    std::string localizedDescription;
    std::string price;  // decimal text, for example "6.00"
};

struct Error {
    int code = 0;
    std::string localizedDescription;
};

class ProductsRequest;

class ProductsRequestDelegate {
public:
    virtual ~ProductsRequestDelegate() = default;
    virtual void productsRequestDidReceiveResponse(ProductsRequest& request,
                                                   const std::vector<Product>& products) = 0;
    virtual void requestDidFailWithError(ProductsRequest& request, const Error& error) = 0;
};

// Asks the catalogue for a set of identifiers; unknown identifiers are left out of the answer.
class ProductsRequest : public std::enable_shared_from_this<ProductsRequest> {
public:
    static std::shared_ptr<ProductsRequest> create(std::set<std::string> identifiers);

    // Held weakly: a delegate that goes away before the answer gets nothing.
    void setDelegate(const std::shared_ptr<ProductsRequestDelegate>& delegate) { delegate_ = delegate; }
    const std::set<std::string>& identifiers() const { return identifiers_; }
    // Answers on a later pass; a request dropped or cancelled before then answers nothing.
    void start();
    void cancel() { cancelled_ = true; }

private:
    explicit ProductsRequest(std::set<std::string> identifiers) : identifiers_(std::move(identifiers)) {}
    std::set<std::string> identifiers_;
    std::weak_ptr<ProductsRequestDelegate> delegate_;
    bool cancelled_ = false;
};

struct Payment {
    std::string productIdentifier;
    std::string applicationUsername;
    int quantity = 1;
};

enum class TransactionState { Purchasing = 0, Purchased = 1, Failed = 2, Restored = 3 };

class PaymentTransaction {
public:
    const std::string& transactionIdentifier() const { return identifier_; }
    const Payment& payment() const { return payment_; }
    TransactionState transactionState() const { return state_; }
    // Failed transactions only.
    const Error& error() const { return error_; }
    // Purchased transactions: the signed receipt document (see Receipt.h).
    const std::string& transactionReceipt() const { return receipt_; }

private:
    friend class PaymentQueue;
    std::string identifier_;
    Payment payment_;
    TransactionState state_ = TransactionState::Purchasing;
    Error error_;
    std::string receipt_;
};

using TransactionList = std::vector<std::shared_ptr<PaymentTransaction>>;

class PaymentTransactionObserver {
public:
    virtual ~PaymentTransactionObserver() = default;
    virtual void paymentQueueUpdatedTransactions(const TransactionList& transactions) = 0;
};

// What a payment turns into; scripted per product or per payment by the tests.
struct Outcome {
    enum Kind { Purchased, Failed, Restored, StaysPurchasing };
    Kind kind = Purchased;
    Error error;  // Failed
};

// The stand-in's configuration: catalogue and scripted answers (tests, or a catalogue file).
class StoreConfig {
public:
    static StoreConfig& current();
    void reset();

    void addProduct(const Product& product) { catalogue_[product.productIdentifier] = product; }
    // A JSON list of {"productId", "title", "description", "price"}; false (catalogue unchanged)
    // when the text is not such a list.
    bool loadCatalogue(const std::string& jsonText);
    // The same list read from a file; false (catalogue unchanged, a log line) when the file
    // does not read or is not such a list.
    bool loadCatalogueFile(const std::string& path);
    const std::map<std::string, Product>& catalogue() const { return catalogue_; }

    // Products requests fail with this error while set (the catalogue is unavailable).
    void setRequestFailure(const Error& error) { requestFailure_ = error; failRequests_ = true; }
    void clearRequestFailure() { failRequests_ = false; }
    bool requestsFail() const { return failRequests_; }
    const Error& requestFailure() const { return requestFailure_; }

    // The next payments take these outcomes in order; then per-product ones; then Purchased.
    void pushOutcome(const Outcome& outcome) { nextOutcomes_.push_back(outcome); }
    void setProductOutcome(const std::string& productId, const Outcome& outcome) {
        productOutcomes_[productId] = outcome;
    }
    Outcome takeOutcome(const std::string& productId);

    std::string bundleIdentifier = "plaza";

private:
    std::map<std::string, Product> catalogue_;
    bool failRequests_ = false;
    Error requestFailure_;
    std::deque<Outcome> nextOutcomes_;
    std::map<std::string, Outcome> productOutcomes_;
};

class PaymentQueue {
public:
    // The queue of this process; made on first use from the persisted transactions.
    static PaymentQueue& defaultQueue();
    // A new process: forgets the in-memory queue and observers; the next defaultQueue() reloads
    // what was persisted (tests of a restart; the host reset calls it).
    static void resetProcess();

    void addPayment(const Payment& payment);
    // Held weakly. A new observer while unfinished transactions wait gets them all in one update
    // on a later pass, as the store does at launch.
    void addTransactionObserver(const std::shared_ptr<PaymentTransactionObserver>& observer);
    void removeTransactionObserver(const PaymentTransactionObserver* observer);
    size_t observerCount() const;

    // Unfinished transactions, oldest first.
    const TransactionList& transactions() const { return queue_; }
    // Removes the transaction from the queue and from persistence; a purchasing one is ignored.
    void finishTransaction(const std::shared_ptr<PaymentTransaction>& transaction);
    // Every purchase finished in this install comes back as a restored transaction.
    void restoreCompletedTransactions();

    // Where the unfinished transactions are kept.
    static std::string persistencePath();
    // Receipts signed so far (tests); never their bytes in a log.
    int signedReceiptCount() const { return signedReceipts_; }

private:
    PaymentQueue() = default;
    void load();
    void save() const;
    std::shared_ptr<PaymentTransaction> makeTransaction(const Payment& payment);
    void settle(const std::shared_ptr<PaymentTransaction>& transaction, const Outcome& outcome);
    void deliver(const TransactionList& transactions,
                 const std::weak_ptr<PaymentTransactionObserver>* only = nullptr);

    TransactionList queue_;
    std::vector<std::weak_ptr<PaymentTransactionObserver>> observers_;
    std::vector<Payment> finishedPurchases_;
    unsigned long long nextIdentifier_ = 1;
    int signedReceipts_ = 0;
    // Bumped by resetProcess so that deliveries scheduled by an old "process" are dropped.
    static unsigned generation_;
};

} // namespace store
} // namespace host
