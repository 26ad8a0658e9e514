// CPayResultCallback: the purchase plugin's results handed on, or told to the player. Main thread.
#include "client/data/CPayResultCallback.h"

#include "base/Log.h"
#include "client/base/CommonHelpers.h"
#include "client/data/IPlazaNotices.h"

namespace {

const char* payFieldOf(const ge::plugin::TProductInfo& info, const char* key) {
    auto it = info.find(key);
    // The pointer refers to text inside the map, so it holds only while info lives unchanged. A
    // missing key gives "", which can still be formatted with %s.
    return it == info.end() ? "" : it->second.c_str();
}


} // namespace

void CPayResultCallback::onPayResult(int code, const char* message, ge::plugin::TProductInfo info) {
    // Building a std::string from a null pointer is undefined, hence the test.
    const std::string text = message ? message : "";
    if (m_payHandler) {
        m_payHandler(code, text, info);
        // A set handler replaces the toast, whether or not an owner is set.
        return;
    }
    if (!m_owner) {
        return;
    }
    const char* name = payFieldOf(info, "productName");
    // Code 0 is success; any other code adds the plugin's message to the toast.
    if (code == 0) {
        IPlazaNotices::Tell(ge::formatString("恭喜，购买%s成功！", name));
    } else {
        IPlazaNotices::Tell(ge::formatString("购买%s失败！%s", name, text.c_str()));
    }
}

void CPayResultCallback::onRequestProduct(int code, ge::plugin::TProductList products) {
    if (m_productsHandler) {
        m_productsHandler(code, products);
        return;
    }
    if (m_owner) {
        IPlazaNotices::Tell(code == 0 ? "获取产品信息成功！" : "获取产品信息失败，请稍后重试！");
    }
}

void CPayResultCallback::onUnDoneTransactions(int& count) {
    if (m_unDoneHandler) {
        m_unDoneHandler(count);
        return;
    }
    // A count of zero shows no toast, though a handler is told of it.
    if (m_owner && count != 0) {
        IPlazaNotices::Tell("您有未完成的充值订单，请联系官方客服解决。");
    }
}
