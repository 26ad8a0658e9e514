// The node loaders: property records by type on the common node properties, and the standard
// loaders' own properties.
#include <gtest/gtest.h>

#include "2d/labels/Label.h"
#include "2d/node/LayerColor.h"
#include "2d/menus/Menu.h"
#include "2d/sprites/Sprite.h"
#include "builder/GEBRelativePositioning.h"
#include "engine/editor-support/builder/ReaderTestSupport.h"
#include "extensions/controls/ControlButton.h"
#include "platform/Image.h"
#include "ui/UIScale9Sprite.h"

using namespace builder;
using gebtest::GebiWriter;

namespace {

// Builds small documents in memory, loads them through the reader and checks the nodes that come
// out. In most tests child() writes a root with one node of a given class, lets a callback add the
// property records, and returns the loaded node. What a node does not take up is then looked for
// in two other places: the captured log, and the custom values kept by the class's loader, reached
// through customOf(). Each call of child() replaces both the reader and the log, so a test checks
// one load before it starts the next.
class NodeLoaderTest : public gebtest::ReaderTest {
protected:
    // A root of the given size holding one node of the class with the properties that write
    // adds (count of them given); the child, or null. The log lines of the load are kept.
    ge::Node* child(const char* className, int count, const std::function<void(GebiWriter&)>& write,
                    ge::Size parentSize = ge::Size(100, 100)) {
        GebiWriter w;
        // The root's size is written as a property, and properties come before children in a node
        // record, so the size is already set when the child's position and size types are worked
        // out against it.
        w.noSequences().nodeHead("GENode").u(0).u(1).u(0).prop(1, "contentSize").f(parentSize.width, true);
        w.f(parentSize.height, true).u(0).u(1);
        // The count must equal the number of records that write adds. The format has no
        // separators, so a wrong count would make the reader take property bytes for the child
        // count, or the reverse.
        w.nodeHead(className).u(0).u(count).u(0);
        write(w);
        w.u(0);
        newReader();
        testing::internal::CaptureStderr();
        ge::Node* root = load(w.document());
        log = testing::internal::GetCapturedStderr();
        // A failed load and a root without its child both give null, so the tests check the result
        // before using it.
        return root && root->getChildren().size() == 1 ? root->getChildren().at(0) : nullptr;
    }
    // Returns the loader's own map, not a copy. The class must be registered, since findLoader
    // gives null for an unknown name.
    ge::ValueMap& customOf(const char* className) { return library()->findLoader(className)->getCustomPropertyValues(); }

    std::string log;
};

// The parent is 100 by 100 unless given. Type 1 measures the position from the top, 100 - 10 = 90;
// type 4 takes 33.3 % of 10 and truncates 3.33 to 3; size type 2 subtracts from the parent, giving
// 80 by 70.
TEST_F(NodeLoaderTest, positionsAndSizesFollowTheirTypesInTheParent) {
    ge::Node* node = child("GENode", 1, [](GebiWriter& w) { w.prop(0, "position").f(0).f(10, true).u(1); });
    ASSERT_NE(node, nullptr);
    EXPECT_FLOAT_EQ(node->getPosition().y, 90.0f);

    node = child("GENode", 1, [](GebiWriter& w) { w.prop(0, "position").f(33.3f).f(0).u(4); }, ge::Size(10, 10));
    ASSERT_NE(node, nullptr);
    EXPECT_FLOAT_EQ(node->getPosition().x, 3.0f);

    node = child("GENode", 1, [](GebiWriter& w) { w.prop(1, "contentSize").f(20, true).f(30, true).u(2); });
    ASSERT_NE(node, nullptr);
    EXPECT_FLOAT_EQ(node->getContentSize().width, 80.0f);
    EXPECT_FLOAT_EQ(node->getContentSize().height, 70.0f);

    // The reading step moves the node whatever the property's name; the applier then logs.
    node = child("GENode", 1, [](GebiWriter& w) { w.prop(0, "where").f(5, true).f(6, true).u(0); });
    ASSERT_NE(node, nullptr);
    EXPECT_FLOAT_EQ(node->getPosition().x, 5.0f);
    EXPECT_EQ(log, "warning: Unexpected property: 'where'!\n\n");
}

// A float, integer or string whose name the node does not know lands in the loader's custom values
// under that name. Of the seven records, tag, visible and skew go to the node and beta is dropped
// for its platform byte, which leaves alpha, count and label.
TEST_F(NodeLoaderTest, commonPropertiesAndCustomValues) {
    ge::Node* node = child("GENode", 7, [](GebiWriter& w) {
        w.prop(7, "alpha").f(0.25f);
        w.prop(7, "beta", 2).f(0.75f);  // read, not applied
        w.prop(6, "tag").s(12);
        w.prop(6, "count").s(-3);
        w.prop(9, "visible").b(false);
        w.prop(24, "label").ref("hello");
        w.prop(27, "skew").f(10, true).f(20, true);
    });
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getTag(), 12);
    EXPECT_FALSE(node->isVisible());
    EXPECT_FLOAT_EQ(node->getSkewY(), 20.0f);
    const ge::ValueMap& custom = customOf("GENode");
    EXPECT_EQ(custom.size(), 3u);
    EXPECT_FLOAT_EQ(custom.at("alpha").asFloat(), 0.25f);
    EXPECT_EQ(custom.at("count").asInt(), -3);
    EXPECT_EQ(custom.at("label").asString(), "hello");
    EXPECT_EQ(custom.count("beta"), 0u);
    EXPECT_EQ(custom.count("tag"), 0u);
    EXPECT_EQ(log, "");
}

