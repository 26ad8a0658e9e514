// createAutoreleased: a made and initialised object goes to the pool, a failed one is deleted.
#include <gtest/gtest.h>

#include <new>

#include "base/AutoreleasePool.h"
#include "base/Create.h"
#include "base/Ref.h"

namespace {

// Exercises both forms of createAutoreleased, the plain one and the one given its own initialising
// function. Widget reports its destruction through a counter owned by the test, so a failed
// creation shows as a null result and one more death. The counter has to outlive the widgets,
// which is why the test empties the pool before it ends.
class Widget : public ge::Ref {
public:
    static Widget* create(bool initSucceeds, int* deaths) {
        return ge::createAutoreleased(new (std::nothrow) Widget(initSucceeds, deaths));
    }
    static Widget* createSized(int size, int* deaths) {
        return ge::createAutoreleased(new (std::nothrow) Widget(true, deaths),
                                      [size](Widget* w) { return w->initWithSize(size); });
    }
    ~Widget() override { ++*deaths; }
    bool init() { return initSucceeds; }
    int size = 0;

protected:
    Widget(bool initSucceeds, int* deaths) : initSucceeds(initSucceeds), deaths(deaths) {}
    // Reached by the lambda written inside createSized.
    bool initWithSize(int value) {
        size = value;
        return value > 0;
    }

private:
    bool initSucceeds;
    int* deaths;
};

ge::AutoreleasePool* pool() { return ge::PoolManager::getInstance()->getCurrentPool(); }

TEST(CreateAutoreleased, initialisedObjectsGoToThePoolFailedOnesAreDeleted) {
    int deaths = 0;
    Widget* made = Widget::create(true, &deaths);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(pool()->contains(made));
    // The single reference is the pool's, so clearing the pool destroys the object.
    EXPECT_EQ(made->getReferenceCount(), 1u);

    EXPECT_EQ(Widget::create(false, &deaths), nullptr);
    EXPECT_EQ(deaths, 1);

    Widget* sized = Widget::createSized(7, &deaths);
    ASSERT_NE(sized, nullptr);
    EXPECT_EQ(sized->size, 7);
    EXPECT_TRUE(pool()->contains(sized));
    EXPECT_EQ(Widget::createSized(0, &deaths), nullptr);
    EXPECT_EQ(deaths, 2);

    // A null object gives null even though the function would report success.
    EXPECT_EQ(ge::createAutoreleased(static_cast<Widget*>(nullptr), [](Widget*) { return true; }), nullptr);
    pool()->clear();
    // Two failed widgets were deleted at once, and clearing the pool ends the two good ones: 2 + 2
    // = 4.
    EXPECT_EQ(deaths, 4);
}

} // namespace
