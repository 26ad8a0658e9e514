// The attribute component: values set at run time over a JSON document read from a file.
#include <gtest/gtest.h>

#include "base/AutoreleasePool.h"
#include "engine/platform/FileTestSupport.h"
#include "studio/ComAttribute.h"
#include "ComponentSourceFixture.h"

// Checks a component that answers typed lookups from two layers: values set at run time, and below
// them a JSON document parsed from a file. A getter tries the set value first, then the document,
// and at last the default passed by the caller. The helper writes the JSON to a temporary file and
// parses it, keeping the component usable even when parsing fails. The last test reaches the same
// parsing through scene records, in JSON and binary form.
class ComAttributeTest : public ::testing::Test {
protected:
    // Drops the pooled references here, so a component returned by `create` stays valid until its
    // test has ended.
    void TearDown() override { ge::PoolManager::getInstance()->getCurrentPool()->clear(); }

    // Returns the component whether or not the parse worked and leaves the result in `parsed`,
    // because tests also look at what a failed parse leaves behind. Each call overwrites the same
    // file and the same flag.
    studio::ComAttribute* withDocument(const std::string& json) {
        studio::ComAttribute* com = studio::ComAttribute::create();
        std::string path = dir / "values.json";
        ge_test::writeFile(path, json);
        parsed = com->parse(path);
        return com;
    }

    ge_test::TempDir dir;
    bool parsed = false;
};


TEST_F(ComAttributeTest, setValuesHideTheDocumentAndConvertLikeValues) {
    studio::ComAttribute* com = withDocument(R"({"hp": 10, "speed": 1.5, "alive": true, "one": 1, "name": "orc",
                                                 "nothing": null})");
    ASSERT_TRUE(parsed);
    EXPECT_EQ("GEComAttribute", com->getName());
    EXPECT_EQ(10, com->getInt("hp", -1));
    EXPECT_FLOAT_EQ(1.5f, com->getFloat("speed", -1));
    EXPECT_TRUE(com->getBool("alive", false));
    EXPECT_FALSE(com->getBool("one", true)) << "only JSON true is true";
    EXPECT_EQ("orc", com->getString("name", "x"));
    EXPECT_EQ(0, com->getInt("nothing", -1)) << "a document member that is null reads the getter's own default";
    EXPECT_EQ("x", com->getString("nothing", "x"));
    EXPECT_EQ(-1, com->getInt("absent", -1));
    EXPECT_EQ("dflt", com->getString("absent", "dflt"));

    // "hp" and "name" exist in the document and "fresh" does not, so this covers both hiding a
    // member and adding one. The new type counts as well: "hp" was the integer 10 and now holds a
    // float, which `getInt` cuts to 2 instead of rounding to 3.
    com->setFloat("hp", 2.7f);
    com->setString("name", "goblin");
    com->setInt("fresh", 3);
    com->setBool("one", true);
    EXPECT_EQ(2, com->getInt("hp", -1)) << "the value's conversion of 2.7";
    EXPECT_EQ("goblin", com->getString("name", ""));
    EXPECT_EQ(3, com->getInt("fresh", -1));
    EXPECT_TRUE(com->getBool("one", false));
    EXPECT_FLOAT_EQ(3.0f, com->getFloat("fresh", -1));
}

TEST_F(ComAttributeTest, aFileThatIsNoJsonLeavesOnlyTheSetValues) {
    // 200,000 nested arrays (400 KB) once overflowed the stack of a recursive parse.
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    // The inputs are plain text, an empty file, an unclosed array and the deep nesting. The
    // failure message shows just the first 20 characters, as the last input is 400,000 long.
    for (const std::string& text : {std::string("not json {"), std::string(), std::string("[1, 2"), deep}) {
        studio::ComAttribute* com = withDocument(text);
        EXPECT_FALSE(parsed) << text.substr(0, 20);
        com->setInt("hp", 4);
        EXPECT_EQ(4, com->getInt("hp", -1));
        EXPECT_EQ(-1, com->getInt("other", -1));
    }
    studio::ComAttribute* com = studio::ComAttribute::create();
    EXPECT_FALSE(com->parse(dir / "missing.json"));
    // A document that is no object has no members.
    studio::ComAttribute* list = withDocument("[1, 2]");
    // Valid JSON, so the parse succeeds, but "0" is looked up as a member name and not as an array
    // index.
    EXPECT_TRUE(parsed);
    EXPECT_EQ(-1, list->getInt("0", -1));
}

TEST_F(ComAttributeTest, sceneRecordsParseTheFileTheyName) {
    const std::string path = dir / "values.json";
    ge_test::writeFile(path, R"({"hp": 12})");
    ge_test::writeFile(dir / "bad.json", "{");
    struct Case {
        std::string json;
        bool ok;
        std::string name;
    };
    // A record without a name takes its class name. The failing ones lack the resource type, point
    // to a broken document, or lack the class name.
    const Case cases[] = {
        {R"({"classname": "GEComAttribute", "fileData": {"path": ")" + path + R"(", "resourceType": 0}})", true,
         "GEComAttribute"},
        {R"({"classname": "GEComAttribute", "name": "stats", "fileData": {"path": ")" + path + R"(", "resourceType": 0}})",
         true, "stats"},
        {R"({"classname": "GEComAttribute", "fileData": {"path": ")" + path + R"("}})", false, ""},
        {R"({"classname": "GEComAttribute", "fileData": {"path": ")" + dir / "bad.json" + R"(", "resourceType": 0}})",
         false, ""},
        {R"({"fileData": {"path": ")" + path + R"(", "resourceType": 0}})", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        comsource::JsonRecord record(c.json);
        studio::ComAttribute* com = studio::ComAttribute::create();
        EXPECT_EQ(c.ok, com->serialize(&record.source));
        // A refused record promises neither a name nor values, so only the result is checked.
        if (!c.ok) continue;
        EXPECT_EQ(c.name, com->getName());
        EXPECT_EQ(12, com->getInt("hp", -1));
    }

    comsource::BinaryRecord binary(comsource::component("GEComAttribute", "", 3, path, "0"));
    studio::ComAttribute* com = studio::ComAttribute::create();
    ASSERT_TRUE(com->serialize(&binary.source)) << "file data at member 3 in this form";
    EXPECT_EQ("GEComAttribute", com->getName());
    EXPECT_EQ(12, com->getInt("hp", -1));
    // The same data one place further on must fail: the binary form finds members by position, not
    // by name.
    comsource::BinaryRecord audioShaped(comsource::component("GEComAttribute", "", 4, path, "0"));
    EXPECT_FALSE(studio::ComAttribute::create()->serialize(&audioShaped.source)) << "member 3 holds no path";
}
