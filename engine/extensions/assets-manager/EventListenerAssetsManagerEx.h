// ge::extension::EventListenerAssetsManagerEx: hears the hot-update events of one assets
// manager (its listener ID is the manager's event name). Main thread only.
#pragma once

#include <functional>
#include <string>

#include "base/EventListenerCustom.h"

namespace ge {
namespace extension {

class AssetsManagerEx;
class EventAssetsManagerEx;

class EventListenerAssetsManagerEx : public EventListenerCustom {
public:
    using Callback = std::function<void(EventAssetsManagerEx*)>;

    // Autoreleased; null when init fails. Neither retains the manager nor outlives it by itself:
    // whoever adds the listener removes it.
    static EventListenerAssetsManagerEx* create(AssetsManagerEx* manager, const Callback& callback);

    // The name a manager's events carry: the prefix and the manager's address.
    static std::string eventNameFor(const AssetsManagerEx* manager);

    ~EventListenerAssetsManagerEx() override = default;

    bool checkAvailable() override;
    EventListenerAssetsManagerEx* clone() override;

protected:
    EventListenerAssetsManagerEx() = default;
    bool init(AssetsManagerEx* manager, const Callback& callback);

private:
    AssetsManagerEx* assetsManager = nullptr;  // not held: an identity key (it names the event), never followed
    Callback onAssetsManagerExEvent;
};

} // namespace extension
} // namespace ge
