// ge::Node: the element of the scene graph. Owns its ordered children, carries tag, name and
// user data, z-orders and the order of arrival, takes part in the running scene's life cycle
// and reaches the node's actions, timers and listeners. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "base/Ref.h"
#include "base/RefPtr.h"
#include "base/Scheduler.h"
#include "base/Vector.h"
#include "math/AffineTransform.h"
#include "math/Color.h"
#include "math/Mat4.h"
#include "math/Rect.h"
#include "math/Size.h"
#include "math/Vec2.h"
#include "math/Vec3.h"

namespace ge {

class Action;
class ActionManager;
class Component;
class ComponentContainer;
class EventDispatcher;
class GLProgram;
class GLProgramState;
class PhysicsBody;
class Renderer;
class Scene;
class Touch;

// Defined with the physics glue: a node holds its body without the body's header.
void refRetain(PhysicsBody* body);
void refRelease(PhysicsBody* body);

class Node : public Ref {
public:
    // Shared by every node (and protected children): each added or reordered child takes the
    // next value. Starts at 1 and is never reset.
    static int32_t s_globalOrderOfArrival;

    // Visit flags handed from parent to child.
    static constexpr uint32_t kFlagTransformDirty = 1;
    static constexpr uint32_t kFlagContentSizeDirty = 2;

    static Node* create();

    ~Node() override;

    virtual std::string getDescription() const;

    // [SECTION] Z-order
    virtual void setLocalZOrder(int32_t localZOrder);
    // Stores the value and does nothing else.
    virtual void storeLocalZOrder(int32_t localZOrder) { this->localZOrder = localZOrder; }
    virtual int32_t getLocalZOrder() const { return localZOrder; }
    virtual void setGlobalZOrder(float globalZOrder);
    virtual float getGlobalZOrder() const { return globalZOrder; }

    // [SECTION] Geometry
    // Setters compare before storing (exactly, or fuzzily where noted) and do nothing when
    // the value is unchanged.
    virtual void setScaleX(float scaleX);
    virtual float getScaleX() const { return scaleX; }
    virtual void setScaleY(float scaleY);
    virtual float getScaleY() const { return scaleY; }
    virtual void setScaleZ(float scaleZ);
    virtual float getScaleZ() const { return scaleZ; }
    virtual void setScale(float scale);
    virtual float getScale() const { return scaleX; }
    virtual void setScale(float scaleX, float scaleY);
    virtual void setPosition(const Vec2& position);
    // Fuzzy; the position follows the parent's content size from the next visit on.
    virtual void setNormalizedPosition(const Vec2& position);
    virtual const Vec2& getPosition() const { return position; }
    virtual const Vec2& getNormalizedPosition() const { return normalizedPosition; }
    virtual void setPosition(float x, float y);
    virtual void getPosition(float* x, float* y) const;
    virtual void setPositionX(float x);
    virtual float getPositionX() const { return position.x; }
    virtual void setPositionY(float y);
    virtual float getPositionY() const { return position.y; }
    virtual void setPosition3D(const Vec3& position);
    virtual Vec3 getPosition3D() const { return Vec3(position.x, position.y, positionZ); }
    // Also becomes the global z-order.
    virtual void setPositionZ(float z);
    virtual float getPositionZ() const { return positionZ; }
    virtual void setSkewX(float skewX);
    virtual float getSkewX() const { return skewX; }
    virtual void setSkewY(float skewY);
    virtual float getSkewY() const { return skewY; }
    // Fuzzy; ignored while a physics body is attached unless it is (0.5, 0.5).
    virtual void setAnchorPoint(const Vec2& point);
    virtual const Vec2& getAnchorPoint() const { return anchorPoint; }
    virtual const Vec2& getAnchorPointInPoints() const { return anchorPointInPoints; }
    // Fuzzy.
    virtual void setContentSize(const Size& size);
    virtual const Size& getContentSize() const { return contentSize; }
    virtual void setVisible(bool visible);
    virtual bool isVisible() const { return visible; }
    // Compared with the x rotation only; sets both rotation-skew values.
    virtual void setRotation(float rotation);
    virtual float getRotation() const { return rotationZ_X; }
    virtual void setRotation3D(const Vec3& rotation);
    virtual Vec3 getRotation3D() const { return Vec3(rotationX, rotationY, rotationZ_X); }
    virtual void setRotationSkewX(float rotationX);
    virtual float getRotationSkewX() const { return rotationZ_X; }
    virtual void setRotationSkewY(float rotationY);
    virtual float getRotationSkewY() const { return rotationZ_Y; }
    virtual void ignoreAnchorPointForPosition(bool ignore);
    virtual bool isIgnoreAnchorPointForPosition() const { return ignoreAnchorPointForPosition_; }

