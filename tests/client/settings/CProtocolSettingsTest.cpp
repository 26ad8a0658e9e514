// The protocol setting: the shipped file loads, and damaged settings are refused.
#include <gtest/gtest.h>

#include <string>

#include "client/settings/CProtocolSettings.h"

namespace {

// Checks how protocol settings are read from JSON text or a file: what a valid setting yields,
// which optional values fall back to a default or keep the earlier one, and which texts are
// refused whole. The helper pastes the step in as raw JSON, so out-of-range numbers can be tried.
// Its send table turns i into 255 - i, which is its own inverse, so the receive table holds the
// same numbers unless breakInverse is set. Tests extend the text by replacing the port entry or
// cutting off the final brace, so both must keep their exact form.
std::string settingsText(const std::string& step, bool breakInverse) {
    std::string send, recv;
    for (int i = 0; i < 256; ++i) {
        send += (i ? "," : "") + std::to_string(255 - i);
        int r = 255 - i;
        // Entry 0 becomes 254 and entry 1 becomes 255, so 255 is sent as 0 but received as 254.
        // The table still holds each byte value once; just its match with the send table is lost.
        if (breakInverse && i < 2) r = 254 + i;   // swaps two entries
        recv += (i ? "," : "") + std::to_string(r);
    }
    return "{\"lobby\":{\"host\":\"lobby.test\",\"port\":7000},\"step\":" + step +
           ",\"initialKey\":1,\"multiplier\":3,\"addend\":5,\"keyMask\":7,\"seedMask\":9,"
           "\"sendTable\":[" + send + "],\"recvTable\":[" + recv + "]}";
}

TEST(CProtocolSettings, shippedSettingLoads) {
    CProtocolSettings s;
    ASSERT_TRUE(s.LoadFromFile(CProtocolSettings::DefaultPath()));
    const tagScramblerConstants* c = s.GetScrambler();
    ASSERT_NE(c, nullptr);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(c->recvTable[c->sendTable[i]], i);
    EXPECT_EQ(s.GetLobbyPort(), CProtocolSettings::kDefaultLobbyPort);
    EXPECT_NE(CProtocolSettings::GetInstance().GetScrambler(), nullptr);
}

TEST(CProtocolSettings, readsLobbyAndConstants) {
    CProtocolSettings s;
    ASSERT_TRUE(s.LoadFromText(settingsText("59", false)));
    EXPECT_EQ(s.GetLobbyHost(), "lobby.test");
    EXPECT_EQ(s.GetLobbyPort(), 7000);
    EXPECT_EQ(s.GetScrambler()->step, 59);
    EXPECT_EQ(s.GetScrambler()->seedMask, 9u);
}

TEST(CProtocolSettings, logonTimeLimitIsASettingWithADefault) {
    // 600 is taken and 601 is not, while zero, a negative number and a number given as text select
    // the default. The load succeeds in each case.
    const struct {
        const char* value;   // of lobby.logonTimeout; nullptr: left out
        float seconds;
    } cases[] = {{nullptr, CProtocolSettings::kDefaultLogonTimeout}, {"12", 12}, {"0.5", 0.5f}, {"600", 600},
                 {"0", CProtocolSettings::kDefaultLogonTimeout}, {"-3", CProtocolSettings::kDefaultLogonTimeout},
                 {"601", CProtocolSettings::kDefaultLogonTimeout}, {"\"20\"", CProtocolSettings::kDefaultLogonTimeout}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "none");
        std::string text = settingsText("59", false);
        // The 11 characters replaced are exactly the port entry, which is written back with the
        // new key behind it, so logonTimeout lands inside the lobby object.
        if (c.value) text.replace(text.find("\"port\":7000"), 11, std::string("\"port\":7000,\"logonTimeout\":") + c.value);
        CProtocolSettings s;
        ASSERT_TRUE(s.LoadFromText(text));
        EXPECT_FLOAT_EQ(s.GetLogonTimeout(), c.seconds);
        EXPECT_EQ(s.GetLobbyPort(), 7000);
    }
    CProtocolSettings s;
    EXPECT_TRUE(s.SetLogonTimeout(2));
    EXPECT_FALSE(s.SetLogonTimeout(0));
    EXPECT_FLOAT_EQ(s.GetLogonTimeout(), 2);
}

