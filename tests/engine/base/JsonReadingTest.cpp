// JSON read without recursion: any nesting parses without touching the stack, and documents past
// the depth bound are refused as a whole.
#include <gtest/gtest.h>

#include <string>

#include "base/JsonReading.h"

namespace {

// Two levels give "[[]]": all brackets open first, then all close.
std::string nestedArrays(size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); }

TEST(JsonReadingTest, nestingIsBoundedAndRefusalLeavesANullDocument) {
    // Leaves count as a level of their own. In {"a": {"b": {"c": 1}}} the three objects take
    // levels one to three and the number is the fourth, so a limit of 4 accepts the text and 3
    // refuses it.
    const struct Case {
        const char* what;
        std::string text;
        size_t limit;
        bool ok;
    } cases[] = {
        {"an object", R"({"a": [1, {"b": 2}]})", ge::kMaxJsonDepth, true},
        {"at the bound", nestedArrays(ge::kMaxJsonDepth), ge::kMaxJsonDepth, true},
        {"one past it", nestedArrays(ge::kMaxJsonDepth + 1), ge::kMaxJsonDepth, false},
        {"a leaf at the bound", R"({"a": {"b": {"c": 1}}})", 4, true},
        {"a leaf past it", R"({"a": {"b": {"c": 1}}})", 3, false},
        {"200,000 levels", nestedArrays(200000), ge::kMaxJsonDepth, false},
        {"200,000 levels unclosed", std::string(200000, '['), ge::kMaxJsonDepth, false},
        {"a syntax error", "{\"a\": }", ge::kMaxJsonDepth, false},
        {"nothing", "", ge::kMaxJsonDepth, false},
    };
    for (const Case& c : cases) {
        rapidjson::Document document;
        EXPECT_EQ(c.ok, ge::parseJsonDocument(document, c.text, c.limit)) << c.what;
        if (!c.ok) {
            // A refused document is null and carries no parse error, whether depth or syntax was
            // the cause. Callers must therefore go by the return value; HasParseError() will not
            // tell them that the reading failed.
            EXPECT_TRUE(document.IsNull()) << c.what;
            EXPECT_FALSE(document.HasParseError()) << c.what;
        }
    }
}

} // namespace
