// AccountScreens: makes each account screen and adds it to its parent. Main thread only.
#include "client/screens/account/AccountScreens.h"

#include "client/screens/account/CBangMobileLayer.h"
#include "client/screens/account/CInsurePwdLayer.h"
#include "client/screens/account/CLoginRewardLayer.h"

namespace {

template <class Screen>
ge::Node* addTo(ge::Node* parent, Screen* screen) {
    if (!parent || !screen) return nullptr;
    parent->addChild(screen);
    return screen;
}

} // namespace

ge::Node* AccountScreens::OpenLoginReward(ge::Node* parent, IPlazaNavigation* plaza) {
    CLoginRewardLayer* reward = parent ? CLoginRewardLayer::create() : nullptr;
    if (reward) reward->SetPlaza(plaza);
    return addTo(parent, reward);
}

ge::Node* AccountScreens::OpenBindMobile(ge::Node* parent) {
    return addTo(parent, parent ? CBangMobileLayer::create() : nullptr);
}

ge::Node* AccountScreens::OpenBankPassword(ge::Node* parent) {
    return addTo(parent, parent ? CInsurePwdLayer::create() : nullptr);
}
