// Property lists: the XML reading and writing tables, the binary and OpenStep readers, and
// malformed input.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "base/FileUtils.h"
#include "base/LoadBudget.h"
#include "engine/platform/FileTestSupport.h"
#include "platform/PropertyList.h"

using ge::PropertyList;
using ge::Value;
using ge::ValueMap;
using ge::ValueVector;

namespace {

// Passes the length explicitly, so a zero byte inside the text is handed to the parser and does
// not shorten it.
bool parseText(const std::string& text, Value& root) { return PropertyList::parse(text.data(), text.size(), root); }

// The root dictionary of a text that must parse to one; empty (and a failure) otherwise.
ValueMap parsedMap(const std::string& text) {
    Value root;
    if (!parseText(text, root) || root.getType() != Value::Type::MAP) {
        // ADD_FAILURE records the failure without leaving the function, since the ASSERT macros
        // cannot return a value. The callers then stop on the empty map.
        ADD_FAILURE() << "no dictionary from:\n" << text;
        return ValueMap();
    }
    return root.asValueMap();
}

TEST(PropertyList, readsEveryXmlKindByTheTable) {
    // Besides one entry of each kind, the text has a number with spaces around it, an element
    // closed in its own tag, and the key lost, which is followed by another key and not by a
    // value.
    const std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
        "  <key>b</key><true/>\n  <key>f</key><false/>\n  <key>i</key><integer>7</integer>\n"
        "  <key>r</key><real>1.5</real>\n  <key>s</key><string>text &amp; more</string>\n"
        "  <key>d</key><data>AAAA</data>\n  <key>dt</key><date>2020-01-01T00:00:00Z</date>\n"
        "  <key>big</key><integer>8589934597</integer>\n  <key>neg</key><integer> -3 </integer>\n"
        "  <key>empty</key><string/>\n  <key>lost</key>\n  <key>after</key><integer>1</integer>\n"
        "  <key>a</key><array><integer>1</integer><data>AA==</data><string>x</string></array>\n"
        "</dict>\n</plist>\n";
    const ValueMap m = parsedMap(text);
    ASSERT_FALSE(m.empty());
    EXPECT_EQ(m.at("b").getType(), Value::Type::BOOL);
    EXPECT_TRUE(m.at("b").asBool());
    EXPECT_FALSE(m.at("f").asBool());
    EXPECT_EQ(m.at("i").getType(), Value::Type::INT);
    EXPECT_EQ(m.at("i").asInt(), 7);
    EXPECT_EQ(m.at("r").getType(), Value::Type::DOUBLE);
    EXPECT_EQ(m.at("r").asDouble(), 1.5);
    EXPECT_EQ(m.at("s").asString(), "text & more");
    // Data and date have no counterpart in Value, so such an entry is left out together with its
    // key and is not stored as null.
    EXPECT_EQ(m.count("d"), 0u);
    EXPECT_EQ(m.count("dt"), 0u);
    EXPECT_EQ(m.at("big").asInt(), 5);  // the low 32 bits of 2^33 + 5
    EXPECT_EQ(m.at("neg").asInt(), -3);
    EXPECT_EQ(m.at("empty").asString(), "");
    // A key without a value is dropped, and the next key still gets its own value. Pairing keys
    // and values by position would shift the entries after it.
    EXPECT_EQ(m.count("lost"), 0u);
    EXPECT_EQ(m.at("after").asInt(), 1);
    const ValueVector& a = m.at("a").asValueVector();
    // The data element is skipped without leaving a gap, so the string that was third in the text
    // is found at index 1.
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0].asInt(), 1);
    EXPECT_EQ(a[1].asString(), "x");
}

TEST(PropertyList, malformedXmlIsRefused) {
    // In order: no text, a tag left open, a document cut short, a plist with no value in it, and
    // an element of unknown name.
    const char* const texts[] = {"", "<garbage", "<plist><dict><key>a</key>", "<plist version=\"1.0\"></plist>",
                                 "<plist><unknown/></plist>"};
    for (const char* t : texts) {
        // Starts out as a non-null value, so the null check below proves that a failed parse
        // clears the output and does not leave the old content.
        Value root(5);
        EXPECT_FALSE(parseText(t, root)) << t;
        EXPECT_TRUE(root.isNull()) << t;
    }
    Value root;
    // The pointer must be checked before the length is believed.
    EXPECT_FALSE(PropertyList::parse(nullptr, 10, root));
}