    // [SECTION] Tree
    // The one- and two-argument forms go through the name form with the child's current name.
    // A null child, a child that already has a parent, this node or one of its ancestors, or a
    // child that would make the tree deeper than kMaxTreeDepth levels (the walks over the tree
    // recurse) is refused with a log line and leaves the tree unchanged.
    static constexpr int kMaxTreeDepth = 4096;
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int32_t localZOrder);
    virtual void addChild(Node* child, int32_t localZOrder, int32_t tag);
    virtual void addChild(Node* child, int32_t localZOrder, const std::string& name);
    virtual Node* getChildByTag(int32_t tag) const;
    virtual Node* getChildByName(const std::string& name) const;
    // Calls the callback on the nodes whose names match the pattern until it answers true.
    // "//" in front searches the whole subtree, "/.." at the end matches one level further
    // down. A component that is no valid regular expression is logged and matches nothing.
    virtual void enumerateChildren(const std::string& name, const std::function<bool(Node*)>& callback) const;
    virtual Vector<Node*>& getChildren() { return children; }
    virtual const Vector<Node*>& getChildren() const { return children; }
    virtual ssize_t getChildrenCount() const { return static_cast<ssize_t>(children.size()); }
    virtual void setParent(Node* parent);
    virtual Node* getParent() { return parent; }
    virtual const Node* getParent() const { return parent; }
    // True when the node is this one or one of its ancestors: it could not become a child.
    bool isSelfOrAncestor(const Node* node) const;
    virtual void removeFromParent();
    virtual void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(Node* child, bool cleanup = true);
    virtual void removeChildByTag(int32_t tag, bool cleanup = true);
    virtual void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren();
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    virtual void reorderChild(Node* child, int32_t localZOrder);
    virtual void sortAllChildren();

    // The one order of siblings, which every kind of node that sorts children keeps: by local
    // z, then by arrival. The event dispatcher hears them in the reverse of it.
    static bool drawnBefore(const Node* a, const Node* b) {
        return a->localZOrder < b->localZOrder ||
               (a->localZOrder == b->localZOrder && a->orderOfArrival < b->orderOfArrival);
    }
    // The one walk over sorted children: those below z 0, then the node itself, then the rest.
    // visitChild(child, index) and visitSelf(); sizes are read anew, as a visit may change them.
    template <class VisitChild, class VisitSelf>
    static void walkInDrawingOrder(const Vector<Node*>& children, VisitChild&& visitChild, VisitSelf&& visitSelf) {
        size_t i = 0;
        for (; i < children.size() && children.at(i)->localZOrder < 0; ++i) visitChild(children.at(i), i);
        visitSelf();
        for (; i < children.size(); ++i) visitChild(children.at(i), i);
    }
    // The same with protected children (a widget's own parts): the children below 0, the
    // protected ones below 0, the node, the other protected ones, the other children.
    template <class VisitChild, class VisitSelf>
    static void walkInDrawingOrder(const Vector<Node*>& children, const Vector<Node*>& protectedChildren,
                                   VisitChild&& visitChild, VisitSelf&& visitSelf) {
        size_t i = 0;
        size_t j = 0;
        for (; i < children.size() && children.at(i)->localZOrder < 0; ++i) visitChild(children.at(i), i);
        for (; j < protectedChildren.size() && protectedChildren.at(j)->localZOrder < 0; ++j)
            visitChild(protectedChildren.at(j), j);
        visitSelf();
        for (; j < protectedChildren.size(); ++j) visitChild(protectedChildren.at(j), j);
        for (; i < children.size(); ++i) visitChild(children.at(i), i);
    }

