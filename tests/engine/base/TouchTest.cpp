// Touch position updates.
#include <gtest/gtest.h>

#include "base/Touch.h"

namespace {

// Updates one touch twice: the first call sets start, current and previous point alike to (10,
// 20), the second moves x to 15, keeps 10 as previous and leaves the start alone.
TEST(Touch, firstUpdateHasNoMovementAndLaterOnesKeepThePreviousPoint) {
    auto* touch = new ge::Touch();
    touch->setTouchInfo(3, 10, 20);
    EXPECT_EQ(touch->getId(), 3);
    for (const ge::Vec2& p : {touch->getStartLocationInView(), touch->getLocationInView(),
                              touch->getPreviousLocationInView()}) {
        EXPECT_EQ(p.x, 10);
        EXPECT_EQ(p.y, 20);
    }
    touch->setTouchInfo(3, 15, 20);
    EXPECT_EQ(touch->getPreviousLocationInView().x, 10);
    EXPECT_EQ(touch->getLocationInView().x, 15);
    EXPECT_EQ(touch->getStartLocationInView().x, 10);
    // Reference counted, so released and not deleted.
    touch->release();
}

} // namespace
