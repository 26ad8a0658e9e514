// ge::EventDispatcher: listener lists, priorities and dispatching. The members that walk the
// node tree (scene-graph order, per-target changes, a node-bound listener's registration) are
// in EventDispatcherSceneGraph.cpp, reaching the tree through its NodeTreeWalk.
// Main thread only.
// Listeners removed during a dispatch stay in their lists, unregistered, until the cleanup
// after an outermost dispatch of their ID, and listeners added meanwhile wait as pending, so
// no walk ever sees its list change under it.
// Sections: Listener lists; Construction; Adding; Removing; Pausing and priorities; Ordering;
// Dispatching; Cleanup.
#include "base/EventDispatcher.h"

#include <algorithm>

#include "base/EventCustom.h"
#include "base/EventListenerAcceleration.h"
#include "base/EventListenerCustom.h"
#include "base/EventListenerFocus.h"
#include "base/EventListenerKeyboard.h"
#include "base/EventListenerMouse.h"
#include "base/EventListenerTouch.h"
#include "base/EventTouch.h"
#include "base/Log.h"

namespace ge {

namespace {

// Named constants rather than literals, because getListenerIDForEvent answers by reference and the
// string must outlive the call.
const std::string kDispatcherControllerId = "__ge_controller";
const std::string kDispatcherNoId;

// Erases the first match and does nothing when the touch is absent, so the purge can offer it
// touches the listener did not claim.
void dispatcherEraseFrom(std::vector<Touch*>& list, Touch* touch) {
    auto it = std::find(list.begin(), list.end(), touch);
    if (it != list.end()) list.erase(it);
}

} // namespace

// [SECTION] Listener lists

size_t EventDispatcher::EventListenerVector::size() const {
    // Entries that are unregistered and waiting for the cleanup are counted too, because they
    // still sit in the lists.
    size_t n = 0;
    if (fixedListeners) n += fixedListeners->size();
    if (sceneGraphListeners) n += sceneGraphListeners->size();
    return n;
}

// A list that was made and later emptied counts the same as one not yet made.
bool EventDispatcher::EventListenerVector::empty() const {
    return (!fixedListeners || fixedListeners->empty()) && (!sceneGraphListeners || sceneGraphListeners->empty());
}

// The count is moved out before the erase, so the listener stays alive while the vector closes the
// gap. With entries A, B, C and it at B, the caller receives B and it then points at C.
RefPtr<EventListener> EventDispatcher::takeOutListener(ListenerList& list, ListenerList::iterator& it) {
    RefPtr<EventListener> taken = std::move(*it);
    it = list.erase(it);
    return taken;
}

void EventDispatcher::EventListenerVector::push_back(RefPtr<EventListener> listener) {
    // The priority alone picks the list, so it must be set on the listener before filing. Priority
    // 0 goes to the node-bound list, which is why the fixed-priority calls refuse it.
    std::unique_ptr<ListenerList>& list = listener->getFixedPriority() == 0 ? sceneGraphListeners : fixedListeners;
    if (!list) {
        list.reset(new ListenerList());
        list->reserve(100);
    }
    list->push_back(std::move(listener));
}

// [SECTION] Construction

EventDispatcher::EventDispatcher() {
    pendingListeners.reserve(50);
    // Listeners of these IDs survive removeAllEventListeners, whether they are filed or still
    // pending.
    internalListenerIds.insert("event_come_to_foreground");
    internalListenerIds.insert("event_come_to_background");
    internalListenerIds.insert("event_renderer_recreated");
}

EventDispatcher::~EventDispatcher() {
    // Emptied first so that the removal below spares no ID; otherwise listeners of the internal
    // IDs would stay registered and tied to their nodes.
    internalListenerIds.clear();
    removeAllEventListeners();
    // Only a dispatcher destroyed from inside its own dispatch can still hold these.
    for (auto& entry : listenersById) entry.second->clear();
    for (RefPtr<EventListener>& l : pendingListeners) {
        l->setRegistered(false);
        l.reset();
    }
    pendingListeners.clear();
}

// [SECTION] Adding

bool EventDispatcher::isAwaitingCleanup(EventListener* listener) const {
    // The test is for presence alone and does not look at the registered flag. It gives the right
    // answer because its callers have already turned away registered listeners, so one found here
    // must be a removed one.
    EventListenerVector* record = getListeners(listener->getListenerID());
    if (!record) return false;
    for (auto* list : {record->getSceneGraphPriorityListeners(), record->getFixedPriorityListeners()}) {
        if (list && std::find(list->begin(), list->end(), listener) != list->end()) return true;
    }
    return false;
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener) return;
    if (!node) {
        logWarning("EventDispatcher: a scene-graph listener needs a node");
        return;
    }
    if (listener->isRegistered()) {
        logWarning("EventDispatcher: the listener is already registered");
        return;
    }
    if (!listener->checkAvailable()) return;
    // Registering it again now would bring its old entry back to life in the running walk and
    // later file it a second time, so one event could reach it twice.
    if (isAwaitingCleanup(listener)) {
        logWarning("EventDispatcher: the listener was removed and is still being dispatched; add it later");
        return;
    }
    // Node, priority and flag are set before the hand-over: filing chooses the list by priority,
    // and the flag makes a second add fail even while the listener is still pending.
    listener->setAssociatedNode(node);
    listener->setFixedPriority(0);
    listener->setRegistered(true);
    addEventListener(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int32_t fixedPriority) {
    if (!listener) return;
    if (fixedPriority == 0) {
        logWarning("EventDispatcher: fixed priority 0 is kept for scene-graph listeners");
        return;
    }
    if (listener->isRegistered()) {
        logWarning("EventDispatcher: the listener is already registered");
        return;
    }
    if (!listener->checkAvailable()) return;
    if (isAwaitingCleanup(listener)) {
        logWarning("EventDispatcher: the listener was removed and is still being dispatched; add it later");
        return;
    }
    listener->setAssociatedNode(nullptr);
    listener->setFixedPriority(fixedPriority);
    listener->setRegistered(true);
    // A listener without a node has no node to resume it, and the dispatch skips paused listeners,
    // so a pause left from earlier use is lifted here.
    listener->setPaused(false);
    addEventListener(listener);
}

EventListenerCustom* EventDispatcher::addCustomEventListener(
    const std::string& eventName, const std::function<void(EventCustom*)>& callback) {
    EventListenerCustom* listener = EventListenerCustom::create(eventName, callback);
    // Priority 1 is positive, so the callback runs after the node-bound listeners of the same
    // event name. When the listener is not available it is returned unregistered.
    if (listener && listener->checkAvailable()) addEventListenerWithFixedPriority(listener, 1);
    return listener;
}

void EventDispatcher::addEventListener(EventListener* listener) {
    // During a dispatch the pending list takes a count and updateListeners files the listener once
    // the outermost dispatch has walked its lists. It therefore does not receive the event being
    // dispatched.
    if (dispatchDepth != 0) {
        pendingListeners.emplace_back(listener);
    } else {
        forceAddEventListener(listener);
    }
}

void EventDispatcher::associateNodeAndEventListener(Node* node, EventListener* listener) {
    // The map holds plain pointers without a count. The association has to be undone before the
    // registry lets go of the listener, as the removal methods do.
    listenersByNode[node].push_back(listener);
}

void EventDispatcher::dissociateNodeAndEventListener(Node* node, EventListener* listener) {
    auto found = listenersByNode.find(node);
    if (found == listenersByNode.end()) return;
    std::vector<EventListener*>& list = found->second;
    auto it = std::find(list.begin(), list.end(), listener);
    if (it != list.end()) list.erase(it);
    // An emptied entry is dropped so that the map does not keep a node's address as a key after
    // the node's last listener has gone.
    if (list.empty()) listenersByNode.erase(found);
}

// Looks up without creating a record. The pointer belongs to the map and is good until the record
// is erased, so it has to be fetched again after a cleanup.
EventDispatcher::EventListenerVector* EventDispatcher::getListeners(const std::string& listenerId) const {
    auto found = listenersById.find(listenerId);
    return found == listenersById.end() ? nullptr : found->second.get();
}

void EventDispatcher::dropRecordIfEmpty(const std::string& listenerId) {
    auto found = listenersById.find(listenerId);
    if (found == listenersById.end() || !found->second->empty()) return;
    // Copy: the key may be the caller's argument.
    const std::string id = listenerId;
    listenersById.erase(found);
    dirtyFlagsById.erase(id);
}

// [SECTION] Removing

namespace {

// A listener leaving the registry forgets its claims: the touches may be freed before it is
// filed again, and a new touch at a reused address must not count as claimed.
void dispatcherForgetClaims(EventListener* listener) {
    if (listener->getType() == EventListener::Type::kTouchOneByOne) {
        auto* oneByOne = static_cast<EventListenerTouchOneByOne*>(listener);
        // This free function goes through the getter, which gives a const view, so the const is
        // cast away; the dispatcher's own members reach claimedTouches directly.
        const_cast<std::vector<Touch*>&>(oneByOne->getClaimedTouches()).clear();
    }
}

} // namespace

// Outside a dispatch the entry is erased at once. During one, the listener is unregistered and cut
// from its node, but its entry stays for the cleanup. A listener found in neither list is looked
// for among the pending ones.
void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener) return;
    // The listener's ID names the only record that can hold it.
    const std::string id = listener->getListenerID();
    EventListenerVector* record = getListeners(id);
    bool found = false;
    if (record) {
        struct Where {
            ListenerList* list;
            uint32_t flag;
        };
        for (const Where& where : {Where{record->getSceneGraphPriorityListeners(), kDirtySceneGraphPriority},
                                   Where{record->getFixedPriorityListeners(), kDirtyFixedPriority}}) {
            if (!where.list) continue;
            auto it = std::find(where.list->begin(), where.list->end(), listener);
            if (it == where.list->end()) continue;
            found = true;
            // Erasing the entry may release the last other count, and the listener is still used
            // after that to clear its claims.
            RefPtr<EventListener> keep(listener);
            listener->setRegistered(false);
            if (Node* node = listener->getAssociatedNode()) {
                dissociateNodeAndEventListener(node, listener);
                listener->setAssociatedNode(nullptr);
            }
            if (dispatchDepth == 0) {
                where.list->erase(it);  // the registry's count
                // During a dispatch this is left to cleanListenersOf, which clears the claims when
                // it erases the entry.
                dispatcherForgetClaims(listener);
            }
            // An erased fixed entry makes the stored count of negatives stale. With priorities -2,
            // -1, 5 the count is 2; without -2 the list is -1, 5, and an unsorted walk would still
            // take two entries and call 5 ahead of the node-bound listeners.
            setDirty(id, where.flag);
            break;
        }
        // Comes after setDirty, so that an emptied record takes the flag just set with it.
        if (dispatchDepth == 0) dropRecordIfEmpty(id);
    }
    if (found) return;
    auto it = std::find(pendingListeners.begin(), pendingListeners.end(), listener);
    if (it != pendingListeners.end()) {
        listener->setRegistered(false);
        listener->setAssociatedNode(nullptr);
        // The returned count is dropped at the end of this statement, after the pending list has
        // closed the gap.
        takeOutListener(pendingListeners, it);
    }
}

