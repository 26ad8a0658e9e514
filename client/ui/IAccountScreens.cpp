// IAccountScreens: the installed account screens, and the calls that warn when there are none.
// Main thread only.
#include "client/ui/IAccountScreens.h"

#include "base/Log.h"

namespace {

IAccountScreens* g_accountScreens = nullptr;  // not held: the application, for its life

bool installed(const char* what) {
    if (g_accountScreens) return true;
    ge::logWarning("plaza: no account screens are installed: the %s does not open", what);
    return false;
}

} // namespace

IAccountScreens* IAccountScreens::Get() { return g_accountScreens; }

IAccountScreens* IAccountScreens::Install(IAccountScreens* screens) {
    IAccountScreens* previous = g_accountScreens;
    g_accountScreens = screens;
    return previous;
}

ge::Node* IAccountScreens::LoginReward(ge::Node* parent, IPlazaNavigation* plaza) {
    return installed("daily sign-in") ? g_accountScreens->OpenLoginReward(parent, plaza) : nullptr;
}

ge::Node* IAccountScreens::BindMobile(ge::Node* parent) {
    return installed("mobile binding") ? g_accountScreens->OpenBindMobile(parent) : nullptr;
}

ge::Node* IAccountScreens::BankPassword(ge::Node* parent) {
    return installed("bank password screen") ? g_accountScreens->OpenBankPassword(parent) : nullptr;
}
