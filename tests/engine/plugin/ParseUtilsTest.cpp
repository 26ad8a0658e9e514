// ParseUtils: JSON text to values and back, and the error line of a failed write.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "plugin/platform/ParseUtils.h"

namespace {

using ge::plugin::ParseUtils;

// The value's type follows the outermost JSON element. Bare strings, numbers and booleans are
// accepted as whole texts too, and 12 and 1.5 become different number types.
TEST(ParseUtils, parsesObjectsListsAndFragments) {
    struct Case {
        const char* text;
        ge::Value::Type type;
    };
    const Case cases[] = {
        {R"({"a": "1", "n": 2})", ge::Value::Type::MAP},
        {R"([1, "x", true])", ge::Value::Type::VECTOR},
        {R"("plain")", ge::Value::Type::STRING},
        {"12", ge::Value::Type::INT},
        {"1.5", ge::Value::Type::DOUBLE},
        {"true", ge::Value::Type::BOOL},
    };
    for (const Case& c : cases) {
        auto v = ParseUtils::NSStringToArrayOrNSDictionary(c.text);
        ASSERT_TRUE(v.has_value()) << c.text;
        EXPECT_EQ(v->getType(), c.type) << c.text;
    }
    auto object = ParseUtils::NSStringToArrayOrNSDictionary(R"({"a": "1", "list": [{"k": 3}]})");
    ASSERT_TRUE(object);
    EXPECT_EQ(object->asValueMap().at("a").asString(), "1");
    EXPECT_EQ(object->asValueMap().at("list").asValueVector().at(0).asValueMap().at("k").asInt(), 3);
}

// Covers empty and cut-off text, a missing value, a trailing comma, a bare word, and a complete
// object followed by more text. Each gives an empty optional, so callers must test the result
// before using it.
TEST(ParseUtils, badTextGivesNothing) {
    for (const char* text : {"", "{", "{\"a\":}", "[1,]", "nope", "{\"a\": 1} trailing"}) {
        EXPECT_FALSE(ParseUtils::NSStringToArrayOrNSDictionary(text).has_value()) << text;
    }
}

TEST(ParseUtils, writesCompactJsonThatReadsBack) {
    ge::ValueMap map;
    map["productId"] = ge::Value("p1");
    map["price"] = ge::Value("6.00");
    map["list"] = ge::Value(ge::ValueVector{ge::Value(1), ge::Value(true)});
    auto text = ParseUtils::NSDictionaryToNSString(ge::Value(map));
    ASSERT_TRUE(text);
    // None of the keys or values contains a space, so one found here could only come from the
    // writer's formatting.
    EXPECT_EQ(text->find(' '), std::string::npos);
    auto back = ParseUtils::NSStringToArrayOrNSDictionary(*text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->asValueMap().at("productId").asString(), "p1");
    EXPECT_EQ(back->asValueMap().at("list").asValueVector().size(), 2u);

    // The value comes first and the key second; the result is an object with that single pair.
    auto one = ParseUtils::MakeJsonStringWithObject(ge::Value("v"), "k");
    ASSERT_TRUE(one);
    EXPECT_EQ(*one, R"({"k":"v"})");
}

TEST(ParseUtils, writeErrorsAreLoggedAndGiveNothing) {
    ge::ValueMapIntKey intKeys;
    intKeys[1] = ge::Value("x");
    // None of these has a JSON form: not a number, infinity nested in a list, bytes that are not
    // valid UTF-8, and a map with integer keys.
    const ge::Value cases[] = {
        ge::Value(std::nan("")),
        ge::Value(ge::ValueVector{ge::Value(INFINITY)}),
        ge::Value(std::string("\xff\xfe bad")),
        ge::Value(intKeys),
    };
    for (const ge::Value& v : cases) {
        ::testing::internal::CaptureStderr();
        auto text = ParseUtils::NSDictionaryToNSString(v);
        const std::string out = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(text.has_value());
        // rfind with start position 0 can match only at the very beginning, so this is a prefix
        // test.
        EXPECT_EQ(out.rfind("warning: Got an error: ", 0), 0u) << out;  // a warning, without the framework prefix
    }
}

} // namespace