TEST(CProtocolSettings, webBaseAddressIsHttpsOrLoopbackHttp) {
    struct Case {
        const char* url;
        bool taken;
        const char* stored;
    };
    const Case cases[] = {
        {"https://web.example.test/api/", true, "https://web.example.test/api/"},
        {"https://web.example.test", true, "https://web.example.test/"},
        {"http://127.0.0.1:8080", true, "http://127.0.0.1:8080/"},
        {"http://localhost/", true, "http://localhost/"},
        {"http://[::1]:9/", true, "http://[::1]:9/"},
        {"http://web.example.test/", false, nullptr},
        {"http://127.0.0.1.example.test/", false, nullptr},
        {"http://localhost@example.test/", false, nullptr},
        {"https://", false, nullptr},
        {"ftp://127.0.0.1/", false, nullptr},
        {"", false, nullptr},
    };
    for (const Case& c : cases) {
        CProtocolSettings s;
        const std::string before = s.GetWebBaseUrl();
        EXPECT_EQ(s.SetWebBaseUrl(c.url), c.taken) << c.url;
        EXPECT_EQ(s.GetWebBaseUrl(), c.taken ? std::string(c.stored) : before) << c.url;
    }

    CProtocolSettings s;
    std::string text = settingsText("59", false);
    ASSERT_TRUE(s.LoadFromText(text.substr(0, text.size() - 1) + ",\"web\":{\"baseUrl\":\"https://w.test\"}}"));
    EXPECT_EQ(s.GetWebBaseUrl(), "https://w.test/");
    // A refused address does not fail the load; the one from the load before stays.
    ASSERT_TRUE(s.LoadFromText(text.substr(0, text.size() - 1) + ",\"web\":{\"baseUrl\":\"http://w.test/\"}}"));
    EXPECT_EQ(s.GetWebBaseUrl(), "https://w.test/");
}

TEST(CProtocolSettings, weChatKeysOfTheShareKitComeFromTheSetting) {
    CProtocolSettings s;
    std::string text = settingsText("59", false);
    ASSERT_TRUE(s.LoadFromText(text));
    EXPECT_EQ(s.GetWeChatAppID(), "");
    EXPECT_EQ(s.GetWeChatSecret(), "");
    ASSERT_TRUE(s.LoadFromText(text.substr(0, text.size() - 1) +
                               ",\"share\":{\"wechatAppId\":\"wx0011223344556677\",\"wechatSecret\":\"5ec\"}}"));
    EXPECT_EQ(s.GetWeChatAppID(), "wx0011223344556677");
    EXPECT_EQ(s.GetWeChatSecret(), "5ec");
    // A setting without them keeps the ones read before.
    ASSERT_TRUE(s.LoadFromText(text));
    EXPECT_EQ(s.GetWeChatAppID(), "wx0011223344556677");
}

TEST(CProtocolSettings, refusesDamagedSettings) {
    const std::string bad[] = {
        "", "[]", "{\"lobby\":{}}", settingsText("256", false), settingsText("-1", false),
        settingsText("1", true), "{\"step\":1}",
    };
    for (const auto& text : bad) {
        CProtocolSettings s;
        EXPECT_FALSE(s.LoadFromText(text)) << text.substr(0, 60);
        // The object is new for each text, so a null here means a refused load left no partly read
        // constants behind.
        EXPECT_EQ(s.GetScrambler(), nullptr);
    }
    CProtocolSettings s;
    EXPECT_FALSE(s.LoadFromFile("/nonexistent/protocol.json"));
}

} // namespace
