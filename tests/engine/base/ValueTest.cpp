// The variant value: conversions, description dump, ownership and wrong-tag accessors.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>

#include "base/Value.h"

using ge::Value;
using ge::ValueMap;
using ge::ValueMapIntKey;
using ge::ValueVector;

namespace {

// Builds values of each kind, from scalars to nested containers, and checks how they convert,
// print, copy, move and react to being read as another kind. The two sample containers supply
// small contents whose survival or loss is easy to recognise. Several tests depend on who owns a
// container: a value owns its contents deeply, so a change through a copy must not reach the
// original, and an assignment may take its source from inside the value it overwrites.
ValueVector sampleVector() { return ValueVector{Value(1), Value("x")}; }
ValueMap sampleMap() { return ValueMap{{"a", Value(1)}}; }

// Holds a maker and not a value, so each row builds its value through the constructor under test
// when its turn comes.
struct ConversionCase {
    const char* label;
    std::function<Value()> make;
    bool asBool;
    int asInt;
    std::string asString;
};

TEST(Value, convertsEveryTagByTheTable) {
    const double nan = std::nan("");
    // Only the exact texts "0" and "false" are false, and even the empty text is true. Numbers are
    // cut towards zero (-2.7 gives -2) and held at the int limits (1e20 gives INT_MAX), with NaN
    // giving 0. Floats print 7 decimals and doubles 16, which is why -2.7 ends in a 2. Containers
    // read as false, 0 and an empty text even when they hold something.
    const ConversionCase cases[] = {
        {"null C string", [] { return Value(static_cast<const char*>(nullptr)); }, true, 0, ""},
        {"text 0", [] { return Value("0"); }, false, 0, "0"},
        {"text false", [] { return Value("false"); }, false, 0, "false"},
        {"text False", [] { return Value("False"); }, true, 0, "False"},
        {"text no", [] { return Value("no"); }, true, 0, "no"},
        {"text 00", [] { return Value("00"); }, true, 0, "00"},
        {"empty text", [] { return Value(std::string()); }, true, 0, ""},
        {"text with leading number", [] { return Value(" -12abc"); }, true, -12, " -12abc"},
        {"text too large for int", [] { return Value("99999999999"); }, true, INT_MAX, "99999999999"},
        {"float 1.5", [] { return Value(1.5f); }, true, 1, "1.5000000"},
        {"double 0.1", [] { return Value(0.1); }, true, 0, "0.1000000000000000"},
        {"double -2.7", [] { return Value(-2.7); }, true, -2, "-2.7000000000000002"},
        {"double far above int", [] { return Value(1e20); }, true, INT_MAX, "100000000000000000000.0000000000000000"},
        {"double far below int", [] { return Value(-1e20); }, true, INT_MIN, "-100000000000000000000.0000000000000000"},
        {"double NaN", [nan] { return Value(nan); }, true, 0, "nan"},
        {"float 0", [] { return Value(0.0f); }, false, 0, "0.0000000"},
        {"byte 65", [] { return Value(static_cast<unsigned char>(65)); }, true, 65, "A"},
        {"byte 0", [] { return Value(static_cast<unsigned char>(0)); }, false, 0, std::string(1, '\0')},
        {"bool true", [] { return Value(true); }, true, 1, "true"},
        {"bool false", [] { return Value(false); }, false, 0, "false"},
        {"int -42", [] { return Value(-42); }, true, -42, "-42"},
        {"int 0", [] { return Value(0); }, false, 0, "0"},
        {"none", [] { return Value(); }, false, 0, ""},
        {"vector", [] { return Value(sampleVector()); }, false, 0, ""},
        {"map", [] { return Value(sampleMap()); }, false, 0, ""},
        {"int-key map", [] { return Value(ValueMapIntKey{{1, Value(2)}}); }, false, 0, ""},
    };
    for (const auto& c : cases) {
        Value v = c.make();
        EXPECT_EQ(v.asBool(), c.asBool) << c.label;
        EXPECT_EQ(v.asInt(), c.asInt) << c.label;
        EXPECT_EQ(v.asString(), c.asString) << c.label;
    }
}

TEST(Value, byteFloatAndDoubleConversions) {
    // The number is reduced modulo 256: 300 - 256 is 44 and -1 becomes 255. A fraction is dropped
    // first, and text is read as a number, not as its first character.
    EXPECT_EQ(Value(300).asByte(), 44);
    EXPECT_EQ(Value(-1).asByte(), 255);
    EXPECT_EQ(Value(300.5f).asByte(), 44);
    EXPECT_EQ(Value("300").asByte(), 44);
    EXPECT_EQ(Value(true).asByte(), 1);
    EXPECT_EQ(Value().asByte(), 0);

    EXPECT_FLOAT_EQ(Value("3.14159265").asFloat(), 3.1415926f);
    // Text is read with seven decimals and the rest is cut off, not rounded, so 3.14159265 becomes
    // 3.1415926 even as a double.
    EXPECT_DOUBLE_EQ(Value("3.14159265").asDouble(), 3.1415926);
    EXPECT_EQ(Value("abc").asDouble(), 0.0);
    EXPECT_EQ(Value(static_cast<unsigned char>(7)).asFloat(), 7.0f);
    EXPECT_EQ(Value(true).asDouble(), 1.0);
    EXPECT_EQ(Value(0.1).asFloat(), 0.1f);
    // Widening keeps the rounding error of the float, so the result is not the double 0.1.
    EXPECT_EQ(Value(0.1f).asDouble(), static_cast<double>(0.1f));
    EXPECT_EQ(Value(5).asDouble(), 5.0);
    EXPECT_EQ(Value(sampleMap()).asFloat(), 0.0f);
}

TEST(Value, typeTagsFollowTheTable) {
    // Compared as plain numbers, so reordering the enum fails here even though code that uses the
    // names would still compile.
    EXPECT_EQ(static_cast<int>(Value().getType()), 0);
    EXPECT_EQ(static_cast<int>(Value(static_cast<unsigned char>(1)).getType()), 1);
    EXPECT_EQ(static_cast<int>(Value(1).getType()), 2);
    EXPECT_EQ(static_cast<int>(Value(1.0f).getType()), 3);
    EXPECT_EQ(static_cast<int>(Value(1.0).getType()), 4);
    EXPECT_EQ(static_cast<int>(Value(true).getType()), 5);
    EXPECT_EQ(static_cast<int>(Value("s").getType()), 6);
    EXPECT_EQ(static_cast<int>(Value(ValueVector()).getType()), 7);
    EXPECT_EQ(static_cast<int>(Value(ValueMap()).getType()), 8);
    EXPECT_EQ(static_cast<int>(Value(ValueMapIntKey()).getType()), 9);
}

TEST(Value, describesEmptyValuesAndNestedContainers) {
    // A description starts and ends with a line break, which leaves two of them and nothing
    // between for a value without content.
    EXPECT_EQ(Value(ValueMap()).getDescription(), "\n{\n}\n");
    EXPECT_EQ(Value().getDescription(), "\n\n");
    EXPECT_EQ(Value(ValueVector()).getDescription(), "\n[\n]\n");
    EXPECT_EQ(Value(sampleMap()).getDescription(), "\n{\n\ta: 1\n}\n");
    EXPECT_EQ(Value(ValueMapIntKey{{7, Value(true)}}).getDescription(), "\n{\n\t7: true\n}\n");

    ValueMap outer{{"list", Value(sampleVector())}};
    // A nested container starts on a new line after its key and is indented one tab deeper. Vector
    // entries are labelled with their index.
    EXPECT_EQ(Value(outer).getDescription(), "\n{\n\tlist: \n\t[\n\t\t0: 1\n\t\t1: x\n\t]\n}\n");

    // Three levels deep, so the indent has to grow with each level. The innermost entry holds
    // nothing and prints only its label.
    ValueVector deep{Value(ValueMap{{"k", Value(ValueVector{Value()})}})};
    EXPECT_EQ(Value(deep).getDescription(), "\n[\n\t0: \n\t{\n\t\tk: \n\t\t[\n\t\t\t0: \n\t\t]\n\t}\n]\n");
}

TEST(Value, copiesAreDeepAndMovesLeaveNone) {
    Value original(ValueMap{{"inner", Value(sampleMap())}});
    Value copy(original);
    // Writes two levels down, where a copy that shared its inner maps would change the original
    // too.
    copy.asValueMap()["inner"].asValueMap()["a"] = 99;
    EXPECT_EQ(original.asValueMap().at("inner").asValueMap().at("a").asInt(), 1);

    Value assigned;
    assigned = original;
    assigned.asValueMap()["extra"] = Value(2);
    EXPECT_EQ(original.asValueMap().size(), 1u);

    Value moved(std::move(copy));
    // Reading the source after the move is intended here: it must be left as an empty value of
    // type NONE.
    EXPECT_EQ(copy.getType(), Value::Type::NONE);
    EXPECT_EQ(moved.asValueMap().at("inner").asValueMap().at("a").asInt(), 99);

    Value target("old");
    target = std::move(moved);
    EXPECT_EQ(moved.getType(), Value::Type::NONE);
    EXPECT_EQ(target.getType(), Value::Type::MAP);

    ValueMap source = sampleMap();
    Value fromMoved(std::move(source));
    // The map itself was moved into the value. A copy would have left its one entry behind.
    EXPECT_TRUE(source.empty());
    EXPECT_EQ(fromMoved.asValueMap().size(), 1u);
}

TEST(Value, selfAssignmentChangesNothing) {
    Value v(ValueMap{{"a", Value("text")}});
    // The alias refers to v itself, so the next line is a self-assignment. Freeing the old content
    // before copying would destroy the text that is about to be copied.
    const Value& alias = v;
    v = alias;
    EXPECT_EQ(v.asValueMap().at("a").asString(), "text");
    v = std::move(v);
    EXPECT_EQ(v.asValueMap().at("a").asString(), "text");
    // Here the source is the map that v itself owns, so a comparison of the two Value addresses
    // would not notice the overlap.
    v = v.asValueMap();
    EXPECT_EQ(v.asValueMap().at("a").asString(), "text");
}

TEST(Value, assigningFromItsOwnChildIsSafe) {
    Value tree(ValueMap{{"child", Value(sampleVector())}, {"other", Value(3)}});
    // The right side lives inside the map being replaced, so its content has to be taken over
    // before the old map is freed.
    tree = tree.asValueMap()["child"];
    ASSERT_EQ(tree.getType(), Value::Type::VECTOR);
    EXPECT_EQ(tree.asValueVector().size(), 2u);

    Value list(ValueVector{Value(sampleVector())});
    // The inner vector replaces the outer one that contains it. Its two elements are 1 and "x", so
    // index 1 now finds the text.
    list = list.asValueVector()[0].asValueVector();
    EXPECT_EQ(list.asValueVector().at(1).asString(), "x");

    Value moving(ValueMap{{"child", Value("kept")}});
    // The same overlap with a move: the text must be out of the child before the map around it
    // goes away.
    moving = std::move(moving.asValueMap()["child"]);
    EXPECT_EQ(moving.asString(), "kept");

    Value text("abc");
    text = text.asString();
    EXPECT_EQ(text.asString(), "abc");
}

TEST(Value, scalarAssignmentSwitchesTagAndFreesContainers) {
    Value v(sampleVector());
    // The value starts as a container, so this first scalar has to free the vector before the
    // number takes its place.
    v = 5;
    EXPECT_EQ(v.getType(), Value::Type::INT);
    v = 2.5f;
    EXPECT_EQ(v.getType(), Value::Type::FLOAT);
    v = 2.5;
    EXPECT_EQ(v.getType(), Value::Type::DOUBLE);
    v = true;
    EXPECT_EQ(v.getType(), Value::Type::BOOL);
    v = static_cast<unsigned char>(3);
    EXPECT_EQ(v.getType(), Value::Type::BYTE);
    // Needs an assignment for C strings of its own: C++ prefers turning a pointer into a bool over
    // building a std::string, which would store true.
    v = "s";
    EXPECT_EQ(v.asString(), "s");
    v = sampleMap();
    EXPECT_EQ(v.getType(), Value::Type::MAP);
    v = ValueMapIntKey{{1, Value(1)}};
    EXPECT_EQ(v.getType(), Value::Type::INT_KEY_MAP);
    // Leaves no type behind, not an empty map.
    v.clear();
    EXPECT_TRUE(v.isNull());
}

TEST(Value, resetKeepsTheHeldContainerForTheSameTag) {
    Value v(sampleMap());
    // Resetting to the type already held changes nothing, so the one entry stays. The other resets
    // below switch the type and start from an empty or zero content.
    v.reset(Value::Type::MAP);
    EXPECT_EQ(v.asValueMap().size(), 1u);
    v.reset(Value::Type::VECTOR);
    EXPECT_TRUE(v.asValueVector().empty());
    v.reset(Value::Type::STRING);
    EXPECT_EQ(v.asString(), "");
    v.reset(Value::Type::INT);
    EXPECT_EQ(v.asInt(), 0);
}

TEST(Value, wrongTagReadOnlyAccessorsGiveTheSharedEmptyContainers) {
    // Being const, it picks the read-only accessors. The addresses are compared to show that one
    // shared object is returned and not a new empty one.
    const Value number(5);
    EXPECT_EQ(&number.asValueMap(), &ge::ValueMapEmpty);
    EXPECT_EQ(&number.asValueVector(), &ge::ValueVectorEmpty);
    EXPECT_EQ(&number.asIntKeyMap(), &ge::ValueMapIntKeyEmpty);
}

TEST(Value, wrongTagMutableAccessorsNeverHandOutTheSharedEmptyContainers) {
    Value number(5);
    // The caller can write through this reference, so it must not be the shared empty map: an
    // entry added there would appear in every wrong-type read.
    ValueMap& map = number.asValueMap();
    EXPECT_NE(&map, &ge::ValueMapEmpty);
    map["written"] = Value(1);
    EXPECT_TRUE(ge::ValueMapEmpty.empty());
    // The write went to a scratch container and left the number itself alone.
    EXPECT_EQ(number.asInt(), 5);
    // A later wrong-tag call starts from an empty scratch again.
    EXPECT_TRUE(number.asValueMap().empty());

    // The same check for the vector, and below for the int-key map, since each kind has its own
    // shared empty object.
    ValueVector& list = number.asValueVector();
    EXPECT_NE(&list, &ge::ValueVectorEmpty);
    list.push_back(Value(1));
    EXPECT_TRUE(ge::ValueVectorEmpty.empty());

    ValueMapIntKey& keyed = number.asIntKeyMap();
    EXPECT_NE(&keyed, &ge::ValueMapIntKeyEmpty);
    keyed[1] = Value(1);
    EXPECT_TRUE(ge::ValueMapIntKeyEmpty.empty());
    // After all the writes through the wrong accessors the value is still an int. Asking for a
    // container does not convert it.
    EXPECT_EQ(number.getType(), Value::Type::INT);
}

TEST(Value, sharedEmptyValueIsNone) {
    // The shared empty value has to stay without content, since its users all see the same object.
    EXPECT_TRUE(Value::Empty.isNull());
    EXPECT_EQ(Value::Empty.asString(), "");
}

} // namespace
