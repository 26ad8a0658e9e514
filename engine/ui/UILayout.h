// ge::ui::Layout: the container widget: keeps its widget children arranged by its layout type
// (re-arranged lazily, once, before it is drawn), draws optional colour and image backgrounds
// behind them, clips all of it to its rectangle through the stencil buffer or the scissor box,
// and carries the focus settings. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/RefPtr.h"
#include "math/Color.h"
#include "math/Rect.h"
#include "renderer/CustomCommand.h"
#include "renderer/StencilState.h"
#include "ui/UIWidget.h"

namespace ge {

class DrawNode;
class GroupCommand;
class LayerColor;
class LayerGradient;

namespace ui {

class LayoutManager;
class Scale9Sprite;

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

    // [SECTION] Arrangement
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

    // [SECTION] Colour background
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

    // [SECTION] Background image
    // An empty name is ignored; kinds other than file and sprite frame leave the node empty.
    void setBackGroundImage(const std::string& fileName, TextureResType texType = TextureResType::LOCAL);
    void removeBackGroundImage();
    // Made on demand, so switching it on with no image yet leaves an empty image node.
    void setBackGroundImageScale9Enabled(bool enabled);
    bool isBackGroundImageScale9Enabled() const { return backGroundScale9Enabled; }
    // Reach the node only while nine-slice is on.
    void setBackGroundImageCapInsets(const Rect& capInsets);
    const Rect& getBackGroundImageCapInsets() const { return backGroundImageCapInsets; }
    void setBackGroundImageColor(const Color3B& color);
    const Color3B& getBackGroundImageColor() const { return backGroundImageColor; }
    void setBackGroundImageOpacity(uint8_t opacity);
    uint8_t getBackGroundImageOpacity() const { return backGroundImageOpacity; }
    const Size& getBackGroundImageTextureSize() const { return backGroundImageTextureSize; }
    // The protected image node, null while absent.
    Scale9Sprite* getBackGroundImageNode() const { return backGroundImage; }

    // [SECTION] Clipping and focus settings
    // The stencil shape exists exactly while clipping is on with the stencil type.
    virtual void setClippingEnabled(bool enabled);
    virtual bool isClippingEnabled() const { return clippingEnabled; }
    void setClippingType(ClippingType type);
    ClippingType getClippingType() const { return clippingType; }
    DrawNode* getStencilNode() const { return clippingStencil; }
    // The scissor box in world points: the scaled content rectangle cut to the nearest
    // clipping ancestor layout's box; kept until size, placement or that box changes.
    const Rect& getClippingRect();
    // The nearest clipping layout above this one in an unbroken chain of layouts, as found by
    // the last getClippingRect; not retained.
    Layout* getClippingParent() const { return clippingParent; }
    void setLoopFocus(bool loop) { loopFocus = loop; }
    bool isLoopFocus() const { return loopFocus; }
    void setPassFocusToChild(bool pass) { passFocusToChild = pass; }
    bool isPassFocusToChild() const { return passFocusToChild; }

    // A row moves the focus along itself for LEFT and RIGHT, a column for UP and DOWN; a move
    // that leaves the layout goes to its parent, and focus arriving from outside goes to the
    // child nearest to (or farthest from) the widget that had it. May answer the layout
    // itself, current, or null.
    Widget* findNextFocusedWidget(FocusDirection direction, Widget* current) override;

    // [SECTION] Node and widget overrides
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Widget::visit;
    void onEnter() override;
    void onExit() override;

    // Public for scripts' new; create() is the usual way in.
    Layout();

protected:
    void onSizeChanged() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    // Gives a widget child the parameter kind this layout's type needs, keeping one that fits.
    void supplyTheLayoutParameterLackToChild(Widget* child);
    void addBackGroundColorNode(BackGroundColorType type);
    void removeBackGroundColorNodes(BackGroundColorType oldType);
    void addBackGroundImage();

    // The two clipped drawing sequences and the steps their render commands run.
    void stencilClippingVisit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
    void scissorClippingVisit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
    void setStencilClippingSize();
    void onBeforeVisitStencil();
    void onAfterDrawStencil();
    void onAfterVisitStencil();
    void onBeforeVisitScissor();
    void onAfterVisitScissor();
    // Zeroes this layer's stencil bit over the whole target with one quad.
    void drawFullScreenQuadClearStencil();

