// System-font label wrapper: the calls it makes on its inner label, the content size that stays
// stale until a visit or a question, flipping, the effects (a stroke and a shadow go together),
// and its description.
#include <gtest/gtest.h>

#include <string>

#include "2d/labels/Label.h"
#include "2d/labels/LabelTTF.h"
#include "base/Director.h"
#include "engine/2d/labels/LabelTestSupport.h"
#include "math/Mat4.h"

namespace {

// Needs nothing beyond the base fixture. The tests keep a pointer to the wrapper's inner label,
// call a method on the wrapper and look at what arrived on the inner label. The wrapper holds a
// copy of the inner size that may be out of date: calling Node::getContentSize explicitly reads
// that copy as it is, while the wrapper's own getContentSize refreshes it first. Checks of the
// stale value must therefore come before any plain question.
class LabelTTFTest : public labeltest::LabelGLTest {};

// Checks the start values, then the two events that refresh the size (a visit and a question), and
// last a table of setters, each of which must reach the inner label and leave the copied size
// alone until asked.
TEST_F(LabelTTFTest, innerLabelGetsTheSystemFontAndTheWrapperItsSizeWhenDrawnOrAsked) {
    ge::LabelTTF* wrapper = ge::LabelTTF::create("ab", "Sans", 14);
    ASSERT_NE(wrapper, nullptr);
    ge::Label* inner = wrapper->getInnerLabel();
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(wrapper->getChildrenCount(), 1);
    EXPECT_EQ(inner->getAnchorPoint(), ge::Vec2(0, 0));
    EXPECT_EQ(wrapper->getAnchorPoint(), ge::Vec2(0.5f, 0.5f));
    // Cascading lets a colour or opacity set on the wrapper reach the inner label, which is its
    // child.
    EXPECT_TRUE(wrapper->isCascadeColorEnabled());
    EXPECT_TRUE(wrapper->isCascadeOpacityEnabled());
    EXPECT_EQ(inner->getSystemFontName(), "Sans");
    EXPECT_FLOAT_EQ(inner->getSystemFontSize(), 14);
    EXPECT_EQ(wrapper->getHorizontalAlignment(), ge::TextHAlignment::CENTER);
    EXPECT_EQ(wrapper->getVerticalAlignment(), ge::TextVAlignment::TOP);
    EXPECT_EQ(wrapper->getString(), "ab");

    const ge::Size two = wrapper->getContentSize();
    EXPECT_GT(two.width, 0);
    EXPECT_EQ(two, inner->getContentSize());

    // The size the node holds stays as it was until the next visit or question.
    wrapper->setString("abcdefgh");
    // The qualified call skips the wrapper's override; a plain getContentSize would refresh the
    // size and hide the stale state.
    EXPECT_EQ(wrapper->Node::getContentSize(), two);
    ge::Renderer* renderer = ge::Director::getInstance()->getRenderer();
    // Passes no flags, so the size must be refreshed even when the transform is not reported as
    // changed.
    wrapper->visit(renderer, ge::Mat4::IDENTITY, 0);
    const ge::Size eight = wrapper->Node::getContentSize();
    EXPECT_GT(eight.width, two.width);
    EXPECT_EQ(eight, inner->getContentSize());
    wrapper->setString("ab");
    EXPECT_EQ(wrapper->Node::getContentSize(), eight);
    // The bounding box counts as a question too: it shows the size of "ab" again although the
    // stored one still belonged to the eight letters.
    EXPECT_EQ(wrapper->getBoundingBox().size, two);

    // The rows run in order on the same wrapper and build on each other: the vertical row expects
    // the RIGHT set by the row before it, and the final size comes from the dimensions row.
    // Reordering them breaks the checks.
    const struct Setter {
        const char* name;
        void (*apply)(ge::LabelTTF*);
        bool (*check)(const ge::Label*);
    } setters[] = {
        {"font size", [](ge::LabelTTF* w) { w->setFontSize(20); },
         [](const ge::Label* l) { return l->getSystemFontSize() == 20; }},
        {"font name", [](ge::LabelTTF* w) { w->setFontName("Serif"); },
         [](const ge::Label* l) { return l->getSystemFontName() == "Serif"; }},
        {"dimensions", [](ge::LabelTTF* w) { w->setDimensions(ge::Size(90, 40)); },
         [](const ge::Label* l) { return l->getDimensions() == ge::Size(90, 40); }},
        {"horizontal", [](ge::LabelTTF* w) { w->setHorizontalAlignment(ge::TextHAlignment::RIGHT); },
         [](const ge::Label* l) { return l->getHorizontalAlignment() == ge::TextHAlignment::RIGHT; }},
        {"vertical keeps horizontal", [](ge::LabelTTF* w) { w->setVerticalAlignment(ge::TextVAlignment::BOTTOM); },
         [](const ge::Label* l) {
             return l->getVerticalAlignment() == ge::TextVAlignment::BOTTOM &&
                    l->getHorizontalAlignment() == ge::TextHAlignment::RIGHT;
         }},
    };
    for (const Setter& s : setters) {
        // A plain question before the setter brings the copy up to date, so any staleness seen
        // afterwards belongs to this setter.
        const ge::Size before = wrapper->getContentSize();
        s.apply(wrapper);
        EXPECT_TRUE(s.check(inner)) << s.name;
        EXPECT_EQ(wrapper->Node::getContentSize(), before) << s.name << ": stale until asked";
        EXPECT_EQ(wrapper->getContentSize(), inner->getContentSize()) << s.name;
    }
    EXPECT_EQ(wrapper->getContentSize(), ge::Size(90, 40));
}

// The first two rows are equal on purpose: setting the same flip again must leave the scale at -1,
// where a toggle would turn it back to 1. The flip stays on the inner label, and the wrapper's own
// scale remains 1.
TEST_F(LabelTTFTest, flippingSetsTheInnerScaleAndNeverToggles) {
    ge::LabelTTF* wrapper = ge::LabelTTF::create("ab", "Sans", 12);
    const struct Case {
        bool flipX, flipY;
        float scaleX, scaleY;
    } cases[] = {{true, false, -1, 1}, {true, false, -1, 1}, {true, true, -1, -1}, {false, true, 1, -1}, {false, false, 1, 1}};
    for (const Case& c : cases) {
        wrapper->setFlippedX(c.flipX);
        wrapper->setFlippedY(c.flipY);
        EXPECT_FLOAT_EQ(wrapper->getInnerLabel()->getScaleX(), c.scaleX) << c.flipX << c.flipY;
        EXPECT_FLOAT_EQ(wrapper->getInnerLabel()->getScaleY(), c.scaleY) << c.flipX << c.flipY;
        EXPECT_FLOAT_EQ(wrapper->getScaleX(), 1);
    }
}

// Sets a stroke and a shadow together, then calls one of the two disable methods; either must
// remove both effects. A new wrapper is made for each round so that the second starts with both
// effects on again.
TEST_F(LabelTTFTest, eachDisableClearsStrokeAndShadowAndKeepsTheFont) {
    for (bool byShadow : {true, false}) {
        ge::LabelTTF* wrapper = ge::LabelTTF::create("ab", "Sans", 14);
        ge::Label* inner = wrapper->getInnerLabel();
        wrapper->setFontFillColor(ge::Color3B(10, 20, 30));
        EXPECT_EQ(inner->getTextColor(), ge::Color4B(10, 20, 30, 255));
        wrapper->enableStroke(ge::Color3B(255, 0, 0), 2.7f);
        EXPECT_EQ(inner->getLabelEffectType(), ge::Label::LabelEffect::OUTLINE);
        // The stroke size 2.7 is cut to the whole number 2.
        EXPECT_EQ(inner->getOutlineSize(), 2);
        EXPECT_EQ(inner->getEffectColor(), ge::Color4B(255, 0, 0, 255));
        wrapper->enableShadow(ge::Size(3, -4), 0.5f, 2.9f);
        EXPECT_TRUE(inner->isShadowEnabled());
        EXPECT_EQ(inner->getShadowColor(), ge::Color3B(0, 0, 0));
        // The opacity is stored as a byte: 0.5 * 255 = 127.5 becomes 127. The call takes no
        // colour, and the shadow is black.
        EXPECT_NEAR(inner->getShadowOpacity(), 127 / 255.0f, 1e-6f);
        EXPECT_EQ(inner->getShadowOffset(), ge::Size(3, -4));

        if (byShadow) {
            wrapper->disableShadow();
        } else {
            wrapper->disableStroke();
        }
        EXPECT_EQ(inner->getLabelEffectType(), ge::Label::LabelEffect::NORMAL) << byShadow;
        EXPECT_EQ(inner->getOutlineSize(), 0) << byShadow;
        EXPECT_FALSE(inner->isShadowEnabled()) << byShadow;
        // Removing the effects must not reset the label: font name, size and fill colour are the
        // ones set before.
        EXPECT_EQ(wrapper->getFontName(), "Sans") << byShadow;
        EXPECT_FLOAT_EQ(wrapper->getFontSize(), 14) << byShadow;
        EXPECT_EQ(inner->getTextColor(), ge::Color4B(10, 20, 30, 255)) << byShadow;
    }
}

// Creates a wrapper from a font definition and reads the values back, then checks the text form
// and the form without arguments.
TEST_F(LabelTTFTest, fontDefinitionFormAndDescription) {
    ge::FontDefinition definition;
    definition.fontName = "Serif";
    definition.fontSize = 18;
    definition.alignment = ge::TextHAlignment::RIGHT;
    definition.fontFillColor = ge::Color3B(1, 2, 3);
    ge::LabelTTF* wrapper = ge::LabelTTF::createWithFontDefinition("xy", definition);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(wrapper->getString(), "xy");
    EXPECT_EQ(wrapper->getTextDefinition().fontName, "Serif");
    EXPECT_EQ(wrapper->getTextDefinition().fontSize, 18);
    EXPECT_EQ(wrapper->getTextDefinition().fontFillColor, ge::Color3B(1, 2, 3));
    EXPECT_GT(wrapper->getContentSize().width, 0);

    ge::LabelTTF* plain = ge::LabelTTF::create("it's", "Sans", 12.5f);
    // The size is printed with six decimals, and the quote inside the text is not escaped.
    EXPECT_EQ(plain->getDescription(), "<LabelTTF | FontName = Sans, FontSize = 12.500000, Label = 'it's'>");
    ge::LabelTTF* bare = ge::LabelTTF::create();
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->getString(), "");
    // The inner label exists even for an empty wrapper, so later setters have something to act on.
    EXPECT_EQ(bare->getChildrenCount(), 1);
}

} // namespace