void EventDispatcher::removeEventListenersForListenerID(const std::string& listenerIdArg) {
    const std::string listenerId = listenerIdArg;  // the argument may live in a listener we free
    EventListenerVector* record = getListeners(listenerId);
    if (record) {
        for (auto* list : {record->getSceneGraphPriorityListeners(), record->getFixedPriorityListeners()}) {
            if (!list) continue;
            for (auto it = list->begin(); it != list->end();) {
                EventListener* l = *it;
                l->setRegistered(false);
                if (Node* node = l->getAssociatedNode()) {
                    dissociateNodeAndEventListener(node, l);
                    l->setAssociatedNode(nullptr);
                }
                // Outside a dispatch, taking the entry out already moves the iterator on. Inside
                // one the entry must stay where it is, because a walk may be going over this very
                // list by index.
                if (dispatchDepth == 0) {
                    RefPtr<EventListener> gone = takeOutListener(*list, it);
                    dispatcherForgetClaims(gone);
                } else {
                    ++it;
                }
            }
        }
        // The old order no longer matters once the ID's filed listeners are unregistered. If the
        // cleanup later erases fixed entries, it sets the fixed flag again itself.
        dirtyFlagsById.erase(listenerId);
        // During a dispatch the record is kept, since a running walk may hold a pointer to it;
        // cleanListenersOf drops it afterwards when it is empty.
        if (dispatchDepth == 0) listenersById.erase(listenerId);
    }
    // Runs at any depth and also without a record. A pending listener of this ID left here would
    // be filed after the dispatch in spite of the removal.
    for (auto it = pendingListeners.begin(); it != pendingListeners.end();) {
        EventListener* l = *it;
        if (l->getListenerID() == listenerId) {
            l->setRegistered(false);
            l->setAssociatedNode(nullptr);
            takeOutListener(pendingListeners, it);
        } else {
            ++it;
        }
    }
}

