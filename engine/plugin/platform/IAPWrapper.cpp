// IAPWrapper: a purchase plugin's results taken to the bound ProtocolIAP. Main thread only.
#include "plugin/platform/IAPWrapper.h"

#include "plugin/PluginBridge.h"
#include "plugin/ProtocolIAP.h"
#include "plugin/platform/ParseUtils.h"

namespace ge {
namespace plugin {

namespace {

// Takes a purchase plugin's results up to the game. The reporting object is first mapped to its
// ProtocolIAP, and a result that maps to none is logged and dropped. Pay results go to the
// protocol itself. Product lists and unfinished counts go to its listener if one is set, otherwise
// to its callback, never to both; with neither set they are dropped without a log line.
ProtocolIAP* iapFor(const host::Object* plugin) {
    return dynamic_cast<ProtocolIAP*>(PluginBridge::getPluginFor(plugin));
}

} // namespace

void IAPWrapper::onPayResult(const host::Object* plugin, int ret, const char* productId, const char* transactionId,
                             const char* receipt, const char* message) {
    ProtocolIAP* iap = iapFor(plugin);
    if (!iap) {
        PluginBridge::logWarning("未找到支付回调处理方法（onPayResult），请检查！！！");
        return;
    }
    iap->onPayResult(ret, productId, transactionId, receipt, message);
}

void IAPWrapper::onRequestProduct(const host::Object* plugin, int ret,
                                  const std::vector<host::store::Product>* products) {
    ProtocolIAP* iap = iapFor(plugin);
    if (!iap) {
        PluginBridge::logWarning("未找到支付回调处理方法（onRequestProduct），请检查！！！");
        return;
    }
    if (PayResultListener* listener = iap->getResultListener()) {
        TProductList list;
        if (products) {
            for (const auto& p : *products) {
                list.push_back({{"productId", p.productIdentifier},
                                {"productName", p.localizedTitle},
                                {"productPrice", p.price},
                                {"productDesc", p.localizedDescription}});
            }
        }
        listener->onRequestProduct(ret, std::move(list));
        return;
    }
    // Calling a local copy keeps the function alive even if it replaces the stored callback while
    // it runs.
    ProtocolIAP::ProtocolIAPCallback callback = iap->getCallback();
    if (!callback) return;
    // The callback takes a single string, so the list travels as a JSON array of objects with the
    // same four keys the listener gets; a null list becomes [].
    ValueVector array;
    if (products) {
        for (const auto& p : *products) {
            ValueMap m;
            m["productId"] = Value(p.productIdentifier);
            m["productName"] = Value(p.localizedTitle);
            m["productPrice"] = Value(p.price);
            m["productDesc"] = Value(p.localizedDescription);
            array.push_back(Value(std::move(m)));
        }
    }
    std::optional<std::string> json = ParseUtils::NSDictionaryToNSString(Value(std::move(array)));
    // Writing fails on a title that is not valid UTF-8, for instance. The fixed text then stands
    // in for the JSON while ret stays as it came.
    std::string text = json ? *json : std::string("parse productInfo fail");
    callback(ret, text);
}

void IAPWrapper::onUnDoneTransactions(const host::Object* plugin, int count) {
    ProtocolIAP* iap = iapFor(plugin);
    if (!iap) {
        PluginBridge::logWarning("未找到支付回调处理方法（onUnDoneTransactions），请检查！！！");
        return;
    }
    if (PayResultListener* listener = iap->getResultListener()) {
        int n = count;
        listener->onUnDoneTransactions(n);
        return;
    }
    ProtocolIAP::ProtocolIAPCallback callback = iap->getCallback();
    if (!callback) return;
    std::string text = count != 0 ? "has transactions un done!" : "no transactions un done!";
    // The callback gets a flag, not the count: 3 waiting transactions arrive as 1, where a
    // listener would get 3.
    callback(count != 0 ? 1 : 0, text);
}

} // namespace plugin
} // namespace ge
