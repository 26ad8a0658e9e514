// ge::ScriptHandlerMgr: which Lua handler id serves which purpose (handler type) on which
// native object; and ge::LuaCallFunc, the call-func action whose callback is a Lua handler.
// Main thread only. Objects are keyed by their ge::Ref address.
#pragma once

#include <map>
#include <utility>
#include <vector>

namespace ge {

class Ref;

class ScriptHandlerMgr {
public:
    // Handler types; scripts pass these numbers.
    enum HandlerType : int {
        kNode = 0,
        kMenuClicked = 1,
        kCallFunc = 2,
        kSchedule = 3,  // not kept here: a tick carries its own handler id
        kTouches = 4,
        kKeypad = 5,
        kAccelerometer = 6,
        kControlTouchDown = 7,  // 7 + bit i of the control event mask, bits 0 to 8
        kControlTouchDragInside = 8,
        kControlTouchDragOutside = 9,
        kControlTouchDragEnter = 10,
        kControlTouchDragExit = 11,
        kControlTouchUpInside = 12,
        kControlTouchUpOutside = 13,
        kControlTouchCancel = 14,
        kControlValueChanged = 15,
        kWebSocketOpen = 16,
        kWebSocketMessage = 17,
        kWebSocketClose = 18,
        kWebSocketError = 19,
        kGLNodeDraw = 20,
        kScrollViewScroll = 21,
        kScrollViewZoom = 22,
        kTableCellTouched = 23,
        kTableCellHighlight = 24,
        kTableCellUnhighlight = 25,
        kTableCellWillRecycle = 26,
        kTableCellSizeForIndex = 27,
        kTableCellAtIndex = 28,
        kTableViewNumberOfCells = 29,
        kXmlHttpRequest = 30,
        kAssetsManagerProgress = 31,
        kAssetsManagerSuccess = 32,
        kAssetsManagerError = 33,
        kArmatureEvent = 35,
        kEventAcceleration = 36,
        kEventCustom = 37,
        kEventKeyboardPressed = 38,
        kEventKeyboardReleased = 39,
        kEventTouchBegan = 40,
        kEventTouchMoved = 41,
        kEventTouchEnded = 42,
        kEventTouchCancelled = 43,
        kEventTouchesBegan = 44,
        kEventTouchesMoved = 45,
        kEventTouchesEnded = 46,
        kEventTouchesCancelled = 47,
        kEventMouseDown = 48,
        kEventMouseUp = 49,
        kEventMouseMove = 50,
        kEventMouseScroll = 51,
        kEventPhysicsContactBegin = 53,
        kEventPhysicsContactPreSolve = 54,
        kEventPhysicsContactPostSolve = 55,
        kEventPhysicsContactSeparate = 56,
        kEventFocus = 57,
        kEventSpineAnimationStart = 64,
        kEventSpineAnimationEnd = 65,
        kEventSpineAnimationComplete = 66,
        kEventSpineAnimationEvent = 67,
        kEventCustomBase = 10000,
    };

    static ScriptHandlerMgr* getInstance();
    static void destroyInstance();

    // Replaces the object's handler of that type (releasing the old id); null is ignored.
    void registerScriptHandler(void* object, int handler, int type);
    // Removes the first entry of that type and releases its id.
    void unregisterScriptHandler(void* object, int type);
    // Releases every id of the object, in registration order, and forgets the object.
    void removeObjectAllHandlers(void* object);
    // 0 when the object has no handler of that type.
    int getObjectHandler(void* object, int type) const;
    // Whether a script handler of any type is registered on the object.
    bool hasHandlers(void* object) const { return object && handlers.count(object) != 0; }
    // A new custom type (10000, then the last entry's type + 1) holding the handler.
    int registerCustomHandler(void* object, int handler);

private:
    ScriptHandlerMgr() = default;
    using Entries = std::vector<std::pair<int, int>>;  // (type, handler id) in registration order
    std::map<void*, Entries> handlers;
};

} // namespace ge