void EventDispatcher::removeEventListenersForType(EventListener::Type listenerType) {
    switch (listenerType) {
    case EventListener::Type::kTouchOneByOne:
        removeEventListenersForListenerID(EventListenerTouchOneByOne::LISTENER_ID);
        break;
    case EventListener::Type::kTouchAllAtOnce:
        removeEventListenersForListenerID(EventListenerTouchAllAtOnce::LISTENER_ID);
        break;
    case EventListener::Type::kKeyboard: removeEventListenersForListenerID(EventListenerKeyboard::LISTENER_ID); break;
    case EventListener::Type::kMouse: removeEventListenersForListenerID(EventListenerMouse::LISTENER_ID); break;
    case EventListener::Type::kAcceleration:
        removeEventListenersForListenerID(EventListenerAcceleration::LISTENER_ID);
        break;
    default: break;
    }
}

void EventDispatcher::removeCustomEventListeners(const std::string& eventName) {
    removeEventListenersForListenerID(eventName);
}

void EventDispatcher::removeAllEventListeners() {
    // The IDs are gathered first because removing an ID can erase its record from listenersById,
    // which would break a loop over that map.
    std::vector<std::string> ids;
    bool internalHadEntry = false;
    for (auto& entry : listenersById) {
        if (internalListenerIds.count(entry.first)) {
            internalHadEntry = true;
        } else {
            ids.push_back(entry.first);
        }
    }
    for (const std::string& id : ids) removeEventListenersForListenerID(id);
    // Pending listeners of IDs without a record yet.
    for (auto it = pendingListeners.begin(); it != pendingListeners.end();) {
        EventListener* l = *it;
        if (internalListenerIds.count(l->getListenerID())) {
            ++it;
            continue;
        }
        l->setRegistered(false);
        l->setAssociatedNode(nullptr);
        takeOutListener(pendingListeners, it);
    }
    // Clearing the map would destroy records a running walk is using, or the internal listeners
    // that are to be kept, so both conditions must hold.
    if (dispatchDepth == 0 && !internalHadEntry) listenersById.clear();
}

