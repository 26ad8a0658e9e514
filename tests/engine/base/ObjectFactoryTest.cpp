// Object factory: class names to creators.
#include <gtest/gtest.h>

#include <string>

#include "base/ObjectFactory.h"
#include "base/Ref.h"

namespace {

// Registers creators under class names and tells from the kind number of the object made which
// creator ran. A record is registered either by constructing it with a name and a creator or by
// filling in its fields and passing it to registerType. Created objects go through kindOf, which
// also frees them. The registry outlives each test, so every test uses names of its own.
struct Made : ge::Ref {
    explicit Made(int k) : kind(k) {}
    int kind;
};

ge::Ref* makeOne() { return new Made(1); }
ge::Ref* makeTwo() { return new Made(2); }

// Takes over the caller's count: the kind is read first because the release may delete the object.
// Null gives 0, a number no creator here uses. The cast holds only for objects that are Made.
int kindOf(ge::Ref* object) {
    if (!object) return 0;
    int kind = static_cast<Made*>(object)->kind;
    object->release();
    return kind;
}

// Registered at static initialisation, like the readers and widgets are.
ge::ObjectFactory::TypeInfo g_staticRecord("FactoryTestStatic", makeOne);

TEST(ObjectFactory, staticRegistrationCreatesANewObjectEachTime) {
    auto* factory = ge::ObjectFactory::getInstance();
    ge::Ref* a = factory->createObject("FactoryTestStatic");
    ge::Ref* b = factory->createObject("FactoryTestStatic");
    // Compared while both objects are alive, since the address of a freed one could be used again.
    EXPECT_NE(a, b);
    EXPECT_EQ(kindOf(a), 1);
    EXPECT_EQ(kindOf(b), 1);
}

TEST(ObjectFactory, firstRegistrationOfANameWins) {
    ge::ObjectFactory::TypeInfo first("FactoryTestFirst", makeOne);
    // The second registration is dropped without an error, so the kind below is 1 and not 2.
    ge::ObjectFactory::TypeInfo second("FactoryTestFirst", makeTwo);
    EXPECT_EQ(kindOf(ge::ObjectFactory::getInstance()->createObject("FactoryTestFirst")), 1);
}

TEST(ObjectFactory, recordWithBothCreatorsUsesThePlainOne) {
    ge::ObjectFactory::TypeInfo both;
    both.className = "FactoryTestBoth";
    both.creator = makeOne;
    both.creatorFunction = [] { return static_cast<ge::Ref*>(new Made(3)); };
    ge::ObjectFactory::getInstance()->registerType(both);
    EXPECT_EQ(kindOf(ge::ObjectFactory::getInstance()->createObject("FactoryTestBoth")), 1);
}

TEST(ObjectFactory, functionCreatorServesWhenThereIsNoPlainOneAndNeitherAnswersNull) {
    ge::ObjectFactory::TypeInfo scripted;
    scripted.className = "FactoryTestScripted";
    scripted.creatorFunction = [] { return static_cast<ge::Ref*>(new Made(4)); };
    ge::ObjectFactory::getInstance()->registerType(scripted);
    EXPECT_EQ(kindOf(ge::ObjectFactory::getInstance()->createObject("FactoryTestScripted")), 4);

    // A record with no creator at all can be registered, but asking for its object gives null,
    // just as an unknown name does.
    ge::ObjectFactory::TypeInfo empty;
    empty.className = "FactoryTestEmpty";
    ge::ObjectFactory::getInstance()->registerType(empty);
    EXPECT_EQ(ge::ObjectFactory::getInstance()->createObject("FactoryTestEmpty"), nullptr);
}

TEST(ObjectFactory, unknownNameAnswersNullAndALaterRegistrationStillWorks) {
    auto* factory = ge::ObjectFactory::getInstance();
    // A name of this run's own: the registry keeps what earlier runs in the process registered.
    static int run = 0;
    // The first run asks for FactoryTestLate1, a repeated run in the same process for
    // FactoryTestLate2.
    const std::string name = "FactoryTestLate" + std::to_string(++run);
    EXPECT_EQ(factory->createObject(name), nullptr);
    // Asked twice before registering, to show that a failed lookup leaves nothing behind that
    // would block the name.
    EXPECT_EQ(factory->createObject(name), nullptr);
    ge::ObjectFactory::TypeInfo late(name, makeTwo);
    EXPECT_EQ(kindOf(factory->createObject(name)), 2);
}

TEST(ObjectFactory, copiedRecordKeepsAllThreeFields) {
    ge::ObjectFactory::TypeInfo original;
    original.className = "FactoryTestCopy";
    original.creator = makeTwo;
    // Never called here; the test only asks whether the copy has a function too.
    original.creatorFunction = [] { return static_cast<ge::Ref*>(nullptr); };
    ge::ObjectFactory::TypeInfo copy(original);
    EXPECT_EQ(copy.className, "FactoryTestCopy");
    EXPECT_EQ(copy.creator, &makeTwo);
    EXPECT_TRUE(static_cast<bool>(copy.creatorFunction));
}

} // namespace
