// HttpRequest: one HTTP transfer asked of the HTTP client, with the callback that gets its
// response. Filled in on the main thread; the client's threads only read it during the transfer.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/Ref.h"
#include "base/RefPtr.h"

namespace ge {
namespace network {

class HttpClient;
class HttpResponse;

using SEL_HttpResponse = void (Ref::*)(HttpClient*, HttpResponse*);
using HttpRequestCallback = std::function<void(HttpClient*, HttpResponse*)>;

#define GE_HTTPRESPONSE_SELECTOR(_SELECTOR) static_cast<::ge::network::SEL_HttpResponse>(&_SELECTOR)

class HttpRequest : public Ref {
public:
    enum class Type : int32_t { GET = 0, POST = 1, PUT = 2, DELETE = 3, UNKNOWN = 4 };

    HttpRequest() = default;
    ~HttpRequest() override;

    void setRequestType(Type type) { requestType = type; }
    Type getRequestType() const { return requestType; }

    void setUrl(const std::string& newUrl) { url = newUrl; }
    const char* getUrl() const { return url.c_str(); }

    // Copies len bytes; the body goes out unchanged.
    void setRequestData(const char* buffer, size_t len);
    char* getRequestData() { return requestData.empty() ? nullptr : requestData.data(); }
    size_t getRequestDataSize() const { return requestData.size(); }

    void setTag(const std::string& newTag) { tag = newTag; }
    const char* getTag() const { return tag.c_str(); }

    // Retains the new target and releases the old one.
    void setResponseCallback(Ref* newTarget, SEL_HttpResponse newSelector);
    void setResponseCallback(const HttpRequestCallback& newCallback) { callback = newCallback; }
    Ref* getTarget() const { return target; }
    SEL_HttpResponse getSelector() const { return selector; }
    const HttpRequestCallback& getCallback() const { return callback; }

    // Never owned or touched by the client.
    void setUserData(void* data) { userData = data; }
    void* getUserData() const { return userData; }

    // Each entry is a whole header line ("Name: value").
    void setHeaders(const std::vector<std::string>& lines) { headers = lines; }
    std::vector<std::string> getHeaders() const { return headers; }

private:
    Type requestType = Type::UNKNOWN;
    std::string url;
    std::vector<char> requestData;
    std::string tag;
    RefPtr<Ref> target;
    SEL_HttpResponse selector = nullptr;
    HttpRequestCallback callback;
    void* userData = nullptr;
    std::vector<std::string> headers;
};

} // namespace network
} // namespace ge
