// The text a player reads for a web request that failed: the fixed network-error line with its
// reason in the interface's language. The transfer's own (English) cause goes to the log.
// Main thread only.
#pragma once

#include <string>

namespace ge {
namespace network {
class HttpResponse;
}
} // namespace ge

// "网络错误,错误码(%d),错误原因(%s)" with the response code and a reason in Chinese chosen by
// the cause; logs the cause itself as a warning naming what asked (what: a screen or a path).
std::string WebErrorText(const ge::network::HttpResponse& response, const std::string& what);

// The reason alone, from the transfer's cause text (curl's words or the client's limits) and
// the response code (-1 when no answer came).
std::string WebErrorReason(const std::string& cause, int responseCode);
