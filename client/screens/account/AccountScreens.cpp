// AccountScreens: makes each account screen and adds it to its parent. Main thread only.
#include "client/screens/account/AccountScreens.h"

#include "client/screens/account/CBangMobileLayer.h"
#include "client/screens/account/CInsurePwdLayer.h"
#include "client/screens/account/CLoginRewardLayer.h"

namespace {

// A screen made without a parent is autoreleased and goes at the frame's end.
ge::Node* addTo(ge::Node* parent, ge::Node* screen) {
    if (!parent || !screen) return nullptr;
    parent->addChild(screen);
    return screen;
}

} // namespace

ge::Node* AccountScreens::OpenLoginReward(ge::Node* parent, IPlazaNavigation* plaza) {
    CLoginRewardLayer* reward = CLoginRewardLayer::create();
    if (reward) reward->SetPlaza(plaza);
    return addTo(parent, reward);
}

ge::Node* AccountScreens::OpenBindMobile(ge::Node* parent) {
    return addTo(parent, CBangMobileLayer::create());
}

ge::Node* AccountScreens::OpenBankPassword(ge::Node* parent) {
    return addTo(parent, CInsurePwdLayer::create());
}
