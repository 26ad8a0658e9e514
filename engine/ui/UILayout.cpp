// ge::ui::Layout: the arrangement, backgrounds, clipping and focus of the container. Main thread.
// Sections: Arrangement; Colour background; Background image; Clipping switches; Stencil and
// scissor drawing; Life cycle; Cloning.
#include "ui/UILayout.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <new>

#include "2d/effects/DrawNode.h"
#include "2d/node/LayerColor.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/ObjectFactory.h"
#include "platform/GLView.h"
#include "renderer/FrameRecord.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/GroupCommand.h"
#include "renderer/Renderer.h"
#include "ui/UILayoutManager.h"
#include "ui/UILayoutParameter.h"
#include "ui/UIScale9Sprite.h"

namespace ge {
namespace ui {

namespace {
// Editor-file readers make layouts by class name.
const ObjectFactory::TypeInfo layoutTypeInfoForFactory("Layout", &Layout::createInstance);

// Negative protected children are drawn before the layout's own draw, so both backgrounds lie
// under its contents, the colour below the image. Ordinary children with a negative z order are
// drawn earlier still and end up beneath the backgrounds.
constexpr int32_t kLayoutBackGroundColorZ = -2;
constexpr int32_t kLayoutBackGroundImageZ = -1;
constexpr int32_t kLayoutRendererTag = -1;

// Nesting depth of the stencil-clipped layouts being drawn; layer n owns stencil bit n.
int layoutStencilLayer = -1;
// Shared by all layouts, so the depth warning is logged once and not on every frame.
bool layoutStencilDepthLogged = false;

// Compares without a tolerance: the result decides whether a cached clipping rectangle may be
// reused, so even the smallest move has to count as a change.
bool sameAffineTransform(const AffineTransform& l, const AffineTransform& r) {
    return l.a == r.a && l.b == r.b && l.c == r.c && l.d == r.d && l.tx == r.tx && l.ty == r.ty;
}
} // namespace

Layout* Layout::create() {
    auto* layout = new (std::nothrow) Layout();
    if (!layout) return nullptr;
    // Until autorelease is called the new layout belongs to this function, which is why a failed
    // init deletes it here. Afterwards the pool holds that reference, and a caller that keeps the
    // pointer has to retain it.
    if (!layout->init()) {
        delete layout;
        return nullptr;
    }
    layout->autorelease();
    return layout;
}

Ref* Layout::createInstance() { return create(); }

Layout::Layout() = default;

Layout::~Layout() = default;

std::string Layout::getDescription() const { return "Layout"; }

bool Layout::init() {
    if (!Widget::init()) return false;
    ignoreContentAdaptWithSize(false);
    // The layout starts as an empty box anchored at its bottom left corner; backgrounds and
    // clipping have no area until a size is set.
    setContentSize(Size::ZERO);
    setAnchorPoint(Vec2::ZERO);
    // The lambda holds a bare this pointer, so a copy of childSearch must not be called once the
    // layout is gone.
    childSearch = [this](FocusDirection direction, Widget* base) { return findChildWidgetIndex(direction, base, false); };
    return true;
}

// [SECTION] Arrangement

void Layout::supplyTheLayoutParameterLackToChild(Widget* child) {
    if (!child) return;
    switch (layoutType) {
        case Type::VERTICAL:
        case Type::HORIZONTAL:
            // The cast gives null both for a missing parameter and for one of another kind, so
            // either is replaced by a default one. A parameter of the right kind is kept with its
            // settings. Types without a manager need none.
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
    // Children already present may carry parameters for the former type, so each widget is checked
    // again before another manager arranges them.
    for (Node* child : children) {
        if (auto* widgetChild = dynamic_cast<Widget*>(child)) supplyTheLayoutParameterLackToChild(widgetChild);
    }
    layoutDirty = true;
}

void Layout::forceDoLayout() {
    // Marked first because doLayout returns at once when the flag is clear.
    layoutDirty = true;
    doLayout();
}

void Layout::doLayout() {
    if (!layoutDirty) return;
    sortAllChildren();
    if (LayoutManager* manager = makeLayoutManager()) manager->doLayout(this);
    // Cleared last, so marks set by the manager's own changes during the pass do not cause another
    // pass. A type without a manager gets only the sort, and the flag is cleared all the same.
    layoutDirty = false;
}

// Asks for a manager on each dirty pass; null means that the children keep the positions they were
// given.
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
    // Fills in the child's own z order and tag and goes through the three-argument form, where the
    // parameter is supplied and the layout marked dirty.
    addChild(child, child->getLocalZOrder(), child->getTag());
}

void Layout::addChild(Node* child, int32_t localZOrder) {
    if (!child) return Widget::addChild(child);
    addChild(child, localZOrder, child->getTag());
}

void Layout::addChild(Node* child, int32_t localZOrder, int32_t tag) {
    // A plain node is accepted but gets no layout parameter. A null child makes the cast null too
    // and is passed on to the base.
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
    // The remaining children may have to move up, so the next visit arranges them again.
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
    // NONE as the old type clears both kinds of node, whichever is there; otherwise only the node
    // belonging to the old type goes.
    const bool anyKind = oldType == BackGroundColorType::NONE;
    if ((anyKind || oldType == BackGroundColorType::GRADIENT) && gradientRender) {
        removeProtectedChild(gradientRender, true);
        // The setters test this pointer before using it, so it must not keep pointing at a removed
        // node.
        gradientRender = nullptr;
    }
    if ((anyKind || oldType == BackGroundColorType::SOLID) && colorRender) {
        removeProtectedChild(colorRender, true);
        colorRender = nullptr;
    }
}

void Layout::addBackGroundColorNode(BackGroundColorType type) {
    // The new node is filled from the stored fields, so colours, opacity and vector set while no
    // node existed take effect now. It joins the tree only once it is set up.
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
    // Needs the old type, so it has to run before colorType is overwritten.
    removeBackGroundColorNodes(colorType);
    colorType = type;
    addBackGroundColorNode(type);
}

void Layout::setBackGroundColor(const Color3B& color) {
    backGroundColor = color;
    if (colorRender) colorRender->setColor(color);
}

void Layout::setBackGroundColor(const Color3B& startColor, const Color3B& endColor) {
    // Kept apart from the solid colour: this overload leaves backGroundColor alone, so both
    // settings survive a switch between SOLID and GRADIENT.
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

// [SECTION] Background image

void Layout::addBackGroundImage() {
    backGroundImage = Scale9Sprite::create();
    if (!backGroundImage) return;
    backGroundImage->setScale9Enabled(false);
    addProtectedChild(backGroundImage, kLayoutBackGroundImageZ, kLayoutRendererTag);
    backGroundImage->setPosition(Vec2(contentSize.width / 2.0f, contentSize.height / 2.0f));
}

void Layout::setBackGroundImage(const std::string& fileName, TextureResType texType) {
    // An empty name leaves the present image as it is; taking it away is the job of
    // removeBackGroundImage.
    if (fileName.empty()) return;
    if (!backGroundImage) {
        addBackGroundImage();
        if (!backGroundImage) return;
        // addBackGroundImage makes the sprite in plain mode, so a new sprite has to be told the
        // layout's current mode before it loads.
        backGroundImage->setScale9Enabled(backGroundScale9Enabled);
    }
    backGroundImageFileName = fileName;
    bgImageTexType = texType;
    switch (texType) {
        case TextureResType::LOCAL: backGroundImage->initWithFile(fileName); break;
        case TextureResType::PLIST: backGroundImage->initWithSpriteFrameName(fileName); break;
        default: break;
    }
    // The content size is read after this call, so in nine-slice mode it is taken from the sprite
    // once its preferred size is set.
    if (backGroundScale9Enabled) backGroundImage->setPreferredSize(contentSize);
    backGroundImageTextureSize = backGroundImage->getContentSize();
    backGroundImage->setPosition(Vec2(contentSize.width / 2.0f, contentSize.height / 2.0f));
    // Colour and opacity are applied on each load, so values set before there was an image reach
    // the sprite too.
    backGroundImage->setColor(backGroundImageColor);
    backGroundImage->setOpacity(backGroundImageOpacity);
}

void Layout::removeBackGroundImage() {
    if (!backGroundImage) return;
    removeProtectedChild(backGroundImage, true);
    backGroundImage = nullptr;
    // With the name cleared, a later nine-slice switch makes a new sprite but loads nothing into
    // it. Colour, opacity, insets and the nine-slice flag are kept for the next image.
    backGroundImageFileName.clear();
    backGroundImageTextureSize = Size::ZERO;
}

void Layout::setBackGroundImageScale9Enabled(bool enabled) {
    if (enabled == backGroundScale9Enabled) return;
    backGroundScale9Enabled = enabled;
    if (!backGroundImage) {
        addBackGroundImage();
        if (!backGroundImage) return;
        setBackGroundImage(backGroundImageFileName, bgImageTexType);
    }
    backGroundImage->setScale9Enabled(enabled);
    // The insets setter reaches the sprite only in nine-slice mode, so insets stored while the
    // mode was off are handed over here.
    setBackGroundImageCapInsets(backGroundImageCapInsets);
}

void Layout::setBackGroundImageCapInsets(const Rect& capInsets) {
    backGroundImageCapInsets = capInsets;
    if (backGroundScale9Enabled && backGroundImage) backGroundImage->setCapInsets(capInsets);
}

void Layout::setBackGroundImageColor(const Color3B& color) {
    backGroundImageColor = color;
    if (backGroundImage) backGroundImage->setColor(color);
}

void Layout::setBackGroundImageOpacity(uint8_t opacity) {
    backGroundImageOpacity = opacity;
    if (backGroundImage) backGroundImage->setOpacity(opacity);
}

// [SECTION] Clipping switches

void Layout::setClippingEnabled(bool enabled) {
    if (enabled == clippingEnabled) return;
    clippingEnabled = enabled;
    clippingRectDirty = true;
    if (clippingType != ClippingType::STENCIL) return;
    if (enabled) {
        clippingStencil = DrawNode::create();
        // clippingEnabled stays on in this case; visit tests the pointer and draws the layout
        // unclipped.
        if (!clippingStencil) {
            logWarning("Layout: no stencil node for clipping");
            return;
        }
        // The stencil node is not a child, so the layout has to pass enter and exit on to it. If
        // the layout is already running, its own onEnter is past and the call is made up for here.
        if (running) clippingStencil->onEnter();
        setStencilClippingSize();
    } else if (clippingStencil) {
        if (running) clippingStencil->onExit();
        clippingStencil.reset();
    }
}

void Layout::setClippingType(ClippingType type) {
    if (type == clippingType) return;
    const bool wasEnabled = clippingEnabled;
    // Going off under the old type releases its stencil node, and going on under the new type
    // makes one if it is needed. Changing the field alone would leave a node behind or have none
    // to draw. The flag itself ends as it began.
    setClippingEnabled(false);
    clippingType = type;
    setClippingEnabled(wasEnabled);
}

void Layout::setStencilClippingSize() {
    if (!clippingEnabled || clippingType != ClippingType::STENCIL || !clippingStencil) return;
    // Corners in the layout's own space. The node is visited with the layout's modelview
    // transform, so the clipped shape turns and scales with the layout.
    const Vec2 rect[4] = {Vec2::ZERO, Vec2(contentSize.width, 0.0f), Vec2(contentSize.width, contentSize.height),
                          Vec2(0.0f, contentSize.height)};
    // The colour never shows: while the shape is drawn, either the stencil test fails every
    // fragment or colour writes are masked off.
    const Color4F green(0.0f, 1.0f, 0.0f, 1.0f);
    // Without this the polygon of an earlier, larger size would remain and the clip could not
    // shrink.
    clippingStencil->clear();
    clippingStencil->drawPolygon(rect, 4, green, 0.0f, green);
}

const Rect& Layout::getClippingRect() {
    const AffineTransform t = getNodeToWorldAffineTransform();

    // The nearest clipping layout in the unbroken chain of layout parents. A parent that has
    // stopped clipping (or is gone) is not kept: it is not retained.
    Layout* ancestor = nullptr;
    for (Node* p = getParent(); p; p = p->getParent()) {
        auto* layout = dynamic_cast<Layout*>(p);
        if (!layout) break;
        if (layout->isClippingEnabled()) {
            ancestor = layout;
            break;
        }
    }
    // The ancestor's rectangle is already cut by its own ancestors, so one intersection with the
    // nearest is enough. It is asked for on every call, even when this layout is clean, because an
    // ancestor that moves or resizes does not mark its descendants.
    const Rect parentRect = ancestor ? ancestor->getClippingRect() : Rect::ZERO;
    // The cached rectangle holds only while the ancestor, its rectangle and this layout's
    // transform are all unchanged. clippingParent is compared here but not followed, as it may
    // point to a layout that is gone.
    if (!clippingRectDirty && ancestor == clippingParent && sameAffineTransform(t, clippingRectTransform) &&
        parentRect.equals(clippingRectParentRect)) {
        return clippingRect;
    }
    clippingParent = ancestor;
    clippingRectTransform = t;
    clippingRectParentRect = parentRect;

    // The content rectangle in world points: from the anchor's world point back by the
    // anchor's share of the scaled size, so that anchored layouts clip where they draw.
    const Vec2 worldAnchor = convertToWorldSpace(anchorPointInPoints);
    // Only the scale terms a and d are used, so the result is an axis-aligned rectangle. A 200 by
    // 100 layout at scale 0.5, anchored at its middle with the anchor at (300, 200) in the world,
    // gives w 100, h 50, x 250 and y 175.
    float w = contentSize.width * t.a;
    float h = contentSize.height * t.d;
    float x = worldAnchor.x - w * anchorPoint.x;
    float y = worldAnchor.y - h * anchorPoint.y;
    // A mirrored layout spans the other way from its anchor.
    if (w < 0.0f) {
        // With w at -100, the anchor in the middle and its world x at 300, x comes in as 350 and
        // leaves as 250 with w 100, so the span is 250 to 350.
        x += w;
        w = -w;
    }
    if (h < 0.0f) {
        y += h;
        h = -h;
    }
    if (ancestor) {
        const float left = std::max(x, parentRect.getMinX());
        const float right = std::min(x + w, parentRect.getMaxX());
        const float bottom = std::max(y, parentRect.getMinY());
        const float top = std::min(y + h, parentRect.getMaxY());
        x = left;
        y = bottom;
        // Clamped because rectangles that do not meet give a negative difference. A span of 250 to
        // 350 under a parent ending at 300 leaves 50; under a parent ending at 200 it would be -50
        // and becomes 0, an empty clip.
        w = std::max(0.0f, right - left);
        h = std::max(0.0f, top - bottom);
    }
    clippingRect = Rect(x, y, w, h);
    clippingRectDirty = false;
    return clippingRect;
}

// [SECTION] Stencil and scissor drawing

void Layout::stencilClippingVisit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // Nothing is drawn during the visit: the GL state changes are queued as callbacks around the
    // drawing commands and run when the renderer executes the queue. The order is fixed: clear the
    // layer's bit, draw the shape, switch to testing, draw the contents, restore. The commands are
    // members and capture this, so the layout has to outlive that execution.
    if (!visible || !isVisitableByVisitingCamera()) return;
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);

