// Which addresses prove the source of what they send: https, or http to this machine.
#include <gtest/gtest.h>

#include <string>

#include "network/CurlSupport.h"

namespace {

TEST(CurlSupportTest, onlyHttpsOrThisMachineIsAnAuthenticatedSource) {
    const struct {
        std::string url;
        bool trusted;
    } cases[] = {
        {"https://updates.example.com/hot/project.manifest", true},
        {"HTTPS://updates.example.com/x", true},
        {"http://127.0.0.1:8080/hot/", true},
        {"http://localhost/hot/", true},
        {"http://[::1]:9000/x", true},
        {"http://updates.example.com/hot/", false},
        {"http://10.0.0.1/hot/", false},
        {"http://127.0.0.2/x", false},
        {"http://127.0.0.1.example.com/x", false},
        {"http://localhost.example.com/x", false},
        {"ftp://127.0.0.1/x", false},
        {"file:///etc/passwd", false},
        {"127.0.0.1/x", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(ge::network::isAuthenticatedSource(c.url), c.trusted) << c.url;
}

} // namespace
