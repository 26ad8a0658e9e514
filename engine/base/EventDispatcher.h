// ge::EventDispatcher: registry of event listeners and router of events to them. Listeners are
// filed by listener ID; each ID calls its negative fixed priorities, then its node-bound
// listeners front-most node first, then its positive fixed priorities. Touch events go
// through a two-stage dispatch of their own. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <sys/types.h>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/EventListener.h"
#include "base/Ref.h"
#include "base/RefPtr.h"

namespace ge {

class Event;
class EventCustom;
class EventListenerCustom;
class EventTouch;
class Node;

class EventDispatcher : public Ref {
public:
    EventDispatcher();
    ~EventDispatcher() override;

    // The listener follows the node's drawing order and runs only while the node does. Refused
    // with a log for a null node or an already registered listener; ignored when
    // checkAvailable answers false.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // Lower priorities are called first. Priority 0 is refused: it marks node-bound listeners.
    void addEventListenerWithFixedPriority(EventListener* listener, int32_t fixedPriority);
    // Registers with fixed priority 1 when available; answers the listener in every case.
    EventListenerCustom* addCustomEventListener(const std::string& eventName,
                                                const std::function<void(EventCustom*)>& callback);

    void removeEventListener(EventListener* listener);
    // Types 1 to 5 only; focus and custom listeners are removed by ID or one by one.
    void removeEventListenersForType(EventListener::Type listenerType);
    void removeCustomEventListeners(const std::string& eventName);
    void removeEventListenersForTarget(Node* target, bool recursive = false);
    void pauseEventListenersForTarget(Node* target, bool recursive = false);
    void resumeEventListenersForTarget(Node* target, bool recursive = false);
    // Keeps the listeners of the internal IDs (foreground, background, renderer recreated).
    void removeAllEventListeners();

    // The registered fixed-priority listeners, those added during a dispatch included.
    std::vector<EventListener*> getFixedPriorityListeners() const;

    // For a filed fixed-priority listener; takes effect at the next dispatch of its ID.
    void setPriority(EventListener* listener, int32_t fixedPriority);

    void setEnabled(bool on) { enabled = on; }
    bool isEnabled() const { return enabled; }

    // Nothing while disabled.
    void dispatchEvent(Event* event);
    void dispatchCustomEvent(const std::string& eventName, void* userData = nullptr);

    // Marks the node and its subtree for renumbering before the next dispatch; the node calls
    // it when its local or global z-order changes.
    void setDirtyForNode(Node* node);

    // Each entry holds its listener's count while the listener is filed.
    using ListenerList = std::vector<RefPtr<EventListener>>;

    // The listeners of one ID, in two lists made on first use.
    class EventListenerVector {
    public:
        EventListenerVector() = default;
        ~EventListenerVector() = default;

        size_t size() const;
        bool empty() const;
        void push_back(RefPtr<EventListener> listener);
        void clearSceneGraphListeners() { sceneGraphListeners.reset(); }
        void clearFixedListeners() { fixedListeners.reset(); }
        void clear() {
            clearSceneGraphListeners();
            clearFixedListeners();
        }
        ListenerList* getFixedPriorityListeners() const { return fixedListeners.get(); }
        ListenerList* getSceneGraphPriorityListeners() const { return sceneGraphListeners.get(); }
        ssize_t getFirstNonNegativeIndex() const { return firstNonNegativeIndex; }
        void setFirstNonNegativeIndex(ssize_t index) { firstNonNegativeIndex = index; }

    private:
        std::unique_ptr<ListenerList> fixedListeners;
        std::unique_ptr<ListenerList> sceneGraphListeners;
        ssize_t firstNonNegativeIndex = 0;
    };

private:
    enum DirtyFlag : uint32_t {
        kDirtyNone = 0,
        kDirtyFixedPriority = 1,
        kDirtySceneGraphPriority = 2,
        kDirtyAll = 3,
    };

    void addEventListener(EventListener* listener);
    // Files the listener under its ID; the count passes to the record.
    void forceAddEventListener(RefPtr<EventListener> listener);
    // Erases the entry at it, moving it on, and hands its count to the caller: the listener may
    // go only once the list is whole again, since its callbacks' captures may reach back in here.
    static RefPtr<EventListener> takeOutListener(ListenerList& list, ListenerList::iterator& it);
    // A count on the node a listener belongs to, held while its callback runs.
    static RefPtr<Ref> holdNode(Node* node);
    void associateNodeAndEventListener(Node* node, EventListener* listener);
    void dissociateNodeAndEventListener(Node* node, EventListener* listener);
    EventListenerVector* getListeners(const std::string& listenerId) const;
    // Whether the listener still sits, unregistered, in its ID's lists awaiting the cleanup.
    bool isAwaitingCleanup(EventListener* listener) const;
    // Drops the record of the ID and its dirty flags when the record holds no listener.
    void dropRecordIfEmpty(const std::string& listenerId);
    void setDirty(const std::string& listenerId, uint32_t flag);
    void updateDirtyFlagForSceneGraph();
    void sortEventListeners(const std::string& listenerId);
    void sortEventListenersOfFixedPriority(const std::string& listenerId);
    void sortEventListenersOfSceneGraphPriority(const std::string& listenerId, Node* rootNode);
    // Numbers the nodes with listeners under root, front-most highest: drawing order within each
    // global z-order, global z-orders ascending.
    void numberNodesInDrawingOrder(Node* root);
    // Each child of the node, through the node tree's walk.
    static void forEachChildOf(Node* node, const std::function<void(Node*)>& visit);
    // Offers each enabled, running, registered listener to the step until it answers true.
    template <class Step>
    void dispatchEventToListeners(EventListenerVector* listeners, const Step& onEvent);
    void dispatchTouchEvent(EventTouch* event);
    void updateListeners(Event* event);
    void cleanListenersOf(const std::string& listenerId);
    void removeEventListenersForListenerID(const std::string& listenerId);
    // Forgets touches a one-by-one listener kept from an earlier event.
    void purgeClaimedTouches(EventTouch* event);
    const std::string& getListenerIDForEvent(Event* event) const;

    std::unordered_map<std::string, std::unique_ptr<EventListenerVector>> listenersById;
    std::unordered_map<std::string, uint32_t> dirtyFlagsById;
    std::unordered_map<Node*, std::vector<EventListener*>> listenersByNode;
    std::unordered_map<Node*, int32_t> nodePriorities;
    std::unordered_map<float, std::vector<Node*>> nodesByGlobalZ;
    // Scratch of the scene-graph sort and numbering, kept between sorts for their room.
    struct SortKey {
        int32_t priority;
        size_t place;
    };
    std::vector<SortKey> sceneGraphSortKeys;
    ListenerList sceneGraphSorted;  // empty between sorts
    std::vector<float> globalZsSeen;
    static constexpr size_t kKeptGlobalZLists = 16;
    ListenerList pendingListeners;  // added during a dispatch
    std::set<Node*> dirtyNodes;
    int32_t dispatchDepth = 0;
    bool enabled = false;
    int32_t nodePriorityCounter = 0;
    std::set<std::string> internalListenerIds;
};

} // namespace ge