    // [SECTION] Identity
    virtual int32_t getTag() const { return tag; }
    virtual void setTag(int32_t tag) { this->tag = tag; }
    virtual const std::string& getName() const { return name; }
    virtual void setName(const std::string& name);
    virtual void* getUserData() { return userData; }
    virtual const void* getUserData() const { return userData; }
    virtual void setUserData(void* userData) { this->userData = userData; }
    virtual Ref* getUserObject() { return userObject; }
    virtual const Ref* getUserObject() const { return userObject; }
    virtual void setUserObject(Ref* userObject);

    // [SECTION] Rendering state
    // The program state is retained; nodes needing only a built-in program share the cached one.
    virtual GLProgramState* getGLProgramState() const { return glProgramState; }
    virtual void setGLProgramState(GLProgramState* state);
    // The program of the node's state, or null.
    virtual GLProgram* getGLProgram() const;
    virtual void setGLProgram(GLProgram* program);

    // [SECTION] Life cycle
    virtual bool isRunning() const { return running; }
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExit();
    virtual void onExitTransitionDidStart();
    // Stops the node's actions and timers, then cleans the children up; the node stays
    // attached and keeps its listeners.
    // A count held while handlers run that may drop the node's last one; none for a node
    // already in its destructor (a subclass's destructor that removes its children).
    static RefPtr<Node> holdWhileCalling(Node* node);
    virtual void cleanup();

    // [SECTION] Drawing
    // Nothing in a plain node; subclasses queue their render commands here.
    virtual void draw(Renderer* renderer, const Mat4& transform, uint32_t flags);
    // The director's renderer, the model-view transform, flags 1.
    virtual void draw();
    // Resolves the transform, then visits children with negative local z-order, draws the
    // node (when the visiting camera may draw it), then visits the others. Invisible nodes
    // and their subtrees are skipped.
    virtual void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
    // The director's renderer, the top of its model-view stack, flags 1.
    virtual void visit();
    // The root of this node's tree when that is a scene; null for a parentless node.
    virtual Scene* getScene() const;

    // Physics body glue: attach (retained) or detach (null); the body follows the node's pose.
    void setPhysicsBody(PhysicsBody* body);
    PhysicsBody* getPhysicsBody() const { return physicsBody; }
    // The bodies of this subtree leave their world.
    void removeFromPhysicsWorld();
    // Only this node's own body leaves its world (a protected child's detach).
    void removeOwnPhysicsBodyFromWorld();
    // Push the pose to the body (in the coordinates of a physics scene when given), then the subtree.
    virtual void updatePhysicsBodyPosition(Scene* scene);
    virtual void updatePhysicsBodyRotation(Scene* scene);
    virtual void updatePhysicsBodyScale(Scene* scene);
    // (0, 0, content size) through the node-to-parent transform.
    virtual Rect getBoundingBox() const;

    // [SECTION] Services
    virtual void setEventDispatcher(EventDispatcher* dispatcher);
    virtual EventDispatcher* getEventDispatcher() const { return eventDispatcher; }
    virtual void setActionManager(ActionManager* actionManager);
    virtual ActionManager* getActionManager() { return actionManager; }
    virtual const ActionManager* getActionManager() const { return actionManager; }
    virtual void setScheduler(Scheduler* scheduler);
    virtual Scheduler* getScheduler() { return scheduler; }
    virtual const Scheduler* getScheduler() const { return scheduler; }
    virtual void resume();
    virtual void pause();
    virtual void update(float delta);
    // A plain node has nothing of its own: the children update theirs.
    virtual void updateTransform();

