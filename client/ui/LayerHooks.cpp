// LayerHooks: the dispatch of groups A and B and of menu choices, with the click sound; the
// layer's tasks and its deferred close. Main thread only.
#include "client/ui/LayerHooks.h"

#include <string>

#include "2d/node/Node.h"
#include "base/Scheduler.h"
#include "client/settings/CAppSettings.h"
#include "client/ui/LayerWidgetDispatch.h"

namespace {
// Shares the layer's key space with ScheduleLayerTask. A screen task under this text would keep
// its own callback, and Close would not remove the layer.
constexpr const char* kLayerHooksCloseKey = "layer hooks: close";
}

void LayerHooks::PlayClickSound() {
    if (m_clickSound) CAppSettings::GetInstance()->PlayClickEffect();
}

// The sound follows the handler and reads a member, so the handler must not destroy the layer
// directly; Close defers that.
void LayerHooks::OnMenuItem(ge::Ref* sender, int id) {
    OnMenuItemClick(sender, id);
    PlayClickSound();
}

void LayerHooks::OnWidgetTouchA(ge::Ref* sender, TouchEventType type, int id) {
    if (DispatchLayerWidgetTouch(
            type, [&] { OnWidgetTouchBeganA(sender, id); }, [&] { OnWidgetTouchMovedA(sender, id); },
            [&] { OnWidgetClickA(sender, id); }, [&] { OnWidgetTouchCanceledA(sender, id); })) {
        PlayClickSound();
    }
}

void LayerHooks::OnWidgetTouchB(ge::Ref* sender, TouchEventType type, int id) {
    if (DispatchLayerWidgetTouch(
            type, [&] { OnWidgetTouchBeganB(sender, id); }, [&] { OnWidgetTouchMovedB(sender, id); },
            [&] { OnWidgetClickB(sender, id); }, [&] { OnWidgetTouchCanceledB(sender, id); })) {
        PlayClickSound();
    }
}

void LayerHooks::ScheduleLayerTask(int taskId, const char* key, unsigned int repeat, float interval, float delay) {
    if (!key) return;
    // The timer belongs to the layer and goes with it, so the captured this stays valid.
    m_layer->schedule([this, taskId](float elapsed) { RunLayerTask(elapsed, taskId); }, interval, repeat, delay, key);
}

void LayerHooks::UnscheduleLayerTask(const char* key) {
    if (key) m_layer->unschedule(std::string(key));
}

void LayerHooks::Close() {
    ge::Node* layer = m_layer;
    // Removal cleans up the layer's timers, so this normally fires once despite the endless
    // repeat. A second Close before then finds the key taken and adds no second timer.
    m_layer->schedule([layer](float) { layer->removeFromParent(); }, 0.0f, ge::kRepeatForever, 0.0f,
                      kLayerHooksCloseKey);
}
