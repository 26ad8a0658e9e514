// Observer list of the notification centre and the handler lookup by name.
#include <gtest/gtest.h>

#include <string>

#include "base/NotificationCenter.h"
#include "base/Ref.h"

namespace {

// Registers observers under names with numeric handlers and reads them back through
// scriptHandlerForName, which answers the handler of the earliest observer still registered under
// exactly that name, or 0 when there is none. The fixture gives each test the shared centre and
// two targets, and destroys the centre afterwards so that no observer reaches the next test.
struct NcTarget : ge::Ref {};

class NotificationObserverListTest : public ::testing::Test {
protected:
    // Runs before the fixture's members are destroyed, so the centre goes while both targets still
    // exist.
    void TearDown() override { ge::NotificationCenter::destroyInstance(); }
    ge::NotificationCenter* center = ge::NotificationCenter::getInstance();
    NcTarget a;
    NcTarget b;
};

TEST_F(NotificationObserverListTest, scriptHandlerForNameFindsFirstObserverOfThatName) {
    center->addObserver(&a, "login", 11);
    center->addObserver(&b, "login", 12);
    center->addObserver(&a, "logout", 13);
    struct Case {
        const char* name;
        int handler;
    };
    // The names that must give 0 differ from a registered one by case, by a missing ending or by a
    // trailing blank.
    const Case cases[] = {
        {"login", 11}, {"logout", 13}, {"", 0}, {"LOGIN", 0}, {"log", 0}, {"login ", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(center->scriptHandlerForName(c.name), c.handler) << "name '" << c.name << "'";
    }
}

TEST_F(NotificationObserverListTest, emptyListAndEmptyNameGiveNoHandler) {
    EXPECT_EQ(center->scriptHandlerForName("login"), 0);
    EXPECT_EQ(center->scriptHandlerForName(""), 0);
    center->addObserver(&a, "", 5);  // an observer of the empty name is never matched
    EXPECT_EQ(center->scriptHandlerForName(""), 0);
}

TEST_F(NotificationObserverListTest, sameTargetAndNameIsKeptOnce) {
    EXPECT_TRUE(center->addObserver(&a, "login", 11));
    // The refused call must not overwrite the first handler: the lookup below still gives 11, not
    // 99.
    EXPECT_FALSE(center->addObserver(&a, "login", 99));
    EXPECT_EQ(center->observers().size(), 1u);
    EXPECT_EQ(center->scriptHandlerForName("login"), 11);
}

TEST_F(NotificationObserverListTest, removingAnObserverExposesTheNextOne) {
    center->addObserver(&a, "login", 11);
    center->addObserver(&b, "login", 12);
    // Target and name must both match; b observes login only, so nothing is removed here.
    EXPECT_FALSE(center->removeObserver(&b, "logout"));
    EXPECT_TRUE(center->removeObserver(&a, "login"));
    EXPECT_EQ(center->scriptHandlerForName("login"), 12);
    EXPECT_FALSE(center->removeObserver(&a, "login"));
    EXPECT_TRUE(center->removeObserver(&b, "login"));
    EXPECT_EQ(center->scriptHandlerForName("login"), 0);
}

TEST_F(NotificationObserverListTest, removeAllObserversDropsOnlyThatTarget) {
    center->addObserver(&a, "login", 11);
    center->addObserver(&b, "login", 12);
    center->addObserver(&a, "logout", 13);
    // The result is the number of observers removed: a has login and logout, hence 2, and 0 when
    // asked again.
    EXPECT_EQ(center->removeAllObservers(&a), 2);
    EXPECT_EQ(center->scriptHandlerForName("login"), 12);
    EXPECT_EQ(center->scriptHandlerForName("logout"), 0);
    EXPECT_EQ(center->removeAllObservers(&a), 0);
}

}  // namespace