    // [SECTION] Transforms
    // Recomputed only when dirty.
    virtual const Mat4& getNodeToParentTransform() const;
    virtual AffineTransform getNodeToParentAffineTransform() const;
    // Leaves the inverse's dirty flag as it was.
    virtual void setNodeToParentTransform(const Mat4& transform);
    // Inverts the cached node-to-parent matrix as it stands, without refreshing it first.
    virtual const Mat4& getParentToNodeTransform() const;
    virtual AffineTransform getParentToNodeAffineTransform() const;
    virtual Mat4 getNodeToWorldTransform() const;
    virtual AffineTransform getNodeToWorldAffineTransform() const;
    virtual Mat4 getWorldToNodeTransform() const;
    virtual AffineTransform getWorldToNodeAffineTransform() const;

    // [SECTION] Components
    virtual bool addComponent(Component* component);
    virtual bool removeComponent(const std::string& name);
    virtual bool removeComponent(Component* component);
    virtual void removeAllComponents();

    // [SECTION] Colour and opacity
    virtual uint8_t getOpacity() const { return realOpacity; }
    virtual uint8_t getDisplayedOpacity() const { return displayedOpacity; }
    virtual void setOpacity(uint8_t opacity);
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    virtual bool isCascadeOpacityEnabled() const { return cascadeOpacityEnabled; }
    virtual void setCascadeOpacityEnabled(bool enabled);
    virtual const Color3B& getColor() const { return realColor; }
    virtual const Color3B& getDisplayedColor() const { return displayedColor; }
    virtual void setColor(const Color3B& color);
    virtual void updateDisplayedColor(const Color3B& parentColor);
    virtual bool isCascadeColorEnabled() const { return cascadeColorEnabled; }
    virtual void setCascadeColorEnabled(bool enabled);
    virtual void setOpacityModifyRGB(bool) {}
    virtual bool isOpacityModifyRGB() const { return false; }

    virtual bool init() { return true; }

    virtual void updateCascadeOpacity();
    virtual void disableCascadeOpacity();
    virtual void updateCascadeColor();
    virtual void disableCascadeColor();
    // Runs after every change of the displayed colour or opacity; nothing in a plain node.
    virtual void updateColor() {}

    // [SECTION] Not virtual
    Component* getComponent(const std::string& name);

    // A matrix is multiplied in last; null stops using it.
    void setAdditionalTransform(const Mat4* additionalTransform);
    void setAdditionalTransform(const AffineTransform& additionalTransform);
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // The same, relative to the anchor point.
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    Vec2 convertTouchToNodeSpace(Touch* touch) const;
    Vec2 convertTouchToNodeSpaceAR(Touch* touch) const;

    // Applies to the whole subtree unless told otherwise.
    void setCameraMask(uint16_t mask, bool applyChildren = true);
    uint16_t getCameraMask() const { return cameraMask; }
    // True outside a camera's visit; else whether the visiting camera's flag meets the mask.
    bool isVisitableByVisitingCamera() const;

    int32_t getOrderOfArrival() const { return orderOfArrival; }
    void setOrderOfArrival(int32_t order) { orderOfArrival = order; }

    void setOnEnterCallback(const std::function<void()>& callback) { onEnterCallback = callback; }
    const std::function<void()>& getOnEnterCallback() const { return onEnterCallback; }
    void setOnExitCallback(const std::function<void()>& callback) { onExitCallback = callback; }
    const std::function<void()>& getOnExitCallback() const { return onExitCallback; }
    void setonEnterTransitionDidFinishCallback(const std::function<void()>& callback) {
        onEnterTransitionDidFinishCallback = callback;
    }
    const std::function<void()>& getonEnterTransitionDidFinishCallback() const {
        return onEnterTransitionDidFinishCallback;
    }
    void setonExitTransitionDidStartCallback(const std::function<void()>& callback) {
        onExitTransitionDidStartCallback = callback;
    }
    const std::function<void()>& getonExitTransitionDidStartCallback() const {
        return onExitTransitionDidStartCallback;
    }

