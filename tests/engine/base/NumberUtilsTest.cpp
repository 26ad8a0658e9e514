// The engine's decimal parser, next power of two, wall clock and thread CPU clock.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <clocale>
#include <string>
#include <thread>

#include "base/NumberUtils.h"

namespace {

// Runs the decimal parser and the power-of-two helper over tables of inputs with exact results,
// and checks the two clocks by comparison with the standard ones. The parser is also run under a
// locale with a decimal comma, which the test has to restore because the locale belongs to the
// whole process. The clock tests use tolerances and bounded loops, since their readings differ
// from run to run.
struct AtofCase {
    const char* name;
    std::string text;
    double expected;
};

TEST(NumberUtils, atofParsesDecimalTextCuttingSevenDigitsAfterThePoint) {
    // Digits past the seventh decimal are dropped, not rounded: -0.123456789 gives -0.1234567. In
    // 1.12345678e3 the cut also takes the exponent, so the result stays near 1. With 250 zeros
    // before the point, 255 characters leave room for the point and four digits, 0.1234; of the
    // 300 digits, a 1 and 254 zeros remain, 1e254.
    const AtofCase cases[] = {
        {"pi cut to 7 decimals", "3.14159265358979", 3.1415926},
        {"integer", "12", 12.0},
        {"leading blanks skipped", "  2.5", 2.5},
        {"trailing text ignored", "4.25abc", 4.25},
        {"negative", "-0.123456789", -0.1234567},
        {"exactly 7 decimals kept", "1.1234567", 1.1234567},
        {"exponent after cut point is lost", "1.12345678e3", 1.1234567},
        {"exponent without point", "1e3", 1000.0},
        {"not a number", "abc", 0.0},
        {"empty", "", 0.0},
        // The point sits too far in for a cut: the 255-character copy limit alone applies.
        {"point near the copy limit", std::string(250, '0') + ".123456789", 0.1234},
        {"300 digits: first 255 converted", "1" + std::string(299, '0'), 1e254},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(ge::utils::atof(c.text.c_str()), c.expected) << c.name;
    }
}

TEST(NumberUtils, atofOfNullIsZero) {
    EXPECT_EQ(ge::utils::atof(nullptr), 0.0);
}

TEST(NumberUtils, atofIgnoresTheProcessLocale) {
    const char* old = setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale call may overwrite the string that the returned pointer
    // refers to.
    std::string saved = old ? old : "C";
    const char* commaLocales[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"};
    bool switched = false;
    for (const char* name : commaLocales) {
        if (setlocale(LC_NUMERIC, name)) {
            switched = true;
            break;
        }
    }
    if (!switched) GTEST_SKIP() << "no locale with a decimal comma installed";
    // Converted while the comma locale is active; the old one is restored before the comparison,
    // so later tests do not inherit it.
    double value = ge::utils::atof("1.5");
    setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_DOUBLE_EQ(value, 1.5);
}

TEST(NumberUtils, nextPOTIsSmallestPowerOfTwoNotBelow) {
    // Zero and negative inputs give 0. The largest input, 1 << 30, is also the largest power of
    // two an int32_t can hold.
    const struct {
        int32_t x;
        int32_t expected;
    } cases[] = {
        {0, 0}, {1, 1}, {2, 2}, {3, 4}, {5, 8}, {64, 64}, {65, 128}, {1025, 2048},
        {(1 << 30) - 1, 1 << 30}, {1 << 30, 1 << 30}, {-5, 0}, {INT_MIN, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ge::utils::nextPOT(c.x), c.expected) << "x = " << c.x;
    }
}

TEST(NumberUtils, gettimeIsWallClockSeconds) {
    const double before = std::chrono::duration<double>(
        std::chrono::system_clock::now().time_since_epoch()).count();
    const double t = ge::utils::gettime();
    const double after = std::chrono::duration<double>(
        std::chrono::system_clock::now().time_since_epoch()).count();
    EXPECT_GE(t, before - 0.001);
    EXPECT_LE(t, after + 0.001);
    // Microseconds are kept, not just whole seconds.
    bool sawFraction = false;
    // A single reading could fall on a whole second by chance, so up to 1000 are tried and the
    // first with a fraction ends the loop.
    for (int i = 0; i < 1000 && !sawFraction; ++i) {
        const double v = ge::utils::gettime();
        sawFraction = v != static_cast<double>(static_cast<long long>(v));
    }
    EXPECT_TRUE(sawFraction);
}

// The thread's own CPU clock: work moves it, sleeping does not.
TEST(NumberUtils, threadCpuTimeCountsWorkNotSleep) {
    const double start = ge::utils::threadCpuTime();
    // Ends the loop below after five seconds of real time even if the CPU clock never advances.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    volatile unsigned spin = 0;
    while (ge::utils::threadCpuTime() - start < 0.005 && std::chrono::steady_clock::now() < deadline) ++spin;
    const double worked = ge::utils::threadCpuTime();
    EXPECT_GE(worked - start, 0.005);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // A clock that counted the sleep would have moved by at least 0.1 seconds, twice what is
    // allowed here.
    EXPECT_LT(ge::utils::threadCpuTime() - worked, 0.05);
}

} // namespace
