// CShareResultCallback: hears the share plugin's outcome and shows it in a message box on its
// owner, once the owner is set. The plugin reports on the main thread.
#pragma once

#include "plugin/ProtocolShare.h"

namespace ge {
class Node;
}
class IScreenOverlays;

class CShareResultCallback : public ge::plugin::ShareResultListener {
public:
    void onShareResult(int code, const char* message) override;

    // Not owned; a null owner shows nothing. Null overlays mean the real ones.
    void SetOwner(ge::Node* owner, IScreenOverlays* overlays) {
        m_owner = owner;
        m_overlays = overlays;
    }
    ge::Node* GetOwner() const { return m_owner; }

private:
    ge::Node* m_owner = nullptr;   // not held: the plaza screen that owns this listener
    IScreenOverlays* m_overlays = nullptr;
};
