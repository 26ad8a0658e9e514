// ge::ui::RichText and its elements: row building with the proportional cut of text, and the
// arrangement of the rows. Main thread only.
#include "ui/UIRichText.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

#include "2d/labels/Label.h"
#include "2d/sprites/Sprite.h"
#include "base/FileUtils.h"
#include "base/Log.h"
#include "base/Utf8.h"
#include "ui/UIHelper.h"

namespace ge {
namespace ui {

namespace {

// Turns a list of text, image and custom elements into rows of nodes under rowsNode. Changes to
// the list only set formatDirty; adaptRenderers later calls formatText, which rebuilds everything.
// With ignoreSize all renderers share one endless row; otherwise handleTextRenderer and
// handleCustomRenderer break rows, using spaceLeft as the width still free in the last one.
// formatRenderers then positions the collected nodes, hands them to rowsNode, empties rows and
// sets the content size. The templated helper here makes elements, deleting one whose init fails
// and autoreleasing the others.
template <class Element, class... Args>
Element* richElementCreate(Element* element, Args&&... args) {
    if (!element) return nullptr;
    if (!element->init(std::forward<Args>(args)...)) {
        delete element;
        return nullptr;
    }
    element->autorelease();
    return element;
}

// A font name that is no file is a system font of that name; so is a file that is no font.
Label* richTextMakeLabel(const std::string& text, const std::string& fontName, float fontSize) {
    FileUtils* files = FileUtils::getInstance();
    // A file that exists but yields no label falls through to the system font below, so a bad font
    // file still shows text.
    if (files && files->isFileExist(fontName)) {
        if (Label* label = Label::createWithTTF(text, fontName, fontSize, Size::ZERO, TextHAlignment::LEFT,
                                                TextVAlignment::TOP)) {
            return label;
        }
    }
    return Label::createWithSystemFont(text, fontName, fontSize, Size::ZERO, TextHAlignment::LEFT,
                                       TextVAlignment::TOP);
}

} // namespace

// [SECTION] Elements

bool RichElement::init(int elementTag, const Color3B& elementColor, uint8_t elementOpacity) {
    tag = elementTag;
    color = elementColor;
    opacity = elementOpacity;
    return true;
}

RichElementText* RichElementText::create(int tag, const Color3B& color, uint8_t opacity, const std::string& text,
                                         const std::string& fontName, float fontSize) {
    return richElementCreate(new (std::nothrow) RichElementText(), tag, color, opacity, text, fontName, fontSize);
}

bool RichElementText::init(int elementTag, const Color3B& elementColor, uint8_t elementOpacity,
                           const std::string& elementText, const std::string& elementFont, float elementFontSize) {
    if (!RichElement::init(elementTag, elementColor, elementOpacity)) return false;
    text = elementText;
    fontName = elementFont;
    fontSize = elementFontSize;
    return true;
}

RichElementImage* RichElementImage::create(int tag, const Color3B& color, uint8_t opacity,
                                           const std::string& filePath) {
    return richElementCreate(new (std::nothrow) RichElementImage(), tag, color, opacity, filePath);
}

bool RichElementImage::init(int elementTag, const Color3B& elementColor, uint8_t elementOpacity,
                            const std::string& filePath) {
    if (!RichElement::init(elementTag, elementColor, elementOpacity)) return false;
    imagePath = filePath;
    return true;
}

RichElementCustomNode* RichElementCustomNode::create(int tag, const Color3B& color, uint8_t opacity,
                                                     Node* node) {
    return richElementCreate(new (std::nothrow) RichElementCustomNode(), tag, color, opacity, node);
}

bool RichElementCustomNode::init(int elementTag, const Color3B& elementColor, uint8_t elementOpacity, Node* node) {
    if (!RichElement::init(elementTag, elementColor, elementOpacity)) return false;
    customNode = node;
    return true;
}

RichElementCustomNode::~RichElementCustomNode() = default;

// [SECTION] RichText

RichText* RichText::create() {
    auto* widget = new (std::nothrow) RichText();
    if (!widget) return nullptr;
    if (!widget->init()) {
        delete widget;
        return nullptr;
    }
    widget->autorelease();
    return widget;
}

RichText::~RichText() = default;

bool RichText::init() {
    return Widget::init();
}

void RichText::initRenderer() {
    // All renderers live under this one node, so a rebuild can clear them together; without it
    // formatText does nothing.
    rowsNode = Node::create();
    if (rowsNode) addProtectedChild(rowsNode, 0, -1);
}

std::string RichText::getDescription() const { return "RichText"; }

void RichText::setAnchorPoint(const Vec2& point) {
    // Goes straight to the Node version and so bypasses whatever Widget does for an anchor change.
    Node::setAnchorPoint(point);
}

Size RichText::getVirtualRendererSize() const {
    return rowsNode ? rowsNode->getContentSize() : Size::ZERO;
}

void RichText::ignoreContentAdaptWithSize(bool ignore) {
    // Switching the mode changes how rows are broken, so it asks for a rebuild; setting the same
    // value again costs nothing.
    if (ignoreSize != ignore) {
        formatDirty = true;
        Widget::ignoreContentAdaptWithSize(ignore);
    }
}

void RichText::adaptRenderers() {
    formatText();
}

void RichText::insertElement(RichElement* element, int index) {
    // An index equal to the count is allowed and appends; negative or larger ones are logged and
    // ignored.
    if (!element || index < 0 || static_cast<size_t>(index) > elements.size()) {
        logWarning("RichText: no element inserted at %d (%zu elements)", index, elements.size());
        return;
    }
    elements.insert(static_cast<size_t>(index), element);
    formatDirty = true;
}

void RichText::pushBackElement(RichElement* element) {
    if (!element) return;
    elements.pushBack(element);
    formatDirty = true;
}

void RichText::removeElement(int index) {
    // Unlike insertion, an index equal to the count is refused, as no element stands there.
    if (index < 0 || static_cast<size_t>(index) >= elements.size()) {
        logWarning("RichText: no element %d to remove (%zu elements)", index, elements.size());
        return;
    }
    elements.erase(static_cast<size_t>(index));
    formatDirty = true;
}

void RichText::removeElement(RichElement* element) {
    if (element) elements.eraseObject(element);
    formatDirty = true;
}

void RichText::formatText() {
    if (!formatDirty || !rowsNode) return;
    // A custom node is the same object on every pass, so it has to leave the container before
    // formatRenderers adds it again.
    rowsNode->removeAllChildren();
    rows.clear();
    // pushToContainer drops renderers while there is no row, so the first row must exist before
    // any element is handled.
    addNewLine();
    if (ignoreSize) {
        // No width limit applies here, so text is never cut and everything lands in the single row
        // opened above.
        for (RichElement* element : elements) {
            Node* renderer = nullptr;
            switch (element->getType()) {
            case RichElement::Type::TEXT: {
                auto* text = static_cast<RichElementText*>(element);
                renderer = richTextMakeLabel(text->getText(), text->getFontName(), text->getFontSize());
                break;
            }
            case RichElement::Type::IMAGE:
                renderer = Sprite::create(static_cast<RichElementImage*>(element)->getImagePath());
                break;
            case RichElement::Type::CUSTOM:
                renderer = static_cast<RichElementCustomNode*>(element)->getCustomNode();
                break;
            default:
                break;
            }
            // An element whose label, sprite or node is missing is left out, and the others close
            // up.
            if (!renderer) continue;
            // In this mode the element's colour and opacity go to every kind of renderer; in the
            // other mode only text receives them.
            renderer->setColor(element->getColor());
            renderer->setOpacity(element->getOpacity());
            pushToContainer(renderer);
        }
    } else {
        for (RichElement* element : elements) {
            switch (element->getType()) {
            case RichElement::Type::TEXT: {
                auto* text = static_cast<RichElementText*>(element);
                handleTextRenderer(text->getText(), text->getFontName(), text->getFontSize(), text->getColor(),
                                   text->getOpacity());
                break;
            }
            case RichElement::Type::IMAGE:
                if (Sprite* sprite = Sprite::create(static_cast<RichElementImage*>(element)->getImagePath())) {
                    handleCustomRenderer(sprite);
                }
                break;
            case RichElement::Type::CUSTOM:
                if (Node* node = static_cast<RichElementCustomNode*>(element)->getCustomNode()) {
                    handleCustomRenderer(node);
                }
                break;
            default:
                break;
            }
        }
    }
    formatRenderers();
    // Cleared last, so a mark set while the rows are being arranged does not cause another pass.
    formatDirty = false;
}

void RichText::addNewLine() {
    // The free width comes from customSize, the size asked for, and not from the current content
    // size.
    spaceLeft = customSize.width;
    rows.emplace_back();
}

void RichText::pushToContainer(Node* renderer) {
    if (rows.empty()) return;
    rows.back().pushBack(renderer);
}

void RichText::handleTextRenderer(const std::string& text, const std::string& fontName, float fontSize,
                                  const Color3B& color, uint8_t opacity) {
    // Each pass places at least one character or starts a fresh row, so the loop ends.
    std::string rest = text;
    for (;;) {
        Label* whole = richTextMakeLabel(rest, fontName, fontSize);
        if (!whole) return;
        const float width = whole->getContentSize().width;
        // The whole remaining text is charged first; if it does not fit, the negative result tells
        // the cut below by how much.
        spaceLeft -= width;
        // Text with no width, such as an empty string, is placed as it is; it would otherwise be a
        // zero divisor in the share below.
        if (spaceLeft >= 0 || !(width > 0)) {
            whole->setColor(color);
            whole->setOpacity(opacity);
            pushToContainer(whole);
            return;
        }
        const int count = getUtf8CharacterCount(rest);
        if (count <= 0) {
            // Text that cannot be cut by characters stays whole.
            whole->setColor(color);
            whole->setOpacity(opacity);
            pushToContainer(whole);
            return;
        }
        // The cut follows the overflowing share of the width, in single precision.
        const float share = static_cast<float>(count) * (1.0f + spaceLeft / width);
        // A row already overfull gives a negative share, which becomes 0; a share that is not
        // finite must not reach the integer conversion and also counts as 0.
        int keep = std::isfinite(share) ? static_cast<int>(std::clamp(share, 0.0f, static_cast<float>(count))) : 0;
        // A row too narrow for one character still takes one, or the text would never end.
        if (keep < 1 && !rows.empty() && rows.back().empty()) keep = 1;
        // With nothing kept no label is made, and the whole rest is tried again on the next row.
        if (keep >= 1) {
            const std::string head = Helper::getSubStringOfUTF8String(rest, 0, static_cast<std::string::size_type>(keep));
            if (Label* label = richTextMakeLabel(head, fontName, fontSize)) {
                label->setColor(color);
                label->setOpacity(opacity);
                pushToContainer(label);
            }
        }
        rest = Helper::getSubStringOfUTF8String(rest, static_cast<std::string::size_type>(keep), std::string::npos);
        // The row is opened even if no text is left, as after a single character wider than the
        // row; the next element then starts below it.
        addNewLine();
        if (rest.empty()) return;
    }
}

void RichText::handleCustomRenderer(Node* renderer) {
    const float width = renderer->getContentSize().width;
    spaceLeft -= width;
    // A node cannot be cut, so it moves to a fresh row whole. With rows 100 wide, 30 free and a
    // node of 50, the new row is left with 50.
    if (spaceLeft < 0) {
        addNewLine();
        pushToContainer(renderer);
        // addNewLine has reset the free width, so the node is charged again. One wider than the
        // row leaves a negative value, which pushes what follows to another row.
        spaceLeft -= width;
    } else {
        pushToContainer(renderer);
    }
}

void RichText::formatRenderers() {
    if (ignoreSize) {
        float rowWidth = 0;
        float rowHeight = 0;
        for (const Vector<Node*>& row : rows) {
            for (Node* node : row) {
                rowWidth += node->getContentSize().width;
                rowHeight = std::max(rowHeight, node->getContentSize().height);
            }
        }
        float x = 0;
        for (const Vector<Node*>& row : rows) {
            for (Node* node : row) {
                // Anchoring at the left middle makes x the node's left edge and centres nodes of
                // different heights on one line.
                node->setAnchorPoint(Vec2(0, 0.5f));
                node->setPosition(x, rowHeight / 2);
                rowsNode->addChild(node, 1);
                x += node->getContentSize().width;
            }
        }
        rowsNode->setContentSize(Size(rowWidth, rowHeight));
    } else {
        // Rows are measured before any is placed, because y grows upwards and the first row needs
        // the total height as its top.
        std::vector<float> heights(rows.size(), 0.0f);
        float total = 0;
        float widest = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            float rowWidth = 0;
            for (Node* node : rows[i]) {
                heights[i] = std::max(heights[i], node->getContentSize().height);
                rowWidth += node->getContentSize().width;
            }
            total += heights[i];
            widest = std::max(widest, rowWidth);
        }
        float y = total;
        for (size_t i = 0; i < rows.size(); ++i) {
            // y is the top of the current row. For heights 20 and 30 with no vertical space the
            // total is 50, and the rows are centred at 40 and 15.
            if (i > 0) y -= heights[i - 1] + verticalSpace;
            float x = 0;
            for (Node* node : rows[i]) {
                node->setAnchorPoint(Vec2(0, 0.5f));
                node->setPosition(x, y - heights[i] / 2);
                rowsNode->addChild(node, 1);
                x += node->getContentSize().width;
            }
        }
        rowsNode->setContentSize(Size(widest, total));
    }
    // The nodes are now children of rowsNode; the rows only carried them from the building step to
    // this one.
    rows.clear();

    if (ignoreSize) {
        setContentSize(getVirtualRendererSize());
    } else {
        // The widget keeps the size asked for, even if the rows turn out wider or taller.
        setContentSize(customSize);
    }
    updateContentSizeWithTextureSize(contentSize);
    // Pinned at the left edge and centred vertically, so text shorter than the widget has equal
    // space above and below.
    rowsNode->setAnchorPoint(Vec2(0, 0.5f));
    rowsNode->setPosition(0, contentSize.height / 2);
}

} // namespace ui
} // namespace ge
