// IAccountScreens: the account screens the plaza and its pages open (the daily sign-in, the
// mobile binding, the bank password), made by the account family above the plaza's. The
// application installs them for its life (IAccountScreens::Install); without them nothing
// opens, with a warning. Main thread only.
#pragma once

class IPlazaNavigation;
namespace ge {
class Node;
}

class IAccountScreens {
public:
    // The installed screens, or null.
    static IAccountScreens* Get();
    // Installs screens (null for none) and returns those installed before.
    static IAccountScreens* Install(IAccountScreens* screens);

    // Each adds its screen to parent and returns it, or null when none was made. The daily
    // sign-in tells plaza (which may be null) when the chest opens.
    virtual ge::Node* OpenLoginReward(ge::Node* parent, IPlazaNavigation* plaza) = 0;
    virtual ge::Node* OpenBindMobile(ge::Node* parent) = 0;
    virtual ge::Node* OpenBankPassword(ge::Node* parent) = 0;

    // The installed screens' OpenLoginReward (null with a warning when none are installed).
    static ge::Node* LoginReward(ge::Node* parent, IPlazaNavigation* plaza);
    static ge::Node* BindMobile(ge::Node* parent);
    static ge::Node* BankPassword(ge::Node* parent);

protected:
    ~IAccountScreens() = default;
};
