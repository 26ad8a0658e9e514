// AccountScreens: the daily sign-in, the mobile binding and the bank password screens, made for
// the plaza and its pages, which reach them through IAccountScreens. Main thread only.
#pragma once

#include "client/ui/IAccountScreens.h"

class AccountScreens : public IAccountScreens {
public:
    ge::Node* OpenLoginReward(ge::Node* parent, IPlazaNavigation* plaza) override;
    ge::Node* OpenBindMobile(ge::Node* parent) override;
    ge::Node* OpenBankPassword(ge::Node* parent) override;
};
