// __String and the boxed scalars: conversions, equality, cloning and visiting.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "base/AutoreleasePool.h"
#include "base/Boxed.h"
#include "base/DataVisitor.h"
#include "base/String.h"

namespace {

// Every overload appends its own tag, so the recorded text shows both which overload was chosen
// and in what order the objects were visited.
struct RecordingVisitor : ge::DataVisitor {
    std::string seen;
    void visit(const ge::__Bool* v) override { seen += v->getValue() ? "bool:true " : "bool:false "; }
    void visit(const ge::__Integer* v) override { seen += "int:" + std::to_string(v->getValue()) + " "; }
    void visit(const ge::__Double* v) override { seen += "double:" + std::to_string(v->getValue()) + " "; }
    void visit(const ge::__String* v) override { seen += std::string("string:") + v->getCString() + " "; }
    void visit(const ge::__Array*) override { seen += "array "; }
    void visit(const ge::__Dictionary*) override { seen += "dictionary "; }
};

class BoxedValues : public testing::Test {
protected:
    // The objects from create and clone belong to the pool, so the tests never release them;
    // clearing it here keeps one test's objects out of the next.
    void TearDown() override { ge::PoolManager::getInstance()->getCurrentPool()->clear(); }
};

// Just three texts count as false: 0, false and the empty one. The match is exact and
// case-sensitive, so FALSE, 00 and no are all true.
TEST_F(BoxedValues, stringBoolValue) {
    struct Case {
        const char* text;
        bool expected;
    } cases[] = {{"0", false}, {"false", false}, {"", false}, {"FALSE", true}, {"no", true},
                 {"00", true}, {"1", true},      {"true", true}};
    for (const auto& c : cases) EXPECT_EQ(ge::__String::create(c.text)->boolValue(), c.expected) << c.text;
}

// Parsing skips leading spaces, stops at the first character that does not fit, and gives 0 when
// there are no digits. A negative text wraps around as unsigned, and 2.5 loses its fraction as an
// integer. Decimals past the seventh are cut, not rounded: rounding would end the long value in 27
// instead of 26.
TEST_F(BoxedValues, stringNumbers) {
    struct Case {
        const char* text;
        int i;
        unsigned u;
        double d;
    } cases[] = {
        {"12abc", 12, 12u, 12.0},
        {"", 0, 0u, 0.0},
        {"  -7", -7, static_cast<unsigned>(-7), -7.0},
        {"abc", 0, 0u, 0.0},
        {"2.5", 2, 2u, 2.5},
    };
    for (const auto& c : cases) {
        ge::__String* s = ge::__String::create(c.text);
        EXPECT_EQ(s->intValue(), c.i) << c.text;
        EXPECT_EQ(s->uintValue(), c.u) << c.text;
        EXPECT_DOUBLE_EQ(s->doubleValue(), c.d) << c.text;
        EXPECT_FLOAT_EQ(s->floatValue(), static_cast<float>(c.d)) << c.text;
    }
    // The engine's decimal parser keeps 7 digits after the point.
    EXPECT_DOUBLE_EQ(ge::__String::create("3.14159265358979")->doubleValue(), 3.1415926);
}

// The given length is only an upper limit: a zero byte ends the text earlier. The second array has
// no terminator, so there the length alone must stop the copy. Null data gives a null string
// rather than an empty one.
TEST_F(BoxedValues, createWithDataStopsAtNul) {
    const unsigned char bytes[] = {'A', 0, 'B'};
    ge::__String* s = ge::__String::createWithData(bytes, 3);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->getCString(), "A");
    EXPECT_EQ(s->length(), 1);
    const unsigned char plain[] = {'x', 'y'};
    EXPECT_STREQ(ge::__String::createWithData(plain, 2)->getCString(), "xy");
    EXPECT_EQ(ge::__String::createWithData(nullptr, 3), nullptr);
}

TEST_F(BoxedValues, stringFromFileHoldsItsText) {
    char path[] = "/tmp/ge-string-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // 17 is the full length: two lines of 8 characters and the newline between them.
    ASSERT_EQ(write(fd, "line one\nline two", 17), 17);
    close(fd);
    EXPECT_STREQ(ge::__String::createWithContentsOfFile(path)->getCString(), "line one\nline two");
    unlink(path);
    // The file is gone by now, and a failed read must still give a usable empty string, not null.
    EXPECT_STREQ(ge::__String::createWithContentsOfFile(path)->getCString(), "");
}

// An object of another class and null are both unequal rather than errors. The sign of compare
// follows strcmp: a text sorts after its own prefix, so abc against ab is positive.
TEST_F(BoxedValues, stringEqualityAndCompare) {
    ge::__String* a = ge::__String::create("abc");
    EXPECT_TRUE(a->isEqual(ge::__String::create("abc")));
    EXPECT_FALSE(a->isEqual(ge::__String::create("abd")));
    EXPECT_FALSE(a->isEqual(ge::__Integer::create(1)));
    EXPECT_FALSE(a->isEqual(nullptr));
    EXPECT_EQ(a->compare("abc"), 0);
    EXPECT_LT(a->compare("abd"), 0);
    EXPECT_GT(a->compare("ab"), 0);
}

TEST_F(BoxedValues, clonesAreNewAutoreleasedCopies) {
    ge::__String* s = ge::__String::create("text");
    ge::__String* sc = s->clone();
    EXPECT_NE(sc, s);
    EXPECT_STREQ(sc->getCString(), "text");
    // The one reference is the pool's, so a clone must be retained to outlive the pool's next
    // clearing.
    EXPECT_EQ(sc->getReferenceCount(), 1u);
    EXPECT_TRUE(ge::PoolManager::getInstance()->getCurrentPool()->contains(sc));
    // clone returns the concrete class, so getValue can be called on the result without a cast.
    EXPECT_EQ(ge::__Integer::create(-5)->clone()->getValue(), -5);
    EXPECT_EQ(ge::__Double::create(0.25)->clone()->getValue(), 0.25);
    EXPECT_TRUE(ge::__Bool::create(true)->clone()->getValue());
}

// The call goes through two choices: the object's class picks acceptVisitor, and that picks the
// visit overload for its own type.
TEST_F(BoxedValues, eachAcceptsTheVisitorForItsClass) {
    RecordingVisitor v;
    ge::__Bool::create(false)->acceptVisitor(v);
    ge::__Integer::create(3)->acceptVisitor(v);
    ge::__String::create("s")->acceptVisitor(v);
    EXPECT_EQ(v.seen, "bool:false int:3 string:s ");
}

} // namespace