std::vector<EventListener*> EventDispatcher::getFixedPriorityListeners() const {
    std::vector<EventListener*> found;
    for (const auto& entry : listenersById) {
        if (const ListenerList* fixed = entry.second->getFixedPriorityListeners()) {
            for (const auto& l : *fixed) {
                // Removed listeners waiting for the cleanup are left out. The result holds plain
                // pointers without a count, and its order across IDs is that of the hash map.
                if (l->isRegistered()) found.push_back(l.get());
            }
        }
    }
    for (const auto& l : pendingListeners) {
        if (l->isRegistered() && l->getFixedPriority() != 0) found.push_back(l.get());
    }
    return found;
}

// [SECTION] Pausing and priorities

void EventDispatcher::setPriority(EventListener* listener, int32_t fixedPriority) {
    if (!listener) return;
    // Searches the fixed lists of the filed records. A pending or node-bound listener is not found
    // there, and the call then changes nothing.
    for (auto& entry : listenersById) {
        ListenerList* fixed = entry.second->getFixedPriorityListeners();
        if (!fixed || std::find(fixed->begin(), fixed->end(), listener) == fixed->end()) continue;
        // 0 would turn a fixed listener into a node-bound one without a node.
        if (fixedPriority == 0) {
            logWarning("EventDispatcher: fixed priority 0 is kept for scene-graph listeners");
            return;
        }
        if (listener->getFixedPriority() != fixedPriority) {
            listener->setFixedPriority(fixedPriority);
            // The list is not sorted here, because a callback may call this while the same list is
            // being walked.
            setDirty(listener->getListenerID(), kDirtyFixedPriority);
        }
        return;
    }
}

