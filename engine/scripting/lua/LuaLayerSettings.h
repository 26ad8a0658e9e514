// ge::LuaLayerSettings: what the script functions of layers remember per layer (touch mode,
// priority, swallowing, the listeners they built), one dictionary per layer. It is kept beside
// the layer, not in its user object, which belongs to scripts. Main thread only.
#pragma once

namespace ge {

class __Dictionary;
class Node;
class Ref;

class LuaLayerSettings {
public:
    // Dictionary keys; the values are boxed (ge::__Bool, ge::__Integer) or listeners.
    static constexpr const char* kTouchEnabled = "touchEnabled";
    static constexpr const char* kTouchMode = "touchMode";
    static constexpr const char* kPriority = "priority";
    static constexpr const char* kSwallowTouches = "swallowTouches";
    static constexpr const char* kTouchListenerAllAtOnce = "touchListenerAllAtOnce";
    static constexpr const char* kTouchListenerOneByOne = "touchListenerOneByOne";
    static constexpr const char* kKeyboardEnabled = "keyboardEnabled";
    static constexpr const char* kKeyboardListener = "keyboardListener";
    static constexpr const char* kAccelerometerEnabled = "accelerometerEnabled";
    static constexpr const char* kAccListener = "accListener";

    // The layer's dictionary, or null while no setting was written.
    static __Dictionary* find(const Node* layer);
    // The layer's dictionary, made empty on first use.
    static __Dictionary* obtain(Node* layer);
    // The object died: its listeners leave the dispatcher (a listener added with a fixed
    // priority is not tied to the layer and would outlive it) and the dictionary is released.
    static void forget(const Ref* object);
    // Every entry, when the script engine goes.
    static void forgetAll();
};

} // namespace ge