TEST(PropertyList, writesTheTableAndReadsItBack) {
    // Twelve entries go in. The last three hold kinds that the written form leaves out, and the
    // text entry mixes markup characters, both quotes, a newline, a tab and a three-byte UTF-8
    // character.
    ValueMap m{
        {"int", Value(3)},
        {"float", Value(0.5f)},
        {"double", Value(0.1)},
        {"yes", Value(true)},
        {"no", Value(false)},
        {"text", Value("<&>\"' \n\ttab \xe4\xb8\xad")},
        {"blank", Value("")},
        {"nested", Value(ValueMap{{"a", Value("x")}, {"inner", Value(ValueMap())}})},
        {"list", Value(ValueVector{Value(1), Value(ValueMap{{"k", Value(2.25)}}), Value(ValueVector())})},
        {"intKeyMap", Value(ge::ValueMapIntKey{{1, Value(1)}})},
        {"none", Value()},
        {"byte", Value(static_cast<unsigned char>(1))},
    };
    const std::string xml = PropertyList::toXml(m);
    EXPECT_EQ(xml.rfind("<?xml", 0), 0u);
    EXPECT_NE(xml.find("<plist version=\"1.0\">"), std::string::npos);
    // The key has to disappear along with its value. Writing it alone would produce a key with no
    // value behind it.
    EXPECT_EQ(xml.find("intKeyMap"), std::string::npos);

    Value back;
    ASSERT_TRUE(parseText(xml, back)) << xml;
    const ValueMap& r = back.asValueMap();
    // Twelve less intKeyMap, none and byte. The lookups below name the nine that remain.
    EXPECT_EQ(r.size(), 9u);
    EXPECT_EQ(r.at("int").getType(), Value::Type::INT);
    EXPECT_EQ(r.at("int").asInt(), 3);
    // XML has a single kind for real numbers, so a float comes back as a double. 0.5 is exact in
    // both, so the value can be compared directly.
    EXPECT_EQ(r.at("float").getType(), Value::Type::DOUBLE);
    EXPECT_EQ(r.at("float").asDouble(), 0.5);
    // Equality and not a near match: the number must be written with enough digits to read back as
    // the same double.
    EXPECT_EQ(r.at("double").asDouble(), 0.1);
    EXPECT_TRUE(r.at("yes").asBool());
    EXPECT_EQ(r.at("no").getType(), Value::Type::BOOL);
    EXPECT_FALSE(r.at("no").asBool());
    EXPECT_EQ(r.at("text").asString(), m.at("text").asString());
    EXPECT_EQ(r.at("blank").asString(), "");
    EXPECT_EQ(r.at("nested").asValueMap().at("a").asString(), "x");
    EXPECT_TRUE(r.at("nested").asValueMap().at("inner").asValueMap().empty());
    const ValueVector& list = r.at("list").asValueVector();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1].asValueMap().at("k").asDouble(), 2.25);
    // An empty list keeps its type and does not turn into null or a missing element.
    EXPECT_EQ(list[2].getType(), Value::Type::VECTOR);

    Value listBack;
    ASSERT_TRUE(parseText(PropertyList::toXml(ValueVector{Value("a"), Value()}), listBack));
    // Null is left out of lists as well, so the size shrinks from 2 to 1 and indices after it
    // would move.
    EXPECT_EQ(listBack.asValueVector().size(), 1u);
}

