// The reply parser: all-or-nothing reading of declared keys, number kinds, syntax errors that keep
// the previous parse, list replies and the member readers.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <string>

#include "client/web/ReplyRecords.h"
#include "client/web/tagParser.h"

namespace {

// A record with one key of each type code, so every reader path is reached through a parse.
class ParserProbeRecord : public tagParser {
public:
    // The order of the AddKey calls fixes the positions 0 to 4 that the getters below and
    // GetStoredValue use, so a key put in between shifts those after it.
    ParserProbeRecord() {
        AddKey("flag", kJsonTypeBool);
        AddKey("object", kJsonTypeObject);
        AddKey("array", kJsonTypeArray);
        AddKey("text", kJsonTypeString);
        AddKey("number", kJsonTypeNumber);
    }
    // Number and Number64 read the same stored value, which lets one parse show both the narrowed
    // and the wide result.
    int32_t Number() const { return GetIntAt(4); }
    int64_t Number64() const { return GetInt64At(4); }
    std::string Text() const { return GetStringAt(3); }
};

class UnknownTypeRecord : public tagParser {
public:
    // The parse is expected to fail on this type code although the key is present in the text.
    UnknownTypeRecord() { AddKey("a", 7); }
};

TEST(tagParserTest, errorKeysAloneParseOnlyIntoTheBaseReply) {
    const char* text = R"({"errorcode":0,"errordesc":""})";
    tagHttpResponse base;
    EXPECT_TRUE(base.Parse(text));
    EXPECT_EQ(base.GetErrorCode(), 0);
    EXPECT_EQ(base.GetErrorDesc(), "");

    // The same text lacks keys this reply declares in addition to the two error keys, so Parse
    // returns false.
    tagAppOptionsResponse options;
    EXPECT_FALSE(options.Parse(text));
    // The keys before the missing "hv" stay stored; "hv" and what follows are not.
    EXPECT_NE(options.GetStoredValue(0), nullptr);
    EXPECT_NE(options.GetStoredValue(1), nullptr);
    EXPECT_EQ(options.GetStoredValue(2), nullptr);
}

// A code is read whole: one whose low 32 bits are 0 is still no success.
TEST(tagParserTest, anErrorcodePastThirtyTwoBitsIsNoSuccess) {
    // 4294967296 is 2 to the power 32, so plain truncation would turn it into 0 and look like
    // success. Codes outside the 32-bit range must read as INT32_MIN instead, while 2147483647,
    // the largest that fits, stays itself.
    const struct {
        const char* text;
        int32_t code;
    } cases[] = {
        {R"({"errorcode":4294967296,"errordesc":""})", INT32_MIN},
        {R"({"errorcode":-4294967296,"errordesc":""})", INT32_MIN},
        {R"({"errorcode":-1,"errordesc":""})", -1},
        {R"({"errorcode":2147483647,"errordesc":""})", 2147483647},
    };
    for (const auto& c : cases) {
        tagHttpResponse reply;
        ASSERT_TRUE(reply.Parse(c.text)) << c.text;
        EXPECT_EQ(reply.GetErrorCode(), c.code) << c.text;
    }
}

TEST(tagParserTest, aReplyStartingWithAByteOrderMarkReadsAsWithoutIt) {
    tagHttpResponse reply;
    // The three bytes EF BB BF before the brace are the UTF-8 byte order mark and must be skipped,
    // not reported as a syntax error.
    ASSERT_TRUE(reply.Parse("\xEF\xBB\xBF{\"errorcode\":3,\"errordesc\":\"x\"}"));
    EXPECT_EQ(reply.GetErrorCode(), 3);
    EXPECT_EQ(reply.GetErrorDesc(), "x");
}

TEST(tagParserTest, errorcodeOfAnotherKindFails) {
    // All of these are well-formed JSON, so the failure has to come from the check of the declared
    // keys. Nothing is converted: "0", true and null are not accepted as a number, nor 0 as a
    // string. The last text has no errorcode at all.
    const char* cases[] = {
        R"({"errorcode":"0","errordesc":""})",
        R"({"errorcode":true,"errordesc":""})",
        R"({"errorcode":null,"errordesc":""})",
        R"({"errorcode":{},"errordesc":""})",
        R"({"errorcode":[0],"errordesc":""})",
        R"({"errorcode":0,"errordesc":0})",
        R"({"errordesc":""})",
    };
    for (const char* text : cases) {
        tagHttpResponse reply;
        EXPECT_FALSE(reply.Parse(text)) << text;
    }
}

TEST(tagParserTest, extraKeysAndKeyOrderDoNotMatter) {
    tagHttpResponse reply;
    // Members are found by name, so undeclared ones may stand before, between or after the
    // declared ones, whatever their kind.
    ASSERT_TRUE(reply.Parse(R"({"extra":[1,2],"errordesc":"bad","more":{"x":1},"errorcode":7})"));
    EXPECT_EQ(reply.GetErrorCode(), 7);
    EXPECT_EQ(reply.GetErrorDesc(), "bad");
}

TEST(tagParserTest, numbersAreStoredInTheFirstKindThatHoldsThem) {
    struct Case {
        const char* number;
        tagJsonStoredValue::Kind kind;
        int32_t low32;
        int64_t all64;
    };
    // The kinds are tried from narrow to wide. 3000000000 is too big for Int but fits Uint, and
    // its low 32 bits read as 3000000000 - 4294967296 = -1294967296. 5000000000 would fit both
    // 64-bit kinds and is stored in the signed one. Doubles lose their fraction, so 12.75 gives
    // 12, and 1e300, which no integer holds, gives 0.
    const Case cases[] = {
        {"-5", tagJsonStoredValue::Kind::Int, -5, -5},
        {"2147483647", tagJsonStoredValue::Kind::Int, 2147483647, 2147483647},
        {"3000000000", tagJsonStoredValue::Kind::Uint, -1294967296, 3000000000LL},
        {"-3000000000", tagJsonStoredValue::Kind::Int64, 1294967296, -3000000000LL},
        {"5000000000", tagJsonStoredValue::Kind::Int64, 705032704, 5000000000LL},
        {"18446744073709551615", tagJsonStoredValue::Kind::Uint64, -1, -1},
        {"12.75", tagJsonStoredValue::Kind::Double, 12, 12},
        {"-2.5e1", tagJsonStoredValue::Kind::Double, -25, -25},
        {"1e300", tagJsonStoredValue::Kind::Double, 0, 0},
    };
    for (const Case& c : cases) {
        ParserProbeRecord record;
        // The other four keys are valid, so only the number decides the outcome.
        std::string text = std::string(R"({"flag":true,"object":{},"array":[],"text":"t","number":)") + c.number + "}";
        ASSERT_TRUE(record.Parse(text.c_str())) << c.number;
        const tagJsonStoredValue* stored = record.GetStoredValue(4);
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(static_cast<int>(stored->kind), static_cast<int>(c.kind)) << c.number;
        EXPECT_EQ(record.Number(), c.low32) << c.number;
        EXPECT_EQ(record.Number64(), c.all64) << c.number;
    }
}

TEST(tagParserTest, eachTypeCodeRequiresItsKind) {
    const char* good = R"({"flag":false,"object":{"a":1},"array":[1],"text":"t","number":1})";
    ParserProbeRecord record;
    ASSERT_TRUE(record.Parse(good));
    EXPECT_EQ(record.GetStoredValue(0)->boolValue, false);
    EXPECT_EQ(record.GetStoredValue(1)->kind, tagJsonStoredValue::Kind::ObjectMarker);
    // The pointer has to be checked before the next line reads through it.
    ASSERT_NE(record.GetStoredValue(2)->array, nullptr);
    EXPECT_EQ(record.GetStoredValue(2)->array->Size(), 1u);

    // Each text has one key of the wrong kind and four good ones, so every type code gets its own
    // failure.
    const char* wrong[] = {
        R"({"flag":0,"object":{},"array":[],"text":"t","number":1})",
        R"({"flag":true,"object":[],"array":[],"text":"t","number":1})",
        R"({"flag":true,"object":{},"array":{},"text":"t","number":1})",
        R"({"flag":true,"object":{},"array":[],"text":1,"number":1})",
        R"({"flag":true,"object":{},"array":[],"text":"t","number":"1"})",
    };
    for (const char* text : wrong) {
        // A new record for each text, so nothing stored by an earlier parse can affect the result.
        ParserProbeRecord probe;
        EXPECT_FALSE(probe.Parse(text)) << text;
    }
    UnknownTypeRecord unknown;
    EXPECT_FALSE(unknown.Parse(R"({"a":1})"));
}

TEST(tagParserTest, syntaxErrorsKeepThePreviousParse) {
    tagGoldListResponse reply;
    ASSERT_TRUE(reply.Parse(R"({"errorcode":3,"errordesc":"x","itemcount":1,"itemlist":[)"
                            R"({"giftid":"g","giftmoney":6,"gifttype":1,"moneyorder":0,"giftname":"n","amount":9,"giftpic":"p"}]})"));
    // Includes valid JSON that is no container, such as 42 and null, and a complete object
    // followed by more text or one brace too many.
    const char* bad[] = {"", "   ", "not json", "42", "\"text\"", "true", "null", R"({"errorcode":0} trailing)",
                         R"({"errorcode":0,)", "{\"errorcode\":0,\"errordesc\":\"\"}}"};
    // One reply takes all the bad texts in turn, so each of them must leave the code, the
    // description and the items of the good parse untouched.
    for (const char* text : bad) {
        EXPECT_FALSE(reply.Parse(text)) << text;
        EXPECT_EQ(reply.GetErrorCode(), 3) << text;
        EXPECT_EQ(reply.GetErrorDesc(), "x") << text;
        ASSERT_EQ(reply.GetItemCount(), 1u) << text;
        EXPECT_EQ(reply.GetItem(0)->GetAmount(), 9) << text;
    }
    EXPECT_FALSE(reply.Parse(nullptr));
    EXPECT_EQ(reply.GetErrorCode(), 3);
}

TEST(tagParserTest, arrayRootFailsOnTheFirstKey) {
    tagHttpResponse reply;
    EXPECT_FALSE(reply.Parse(R"([{"errorcode":0,"errordesc":""}])"));
    // The element inside the array does have an errorcode, but keys are looked up in the root
    // only, so nothing is stored.
    EXPECT_EQ(reply.GetStoredValue(0), nullptr);
}

TEST(tagParserTest, stringsComeBackByteForByteUpToAnEmbeddedNul) {
    // "游戏" in GB2312, never converted by the parser.
    const std::string gb2312 = "\xD3\xCE\xCF\xB7";
    // These bytes are not valid UTF-8, so the parse must not reject the string for its encoding.
    std::string text = "{\"errorcode\":0,\"errordesc\":\"" + gb2312 + "\"}";
    tagHttpResponse reply;
    ASSERT_TRUE(reply.Parse(text.c_str()));
    EXPECT_EQ(reply.GetErrorDesc(), gb2312);

    ASSERT_TRUE(reply.Parse(R"({"errorcode":0,"errordesc":"ab\u0000cd"})"));
    EXPECT_EQ(reply.GetErrorDesc(), "ab");
    EXPECT_EQ(reply.GetStoredValue(1)->text, std::string("ab\0cd", 5));
}

TEST(tagParserTest, gettersWithoutAParseGiveZeroAndEmpty) {
    tagPayOrderResponse reply;
    // An unparsed reply has the same code as one that carried 0, so the code alone doesn't tell
    // that a parse succeeded; the result of Parse does.
    EXPECT_EQ(reply.GetErrorCode(), 0);
    EXPECT_EQ(reply.GetOrderID(), "");
    EXPECT_EQ(reply.GetGiftMoney(), 0);
}

TEST(tagParserTest, deeplyNestedInputFailsWithoutCrashing) {
    // A reader that calls itself once per bracket could run out of stack here. The unclosed
    // brackets must come back as an ordinary failure.
    std::string text(200000, '[');
    tagHttpResponse reply;
    EXPECT_FALSE(reply.Parse(text.c_str()));
    std::string nested = "{\"errorcode\":0,\"errordesc\":\"\",\"deep\":" + std::string(100000, '[') +
                         std::string(100000, ']') + "}";
    // The same depth with closing brackets, under a key the reply doesn't declare, is valid input
    // and must be accepted.
    EXPECT_TRUE(reply.Parse(nested.c_str()));
}

TEST(tagParserTest, listReplyReadsItemsAndStopsAtABadElement) {
    const std::string mail = R"("title":"t","description":"d","text":"x","timer":"m","readflag":1)";
    // The third element has no messageid, so reading stops there.
    std::string three = R"({"errorcode":0,"errordesc":"","itemcount":3,"itemlist":[)"
                        R"({"messageid":1,)" + mail + R"(},{"messageid":2,)" + mail + R"(},{)" + mail + "}]}";
    tagMailListResponse reply;
    // Parse returns false, yet the two items before the bad one are kept. A caller that ignores
    // the result would work with a partial list.
    EXPECT_FALSE(reply.Parse(three.c_str()));
    ASSERT_EQ(reply.GetItemCount(), 2u);
    EXPECT_EQ(reply.GetItem(1)->GetMessageID(), 2);
    EXPECT_EQ(reply.GetItem(2), nullptr);

    // A reply failing before the list leaves the items as they were.
    EXPECT_FALSE(reply.Parse(R"({"errorcode":0,"errordesc":"","itemcount":0})"));
    // The text said itemcount 0, but the count stays 2: GetItemCount gives the items built from
    // the list, not the itemcount value sent.
    EXPECT_EQ(reply.GetItemCount(), 2u);

    EXPECT_TRUE(reply.Parse(R"({"errorcode":0,"errordesc":"","itemcount":0,"itemlist":[]})"));
    EXPECT_EQ(reply.GetItemCount(), 0u);

    // Scalar elements never make items.
    EXPECT_FALSE(reply.Parse(R"({"errorcode":0,"errordesc":"","itemcount":1,"itemlist":[5]})"));
    // The earlier items are not brought back, and the sent itemcount of 1 has no effect.
    EXPECT_EQ(reply.GetItemCount(), 0u);
}

TEST(tagParserTest, memberReadersTakeTheValueItselfOrTheNamedMember) {
    rapidjson::Document doc;
    // 4000000000 is above the int32_t limit of 2147483647 and below the uint32_t limit, so it
    // separates the signed from the unsigned reader.
    doc.Parse(R"({"i":-4,"u":4000000000,"b":true,"s":"x","d":1.5,"o":{},"a":[],"n":null})");
    int32_t i = 99;
    EXPECT_TRUE(JsonGetInt(doc, "i", i));
    EXPECT_EQ(i, -4);
    // A value out of range is refused, not truncated, and the output keeps the -4 read before.
    EXPECT_FALSE(JsonGetInt(doc, "u", i));
    EXPECT_EQ(i, -4);
    uint32_t u = 0;
    EXPECT_TRUE(JsonGetUint(doc, "u", u));
    EXPECT_EQ(u, 4000000000u);
    EXPECT_FALSE(JsonGetUint(doc, "i", u));
    int64_t i64 = 0;
    EXPECT_TRUE(JsonGetInt64(doc, "u", i64));
    EXPECT_EQ(i64, 4000000000LL);
    uint64_t u64 = 7;
    EXPECT_FALSE(JsonGetUint64(doc, "i", u64));
    EXPECT_EQ(u64, 7u);
    double d = 0;
    EXPECT_TRUE(JsonGetDouble(doc, "d", d));
    EXPECT_EQ(d, 1.5);
    // An integer is not widened to a double: the reader wants a number stored as a double.
    EXPECT_FALSE(JsonGetDouble(doc, "i", d));
    bool b = false;
    EXPECT_TRUE(JsonGetBool(doc, "b", b));
    EXPECT_TRUE(b);
    std::string s = "keep";
    // A null member is treated like a missing one: false, with the output unchanged.
    EXPECT_FALSE(JsonGetString(doc, "n", s));
    EXPECT_FALSE(JsonGetString(doc, "missing", s));
    EXPECT_EQ(s, "keep");
    EXPECT_NE(JsonGetObject(doc, "o"), nullptr);
    EXPECT_EQ(JsonGetObject(doc, "a"), nullptr);
    EXPECT_NE(JsonGetArray(doc, "a"), nullptr);
    EXPECT_EQ(JsonGetArray(doc, "o"), nullptr);

    // A value of the reader's kind is read itself, whatever the name.
    EXPECT_TRUE(JsonGetString(doc["s"], "anything", s));
    EXPECT_EQ(s, "x");
    // The name may be null here because the value is itself an integer and no member is looked up.
    EXPECT_TRUE(JsonGetInt(doc["i"], nullptr, i));
    // The object reader differs from the others: given an object, it looks for the member inside
    // it, and this empty object has none.
    EXPECT_EQ(JsonGetObject(doc["o"], "o"), nullptr);

    tagJsonValueMap values;
    EXPECT_TRUE(JsonCopyMember(doc, "s", kJsonTypeString, values));
    // Copying the same name again succeeds and leaves one entry, not two.
    EXPECT_TRUE(JsonCopyMember(doc, "s", kJsonTypeString, values));
    EXPECT_EQ(values.size(), 1u);
    EXPECT_FALSE(JsonCopyMember(doc, "n", kJsonTypeNumber, values));
    // An unknown type code is refused even though the member exists.
    EXPECT_FALSE(JsonCopyMember(doc, "s", 0, values));
    EXPECT_EQ(values.count("n"), 0u);
}

} // namespace
