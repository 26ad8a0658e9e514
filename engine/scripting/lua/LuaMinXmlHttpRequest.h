// LuaMinXmlHttpRequest: the native side of the script class "ge.XMLHttpRequest", a small
// XMLHttpRequest over the engine's HTTP client. One object serves one send; completion is
// reported to the object's handler of type 30. Main thread only (the transfer runs on the
// HTTP client's own thread).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/Ref.h"
#include "base/RefPtr.h"

struct lua_State;

namespace ge {

namespace network {
class HttpClient;
class HttpRequest;
class HttpResponse;
} // namespace network

class LuaMinXmlHttpRequest : public Ref {
public:
    enum ResponseType : int32_t {
        kString = 0,
        kArrayBuffer = 1,
        kBlob = 2,
        kDocument = 3,
        kJson = 4,
    };

    LuaMinXmlHttpRequest();
    ~LuaMinXmlHttpRequest() override;

    // Stores the method and URL, picks the engine request's type and makes the object ready (1).
    void open(const std::string& method, const std::string& url, bool async);
    // Sends once; body is used only for POST and PUT. False (and nothing changes) once sent.
    bool send(const std::string* body);
    void abort();
    // A field set again gets the new value appended after a comma.
    void setRequestHeader(const std::string& field, const std::string& value);
    std::string getAllResponseHeaders() const;
    // False when the response has no such field (case-sensitive).
    bool getResponseHeader(const std::string& field, std::string& value) const;

    // One line of the raw response header.
    void parseResponseHeaderLine(const std::string& line);

    bool isSent() const { return sent_; }
    const std::string& getUrl() const { return url_; }
    const std::string& getMethod() const { return method_; }
    int32_t getReadyState() const { return readyState_; }
    int32_t getStatus() const { return status_; }
    const std::string& getStatusText() const { return statusText_; }
    int32_t getResponseType() const { return responseType_; }
    void setResponseType(int32_t type) { responseType_ = type; }
    uint32_t getTimeout() const { return timeout_; }
    void setTimeout(uint32_t timeout) { timeout_ = timeout; }
    bool isAsync() const { return async_; }
    bool getWithCredentials() const { return withCredentials_; }
    void setWithCredentials(bool on) { withCredentials_ = on; }
    bool hasError() const { return errorFlag_; }
    bool isAborted() const { return aborted_; }
    const std::vector<char>& getResponseData() const { return responseData_; }
    const std::map<std::string, std::string>& getResponseHeaders() const { return responseHeaders_; }
    const std::map<std::string, std::string>& getRequestHeaders() const { return requestHeaders_; }
    // Null once the request has been handed to the HTTP client.
    network::HttpRequest* getHttpRequest() const { return httpRequest_; }

private:
    void applyRequestHeaders();
    void _sendRequest();
    void onResponse(network::HttpClient* client, network::HttpResponse* response);
    void callHandler();

    std::string url_;
    std::string method_;
    std::vector<char> responseData_;
    int32_t readyState_ = 0;
    int32_t status_ = 0;
    std::string statusText_;
    int32_t responseType_ = kString;
    uint32_t timeout_ = 0;
    bool async_ = false;
    RefPtr<network::HttpRequest> httpRequest_;
    bool withCredentials_ = true;
    std::map<std::string, std::string> responseHeaders_;
    std::map<std::string, std::string> requestHeaders_;
    bool errorFlag_ = false;
    bool aborted_ = false;
    bool sent_ = false;
};

// Registers "ge.XMLHttpRequest" (base "ge.Ref") in the module "ge". Returns 1.
int register_xml_http_request(lua_State* L);

} // namespace ge
