// ge::plugin::ProtocolIAP: the purchase protocol the client calls (down to the platform
// plugin's selectors) and the listener it reports results to (up, through IAPWrapper).
// Main thread only.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "PluginProtocol.h"

namespace ge {
namespace plugin {

using TIAPDeveloperInfo = std::map<std::string, std::string>;
using TProductInfo = std::map<std::string, std::string>;
using TProductList = std::vector<TProductInfo>;

enum PayResultCode { kPaySuccess = 0, kPayFail = 1, kPayRestored = 2 };
enum IAPProductRequest { kRequestSuccess = 0, kRequestFail = 1 };

class PayResultListener {
public:
    virtual ~PayResultListener() = default;
    virtual void onPayResult(int code, const char* message, TProductInfo info) = 0;
    virtual void onRequestProduct(int code, TProductList products) = 0;
    virtual void onUnDoneTransactions(int& count) = 0;
};

class ProtocolIAP : public PluginProtocol {
public:
    using ProtocolIAPCallback = std::function<void(int, std::string&)>;

    ProtocolIAP() = default;
    // Stops observing the payment queue and unbinds the platform object.
    ~ProtocolIAP() override;

    // An empty map is only logged.
    void configDeveloperInfo(TIAPDeveloperInfo info);
    // Empty map: the listener hears code 1; unfinished transactions block the payment.
    void payForProduct(TProductInfo info);
    // Completed purchases stay unfinished until FinishTransaction.
    void setServerMode();
    // Product ids separated by ",".
    void requestProducts(const char* productIds);
    // Observes the queue in checking mode (queued transactions are only counted).
    int startPayQueue();
    void stopPayQueue();
    void doUnDoneTransactions();
    void FinishTransaction(const char* transactionId);

    // Not owned.
    void setResultListener(PayResultListener* listener) { listener_ = listener; }
    PayResultListener* getResultListener() const { return listener_; }
    void setCallback(ProtocolIAPCallback callback) { callback_ = std::move(callback); }
    const ProtocolIAPCallback& getCallback() const { return callback_; }

    // From IAPWrapper: a purchase result of the platform plugin.
    void onPayResult(int code, const char* productId, const char* transactionId, const char* receipt,
                     const char* message);

    const TProductInfo& currentProductInfo() const { return curInfo_; }

private:
    TProductInfo curInfo_;
    PayResultListener* listener_ = nullptr;
    ProtocolIAPCallback callback_;
};

} // namespace plugin
} // namespace ge
