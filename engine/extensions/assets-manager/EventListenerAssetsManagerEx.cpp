// ge::extension::EventListenerAssetsManagerEx: the listener's making, clone, check. Main thread.
#include "extensions/assets-manager/EventListenerAssetsManagerEx.h"

#include <new>

#include "base/Log.h"
#include "extensions/assets-manager/EventAssetsManagerEx.h"

namespace ge {
namespace extension {

// Listens for one assets manager's events by deriving the event name from the manager's address
// and registering a custom listener under that name. create calls init, which stores the manager
// and the callback and hands the base class a wrapper that narrows the event type before it calls
// back. checkAvailable turns down a listener without a manager or a callback, which init itself
// does not test.
std::string EventListenerAssetsManagerEx::eventNameFor(const AssetsManagerEx* manager) {
    return "__ge_assets_manager_" + formatString("%p", static_cast<const void*>(manager));
}

EventListenerAssetsManagerEx* EventListenerAssetsManagerEx::create(AssetsManagerEx* manager,
                                                                   const Callback& callback) {
    auto* listener = new (std::nothrow) EventListenerAssetsManagerEx();
    if (!listener) return nullptr;
    if (!listener->init(manager, callback)) {
        delete listener;
        return nullptr;
    }
    listener->autorelease();
    return listener;
}

bool EventListenerAssetsManagerEx::init(AssetsManagerEx* manager, const Callback& callback) {
    assetsManager = manager;
    onAssetsManagerExEvent = callback;
    // A plain custom event sent under the same name is not the manager's and is dropped.
    auto wrapper = [this](EventCustom* event) {
        auto* own = dynamic_cast<EventAssetsManagerEx*>(event);
        if (own && onAssetsManagerExEvent) onAssetsManagerExEvent(own);
    };
    return EventListenerCustom::init(eventNameFor(manager), wrapper);
}

bool EventListenerAssetsManagerEx::checkAvailable() {
    return EventListenerCustom::checkAvailable() && assetsManager != nullptr &&
           static_cast<bool>(onAssetsManagerExEvent);
}

// Goes through create again so that the copy gets a wrapper capturing its own this; a copied
// wrapper would call into the original listener.
EventListenerAssetsManagerEx* EventListenerAssetsManagerEx::clone() {
    return create(assetsManager, onAssetsManagerExEvent);
}

} // namespace extension
} // namespace ge
