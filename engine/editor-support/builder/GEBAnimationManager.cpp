// The builder animation manager: sequences to actions.
// Sections: Bookkeeping; Data entry; Sequences; Callback and sound channels; Property channels.
#include "builder/GEBAnimationManager.h"

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "2d/actions/ActionEase.h"
#include "2d/actions/ActionFade.h"
#include "2d/actions/ActionInstant.h"
#include "2d/actions/ActionInterval.h"
#include "2d/actions/ActionTransform.h"
#include "2d/node/Node.h"
#include "2d/sprites/Sprite.h"
#include "2d/sprites/SpriteFrame.h"
#include "base/Log.h"
#include "builder/GEBActions.h"
#include "builder/GEBReader.h"
#include "builder/GEBRelativePositioning.h"
#include "builder/GEBSelectorResolver.h"
#include "math/Color.h"

namespace builder {

namespace {

// Turns the sequences of a builder document into running actions on its nodes. The loader first
// fills tables keyed by node with channels, document values and objects; a run then stops those
// nodes, puts them at their start values and queues one action per channel. The root also carries
// the completion timer and the callback and sound channels. When the timer fires, the chained
// sequence starts and the delegate is told. Nodes in the tables are held by reference except the
// root, which is only watched, so a run first checks that it still lives.
const ge::Value kNoValue;

// Entry i of a list value; the empty value when the value is no list or is shorter.
const ge::Value& entryOf(const ge::Value& value, size_t index) {
    // The result refers into the list or to kNoValue, which lives as long as the program, so it is
    // usable only while the passed value is.
    if (value.getType() != ge::Value::Type::VECTOR) return kNoValue;
    const ge::ValueVector& list = value.asValueVector();
    return index < list.size() ? list[index] : kNoValue;
}

// A colour channel of a {"r", "g", "b"} map value; 0 when it is missing.
uint8_t colorByte(const ge::Value& value, const char* key) {
    // Anything but a map counts as 0, so colorOf turns an empty value into black.
    if (value.getType() != ge::Value::Type::MAP) return 0;
    const ge::ValueMap& map = value.asValueMap();
    auto it = map.find(key);
    return it == map.end() ? 0 : it->second.asByte();
}

ge::Color3B colorOf(const ge::Value& value) {
    return ge::Color3B(colorByte(value, "r"), colorByte(value, "g"), colorByte(value, "b"));
}

} // namespace

GEBAnimationManager::GEBAnimationManager() {
    init();
}

GEBAnimationManager::~GEBAnimationManager() {
    // The root is not retained and may be gone already (readers keep their managers), so it is
    // not touched here; a pending completion finds this manager gone through its liveness token.
    rootNode.reset();
    // Going through attachDelegate also releases the reference that may be held on the delegate,
    // not just the plain pointer.
    attachDelegate(nullptr);
    runningSequence.reset();
    nodeChannels.clear();
    baseValues.clear();
    baseObjects.clear();
    heldNodes.clear();
}

// [SECTION] Bookkeeping

void GEBAnimationManager::setRootNode(ge::Node* node) {
    // rootKey keeps the bare address even after the root is destroyed, because the tables are
    // still keyed by it. It is compared and used for lookups here, not dereferenced.
    if (rootKey && rootKey != node) {
        // The old root's entries stay keyed by it: watched while it lives, dropped if it went.
        if (rootNode.get()) {
            formerRoots[rootKey] = rootNode;
        } else {
            forgetNodeEntries(rootKey);
        }
    }
    // A former root that becomes the root again is no longer watched as a former one; its table
    // entries stay under the same key.
    formerRoots.erase(node);
    rootKey = node;
    rootNode.reset(node);
    // Setting a null root later does not clear this flag. It lets a run tell a manager whose root
    // is gone from one that never had a root.
    if (node) hadRoot = true;
    // A node listed before it became the root was held by its list entry. That hold is dropped
    // here, and the one in heldNodes below, so that the manager does not keep its own root alive.
    for (auto* list : {&documentOutletNodes, &documentCallbackNodes})
        for (ListedNode& listed : *list)
            if (listed.held == node) listed.held.reset();
    heldNodes.erase(node);
}

const ge::Size& GEBAnimationManager::getContainerSize(ge::Node* node) const {
    // A null node stands for the parent of a node without one, as absolutePosition may pass; the
    // stored root container size is used then.
    return node ? node->getContentSize() : rootContainerSize;
}

void GEBAnimationManager::listNode(std::vector<ListedNode>& list, ge::Node* node) {
    if (!node) return;
    ListedNode listed;
    listed.node = node;
    // The root is listed without a hold, so its entry may come to name a node that is gone;
    // liveNodesOf skips such entries.
    if (node != rootNode.get()) listed.held = node;
    list.push_back(std::move(listed));
}

ge::Vector<ge::Node*> GEBAnimationManager::getDocumentOutletNodes() const {
    return liveNodesOf(documentOutletNodes);
}

ge::Vector<ge::Node*> GEBAnimationManager::getDocumentCallbackNodes() const {
    return liveNodesOf(documentCallbackNodes);
}

ge::Vector<ge::Node*> GEBAnimationManager::liveNodesOf(const std::vector<ListedNode>& list) {
    ge::Vector<ge::Node*> nodes;
    for (const ListedNode& listed : list)
        if (ge::Node* node = listed.node.get()) nodes.pushBack(node);
    return nodes;
}

void GEBAnimationManager::addDocumentOutletNode(ge::Node* node) {
    listNode(documentOutletNodes, node);
}

void GEBAnimationManager::addDocumentOutletName(const std::string& name) {
    documentOutletNames.push_back(ge::Value(name));
}

void GEBAnimationManager::addDocumentCallbackNode(ge::Node* node) {
    listNode(documentCallbackNodes, node);
}

void GEBAnimationManager::addDocumentCallbackName(const std::string& name) {
    documentCallbackNames.push_back(ge::Value(name));
}

void GEBAnimationManager::addDocumentCallbackControlEvents(int eventMask) {
    documentCallbackControlEvents.push_back(ge::Value(eventMask));
}

const char* GEBAnimationManager::getRunningSequenceName() const {
    // Null while no sequence is set as running. The text belongs to the sequence, so copy it if it
    // must outlast the run.
    return runningSequence ? runningSequence->getName() : nullptr;
}

void GEBAnimationManager::attachDelegate(GEBAnimationManagerDelegate* newDelegate) {
    const ge::RefPtr<ge::Ref> old = std::move(delegateHeld);  // released once the new one is in
    // Only a delegate that is also a ge::Ref is retained. Any other is kept as a plain pointer and
    // must be detached with attachDelegate(nullptr) before it is destroyed.
    delegateHeld = dynamic_cast<ge::Ref*>(newDelegate);
    delegate = newDelegate;
}

// [SECTION] Data entry

void GEBAnimationManager::forgetNodeEntries(ge::Node* key) {
    // The key is only looked up, never dereferenced, so this also works for the address of a node
    // that no longer exists.
    nodeChannels.erase(key);
    baseValues.erase(key);
    baseObjects.erase(key);
    heldNodes.erase(key);
}

void GEBAnimationManager::forgetFormerRootsThatWent() {
    for (auto it = formerRoots.begin(); it != formerRoots.end();) {
        if (it->second.get()) {
            ++it;
        } else {
            // The entries go first, while the iterator still supplies the address; erase then
            // returns the next position to continue from.
            forgetNodeEntries(it->first);
            it = formerRoots.erase(it);
        }
    }
}

void GEBAnimationManager::holdNode(ge::Node* node) {
    // The root is left out because the manager must not retain it, and a node already held is not
    // held twice.
    if (!node || node == rootNode.get() || heldNodes.count(node)) return;
    heldNodes.emplace(node, node);
}

void GEBAnimationManager::dropNodeIfUnlisted(ge::Node* node) {
    // The hold stays while at least one table still has the node as a key, since a run calls the
    // nodes through those keys.
    if (nodeChannels.count(node) || baseValues.count(node) || baseObjects.count(node)) return;
    heldNodes.erase(node);
}

void GEBAnimationManager::setNodeChannels(ge::Node* node, const SequenceChannels& channels) {
    if (!node) return;
    holdNode(node);
    // A second call for the same node replaces its channels of all sequences; nothing is merged.
    nodeChannels[node] = channels;
}

void GEBAnimationManager::setBaseValue(const ge::Value& value, ge::Node* node, const std::string& propertyName) {
    if (!node) return;
    holdNode(node);
    // One value per property, the latest winning. For "position" and "scale" the third entry of
    // this value is the type that keyframe values are later read with.
    baseValues[node][propertyName] = value;
}

void GEBAnimationManager::setObject(ge::Ref* object, ge::Node* node, const std::string& propertyName) {
    // A null object is ignored, so it does not clear one set earlier for the property.
    if (!node || !object) return;
    holdNode(node);
    baseObjects[node].insert(propertyName, object);
}

ge::Ref* GEBAnimationManager::lookupObject(ge::Node* node, const std::string& propertyName) const {
    auto it = baseObjects.find(node);
    return it == baseObjects.end() ? nullptr : it->second.at(propertyName);
}

void GEBAnimationManager::moveAnimationsFromNode(ge::Node* fromNode, ge::Node* toNode) {
    if (!fromNode || !toNode || fromNode == toNode) return;
    bool moved = false;
    if (auto it = baseValues.find(fromNode); it != baseValues.end()) {
        // The whole table moves: entries that toNode already had of this kind are replaced, not
        // merged. Kinds that fromNode has none of stay as they are on toNode.
        baseValues[toNode] = std::move(it->second);
        baseValues.erase(fromNode);
        moved = true;
    }
    if (auto it = baseObjects.find(fromNode); it != baseObjects.end()) {
        baseObjects[toNode] = std::move(it->second);
        baseObjects.erase(fromNode);
        moved = true;
    }
    if (auto it = nodeChannels.find(fromNode); it != nodeChannels.end()) {
        nodeChannels[toNode] = std::move(it->second);
        nodeChannels.erase(fromNode);
        moved = true;
    }
    // toNode is held only if it received something. fromNode comes last because it is now in none
    // of the three tables, so its hold is released and that may destroy it.
    if (moved) holdNode(toNode);
    dropNodeIfUnlisted(fromNode);
}

void GEBAnimationManager::setCallFuncForLuaCallbackNamed(ge::CallFunc* callFunc, const std::string& key) {
    // The key must have the form that actionForCallbackChannel builds, target kind, colon and
    // callback name, such as "1:onDone".
    keyframeCallFuncs.insert(key, callFunc);
}

// [SECTION] Sequences

int GEBAnimationManager::getSequenceId(const char* sequenceName) const {
    if (!sequenceName) return -1;
    for (GEBSequence* sequence : sequences) {
        // Names are compared by content, and the first match wins if two sequences share one.
        if (std::string(sequence->getName()) == sequenceName) return sequence->getSequenceId();
    }
    return -1;
}

GEBSequence* GEBAnimationManager::findSequence(int sequenceId) const {
    for (GEBSequence* sequence : sequences) {
        if (sequence->getSequenceId() == sequenceId) return sequence;
    }
    return nullptr;
}

float GEBAnimationManager::getSequenceDuration(const char* sequenceName) const {
    // An unknown name becomes id -1, finds no sequence and so gives a duration of 0.
    GEBSequence* sequence = findSequence(getSequenceId(sequenceName));
    return sequence ? sequence->getDuration() : 0.0f;
}

void GEBAnimationManager::runAnimationsForSequenceNamed(const char* name) {
    runAnimationsForSequenceIdTweenDuration(getSequenceId(name), 0.0f);
}

void GEBAnimationManager::runAnimationsForSequenceNamedTweenDuration(const char* name, float tweenDuration) {
    runAnimationsForSequenceIdTweenDuration(getSequenceId(name), tweenDuration);
}

void GEBAnimationManager::runAnimationsForSequenceIdTweenDuration(int sequenceId, float tweenDuration) {
    // A name that matches nothing arrives here as -1: nothing is stopped and nothing starts.
    GEBSequence* sequence = findSequence(sequenceId);
    if (!sequence) return;
    // Must come before the loop below, which calls every node in nodeChannels: the key of a former
    // root that was destroyed would be a dangling pointer.
    forgetFormerRootsThatWent();
    // The tables name the root's channels under its address; once it is gone nothing may touch them.
    ge::Node* root = rootNode.get();
    // A manager that never had a root passes this test; its node channels run, but without
    // completion, callbacks or sounds.
    if (hadRoot && !root) {
        ge::logWarning("GEBAnimationManager: the document's root is gone; sequence %s not started", sequence->getName());
        return;
    }

    // Also removes the completion timer and the callback and sound actions of the previous run,
    // which sit on the root even when it has no channels itself.
    if (root) root->stopAllActions();

    // Nodes without a channel in this sequence are visited too, so that they stop and return to
    // their document values. A node that has only base values or objects is not visited.
    for (auto& [node, channelsBySequence] : nodeChannels) {
        node->stopAllActions();
        // Collects the property names this sequence drives, so that the two loops below do not
        // overwrite them with document values.
        std::unordered_set<std::string> animated;
        auto channels = channelsBySequence.find(sequenceId);
        if (channels != channelsBySequence.end()) {
            for (auto& [name, channel] : channels->second) {
                animated.insert(name);
                // The start value goes first. With a tween of 0.2 s it becomes an action that
                // takes 0.2 s to reach the first keyframe, and runChannel delays its own segments
                // by the same 0.2 s.
                applyStartValue(node, channel, tweenDuration);
                runChannel(node, channel, tweenDuration);
            }
        }
        // Properties this sequence leaves alone go back to their document values.
        if (auto values = baseValues.find(node); values != baseValues.end()) {
            for (const auto& [name, value] : values->second) {
                if (!animated.count(name)) applyPropertyValue(name, node, value, nullptr, tweenDuration);
            }
        }
        if (auto objects = baseObjects.find(node); objects != baseObjects.end()) {
            for (const auto& [name, object] : objects->second) {
                // Objects have no value of their own, so kNoValue is passed; in applyPropertyValue
                // "displayFrame" is the property that reads the object.
                if (!animated.count(name)) applyPropertyValue(name, node, kNoValue, object, tweenDuration);
            }
        }
    }

    // These actions are added after the loop because the root may itself be a key in nodeChannels,
    // and stopAllActions there would remove them again. A sequence of 2 s with a tween of 0.5 s
    // completes after 2.5 s.
    if (root) {
        // Callback and sound channels start at once; only the completion waits for the tween.
        root->runAction(ge::Sequence::createWithTwoActions(
            ge::DelayTime::create(sequence->getDuration() + tweenDuration),
            ge::CallFunc::create([this, alive = std::weak_ptr<char>(liveness)] {
                if (!alive.expired()) onSequenceFinished();
            })));
        if (GEBSequenceProperty* channel = sequence->getCallbackChannel()) {
            if (ge::Sequence* action = actionForCallbackChannel(channel)) root->runAction(action);
        }
        if (GEBSequenceProperty* channel = sequence->getSoundChannel()) {
            if (ge::Sequence* action = actionForSoundChannel(channel)) root->runAction(action);
        }
    }
    // Replaces a sequence that was still running. Its timer went with the root's stopped actions,
    // so no completion is reported for it.
    runningSequence = sequence;
}

void GEBAnimationManager::onSequenceFinished() {
    if (!runningSequence) return;
    std::string name;
    int chainedId = -1;
    {
        // The running sequence is taken out before anything else starts, so that the chained run
        // can set its own. Name and id are copied because the sequence may be released at the end
        // of this block.
        const ge::RefPtr<GEBSequence> finished = std::move(runningSequence);
        name = finished->getName();
        chainedId = finished->getChainedSequenceId();
    }

    lastCompletedSequenceName = name;
    // The chained run starts before the delegate is told, so a delegate that asks for the running
    // sequence sees the new one. A sequence chained to its own id repeats this way.
    if (chainedId != -1) runAnimationsForSequenceIdTweenDuration(chainedId, 0.0f);
    // The delegate may end this manager; nothing of it is touched afterwards.
    if (delegate) delegate->onAnimationSequenceFinished(name.c_str());
}

// [SECTION] Callback and sound channels

namespace {

// Delays between keyframe times, each keyframe followed by what makeAction gives for it (when
// anything); null when nothing was appended.
template <class MakeAction>
ge::Sequence* timedSequence(GEBSequenceProperty* channel, MakeAction makeAction) {
    if (!channel) return nullptr;
    std::vector<ge::FiniteTimeAction*> actions;
    float lastTime = 0.0f;
    for (GEBKeyframe* keyframe : channel->getKeyframes()) {
        // Keyframes at 0.5, 0.5 and 2.0 give a delay of 0.5, two actions in a row, a delay of 1.5
        // and the third action. The keyframes have to be in time order for this to hold.
        const float gap = keyframe->getTime() - lastTime;
        if (gap > 0.0f) actions.push_back(ge::DelayTime::create(gap));
        // Advanced even when makeAction gives nothing, since the delay is already in the list and
        // later keyframes must keep their times.
        lastTime = keyframe->getTime();
        if (ge::FiniteTimeAction* action = makeAction(keyframe)) actions.push_back(action);
    }
    return actions.empty() ? nullptr : ge::Sequence::create(actions);
}

} // namespace

ge::Sequence* GEBAnimationManager::actionForCallbackChannel(GEBSequenceProperty* channel) {
    return timedSequence(channel, [this](GEBKeyframe* keyframe) -> ge::FiniteTimeAction* {
        // A callback keyframe's value is a list: entry 0 is the callback name, entry 1 the kind of
        // target.
        const std::string callbackName = entryOf(keyframe->getValue(), 0).asString();
        const int targetKind = entryOf(keyframe->getValue(), 1).asInt();
        if (scriptControlled) {
            // A clone goes into the sequence, so the stored action remains available for other
            // keyframes and later runs. A key without a stored action makes the keyframe do
            // nothing.
            ge::CallFunc* stored = keyframeCallFuncs.at(std::to_string(targetKind) + ":" + callbackName);
            return stored ? stored->clone() : nullptr;
        }
        // Kind 1 is the root and kind 2 the owner. Any other kind gives null, which fails the
        // resolver cast, so the keyframe only contributes its delay.
        ge::Ref* target = targetKind == 1 ? rootNode.get() : targetKind == 2 ? owner.get() : nullptr;
        auto* resolver = dynamic_cast<GEBSelectorResolver*>(target);
        if (!resolver || callbackName.empty()) return nullptr;
        SEL_CallFuncN selector = resolver->resolveCallFuncSelector(target, callbackName.c_str());
        if (!selector) return nullptr;
        // The target lives as long as the action or any copy of it.
        const ge::RefPtr<ge::Ref> holder(target);
        return ge::CallFuncN::create([holder, selector](ge::Node* node) { (holder.get()->*selector)(node); });
    });
}

ge::Sequence* GEBAnimationManager::actionForSoundChannel(GEBSequenceProperty* channel) {
    return timedSequence(channel, [](GEBKeyframe* keyframe) -> ge::FiniteTimeAction* {
        return GEBSoundEffect::create(entryOf(keyframe->getValue(), 0).asString());
    });
}

// [SECTION] Property channels

const ge::Value& GEBAnimationManager::baseValue(ge::Node* node, const std::string& propertyName) const {
    auto values = baseValues.find(node);
    if (values == baseValues.end()) return kNoValue;
    auto it = values->second.find(propertyName);
    return it == values->second.end() ? kNoValue : it->second;
}

ge::Vec2 GEBAnimationManager::absolutePosition(ge::Node* node, const ge::Value& value) const {
    // The type comes from the document value, not from the keyframe, of which only x and y are
    // read here. Position keyframes thus follow the type the node was loaded with.
    const int positionType = entryOf(baseValue(node, "position"), 2).asInt();
    const ge::Vec2 stored(entryOf(value, 0).asFloat(), entryOf(value, 1).asFloat());
    return computeAbsolutePosition(stored, positionType, getContainerSize(node->getParent()), "position");
}

void GEBAnimationManager::applyStartValue(ge::Node* node, GEBSequenceProperty* channel, float tweenDuration) {
    ge::Vector<GEBKeyframe*>& keyframes = channel->getKeyframes();
    const std::string name = channel->getName();
    // The first keyframe's value applies from the start, even if its time is later than 0. A
    // channel without keyframes falls back to the document value and object.
    if (!keyframes.empty()) {
        GEBKeyframe* first = keyframes.front();
        applyPropertyValue(name, node, first->getValue(), first->getObject(), tweenDuration);
    } else {
        applyPropertyValue(name, node, baseValue(node, name), lookupObject(node, name), tweenDuration);
    }
}

void GEBAnimationManager::runChannel(ge::Node* node, GEBSequenceProperty* channel, float tweenDuration) {
    ge::Vector<GEBKeyframe*>& keyframes = channel->getKeyframes();
    // A single keyframe needs no action: applyStartValue has already set or tweened to its value,
    // and it stays there.
    if (keyframes.size() < 2) return;
    std::vector<ge::FiniteTimeAction*> actions;
    // With the first keyframe at 0.5 s and a tween of 0.2 s the segments begin after 0.7 s, when
    // the tween to the start value is over.
    const float leadingDelay = keyframes.front()->getTime() + tweenDuration;
    if (leadingDelay > 0.0f) actions.push_back(ge::DelayTime::create(leadingDelay));
    const std::string name = channel->getName();
    // Each neighbouring pair makes one segment: keyframes at 0, 1 and 3 s give tweens of 1 s and 2
    // s.
    for (size_t i = 0; i + 1 < keyframes.size(); ++i) {
        GEBKeyframe* start = keyframes.at(i);
        // A segment eases as its starting keyframe says; the last keyframe's easing is unused.
        if (ge::ActionInterval* tween = makeTweenAction(start, keyframes.at(i + 1), name, node)) {
            actions.push_back(wrapWithEasing(tween, start->getEasingType(), start->getEasingParameter()));
        }
    }
    if (!actions.empty()) node->runAction(ge::Sequence::create(actions));
}

ge::ActionInterval* GEBAnimationManager::makeTweenAction(GEBKeyframe* start, GEBKeyframe* end,
                                                         const std::string& propertyName, ge::Node* node) {
    // Without a start keyframe the end's time is the whole duration, which is how
    // applyPropertyValue asks for a tween. The start's value is not used at all: the tween begins
    // from whatever the node shows when it starts.
    const float duration = end->getTime() - (start ? start->getTime() : 0.0f);
    const ge::Value& value = end->getValue();
    if (propertyName == "rotation") return GEBRotateTo::create(duration, value.asFloat());
    if (propertyName == "rotationX") return GEBRotateXTo::create(duration, value.asFloat());
    if (propertyName == "rotationY") return GEBRotateYTo::create(duration, value.asFloat());
    if (propertyName == "opacity") return ge::FadeTo::create(duration, value.asByte());
    if (propertyName == "color") {
        const ge::Color3B color = colorOf(value);
        return ge::TintTo::create(duration, color.r, color.g, color.b);
    }
    if (propertyName == "visible") {
        // Visibility has no values in between, so the segment waits out its duration and switches
        // on reaching the end keyframe.
        ge::FiniteTimeAction* change = value.asBool() ? static_cast<ge::FiniteTimeAction*>(ge::Show::create())
                                                      : static_cast<ge::FiniteTimeAction*>(ge::Hide::create());
        return ge::Sequence::createWithTwoActions(ge::DelayTime::create(duration), change);
    }
    if (propertyName == "displayFrame") {
        auto* frame = dynamic_cast<ge::SpriteFrame*>(end->getObject());
        // An object that is no sprite frame gives a null frame here. The action then changes
        // nothing, but the delay still keeps later segments on time.
        return ge::Sequence::createWithTwoActions(ge::DelayTime::create(duration), GEBSetSpriteFrame::create(frame));
    }
    if (propertyName == "position") return ge::MoveTo::create(duration, absolutePosition(node, value));
    if (propertyName == "scale") {
        float x = entryOf(value, 0).asFloat();
        float y = entryOf(value, 1).asFloat();
        // Scale type 1, read from the document value, multiplies by the resolution scale: a stored
        // 0.5 at a resolution scale of 2 becomes 1.0. Other types use the stored numbers as they
        // are.
        if (entryOf(baseValue(node, "scale"), 2).asInt() == 1) {
            const float s = GEBReader::getResolutionScale();
            x *= s;
            y *= s;
        }
        return ge::ScaleTo::create(duration, x, y);
    }
    if (propertyName == "skew") {
        return ge::SkewTo::create(duration, entryOf(value, 0).asFloat(), entryOf(value, 1).asFloat());
    }
    ge::logWarning("GEBReader: Failed to create animation for property: %s", propertyName.c_str());
    // Both callers test for null, so an unknown property adds no action.
    return nullptr;
}

void GEBAnimationManager::applyPropertyValue(const std::string& propertyName, ge::Node* node, const ge::Value& value,
                                             ge::Ref* object, float tweenDuration) {
    // A positive tween time wraps the value in a temporary keyframe, so that makeTweenAction
    // serves both this case and real segments. The node then reaches the value only after that
    // time.
    if (tweenDuration > 0.0f) {
        auto* keyframe = new GEBKeyframe();
        keyframe->autorelease();
        keyframe->setTime(tweenDuration);
        keyframe->setValue(value);
        keyframe->setObject(object);
        keyframe->setEasingType(GEBKeyframe::kLinear);
        if (ge::ActionInterval* tween = makeTweenAction(nullptr, keyframe, propertyName, node)) node->runAction(tween);
        return;
    }
    if (propertyName == "position") {
        node->setPosition(absolutePosition(node, value));
    } else if (propertyName == "scale") {
        // The scale type is again taken from the document value, even when the value itself comes
        // from a keyframe.
        applyScale(node, entryOf(value, 0).asFloat(), entryOf(value, 1).asFloat(),
                   entryOf(baseValue(node, "scale"), 2).asInt(), "scale");
    } else if (propertyName == "skew") {
        node->setSkewX(entryOf(value, 0).asFloat());
        node->setSkewY(entryOf(value, 1).asFloat());
    } else if (propertyName == "rotation") {
        node->setRotation(value.asFloat());
    } else if (propertyName == "rotationX") {
        node->setRotationSkewX(value.asFloat());
    } else if (propertyName == "rotationY") {
        node->setRotationSkewY(value.asFloat());
    } else if (propertyName == "opacity") {
        node->setOpacity(value.asByte());
    } else if (propertyName == "displayFrame") {
        // The frame comes from the object and the value is ignored. A node that is no sprite, or
        // an object that is no frame, leaves the picture unchanged.
        auto* sprite = dynamic_cast<ge::Sprite*>(node);
        auto* frame = dynamic_cast<ge::SpriteFrame*>(object);
        if (sprite && frame) sprite->setSpriteFrame(frame);
    } else if (propertyName == "color") {
        node->setColor(colorOf(value));
    } else if (propertyName == "visible") {
        node->setVisible(value.asBool());
    } else {
        ge::logWarning("unsupported property name is %s", propertyName.c_str());
    }
}

ge::ActionInterval* GEBAnimationManager::wrapWithEasing(ge::ActionInterval* action, int easingType,
                                                        float easingParameter) {
    // The "visible" and "displayFrame" tweens are sequences and never eased.
    if (dynamic_cast<ge::Sequence*>(action)) return action;
    switch (static_cast<unsigned int>(easingType)) {
    // The segment shows its end value at once and holds it for the segment's duration, so the
    // following segments keep their times.
    case GEBKeyframe::kInstant: return GEBEaseInstant::create(action);
    case GEBKeyframe::kLinear: return action;
    case GEBKeyframe::kEaseIn: return ge::EaseIn::create(action, easingParameter);
    case GEBKeyframe::kEaseOut: return ge::EaseOut::create(action, easingParameter);
    case GEBKeyframe::kEaseInOut: return ge::EaseInOut::create(action, easingParameter);
    case GEBKeyframe::kElasticIn: return ge::EaseElasticIn::create(action, easingParameter);
    case GEBKeyframe::kElasticOut: return ge::EaseElasticOut::create(action, easingParameter);
    case GEBKeyframe::kElasticInOut: return ge::EaseElasticInOut::create(action, easingParameter);
    // The bounce and back curves take no parameter, so the keyframe's easing parameter has no
    // effect for them.
    case GEBKeyframe::kBounceIn: return ge::EaseBounceIn::create(action);
    case GEBKeyframe::kBounceOut: return ge::EaseBounceOut::create(action);
    case GEBKeyframe::kBounceInOut: return ge::EaseBounceInOut::create(action);
    case GEBKeyframe::kBackIn: return ge::EaseBackIn::create(action);
    case GEBKeyframe::kBackOut: return ge::EaseBackOut::create(action);
    case GEBKeyframe::kBackInOut: return ge::EaseBackInOut::create(action);
    default:
        ge::logWarning("GEBReader: Unkown easing type %d", easingType);
        // The tween is returned without easing instead of being dropped, so the channel keeps its
        // length and end values.
        return action;
    }
}

} // namespace builder
