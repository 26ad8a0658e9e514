// RichText: the proportional cut of text across rows, node elements starting rows, the row
// arrangement in both modes, lazy rebuilds, element list edits and the fallbacks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/labels/Label.h"
#include "2d/sprites/Sprite.h"
#include "math/Mat4.h"
#include "renderer/Renderer.h"
#include "engine/2d/labels/LabelTestSupport.h"
#include "ui/UIRichText.h"

namespace {

using ge::Size;
using ge::Vec2;
using ge::ui::RichElementCustomNode;
using ge::ui::RichElementImage;
using ge::ui::RichElementText;
using ge::ui::RichText;

// Formats rich texts built from text, image and custom node elements, then reads back the nodes
// laid out under getRowsNode. The fixture's helpers supply a wrapping widget, nodes of known size,
// measured label widths and the rows as strings. Accepted element edits and a change of mode mark
// the format dirty, and formatText or a visit then rebuilds it. The tests therefore edit first,
// format next and check positions, colours and sizes last.
const char* monoFont() { return "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"; }

// The helpers are static and keep no state, so what a test builds is its own and the order of
// tests does not matter.
class RichTextTest : public labeltest::LabelGLTest {
protected:
    // A rich text wrapping at the given width.
    static RichText* wrapping(float width, float height = 100) {
        // A new rich text lays everything out in one row and takes its size from the content.
        // Turning that off is what makes the width set here a limit for the rows.
        RichText* rich = RichText::create();
        EXPECT_NE(rich, nullptr);
        rich->ignoreContentAdaptWithSize(false);
        rich->setContentSize(Size(width, height));
        return rich;
    }

    // A bare node has exactly the size it is given, so rows of boxes can be computed by hand
    // without a font or an image.
    static ge::Node* box(float w, float h) {
        ge::Node* node = ge::Node::create();
        node->setContentSize(Size(w, h));
        return node;
    }

    // Measures with a real label, so a test can derive its row width from the font instead of
    // fixing a number. A label that fails to load is recorded as a failure and counts as 0 wide.
    static float textWidth(const std::string& text, float size) {
        ge::Label* label = ge::Label::createWithTTF(text, monoFont(), size);
        EXPECT_NE(label, nullptr);
        return label ? label->getContentSize().width : 0;
    }

