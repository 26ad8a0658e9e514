// Size limits from settings: the default, a whole positive number from the environment, a
// malformed one logged and ignored, and set with 0 restoring the default.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "base/SizeLimit.h"
#include "engine/base/StdoutCapture.h"

namespace {

// Puts one text at a time into an environment variable, builds a fresh limit with default 500
// while standard error is captured, and compares both the value and whether a warning was printed.
// The fixture unsets the variable after each test, so a text left by one cannot change the default
// that another relies on.
constexpr const char* kSetting = "GE_TEST_SIZE_LIMIT";

class SizeLimitTest : public ::testing::Test {
protected:
    void TearDown() override { unsetenv(kSetting); }
};

TEST_F(SizeLimitTest, readsItsSettingOnceAndKeepsTheDefaultForAMalformedOne) {
    // Leading space is skipped (" 7" gives 7), but a minus sign, trailing letters and a plain 0
    // count as malformed. An empty text acts like an unset one and is not logged.
    const struct Case {
        const char* text;  // null: not set
        size_t expected;
        bool logged;
    } cases[] = {
        {nullptr, 500, false}, {"", 500, false},    {"1234", 1234, false}, {"0", 500, true},
        {"-3", 500, true},     {" -3", 500, true},  {"12kb", 500, true}, {" 7", 7, false},
    };
    for (const Case& c : cases) {
        if (c.text) setenv(kSetting, c.text, 1);
        else unsetenv(kSetting);
        size_t got = 0;
        // The limit is built and read inside the capture, so the warning is caught whichever of
        // the two steps prints it.
        const std::string out = getest::captureStderr([&] {
            ge::SizeLimit limit(kSetting, 500);
            got = limit.get();
        });
        EXPECT_EQ(got, c.expected) << (c.text ? c.text : "(unset)");
        EXPECT_EQ(out.find("warning: ignoring malformed GE_TEST_SIZE_LIMIT") != std::string::npos, c.logged)
            << (c.text ? c.text : "(unset)") << ": " << out;
    }
}

TEST_F(SizeLimitTest, setReplacesTheLimitAndZeroRestoresTheDefault) {
    ge::SizeLimit limit(kSetting, 500);
    EXPECT_STREQ(limit.getSetting(), kSetting);
    limit.set(20);
    EXPECT_EQ(limit.get(), 20u);
    limit.set(0);
    EXPECT_EQ(limit.get(), 500u);
    EXPECT_EQ(limit.getDefault(), 500u);
}

} // namespace