TEST_F(NodeLoaderTest, scaleOfTypeOneUsesTheResolutionScaleAndKeepsTheStoredBaseValue) {
    GEBReader::setResolutionScale(2.0f);
    GebiWriter w;
    // One sequence: duration 1, name, id 0, no chained sequence, no callback or sound keyframes,
    // and no auto-play.
    w.u(1).f(1).ref("wave").u(0).s(-1).u(0).u(0).s(-1);
    // Animates the rotation only; the scale is a base value because the sequence 1 animates it.
    w.nodeHead("GENode").u(2);
    // Sequence 0 has one animated property, rotation, with a single keyframe at time 0 and the
    // value 45.
    w.u(0).u(1).ref("rotation").u(5).u(1).f(0).u(1).f(45, true);
    w.u(1).u(1).ref("scale").u(4).u(1).f(0).u(1).f(3, true).f(3, true);
    w.u(1).u(0).prop(4, "scale").f(1).f(1).u(1).u(0);
    newReader();
    ge::Node* root = load(w.document());
    ASSERT_NE(root, nullptr);
    EXPECT_FLOAT_EQ(root->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(root->getScaleY(), 2.0f);
    // Moves the scale away from its loaded value, so that the check after the run proves it was
    // restored rather than never touched.
    root->setScale(5.0f);
    // Sequence 0 leaves the scale alone: it returns to the stored [1, 1] of type 1.
    auto* manager = dynamic_cast<GEBAnimationManager*>(root->getUserObject());
    ASSERT_NE(manager, nullptr);
    manager->runAnimationsForSequenceNamed("wave");
    // The stored 1 is multiplied by the resolution scale again, 1 * 2 = 2. Had the product been
    // kept as the base value with type 1, the result would be 4.
    EXPECT_FLOAT_EQ(root->getScaleX(), 2.0f);
    // The keyframe lies at time 0, so its value holds as soon as the sequence starts, without a
    // frame being run.
    EXPECT_FLOAT_EQ(root->getRotation(), 45.0f);
}

TEST_F(NodeLoaderTest, spriteFramesWithoutNameLoadNothing) {
    ge::Node* node = child("GESprite", 1, [](GebiWriter& w) { w.prop(10, "displayFrame").ref("sheet.plist").ref(""); });
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(reader->getLoadedSpriteSheets().empty());

    // A frame from a whole image.
    auto* image = new ge::Image();
    // 4 by 4 pixels with four bytes each, 64 bytes in all, matching the size and the 8 bits per
    // component passed below.
    std::vector<unsigned char> rgba(4 * 4 * 4, 200);
    ASSERT_TRUE(image->initWithRawData(rgba.data(), static_cast<ssize_t>(rgba.size()), 4, 4, 8, false));
    ASSERT_TRUE(image->saveToFile(dir / "dot.png", false));
    image->release();
    node = child("GESprite", 1, [this](GebiWriter& w) { w.prop(10, "displayFrame").ref("").ref(dir / "dot.png"); });
    auto* sprite = dynamic_cast<ge::Sprite*>(node);
    ASSERT_NE(sprite, nullptr);
    EXPECT_FLOAT_EQ(sprite->getContentSize().width, 4.0f);
}

// The size of a value follows from its type alone, so after an unknown type the reader cannot tell
// where the next record begins. The whole load fails, and the tag record behind it is not applied.
TEST_F(NodeLoaderTest, aPropertyTypeWithoutEncodingEndsTheLoad) {
    ge::Node* node = child("GENode", 2, [](GebiWriter& w) { w.prop(28, "mystery").byte(1).prop(6, "tag").s(1); });
    EXPECT_EQ(node, nullptr);
    EXPECT_EQ(log, "warning: Unexpected property type: '28'!\n\n");
}

TEST_F(NodeLoaderTest, layerColorTakesOpacityPlainLayerLogsIt) {
    ge::Node* node = child("GELayerColor", 2, [](GebiWriter& w) {
        w.prop(12, "opacity").byte(77).prop(13, "color").byte(1).byte(2).byte(3);
    });
    auto* layer = dynamic_cast<ge::LayerColor*>(node);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getOpacity(), 77);
    EXPECT_EQ(layer->getColor().b, 3);
    EXPECT_EQ(log, "");

    // The plain layer has no use for the opacity but its byte is still consumed, so the next
    // record is read correctly. The single log line also shows that isTouchEnabled was accepted.
    node = child("GELayer", 2, [](GebiWriter& w) { w.prop(12, "opacity").byte(77).prop(9, "isTouchEnabled").b(true); });
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(dynamic_cast<ge::LayerColor*>(node), nullptr);
    EXPECT_EQ(log, "warning: Unexpected property: 'opacity'!\n\n");
}

