// WebErrorText: the player's words for a failed web request. Main thread only.
#include "client/web/WebErrorText.h"

#include <algorithm>
#include <cctype>

#include "base/Log.h"
#include "network/HttpResponse.h"

namespace {

// Takes the code as an int, then the reason as a C string; the call in WebErrorText must keep this
// order.
constexpr const char* kWebErrorFormat = "网络错误,错误码(%d),错误原因(%s)";

// The words must be given in lower case, because the text searched has been lowered.
bool webErrorMentions(const std::string& lowered, const char* words) { return lowered.find(words) != std::string::npos; }

} // namespace

// The first match wins, so the order of the tests matters: "Resolving timed out" counts as a
// timeout, not as a name that cannot be resolved.
std::string WebErrorReason(const std::string& cause, int responseCode) {
    std::string lowered = cause;
    // The unsigned char parameter keeps bytes above 127 from reaching tolower as negative values,
    // for which its behaviour is undefined.
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The causes a player can do something about, then the rest.
    if (webErrorMentions(lowered, "larger than the limit") || webErrorMentions(lowered, "maximum file size"))
        return "服务器返回的数据过大";
    if (webErrorMentions(lowered, "timed out") || webErrorMentions(lowered, "timeout")) return "连接超时";
    if (webErrorMentions(lowered, "resolve")) return "无法解析服务器地址";
    // Must precede the connect test, or "SSL connect error" would be reported as an unreachable
    // server.
    if (webErrorMentions(lowered, "ssl") || webErrorMentions(lowered, "certificate")) return "安全连接失败";
    // Also before the connect test, since "Connection reset by peer" contains "connect".
    if (webErrorMentions(lowered, "reset") || webErrorMentions(lowered, "recv") ||
        webErrorMentions(lowered, "receiv") || webErrorMentions(lowered, "sending") ||
        webErrorMentions(lowered, "empty reply") || webErrorMentions(lowered, "closed"))
        return "网络连接中断";
    if (webErrorMentions(lowered, "connect") || webErrorMentions(lowered, "refused")) return "无法连接服务器";
    if (webErrorMentions(lowered, "returned error")) return "服务器返回错误";
    // Decides when no words matched: an empty cause with code 404 returns here, with code 0 it
    // falls to the general text.
    if (responseCode >= 400) return "服务器返回错误";
    return "网络请求失败";
}

std::string WebErrorText(const ge::network::HttpResponse& response, const std::string& what) {
    const std::string cause = response.getErrorBuffer();
    const int code = static_cast<int>(response.getResponseCode());
    // The raw cause and the request's name go to the log only; the player sees the code and the
    // mapped reason.
    ge::logWarning("plaza: the web request of %s failed (code %d): %s", what.c_str(), code,
                   cause.empty() ? "no cause given" : cause.c_str());
    return ge::formatString(kWebErrorFormat, code, WebErrorReason(cause, code).c_str());
}
