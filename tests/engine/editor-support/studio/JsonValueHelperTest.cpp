// The typed JSON getters: the caller's default for null, absent members and null objects, and
// indexes checked against the array.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include "studio/JsonValueHelper.h"

using studio::JsonValueHelper;

namespace {

// The document is moved out to the caller and owns all its values, so references and strings taken
// from it last as long as it does. EXPECT is used because ASSERT needs a function that returns
// void.
rapidjson::Document parse(const char* text) {
    rapidjson::Document doc;
    doc.Parse(text);
    EXPECT_FALSE(doc.HasParseError()) << text;
    return doc;
}

} // namespace

// The default passed is true, which tells the two outcomes apart: 1 and "yes" give false, so they
// are read as not true, while an absent or null member gives the default.
TEST(JsonValueHelper, boolIsTrueOnlyForJsonTrueAndDefaultsWhenAbsentOrNull) {
    struct Case {
        const char* json;
        bool expected;
    };
    const Case cases[] = {
        {R"({"visible": true})", true},   {R"({"visible": false})", false}, {R"({"visible": 1})", false},
        {R"({"visible": "yes"})", false}, {R"({})", true},                  {R"({"visible": null})", true},
    };
    JsonValueHelper* helper = JsonValueHelper::getInstance();
    for (const Case& c : cases) {
        rapidjson::Document doc = parse(c.json);
        EXPECT_EQ(c.expected, helper->getBoolValue(doc, "visible", true)) << c.json;
    }
}

TEST(JsonValueHelper, numbersAndStringsFallBackToTheDefault) {
    JsonValueHelper* helper = JsonValueHelper::getInstance();
    // Covers a whole number, a fraction, a string, a null, digits held in a string, and 1e20,
    // which is far beyond an int's 2147483647.
    rapidjson::Document doc = parse(R"({"tag": 7, "half": 2.5, "name": "n", "none": null, "text": "12",
                                        "huge": 1e20})");
    EXPECT_EQ(7, helper->getIntValue(doc, "tag", 0));
    EXPECT_EQ(2, helper->getIntValue(doc, "half", 0)) << "cut toward zero";
    EXPECT_FLOAT_EQ(7.0f, helper->getFloatValue(doc, "tag", 1.0f)) << "integers read as floats";
    EXPECT_FLOAT_EQ(2.5f, helper->getFloatValue(doc, "half", 1.0f));
    EXPECT_STREQ("n", helper->getStringValue(doc, "name"));
    // Absent and null must act alike. Two different defaults are tried for the int, so a fixed 0
    // or -1 cannot pass for the caller's value.
    for (const char* key : {"absent", "none"}) {
        EXPECT_EQ(0, helper->getIntValue(doc, key, 0)) << key;
        EXPECT_EQ(-1, helper->getIntValue(doc, key, -1)) << key;
        EXPECT_FLOAT_EQ(0.5f, helper->getFloatValue(doc, key, 0.5f)) << key;
        EXPECT_EQ(nullptr, helper->getStringValue(doc, key)) << key;
        EXPECT_STREQ("d", helper->getStringValue(doc, key, "d")) << key;
    }
    // Another kind than the format gives the key, or a number no int holds: the default.
    EXPECT_EQ(-1, helper->getIntValue(doc, "text", -1));
    EXPECT_EQ(-1, helper->getIntValue(doc, "huge", -1));
    EXPECT_EQ(nullptr, helper->getStringValue(doc, "tag"));

    // A default-built rapidjson value is null, and asking it for a member would assert, so the
    // helper has to check the kind first.
    rapidjson::Value nullObject;
    EXPECT_EQ(0, helper->getIntValue(nullObject, "tag", 0));
    EXPECT_FALSE(helper->hasMember(nullObject, "tag"));
    EXPECT_TRUE(helper->hasMember(doc, "none")) << "a member holding null is present";
    EXPECT_FALSE(helper->hasMember(doc, "absent"));
}

TEST(JsonValueHelper, indexesAreCheckedAgainstTheArray) {
    JsonValueHelper* helper = JsonValueHelper::getInstance();
    rapidjson::Document doc = parse(R"({"list": [1.5, "two", null], "obj": {"a": 1}})");
    // A reference into the document, not a copy, so doc must outlive it.
    const rapidjson::Value& list = helper->getSubValue(doc, "list");
    struct Case {
        const rapidjson::Value* value;
        int index;
        bool expected;
    };
    // With three elements 0 to 2 are valid: 3 is the first past the end and -1 must not wrap to a
    // large index. An object has no indexes, even with one member.
    const Case cases[] = {
        {&list, 0, true}, {&list, 2, true}, {&list, 3, false}, {&list, -1, false},
        {&helper->getSubValue(doc, "obj"), 0, false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, helper->hasIndex(*c.value, c.index)) << c.index;

    EXPECT_EQ(3, helper->getArrayCount(doc, "list", 0));
    // An object is not counted by its members: the answer is the default -1, not 1.
    EXPECT_EQ(-1, helper->getArrayCount(doc, "obj", -1));
    EXPECT_FLOAT_EQ(1.5f, helper->getFloatValueAt(doc, "list", 0, 0.0f));
    EXPECT_STREQ("two", helper->getStringValueAt(doc, "list", 1, nullptr));
    // The index is valid but the element is null, which gives the default just as index 7 does
    // below.
    EXPECT_FLOAT_EQ(9.0f, helper->getFloatValueAt(doc, "list", 2, 9.0f)) << "null element";
    // Reading past the count answers null, not memory past the array.
    EXPECT_TRUE(helper->getSubValueAt(doc, "list", 3).IsNull());
    EXPECT_TRUE(helper->getArrayElement(list, -1).IsNull());
    EXPECT_FLOAT_EQ(9.0f, helper->getFloatValueAt(doc, "list", 7, 9.0f));
}
