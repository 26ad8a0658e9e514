// LayerHooks: the dispatch of groups A and B and of menu choices, with the click sound.
// Main thread only.
#include "client/ui/LayerHooks.h"

#include "client/settings/CAppSettings.h"
#include "client/ui/LayerWidgetDispatch.h"

void LayerHooks::PlayClickSound() {
    if (m_clickSound) CAppSettings::GetInstance()->PlayClickEffect();
}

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