// A small writer of the binary form: objects in order, one-byte references.
class BinaryPlist {
public:
    // The returned index is what other objects use as a reference. Containers therefore need their
    // children added first, and references of one byte limit the indices to 255.
    int add(const std::string& bytes) {
        objects_.push_back(bytes);
        return static_cast<int>(objects_.size() - 1);
    }
    int addInt8(uint64_t v) {
        // The high half 1 marks an integer and the low half 3 says that 2^3 = 8 bytes follow,
        // highest byte first.
        std::string s("\x13");
        for (int i = 7; i >= 0; --i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
        return add(s);
    }
    int addAscii(const std::string& text) {
        std::string s;
        // The marker has four bits for the length, and 15 is reserved to say that an integer with
        // the length follows. Twenty characters thus start with 5F 10 14, and this form reaches
        // 255 characters.
        if (text.size() < 15) {
            s += static_cast<char>(0x50 | text.size());
        } else {
            s += "\x5F\x10";
            s += static_cast<char>(text.size());
        }
        return add(s + text);
    }
    // A string of up to 65535 characters.
    int addLongAscii(const std::string& text) {
        // As above, but 0x11 announces a length of two bytes: 10000 is written as 27 10.
        std::string s("\x5F\x11");
        s += static_cast<char>((text.size() >> 8) & 0xFF);
        s += static_cast<char>(text.size() & 0xFF);
        return add(s + text);
    }
    int addArray(const std::vector<int>& refs) {
        // The count shares a byte with the marker, so refs may have at most 14 entries, as 15
        // would announce a separate length.
        std::string s(1, static_cast<char>(0xA0 | refs.size()));
        for (int r : refs) s += static_cast<char>(r);
        return add(s);
    }
    int addDict(const std::vector<std::pair<int, int>>& entries) {
        std::string s(1, static_cast<char>(0xD0 | entries.size()));
        // All key references come first and all value references after them, not in pairs. The
        // limit of 14 entries holds here too.
        for (const auto& e : entries) s += static_cast<char>(e.first);
        for (const auto& e : entries) s += static_cast<char>(e.second);
        return add(s);
    }
    std::string build(int top) const {
        // The signature takes 8 bytes, so the first object lies at offset 8.
        std::string out = "bplist00";
        std::vector<size_t> offsets;
        for (const auto& o : objects_) {
            offsets.push_back(out.size());
            out += o;
        }
        const size_t table = out.size();
        for (size_t off : offsets) {
            // Offsets are written in two bytes, so the objects together must end below 65536.
            out += static_cast<char>((off >> 8) & 0xFF);
            out += static_cast<char>(off & 0xFF);
        }
        std::string trailer(32, '\0');
        // The trailer gives the width of an offset (2) and of a reference (1). Then come three
        // big-endian 64-bit numbers: object count, index of the top object and position of the
        // offset table. Only their low bytes are filled in, enough for these small files.
        trailer[6] = 2;
        trailer[7] = 1;
        trailer[15] = static_cast<char>(objects_.size());
        trailer[23] = static_cast<char>(top);
        trailer[30] = static_cast<char>((table >> 8) & 0xFF);
        trailer[31] = static_cast<char>(table & 0xFF);
        return out + trailer;
    }

private:
    std::vector<std::string> objects_;
};

std::string sampleBinaryPlist() {
    BinaryPlist b;
    std::vector<std::pair<int, int>> entries;
    // The value is added before the call and the key inside it. Objects may lie in any order,
    // since the dictionary refers to them by index.
    auto entry = [&](const char* key, int value) { entries.emplace_back(b.addAscii(key), value); };
    // The length is given wherever the bytes may include zeros, because a string built from a
    // plain literal ends at the first one.
    entry("i", b.add(std::string("\x10\x07", 2)));
    entry("big", b.addInt8((uint64_t(2) << 32) + 5));
    entry("neg", b.addInt8(~uint64_t(0)));
    // 0x22 marks a real of 2^2 = 4 bytes, and 3F000000 is 0.5. The next line uses 0x23 for 8
    // bytes, and 3FF8000000000000 is 1.5.
    entry("f", b.add(std::string("\x22\x3f\x00\x00\x00", 5)));
    entry("d", b.add(std::string("\x23\x3f\xf8\x00\x00\x00\x00\x00\x00", 9)));
    entry("t", b.add("\x09"));
    // 0x61 is a UTF-16 string of one unit. 00E9 is an accented e, which has to come back as the
    // two UTF-8 bytes C3 A9.
    entry("u", b.add(std::string("\x61\x00\xe9", 3)));
    entry("long", b.addAscii("twenty characters!!!"));
    entry("blob", b.add("\x42\x01\x02"));
    int data = b.add("\x41\x00");
    entry("arr", b.addArray({b.add(std::string("\x10\x01", 2)), data, b.addAscii("x")}));
    // Added last, when the indices of all keys and values are known. Its ten entries fit the short
    // count.
    int top = b.addDict(entries);
    return b.build(top);
}

TEST(PropertyList, readsTheBinaryForm) {
    const std::string bytes = sampleBinaryPlist();
    Value root;
    ASSERT_TRUE(PropertyList::parse(bytes.data(), bytes.size(), root));
    const ValueMap& m = root.asValueMap();
    EXPECT_EQ(m.at("i").asInt(), 7);
    // The stored number is 2^33 + 5, and as in the XML form only the low 32 bits remain.
    EXPECT_EQ(m.at("big").asInt(), 5);
    EXPECT_EQ(m.at("neg").asInt(), -1);
    // The binary form tells four-byte from eight-byte reals, so float survives here, unlike in
    // XML.
    EXPECT_EQ(m.at("f").getType(), Value::Type::FLOAT);
    EXPECT_EQ(m.at("f").asFloat(), 0.5f);
    EXPECT_EQ(m.at("d").getType(), Value::Type::DOUBLE);
    EXPECT_EQ(m.at("d").asDouble(), 1.5);
    EXPECT_TRUE(m.at("t").asBool());
    EXPECT_EQ(m.at("u").asString(), "\xc3\xa9");
    EXPECT_EQ(m.at("long").asString(), "twenty characters!!!");
    EXPECT_EQ(m.count("blob"), 0u);
    const ValueVector& arr = m.at("arr").asValueVector();
    ASSERT_EQ(arr.size(), 2u);
    EXPECT_EQ(arr[0].asInt(), 1);
    EXPECT_EQ(arr[1].asString(), "x");
}

TEST(PropertyList, damagedBinaryInputNeverCrashes) {
    const std::string bytes = sampleBinaryPlist();
    // The trailer is found from the end of the data, so every cut, even by one byte, misplaces it
    // and must be refused.
    for (size_t len = 0; len < bytes.size(); ++len) {
        Value root;
        EXPECT_FALSE(PropertyList::parse(bytes.data(), len, root)) << len;
    }
    // Every single-byte change either parses to something or is refused; neither may crash.
    for (size_t i = 8; i < bytes.size(); ++i) {
        // The masks change the lowest bit, the low half that holds counts and sizes, the top bit,
        // and all bits at once.
        for (int flip : {0x01, 0x0F, 0x80, 0xFF}) {
            std::string damaged = bytes;
            damaged[i] = static_cast<char>(damaged[i] ^ flip);
            Value root;
            PropertyList::parse(damaged.data(), damaged.size(), root);
        }
    }
}

TEST(PropertyList, binaryCyclesAreRefused) {
    BinaryPlist b;
    // The first object added gets index 0, so this array contains itself. Following the reference
    // would not end.
    int self = b.addArray({0});
    Value root;
    std::string bytes = b.build(self);
    EXPECT_FALSE(PropertyList::parse(bytes.data(), bytes.size(), root));

    // Heavy sharing without a cycle is bounded by the work budget, not by a hang.
    BinaryPlist wide;
    int leaf = wide.addAscii("leaf");
    int level = wide.addArray({leaf, leaf, leaf, leaf, leaf, leaf, leaf, leaf});
    // With the first array this makes 13 levels of 8 references: 8^13, about 550 billion leaves,
    // from only 14 objects. The input size alone therefore says nothing about the work.
    for (int i = 0; i < 12; ++i) level = wide.addArray({level, level, level, level, level, level, level, level});
    bytes = wide.build(level);
    EXPECT_FALSE(PropertyList::parse(bytes.data(), bytes.size(), root));
}

// A list reached by many references is made once for each: what it makes counts against its
// load's budget, bytes as they are made, and past it the list is refused naming the file.
TEST(PropertyList, sharedObjectsCountAgainstTheLoadAsMade) {
    BinaryPlist b;
    const int text = b.addLongAscii(std::string(10000, 's'));
    // Fourteen is the largest count the short form of an array can hold, used at three levels: 14
    // * 14 * 14 = 2744.
    const std::vector<int> fourteen(14, text);
    const int c = b.addArray(fourteen);
    const int bb = b.addArray(std::vector<int>(14, c));
    const int a = b.addArray(std::vector<int>(14, bb));
    const int top = b.addDict({{b.addAscii("frames"), a}});
    const std::string bytes = b.build(top);  // 2,744 copies of 10,000 bytes from 10 KB
    ge_test::TempDir dir;
    const std::string path = dir / "shared.plist";
    ASSERT_TRUE(ge_test::writeFile(path, bytes));
    // The limit is shared by the whole process. The destructor sets it back to 0 on leaving the
    // test, also when an ASSERT returns early, so later tests do not inherit it.
    struct Restore {
        ~Restore() { ge::LoadBudget::setMaxBytes(0); }
    } restore;

    // The copies add up to 27440000 bytes, which fits below 32 MiB (33554432) but not below the 1
    // MiB set next. The same file thus passes once and fails once.
    ge::LoadBudget::setMaxBytes(32 << 20);
    EXPECT_EQ(ge::FileUtils::getInstance()->getValueMapFromFile(path).at("frames").asValueVector().size(), 14u);

    ge::LoadBudget::setMaxBytes(1 << 20);
    testing::internal::CaptureStderr();
    // Reading a map from a file reports failure only as an empty map, so the printed line is the
    // one place that gives the cause.
    EXPECT_TRUE(ge::FileUtils::getInstance()->getValueMapFromFile(path).empty());
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("the load of " + path + " builds more than 1048576 bytes in all (GE_MAX_LOAD_BYTES)"),
              std::string::npos)
        << printed;
    // Read from memory the list is a load of its own.
    Value root;
    // The limit of 1 MiB still applies. With no path to name, the message speaks of a property
    // list in general.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(PropertyList::parse(bytes.data(), bytes.size(), root));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("the load of a property list builds more than"),
              std::string::npos);
}

