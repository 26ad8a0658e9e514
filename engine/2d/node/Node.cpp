// ge::Node: tree, identity, life cycle and the glue to the director's services. Main thread.
// Sections: Creation and destruction; Z-order; Tree; Identity; Life cycle; Services; Components;
// Actions; Scheduling; Colour and opacity.
#include "2d/node/Node.h"

#include <algorithm>
#include <new>
#include <regex>
#include <vector>

#include "2d/actions/ActionManager.h"
#include "2d/node/ComponentContainer.h"
#include "2d/node/NodeSubtree.h"
#include "2d/node/SceneGraphWalk.h"
#include "2d/node/Scene.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/Log.h"
#include "base/ScriptSupport.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"

namespace ge {

// Maintains the node tree: adding checks for cycles and depth, links the child, then runs the
// enter callbacks if the parent is running; removing runs exit callbacks and cleanup first and
// unlinks last. Callbacks can rearrange or free what they are called from, so methods that run
// them hold counted references and check parent links again. Timers, actions and events are passed
// on to services taken from the director, which may be null. Colour and opacity are kept as own
// values and pushed down the tree as displayed values. This counter stamps each add and reorder.
int32_t Node::s_globalOrderOfArrival = 1;
// Zero means that parent links agree with the children lists, which lets canAdoptChild use its
// short cycle test. A node counted here through linkedByHand has to be taken off again when it
// dies, or later adds would stay on the slower walk.
size_t Node::s_nodesLinkedByHand = 0;

namespace {

size_t nodeNameHash(const std::string& name) {
    return std::hash<std::string>{}(name);
}

// Sends a script event straight to the installed engine (cleanup and script updates).
void sendNodeScriptEventDirect(int32_t type, void* data) {
    ScriptEngineProtocol* engine = ScriptEngineManager::getInstalledEngine();
    if (!engine) return;
    ScriptEvent event(type, data);
    engine->sendEvent(&event);
}

} // namespace

// The first guard on a node enters and sets the flag; a guard built while that one is alive does
// not enter, which is how a node reached again from its own visit is noticed. The message is
// logged once per node, since the same loop could come back on each frame.
Node::VisitGuard::VisitGuard(Node& node) : node_(node), entered_(!node.visiting) {
    if (entered_) {
        node_.visiting = true;
    } else if (!node_.visitLoopLogged) {
        node_.visitLoopLogged = true;
        log("Node: %s is drawn inside its own visit (a stencil, target, sprite or display that "
            "leads back to it); not drawn again", node_.getDescription().c_str());
    }
}

Node::VisitGuard::~VisitGuard() {
    // Only the guard that set the flag clears it; if a nested guard did so, a third visit inside
    // the outer one would be let in.
    if (entered_) node_.visiting = false;
}

RefPtr<Node> Node::holdWhileCalling(Node* node) {
    // A count of zero yields an empty holder: taking and dropping a reference on a node already
    // being destroyed would bring its count to zero again. Null gives an empty holder too.
    return node && node->getReferenceCount() > 0 ? RefPtr<Node>(node) : RefPtr<Node>();
}

// [SECTION] Creation and destruction

Node::Node() {
    SceneGraphWalk::installOnce();
    // Without a director the three services stay null, which is why the methods below test them
    // before use.
    Director* director = Director::getInstance();
    if (director) {
        scheduler = director->getScheduler();
        actionManager = director->getActionManager();
        eventDispatcher = director->getEventDispatcher();
    }
    if (ScriptEngineProtocol* engine = ScriptEngineManager::getInstalledEngine()) {
        scriptKind = engine->getScriptKind();
    }
}

Node* Node::create() {
    Node* node = new (std::nothrow) Node();
    if (node && node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

Node::~Node() {
    if (updateScriptHandler) {
        if (ScriptEngineProtocol* engine = ScriptEngineManager::getInstalledEngine()) {
            engine->releaseHandler(updateScriptHandler);
        }
        updateScriptHandler = 0;
    }
    userObject.reset();
    glProgramState.reset();
    // A child that someone else still holds outlives this node, so its parent pointer is cleared
    // while the list still keeps the children valid.
    for (Node* child : children) child->parent = nullptr;
    if (linkedByHand) --s_nodesLinkedByHand;
    removeAllComponents();
    delete componentContainer;
    componentContainer = nullptr;
    setPhysicsBody(nullptr);

    // A node dropped while it still had timers (removed without cleanup, never added again)
    // would leave the scheduler calling freed memory; nothing of this node may outlive it.
    if (scheduler) scheduler->unscheduleAllForTarget(this);
    actionManager.reset();
    scheduler.reset();
    if (eventDispatcher) eventDispatcher->removeEventListenersForTarget(this);
    eventDispatcher.reset();
    // The children list releases every child, in list order.
}

std::string Node::getDescription() const {
    return formatString("<Node | Tag = %d", tag);
}

// [SECTION] Z-order

void Node::setLocalZOrder(int32_t z) {
    if (localZOrder == z) return;
    localZOrder = z;
    // reorderChild writes the z value again and also gives this node a new arrival number, so a
    // change of z counts as a new arrival among its siblings.
    if (parent) parent->reorderChild(this, z);
    if (eventDispatcher) eventDispatcher->setDirtyForNode(this);
}

void Node::setGlobalZOrder(float z) {
    if (globalZOrder == z) return;
    globalZOrder = z;
    if (eventDispatcher) eventDispatcher->setDirtyForNode(this);
}

// [SECTION] Tree

bool Node::canAdoptChild(Node* child) const {
    if (!child) {
        logWarning("Node::addChild: the child is null");
        return false;
    }
    if (child->parent) {
        logWarning("Node::addChild: the child already has a parent");
        return false;
    }
    // While every link is the list that holds the node, this lies under the child only if the
    // child is an ancestor, and a node no link points to is no one's ancestor: an add then walks
    // nothing, or only the chain above this node when the child has children of its own.
    const bool cycle = s_nodesLinkedByHand == 0
                           ? child == this || (child->linkedChildren > 0 && isSelfOrAncestor(child))
                           : isSelfOrAncestor(child) || nodeSubtreeHolds(child, this);
    if (cycle) {
        logWarning("Node::addChild: a node cannot become a child of itself or of its descendant");
        return false;
    }
    int depth = 0;  // levels down to this node, itself counted
    // Example: for a node two steps below the root the loop counts 3, so a leaf child with
    // heightBound 0 gives 3 + 1 + 0 = 4 levels. The loop gives up once depth passes kMaxTreeDepth,
    // as the add is refused by then anyway.
    for (const Node* n = this; n && depth <= kMaxTreeDepth; n = n->parent) ++depth;
    if (depth + 1 + child->heightBound > kMaxTreeDepth) {
        // heightBound can be larger than the real height, because raiseHeightBounds only lifts it
        // and removals do not lower it. The full walk is therefore paid only when the bound would
        // refuse the add, and its result replaces the old bound.
        child->heightBound = measuredHeight(child);
        if (depth + 1 + child->heightBound > kMaxTreeDepth) {
            logWarning("Node::addChild: the tree would be more than %d levels deep", kMaxTreeDepth);
            return false;
        }
    }
    return true;
}

// Counts the levels below root, one whole level per round: a leaf gives 0, a node with children
// and grandchildren 2. It starts at -1 because the round for root itself adds the first 1. Working
// with lists instead of recursion keeps stack use flat on deep trees.
int Node::measuredHeight(const Node* root) {
    int height = -1;
    std::vector<const Node*> level{root}, next;
    while (!level.empty()) {
        ++height;
        next.clear();
        for (const Node* n : level) next.insert(next.end(), n->getChildren().begin(), n->getChildren().end());
        level.swap(next);
    }
    return height;
}

// Example: a child with bound 2 goes under a node with bound 0 whose parent has 1 and grandparent
// 6. The node becomes 3, the parent 4, and the climb ends at the grandparent, since 6 is not below
// 5.
void Node::raiseHeightBounds(const Node* child) {
    int height = child->heightBound + 1;
    for (Node* n = this; n && n->heightBound < height; n = n->parent, ++height) n->heightBound = height;
}


bool Node::isSelfOrAncestor(const Node* node) const {
    for (const Node* n = this; n; n = n->parent) {
        if (n == node) return true;
    }
    return false;
}

// The checks run before the child is read, since its z-order and name are fetched from it to fill
// the missing arguments; the overload called next checks again for callers who use it directly.
void Node::addChild(Node* child) {
    if (!canAdoptChild(child)) return;
    addChild(child, child->localZOrder, child->name);
}

void Node::addChild(Node* child, int32_t z) {
    if (!canAdoptChild(child)) return;
    addChild(child, z, child->name);
}

void Node::addChild(Node* child, int32_t z, int32_t childTag) {
    if (!canAdoptChild(child)) return;
    addChildHelper(child, z, childTag, std::string(), true);
}

void Node::addChild(Node* child, int32_t z, const std::string& childName) {
    if (!canAdoptChild(child)) return;
    addChildHelper(child, z, -1, childName, false);
}

// Expects canAdoptChild to have passed. List, z-order, name or tag, parent link, height bounds and
// arrival number are set before physics and callbacks run, so an enter handler sees a finished
// link. Marks the order dirty rather than sorting; sortAllChildren does that later.
void Node::addChildHelper(Node* child, int32_t z, int32_t childTag, const std::string& childName, bool setTagForm) {
    if (children.empty()) children.reserve(4);
    transformUpdated = true;
    reorderChildDirty = true;
    children.pushBack(child);
    child->localZOrder = z;
    if (setTagForm) {
        child->setTag(childTag);
    } else {
        // childName may be the child's own name (the short forms); copy before assigning.
        child->setName(std::string(childName));
    }
    child->linkToListingParent(this);
    raiseHeightBounds(child);
    child->orderOfArrival = s_globalOrderOfArrival++;
    // The climb to the scene only while some scene has a world.
    if (Scene* scene = Scene::getPhysicsSceneCount() > 0 ? getScene() : nullptr) {
        if (scene->getPhysicsWorld()) {
            child->updatePhysicsBodyScale(scene);
            child->updatePhysicsBodyPosition(scene);
            child->updatePhysicsBodyRotation(scene);
            scene->addChildToPhysicsWorld(child);
        }
    }
    // The enter handlers may remove the child again, or free this node.
    const RefPtr<Node> keep = running ? holdWhileCalling(this) : RefPtr<Node>();
    if (running) {
        const RefPtr<Node> keepChild(child);
        child->onEnter();
        // onEnter may have removed or moved the child, so the second callback goes out only if it
        // is still here. While this node's own transition is unfinished, the child is left to get
        // it with its siblings from onEnterTransitionDidFinish.
        if (isTransitionFinished && child->getParent() == this) child->onEnterTransitionDidFinish();
    }
    if (cascadeColorEnabled) updateCascadeColor();
    if (cascadeOpacityEnabled) updateCascadeOpacity();
}

// With duplicate tags the first match in list order wins, and sortAllChildren can change that
// order.
Node* Node::getChildByTag(int32_t childTag) const {
    for (Node* child : children) {
        if (child->tag == childTag) return child;
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& childName) const {
    const size_t hash = nodeNameHash(childName);
    for (Node* child : children) {
        if (child->hashOfName == hash && child->name == childName) return child;
    }
    return nullptr;
}

namespace {

// The search pattern split at its slashes, each component compiled once for the whole search.
using NamePattern = std::vector<std::regex>;

// Splits at each slash, so "a/b" gives two components and "a/" gives a second, empty one that
// matches only an empty name. A bad component stops the whole search before any callback runs.
bool compileNamePattern(const std::string& search, NamePattern* components) {
    size_t begin = 0;
    for (;;) {
        const size_t slash = search.find('/', begin);
        const std::string component =
            search.substr(begin, slash == std::string::npos ? std::string::npos : slash - begin);
        try {
            components->emplace_back(component, std::regex::ECMAScript);
        } catch (const std::regex_error& e) {
            logWarning("Node::enumerateChildren: invalid name pattern \"%s\": %s", component.c_str(), e.what());
            return false;
        }
        if (slash == std::string::npos) return true;
        begin = slash + 1;
    }
}

// One level: component `level` against the children's whole names; the later components
// continue under each match. Answers true when the callback stopped the search.
bool enumerateNodeLevel(const Node* node, const NamePattern& pattern, size_t level,
                        const std::function<bool(Node*)>& callback) {
    const std::regex& expression = pattern[level];
    const bool descend = level + 1 < pattern.size();
    // The callback may change the tree it walks: the walk takes the children as they were.
    const Vector<Node*> snapshot(node->getChildren());
    for (Node* child : snapshot) {
        // A child that an earlier callback moved or removed is skipped, although the snapshot
        // still holds it. regex_match needs the whole name to fit, so "item" does not match
        // "item1".
        if (child->getParent() != node || !std::regex_match(child->getName(), expression)) continue;
        if (descend) {
            if (enumerateNodeLevel(child, pattern, level + 1, callback)) return true;
        } else if (callback(child)) {
            return true;
        }
    }
    return false;
}

bool enumerateNodeSubtree(const Node* node, const NamePattern& pattern, const std::function<bool(Node*)>& callback) {
    if (enumerateNodeLevel(node, pattern, 0, callback)) return true;
    const Vector<Node*> snapshot(node->getChildren());
    for (Node* child : snapshot) {
        if (child->getParent() == node && enumerateNodeSubtree(child, pattern, callback)) return true;
    }
    return false;
}

} // namespace

void Node::enumerateChildren(const std::string& pattern, const std::function<bool(Node*)>& callback) const {
    if (!callback) return;
    const size_t length = pattern.size();
    size_t start = 0;
    size_t subLength = length;
    bool recursive = false;
    // Example: "//hero/.." has length 9. Here start becomes 2 and the length 7, the "/.." test
    // below cuts it to 4, leaving "hero", and the prefix makes it "[[:alnum:]]+/hero". That finds
    // a hero under a parent with an alphanumeric name, anywhere in the subtree.
    if (length > 2 && pattern[0] == '/' && pattern[1] == '/') {
        recursive = true;
        start = 2;
        subLength -= 2;
    }
    bool oneLevelFurther = false;
    if (length > 3 && pattern.compare(length - 3, 3, "/..") == 0) {
        oneLevelFurther = true;
        // In "//.." the two markers share a slash: 2 characters are left and 3 are to be cut, so
        // the guard gives 0 where the unsigned subtraction would wrap.
        subLength = subLength >= 3 ? subLength - 3 : 0;
    }
    std::string search = pattern.substr(start, subLength);
    if (oneLevelFurther) search.insert(0, "[[:alnum:]]+/");
    NamePattern compiled;
    if (!compileNamePattern(search, &compiled)) return;
    const RefPtr<Node> keep = holdWhileCalling(const_cast<Node*>(this));
    if (recursive) {
        enumerateNodeSubtree(this, compiled, callback);
    } else {
        enumerateNodeLevel(this, compiled, 0, callback);
    }
}

Scene* Node::getScene() const {
    // Starts at the parent, so a node without one gets null. The cast below also gives null when
    // the topmost node is not a Scene, as in a tree that has not been added to one yet.
    if (!parent) return nullptr;
    const Node* root = parent;
    while (root->parent) root = root->parent;
    return dynamic_cast<Scene*>(const_cast<Node*>(root));
}

void Node::removeFromParent() {
    removeFromParentAndCleanup(true);
}

void Node::removeFromParentAndCleanup(bool doCleanup) {
    if (parent) parent->removeChild(this, doCleanup);
}

void Node::removeChild(Node* child, bool doCleanup) {
    if (!child) {
        logWarning("removeChild: no child given (nil)");
        return;
    }
    if (children.empty()) return;
    const ssize_t index = children.getIndex(child);
    if (index >= 0) detachChild(child, index, doCleanup);
}

void Node::removeChildByTag(int32_t childTag, bool doCleanup) {
    if (Node* child = getChildByTag(childTag)) removeChild(child, doCleanup);
}

void Node::removeChildByName(const std::string& childName, bool doCleanup) {
    if (Node* child = getChildByName(childName)) removeChild(child, doCleanup);
}

void Node::removeAllChildren() {
    removeAllChildrenWithCleanup(true);
}

void Node::detachChild(Node* child, ssize_t index, bool doCleanup) {
    // An exit or cleanup handler may drop the last counts of either.
    const RefPtr<Node> keep = holdWhileCalling(this);
    const RefPtr<Node> keepChild(child);
    // Exit callbacks and cleanup run while the child is still linked, so handlers can reach the
    // parent and the scene. A parent that is not running skips the exit calls; cleanup depends
    // only on doCleanup.
    if (running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    child->removeFromPhysicsWorld();
    if (doCleanup) child->cleanup();
    // The callbacks above may have rearranged the list: look the child up again.
    if (index >= static_cast<ssize_t>(children.size()) || children.at(static_cast<size_t>(index)) != child) {
        index = children.getIndex(child);
        // A handler has already taken the child out; its parent link may now belong to another
        // node, so it is left alone.
        if (index < 0) return;
    }
    child->linkToListingParent(nullptr);
    // Its commands may still be queued when a draw callback removes it.
    if (Renderer* drawing = Renderer::drawingNow()) drawing->keepUntilDrawn(child);
    children.erase(static_cast<size_t>(index));
}

void Node::removeAllChildrenWithCleanup(bool doCleanup) {
    // A snapshot keeps every child alive while the callbacks run, and the node itself stays.
    const RefPtr<Node> keep = holdWhileCalling(this);
    Vector<Node*> snapshot(children);
    for (Node* child : snapshot) {
        if (child->parent != this) continue;
        if (running) {
            child->onExitTransitionDidStart();
            child->onExit();
        }
        if (doCleanup) child->cleanup();
        // The exit handlers may have moved the child under another node: that link stays.
        if (child->parent == this) child->linkToListingParent(nullptr);
    }
    // Their commands may still be queued when a draw callback removes them.
    if (Renderer* drawing = Renderer::drawingNow()) {
        for (Node* child : snapshot) drawing->keepUntilDrawn(child);
    }
    children.clear();
}

// Only marks and stamps; the list keeps its old order until the next sortAllChildren. Expects
// child to be in this node's list, which it does not check.
void Node::reorderChild(Node* child, int32_t z) {
    if (!child) return;
    reorderChildDirty = true;
    child->orderOfArrival = s_globalOrderOfArrival++;
    child->localZOrder = z;
}

void Node::sortAllChildren() {
    if (!reorderChildDirty) return;
    // std::sort does not keep equal elements in order, so drawnBefore has to tell siblings with
    // the same z apart itself; orderOfArrival is a number handed out afresh on each add and
    // reorder.
    std::sort(children.begin(), children.end(), &Node::drawnBefore);
    reorderChildDirty = false;
}

// [SECTION] Identity

void Node::setName(const std::string& newName) {
    name = newName;
    hashOfName = nodeNameHash(name);
}

void Node::setUserObject(Ref* object) {
    userObject = object;
}

void Node::setGLProgramState(GLProgramState* state) {
    if (state == glProgramState) return;
    glProgramState = state;
}

GLProgram* Node::getGLProgram() const {
    return glProgramState ? glProgramState->getGLProgram() : nullptr;
}

void Node::setGLProgram(GLProgram* program) {
    if (glProgramState && glProgramState->getGLProgram() == program) return;
    setGLProgramState(program ? GLProgramState::getOrCreateWithGLProgram(program) : nullptr);
}

// [SECTION] Life cycle

void Node::onEnter() {
    // Handlers may free the node and its children; both stay until the walk is over.
    const RefPtr<Node> keep = holdWhileCalling(this);
    if (onEnterCallback) onEnterCallback();
    // An object-tracking script that answers true takes over the event: children are not entered,
    // nothing is resumed and running stays as it was. The other enter and exit callbacks follow
    // the same pattern.
    if (scriptKind == kScriptKindObjectTracking && ScriptEngineManager::sendNodeEventToScript(this, kNodeOnEnter)) return;
    isTransitionFinished = false;
    forEachInOrder(children, [](Node* child) { child->onEnter(); });
    // Children enter before this node resumes and counts as running, and Lua hears of it last,
    // when all of this is done.
    resume();
    running = true;
    if (scriptKind == kScriptKindLua) ScriptEngineManager::sendNodeEventToLua(this, kNodeOnEnter);
}

void Node::onEnterTransitionDidFinish() {
    // Handlers may free the node and its children; both stay until the walk is over.
    const RefPtr<Node> keep = holdWhileCalling(this);
    if (onEnterTransitionDidFinishCallback) onEnterTransitionDidFinishCallback();
    if (scriptKind == kScriptKindObjectTracking && ScriptEngineManager::sendNodeEventToScript(this, kNodeOnEnterTransitionDidFinish)) return;
    isTransitionFinished = true;
    forEachInOrder(children, [](Node* child) { child->onEnterTransitionDidFinish(); });
    if (scriptKind == kScriptKindLua) ScriptEngineManager::sendNodeEventToLua(this, kNodeOnEnterTransitionDidFinish);
}

void Node::onExitTransitionDidStart() {
    // Handlers may free the node and its children; both stay until the walk is over.
    const RefPtr<Node> keep = holdWhileCalling(this);
    if (onExitTransitionDidStartCallback) onExitTransitionDidStartCallback();
    if (scriptKind == kScriptKindObjectTracking && ScriptEngineManager::sendNodeEventToScript(this, kNodeOnExitTransitionDidStart)) return;
    forEachStillUnder(this, children, [](Node* child) { child->onExitTransitionDidStart(); });
    if (scriptKind == kScriptKindLua) ScriptEngineManager::sendNodeEventToLua(this, kNodeOnExitTransitionDidStart);
}

void Node::onExit() {
    // Handlers may free the node and its children; both stay until the walk is over.
    const RefPtr<Node> keep = holdWhileCalling(this);
    if (onExitCallback) onExitCallback();
    if (scriptKind == kScriptKindObjectTracking && ScriptEngineManager::sendNodeEventToScript(this, kNodeOnExit)) return;
    // The node stops and drops its running flag before its children exit, so a handler that
    // removes a child during the walk does not make detachChild send the exit calls again.
    pause();
    running = false;
    forEachStillUnder(this, children, [](Node* child) { child->onExit(); });
    if (scriptKind == kScriptKindLua) ScriptEngineManager::sendNodeEventToLua(this, kNodeOnExit);
}

void Node::cleanup() {
    // Handlers may free the node and its children; both stay until the walk is over.
    const RefPtr<Node> keep = holdWhileCalling(this);
    // Does not depend on running: a detached node can be cleaned up too. Its own actions and
    // timers go first, then the script is told, then the children follow.
    stopAllActions();
    unscheduleAll();
    if (scriptKind != kScriptKindNone) {
        int32_t action = kNodeOnCleanup;
        BasicScriptData data(this, &action);
        sendNodeScriptEventDirect(kNodeEvent, &data);
    }
    forEachStillUnder(this, children, [](Node* child) { child->cleanup(); });
}

// [SECTION] Services

void Node::setEventDispatcher(EventDispatcher* dispatcher) {
    if (dispatcher == eventDispatcher) return;
    // Listeners are dropped from the old dispatcher, not carried to the new one, so they have to
    // be added again after a swap. The action manager and scheduler setters do the same with
    // actions and timers.
    if (eventDispatcher) eventDispatcher->removeEventListenersForTarget(this);
    eventDispatcher = dispatcher;
}

void Node::setActionManager(ActionManager* manager) {
    if (manager == actionManager) return;
    if (actionManager) actionManager->removeAllActionsFromTarget(this);
    actionManager = manager;
}

void Node::setScheduler(Scheduler* newScheduler) {
    if (newScheduler == scheduler) return;
    if (scheduler) scheduler->unscheduleAllForTarget(this);
    scheduler = newScheduler;
}

void Node::pause() {
    if (scheduler) scheduler->pauseTarget(this);
    if (actionManager) actionManager->pauseTarget(this);
    if (eventDispatcher) eventDispatcher->pauseEventListenersForTarget(this);
}

void Node::resume() {
    if (scheduler) scheduler->resumeTarget(this);
    if (actionManager) actionManager->resumeTarget(this);
    if (eventDispatcher) eventDispatcher->resumeEventListenersForTarget(this);
}

void Node::update(float delta) {
    // The script handler may release the node, whose components are still read after that call.
    const RefPtr<Node> keep = holdWhileCalling(this);
    if (updateScriptHandler) {
        SchedulerScriptData data(updateScriptHandler, delta, nullptr);
        sendNodeScriptEventDirect(kScheduleEvent, &data);
    }
    if (componentContainer && !componentContainer->isEmpty()) componentContainer->visit(delta);
}

// [SECTION] Components

bool Node::addComponent(Component* component) {
    // The container is made on first use, so a node without components carries just a null
    // pointer, which the other component methods answer with null or false.
    if (!componentContainer) componentContainer = new ComponentContainer(this);
    return componentContainer->add(component);
}

Component* Node::getComponent(const std::string& componentName) {
    return componentContainer ? componentContainer->get(componentName) : nullptr;
}

bool Node::removeComponent(const std::string& componentName) {
    return componentContainer ? componentContainer->remove(componentName) : false;
}

bool Node::removeComponent(Component* component) {
    return componentContainer ? componentContainer->remove(component) : false;
}

void Node::removeAllComponents() {
    if (componentContainer) componentContainer->removeAll();
}

// [SECTION] Actions

Action* Node::runAction(Action* action) {
    if (!action) logWarning("runAction: no action given (nil)");
    if (!action || !actionManager) return action;
    // Passing !running tells the manager whether the node is on stage yet; resume() in onEnter and
    // pause() in onExit keep it informed afterwards. Without a manager the action is returned
    // unstarted.
    actionManager->addAction(action, this, !running);
    return action;
}

void Node::stopAllActions() {
    if (actionManager) actionManager->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    if (actionManager) actionManager->removeAction(action);
}

void Node::stopActionByTag(int32_t actionTag) {
    if (actionManager) actionManager->removeActionByTag(actionTag, this);
}

void Node::stopAllActionsByTag(int32_t actionTag) {
    if (actionManager) actionManager->removeAllActionsByTag(actionTag, this);
}

Action* Node::getActionByTag(int32_t actionTag) {
    return actionManager ? actionManager->getActionByTag(actionTag, this) : nullptr;
}

ssize_t Node::getNumberOfRunningActions() const {
    return actionManager ? actionManager->getNumberOfRunningActionsInTarget(this) : 0;
}

// [SECTION] Scheduling

void Node::scheduleUpdate() {
    scheduleUpdateWithPriority(0);
}

void Node::scheduleUpdateWithPriority(int32_t priority) {
    if (scheduler) scheduler->scheduleUpdate(this, priority, !running);
}

void Node::scheduleUpdateWithPriorityLua(int32_t handler, int32_t priority) {
    // Must come before the assignment: unscheduleUpdate releases whatever handler is stored, which
    // would otherwise be the new one.
    unscheduleUpdate();
    updateScriptHandler = handler;
    if (scheduler) scheduler->scheduleUpdate(this, priority, !running);
}

void Node::unscheduleUpdate() {
    if (scheduler) scheduler->unscheduleUpdate(this);
    if (updateScriptHandler) {
        if (ScriptEngineProtocol* engine = ScriptEngineManager::getInstalledEngine()) {
            engine->releaseHandler(updateScriptHandler);
        }
        updateScriptHandler = 0;
    }
}

void Node::schedule(SEL_SCHEDULE selector) {
    schedule(selector, 0.0f, kRepeatForever, 0.0f);
}

void Node::schedule(SEL_SCHEDULE selector, float interval) {
    schedule(selector, interval, kRepeatForever, 0.0f);
}

void Node::schedule(SEL_SCHEDULE selector, float interval, uint32_t repeat, float delay) {
    if (scheduler && selector) scheduler->schedule(selector, this, interval, repeat, delay, !running);
}

void Node::scheduleOnce(SEL_SCHEDULE selector, float delay) {
    // Repeat counts the runs after the first, so 0 makes the selector fire once, after the delay.
    schedule(selector, 0.0f, 0, delay);
}

void Node::schedule(const std::function<void(float)>& callback, float interval, uint32_t repeat, float delay,
                    const std::string& key) {
    if (scheduler) scheduler->schedule(callback, this, interval, repeat, delay, !running, key);
}

void Node::unschedule(SEL_SCHEDULE selector) {
    if (!selector || !scheduler) return;
    scheduler->unschedule(selector, this);
}

void Node::unschedule(const std::string& key) {
    if (scheduler) scheduler->unschedule(key, this);
}

void Node::unscheduleAll() {
    if (scheduler) scheduler->unscheduleAllForTarget(this);
}

bool Node::isScheduled(const std::string& key) {
    return scheduler ? scheduler->isScheduled(key, this) : false;
}

// [SECTION] Colour and opacity

void Node::setOpacity(uint8_t opacity) {
    displayedOpacity = realOpacity = opacity;
    updateCascadeOpacity();
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    // Scales by the parent's share and drops the fraction: own 200 under parent 100 gives 20000 /
    // 255.0 = 78.4, stored as 78. A parent value of 255 leaves the own value unchanged.
    displayedOpacity = static_cast<uint8_t>(static_cast<int>(realOpacity) * static_cast<int>(parentOpacity) / 255.0);
    updateColor();
    if (cascadeOpacityEnabled) {
        for (Node* child : children) child->updateDisplayedOpacity(displayedOpacity);
    }
}

void Node::setCascadeOpacityEnabled(bool enabled) {
    if (cascadeOpacityEnabled == enabled) return;
    // The flag is set first because updateDisplayedOpacity reads it to decide whether to go on to
    // the children. When it is off, that walk would stop here, so disableCascadeOpacity visits the
    // children itself.
    cascadeOpacityEnabled = enabled;
    if (enabled) {
        updateCascadeOpacity();
    } else {
        disableCascadeOpacity();
    }
}

void Node::updateCascadeOpacity() {
    uint8_t parentOpacity = 255;
    if (parent && parent->isCascadeOpacityEnabled()) parentOpacity = parent->getDisplayedOpacity();
    updateDisplayedOpacity(parentOpacity);
}

void Node::disableCascadeOpacity() {
    displayedOpacity = realOpacity;
    for (Node* child : children) child->updateDisplayedOpacity(255);
}

void Node::setColor(const Color3B& color) {
    displayedColor = realColor = color;
    updateCascadeColor();
}

void Node::updateDisplayedColor(const Color3B& parentColor) {
    auto channel = [](uint8_t real, uint8_t p) {
        return static_cast<uint8_t>(static_cast<int>(p) * static_cast<int>(real) / 255.0);
    };
    displayedColor.r = channel(realColor.r, parentColor.r);
    displayedColor.g = channel(realColor.g, parentColor.g);
    displayedColor.b = channel(realColor.b, parentColor.b);
    updateColor();
    if (cascadeColorEnabled) {
        for (Node* child : children) child->updateDisplayedColor(displayedColor);
    }
}

void Node::setCascadeColorEnabled(bool enabled) {
    if (cascadeColorEnabled == enabled) return;
    cascadeColorEnabled = enabled;
    if (enabled) {
        updateCascadeColor();
    } else {
        disableCascadeColor();
    }
}

void Node::updateCascadeColor() {
    Color3B parentColor = Color3B::WHITE;
    // The parent's displayed colour already contains the share of its own cascading ancestors, so
    // no further climb is needed. Without a cascading parent, white is used and changes nothing.
    if (parent && parent->isCascadeColorEnabled()) parentColor = parent->getDisplayedColor();
    updateDisplayedColor(parentColor);
}

void Node::disableCascadeColor() {
    // White is the neutral factor, so each child goes back to its own colour, and children that
    // cascade themselves carry that on down.
    for (Node* child : children) child->updateDisplayedColor(Color3B::WHITE);
}

} // namespace ge
