// CPurchaseFlow: the store steps the shop and the room's quick recharge share: asking the store
// for the products, then checking for unfinished transactions, paying, the receipt check by the
// web service, and finishing exactly the transaction whose receipt it accepted. It holds the
// purchase plugin for the life of its screen. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/data/CPlazaData.h"
#include "client/web/tagHttpRequest.h"

class CBaseLayer;
class IScreenOverlays;

class CPurchaseFlow {
public:
    // host: the screen that shows the overlays and runs the timer task stopCheckTask (its
    // OnLayerTask calls StopUnDoneCheck). The flow is a member of the host.
    CPurchaseFlow(CBaseLayer* host, int stopCheckTask);
    ~CPurchaseFlow();
    CPurchaseFlow(const CPurchaseFlow&) = delete;
    CPurchaseFlow& operator=(const CPurchaseFlow&) = delete;

    // Null for the real overlays.
    void SetOverlays(IScreenOverlays* overlays) { m_overlays = overlays; }
    // Runs when the check ended without an answer from the store (after StopUnDoneCheck).
    void SetOnNoUnDone(std::function<void()> next) { m_onNoUnDone = std::move(next); }

    // The products of the ids (joined by ","), then the unfinished-order check.
    void RequestProducts(const std::string& productIds);
    void OnRequestProduct(int code, const ge::plugin::TProductList& products);
    void OnUnDoneTransactions(int count);
    void OnUnDoneConfirm();
    // The check's timer: without an answer the queue is stopped; false when it had ended already.
    bool StopUnDoneCheck();
    bool IsCheckingUnDone() const { return m_checkingUnDone; }

    // Pays for the product (gold or membership) on the in-app road.
    void Buy(const tagPayProductInfo& product, bool gold);
    void OnPayResult(int code, const std::string& message, const ge::plugin::TProductInfo& info);
    // transactionID: the store transaction whose receipt this reply answers.
    void OnIAPCheckReply(const std::string& transactionID, const std::vector<char>* body, bool succeeded);

private:
    IScreenOverlays* Overlays() const;

    CBaseLayer* m_host;   // not held: the screen this flow is a member of
    int m_stopCheckTask;
    IScreenOverlays* m_overlays = nullptr;
    std::function<void()> m_onNoUnDone;
    tagIAPCheckRequest m_iapCheckRequest;
    bool m_checkingUnDone = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);   // expires with the screen
};
