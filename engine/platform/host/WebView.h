// host::WebView: a view that loads URL requests. The host never fetches or opens anything: it
// records each request so callers can be checked. Main thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/host/View.h"

namespace host {

class WebView : public View {
    HOST_DECLARE_CLASS(WebView, View)
public:
    static std::shared_ptr<WebView> create(const Rect& frame = Rect());
    explicit WebView(const Rect& frame = Rect()) : View(frame) {}

    void loadRequest(const std::string& url) { loaded_.push_back(url); }
    const std::vector<std::string>& loadedRequests() const { return loaded_; }

private:
    std::vector<std::string> loaded_;
};

} // namespace host