    Director* director = Director::getInstance();
    director->pushMatrix(Director::MatrixStackType::MATRIX_STACK_MODELVIEW);
    director->loadMatrix(Director::MatrixStackType::MATRIX_STACK_MODELVIEW, modelViewTransform);

    if (!groupCommand) groupCommand.reset(new GroupCommand());
    groupCommand->init(globalZOrder);
    renderer->addCommand(groupCommand.get());
    // Commands added up to popGroup land in this group's own queue, which keeps the stencil steps
    // and the contents together and apart from the surrounding commands.
    renderer->pushGroup(groupCommand->getQueueId());

    beforeVisitCmdStencil.init(globalZOrder);
    beforeVisitCmdStencil.func = [this] { onBeforeVisitStencil(); };
    // The stencil steps draw nothing of their own: the commands around them say what shows.
    beforeVisitCmdStencil.describe = [](FrameRecord&) {};
    renderer->addCommand(&beforeVisitCmdStencil);

    // Visited by hand because it is not a child. Its commands have to fall between the two
    // callbacks, as only there does drawing write the layer's bit.
    clippingStencil->visit(renderer, modelViewTransform, flags);

    afterDrawStencilCmd.init(globalZOrder);
    afterDrawStencilCmd.func = [this] { onAfterDrawStencil(); };
    afterDrawStencilCmd.describe = [](FrameRecord&) {};
    renderer->addCommand(&afterDrawStencilCmd);

