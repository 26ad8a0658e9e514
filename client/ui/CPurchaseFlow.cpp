// CPurchaseFlow: the store's products, the unfinished check, payment, receipt check. Main thread.
#include "client/ui/CPurchaseFlow.h"

#include "base/Log.h"
#include "client/base/CommonHelpers.h"
#include "client/base/IScreenOverlays.h"
#include "client/settings/CAppSettings.h"
#include "client/ui/CBaseLayer.h"
#include "client/ui/CHttpClientLayer.h"
#include "client/ui/ScreenOverlays.h"
#include "client/web/WebApiPaths.h"
#include "client/web/tagParser.h"

namespace {

// Runs two chains of asynchronous store steps for a host screen. RequestProducts leads to
// OnRequestProduct, which starts the unfinished-order check; that ends either in
// OnUnDoneTransactions or, when the timer fires first, in StopUnDoneCheck, and m_checkingUnDone
// tells which came first. Buy leads to OnPayResult, then to the web receipt check and
// OnIAPCheckReply, which finishes the transaction. Callbacks that reach back into the flow hold a
// weak pointer to m_alive and do nothing once the flow is destroyed.
constexpr const char* kStopCheckTaskKey = "stopcheckundone";
constexpr float kUnDoneCheckSeconds = 3.0f;

bool purchaseIapOn() {
    const CAppSettings* settings = CAppSettings::GetInstance();
    return settings && settings->IsIAPEnabled();
}

// A missing key gives an empty string, so callers need no check of their own.
std::string purchaseInfoField(const ge::plugin::TProductInfo& info, const char* key) {
    auto it = info.find(key);
    return it == info.end() ? std::string() : it->second;
}

} // namespace

// Fields 0 and 1 of the check request, the user and the password digest, are set once here;
// OnPayResult fills fields 2 and 3 for each purchase.
CPurchaseFlow::CPurchaseFlow(CBaseLayer* host, int stopCheckTask) : m_host(host), m_stopCheckTask(stopCheckTask) {
    CPlazaData* data = CPlazaData::GetInstance();
    const tagOwnUserData& own = data->GetOwnUser();
    m_iapCheckRequest.SetValue(0, std::to_string(own.userID));
    m_iapCheckRequest.SetValue(1, own.GetPasswordDigest());
    std::weak_ptr<bool> alive = m_alive;
    data->InitIAP(this, [this, alive](int code, const std::string& message, const ge::plugin::TProductInfo& info) {
        if (alive.lock()) OnPayResult(code, message, info);
    });
}

CPurchaseFlow::~CPurchaseFlow() {
    // Expires the token before the plugin is released, so a callback arriving during or after
    // ReleaseIAP finds it gone and leaves this object alone.
    m_alive.reset();
    if (CPlazaData* data = CPlazaData::GetInstance()) data->ReleaseIAP(this);
}

IScreenOverlays* CPurchaseFlow::Overlays() const { return m_overlays ? m_overlays : IScreenOverlays::GetDefault(); }

void CPurchaseFlow::RequestProducts(const std::string& productIds) {
    Overlays()->ShowWaittingLayer(m_host, "正在连接iTunes store验证产品信息，请稍后...", nullptr, false);
    std::weak_ptr<bool> alive = m_alive;
    CPlazaData::GetInstance()->RequestProducts(productIds, [this, alive](int code, const ge::plugin::TProductList& products) {
        if (alive.lock()) OnRequestProduct(code, products);
    });
}

// Both arguments are ignored: the unfinished-order check follows whatever the product request
// returned.
void CPurchaseFlow::OnRequestProduct(int, const ge::plugin::TProductList&) {
    Overlays()->CloseWaittingLayer(m_host);
    Overlays()->ShowWaittingLayer(m_host, "正在检测未完成订单，如果存在，请继续完成...", nullptr, false);
    // Set before the queue starts, so an answer delivered from inside StartPayQueue could clear it
    // without being overwritten afterwards.
    m_checkingUnDone = true;
    std::weak_ptr<bool> alive = m_alive;
    CPlazaData::GetInstance()->StartPayQueue([this, alive](int count) {
        if (alive.lock()) OnUnDoneTransactions(count);
    });
    // The timer is not cancelled when the store answers in time; StopUnDoneCheck then sees the
    // cleared flag and returns false.
    m_host->ScheduleLayerTask(m_stopCheckTask, kStopCheckTaskKey, 0, 0, kUnDoneCheckSeconds);
}

