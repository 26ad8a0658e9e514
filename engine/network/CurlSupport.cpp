// Shared set-up of the transfer library. Any thread.
#include "network/CurlSupport.h"

#include <mutex>

namespace ge {
namespace network {

void initCurlOnce() {
    static std::once_flag curlInitFlag;
    std::call_once(curlInitFlag, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CURLcode restrictToWebProtocols(CURL* handle) {
    CURLcode code = curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    if (code != CURLE_OK) return code;
    return curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
}

bool isAuthenticatedSource(const std::string& url) {
    CURLU* parsed = curl_url();
    if (!parsed) return false;
    bool trusted = false;
    char* scheme = nullptr;
    char* host = nullptr;
    if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK) {
        const std::string s = scheme, h = host;
        trusted = s == "https" || (s == "http" && (h == "127.0.0.1" || h == "[::1]" || h == "localhost"));
    }
    curl_free(scheme);
    curl_free(host);
    curl_url_cleanup(parsed);
    return trusted;
}

} // namespace network
} // namespace ge
