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

} // namespace network
} // namespace ge
