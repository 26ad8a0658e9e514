// ge::ui::Layout. Main thread only.
#include "ui/UILayout.h"

#include <new>

#include "2d/LayerColor.h"
#include "base/ObjectFactory.h"
#include "ui/UILayoutManager.h"
#include "ui/UILayoutParameter.h"

namespace ge {
namespace ui {

namespace {
// Editor-file readers make layouts by class name.
const ObjectFactory::TypeInfo layoutTypeInfoForFactory("Layout", &Layout::createInstance);

constexpr int32_t kLayoutBackGroundColorZ = -2;
constexpr int32_t kLayoutRendererTag = -1;
} // namespace

Layout* Layout::create() {
    auto* layout = new (std::nothrow) Layout();
    if (!layout) return nullptr;
    if (!layout->init()) {
        delete layout;
        return nullptr;
    }
    layout->autorelease();
    return layout;
}

Ref* Layout::createInstance() { return create(); }

Layout::~Layout() = default;

std::string Layout::getDescription() const { return "Layout"; }

bool Layout::init() {
    if (!Widget::init()) return false;
    ignoreContentAdaptWithSize(false);
    setContentSize(Size::ZERO);
    setAnchorPoint(Vec2::ZERO);
    return true;
}

// [SECTION] Arrangement

void Layout::supplyTheLayoutParameterLackToChild(Widget* child) {
    if (!child) return;
    switch (layoutType) {
        case Type::VERTICAL:
        case Type::HORIZONTAL:
            if (!dynamic_cast<LinearLayoutParameter*>(child->getLayoutParameter())) {
                child->setLayoutParameter(LinearLayoutParameter::create());
            }
            break;
        case Type::RELATIVE:
            if (!dynamic_cast<RelativeLayoutParameter*>(child->getLayoutParameter())) {
                child->setLayoutParameter(RelativeLayoutParameter::create());
            }
            break;
        default: break;
    }
}

void Layout::setLayoutType(Type type) {
    layoutType = type;
    for (Node* child : children) {
        if (auto* widgetChild = dynamic_cast<Widget*>(child)) supplyTheLayoutParameterLackToChild(widgetChild);
    }
    layoutDirty = true;
}

void Layout::forceDoLayout() {
    layoutDirty = true;
    doLayout();
}

void Layout::doLayout() {
    if (!layoutDirty) return;
    sortAllChildren();
    if (LayoutManager* manager = makeLayoutManager()) manager->doLayout(this);
    layoutDirty = false;
}

LayoutManager* Layout::makeLayoutManager() {
    switch (layoutType) {
        case Type::VERTICAL: return LinearVerticalLayoutManager::create();
        case Type::HORIZONTAL: return LinearHorizontalLayoutManager::create();
        case Type::RELATIVE: return RelativeLayoutManager::create();
        default: return nullptr;
    }
}

void Layout::addChild(Node* child) {
    if (!child) return Widget::addChild(child);  // the node logs the refusal
    addChild(child, child->getLocalZOrder(), child->getTag());
}

void Layout::addChild(Node* child, int32_t localZOrder) {
    if (!child) return Widget::addChild(child);
    addChild(child, localZOrder, child->getTag());
}

void Layout::addChild(Node* child, int32_t localZOrder, int32_t tag) {
    if (auto* widgetChild = dynamic_cast<Widget*>(child)) supplyTheLayoutParameterLackToChild(widgetChild);
    Widget::addChild(child, localZOrder, tag);
    layoutDirty = true;
}

void Layout::addChild(Node* child, int32_t localZOrder, const std::string& name) {
    if (auto* widgetChild = dynamic_cast<Widget*>(child)) supplyTheLayoutParameterLackToChild(widgetChild);
    Widget::addChild(child, localZOrder, name);
    layoutDirty = true;
}

void Layout::removeChild(Node* child, bool cleanup) {
    Widget::removeChild(child, cleanup);
    layoutDirty = true;
}

void Layout::removeAllChildren() {
    Widget::removeAllChildren();
    layoutDirty = true;
}

void Layout::removeAllChildrenWithCleanup(bool cleanup) {
    Widget::removeAllChildrenWithCleanup(cleanup);
    layoutDirty = true;
}

// [SECTION] Colour background

void Layout::removeBackGroundColorNodes(BackGroundColorType oldType) {
    const bool anyKind = oldType == BackGroundColorType::NONE;
    if ((anyKind || oldType == BackGroundColorType::GRADIENT) && gradientRender) {
        removeProtectedChild(gradientRender, true);
        gradientRender = nullptr;
    }
    if ((anyKind || oldType == BackGroundColorType::SOLID) && colorRender) {
        removeProtectedChild(colorRender, true);
        colorRender = nullptr;
    }
}

void Layout::addBackGroundColorNode(BackGroundColorType type) {
    switch (type) {
        case BackGroundColorType::GRADIENT:
            gradientRender = LayerGradient::create();
            if (!gradientRender) return;
            gradientRender->setContentSize(contentSize);
            gradientRender->setOpacity(backGroundColorOpacity);
            gradientRender->setStartColor(gradientStartColor);
            gradientRender->setEndColor(gradientEndColor);
            gradientRender->setVector(alongVector);
            addProtectedChild(gradientRender, kLayoutBackGroundColorZ, kLayoutRendererTag);
            break;
        case BackGroundColorType::SOLID:
            colorRender = LayerColor::create();
            if (!colorRender) return;
            colorRender->setContentSize(contentSize);
            colorRender->setOpacity(backGroundColorOpacity);
            colorRender->setColor(backGroundColor);
            addProtectedChild(colorRender, kLayoutBackGroundColorZ, kLayoutRendererTag);
            break;
        default: break;
    }
}

void Layout::setBackGroundColorType(BackGroundColorType type) {
    if (colorType == type) return;
    removeBackGroundColorNodes(colorType);
    colorType = type;
    addBackGroundColorNode(type);
}

void Layout::setBackGroundColor(const Color3B& color) {
    backGroundColor = color;
    if (colorRender) colorRender->setColor(color);
}

void Layout::setBackGroundColor(const Color3B& startColor, const Color3B& endColor) {
    gradientStartColor = startColor;
    gradientEndColor = endColor;
    if (gradientRender) {
        gradientRender->setStartColor(startColor);
        gradientRender->setEndColor(endColor);
    }
}

void Layout::setBackGroundColorOpacity(uint8_t opacity) {
    backGroundColorOpacity = opacity;
    switch (colorType) {
        case BackGroundColorType::SOLID:
            if (colorRender) colorRender->setOpacity(opacity);
            break;
        case BackGroundColorType::GRADIENT:
            if (gradientRender) gradientRender->setOpacity(opacity);
            break;
        default: break;
    }
}

void Layout::setBackGroundColorVector(const Vec2& vector) {
    alongVector = vector;
    if (gradientRender) gradientRender->setVector(vector);
}

// [SECTION] Clipping, focus, life cycle

void Layout::setClippingEnabled(bool enabled) {
    if (enabled == clippingEnabled) return;
    clippingEnabled = enabled;
    clippingRectDirty = true;
}

void Layout::setClippingType(ClippingType type) {
    if (type == clippingType) return;
    clippingType = type;
    clippingRectDirty = true;
}

Widget* Layout::findNextFocusedWidget(FocusDirection, Widget* current) { return current; }

void Layout::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!visible) return;
    adaptRenderers();
    doLayout();
    // Unknown clipping types draw nothing while clipping is on.
    if (clippingEnabled && clippingType != ClippingType::STENCIL && clippingType != ClippingType::SCISSOR) return;
    ProtectedNode::visit(renderer, parentTransform, parentFlags);
}

void Layout::onEnter() {
    Widget::onEnter();
    clippingRectDirty = true;
    layoutDirty = true;
}

void Layout::onSizeChanged() {
    Widget::onSizeChanged();
    layoutDirty = true;
    clippingRectDirty = true;
    if (colorRender) colorRender->setContentSize(contentSize);
    if (gradientRender) gradientRender->setContentSize(contentSize);
}

// [SECTION] Cloning

Widget* Layout::createCloneInstance() { return create(); }

void Layout::copySpecialProperties(Widget* widget) {
    auto* model = dynamic_cast<Layout*>(widget);
    if (!model) return;
    setBackGroundColorType(model->colorType);
    setBackGroundColor(model->backGroundColor);
    setBackGroundColor(model->gradientStartColor, model->gradientEndColor);
    setBackGroundColorOpacity(model->backGroundColorOpacity);
    setBackGroundColorVector(model->alongVector);
    setLayoutType(model->layoutType);
    setClippingEnabled(model->clippingEnabled);
    setClippingType(model->clippingType);
    loopFocus = model->loopFocus;
    passFocusToChild = model->passFocusToChild;
    followsChildTouch = model->followsChildTouch;
}

} // namespace ui
} // namespace ge
