// Shared set-up of the transfer library. Any thread.
#include "network/CurlSupport.h"

#include <cstring>
#include <mutex>

#include "base/Log.h"

namespace ge {
namespace network {

// Prepares curl for its users: one global initialisation, limits on schemes, a check of where
// requests go, and path encoding. requireAuthenticatedSources installs a callback that curl runs
// before each request, and the callback hands the address in use to isAuthenticatedSource. The
// setters pass curl's code back, so a caller has to give up the transfer when it is not CURLE_OK.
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
    // With flags 0 a URL without a scheme does not parse, so the answer stays false. An IPv6 host
    // comes back in its brackets.
    if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK) {
        const std::string s = scheme, h = host;
        trusted = s == "https" || (s == "http" && (h == "127.0.0.1" || h == "[::1]" || h == "localhost"));
    }
    // curl_free accepts null, which is what a parse that stopped early leaves here.
    curl_free(scheme);
    curl_free(host);
    curl_url_cleanup(parsed);
    return trusted;
}

namespace {

int refuseUnauthenticatedRequest(void* handle, char*, char*, int, int) {
    char* url = nullptr;
    if (curl_easy_getinfo(static_cast<CURL*>(handle), CURLINFO_EFFECTIVE_URL, &url) != CURLE_OK || !url)
        return CURL_PREREQFUNC_ABORT;
    if (isAuthenticatedSource(url)) return CURL_PREREQFUNC_OK;
    logWarning("a transfer of an update was sent on to %s, which is neither https nor this machine; it is refused", url);
    return CURL_PREREQFUNC_ABORT;
}

} // namespace

CURLcode requireAuthenticatedSources(CURL* handle) {
    CURLcode code = curl_easy_setopt(handle, CURLOPT_PREREQFUNCTION, &refuseUnauthenticatedRequest);
    if (code != CURLE_OK) return code;
    // The callback reads the effective URL from the handle, so the handle is its own user data.
    return curl_easy_setopt(handle, CURLOPT_PREREQDATA, handle);
}

std::string encodeUrlPath(const std::string& path) {
    // What a path segment may hold as it is: the unreserved characters and the sub-delimiters
    // with ":" and "@".
    static const char kKept[] = "-._~!$&'()*+,;=:@/";
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(path.size());
    for (const char c : path) {
        // Unsigned, so that a byte past ASCII indexes kHex correctly: 0xC3 gives 12 and 3, written
        // %C3.
        const auto byte = static_cast<unsigned char>(c);
        // strchr also matches the terminating NUL, so a zero byte is ruled out first and becomes
        // %00.
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
            (byte != 0 && std::strchr(kKept, c) != nullptr)) {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
    }
    return out;
}

} // namespace network
} // namespace ge
