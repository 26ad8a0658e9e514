// Which addresses prove the source of what they send: https, or http to this machine; a file's
// path as the path of a URL.
#include <gtest/gtest.h>

#include <string>

#include "network/CurlSupport.h"

namespace {

// Checks two helpers for addresses: one decides from scheme and host whether a URL counts as an
// authenticated source, the other turns a file path into the path of a URL. Both are pure lookups
// over tables, with no network involved.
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

TEST(CurlSupportTest, aFilesPathBecomesAURLPathThatNamesItExactly) {
    // A percent sign is itself encoded, or pct%41.png would be decoded as pctA.png. Slashes stay
    // as separators, and each byte of a UTF-8 character gets its own escape.
    const struct {
        const char* path;
        const char* url;
    } cases[] = {
        {"img/icon.png", "img/icon.png"},
        {"with space.png", "with%20space.png"},
        {"pct%41.png", "pct%2541.png"},
        {"hash#1.png", "hash%231.png"},
        {"q?.png", "q%3F.png"},
        {"a+b.png", "a+b.png"},
        {"\xe6\xa3\x8b\xe5\xad\x90.png", "%E6%A3%8B%E5%AD%90.png"},
        {"sub/dir/x~y_z-1.lua", "sub/dir/x~y_z-1.lua"},
        {"a\"<>\\^`{|}.txt", "a%22%3C%3E%5C%5E%60%7B%7C%7D.txt"},
    };
    for (const auto& c : cases) EXPECT_EQ(ge::network::encodeUrlPath(c.path), c.url) << c.path;
}

} // namespace