// [SECTION] Ordering

void EventDispatcher::setDirty(const std::string& listenerId, uint32_t flag) {
    // Flags add up: a fixed change (1) followed by a scene-graph change (2) leaves 3, so both
    // lists are due for sorting. An ID without flags starts from 0.
    dirtyFlagsById[listenerId] |= flag;
}

// Turns changed nodes into flags on the IDs of their listeners. It has to run before the lists are
// sorted, or the coming dispatch would still use the old drawing order. Nodes without listeners
// are passed over.
void EventDispatcher::updateDirtyFlagForSceneGraph() {
    if (dirtyNodes.empty()) return;
    for (Node* node : dirtyNodes) {
        auto found = listenersByNode.find(node);
        if (found == listenersByNode.end()) continue;
        for (EventListener* l : found->second) setDirty(l->getListenerID(), kDirtySceneGraphPriority);
    }
    dirtyNodes.clear();
}

void EventDispatcher::sortEventListenersOfFixedPriority(const std::string& listenerId) {
    EventListenerVector* record = getListeners(listenerId);
    if (!record) return;
    ListenerList* fixed = record->getFixedPriorityListeners();
    if (!fixed) return;
    // Entries move: no count changes while they are sorted.
    std::stable_sort(fixed->begin(), fixed->end(), [](const RefPtr<EventListener>& a, const RefPtr<EventListener>& b) {
        return a->getFixedPriority() < b->getFixedPriority();
    });
    // Counts the leading negatives, which is also the index of the first entry to call after the
    // node-bound listeners. Priorities 3, -1, 1, -5 sort to -5, -1, 1, 3 and give 2.
    ssize_t negatives = 0;
    while (negatives < static_cast<ssize_t>(fixed->size()) && (*fixed)[static_cast<size_t>(negatives)]->getFixedPriority() < 0) {
        ++negatives;
    }
    record->setFirstNonNegativeIndex(negatives);
}

// [SECTION] Dispatching

const std::string& EventDispatcher::getListenerIDForEvent(Event* event) const {
    // Touch events have no case here, since they are routed under two IDs by dispatchTouchEvent.
    // For a custom event the answer refers to the event's own name and lasts as long as the event.
    switch (event->getType()) {
    case Event::Type::kKeyboard: return EventListenerKeyboard::LISTENER_ID;
    case Event::Type::kAcceleration: return EventListenerAcceleration::LISTENER_ID;
    case Event::Type::kMouse: return EventListenerMouse::LISTENER_ID;
    case Event::Type::kFocus: return EventListenerFocus::LISTENER_ID;
    case Event::Type::kGameController: return kDispatcherControllerId;
    case Event::Type::kCustom: return static_cast<EventCustom*>(event)->getEventName();
    default: return kDispatcherNoId;
    }
}

