// CRoomLayer: the quick recharge of the gold panel's coin button. The in-app purchase switch is
// read at every step. Main thread only.
#include "client/screens/room/CRoomLayer.h"

#include <cstdint>
#include <string>

#include "base/Log.h"
#include "client/base/CommonHelpers.h"
#include "client/base/IScreenOverlays.h"
#include "client/settings/CAppSettings.h"
#include "client/ui/ScreenOverlays.h"

namespace {

constexpr const char* kQuickPayTip = "正在获取快充商品，请稍后...";
constexpr const char* kQuickPayOrderTip = "正在获取充值凭证，请稍后...";
constexpr const char* kQuickPayOffer = "金币快冲 %lld元 = %lld金币";
// What a price may be: a whole number of yuan the store takes.
constexpr int64_t kQuickPayMaxPrice = INT32_MAX;
// The web service picks the package for giftid -1.
constexpr const char* kQuickPayAnyGift = "-1";
constexpr const char* kQuickPayGold = "1";

bool roomIapOn() {
    const CAppSettings* settings = CAppSettings::GetInstance();
    return settings && settings->IsIAPEnabled();
}

std::string roomUserID() {
    CPlazaData* data = CPlazaData::GetInstance();
    return std::to_string(data ? data->GetOwnUser().userID : 0);
}

} // namespace

void CRoomLayer::InitQuickPay() {
    m_iapQuickPayRequest.SetValue(0, kQuickPayAnyGift);
    m_iapQuickPayRequest.SetValue(1, kQuickPayGold);
    m_quickPayRequest.SetValue(0, kQuickPayAnyGift);
    m_quickPayRequest.SetValue(1, kQuickPayGold);
    if (CPlazaData* data = CPlazaData::GetInstance()) {
        m_payOrderRequest.SetValue(0, std::to_string(data->GetOwnUser().userID));
        m_payOrderRequest.SetValue(1, data->GetOwnUser().GetPasswordDigest());
    }
    m_payOrderRequest.SetValue(4, "1");   // a quick recharge, not a shop order
    m_purchase.SetOnNoUnDone([this] { OfferQuickPay(m_iapQuickPayReply, true); });
}

void CRoomLayer::QuickPay() {
    if (roomIapOn()) {
        PostWebRequest(this, kQuickPayTip, kWebPathIAPQuickPay, m_iapQuickPayRequest.GetQueryString(), &CRoomLayer::OnIAPQuickPayReply);
    } else {
        PostWebRequest(this, kQuickPayTip, kWebPathQuickPay, m_quickPayRequest.GetQueryString(), &CRoomLayer::OnQuickPayReply);
    }
}

void CRoomLayer::OnIAPQuickPayReply(ge::Node*, const std::vector<char>* body, bool succeeded) {
    if (!ParseHttpResponse(this, ResponseDataToString(body), succeeded, &m_iapQuickPayReply) || !roomIapOn()) return;
    // The package is offered only once the store has no unfinished transaction (the check's end).
    m_purchase.RequestProducts(m_iapQuickPayReply.GetGiftID());
}

void CRoomLayer::OnQuickPayReply(ge::Node*, const std::vector<char>* body, bool succeeded) {
    if (!ParseHttpResponse(this, ResponseDataToString(body), succeeded, &m_quickPayReply)) return;
    OfferQuickPay(m_quickPayReply, false);
}

void CRoomLayer::OfferQuickPay(const tagQuickPayResponse& reply, bool inApp) {
    const std::string giftID = reply.GetGiftID();
    const int64_t price = reply.GetGiftMoney(), gold = reply.GetAmount();
    // An offer a player could confirm must say what it costs and gives.
    if (price <= 0 || gold <= 0 || price > kQuickPayMaxPrice) {
        ge::logWarning("CRoomLayer: the quick recharge offer of %lld yuan for %lld gold is not offered",
                       static_cast<long long>(price), static_cast<long long>(gold));
        return;
    }
    Overlays()->ShowMessageBox(
        this, ge::formatString(kQuickPayOffer, static_cast<long long>(price), static_cast<long long>(gold)),
        kMessageBoxTwoButtons,
        [this, giftID, inApp](int buttonTag) {
            if (buttonTag != 0) return;
            if (inApp) {
                tagPayProductInfo product;
                product.productID = giftID;
                product.amount = static_cast<int32_t>(m_iapQuickPayReply.GetGiftMoney());
                product.productName = m_iapQuickPayReply.GetGiftName();   // GB2312 as the web service sent it
                product.buyerID = roomUserID();
                m_purchase.Buy(product, true);
                return;
            }
            m_payOrderRequest.SetValue(2, giftID);
            m_payOrderRequest.SetValue(3, kQuickPayGold);
            PostWebRequest(this, kQuickPayOrderTip, kWebPathPayOrder, m_payOrderRequest.GetQueryString(), &CRoomLayer::OnPayOrderReply);
        });
}

void CRoomLayer::OnPayOrderReply(ge::Node*, const std::vector<char>* body, bool succeeded) {
    if (!ParseHttpResponse(this, ResponseDataToString(body), succeeded, &m_payOrderReply)) return;
    tagPayProductInfo product;
    product.transactionID = m_payOrderReply.GetTransID();
    product.orderID = m_payOrderReply.GetOrderID();
    product.productID = m_payOrderReply.GetGiftID();
    product.amount = m_payOrderReply.GetGiftMoney();
    product.productName = m_payOrderReply.GetGiftName();
    product.buyerID = roomUserID();
    // With the switch off the pay call reports that recharge is not offered here.
    CPlazaData::GetInstance()->PayForGoldProduct(product);
}