// [SECTION] OpenStep text form

TEST(PropertyList, readsTheOpenStepForm) {
    // The text opens with a byte order mark and a comment, both of which have to be skipped before
    // the form can be recognised.
    const std::string text =
        "\xEF\xBB\xBF/* a sheet */ {\n"
        "  bare = abc_$+/:.-9;   // every scalar is a string\n"
        "  n = 7; r = 1.5;\n"
        "  \"quoted key\" = \"line\\nnext \\\"q\\\" \\\\ \\101\\U00e9\\Ud83d\\Ude00\";\n"
        "  'single' = 'x';\n"
        "  utf8 = \"\xC3\xA9\";\n"
        "  list = ( one, (), { }, <0f bd>, \"two\", );\n"
        "  blob = <0fbd 771f>;\n"
        "  bad = \"\\Ud800x\";\n"
        "  high = \"\\200\";\n"
        "  same;\n"
        "  empty = \"\";\n"
        "}\n";
    const ValueMap m = parsedMap(text);
    ASSERT_FALSE(m.empty());
    EXPECT_EQ(m.at("bare").asString(), "abc_$+/:.-9");
    // This form has no number type, so 7 stays a string and asInt converts it on demand.
    EXPECT_EQ(m.at("n").getType(), Value::Type::STRING);
    EXPECT_EQ(m.at("n").asInt(), 7);
    EXPECT_EQ(m.at("r").asString(), "1.5");
    // \101 is octal for A and \U00e9 is one UTF-16 unit. The pair d83d, de00 joins into a single
    // character: 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600, four bytes in UTF-8.
    EXPECT_EQ(m.at("quoted key").asString(), "line\nnext \"q\" \\ A\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(m.at("utf8").asString(), "\xC3\xA9");
    const ValueVector& list = m.at("list").asValueVector();
    // Five elements are written, and the comma after the last one adds none.
    ASSERT_EQ(list.size(), 4u);  // the data element is left out
    EXPECT_EQ(list[0].asString(), "one");
    EXPECT_TRUE(list[1].asValueVector().empty());
    EXPECT_EQ(list[2].getType(), Value::Type::MAP);
    EXPECT_EQ(list[3].asString(), "two");
    EXPECT_EQ(m.count("blob"), 0u);
    EXPECT_EQ(m.count("bad"), 0u);   // a lone surrogate names no character
    EXPECT_EQ(m.count("high"), 0u);  // nor does an octal code past 127
    // A key followed directly by a semicolon has its own name as value.
    EXPECT_EQ(m.at("same").asString(), "same");
    EXPECT_EQ(m.at("empty").asString(), "");
    EXPECT_EQ(m.at("single").asString(), "x");
}

TEST(PropertyList, openStepRootsAndTheStringsFileForm) {
    struct Case {
        const char* text;
        Value::Type type;
        // Number of elements or entries. For the plain string it is 0, as asValueMap is expected
        // to give an empty map there. The third row shows pairs without braces read as a
        // dictionary.
        size_t count;
    };
    const Case cases[] = {
        {"( a, b )", Value::Type::VECTOR, 2},
        {"word", Value::Type::STRING, 0},
        {"\"a\" = \"b\";\n/* note */ c = d;", Value::Type::MAP, 2},
        {"{}", Value::Type::MAP, 0},
    };
    for (const auto& c : cases) {
        Value root;
        ASSERT_TRUE(parseText(c.text, root)) << c.text;
        EXPECT_EQ(root.getType(), c.type) << c.text;
        const size_t count = c.type == Value::Type::VECTOR ? root.asValueVector().size() : root.asValueMap().size();
        EXPECT_EQ(count, c.count) << c.text;
    }
}

TEST(PropertyList, malformedOpenStepIsRefused) {
    // Among these, a = b lacks the final semicolon that pairs without braces need, <0fb> has an
    // odd number of digits, and ( a,, b ) has an empty place that only a closing bracket may
    // follow.
    const char* const texts[] = {
        "{ a = b }", "{ a = b;", "{ a b; }", "{ = b; }", "{ (a) = b; }", "( a b )", "( a, ", "\"open",
        "<0fb>", "<0fzz>", "{ a = b; } junk", "a = b", "/* open", "// only a comment", "{ a = \"\\", "#", "( a,, b )",
    };
    for (const char* t : texts) {
        Value root(5);
        EXPECT_FALSE(parseText(t, root)) << t;
        EXPECT_TRUE(root.isNull()) << t;
    }
    // A NUL byte is no end of the text.
    for (const std::string& withNul : {std::string("a = b;\0c = d;", 13), std::string("{ a = b; }\0", 11)}) {
        Value root;
        EXPECT_FALSE(parseText(withNul, root));
    }
}

TEST(PropertyList, deepOpenStepNestingIsBoundedNotACrash) {
    // One depth lies below the limit of 512 and one far above it. The deep one would exhaust the
    // stack if each level recursed without a bound.
    for (const size_t depth : {size_t(500), size_t(100000)}) {
        const std::string arrays = std::string(depth, '(') + std::string(depth, ')');
        const std::string dicts = [&] {
            std::string t;
            // Builds {a={a=x;};} for a depth of 2. Dictionaries are tried as well as arrays
            // because both open a new level.
            for (size_t i = 0; i < depth; ++i) t += "{a=";
            t += "x";
            for (size_t i = 0; i < depth; ++i) t += ";}";
            return t;
        }();
        for (const std::string* text : {&arrays, &dicts}) {
            Value root;
            // Below the limit the text must really parse, so refusing all nested input would not
            // pass.
            EXPECT_EQ(parseText(*text, root), depth < 512) << depth;
        }
    }
    // Every cut of a valid text is refused or read; none may crash or hang.
    const std::string text = "{ a = ( \"x\\U00e9\", <0f>, { b = c; } ); d = 'e'; /* z */ }";
    // Runs up to and including the full length, so the uncut text is read too. The results are
    // ignored, because what counts is that each call returns.
    for (size_t len = 0; len <= text.size(); ++len) {
        Value root;
        parseText(text.substr(0, len), root);
    }
}

} // namespace
