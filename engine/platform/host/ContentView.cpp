// host::ContentView: the host-made picture of a view. Main thread.
#include "platform/host/ContentView.h"

#include <utility>

namespace host {

std::shared_ptr<ContentView> ContentView::create(const Rect& frame) {
    return std::make_shared<ContentView>(frame);
}

void ContentView::setContent(Image image) {
    content_ = std::move(image);
    ++generation_;
}

void ContentView::clearContent() {
    if (content_.empty()) return;
    content_ = Image();
    ++generation_;
}

} // namespace host