    // Actions, through the node's action manager.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int32_t tag);
    void stopAllActionsByTag(int32_t tag);
    Action* getActionByTag(int32_t tag);
    ssize_t getNumberOfRunningActions() const;

    // Timers and the per-frame update, through the node's scheduler; each is registered
    // paused when the node is not running at the moment of the call.
    void scheduleUpdate();
    void scheduleUpdateWithPriority(int32_t priority);
    void scheduleUpdateWithPriorityLua(int32_t handler, int32_t priority);
    void unscheduleUpdate();
    void schedule(SEL_SCHEDULE selector);
    void schedule(SEL_SCHEDULE selector, float interval);
    void schedule(SEL_SCHEDULE selector, float interval, uint32_t repeat, float delay);
    void scheduleOnce(SEL_SCHEDULE selector, float delay);
    void schedule(const std::function<void(float)>& callback, float interval, uint32_t repeat,
                  float delay, const std::string& key);
    void unschedule(SEL_SCHEDULE selector);
    void unschedule(const std::string& key);
    void unscheduleAll();
    bool isScheduled(const std::string& key);

    int32_t getScriptKind() const { return scriptKind; }
    int32_t getUpdateScriptHandler() const { return updateScriptHandler; }

protected:
    // Held by a visit that reaches nodes outside the child tree (a stencil, a grid's target, a
    // render texture's sprite, bone displays): such a link may lead back into the node, and
    // its visit does not enter it again while it is visiting (logged once per node).
    class VisitGuard {
    public:
        explicit VisitGuard(Node& node);
        ~VisitGuard();
        VisitGuard(const VisitGuard&) = delete;
        VisitGuard& operator=(const VisitGuard&) = delete;
        bool entered() const { return entered_; }

    private:
        Node& node_;
        bool entered_;
    };

    // Calls f on each node of the list by position, each kept alive meanwhile: nodes added on
    // the way are reached too (a node is not running yet while it enters its children).
    template <class F>
    static void forEachInOrder(const Vector<Node*>& list, F&& f) {
        for (size_t i = 0; i < list.size(); ++i) {
            const RefPtr<Node> node(list.at(i));
            f(node.get());
        }
    }
    // Calls f on each node the list holds now that is still under parent when its turn comes,
    // each kept alive meanwhile: handlers may remove, add or free them, and the parent.
    template <class F>
    static void forEachStillUnder(const Node* parent, const Vector<Node*>& list, F&& f) {
        if (list.empty()) return;
        const Vector<Node*> snapshot(list);
        for (Node* node : snapshot) {
            if (node->parent == parent) f(node);
        }
    }

    Node();

    // The common end of every addChild form.
    void addChildHelper(Node* child, int32_t localZOrder, int32_t tag, const std::string& name, bool setTag);
    // Refuses a child that would break the tree; logs the reason.
    bool canAdoptChild(Node* child) const;
    // The link a list operation (add, remove) sets on the child it lists or unlists: unlike a
    // setParent by hand, it keeps the parent links the same as the children lists.
    void linkToListingParent(Node* listingParent);
    friend class ProtectedNode;
    friend class ParticleBatchNode;
    // Drops the count the current link added, before the link changes.
    void unlinkCounted();
    // After child was listed here: the levels below this node and its ancestors grow.
    void raiseHeightBounds(const Node* child);
    // The levels below root, through the children lists.
    static int measuredHeight(const Node* root);
    void detachChild(Node* child, ssize_t index, bool doCleanup);
    // Marks the node-to-parent transform, its inverse and the model-view transform stale.
    void markTransformDirty();
    // The pose setters' body pushes (defined with the physics glue): position and rotation
    // unless the body is writing its simulated pose back, scale only while some scene owns a
    // physics world.
    void physicsStepForPosition();
    void physicsStepForRotation();
    void physicsStepForScale();
    // Resolves the normalized position and the model-view transform; answers the flags the
    // children are visited with.
    uint32_t processParentFlags(const Mat4& parentTransform, uint32_t parentFlags);
    // The model-view transform for the given parent transform.
    Mat4 transform(const Mat4& parentTransform);
    // Asks for the memory of the child a few places after child i.
    void prefetchChild(size_t i) const;