// Walks the lists in three stretches and ends as soon as the step answers true. With fixed
// priorities -2, 1, 4 and two node-bound listeners, the order is -2, the two node-bound ones, then
// 1 and 4.
template <class Step>
void EventDispatcher::dispatchEventToListeners(EventListenerVector* listeners, const Step& onEvent) {
    ListenerList* fixed = listeners->getFixedPriorityListeners();
    ListenerList* sceneGraph = listeners->getSceneGraphPriorityListeners();
    // Asked right before each delivery, so a listener that an earlier callback of the same walk
    // removed, paused or disabled is skipped.
    auto offer = [](EventListener* l) { return l->isEnabled() && !l->isPaused() && l->isRegistered(); };
    // A callback may remove or free the listener's node (a dialog closed from its own button):
    // the node stays alive until the callback and its caller's step return (the lists hold the
    // listener, and a removal waits for the dispatch to end).
    auto deliver = [&onEvent](EventListener* l) {
        const RefPtr<Ref> keepNode = holdNode(l->getAssociatedNode());
        return onEvent(l);
    };

    size_t i = 0;
    if (fixed && !fixed->empty()) {
        // The count is kept true by re-sorting after every cleanup that erased fixed
        // listeners; the clamp keeps the walk inside the list whatever happens.
        const size_t negatives = std::min(static_cast<size_t>(std::max<ssize_t>(listeners->getFirstNonNegativeIndex(), 0)),
                                          fixed->size());
        for (; i < negatives; ++i) {
            EventListener* l = (*fixed)[i];
            if (offer(l) && deliver(l)) return;
        }
    }
    if (sceneGraph) {
        for (size_t k = 0; k < sceneGraph->size(); ++k) {
            EventListener* l = (*sceneGraph)[k];
            if (offer(l) && deliver(l)) return;
        }
    }
    if (fixed) {
        // Goes on from where the negatives ended, because i is shared by both fixed stretches.
        for (; i < fixed->size(); ++i) {
            EventListener* l = (*fixed)[i];
            if (offer(l) && deliver(l)) return;
        }
    }
}

void EventDispatcher::dispatchEvent(Event* event) {
    if (!enabled || !event) return;
    updateDirtyFlagForSceneGraph();
    // Counted down however the dispatch ends: a listener that fails (out of memory) must not
    // leave every later listener change deferred for good.
    struct Depth {
        int32_t& depth;
        explicit Depth(int32_t& d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
    } depth(dispatchDepth);
    if (event->getType() == Event::Type::kTouch) {
        dispatchTouchEvent(static_cast<EventTouch*>(event));
        return;
    }
    const std::string& id = getListenerIDForEvent(event);
    sortEventListeners(id);
    if (EventListenerVector* record = getListeners(id)) {
        dispatchEventToListeners(record, [event](EventListener* l) {
            // Set anew for each listener; a fixed-priority listener has no node, so the target is
            // then null.
            event->setCurrentTarget(l->getAssociatedNode());
            if (const auto& onEvent = l->getOnEvent()) onEvent(event);
            return event->isStopped();
        });
    }
    // Runs while the depth guard is still in force, so a depth of 1 means the outermost dispatch
    // here. The guard counts down only after the cleanup and the filing are done.
    updateListeners(event);
}

void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* userData) {
    // The event lives on the stack and the dispatch completes before this returns, so listeners
    // must not keep a pointer to it.
    EventCustom event(eventName);
    event.setUserData(userData);
    dispatchEvent(&event);
}