    // The protected node's order: negative children, negative protected children, the node,
    // the rest of each.
    sortAllChildren();
    // The walk places the layout's own draw between negative and other z orders, so both lists
    // have to be in order first.
    sortAllProtectedChildren();
    walkInDrawingOrder(
        children, protectedChildren, [&](Node* child, size_t) { child->visit(renderer, modelViewTransform, flags); },
        [&] { draw(renderer, modelViewTransform, flags); });

    afterVisitCmdStencil.init(globalZOrder);
    afterVisitCmdStencil.func = [this] { onAfterVisitStencil(); };
    afterVisitCmdStencil.describe = [](FrameRecord&) {};
    renderer->addCommand(&afterVisitCmdStencil);

    // Has to match pushGroup, as popMatrix matches pushMatrix; otherwise later siblings would be
    // queued in this group or drawn with this layout's matrix.
    renderer->popGroup();
    director->popMatrix(Director::MatrixStackType::MATRIX_STACK_MODELVIEW);
}

void Layout::onBeforeVisitStencil() {
    // Runs while the queue is executed, so the counter gives the nesting at drawing time. It
    // starts at -1, so the outermost layout is layer 0. onAfterVisitStencil lowers it again, for
    // skipped layers as well.
    layoutStencilLayer++;
    GLint stencilBits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    // With 8 stencil bits, layers 0 to 7 get a bit and a ninth nested layout is skipped. The limit
    // of 31 keeps the highest layer bit at 1u << 30, so the masks fit the signed reference value
    // that glStencilFunc takes.
    stencilLayerSkipped = layoutStencilLayer >= std::min<GLint>(stencilBits, 31);
    if (stencilLayerSkipped) {
        // Out of stencil bits: this layer leaves the buffer alone and clips only as far as the
        // enclosing layers do; its shape must not reach the colour buffer either.
        if (!layoutStencilDepthLogged) {
            layoutStencilDepthLogged = true;
            logWarning("Layout: stencil clipping nested %d deep exceeds the %d stencil bits; deeper layouts draw unclipped",
                layoutStencilLayer + 1, static_cast<int>(stencilBits));
        }
        // The masks are read back and not assumed, because onAfterDrawStencil has to restore
        // exactly these before the contents are drawn.
        GLboolean colorMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
        glGetBooleanv(GL_COLOR_WRITEMASK, colorMask);
        for (int k = 0; k < 4; ++k) savedColorWriteMask[k] = colorMask[k] != GL_FALSE;
        GLboolean depthMask = GL_TRUE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
        currentDepthWriteMask = depthMask != GL_FALSE;
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glDepthMask(GL_FALSE);
        return;
    }

    // At layer 2 maskLayer is 0b100, lowerLayers is 0b011 and stencilLayerMask is 0b111.
    const GLuint maskLayer = 1u << layoutStencilLayer;
    const GLuint lowerLayers = maskLayer - 1;
    stencilLayerMask = maskLayer | lowerLayers;

    // Taken before the first change below, so that restoring it brings back the enclosing layer's
    // test, or the state without one.
    savedStencil = StencilState::current();

    glEnable(GL_STENCIL_TEST);
    // Only this layer's bit can be written, so neither the clearing quad nor the shape disturbs
    // the bits of enclosing layers.
    glStencilMask(maskLayer);
    GLboolean depthMask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    currentDepthWriteMask = depthMask != GL_FALSE;
    glDepthMask(GL_FALSE);

    // GL_NEVER fails every fragment, so no colour is drawn and the first glStencilOp argument
    // applies to each covered pixel. GL_ZERO thus wipes the bit, which a sibling drawn earlier at
    // the same depth may have left set.
    glStencilFunc(GL_NEVER, static_cast<GLint>(maskLayer), maskLayer);
    glStencilOp(GL_ZERO, GL_KEEP, GL_KEEP);
    drawFullScreenQuadClearStencil();

    // The shape writes the bit and nothing else.
    glStencilFunc(GL_NEVER, static_cast<GLint>(maskLayer), maskLayer);
    // The reference value is the layer's own bit, so GL_REPLACE sets that bit wherever the shape
    // covers a pixel.
    glStencilOp(GL_REPLACE, GL_KEEP, GL_KEEP);
}

void Layout::drawFullScreenQuadClearStencil() { StencilState::fillScreenQuad(); }

void Layout::onAfterDrawStencil() {
    // A skipped layer changed only the write masks. With them back, its contents draw under
    // whatever test the enclosing layer set.
    if (stencilLayerSkipped) {
        glColorMask(savedColorWriteMask[0], savedColorWriteMask[1], savedColorWriteMask[2], savedColorWriteMask[3]);
        glDepthMask(currentDepthWriteMask ? GL_TRUE : GL_FALSE);
        return;
    }
    glDepthMask(currentDepthWriteMask ? GL_TRUE : GL_FALSE);
    // Testing the lower bits too keeps the contents inside every enclosing shape. At layer 2 a
    // pixel needs 0b111; one inside this shape but outside that of layer 1 holds 0b101 and fails.
    // The keep operations below leave the bits unchanged while the contents draw.
    glStencilFunc(GL_EQUAL, static_cast<GLint>(stencilLayerMask), stencilLayerMask);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void Layout::onAfterVisitStencil() {
    // A skipped layer returned before saving anything, so restoring would bring back a state from
    // some earlier frame or none at all.
    if (!stencilLayerSkipped) {
        savedStencil.restore();
    }
    stencilLayerSkipped = false;
    layoutStencilLayer--;
}

void Layout::scissorClippingVisit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // The scissor box applies to whatever is drawn between the two callbacks, so the contents have
    // to be queued after this one and before the closing one.
    beforeVisitCmdScissor.init(globalZOrder);
    beforeVisitCmdScissor.func = [this] { onBeforeVisitScissor(); };
    beforeVisitCmdScissor.describe = [this](FrameRecord& record) { record.add(getClippingRect()); };
    renderer->addCommand(&beforeVisitCmdScissor);

    ProtectedNode::visit(renderer, parentTransform, parentFlags);

    afterVisitCmdScissor.init(globalZOrder);
    afterVisitCmdScissor.func = [this] { onAfterVisitScissor(); };
    afterVisitCmdScissor.describe = [](FrameRecord&) {};
    renderer->addCommand(&afterVisitCmdScissor);
}

void Layout::onBeforeVisitScissor() {
    // Worked out at drawing time and already cut by the clipping layouts above, so it can replace
    // the current scissor box without being intersected with it.
    const Rect rect = getClippingRect();
    // An enclosing scissor clip is put back afterwards, so later siblings stay clipped.
    scissorOldState = glIsEnabled(GL_SCISSOR_TEST) != GL_FALSE;
    // The box is saved even if the test was off, since onAfterVisitScissor writes it back in both
    // cases.
    glGetIntegerv(GL_SCISSOR_BOX, scissorOldBox);
    glEnable(GL_SCISSOR_TEST);
    if (GLView* view = Director::getInstance()->getOpenGLView()) {
        view->setScissorInPoints(rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
    } else {
        // Without a view the point values go to GL unconverted, with their fractions cut off.
        glScissor(static_cast<GLint>(rect.origin.x), static_cast<GLint>(rect.origin.y),
                  static_cast<GLsizei>(rect.size.width), static_cast<GLsizei>(rect.size.height));
    }
}

void Layout::onAfterVisitScissor() {
    glScissor(scissorOldBox[0], scissorOldBox[1], scissorOldBox[2], scissorOldBox[3]);
    if (!scissorOldState) glDisable(GL_SCISSOR_TEST);
}

// [SECTION] Life cycle

void Layout::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // A hidden layout returns before doLayout, so its dirty flag stays set and the arranging is
    // done on the first visit after it is shown.
    if (!visible) return;
    // Renderers and child positions are brought up to date before anything is queued, so a change
    // made since the last frame shows in this one.
    adaptRenderers();
    doLayout();
    if (!clippingEnabled || !renderer) {
        ProtectedNode::visit(renderer, parentTransform, parentFlags);
        return;
    }
    switch (clippingType) {
        case ClippingType::STENCIL:
            if (clippingStencil) {
                stencilClippingVisit(renderer, parentTransform, parentFlags);
            } else {
                ProtectedNode::visit(renderer, parentTransform, parentFlags);  // no shape could be made
            }
            break;
        case ClippingType::SCISSOR: scissorClippingVisit(renderer, parentTransform, parentFlags); break;
        default: break;  // unknown clipping types draw nothing while clipping is on
    }
}

void Layout::onEnter() {
    Widget::onEnter();
    if (clippingStencil) clippingStencil->onEnter();
    // The layout may have been given another parent or size while out of the scene, so the
    // rectangle and the arrangement are worked out anew.
    clippingRectDirty = true;
    layoutDirty = true;
}

void Layout::onExit() {
    Widget::onExit();
    if (clippingStencil) clippingStencil->onExit();
}

void Layout::onSizeChanged() {
    Widget::onSizeChanged();
    // The stencil polygon is built from contentSize and would otherwise keep clipping to the old
    // size. The call returns at once when stencil clipping is off.
    setStencilClippingSize();
    layoutDirty = true;
    clippingRectDirty = true;
    if (backGroundImage) {
        backGroundImage->setPosition(Vec2(contentSize.width / 2.0f, contentSize.height / 2.0f));
        // A plain image is only centred again and keeps its size; only in nine-slice mode does it
        // follow the layout.
        if (backGroundScale9Enabled) backGroundImage->setPreferredSize(contentSize);
    }
    if (colorRender) colorRender->setContentSize(contentSize);
    if (gradientRender) gradientRender->setContentSize(contentSize);
}

// [SECTION] Cloning

Widget* Layout::createCloneInstance() { return create(); }

void Layout::copySpecialProperties(Widget* widget) {
    auto* model = dynamic_cast<Layout*>(widget);
    if (!model) return;
    // The mode comes first so that the image is loaded for it. The insets follow the load, because
    // initialising the sprite again sets them to zero.
    setBackGroundImageScale9Enabled(model->backGroundScale9Enabled);
    setBackGroundImage(model->backGroundImageFileName, model->bgImageTexType);
    setBackGroundImageCapInsets(model->backGroundImageCapInsets);
    setBackGroundColorType(model->colorType);
    setBackGroundColor(model->backGroundColor);
    setBackGroundColor(model->gradientStartColor, model->gradientEndColor);
    setBackGroundColorOpacity(model->backGroundColorOpacity);
    setBackGroundColorVector(model->alongVector);
    setLayoutType(model->layoutType);
    // The clone may still have another clipping type here. setClippingType then turns clipping off
    // and on again, so a stencil node exists only if the model's type calls for one.
    setClippingEnabled(model->clippingEnabled);
    setClippingType(model->clippingType);
    loopFocus = model->loopFocus;
    passFocusToChild = model->passFocusToChild;
    followsChildTouch = model->followsChildTouch;
}

} // namespace ui
} // namespace ge
