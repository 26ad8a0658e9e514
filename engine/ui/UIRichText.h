// ge::ui::RichText: a widget laying out text pieces, images and arbitrary nodes in rows, either
// wrapped at the widget's width or on one row that sizes the widget. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/Ref.h"
#include "base/RefPtr.h"
#include "base/Vector.h"
#include "math/Color.h"
#include "ui/UIWidget.h"

namespace ge {

class Node;

namespace ui {

class RichElement : public Ref {
public:
    enum class Type : int { TEXT = 0, IMAGE = 1, CUSTOM = 2 };

    ~RichElement() override = default;
    bool init(int tag, const Color3B& color, uint8_t opacity);

    Type getType() const { return type; }
    int getTag() const { return tag; }
    const Color3B& getColor() const { return color; }
    uint8_t getOpacity() const { return opacity; }

    // Public for scripts' new; create() is the usual way in.
    RichElement() = default;

protected:
    Type type = Type::TEXT;
    int tag = 0;
    Color3B color = Color3B::WHITE;
    uint8_t opacity = 255;
};

class RichElementText : public RichElement {
public:
    // fontName: a font file, or a system font name when no such file exists.
    static RichElementText* create(int tag, const Color3B& color, uint8_t opacity, const std::string& text,
                                   const std::string& fontName, float fontSize);
    bool init(int tag, const Color3B& color, uint8_t opacity, const std::string& text, const std::string& fontName,
              float fontSize);

    const std::string& getText() const { return text; }
    const std::string& getFontName() const { return fontName; }
    float getFontSize() const { return fontSize; }

    // Public for scripts' new; create() is the usual way in.
    RichElementText() { type = Type::TEXT; }

protected:
    std::string text;
    std::string fontName;
    float fontSize = 0;
};

class RichElementImage : public RichElement {
public:
    static RichElementImage* create(int tag, const Color3B& color, uint8_t opacity, const std::string& filePath);
    bool init(int tag, const Color3B& color, uint8_t opacity, const std::string& filePath);

    const std::string& getImagePath() const { return imagePath; }

    // Public for scripts' new; create() is the usual way in.
    RichElementImage() { type = Type::IMAGE; }

protected:
    std::string imagePath;
};

class RichElementCustomNode : public RichElement {
public:
    // The node is retained until the element goes.
    static RichElementCustomNode* create(int tag, const Color3B& color, uint8_t opacity, Node* customNode);
    bool init(int tag, const Color3B& color, uint8_t opacity, Node* customNode);
    ~RichElementCustomNode() override;

    Node* getCustomNode() const { return customNode; }

    // Public for scripts' new; create() is the usual way in.
    RichElementCustomNode() { type = Type::CUSTOM; }

protected:
    RefPtr<Node> customNode;
};

class RichText : public Widget {
public:
    static RichText* create();
    ~RichText() override;

    bool init() override;

    // Null elements and indexes outside the list are ignored.
    void insertElement(RichElement* element, int index);
    void pushBackElement(RichElement* element);
    void removeElement(int index);
    void removeElement(RichElement* element);
    const Vector<RichElement*>& getElements() const { return elements; }

    // Takes effect at the next rebuild, which another change must ask for.
    void setVerticalSpace(float space) { verticalSpace = space; }
    float getVerticalSpace() const { return verticalSpace; }

    // Rebuilds the rows now when something changed.
    void formatText();
    bool isFormatDirty() const { return formatDirty; }
    Node* getRowsNode() const { return rowsNode; }

    // Set: one row sizing the widget; clear: rows wrapped at the custom width.
    void ignoreContentAdaptWithSize(bool ignore) override;
    Size getVirtualRendererSize() const override;
    void setAnchorPoint(const Vec2& point) override;
    std::string getDescription() const override;

    // Public for scripts' new; create() is the usual way in.
    RichText() = default;

protected:
    void initRenderer() override;
    void adaptRenderers() override;

    void addNewLine();
    void pushToContainer(Node* renderer);
    void handleTextRenderer(const std::string& text, const std::string& fontName, float fontSize,
                            const Color3B& color, uint8_t opacity);
    void handleCustomRenderer(Node* renderer);
    void formatRenderers();

    bool formatDirty = true;
    Vector<RichElement*> elements;
    std::vector<Vector<Node*>> rows;  // only while a rebuild runs
    float spaceLeft = 0;
    float verticalSpace = 0;
    Node* rowsNode = nullptr;  // a protected child
};

} // namespace ui
} // namespace ge
