// ge::LuaSkeletonAnimation and the event tables of its handlers. Main thread only.
#include "LuaSkeletonAnimation.h"

#include <new>
#include <string>

#include "LuaEngine.h"
#include "LuaStack.h"
#include "LuaVariant.h"
#include "ScriptHandlerMgr.h"
#include "spine/kit/Animation.h"
#include "spine/kit/AnimationState.h"

namespace ge {

// Creates Spine skeleton nodes for scripts and carries their track events to Lua. A new node is
// autoreleased, with null paths taken as empty strings, and its destructor drops the handlers
// registered under it. Between the two, dispatchSpineEvent builds a table for each event and calls
// the handler with it.
LuaSkeletonAnimation* LuaSkeletonAnimation::createWithFile(const char* skeletonPath, const char* atlasPath,
                                                           float scale) {
    auto* node = new (std::nothrow)
        LuaSkeletonAnimation(std::string(skeletonPath ? skeletonPath : ""), std::string(atlasPath ? atlasPath : ""),
                             scale);
    if (!node) return nullptr;
    // Files refused by their load's budget give nothing; files that do not load give a node
    // without a skeleton, which draws and animates nothing.
    if (node->wasRefusedByBudget()) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

LuaSkeletonAnimation::~LuaSkeletonAnimation() {
    // Handlers are filed by Ref pointer, so the cast must match the one used at registration.
    ScriptHandlerMgr::getInstance()->removeObjectAllHandlers(static_cast<Ref*>(this));
}

int dispatchSpineEvent(spine::SkeletonAnimation* node, int handler, int eventType, int trackIndex, int loopCount,
                       spEvent* event) {
    if (!node || handler == 0) return 0;
    LuaEngine* engine = LuaEngine::existingInstance();
    LuaStack* stack = engine ? engine->luaStack() : nullptr;
    if (!stack || !stack->luaState()) return 0;

    static const char* const kNames[] = {"start", "end", "complete", "event"};
    const char* name = eventType >= 0 && eventType < 4 ? kNames[eventType] : "";
    std::string animation;
    // The name is looked up at dispatch time, and an empty track leaves it "".
    if (spAnimationState* state = node->getAnimationState()) {
        const spTrackEntry* entry = spAnimationState_getCurrent(state, trackIndex);
        if (entry && entry->animation) animation = entry->animation->name;
    }
    LuaValueDict table;
    table["type"] = LuaVariant::stringValue(name);
    table["trackIndex"] = LuaVariant::intValue(trackIndex);
    table["animation"] = LuaVariant::stringValue(animation);
    table["loopCount"] = LuaVariant::intValue(loopCount);
    // Only a call that brings an event adds eventData. Completing loop 3 of "walk" on track 0
    // gives type "complete", trackIndex 0, animation "walk" and loopCount 3.
    if (event) {
        LuaValueDict data;
        data["name"] = LuaVariant::stringValue(event->data ? event->data->name : std::string());
        data["intValue"] = LuaVariant::intValue(event->intValue);
        data["floatValue"] = LuaVariant::floatValue(event->floatValue);
        data["stringValue"] = LuaVariant::stringValue(event->stringValue);
        table["eventData"] = LuaVariant::dictValue(data);
    }
    // The table is the handler's one argument, hence the count of 1 below.
    stack->pushVariantDict(table);
    return stack->callHandler(handler, 1);
}

} // namespace ge
