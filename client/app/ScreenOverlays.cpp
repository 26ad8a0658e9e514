// Overlay helpers. Main thread only.
#include "client/app/ScreenOverlays.h"

#include "client/ui/CToastLayer.h"

// Takes the node's old toast off before creating the new one, so a failed create leaves none; a
// null node is ignored.
void ShowToast(ge::Node* node, const std::string& text, uint8_t opacity, int position) {
    if (!node) {
        return;
    }
    node->removeChildByTag(kToastLayerTag);
    CToastLayer* toast = CToastLayer::create();
    if (!toast) {
        return;
    }
    node->addChild(toast, kOverlayZOrder, kToastLayerTag);
    toast->Show(text, opacity, position);
}
