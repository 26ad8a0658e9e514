// CHttpClientLayer: posts through the shared HTTP client with the shared cookie file. Main thread.
#include "client/ui/CHttpClientLayer.h"

#include "base/Log.h"
#include "client/app/ScreenOverlays.h"
#include "network/HttpClient.h"
#include "network/HttpRequest.h"
#include "network/HttpResponse.h"

CHttpClientLayer* CHttpClientLayer::create() {
    auto* layer = new CHttpClientLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

void CHttpClientLayer::Send(int requestType) {
    if (m_waiting) {
        return;
    }
    ge::network::HttpClient* client = ge::network::HttpClient::getInstance();
    client->enableCookies(nullptr);
    auto* request = new ge::network::HttpRequest();
    request->setRequestType(requestType == kRequestGet ? ge::network::HttpRequest::Type::GET
                                                       : ge::network::HttpRequest::Type::POST);
    request->setUrl(m_url);
    request->setTag(m_url);
    if (requestType != kRequestGet) {
        request->setRequestData(m_postData.data(), m_postData.size());
    }
    // The request retains this layer until its callback has run.
    request->setResponseCallback(this, GE_HTTPRESPONSE_SELECTOR(CHttpClientLayer::OnHttpResponse));
    m_waiting = true;
    client->send(request);
    request->release();
}

void CHttpClientLayer::OnHttpResponse(ge::network::HttpClient*, ge::network::HttpResponse* response) {
    m_waiting = false;
    ge::Node* screen = getParent();
    // A screen closed while its request was in flight is gone: its handler must not run.
    if (!screen || !response) {
        removeFromParent();
        return;
    }
    retain();
    screen->retain();
    HttpResultCallback callback = m_resultCallback;
    if (response->isSucceeded()) {
        if (callback) {
            callback(screen, response->getResponseData(), true);
        }
    } else {
        ShowToast(screen,
                  ge::formatString("网络错误,错误码(%d),错误原因(%s)", static_cast<int>(response->getResponseCode()),
                                   response->getErrorBuffer()),
                  200, 1);
        if (callback) {
            callback(screen, nullptr, false);
        }
    }
    setVisible(false);
    removeFromParent();
    screen->release();
    release();
}