// dynamic_cast of a null pointer gives null, so these checks catch a failed load as well as a node
// of the wrong class.
TEST_F(NodeLoaderTest, standardClassesMakeTheirNodes) {
    for (const char* cls : {"GELabelBMFont", "GELabelTTF"}) {
        EXPECT_NE(dynamic_cast<ge::Label*>(child(cls, 0, [](GebiWriter&) {})), nullptr) << cls;
    }
    ge::Node* menu = child("GEMenu", 1, [](GebiWriter& w) { w.prop(9, "isTouchEnabled").b(false); });
    ASSERT_NE(dynamic_cast<ge::Menu*>(menu), nullptr);
    // The menu does not take on the size of its 100 by 100 parent.
    EXPECT_EQ(menu->getContentSize().width, 0.0f);
    EXPECT_EQ(menu->getContentSize().height, 0.0f);
    EXPECT_EQ(log, "");

    ge::Node* nine = child("GEScale9Sprite", 0, [](GebiWriter&) {});
    ASSERT_NE(dynamic_cast<ge::ui::Scale9Sprite*>(nine), nullptr);
    EXPECT_EQ(nine->getAnchorPoint().x, 0.0f);
    EXPECT_EQ(nine->getAnchorPoint().y, 0.0f);

    nine = child("GEScale9Sprite", 2, [](GebiWriter& w) {
        w.prop(1, "contentSize").f(70, true).f(70, true).u(0);
        w.prop(1, "preferedSize").f(30, true).f(40, true).u(0);
    });
    ASSERT_NE(nine, nullptr);
    // The size comes from preferedSize, not from the 70 by 70 written before it.
    EXPECT_FLOAT_EQ(nine->getContentSize().width, 30.0f);
    EXPECT_FLOAT_EQ(nine->getContentSize().height, 40.0f);
}

// Dimensions lose their fractions, 100.7 becoming 100 and 20.2 becoming 20. The vertical alignment
// is written first, so a horizontal setter that reset it would be noticed.
TEST_F(NodeLoaderTest, labelDimensionsAndAlignmentsAreWholeAndIndependent) {
    ge::Node* node = child("GELabelTTF", 4, [](GebiWriter& w) {
        w.prop(1, "dimensions").f(100.7f).f(20.2f).u(0);
        w.prop(20, "verticalAlignment").s(2);
        w.prop(20, "horizontalAlignment").s(1);
        w.prop(18, "string").ref("hi");
    });
    auto* label = dynamic_cast<ge::Label*>(node);
    ASSERT_NE(label, nullptr);
    EXPECT_FLOAT_EQ(label->getDimensions().width, 100.0f);
    EXPECT_FLOAT_EQ(label->getDimensions().height, 20.0f);
    EXPECT_EQ(label->getHorizontalAlignment(), ge::TextHAlignment::CENTER);
    EXPECT_EQ(label->getVerticalAlignment(), ge::TextVAlignment::BOTTOM);
    EXPECT_EQ(label->getString(), "hi");
}

// The digit that ends the name picks the state: 2 is highlighted and 3 is disabled. Names handled
// this way stay out of the custom values, while a string with an unrelated name, such as caption,
// goes there.
TEST_F(NodeLoaderTest, controlButtonStatesByTheNamesLastDigit) {
    using State = ge::extension::Control::State;
    ge::Node* node = child("GEControlButton", 3, [](GebiWriter& w) {
        w.prop(24, "title|2").ref("pressed");
        w.prop(24, "title|3").ref("off");
        w.prop(24, "caption").ref("custom");
    });
    auto* button = dynamic_cast<ge::extension::ControlButton*>(node);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getTitleForState(State::HIGH_LIGHTED), "pressed");
    EXPECT_EQ(button->getTitleForState(State::DISABLED), "off");
    EXPECT_EQ(customOf("GEControlButton").at("caption").asString(), "custom");
    EXPECT_EQ(customOf("GEControlButton").count("title|2"), 0u);
}

TEST_F(NodeLoaderTest, theFirstLoaderOfANameStays) {
    NodeLoader* sprite = library()->findLoader("GESprite");
    NodeLoader* other = NodeLoader::create();
    // The name is already taken, so this call changes nothing. The new loader keeps just the
    // reference that belongs to the autorelease pool and goes away with it.
    library()->registerLoader("GESprite", other);
    EXPECT_EQ(library()->findLoader("GESprite"), sprite);
    EXPECT_EQ(other->getReferenceCount(), 1u);  // not kept
    EXPECT_EQ(library()->findLoader("GEUnknown"), nullptr);
    // Loading a document confirms that the class still makes a sprite, which a plain NodeLoader
    // would not.
    EXPECT_NE(dynamic_cast<ge::Sprite*>(child("GESprite", 0, [](GebiWriter&) {})), nullptr);
}

} // namespace
