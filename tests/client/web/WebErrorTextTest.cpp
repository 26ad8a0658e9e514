// The reason a player reads for a failed web request: Chinese, chosen by the transfer's cause.
#include <gtest/gtest.h>

#include <string>

#include "client/web/WebErrorText.h"

namespace {

// Feeds pairs of transfer cause and status code to WebErrorReason and compares the Chinese reason
// it returns. Several causes share one reason, and a cause it does not recognise gets the general
// one.
TEST(WebErrorText, causesBecomeReasonsInTheInterfacesLanguage) {
    const struct {
        const char* cause;
        // Decides only where the cause is empty: 500 gives the server-error reason, -1 the general
        // failure.
        int code;
        const char* reason;
    } cases[] = {
        {"Reply larger than the limit of 16777216 bytes", -1, "服务器返回的数据过大"},
        {"Header larger than the limit of 65536 bytes", -1, "服务器返回的数据过大"},
        {"Maximum file size exceeded", -1, "服务器返回的数据过大"},
        {"Operation timed out after 5001 milliseconds with 0 bytes received", -1, "连接超时"},
        {"Could not resolve host: nowhere.invalid", -1, "无法解析服务器地址"},
        {"Failed to connect to 127.0.0.1 port 1 after 0 ms: Couldn't connect to server", -1, "无法连接服务器"},
        {"Recv failure: Connection reset by peer", -1, "网络连接中断"},
        {"Empty reply from server", -1, "网络连接中断"},
        {"SSL certificate problem: self-signed certificate", -1, "安全连接失败"},
        {"The requested URL returned error: 404", -1, "服务器返回错误"},
        {"", 500, "服务器返回错误"},
        {"", -1, "网络请求失败"},
        {"something no one foresaw", -1, "网络请求失败"},
    };
    // Two rows print an empty cause on failure; their expected reasons tell them apart.
    for (const auto& c : cases) EXPECT_EQ(WebErrorReason(c.cause, c.code), c.reason) << c.cause;
}

} // namespace
