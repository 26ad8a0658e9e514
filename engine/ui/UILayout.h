// ge::ui::Layout: the container widget: keeps its widget children arranged by its layout type
// (re-arranged lazily, once, before it is drawn), draws an optional solid or gradient
// background behind them, and carries the clipping and focus settings. Main thread only.
#pragma once

#include <cstdint>

#include "math/Color.h"
#include "ui/UIWidget.h"

namespace ge {

class LayerColor;
class LayerGradient;

namespace ui {

class LayoutManager;

// What a layout manager reads of the layout it arranges.
class LayoutProtocol {
public:
    virtual ~LayoutProtocol() = default;
    virtual LayoutManager* makeLayoutManager() = 0;
    virtual Size getLayoutAreaSize() const = 0;
    virtual Vector<Node*>& getLayoutChildren() = 0;
    virtual void doLayout() = 0;
};

class Layout : public Widget, public LayoutProtocol {
public:
    enum class Type : int32_t { ABSOLUTE = 0, VERTICAL = 1, HORIZONTAL = 2, RELATIVE = 3 };
    enum class ClippingType : int32_t { STENCIL = 0, SCISSOR = 1 };
    enum class BackGroundColorType : int32_t { NONE = 0, SOLID = 1, GRADIENT = 2 };

    static Layout* create();
    static Ref* createInstance();
    ~Layout() override;

    std::string getDescription() const override;
    bool init() override;

    // --- Arrangement ----------------------------------------------------------------------
    // Gives every widget child the parameter kind the type needs; arranges at the next visit.
    virtual void setLayoutType(Type type);
    virtual Type getLayoutType() const { return layoutType; }
    void requestDoLayout() { layoutDirty = true; }
    void forceDoLayout();
    // Only when something changed since the last arrangement.
    void doLayout() override;
    // A new autoreleased manager for the type; null for absolute and unknown types.
    LayoutManager* makeLayoutManager() override;
    Size getLayoutAreaSize() const override { return contentSize; }
    Vector<Node*>& getLayoutChildren() override { return children; }
    bool isLayoutDirty() const { return layoutDirty; }

    // Each marks the layout for re-arrangement.
    void addChild(Node* child) override;
    void addChild(Node* child, int32_t localZOrder) override;
    void addChild(Node* child, int32_t localZOrder, int32_t tag) override;
    void addChild(Node* child, int32_t localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    // --- Colour background ----------------------------------------------------------------
    // Unknown types remove the old background and add none.
    void setBackGroundColorType(BackGroundColorType type);
    BackGroundColorType getBackGroundColorType() const { return colorType; }
    void setBackGroundColor(const Color3B& color);
    void setBackGroundColor(const Color3B& startColor, const Color3B& endColor);
    const Color3B& getBackGroundColor() const { return backGroundColor; }
    const Color3B& getBackGroundStartColor() const { return gradientStartColor; }
    const Color3B& getBackGroundEndColor() const { return gradientEndColor; }
    void setBackGroundColorOpacity(uint8_t opacity);
    uint8_t getBackGroundColorOpacity() const { return backGroundColorOpacity; }
    void setBackGroundColorVector(const Vec2& vector);
    const Vec2& getBackGroundColorVector() const { return alongVector; }
    // The protected background nodes, null while absent.
    LayerColor* getSolidColorNode() const { return colorRender; }
    LayerGradient* getGradientNode() const { return gradientRender; }

    // --- Clipping and focus settings ------------------------------------------------------
    virtual void setClippingEnabled(bool enabled);
    virtual bool isClippingEnabled() const { return clippingEnabled; }
    void setClippingType(ClippingType type);
    ClippingType getClippingType() const { return clippingType; }
    void setLoopFocus(bool loop) { loopFocus = loop; }
    bool isLoopFocus() const { return loopFocus; }
    void setPassFocusToChild(bool pass) { passFocusToChild = pass; }
    bool isPassFocusToChild() const { return passFocusToChild; }

    // The search among the children in a direction comes with the layout's focus rules; until
    // then focus stays where it is.
    Widget* findNextFocusedWidget(FocusDirection direction, Widget* current) override;

    // --- Node and widget overrides --------------------------------------------------------
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Widget::visit;
    void onEnter() override;

protected:
    Layout() = default;

    void onSizeChanged() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    // Gives a widget child the parameter kind this layout's type needs, keeping one that fits.
    void supplyTheLayoutParameterLackToChild(Widget* child);
    void addBackGroundColorNode(BackGroundColorType type);
    void removeBackGroundColorNodes(BackGroundColorType oldType);

    BackGroundColorType colorType = BackGroundColorType::NONE;
    LayerColor* colorRender = nullptr;        // a protected child while the type is solid
    LayerGradient* gradientRender = nullptr;  // a protected child while the type is gradient
    Color3B backGroundColor{255, 255, 255};
    Color3B gradientStartColor{255, 255, 255};
    Color3B gradientEndColor{255, 255, 255};
    Vec2 alongVector{0.0f, -1.0f};
    uint8_t backGroundColorOpacity = 255;
    bool clippingEnabled = false;
    Type layoutType = Type::ABSOLUTE;
    ClippingType clippingType = ClippingType::STENCIL;
    bool clippingRectDirty = true;
    bool layoutDirty = true;
    bool followsChildTouch = false;
    bool loopFocus = false;
    bool passFocusToChild = true;
};

} // namespace ui
} // namespace ge
