// builder::GEBAnimationManager: plays the timelines of one builder document. Every keyframe pair
// of a sequence becomes an action run on its node; the action system carries all timing. The
// completion, callback and sound actions run on the document's root node. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Map.h"
#include "base/Ref.h"
#include "base/RefPtr.h"
#include "base/Value.h"
#include "base/Vector.h"
#include "builder/GEBSequence.h"
#include "math/Size.h"
#include "math/Vec2.h"

namespace ge {
class ActionInterval;
class CallFunc;
class Node;
class Sequence;
}

namespace builder {

// Told the name of every sequence that runs to its end.
class GEBAnimationManagerDelegate {
public:
    virtual ~GEBAnimationManagerDelegate() = default;
    virtual void onAnimationSequenceFinished(const char* name) = 0;
};

class GEBAnimationManager : public ge::Ref {
public:
    // Channels of one node in one sequence, by property name.
    using ChannelMap = ge::Map<std::string, GEBSequenceProperty*>;
    // Channels of one node, by sequence id.
    using SequenceChannels = std::unordered_map<int, ChannelMap>;

    GEBAnimationManager();
    ~GEBAnimationManager() override;

    virtual bool init() { return true; }

    // [SECTION] Document bookkeeping
    ge::Vector<GEBSequence*>& getSequences() { return sequences; }
    void setSequences(const ge::Vector<GEBSequence*>& list) { sequences = list; }
    int getAutoPlaySequenceId() const { return autoPlaySequenceId; }
    void setAutoPlaySequenceId(int id) { autoPlaySequenceId = id; }
    // Null once the root is gone.
    ge::Node* getRootNode() const { return rootNode.get(); }
    // Watched, not retained: the root holds this manager as its user object.
    void setRootNode(ge::Node* node);
    const ge::Size& getRootContainerSize() const { return rootContainerSize; }
    void setRootContainerSize(const ge::Size& size) { rootContainerSize = size; }
    // The node's content size; the root container size for a null node.
    const ge::Size& getContainerSize(ge::Node* node) const;
    // The object the document was loaded for; not retained.
    ge::Ref* getOwner() const { return owner; }
    void setOwner(ge::Ref* object) { owner = object; }
    // Script-controlled documents find their callback keyframes' actions by key.
    bool isScriptControlled() const { return scriptControlled; }
    void setScriptControlled(bool flag) { scriptControlled = flag; }
    std::string getDocumentControllerName() const { return documentControllerName; }
    void setDocumentControllerName(const std::string& name) { documentControllerName = name; }

    void addDocumentOutletNode(ge::Node* node);
    void addDocumentOutletName(const std::string& name);
    // The listed nodes still alive, in the order listed.
    ge::Vector<ge::Node*> getDocumentOutletNodes() const;
    ge::ValueVector& getDocumentOutletNames() { return documentOutletNames; }
    void addDocumentCallbackNode(ge::Node* node);
    void addDocumentCallbackName(const std::string& name);
    void addDocumentCallbackControlEvents(int eventMask);
    ge::Vector<ge::Node*> getDocumentCallbackNodes() const;
    ge::ValueVector& getDocumentCallbackNames() { return documentCallbackNames; }
    ge::ValueVector& getDocumentCallbackControlEvents() { return documentCallbackControlEvents; }
    // "<target kind>:<callback name>" per callback keyframe of a script-controlled document.
    ge::ValueVector& getKeyframeCallbacks() { return keyframeCallbacks; }

    std::string getLastCompletedSequenceName() const { return lastCompletedSequenceName; }
    // Null while no sequence runs.
    const char* getRunningSequenceName() const;
    void debug() {}

    // Retains the new delegate's Ref side, when it has one, before releasing the old one's.
    void attachDelegate(GEBAnimationManagerDelegate* newDelegate);
    GEBAnimationManagerDelegate* getDelegate() const { return delegate; }

    // [SECTION] Data entry (the reader and its node loaders)
    // Replaces the node's channels; the manager keeps them.
    void setNodeChannels(ge::Node* node, const SequenceChannels& channels);
    void setBaseValue(const ge::Value& value, ge::Node* node, const std::string& propertyName);
    // Retains the object; one stored earlier under the node and name is released afterwards.
    void setObject(ge::Ref* object, ge::Node* node, const std::string& propertyName);
    ge::Ref* lookupObject(ge::Node* node, const std::string& propertyName) const;
    // Hands the source's base values, base objects and channels to the destination.
    void moveAnimationsFromNode(ge::Node* fromNode, ge::Node* toNode);
    // Scripts register the call-func of a callback key ("1:onHit").
    void setCallFuncForLuaCallbackNamed(ge::CallFunc* callFunc, const std::string& key);