    // The rows as the texts of their labels ("#" for any other node), top row first.
    static std::vector<std::vector<std::string>> rowTexts(RichText* rich) {
        // Relies on the children standing row by row, with one shared y in a row: a change of y
        // between neighbours is what ends a row.
        std::vector<std::pair<float, std::string>> placed;
        for (ge::Node* node : rich->getRowsNode()->getChildren()) {
            auto* label = dynamic_cast<ge::Label*>(node);
            placed.emplace_back(node->getPositionY(), label ? label->getString() : "#");
        }
        std::vector<std::vector<std::string>> rows;
        float lastY = 0;
        for (size_t i = 0; i < placed.size(); ++i) {
            // The comparison is exact because nodes of one row get the same y. The test for i == 0
            // opens the first row even if its y equals the initial 0; without it rows.back() would
            // run on an empty vector.
            if (i == 0 || placed[i].first != lastY) rows.emplace_back();
            rows.back().push_back(placed[i].second);
            lastY = placed[i].first;
        }
        return rows;
    }
};

using Rows = std::vector<std::vector<std::string>>;

TEST_F(RichTextTest, overflowingTextIsCutByTheOverflowingShare) {
    // 10 characters 130 wide in a row of 100: 10 x 0.7 = 7 stay.
    const float w10 = textWidth("abcdefghij", 20);
    ASSERT_GT(w10, 0);
    // In a fixed-width font each character takes 13 of the 130, so seven need 91 and an eighth
    // would reach 104, past the 100 of the row.
    RichText* rich = wrapping(w10 * 100 / 130);
    rich->pushBackElement(RichElementText::create(1, ge::Color3B(255, 0, 0), 200, "abcdefghij", monoFont(), 20));
    rich->formatText();
    EXPECT_EQ(rowTexts(rich), (Rows{{"abcdefg"}, {"hij"}}));
    // Looks at both pieces, since the rest that moves to the second row has to carry the same
    // colour, opacity, anchor and order as the piece that stayed.
    for (ge::Node* node : rich->getRowsNode()->getChildren()) {
        EXPECT_EQ(node->getColor(), ge::Color3B(255, 0, 0)) << "text takes the element's colour";
        EXPECT_EQ(node->getOpacity(), 200);
        EXPECT_EQ(node->getAnchorPoint(), Vec2(0, 0.5f));
        EXPECT_EQ(node->getLocalZOrder(), 1);
    }
}

TEST_F(RichTextTest, theCutIsTakenInSinglePrecision) {
    // 6 characters w wide with 2w/3 left: 6 x (1 - 1/3) is 3.9999998 in single precision.
    float size = 10;
    float w6 = 0;
    // Searches for a font size whose width is a whole multiple of 3. Thirds of it are then exact,
    // which leaves the cut itself as the place where rounding can show.
    for (; size < 40; ++size) {
        w6 = textWidth("abcdef", size);
        if (static_cast<int>(w6) % 3 == 0 && w6 == static_cast<int>(w6)) break;
    }
    ASSERT_LT(size, 40) << "no size with a width divisible by 3";
    const float row = 3 * w6;
    RichText* rich = wrapping(row);
    // The box takes 7w/3 of the 3w row. With w = 72 that is 168 of 216, leaving 48, room for
    // exactly four characters of 12.
    rich->pushBackElement(RichElementCustomNode::create(0, ge::Color3B::WHITE, 255, box(row - 2 * w6 / 3, 10)));
    rich->pushBackElement(RichElementText::create(1, ge::Color3B::WHITE, 255, "abcdef", monoFont(), size));
    rich->formatText();
    // Truncating 3.9999998 keeps three characters although four would fit. A cut that came to a
    // full 4 would give "abcd" and "ef".
    EXPECT_EQ(rowTexts(rich), (Rows{{"#", "abc"}, {"def"}}));
}

TEST_F(RichTextTest, aNodeThatDoesNotFitStartsARow) {
    RichText* rich = wrapping(100);
    rich->pushBackElement(RichElementCustomNode::create(0, ge::Color3B::WHITE, 255, box(60, 20)));
    ge::Node* second = box(60, 30);
    second->setColor(ge::Color3B(1, 2, 3));
    rich->pushBackElement(RichElementCustomNode::create(1, ge::Color3B(200, 0, 0), 9, second));
    rich->pushBackElement(RichElementCustomNode::create(2, ge::Color3B::WHITE, 255, box(40, 10)));
    rich->formatText();
    // 60 + 60 passes 100, so the second box opens a row; 60 + 40 fills that row exactly and the
    // third box stays in it.
    EXPECT_EQ(rowTexts(rich), (Rows{{"#"}, {"#", "#"}}));
    EXPECT_EQ(second->getColor(), ge::Color3B(1, 2, 3)) << "nodes keep their own colour while wrapping";
    EXPECT_EQ(second->getOpacity(), 255);

    // rows 20 and 30 high in a widget 100 high: a block 50 high centred, first row on top
    ge::Node* rows = rich->getRowsNode();
    EXPECT_EQ(rows->getContentSize(), Size(100, 50));
    EXPECT_EQ(rows->getAnchorPoint(), Vec2(0, 0.5f));
    EXPECT_EQ(rows->getPosition(), Vec2(0, 50));
    EXPECT_FLOAT_EQ(rows->getBoundingBox().getMinY(), 25);
    const auto& children = rows->getChildren();
    ASSERT_EQ(children.size(), 3u);
    // A node's y is the middle of its row, counted from the bottom of the block. The first row
    // spans 30 to 50, so 40; the second spans 0 to 30, so 15, also for the box that is just 10
    // high.
    EXPECT_EQ(children.at(0)->getPosition(), Vec2(0, 40));
    EXPECT_EQ(children.at(1)->getPosition(), Vec2(0, 15));
    EXPECT_EQ(children.at(2)->getPosition(), Vec2(60, 15));
    EXPECT_EQ(rich->getContentSize(), Size(100, 100));

    // the vertical space waits for the next rebuild
    rich->setVerticalSpace(5);
    // Setting the space leaves the flag clear, so the formatText below finds nothing to do and the
    // second row stays at 15.
    EXPECT_FALSE(rich->isFormatDirty());
    rich->formatText();
    EXPECT_EQ(children.at(1)->getPosition(), Vec2(0, 15));
    // An empty box is an edit that forces the rebuild without changing a row's width or height, so
    // the move from 15 to 10 comes from the space alone.
    rich->pushBackElement(RichElementCustomNode::create(3, ge::Color3B::WHITE, 255, box(0, 0)));
    rich->formatText();
    EXPECT_EQ(rows->getChildren().at(1)->getPosition(), Vec2(0, 10)) << "spaces are not counted in the height";
    EXPECT_EQ(rows->getContentSize(), Size(100, 50));
}

TEST_F(RichTextTest, singleRowCentresEverythingAndSizesTheWidget) {
    writePng("tall.png", 30, 40);
    RichText* rich = RichText::create();
    ASSERT_NE(rich, nullptr);
    EXPECT_TRUE(rich->isIgnoreContentAdaptWithSize()) << "the default mode";
    EXPECT_EQ(rich->getDescription(), "RichText");
    rich->pushBackElement(RichElementCustomNode::create(0, ge::Color3B(0, 255, 0), 100, box(50, 20)));
    rich->pushBackElement(RichElementImage::create(1, ge::Color3B(0, 0, 255), 255, dir / "tall.png"));
    rich->pushBackElement(RichElementImage::create(2, ge::Color3B::WHITE, 255, dir / "missing.png"));
    rich->formatText();
    const auto& children = rich->getRowsNode()->getChildren();
    ASSERT_EQ(children.size(), 2u) << "the image that does not load adds nothing";
    EXPECT_EQ(children.at(0)->getPosition(), Vec2(0, 20));
    EXPECT_EQ(children.at(1)->getPosition(), Vec2(50, 20));
    EXPECT_EQ(children.at(0)->getColor(), ge::Color3B(0, 255, 0)) << "single row tints every node";
    EXPECT_EQ(children.at(0)->getOpacity(), 100);
    EXPECT_EQ(children.at(1)->getColor(), ge::Color3B(0, 0, 255));
    // The widths add up, 50 + 30, and the tallest node gives the height of 40. Half of that is the
    // y of 20 shared by the nodes and by the block itself.
    EXPECT_EQ(rich->getContentSize(), Size(80, 40));
    EXPECT_EQ(rich->getRowsNode()->getPosition(), Vec2(0, 20));

    // switching mode asks for a rebuild, which the next visit runs
    rich->ignoreContentAdaptWithSize(false);
    EXPECT_TRUE(rich->isFormatDirty());
    // At 60 wide the 50-wide box and the 30-wide image no longer share a row. The widget now keeps
    // the size it is given instead of taking the content's.
    rich->setContentSize(Size(60, 100));
    ge::Renderer* renderer = ge::Director::getInstance()->getRenderer();
    rich->visit(renderer, ge::Mat4::IDENTITY, 0);
    renderer->render();
    EXPECT_FALSE(rich->isFormatDirty());
    EXPECT_EQ(rich->getContentSize(), Size(60, 100));
    // Still two nodes: a rebuild replaces the earlier ones, where appending would leave four.
    EXPECT_EQ(rich->getRowsNode()->getChildren().size(), 2u);
}

TEST_F(RichTextTest, aRowNarrowerThanOneCharacterStillTakesOne) {
    // Neither width holds a character, so the proportional cut alone would give none. At least one
    // has to be taken, or the same remainder would pass from row to row without end.
    for (float width : {0.0f, 1.0f}) {
        SCOPED_TRACE(width);
        RichText* rich = wrapping(width);
        // The last three bytes are one UTF-8 character. It has to stay whole on its row, so the
        // cut counts characters, not bytes.
        rich->pushBackElement(RichElementText::create(0, ge::Color3B::WHITE, 255, "ab\xe4\xb8\x80", monoFont(), 20));
        rich->formatText();
        EXPECT_EQ(rowTexts(rich), (Rows{{"a"}, {"b"}, {"\xe4\xb8\x80"}}));
    }
}

TEST_F(RichTextTest, fontNamesThatAreNoFileUseTheSystemFont) {
    RichText* rich = RichText::create();
    rich->pushBackElement(RichElementText::create(0, ge::Color3B::WHITE, 255, "ab", monoFont(), 12));
    rich->pushBackElement(RichElementText::create(1, ge::Color3B::WHITE, 255, "cd", "Sans", 12));
    // This file exists but holds an image, so finding the path is not enough: the fallback also
    // has to cover a font that fails to load.
    writePng("notafont.ttf", 2, 2);
    rich->pushBackElement(RichElementText::create(2, ge::Color3B::WHITE, 255, "ef", dir / "notafont.ttf", 12));
    rich->formatText();
    const auto& children = rich->getRowsNode()->getChildren();
    ASSERT_EQ(children.size(), 3u);
    const ge::Label::LabelType expected[] = {ge::Label::LabelType::TTF, ge::Label::LabelType::STRING_TEXTURE,
                                             ge::Label::LabelType::STRING_TEXTURE};
    for (size_t i = 0; i < 3; ++i) {
        auto* label = dynamic_cast<ge::Label*>(children.at(i));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getLabelType(), expected[i]) << i;
    }
}