    // Identity.
    int32_t tag = -1;
    std::string name;
    size_t hashOfName = 0;
    void* userData = nullptr;
    RefPtr<Ref> userObject;

    // Tree and order.
    Vector<Node*> children;
    Node* parent = nullptr;  // not held: the parent holds this node in its children
    // Nodes whose parent link is this one (an upper bound: a node that dies linked by hand
    // leaves it high).
    int linkedChildren = 0;
    // Levels below this node at most (a removal leaves it high until an add near the ceiling
    // measures it again).
    int heightBound = 0;
    // Its link was last set by hand (setParent), not by the list that holds it. While no live
    // node is, the links are the lists, and the tree checks of an add cost no walk.
    bool linkedByHand = false;
    static size_t s_nodesLinkedByHand;
    int32_t localZOrder = 0;
    float globalZOrder = 0.0f;
    int32_t orderOfArrival = 0;
    bool reorderChildDirty = false;

    // Life cycle.
    bool running = false;
    bool visiting = false;         // see VisitGuard
    bool visitLoopLogged = false;
    bool isTransitionFinished = false;

    // Services.
    RefPtr<Scheduler> scheduler;
    RefPtr<ActionManager> actionManager;
    RefPtr<EventDispatcher> eventDispatcher;

    int32_t updateScriptHandler = 0;
    int32_t scriptKind = 0;
    ComponentContainer* componentContainer = nullptr;  // owned; made by the first addComponent
    RefPtr<GLProgramState> glProgramState;

    std::function<void()> onEnterCallback;
    std::function<void()> onExitCallback;
    std::function<void()> onEnterTransitionDidFinishCallback;
    std::function<void()> onExitTransitionDidStartCallback;

    // Physics body glue.
    RefPtr<PhysicsBody> physicsBody;
    float physicsScaleStartX = 1.0f;
    float physicsScaleStartY = 1.0f;

    // Colour and opacity cascade.
    uint8_t displayedOpacity = 255;
    uint8_t realOpacity = 255;
    Color3B displayedColor{255, 255, 255};
    Color3B realColor{255, 255, 255};
    bool cascadeColorEnabled = false;
    bool cascadeOpacityEnabled = false;

    // Geometry. What a visit reads comes last, beside a subclass's first fields, so that a
    // node's visit touches few cache lines and they can be fetched ahead.
    Vec2 normalizedPosition;
    bool normalizedPositionDirty = false;
    // The caches are refreshed by the const getters.
    mutable Mat4 inverse;
    Mat4 additionalTransform;
    bool usingNormalizedPosition = false;
    bool contentSizeDirty = true;
    bool transformUpdated = true;
    bool ignoreAnchorPointForPosition_ = false;
    bool visible = true;
    bool useAdditionalTransform = false;
    mutable bool transformDirty = true;
    mutable bool inverseDirty = true;
    uint16_t cameraMask = 1;
    Vec2 position;
    float positionZ = 0.0f;
    float skewX = 0.0f;
    float skewY = 0.0f;
    Vec2 anchorPoint;
    Vec2 anchorPointInPoints;
    Size contentSize;
    float rotationX = 0.0f;
    float rotationY = 0.0f;
    float rotationZ_X = 0.0f;
    float rotationZ_Y = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float scaleZ = 1.0f;
    mutable Mat4 transform_;
    Mat4 modelViewTransform;
};

} // namespace ge
