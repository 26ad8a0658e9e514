// ge::log and ge::formatString limits.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "base/Log.h"
#include "engine/base/StdoutCapture.h"

namespace {

using getest::captureStdout;


TEST(FormatString, formatsAndCutsLongOutputToExactlyTheLimit) {
    EXPECT_EQ(ge::formatString("%s=%d", "x", 42), "x=42");
    EXPECT_EQ(ge::formatString("%s", ""), "");
    struct Case {
        size_t length;
        size_t expected;
    } cases[] = {{102398, 102398}, {102399, 102399}, {102400, 102399}, {300000, 102399}};
    for (const Case& c : cases) {
        std::string input(c.length, 'a');
        input.back() = 'z';
        std::string out = ge::formatString("%s", input.c_str());
        EXPECT_EQ(out.size(), c.expected) << c.length;
        EXPECT_EQ(out, input.substr(0, c.expected)) << c.length;
    }
}

TEST(Log, writesTheLineWithANewlineAndCutsAtTheLimit) {
    EXPECT_EQ(captureStdout([] { ge::log("frame %d of %s", 3, "plaza"); }), "frame 3 of plaza\n");
    struct Case {
        size_t length;
        size_t expected;
    } cases[] = {{16379, 16379}, {16380, 16380}, {16381, 16380}, {50000, 16380}};
    for (const Case& c : cases) {
        std::string input(c.length, 'b');
        std::string out = captureStdout([&] { ge::log("%s", input.c_str()); });
        EXPECT_EQ(out, std::string(c.expected, 'b') + "\n") << c.length;
    }
}

} // namespace
