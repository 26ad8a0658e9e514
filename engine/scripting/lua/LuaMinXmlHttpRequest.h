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

    bool isSent() const { return m_sent; }
    const std::string& getUrl() const { return m_url; }
    const std::string& getMethod() const { return m_method; }
    int32_t getReadyState() const { return m_readyState; }
    int32_t getStatus() const { return m_status; }
    const std::string& getStatusText() const { return m_statusText; }
    int32_t getResponseType() const { return m_responseType; }
    void setResponseType(int32_t type) { m_responseType = type; }
    uint32_t getTimeout() const { return m_timeout; }
    void setTimeout(uint32_t timeout) { m_timeout = timeout; }
    bool isAsync() const { return m_async; }
    bool getWithCredentials() const { return m_withCredentials; }
    void setWithCredentials(bool on) { m_withCredentials = on; }
    bool hasError() const { return m_errorFlag; }
    bool isAborted() const { return m_aborted; }
    const std::vector<char>& getResponseData() const { return m_responseData; }
    const std::map<std::string, std::string>& getResponseHeaders() const { return m_responseHeaders; }
    const std::map<std::string, std::string>& getRequestHeaders() const { return m_requestHeaders; }
    // Null once the request has been handed to the HTTP client.
    network::HttpRequest* getHttpRequest() const { return m_httpRequest; }

private:
    void applyRequestHeaders();
    void _sendRequest();
    void onResponse(network::HttpClient* client, network::HttpResponse* response);
    void callHandler();

    std::string m_url;
    std::string m_method;
    std::vector<char> m_responseData;
    int32_t m_readyState = 0;
    int32_t m_status = 0;
    std::string m_statusText;
    int32_t m_responseType = kString;
    uint32_t m_timeout = 0;
    bool m_async = false;
    network::HttpRequest* m_httpRequest = nullptr;
    bool m_withCredentials = true;
    std::map<std::string, std::string> m_responseHeaders;
    std::map<std::string, std::string> m_requestHeaders;
    bool m_errorFlag = false;
    bool m_aborted = false;
    bool m_sent = false;
};

// Registers "ge.XMLHttpRequest" (base "ge.Ref") in the module "ge". Returns 1.
int register_xml_http_request(lua_State* L);

} // namespace ge
