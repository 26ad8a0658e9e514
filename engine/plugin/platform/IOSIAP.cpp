// IOSIAP over the host layer's store. Main thread only.
#include "plugin/platform/IOSIAP.h"

#include <cstdlib>
#include <set>
#include <sstream>

#include "base/Base64.h"
#include "base/Log.h"
#include "plugin/platform/IAPWrapper.h"

namespace ge {
namespace plugin {

namespace {

using host::store::PaymentQueue;
using host::store::PaymentTransaction;
using host::store::TransactionList;
using host::store::TransactionState;

// One set for the process, as the device keeps it.
struct IOSIAPProcessState {
    // The last successful response. getProductById returns pointers into this vector, so the next
    // response makes them invalid; a failed request leaves it unchanged.
    std::vector<host::store::Product> products;
    std::set<std::string> requestedIds;
    // Holds the request until a failure clears it or the next one replaces it; a successful
    // response leaves it set.
    std::shared_ptr<host::store::ProductsRequest> request;
    // A snapshot, replaced whole by each queue update, so it can differ from what the queue holds
    // now.
    TransactionList transactions;
    // Does not own the plugin; the destructor clears it so that it does not dangle.
    const IOSIAP* observer = nullptr;
};

IOSIAPProcessState& iapState() {
    static IOSIAPProcessState state;
    return state;
}

std::string dictString(const ValueMap& info, const char* key) {
    auto it = info.find(key);
    return it == info.end() ? std::string() : it->second.asString();
}

} // namespace

IOSIAP::~IOSIAP() {
    // Another instance may be the registered one, and its registration must survive this one's
    // end.
    if (iapState().observer == this) {
        PaymentQueue::defaultQueue().removeTransactionObserver(this);
        iapState().observer = nullptr;
    }
}

void IOSIAP::resetProcessState() { iapState() = IOSIAPProcessState(); }

bool IOSIAP::isObservingQueue() { return iapState().observer != nullptr; }

void IOSIAP::configDeveloperInfo(const ValueMap& /*info*/) {}

// [SECTION] Products

void IOSIAP::requestProducts(const std::string& productIds) {
    IOSIAPProcessState& s = iapState();
    std::set<std::string> ids;
    std::stringstream ss(productIds);
    std::string id;
    while (std::getline(ss, id, ',')) {
        // Empty pieces are skipped and the set drops repeats, so "a,,b,a" asks for a and b. Spaces
        // are not trimmed: "a, b" asks for "a" and " b".
        if (!id.empty()) ids.insert(id);
    }
    s.requestedIds = ids;
    if (debug) {
        std::string list;
        for (const auto& i : ids) list += (list.empty() ? "" : ", ") + i;
        ge::log("param is {(%s)}", list.c_str());
    }
    s.request = host::store::ProductsRequest::create(ids);
    s.request->setDelegate(sharedAs<IOSIAP>());
    // Started last, so that an answer arriving during the call already finds the delegate set and
    // the request stored.
    s.request->start();
}

void IOSIAP::productsRequestDidReceiveResponse(host::store::ProductsRequest& /*request*/,
                                               const std::vector<host::store::Product>& products) {
    // Stored before the report, so that a listener paying from inside it finds the new products.
    iapState().products = products;
    if (debug) {
        for (const auto& p : products) {
            ge::log("Found product: %s %s %0.2f", p.productIdentifier.c_str(), p.localizedTitle.c_str(),
                    std::strtod(p.price.c_str(), nullptr));
        }
    }
    IAPWrapper::onRequestProduct(this, 0, &products);
}

void IOSIAP::requestDidFailWithError(host::store::ProductsRequest& /*request*/, const host::store::Error& /*error*/) {
    if (debug) ge::logWarning("Failed to load list of products.");
    // Code 1 with a null list reaches the listener as an empty list; success is code 0.
    IAPWrapper::onRequestProduct(this, 1, nullptr);
    iapState().request.reset();
}

const host::store::Product* IOSIAP::getProductById(const std::string& id) const {
    for (const auto& p : iapState().products) {
        if (p.productIdentifier == id) return &p;
    }
    return nullptr;
}

// [SECTION] Payments

void IOSIAP::payForProduct(const ValueMap& info) {
    const std::string productId = dictString(info, "productId");
    const std::string appUserId = dictString(info, "appUserID");
    // Tested against the last product list, so a purchase made before any successful
    // requestProducts fails at once with code 1 and never reaches the queue.
    if (!getProductById(productId)) {
        IAPWrapper::onPayResult(this, 1, productId.c_str(), "", "", "未在[itunes store]中找到相应商品，请联系官方客服！");
        return;
    }
    host::store::Payment payment;
    payment.productIdentifier = productId;
    payment.applicationUsername = appUserId;
    // Only queues the payment; its outcome comes later through paymentQueueUpdatedTransactions.
    PaymentQueue::defaultQueue().addPayment(payment);
    if (debug) ge::log("add PaymentQueue,productid = %s", productId.c_str());
}

// Has two modes. With checking on it returns 0, and the count is reported when the queue delivers
// an update. With checking off it reads the queue at once: 2 waiting transactions are reported as
// 2, returned as 2 and held until doUnDoneTransactions.
int IOSIAP::addObserver(bool checking) {
    // Both flags are set before registering, since paymentQueueUpdatedTransactions reads them and
    // must see the new mode if a delivery comes during registration.
    m_bCheckingUnDone = checking;
    holdingUnDone_ = false;
    IOSIAPProcessState& s = iapState();
    if (checking && s.observer) {
        // The queue delivers what waits only to a new observer; a purchase left the plugin
        // registered, so a check registers it anew or it would never hear a refused receipt.
        PaymentQueue::defaultQueue().removeTransactionObserver(s.observer);
        s.observer = nullptr;
    }
    if (!s.observer) {
        PaymentQueue::defaultQueue().addTransactionObserver(sharedAs<IOSIAP>());
        s.observer = this;
    }
    if (checking) return 0;
    s.transactions = PaymentQueue::defaultQueue().transactions();
    if (s.transactions.empty()) return 0;
    const int count = static_cast<int>(s.transactions.size());
    // Must come before the report: a listener may call doUnDoneTransactions from inside it, which
    // clears the flag. Set afterwards, the flag would stay on and hold back later updates.
    holdingUnDone_ = true;
    IAPWrapper::onUnDoneTransactions(this, count);
    return count;
}

void IOSIAP::removeObserver() {
    IOSIAPProcessState& s = iapState();
    if (!s.observer) return;
    // Unregisters the plugin on record, which may be another instance than this one.
    PaymentQueue::defaultQueue().removeTransactionObserver(s.observer);
    s.observer = nullptr;
}

int IOSIAP::GetUnDoneTransactions() const {
    // Counts the live queue, not the snapshot.
    return static_cast<int>(PaymentQueue::defaultQueue().transactions().size());
}

void IOSIAP::doUnDoneTransactions() {
    // Lifts the hold, so later updates are handled again. The snapshot is then taken anew, because
    // the queue may have changed since the count was reported.
    holdingUnDone_ = false;
    iapState().transactions = PaymentQueue::defaultQueue().transactions();
    handleTransactions(iapState().transactions);
}

std::shared_ptr<PaymentTransaction> IOSIAP::getTranscationByTransID(const std::string& id) const {
    for (const auto& t : iapState().transactions) {
        if (t->transactionIdentifier() == id) return t;
    }
    return nullptr;
}

// Closes a purchase that server mode left open. The snapshot is searched first, then the live
// queue; an id found in neither is ignored.
void IOSIAP::finishTransaction(const std::string& transactionId) {
    std::shared_ptr<PaymentTransaction> t = getTranscationByTransID(transactionId);
    if (!t) {
        // Every queue update replaces the list; a confirmed purchase must still be closable.
        for (const auto& q : PaymentQueue::defaultQueue().transactions()) {
            if (q->transactionIdentifier() == transactionId) t = q;
        }
    }
    if (t) PaymentQueue::defaultQueue().finishTransaction(t);
}

void IOSIAP::restoreCompletedTransactions() { PaymentQueue::defaultQueue().restoreCompletedTransactions(); }

void IOSIAP::paymentQueueUpdatedTransactions(const TransactionList& transactions) {
    // Done ahead of both early returns, so getTranscationByTransID knows the newest transactions
    // even while they are held or only counted.
    iapState().transactions = transactions;
    // Already counted for the player, who has not answered yet.
    if (holdingUnDone_) return;
    // In checking mode an update is only counted; nothing is completed or finished.
    if (m_bCheckingUnDone) {
        IAPWrapper::onUnDoneTransactions(this, static_cast<int>(transactions.size()));
        return;
    }
    handleTransactions(transactions);
}

// Reports each settled transaction with its code: 0 for purchased, 1 for failed, 2 for restored.
void IOSIAP::handleTransactions(const TransactionList& transactions) {
    // A listener may unload the plugin while it hears a result; stay alive to the end.
    std::shared_ptr<IOSIAP> self = sharedAs<IOSIAP>();
    // doUnDoneTransactions passes the shared snapshot itself by reference, and a queue update
    // during the loop would replace it. The copy keeps the iteration valid.
    const TransactionList list = transactions;
    for (const auto& t : list) {
        switch (t->transactionState()) {
        case TransactionState::Purchased: completeTransaction(t); break;
        case TransactionState::Failed: failedTransaction(t); break;
        case TransactionState::Restored: restoreTransaction(t); break;
        // Transactions in other states are neither reported nor finished here; a later update can
        // bring them back settled.
        default: break;
        }
    }
}

void IOSIAP::completeTransaction(const std::shared_ptr<PaymentTransaction>& t) {
    const std::string productId = t->payment().productIdentifier;
    const std::string transId = t->transactionIdentifier();
    if (_isServerMode) {
        const std::string& bytes = t->transactionReceipt();
        // The receipt is raw bytes but is passed on as a C string, which a zero byte would cut
        // short; base64 text has none. The transaction stays open, and transId is what
        // finishTransaction needs to close it.
        const std::string receipt = encode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        IAPWrapper::onPayResult(this, 0, productId.c_str(), transId.c_str(), receipt.c_str(), "购买成功");
    } else {
        // No receipt check to wait for, so it is closed before the report, which carries an empty
        // receipt.
        PaymentQueue::defaultQueue().finishTransaction(t);
        IAPWrapper::onPayResult(this, 0, productId.c_str(), transId.c_str(), "", "购买成功");
    }
}

void IOSIAP::restoreTransaction(const std::shared_ptr<PaymentTransaction>& t) {
    if (debug) ge::log("restoreTransaction...");
    // Restored and failed transactions are finished at once even in server mode; only a purchase
    // waits for the client.
    PaymentQueue::defaultQueue().finishTransaction(t);
    IAPWrapper::onPayResult(this, 2, t->payment().productIdentifier.c_str(), t->transactionIdentifier().c_str(), "",
                            "正在处理恢复购买...");
}

void IOSIAP::failedTransaction(const std::shared_ptr<PaymentTransaction>& t) {
    if (debug) ge::logWarning("failedTransaction...");
    PaymentQueue::defaultQueue().finishTransaction(t);
    IAPWrapper::onPayResult(this, 1, t->payment().productIdentifier.c_str(), t->transactionIdentifier().c_str(), "",
                            t->error().localizedDescription.c_str());
}

std::string IOSIAP::encode(const unsigned char* bytes, size_t length) {
    return ge::base64Encode(bytes, length);
}

} // namespace plugin
} // namespace ge
