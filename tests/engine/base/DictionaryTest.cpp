// __Dictionary: key kinds, replacement, full-length keys, removal and cloning.
#include <gtest/gtest.h>

#include <string>

#include "base/AutoreleasePool.h"
#include "base/Boxed.h"
#include "base/Dictionary.h"
#include "base/String.h"

namespace {

// Exercises the dictionary mainly through reference counts and destructor runs. A Probe adds one
// to a counter owned by the test when it dies, so a test can tell an object that was merely
// released from one that was destroyed. Dictionaries and boxed values made with create() wait in
// the autorelease pool, which the fixture clears after each test, while objects made with new are
// released by hand.
struct Probe : ge::Ref {
    explicit Probe(int* deaths = nullptr) : deaths(deaths) {}
    ~Probe() override {
        if (deaths) ++*deaths;
    }
    int* deaths;
};

class Dictionary : public testing::Test {
protected:
    void TearDown() override { ge::PoolManager::getInstance()->getCurrentPool()->clear(); }
};

TEST_F(Dictionary, settingTheSameObjectAgainKeepsItsCount) {
    auto* d = ge::__Dictionary::create();
    auto* p = new Probe();
    d->setObject(p, "k");
    EXPECT_EQ(p->getReferenceCount(), 2u);
    // The count is 2 here, one for the test and one for the dictionary. Setting the same object
    // again must neither add a reference nor drop the one held.
    d->setObject(p, "k");
    EXPECT_EQ(p->getReferenceCount(), 2u);
    EXPECT_EQ(d->count(), 1u);
    p->release();
}

// The new object lives only through the old one: the old must survive until the new is held.
struct Holder : ge::Ref {
    ge::Ref* held;
    explicit Holder(ge::Ref* r) : held(r) {}
    ~Holder() override { held->release(); }
};

TEST_F(Dictionary, replacementKeepsTheOldObjectAliveAcrossTheSwap) {
    auto* d = ge::__Dictionary::create();
    int deaths = 0;
    auto* inner = new Probe(&deaths);
    auto* outer = new Holder(inner);   // takes inner's only reference
    d->setObject(outer, "k");
    outer->release();
    // The dictionary now holds the only reference to outer. Retaining inner first takes it from 1
    // to 2, and outer's destructor then brings it back to 1. In the other order inner would reach
    // 0 and die before it was stored.
    d->setObject(inner, "k");
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(d->objectForKey("k"), inner);
    EXPECT_EQ(inner->getReferenceCount(), 1u);
    d->removeObjectForKey("k");
    EXPECT_EQ(deaths, 1);
}

TEST_F(Dictionary, replacementReleasesTheOldObjectOnce) {
    auto* d = ge::__Dictionary::create();
    auto* a = new Probe();
    auto* b = new Probe();
    d->setObject(a, "k");
    d->setObject(b, "k");
    EXPECT_EQ(a->getReferenceCount(), 1u);
    EXPECT_EQ(b->getReferenceCount(), 2u);
    EXPECT_EQ(d->count(), 1u);
    a->release();
    b->release();
}

TEST_F(Dictionary, longKeysKeepTheirFullText) {
    auto* d = ge::__Dictionary::create();
    std::string tail(256, 'z');
    // Both keys run past 256 characters and differ only at the front, so cutting them to their
    // tail would merge the two entries and cutting them anywhere would break the exact lookups.
    std::string k1 = "first" + tail, k2 = "second" + tail;
    auto* a = ge::__Integer::create(1);
    auto* b = ge::__Integer::create(2);
    d->setObject(a, k1);
    d->setObject(b, k2);
    EXPECT_EQ(d->count(), 2u);
    EXPECT_EQ(d->objectForKey(k1), a);
    EXPECT_EQ(d->objectForKey(k2), b);
    EXPECT_EQ(d->objectForKey(tail), nullptr);
}

TEST_F(Dictionary, keyKindIsFixedByTheFirstInsertion) {
    auto* d = ge::__Dictionary::create();
    EXPECT_EQ(d->objectForKey("x"), nullptr);
    EXPECT_EQ(d->getKeyKind(), ge::__Dictionary::KeyKind::UNDECIDED);
    auto* v = ge::__Integer::create(7);
    d->setObject(v, intptr_t(42));
    EXPECT_EQ(d->getKeyKind(), ge::__Dictionary::KeyKind::INT);
    EXPECT_EQ(d->objectForKey(intptr_t(42)), v);
    d->setObject(v, "42");   // refused: the other key kind
    EXPECT_EQ(d->count(), 1u);
    EXPECT_EQ(d->objectForKey("42"), nullptr);
    d->removeObjectForKey(intptr_t(42));
    EXPECT_EQ(d->count(), 0u);
    // Emptying the dictionary does not make the kind undecided again.
    EXPECT_EQ(d->getKeyKind(), ge::__Dictionary::KeyKind::INT);
}

TEST_F(Dictionary, removalReleasesAndDestructionReleasesAll) {
    int deaths = 0;
    auto* d = new ge::__Dictionary();
    for (int i = 0; i < 3; ++i) {
        auto* p = new Probe(&deaths);
        d->setObject(p, "k" + std::to_string(i));
        // With the test's reference gone the dictionary is the sole owner, so removing an entry
        // destroys its Probe at once.
        p->release();
    }
    d->removeObjectForKey("k1");
    EXPECT_EQ(deaths, 1);
    d->removeObjectForKey("absent");
    EXPECT_EQ(d->count(), 2u);
    // This dictionary came from new and is not in the pool, so the release destroys it here: one
    // death from the removal plus the two remaining entries makes 3.
    d->release();
    EXPECT_EQ(deaths, 3);
}

TEST_F(Dictionary, cloneCopiesClonableObjectsAndLeavesTheOthersOut) {
    auto* d = ge::__Dictionary::create();
    auto* s = ge::__String::create("text");
    auto* plain = new Probe();
    d->setObject(s, "s");
    d->setObject(plain, "plain");
    d->setObject(ge::__Integer::create(5), "n");
    plain->release();
    ge::__Dictionary* c = d->clone();
    // Three entries went in, and the Probe, which is not clonable, is left out.
    EXPECT_EQ(c->count(), 2u);
    auto* cs = dynamic_cast<ge::__String*>(c->objectForKey("s"));
    ASSERT_NE(cs, nullptr);
    EXPECT_NE(cs, s);
    EXPECT_STREQ(cs->getCString(), "text");
    EXPECT_EQ(c->objectForKey("plain"), nullptr);
    EXPECT_EQ(dynamic_cast<ge::__Integer*>(c->objectForKey("n"))->getValue(), 5);
    EXPECT_EQ(ge::__Dictionary::create()->clone()->count(), 0u);

    auto* byInt = ge::__Dictionary::create();
    byInt->setObject(ge::__Bool::create(true), intptr_t(-3));
    EXPECT_TRUE(dynamic_cast<ge::__Bool*>(byInt->clone()->objectForKey(intptr_t(-3)))->getValue());
}

} // namespace