void CPurchaseFlow::OnUnDoneTransactions(int count) {
    Overlays()->CloseWaittingLayer(m_host);
    m_checkingUnDone = false;
    // With no unfinished orders, closing the waiting sheet is all there is to do.
    if (count == 0) return;
    std::weak_ptr<bool> alive = m_alive;
    Overlays()->ShowMessageBox(m_host, ge::formatString("您有(%d笔)未完成订单，请继续完成。", count), kMessageBoxOneButton,
                               [this, alive](int buttonTag) {
                                   if (alive.lock() && buttonTag == 0) OnUnDoneConfirm();
                               });
}

void CPurchaseFlow::OnUnDoneConfirm() { CPlazaData::GetInstance()->DoUnDoneTransactions(); }

bool CPurchaseFlow::StopUnDoneCheck() {
    if (!m_checkingUnDone) return false;
    Overlays()->CloseWaittingLayer(m_host);
    CPlazaData::GetInstance()->StopPayQueue();
    // Cleared before m_onNoUnDone runs, so the handler already sees the check as ended and may
    // start a new one.
    m_checkingUnDone = false;
    if (m_onNoUnDone) m_onNoUnDone();
    return true;
}

// No callback is passed here: the result arrives through the one given to InitIAP in the
// constructor. The product name is converted from GBK because the rest of the text is UTF-8.
void CPurchaseFlow::Buy(const tagPayProductInfo& product, bool gold) {
    Overlays()->ShowWaittingLayer(
        m_host, std::string("正在向iTunes store购买[") + GBK2UTF8(product.productName.c_str()) + "]产品，请耐心等候...",
        nullptr, false);
    if (gold) {
        CPlazaData::GetInstance()->PayForGoldProduct(product);
    } else {
        CPlazaData::GetInstance()->PayForMemberProduct(product);
    }
}

void CPurchaseFlow::OnPayResult(int code, const std::string& message, const ge::plugin::TProductInfo& info) {
    if (!purchaseIapOn()) return;
    Overlays()->CloseWaittingLayer(m_host);
    if (code != 0) {
        // Plugin and store texts are shown as they stand, never used as a format.
        Overlays()->ShowToast(m_host, "购买" + purchaseInfoField(info, "productName") + "失败！" + message, kToastOpacity,
                              kToastCentre);
        return;
    }
    // Each check carries its own transaction, so a late reply can only finish the purchase it
    // was made for. The receipt runs to kilobytes and is sent without any text conversion.
    const std::string transactionID = purchaseInfoField(info, "PRTransID");
    // The request object is shared by all purchases, so both fields are overwritten before the
    // query string is built. The transaction ID travels in the lambda by value instead, and a
    // later purchase cannot change it.
    m_iapCheckRequest.SetValue(2, purchaseInfoField(info, "PRProductID"));
    m_iapCheckRequest.SetValue(3, purchaseInfoField(info, "PRReceipt"));
    std::weak_ptr<bool> alive = m_alive;
    SendHttpRequest(
        m_host, "正在验证购买结果，请稍后...", MakeWebServiceUrl(kWebPathIAPCheck), m_iapCheckRequest.GetQueryString(),
        [this, alive, transactionID](ge::Node*, const std::vector<char>* data, bool ok) {
            if (alive.lock()) OnIAPCheckReply(transactionID, data, ok);
        },
        CHttpClientLayer::kRequestPost);
}

void CPurchaseFlow::OnIAPCheckReply(const std::string& transactionID, const std::vector<char>* body, bool succeeded) {
    tagHttpResponse reply;
    // A failed or rejected check returns before FinishTransaction, so the store's transaction
    // stays unfinished and no success message is shown.
    if (!ParseHttpResponse(m_host, ResponseDataToString(body), succeeded, &reply)) return;
    CPlazaData::GetInstance()->FinishTransaction(transactionID);
    Overlays()->ShowMessageBox(m_host, "购买成功，请重新登陆大厅或进入游戏房间刷新用户数据。", kMessageBoxOneButton, nullptr);
}
