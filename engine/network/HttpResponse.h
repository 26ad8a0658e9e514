// HttpResponse: what one transfer of the HTTP client brought back. Filled in on the thread
// that ran the transfer, read on the main thread in the request's callback.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/Ref.h"
#include "base/RefPtr.h"

namespace ge {
namespace network {

class HttpRequest;

class HttpResponse : public Ref {
public:
    // Retains the request it answers.
    explicit HttpResponse(HttpRequest* request);
    ~HttpResponse() override;

    HttpRequest* getRequest() const { return request; }
    // True only when the transfer completed with an HTTP status 200-299.
    bool isSucceeded() const { return succeeded; }
    // The body and the raw header bytes exactly as received (every hop's header lines).
    std::vector<char>* getResponseData() { return &responseData; }
    std::vector<char>* getResponseHeader() { return &responseHeader; }
    // The HTTP status; -1 when none was obtained.
    long getResponseCode() const { return static_cast<long>(responseCode); }
    const char* getErrorBuffer() const { return errorBuffer.c_str(); }

    void setSucceeded(bool value) { succeeded = value; }
    void setResponseData(const std::vector<char>* data) { responseData = *data; }
    void setResponseHeader(const std::vector<char>* data) { responseHeader = *data; }
    void setResponseCode(long code) { responseCode = code; }
    void setErrorBuffer(const char* text) { errorBuffer = text ? text : ""; }

private:
    RefPtr<HttpRequest> request;
    bool succeeded = false;
    std::vector<char> responseData;
    std::vector<char> responseHeader;
    int64_t responseCode = -1;
    std::string errorBuffer;
};

} // namespace network
} // namespace ge