    // [SECTION] Sequences
    // -1 when no sequence has the name.
    int getSequenceId(const char* sequenceName) const;
    GEBSequence* findSequence(int sequenceId) const;
    // 0 when no sequence has the name.
    float getSequenceDuration(const char* sequenceName) const;
    void runAnimationsForSequenceNamed(const char* name);
    void runAnimationsForSequenceNamedTweenDuration(const char* name, float tweenDuration);
    // Starts the sequence, replacing whatever ran; an id that names no sequence does nothing, and
    // so does any sequence once the document's root is gone (with a log line).
    void runAnimationsForSequenceIdTweenDuration(int sequenceId, float tweenDuration);
    // Null when the channel yields no action.
    ge::Sequence* actionForCallbackChannel(GEBSequenceProperty* channel);
    ge::Sequence* actionForSoundChannel(GEBSequenceProperty* channel);

protected:
    void applyStartValue(ge::Node* node, GEBSequenceProperty* channel, float tweenDuration);
    void runChannel(ge::Node* node, GEBSequenceProperty* channel, float tweenDuration);
    // The tween of one segment towards the end keyframe; null for an unknown property.
    ge::ActionInterval* makeTweenAction(GEBKeyframe* start, GEBKeyframe* end, const std::string& propertyName,
                                        ge::Node* node);
    void applyPropertyValue(const std::string& propertyName, ge::Node* node, const ge::Value& value, ge::Ref* object,
                            float tweenDuration);
    ge::ActionInterval* wrapWithEasing(ge::ActionInterval* action, int easingType, float easingParameter);
    void onSequenceFinished();

private:
    // A node a document list names: retained, except the root, which holds this manager (a
    // reference would make a cycle that keeps both forever) and is only watched.
    struct ListedNode {
        ge::WeakRef<ge::Node> node;
        ge::RefPtr<ge::Node> held;
    };
    void listNode(std::vector<ListedNode>& list, ge::Node* node);
    static ge::Vector<ge::Node*> liveNodesOf(const std::vector<ListedNode>& list);

    // A node the tables list, other than the root, is retained while listed: scripts may free a
    // document's nodes, and the next sequence start must not touch freed memory. The root is
    // never retained (it holds this manager), so no cycle forms.
    void holdNode(ge::Node* node);
    void dropNodeIfUnlisted(ge::Node* node);
    const ge::Value& baseValue(ge::Node* node, const std::string& propertyName) const;
    ge::Vec2 absolutePosition(ge::Node* node, const ge::Value& value) const;

    bool scriptControlled = false;
    ge::WeakRef<ge::Ref> owner;  // the document's owner, which may go before this manager
    ge::Vector<GEBSequence*> sequences;
    std::unordered_map<ge::Node*, SequenceChannels> nodeChannels;
    std::unordered_map<ge::Node*, ge::ValueMap> baseValues;
    std::unordered_map<ge::Node*, ge::Map<std::string, ge::Ref*>> baseObjects;
    std::unordered_map<ge::Node*, ge::RefPtr<ge::Node>> heldNodes;
    int autoPlaySequenceId = 0;
    ge::WeakRef<ge::Node> rootNode;
    ge::Node* rootKey = nullptr;  // the root's address as the tables' key; never followed
    // Roots replaced by another while alive: not held either (they may hold this manager), so
    // their entries go once they do.
    std::unordered_map<ge::Node*, ge::WeakRef<ge::Node>> formerRoots;
    void forgetNodeEntries(ge::Node* key);
    void forgetFormerRootsThatWent();
    // Whether a root was ever set, so that a root that is gone can be told from none.
    bool hadRoot = false;
    ge::Size rootContainerSize;
    GEBAnimationManagerDelegate* delegate = nullptr;
    ge::RefPtr<ge::Ref> delegateHeld;  // the delegate's counted side, when it has one
    // Held, so that a script replacing the sequence list while one runs frees nothing in use.
    ge::RefPtr<GEBSequence> runningSequence;
    ge::ValueVector documentOutletNames;
    std::vector<ListedNode> documentOutletNodes;
    ge::ValueVector documentCallbackNames;
    std::vector<ListedNode> documentCallbackNodes;
    ge::ValueVector documentCallbackControlEvents;
    ge::ValueVector keyframeCallbacks;
    ge::Map<std::string, ge::CallFunc*> keyframeCallFuncs;
    std::string documentControllerName;
    std::string lastCompletedSequenceName;
    // Expires with the manager: the completion actions it leaves on the root check it.
    std::shared_ptr<char> liveness = std::make_shared<char>(0);
};

} // namespace builder
