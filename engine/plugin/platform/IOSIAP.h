// IOSIAP: the purchase plugin over the host layer's store: products requests, payments, the
// payment queue observer, and every transaction reported through IAPWrapper. In server mode a
// purchase stays unfinished until the client finishes it after the receipt check. Receipts are
// never logged. Main thread only.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "plugin/platform/PluginInterfaces.h"
#include "platform/host/Object.h"
#include "platform/host/store/Store.h"

namespace ge {
namespace plugin {

class IOSIAP : public host::Object,
               public InterfaceIAP,
               public host::store::PaymentTransactionObserver,
               public host::store::ProductsRequestDelegate {
    HOST_DECLARE_CLASS(IOSIAP, host::Object)
public:
    static std::shared_ptr<IOSIAP> create() { return std::make_shared<IOSIAP>(); }
    IOSIAP() = default;
    ~IOSIAP() override;

    // InterfaceIAP
    void configDeveloperInfo(const ValueMap& info) override;
    void payForProduct(const ValueMap& info) override;
    void setServerMode() override { _isServerMode = true; }
    void requestProducts(const std::string& productIds) override;
    void finishTransaction(const std::string& transactionId) override;
    int CheckUnDoneTransactions() override { return GetUnDoneTransactions(); }
    void doUnDoneTransactions() override;
    int addObserver(bool checking) override;
    void removeObserver() override;
    void setDebugMode(bool on) override { debug = on; }
    std::string getSDKVersion() override { return "1.0"; }
    std::string getPluginVersion() override { return "1.0"; }

    void setCheckingUnDone(bool checking) { m_bCheckingUnDone = checking; }
    bool isCheckingUnDone() const { return m_bCheckingUnDone; }
    bool isServerMode() const { return _isServerMode; }
    // The only way to leave server mode again.
    void set_isServerMode(bool on) { _isServerMode = on; }
    bool isDebug() const { return debug; }

    // Transactions waiting in the payment queue.
    int GetUnDoneTransactions() const;
    // In the list last taken from the queue, or null.
    std::shared_ptr<host::store::PaymentTransaction> getTranscationByTransID(const std::string& id) const;
    // In the last product list, or null.
    const host::store::Product* getProductById(const std::string& id) const;
    void restoreCompletedTransactions();
    std::string parseProductToString() const { return "1"; }
    // Standard base64 with "=" padding.
    static std::string encode(const unsigned char* bytes, size_t length);

    // Store delegate and observer.
    void productsRequestDidReceiveResponse(host::store::ProductsRequest& request,
                                           const std::vector<host::store::Product>& products) override;
    void requestDidFailWithError(host::store::ProductsRequest& request, const host::store::Error& error) override;
    void paymentQueueUpdatedTransactions(const host::store::TransactionList& transactions) override;

    void completeTransaction(const std::shared_ptr<host::store::PaymentTransaction>& transaction);
    void restoreTransaction(const std::shared_ptr<host::store::PaymentTransaction>& transaction);
    void failedTransaction(const std::shared_ptr<host::store::PaymentTransaction>& transaction);

    // Forgets the plugin's process-wide state (a new process in tests).
    static void resetProcessState();
    // Whether a plugin is registered as the queue's observer.
    static bool isObservingQueue();

private:
    void handleTransactions(const host::store::TransactionList& transactions);

    bool debug = false;
    bool _isServerMode = false;
    bool m_bCheckingUnDone = false;
    // Set while unfinished transactions were reported to stop a purchase: the queue's delivery
    // of them waits for doUnDoneTransactions, the player's answer.
    bool holdingUnDone_ = false;
};

} // namespace plugin
} // namespace ge
