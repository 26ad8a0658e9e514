// ge::formatString: printf into a string, cut at 102,399 bytes.
#include <gtest/gtest.h>

#include <string>

#include "base/Log.h"

namespace {

TEST(FormatString, formatsAndCutsLongResults) {
    EXPECT_EQ(ge::formatString("%s-%d-%.2f", "a", 42, 1.5), "a-42-1.50");
    EXPECT_EQ(ge::formatString("%s", ""), "");
    std::string big(200000, 'x');
    // With a limit of 102,399 bytes, index 102398 is the last one kept, so the cut text must end
    // in this mark.
    big[102398] = 'y';
    std::string cut = ge::formatString("%s", big.c_str());
    EXPECT_EQ(cut.size(), 102399u);
    EXPECT_EQ(cut.back(), 'y');
    // A text of exactly the limit passes whole.
    std::string exact(102399, 'z');
    EXPECT_EQ(ge::formatString("%s", exact.c_str()), exact);
}

} // namespace
