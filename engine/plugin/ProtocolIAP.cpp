// ge::plugin::ProtocolIAP: the purchase calls passed down and the results up. Main thread only.
#include "ProtocolIAP.h"

#include "PluginBridge.h"
#include "plugin/platform/PluginInterfaces.h"
#include "platform/host/Object.h"

namespace ge {
namespace plugin {

namespace {

// The bound platform object when it implements the purchase interface, else null.
InterfaceIAP* boundIAP(ProtocolIAP* protocol) {
    _PluginOCData* data = PluginBridge::getPlatformData(protocol);
    // The cast is checked on every call, so each caller below must treat null as "nothing to
    // forward to".
    return data && data->obj ? dynamic_cast<InterfaceIAP*>(data->obj.get()) : nullptr;
}

const char* orEmpty(const char* text) { return text ? text : ""; }

} // namespace

ProtocolIAP::~ProtocolIAP() {
    // Must come before the unbinding: stopPayQueue finds the plugin through the binding, and
    // afterwards removeObserver would not be reached. The base destructor unbinds again, which
    // does nothing once the entry is gone.
    stopPayQueue();
    PluginBridge::unbindPlatformObject(this);
}

void ProtocolIAP::configDeveloperInfo(TIAPDeveloperInfo info) {
    if (info.empty()) {
        PluginBridge::logWarning("未找到开发者信息，插件名= %s", getPluginName().c_str());
        return;
    }
    if (InterfaceIAP* iap = boundIAP(this)) iap->configDeveloperInfo(*PluginBridge::dictionaryFromMap(&info));
}

void ProtocolIAP::payForProduct(TProductInfo info) {
    if (info.empty()) {
        if (listener_) {
            onPayResult(kPayFail, "", "", "", "支付失败，请提供产品信息，用于输出支付结果！");
        }
        PluginBridge::logWarning("支付失败，请提供产品信息，用于输出支付结果，插件名= %s", getPluginName().c_str());
        return;
    }
    InterfaceIAP* iap = boundIAP(this);
    if (!iap) return;
    // Unfinished transactions were just reported through onUnDoneTransactions; no new payment.
    if (iap->addObserver(false) != 0) return;
    // Stored before the call goes down, so a result reported during payForProduct already finds
    // the product's own entries.
    curInfo_ = info;
    iap->payForProduct(*PluginBridge::dictionaryFromMap(&info));
}

void ProtocolIAP::setServerMode() {
    if (InterfaceIAP* iap = boundIAP(this)) iap->setServerMode();
}

void ProtocolIAP::requestProducts(const char* productIds) {
    if (InterfaceIAP* iap = boundIAP(this)) iap->requestProducts(orEmpty(productIds));
}

int ProtocolIAP::startPayQueue() {
    InterfaceIAP* iap = boundIAP(this);
    // Zero is also the answer when no purchase plugin is bound, so it does not prove that
    // observing began.
    return iap ? iap->addObserver(true) : 0;
}

void ProtocolIAP::stopPayQueue() {
    if (InterfaceIAP* iap = boundIAP(this)) iap->removeObserver();
}

void ProtocolIAP::doUnDoneTransactions() {
    if (InterfaceIAP* iap = boundIAP(this)) iap->doUnDoneTransactions();
}

void ProtocolIAP::FinishTransaction(const char* transactionId) {
    if (InterfaceIAP* iap = boundIAP(this)) iap->finishTransaction(orEmpty(transactionId));
}

// Adds the three result entries to the stored product info and hands the whole map up. Paying with
// {"name": "x"} gives the listener four entries: "name", "PRProductID", "PRTransID" and
// "PRReceipt". With no stored info the map holds just the last three, and null texts become empty
// strings.
void ProtocolIAP::onPayResult(int code, const char* productId, const char* transactionId, const char* receipt,
                              const char* message) {
    curInfo_["PRProductID"] = orEmpty(productId);
    curInfo_["PRTransID"] = orEmpty(transactionId);
    curInfo_["PRReceipt"] = orEmpty(receipt);
    const std::string name = getPluginName();
    const std::string text = orEmpty(message);
    if (listener_) {
        TProductInfo info = curInfo_;
        // Cleared before the listener runs, so a new payment started from inside the callback
        // keeps the info it stores.
        curInfo_.clear();
        listener_->onPayResult(code, text.c_str(), std::move(info));
    } else {
        // Without a listener the info is dropped too, otherwise its entries would turn up in the
        // next result.
        curInfo_.clear();
        PluginBridge::logWarning("未设置支付结果监听，插件名 = %s!", name.c_str());
    }
    // Nothing of this object is touched after the listener ran: it may have unloaded the plugin.
    PluginBridge::log("支付结果：插件名 = %s，返回码 = %d，返回描述 = %s)", name.c_str(), code, text.c_str());
}

} // namespace plugin
} // namespace ge
