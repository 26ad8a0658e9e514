// ge::log and ge::formatString limits.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "base/Log.h"
#include "engine/base/StdoutCapture.h"

namespace {

using getest::captureStderr;
using getest::captureStdout;


// Feeds the format and log calls inputs just below, at and above their length limits and compares
// the result with the exact text expected. What is logged is read back by running the calls inside
// captureStdout or captureStderr, so the tests also see which stream a line takes. The level tests
// change the process-wide log level and therefore hold a LogLevelGuard, which puts the old level
// back even when a test ends early.
TEST(FormatString, formatsAndCutsLongOutputToExactlyTheLimit) {
    EXPECT_EQ(ge::formatString("%s=%d", "x", 42), "x=42");
    EXPECT_EQ(ge::formatString("%s", ""), "");
    struct Case {
        size_t length;
        size_t expected;
    } cases[] = {{255, 255},       {256, 256},       {257, 257},       {102398, 102398},
                 {102399, 102399}, {102400, 102399}, {300000, 102399}};
    for (const Case& c : cases) {
        std::string input(c.length, 'a');
        // The odd last letter shows whether the end of the text was kept: an input of 102399
        // characters still ends in z, while one of 102400 comes out as 102399 letters a.
        input.back() = 'z';
        std::string out = ge::formatString("%s", input.c_str());
        EXPECT_EQ(out.size(), c.expected) << c.length;
        EXPECT_EQ(out, input.substr(0, c.expected)) << c.length;
        // A terminator inside the text ends it, short or long.
        EXPECT_EQ(ge::formatString("%s%c%s", input.c_str(), 0, "tail"), input.substr(0, c.expected)) << c.length;
    }
}

TEST(Log, writesTheLineWithANewlineAndCutsAtTheLimit) {
    EXPECT_EQ(captureStdout([] { ge::log("frame %d of %s", 3, "plaza"); }), "frame 3 of plaza\n");
    struct Case {
        size_t length;
        size_t expected;
    } cases[] = {{16379, 16379}, {16380, 16380}, {16381, 16380}, {50000, 16380}};
    // The limit counts the text without its newline: an input of 16381 gives 16380 letters and
    // then the newline, 16381 characters in all.
    for (const Case& c : cases) {
        std::string input(c.length, 'b');
        std::string out = captureStdout([&] { ge::log("%s", input.c_str()); });
        EXPECT_EQ(out, std::string(c.expected, 'b') + "\n") << c.length;
    }
}

// Restores the level a test changes.
struct LogLevelGuard {
    // Read when the guard is constructed, so the guard has to exist before the test's first
    // setLogLevel.
    ge::LogLevel saved = ge::getLogLevel();
    ~LogLevelGuard() { ge::setLogLevel(saved); }
};

TEST(LogLevel, errorsAndWarningsGoToStandardErrorAndEveryLineAboveTheLevelIsDropped) {
    LogLevelGuard guard;
    struct Case {
        ge::LogLevel set;
        const char* err;
        const char* out;
    } cases[] = {
        {ge::LogLevel::Error, "error: e 1\n", ""},
        {ge::LogLevel::Warning, "error: e 1\nwarning: w 2\n", ""},
        {ge::LogLevel::Info, "error: e 1\nwarning: w 2\n", "i 3\nl 5\n"},
        {ge::LogLevel::Debug, "error: e 1\nwarning: w 2\n", "i 3\nd 4\nl 5\n"},
    };
    for (const Case& c : cases) {
        ge::setLogLevel(c.set);
        std::string out;
        const std::string err = captureStderr([&] {
            // The two captures are nested so that a single run of the five calls fills both
            // strings and they can be compared for the same level.
            out = captureStdout([] {
                ge::logError("e %d", 1);
                ge::logWarning("w %d", 2);
                ge::logInfo("i %d", 3);
                ge::logDebug("d %d", 4);
                ge::log("l %d", 5);  // the plain log is an info line
            });
        });
        EXPECT_EQ(err, c.err) << ge::logLevelName(c.set);
        EXPECT_EQ(out, c.out) << ge::logLevelName(c.set);
    }
}

TEST(LogLevel, aLongErrorIsCutToTheLineLimitWithItsPrefix) {
    LogLevelGuard guard;
    ge::setLogLevel(ge::LogLevel::Info);
    std::string input(50000, 'c');
    std::string err = captureStderr([&] { ge::logAt(ge::LogLevel::Error, "%s", input.c_str()); });
    // The prefix counts towards the limit: its 7 characters leave room for 16373 of the 50000
    // letters.
    EXPECT_EQ(err, "error: " + std::string(16380 - 7, 'c') + "\n");
}

TEST(LogLevel, parsesTheFourNamesAndNothingElse) {
    for (ge::LogLevel l : {ge::LogLevel::Error, ge::LogLevel::Warning, ge::LogLevel::Info, ge::LogLevel::Debug}) {
        // Starts from a level other than the expected one, so a parse that returns true without
        // storing anything is noticed.
        ge::LogLevel parsed = l == ge::LogLevel::Info ? ge::LogLevel::Error : ge::LogLevel::Info;
        EXPECT_TRUE(ge::parseLogLevel(ge::logLevelName(l), &parsed));
        EXPECT_EQ(parsed, l);
    }
    ge::LogLevel untouched = ge::LogLevel::Warning;
    for (const char* bad : {"", "Error", "verbose", "info "}) {
        EXPECT_FALSE(ge::parseLogLevel(bad, &untouched)) << bad;
        EXPECT_EQ(untouched, ge::LogLevel::Warning);
    }
}

} // namespace