// First offers each touch in turn to the one-by-one listeners, then hands the touches that were
// not swallowed, as one batch, to the all-at-once listeners. A stopped event ends both stages.
void EventDispatcher::dispatchTouchEvent(EventTouch* event) {
    const std::string& oneByOneId = EventListenerTouchOneByOne::LISTENER_ID;
    const std::string& allAtOnceId = EventListenerTouchAllAtOnce::LISTENER_ID;
    sortEventListeners(oneByOneId);
    sortEventListeners(allAtOnceId);
    EventListenerVector* oneByOne = getListeners(oneByOneId);
    EventListenerVector* allAtOnce = getListeners(allAtOnceId);
    if (!oneByOne && !allAtOnce) return;

    const bool bothKinds = oneByOne && allAtOnce;
    const std::vector<Touch*>& original = event->getTouches();
    // A copy that shrinks as touches are swallowed, while the loop below goes over the event's own
    // list.
    std::vector<Touch*> remainingTouches(original);
    const EventTouch::EventCode code = event->getEventCode();

    if (oneByOne) {
        // Index of the current touch in remainingTouches. With A, B, C and B swallowed, it is 1 at
        // B; the erase leaves A, C, and the cursor stays at 1, which is now C.
        size_t cursor = 0;
        for (Touch* touch : original) {
            bool swallowed = false;
            dispatchEventToListeners(oneByOne, [&](EventListener* base) {
                // Any kind may be filed under a touch ID (a custom listener of that name).
                if (base->getType() != EventListener::Type::kTouchOneByOne) return false;
                auto* l = static_cast<EventListenerTouchOneByOne*>(base);
                if (!l->isRegistered()) return false;
                event->setCurrentTarget(l->getAssociatedNode());
                bool claimed = false;
                if (code == EventTouch::EventCode::kBegan) {
                    if (l->onTouchBegan) {
                        claimed = l->onTouchBegan(touch, event);
                        // The callback may have removed its own listener, and a claim recorded
                        // after that would outlive the registration.
                        if (claimed && l->isRegistered()) l->claimedTouches.push_back(touch);
                    }
                } else if (!l->claimedTouches.empty() &&
                           std::find(l->claimedTouches.begin(), l->claimedTouches.end(), touch) != l->claimedTouches.end()) {
                    // Touches after the began stage reach just the listeners that claimed them.
                    // They count as claimed again, so a swallowing listener keeps its moves and
                    // its end from the others too.
                    claimed = true;
                    switch (code) {
                    case EventTouch::EventCode::kMoved:
                        if (l->onTouchMoved) l->onTouchMoved(touch, event);
                        break;
                    case EventTouch::EventCode::kEnded:
                        if (l->onTouchEnded) l->onTouchEnded(touch, event);
                        if (l->isRegistered()) dispatcherEraseFrom(l->claimedTouches, touch);
                        break;
                    case EventTouch::EventCode::kCancelled:
                        if (l->onTouchCancelled) l->onTouchCancelled(touch, event);
                        if (l->isRegistered()) dispatcherEraseFrom(l->claimedTouches, touch);
                        break;
                    default: break;
                    }
                }
                if (event->isStopped()) {
                    // The cleanup may erase entries from the list being walked, so the step must
                    // answer true right after it, and neither the listener nor the record may be
                    // used again.
                    updateListeners(event);
                    return true;
                }
                // A claimed touch is swallowed even when no all-at-once record exists: answering
                // true keeps it from the later one-by-one listeners. A listener that was removed
                // in its own callback does not swallow, and the touch goes on to the next.
                if (claimed && l->isRegistered() && l->swallowTouches) {
                    if (bothKinds) {
                        remainingTouches.erase(remainingTouches.begin() + static_cast<ssize_t>(cursor));
                        swallowed = true;
                    }
                    return true;
                }
                return false;
            });
            // Ends the whole dispatch: the touches not yet offered and the all-at-once listeners
            // get nothing. The claims are still purged, in case this event ended the touches.
            if (event->isStopped()) {
                purgeClaimedTouches(event);
                return;
            }
            if (!swallowed) ++cursor;
        }
    }

    // When the first stage swallowed the whole batch, the all-at-once listeners are not called
    // with an empty list.
    if (allAtOnce && !remainingTouches.empty()) {
        dispatchEventToListeners(allAtOnce, [&](EventListener* base) {
            if (base->getType() != EventListener::Type::kTouchAllAtOnce) return false;
            auto* l = static_cast<EventListenerTouchAllAtOnce*>(base);
            if (!l->isRegistered()) return false;
            event->setCurrentTarget(l->getAssociatedNode());
            switch (code) {
            case EventTouch::EventCode::kBegan:
                if (l->onTouchesBegan) l->onTouchesBegan(remainingTouches, event);
                break;
            case EventTouch::EventCode::kMoved:
                if (l->onTouchesMoved) l->onTouchesMoved(remainingTouches, event);
                break;
            case EventTouch::EventCode::kEnded:
                if (l->onTouchesEnded) l->onTouchesEnded(remainingTouches, event);
                break;
            case EventTouch::EventCode::kCancelled:
                if (l->onTouchesCancelled) l->onTouchesCancelled(remainingTouches, event);
                break;
            default: break;
            }
            // As in the first stage, the cleanup may change the list under the walk, so the walk
            // has to end here.
            if (event->isStopped()) {
                updateListeners(event);
                return true;
            }
            return false;
        });
        if (event->isStopped()) {
            purgeClaimedTouches(event);
            return;
        }
    }
    updateListeners(event);
    // Runs after the cleanup, so listeners just filed from the pending list are covered through
    // the record.
    purgeClaimedTouches(event);
}

