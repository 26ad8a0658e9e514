// CHttpClientLayer: posts through the shared HTTP client with the shared cookie file. Main thread.
#include "client/ui/CHttpClientLayer.h"

#include "2d/labels/Label.h"
#include "2d/sprites/Sprite.h"
#include "base/Log.h"
#include "base/RefPtr.h"
#include "client/base/IScreenOverlays.h"
#include "client/ui/WidgetHelpers.h"
#include "client/ui/WaitingPanelLayout.h"
#include "client/web/WebErrorText.h"
#include "network/HttpClient.h"
#include "network/HttpRequest.h"
#include "network/HttpResponse.h"
#include "ui/UILayout.h"
#include "ui/UIScale9Sprite.h"

CHttpClientLayer* CHttpClientLayer::create() {
    auto* layer = new CHttpClientLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool CHttpClientLayer::init() {
    if (!CMaskLayer::init()) return false;
    BuildWaitingPanel(this, m_panel, m_box, m_spinner, m_label);
    SetTipText("正在请求网络数据...");
    return true;
}

void CHttpClientLayer::onEnter() {
    CMaskLayer::onEnter();
    StartWaitingSpinner(m_spinner);
}

void CHttpClientLayer::onExit() { CMaskLayer::onExit(); }

void CHttpClientLayer::SetTipText(const std::string& text) {
    m_tipText = text;
    LayOutWaitingPanel(text, m_panel, m_box, m_spinner, m_label, nullptr);
}

void CHttpClientLayer::Send(int requestType) {
    if (m_waiting) {
        return;
    }
    ge::network::HttpClient* client = ge::network::HttpClient::getInstance();
    client->enableCookies(nullptr);
    auto request = ge::RefPtr<ge::network::HttpRequest>::adopt(new ge::network::HttpRequest());
    ge::network::HttpRequest::Type type = ge::network::HttpRequest::Type::POST;
    switch (requestType) {
    case 0: type = ge::network::HttpRequest::Type::GET; break;
    case 2: type = ge::network::HttpRequest::Type::PUT; break;
    case 3: type = ge::network::HttpRequest::Type::DELETE; break;
    default: break;
    }
    request->setRequestType(type);
    request->setUrl(m_url);
    request->setTag(m_url);
    request->setRequestData(m_postData.data(), m_postData.size());
    // The request retains this layer until its callback has run.
    request->setResponseCallback(this, GE_HTTPRESPONSE_SELECTOR(CHttpClientLayer::OnHttpResponse));
    m_waiting = true;
    client->send(request);
}

void CHttpClientLayer::OnHttpResponse(ge::network::HttpClient*, ge::network::HttpResponse* response) {
    m_waiting = false;
    ge::Node* screen = getParent();
    // A screen closed while its request was in flight is gone: its handler must not run. A
    // missing response delivers nothing either, but the sheet still goes.
    if (!screen || !response) {
        setVisible(false);
        if (screen) Close();
        return;
    }
    // The callback may close the screen, and this sheet with it.
    const ge::RefPtr<CHttpClientLayer> keepSelf(this);
    const ge::RefPtr<ge::Node> keepScreen(screen);
    HttpResultCallback callback = m_resultCallback;
    if (response->isSucceeded()) {
        if (callback) {
            callback(screen, response->getResponseData(), true);
        }
    } else {
        // The player reads the reason in the interface's language; the cause goes to the log.
        Overlays()->ShowToast(screen, WebErrorText(*response, m_url), kReplyToastOpacity, kReplyToastPosition);
        if (callback) {
            callback(screen, nullptr, false);
        }
    }
    setVisible(false);
    Close();
}

IScreenOverlays* CHttpClientLayer::Overlays() const { return m_overlays ? m_overlays : IScreenOverlays::GetDefault(); }