TEST_F(RichTextTest, elementEditsOutsideTheListAreIgnored) {
    RichText* rich = RichText::create();
    ge::Node* node = box(5, 5);
    RichElementCustomNode* a = RichElementCustomNode::create(0, ge::Color3B::WHITE, 255, node);
    RichElementCustomNode* b = RichElementCustomNode::create(1, ge::Color3B::WHITE, 255, box(7, 5));
    EXPECT_EQ(node->getReferenceCount(), 2u) << "the element holds its node";
    rich->pushBackElement(a);
    rich->insertElement(b, 0);
    // Formatting here clears the flag, so the check after the refused edits shows that none of
    // them set it again.
    rich->formatText();
    // With two elements, 3 lies past the end even for an insert, while 2 is already out of range
    // for a removal.
    for (int index : {-1, 3}) rich->insertElement(b, index);
    for (int index : {-1, 2}) rich->removeElement(index);
    rich->insertElement(nullptr, 0);
    EXPECT_FALSE(rich->isFormatDirty());
    ASSERT_EQ(rich->getElements().size(), 2u);
    EXPECT_EQ(rich->getElements().at(0), b);

    RichElementCustomNode* stranger = RichElementCustomNode::create(2, ge::Color3B::WHITE, 255, box(1, 1));
    rich->removeElement(stranger);
    EXPECT_TRUE(rich->isFormatDirty()) << "only the flag changes";
    EXPECT_EQ(rich->getElements().size(), 2u);
    // A literal 0 picks the overload that takes an index. It removes b, which was inserted in
    // front, so the 5 x 5 node of a gives the size.
    rich->removeElement(0);
    rich->formatText();
    EXPECT_EQ(rich->getContentSize(), Size(5, 5));
    rich->removeElement(a);
    rich->formatText();
    EXPECT_TRUE(rich->getRowsNode()->getChildren().empty());
    EXPECT_EQ(rich->getContentSize(), Size(0, 0));
}

} // namespace
