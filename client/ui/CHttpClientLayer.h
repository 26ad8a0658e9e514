// CHttpClientLayer: the overlay that shows a waiting tip while it posts one web-service request
// and hands the reply to its handler on the main thread. A least form on ge::Node: the waiting
// animation comes with the lobby UI framework. URLs and bodies may carry the password digest:
// they are never logged. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "2d/Node.h"

namespace ge {
namespace network {
class HttpClient;
class HttpResponse;
}
}

// Receives the screen that posted, the reply body (null after a failed transfer) and whether
// the transfer succeeded.
using HttpResultCallback = std::function<void(ge::Node* screen, const std::vector<char>* body, bool succeeded)>;

class CHttpClientLayer : public ge::Node {
public:
    static constexpr int kRequestGet = 0;
    static constexpr int kRequestPost = 1;

    static CHttpClientLayer* create();

    void SetTipText(const std::string& text) { m_tipText = text; }
    void SetResultCallback(const HttpResultCallback& callback) { m_resultCallback = callback; }
    void SetUrl(const std::string& url) { m_url = url; }
    void SetPostData(const std::string& body) { m_postData = body; }
    void Show() { setVisible(true); }
    // 0 GET, 1 POST; the layer stays alive until the reply has been handled.
    void Send(int requestType);

    const std::string& GetTipText() const { return m_tipText; }
    bool IsWaitingForReply() const { return m_waiting; }

private:
    void OnHttpResponse(ge::network::HttpClient* client, ge::network::HttpResponse* response);

    std::string m_tipText;
    HttpResultCallback m_resultCallback;
    std::string m_url;
    std::string m_postData;
    bool m_waiting = false;
};
