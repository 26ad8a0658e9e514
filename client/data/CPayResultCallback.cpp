// CPayResultCallback: the purchase plugin's results handed on, or shown as toasts. Main thread.
#include "client/data/CPayResultCallback.h"

#include "2d/node/Scene.h"
#include "base/Log.h"
#include "client/base/CommonHelpers.h"
#include "client/base/IScreenOverlays.h"

namespace {

const char* payFieldOf(const ge::plugin::TProductInfo& info, const char* key) {
    auto it = info.find(key);
    return it == info.end() ? "" : it->second.c_str();
}

void payToast(const std::string& text) {
    IScreenOverlays::GetDefault()->ShowToast(GetRunningScene(), text, kToastOpacity, kToastCentre);
}

} // namespace

void CPayResultCallback::onPayResult(int code, const char* message, ge::plugin::TProductInfo info) {
    const std::string text = message ? message : "";
    if (m_payHandler) {
        m_payHandler(code, text, info);
        return;
    }
    if (!m_owner) {
        return;
    }
    const char* name = payFieldOf(info, "productName");
    if (code == 0) {
        payToast(ge::formatString("恭喜，购买%s成功！", name));
    } else {
        payToast(ge::formatString("购买%s失败！%s", name, text.c_str()));
    }
}

void CPayResultCallback::onRequestProduct(int code, ge::plugin::TProductList products) {
    if (m_productsHandler) {
        m_productsHandler(code, products);
        return;
    }
    if (m_owner) {
        payToast(code == 0 ? "获取产品信息成功！" : "获取产品信息失败，请稍后重试！");
    }
}

void CPayResultCallback::onUnDoneTransactions(int& count) {
    if (m_unDoneHandler) {
        m_unDoneHandler(count);
        return;
    }
    if (m_owner && count != 0) {
        payToast("您有未完成的充值订单，请联系官方客服解决。");
    }
}
