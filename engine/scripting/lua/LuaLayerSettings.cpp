// ge::LuaLayerSettings: one dictionary per scripted layer, released when the layer dies.
// Main thread only.
#include "LuaLayerSettings.h"

#include <unordered_map>
#include <utility>

#include "2d/node/Node.h"
#include "base/Dictionary.h"
#include "base/EventDispatcher.h"
#include "base/EventListener.h"
#include "base/RefPtr.h"

namespace ge {

namespace {

struct LayerSettingsEntry {
    // The layer's object id: an entry left behind by a layer that died unseen (no script
    // engine installed) is not handed to a later object at the same address.
    uint32_t objectId = 0;
    RefPtr<__Dictionary> settings;
    RefPtr<EventDispatcher> dispatcher;
};

std::unordered_map<const Ref*, LayerSettingsEntry>& layerSettingsTable() {
    static std::unordered_map<const Ref*, LayerSettingsEntry> table;
    return table;
}

// Takes the entry's listeners off their dispatcher; releasing the dictionary may free them.
void layerSettingsDrop(LayerSettingsEntry entry) {
    if (entry.dispatcher && entry.settings) {
        for (const char* key : {LuaLayerSettings::kTouchListenerAllAtOnce, LuaLayerSettings::kTouchListenerOneByOne,
                                LuaLayerSettings::kKeyboardListener, LuaLayerSettings::kAccListener}) {
            auto* listener = dynamic_cast<EventListener*>(entry.settings->objectForKey(key));
            if (listener) entry.dispatcher->removeEventListener(listener);
        }
    }
}

} // namespace

__Dictionary* LuaLayerSettings::find(const Node* layer) {
    if (!layer) return nullptr;
    auto& table = layerSettingsTable();
    auto found = table.find(layer);
    if (found == table.end()) return nullptr;
    if (found->second.objectId != layer->objectId) {
        LayerSettingsEntry stale = std::move(found->second);
        table.erase(found);
        layerSettingsDrop(std::move(stale));
        return nullptr;
    }
    return found->second.settings.get();
}

__Dictionary* LuaLayerSettings::obtain(Node* layer) {
    if (!layer) return nullptr;
    if (__Dictionary* settings = find(layer)) return settings;
    __Dictionary* settings = __Dictionary::create();
    if (!settings) return nullptr;
    LayerSettingsEntry entry;
    entry.objectId = layer->objectId;
    entry.settings = settings;
    entry.dispatcher = layer->getEventDispatcher();
    layerSettingsTable()[layer] = std::move(entry);
    return settings;
}

void LuaLayerSettings::forget(const Ref* object) {
    auto& table = layerSettingsTable();
    auto found = table.find(object);
    if (found == table.end()) return;
    // Out of the table first: releasing the listeners reaches the script engine again.
    LayerSettingsEntry entry = std::move(found->second);
    table.erase(found);
    layerSettingsDrop(std::move(entry));
}

void LuaLayerSettings::forgetAll() {
    auto entries = std::move(layerSettingsTable());
    layerSettingsTable().clear();
    for (auto& item : entries) layerSettingsDrop(std::move(item.second));
}

} // namespace ge
