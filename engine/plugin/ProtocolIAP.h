// ge::plugin::ProtocolIAP: the purchase plugin's interface, and the listener it reports to.
// The plugin calls the listener on the main thread. Main thread only.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "PluginProtocol.h"

namespace ge {
namespace plugin {

using TIAPDeveloperInfo = std::map<std::string, std::string>;
using TProductInfo = std::map<std::string, std::string>;
using TProductList = std::vector<TProductInfo>;

class PayResultListener {
public:
    virtual ~PayResultListener() = default;
    virtual void onPayResult(int code, const char* message, TProductInfo info) = 0;
    virtual void onRequestProduct(int code, TProductList products) = 0;
    virtual void onUnDoneTransactions(int& count) = 0;
};

class ProtocolIAP : public PluginProtocol {
public:
    // Listener not owned.
    virtual void setResultListener(PayResultListener* listener) { resultListener = listener; }
    PayResultListener* getResultListener() const { return resultListener; }

    virtual void configDeveloperInfo(TIAPDeveloperInfo info) = 0;
    virtual void payForProduct(TProductInfo info) = 0;
    // Comma-separated product ids.
    virtual void requestProducts(const std::string& productIds) = 0;
    virtual void startPayQueue(bool observe) = 0;
    virtual void stopPayQueue() = 0;
    virtual void doUnDoneTransactions() = 0;
    virtual void FinishTransaction(const std::string& transactionId) = 0;
    // Transactions stay open until the client finishes them.
    virtual void setServerMode() = 0;

private:
    PayResultListener* resultListener = nullptr;
};

} // namespace plugin
} // namespace ge
