// CHttpClientLayer: covers a screen with a modal waiting panel while it posts one web-service
// request through the shared HTTP client (shared cookie file), and on the main thread reports a
// failed transfer as a toast, hands the reply to its handler, hides and closes. URLs and bodies
// may carry the password digest: they are never logged. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "client/ui/CMaskLayer.h"

namespace ge {
class Label;
class Sprite;
namespace network {
class HttpClient;
class HttpResponse;
}
namespace ui {
class Layout;
class Scale9Sprite;
} // namespace ui
} // namespace ge

// Receives the screen that posted, the reply body (null after a failed transfer; valid only
// during the call) and whether the transfer succeeded.
using HttpResultCallback = std::function<void(ge::Node* screen, const std::vector<char>* body, bool succeeded)>;

class IScreenOverlays;

class CHttpClientLayer : public CMaskLayer {
public:
    static constexpr int kRequestGet = 0;
    static constexpr int kRequestPost = 1;

    static CHttpClientLayer* create();

    bool init() override;
    void onEnter() override;
    void onExit() override;

    // Replaces the waiting text and sizes the panel around it.
    void SetTipText(const std::string& text);
    void SetResultCallback(const HttpResultCallback& callback) { m_resultCallback = callback; }
    void SetUrl(const std::string& url) { m_url = url; }
    void SetPostData(const std::string& body) { m_postData = body; }
    void Show() { setVisible(true); }
    // 0 GET, 1 POST; the request keeps the layer alive until the reply has been handled.
    void Send(int requestType);

    const std::string& GetTipText() const { return m_tipText; }
    bool IsWaitingForReply() const { return m_waiting; }
    ge::ui::Layout* GetPanel() const { return m_panel; }
    ge::Sprite* GetSpinner() const { return m_spinner; }
    ge::Label* GetLabel() const { return m_label; }

protected:
    CHttpClientLayer() = default;

    // The toast of a failure goes through these (the real overlays unless a test sets others).
    void SetOverlays(IScreenOverlays* overlays) { m_overlays = overlays; }

private:
    IScreenOverlays* Overlays() const;
    void OnHttpResponse(ge::network::HttpClient* client, ge::network::HttpResponse* response);

    ge::ui::Layout* m_panel = nullptr;
    ge::ui::Scale9Sprite* m_box = nullptr;
    ge::Sprite* m_spinner = nullptr;
    ge::Label* m_label = nullptr;
    HttpResultCallback m_resultCallback;
    IScreenOverlays* m_overlays = nullptr;  // not held: a test's, which outlives the layer
    std::string m_url;
    std::string m_postData;
    std::string m_tipText;
    bool m_waiting = false;
};