    // Focus geometry and the searches among the children (the layout's focus file).
    // The children's sizes added up, a row or column counted once across; a centre, not an area.
    Size getLayoutAccumulatedSize() const;
    // World point of the centre; a layout's centre is taken over its accumulated size.
    static Vec2 getWorldCenterPoint(const Widget* widget);
    // The least (or greatest) distance, in whole points, from a focus-enabled widget inside
    // this layout to the base widget.
    float calculateChildDistance(const Widget* baseWidget, bool farthest) const;
    // The nearest (or farthest) focus-enabled child; the first one when the base is null or
    // this layout; 0 when none qualifies.
    int findChildWidgetIndex(FocusDirection direction, Widget* baseWidget, bool farthest) const;
    // Binds childSearch to the nearest or farthest search by where the focused widget lies.
    void findProperSearchingFunctor(FocusDirection direction, Widget* baseWidget);
    Widget* findFirstNonLayoutWidget() const;
    // The first widget child at or after the index, else the first one before it.
    Widget* getChildWidgetByIndex(ssize_t index) const;
    bool checkFocusEnabledChild() const;
    Widget* passFocusIntoChild(FocusDirection direction, Widget* current);
    // Whether the widget sits on its layouts' outer edge in the direction.
    static bool isLastWidgetInContainer(Widget* widget, FocusDirection direction);
    static bool isWidgetAncestorSupportLoopFocus(Widget* widget, FocusDirection direction);
    Widget* getNextFocusedWidget(FocusDirection direction, Widget* current);
    Widget* getPreviousFocusedWidget(FocusDirection direction, Widget* current);
    // Enters a focus-enabled child: a layout decides for itself, a widget takes the focus.
    Widget* focusOnChild(FocusDirection direction, Widget* child, Widget* current);
    // What a step that ran out of children answers when it stays: current when it is a
    // layout, else the focused widget.
    static Widget* stayingFocus(Widget* current);

    BackGroundColorType colorType = BackGroundColorType::NONE;
    LayerColor* colorRender = nullptr;        // a protected child while the type is solid
    LayerGradient* gradientRender = nullptr;  // a protected child while the type is gradient
    Color3B backGroundColor{255, 255, 255};
    Color3B gradientStartColor{255, 255, 255};
    Color3B gradientEndColor{255, 255, 255};
    Vec2 alongVector{0.0f, -1.0f};
    uint8_t backGroundColorOpacity = 255;
    bool backGroundScale9Enabled = false;
    Scale9Sprite* backGroundImage = nullptr;  // a protected child while an image is set
    std::string backGroundImageFileName;
    Rect backGroundImageCapInsets;
    TextureResType bgImageTexType = TextureResType::LOCAL;
    Size backGroundImageTextureSize;
    Color3B backGroundImageColor{255, 255, 255};
    uint8_t backGroundImageOpacity = 255;

    bool clippingEnabled = false;
    Type layoutType = Type::ABSOLUTE;
    ClippingType clippingType = ClippingType::STENCIL;
    RefPtr<DrawNode> clippingStencil;
    Rect clippingRect;                    // world points
    Layout* clippingParent = nullptr;  // not held: compared with the current clipping ancestor, never followed
    bool clippingRectDirty = true;
    // What the cached clippingRect was computed from.
    AffineTransform clippingRectTransform = AffineTransform::IDENTITY;
    Rect clippingRectParentRect;

    // GL state found when stencil clipping began, put back when it ends.
    StencilState savedStencil;
    bool currentDepthWriteMask = true;
    uint32_t stencilLayerMask = 0;
    // Set while this layer is nested past the stencil bits and draws without its own clip.
    bool stencilLayerSkipped = false;
    bool savedColorWriteMask[4] = {true, true, true, true};
    // Scissor state of an enclosing clip, put back after this layout's subtree.
    bool scissorOldState = false;
    int32_t scissorOldBox[4] = {0, 0, 0, 0};

    // Made on first stencil use: each group holds a render queue of the renderer.
    std::unique_ptr<GroupCommand> groupCommand;
    CustomCommand beforeVisitCmdStencil;
    CustomCommand afterDrawStencilCmd;
    CustomCommand afterVisitCmdStencil;
    CustomCommand beforeVisitCmdScissor;
    CustomCommand afterVisitCmdScissor;
    bool layoutDirty = true;
    bool followsChildTouch = false;
    bool loopFocus = false;
    bool passFocusToChild = true;
    bool focusArriving = false;
    // Set while this layout hands focus arriving from outside to a child: a hand-over that
    // comes back to it is a cycle through layouts without focusable leaves.
    bool focusHandOverRunning = false;
    // Index of the child that receives focus entering the layout; init binds the nearest search.
    std::function<int(FocusDirection, Widget*)> childSearch;
};

} // namespace ui
} // namespace ge
