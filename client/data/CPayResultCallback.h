// CPayResultCallback: hands the purchase plugin's results to the screen that asked for them,
// or shows a toast when that screen set no handler. The plugin calls it on the main thread.
#pragma once

#include <functional>
#include <string>

#include "plugin/ProtocolIAP.h"

namespace ge {
class Node;
}

class CPayResultCallback : public ge::plugin::PayResultListener {
public:
    using PayHandler = std::function<void(int, const std::string&, const ge::plugin::TProductInfo&)>;
    using ProductsHandler = std::function<void(int, const ge::plugin::TProductList&)>;
    using UnDoneHandler = std::function<void(int)>;

    CPayResultCallback() = default;
    ~CPayResultCallback() override = default;

    void onPayResult(int code, const char* message, ge::plugin::TProductInfo info) override;
    void onRequestProduct(int code, ge::plugin::TProductList products) override;
    void onUnDoneTransactions(int& count) override;

    // A non-null owner enables the toasts, which go to the running scene: the owner itself is
    // never followed, so a scene that has gone since still counts as set.
    void SetOwnerLayer(ge::Node* owner) { m_owner = owner; }
    ge::Node* GetOwnerLayer() const { return m_owner; }
    void SetPayHandler(PayHandler handler) { m_payHandler = std::move(handler); }
    void SetProductsHandler(ProductsHandler handler) { m_productsHandler = std::move(handler); }
    void SetUnDoneHandler(UnDoneHandler handler) { m_unDoneHandler = std::move(handler); }

private:
    ge::Node* m_owner = nullptr;   // not held: only tested for null, never followed
    PayHandler m_payHandler;
    ProductsHandler m_productsHandler;
    UnDoneHandler m_unDoneHandler;
};