void EventDispatcher::purgeClaimedTouches(EventTouch* event) {
    const EventTouch::EventCode code = event->getEventCode();
    // Claims must last through the began and moved stages, or the later events of a touch would
    // not find their listener.
    if (code != EventTouch::EventCode::kEnded && code != EventTouch::EventCode::kCancelled) return;
    // A listener paused, disabled or unregistered before the end keeps the touch otherwise,
    // and the GL view frees it after this dispatch.
    auto purge = [event](EventListener* base) {
        if (base->getType() != EventListener::Type::kTouchOneByOne) return;
        auto* l = static_cast<EventListenerTouchOneByOne*>(base);
        if (l->claimedTouches.empty()) return;
        // Removes just the touches of this event; a second finger that is still down keeps its
        // claim.
        for (Touch* touch : event->getTouches()) dispatcherEraseFrom(l->claimedTouches, touch);
    };
    // Looked up again, because the cleanup before this may have destroyed the record that the
    // dispatch was using.
    if (EventListenerVector* record = getListeners(EventListenerTouchOneByOne::LISTENER_ID)) {
        for (auto* list : {record->getSceneGraphPriorityListeners(), record->getFixedPriorityListeners()}) {
            if (!list) continue;
            for (EventListener* l : *list) purge(l);
        }
    }
    // After a nested dispatch the pending listeners have not been filed yet, so the record does
    // not cover them.
    for (EventListener* l : pendingListeners) purge(l);
}

// [SECTION] Cleanup

void EventDispatcher::cleanListenersOf(const std::string& listenerId) {
    EventListenerVector* record = getListeners(listenerId);
    if (!record) return;
    // Erases the unregistered entries and answers how many went. Each count is released at the end
    // of its round, when the list is whole again and the iterator already stands at the next
    // entry.
    auto sweep = [](ListenerList* list) {
        size_t erased = 0;
        for (auto it = list->begin(); it != list->end();) {
            if ((*it)->isRegistered()) {
                ++it;
                continue;
            }
            RefPtr<EventListener> gone = takeOutListener(*list, it);
            dispatcherForgetClaims(gone);
            ++erased;
        }
        return erased;
    };
    if (auto* sceneGraph = record->getSceneGraphPriorityListeners()) {
        sweep(sceneGraph);
        // The emptied list is freed; push_back makes a new one when the next node-bound listener
        // is filed.
        if (sceneGraph->empty()) record->clearSceneGraphListeners();
    }
    if (auto* fixed = record->getFixedPriorityListeners()) {
        // Erasing shifts the negative-priority count: re-sort before the next walk.
        if (sweep(fixed) > 0) setDirty(listenerId, kDirtyFixedPriority);
        if (fixed->empty()) record->clearFixedListeners();
    }
    // Comes last, so that a record left without listeners goes together with the flag set above.
    dropRecordIfEmpty(listenerId);
}

void EventDispatcher::updateListeners(Event* event) {
    // A nested dispatch changes no list: an outer walk is still going over them.
    if (dispatchDepth > 1) return;
    if (event->getType() == Event::Type::kTouch) {
        // Both touch IDs are swept, because a touch event walks the lists of both.
        cleanListenersOf(EventListenerTouchOneByOne::LISTENER_ID);
        cleanListenersOf(EventListenerTouchAllAtOnce::LISTENER_ID);
    } else {
        // The ID is a constant or the event's own name, so it outlives the cleanup.
        cleanListenersOf(getListenerIDForEvent(event));
    }
    if (!pendingListeners.empty()) {
        ListenerList pending;
        // Swapped out first, so the loop goes over a list of its own while a listener added in the
        // meantime lands in the fresh pending list. Pending listeners of every ID are filed here,
        // not just those of the event's ID.
        pending.swap(pendingListeners);
        pendingListeners.reserve(50);
        // Their counts pass from the pending list to the registry.
        for (RefPtr<EventListener>& l : pending) forceAddEventListener(std::move(l));
    }
}

} // namespace ge
