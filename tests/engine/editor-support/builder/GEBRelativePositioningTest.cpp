// The builder's position, size and scale types against a container and the resolution scale.
#include <gtest/gtest.h>

#include <string>

#include "2d/node/Node.h"
#include "builder/GEBReader.h"
#include "builder/GEBRelativePositioning.h"
#include "engine/base/DirectorTestSupport.h"

using builder::computeAbsolutePosition;
using builder::computeAbsoluteSize;

namespace {

// Checks how a stored pair and a type number turn into a position, a size or a scale. The first
// two tests run a table of cases through computeAbsolutePosition and computeAbsoluteSize,
// capturing stderr to see whether a message was logged, and the third applies scales to a real
// node. The resolution scale is static state in GEBReader that these calculations read, so each
// test sets it first and TearDown puts it back to 1.
class ResolutionScale : public getest::DirectorTestBase {
protected:
    void TearDown() override {
        // Without this reset the 2 or 3 set by a test would still be in force for the next test in
        // the process.
        builder::GEBReader::setResolutionScale(1.0f);
        getest::DirectorTestBase::TearDown();
    }
};

// Types 1 to 3 subtract from the container on one or both axes: type 2 gives 100 - 10 = 90 and 50
// - 10 = 40. Type 5 multiplies by the resolution scale, so 3 becomes 6. Types 6 and -1 give the
// origin without logging.
TEST_F(ResolutionScale, positionTypesMeasureFromTheirCornerOrInPerCent) {
    builder::GEBReader::setResolutionScale(2.0f);
    struct Case {
        int type;
        ge::Vec2 stored;
        ge::Size container;
        ge::Vec2 expected;
    } cases[] = {
        {0, {10, 10}, {100, 50}, {10, 10}},
        {1, {10, 10}, {100, 50}, {10, 40}},
        {2, {10, 10}, {100, 50}, {90, 40}},
        {3, {10, 10}, {100, 50}, {90, 10}},
        {4, {50, 25}, {101, 41}, {50, 10}},  // 50.5 and 10.25, each truncated
        {4, {-50, 25}, {101, 41}, {-50, 10}},  // towards zero, not downwards
        {5, {10, 3}, {100, 50}, {20, 6}},
        {6, {10, 10}, {100, 50}, {0, 0}},
        {-1, {10, 10}, {100, 50}, {0, 0}},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        ge::Vec2 p = computeAbsolutePosition(c.stored, c.type, c.container, "position");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "type " << c.type;
        EXPECT_FLOAT_EQ(p.x, c.expected.x) << "type " << c.type;
        EXPECT_FLOAT_EQ(p.y, c.expected.y) << "type " << c.type;
    }
}

// Unlike a position, a size of unknown type keeps its stored 20 by 30 and logs a message. Type 2
// subtracts from the container: 101 - 20 = 81 and 35 - 30 = 5.
TEST_F(ResolutionScale, sizeTypesAndTheUnknownTypeMessage) {
    builder::GEBReader::setResolutionScale(3.0f);
    struct Case {
        int type;
        ge::Size expected;
        bool logs;
    } cases[] = {
        {0, {20, 30}, false},
        {1, {20, 10}, false},  // 20 % of 101 and 30 % of 35, truncated
        {2, {81, 5}, false},
        {3, {20, 30}, false},
        {4, {20, 10}, false},
        {5, {60, 90}, false},
        {7, {20, 30}, true},
        {-2, {20, 30}, true},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        ge::Size s = computeAbsoluteSize(ge::Size(20, 30), c.type, ge::Size(101, 35));
        const std::string out = testing::internal::GetCapturedStderr();
        EXPECT_EQ(out, c.logs ? "warning: Unknown GEB type.\n" : "") << "type " << c.type;
        EXPECT_FLOAT_EQ(s.width, c.expected.width) << "type " << c.type;
        EXPECT_FLOAT_EQ(s.height, c.expected.height) << "type " << c.type;
    }
}

TEST_F(ResolutionScale, scaleTypeOneMultipliesBothFactorsOthersKeepThem) {
    builder::GEBReader::setResolutionScale(2.0f);
    ge::Node* node = ge::Node::create();
    builder::applyScale(node, 1.0f, 1.0f, 1, "scale");
    EXPECT_FLOAT_EQ(node->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(node->getScaleY(), 2.0f);
    // The factors are set, not multiplied onto the node's current scale of 2, which would give 1
    // and 6 here.
    builder::applyScale(node, 0.5f, 3.0f, 0, "scale");
    EXPECT_FLOAT_EQ(node->getScaleX(), 0.5f);
    EXPECT_FLOAT_EQ(node->getScaleY(), 3.0f);
    builder::applyScale(node, 0.5f, 3.0f, 5, "scale");
    EXPECT_FLOAT_EQ(node->getScaleX(), 0.5f);
    EXPECT_FLOAT_EQ(node->getScaleY(), 3.0f);
}

} // namespace
