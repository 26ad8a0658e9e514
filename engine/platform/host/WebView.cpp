// host::WebView. Main thread.
#include "platform/host/WebView.h"

namespace host {

std::shared_ptr<WebView> WebView::create(const Rect& frame) {
    return std::make_shared<WebView>(frame);
}

} // namespace host
