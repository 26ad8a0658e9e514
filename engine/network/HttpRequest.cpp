// HttpRequest: the callback target's reference and the body copy.
#include "network/HttpRequest.h"

namespace ge {
namespace network {

HttpRequest::~HttpRequest() = default;

void HttpRequest::setRequestData(const char* buffer, size_t len) {
    if (!buffer || len == 0) {
        requestData.clear();
        return;
    }
    requestData.assign(buffer, buffer + len);
}

void HttpRequest::setResponseCallback(Ref* newTarget, SEL_HttpResponse newSelector) {
    target = newTarget;
    selector = newSelector;
}

} // namespace network
} // namespace ge
