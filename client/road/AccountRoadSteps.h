// The road's account screens: registration and password recovery from the login screen, the
// bank password change from the user centre, each filled in and submitted against the local
// peers, with a screenshot of the form and of the reply's dialog. A screen whose picture code
// cannot be fetched or decoded counts as shown with the picture's failure toast. Main thread.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "client/road/RoadKit.h"
#include "client/screens/account/CVerifyCodeLayer.h"
#include "client/ui/ScreenOverlays.h"
#include "ui/UIButton.h"
#include "ui/UILayout.h"

// What the road types into the account screens (the peers accept any well-formed form).
struct RoadAccount {
    static constexpr const char* kMobile = "13800138000";
    static constexpr const char* kPassword = "road2026ok";
    static constexpr const char* kNickname = "路上的玩家";
    static constexpr const char* kPictureCode = "1234";
    static constexpr const char* kSmsCode = "123456";
    // The visitor's bank password as the lobby knows it, and the one the road changes it to.
    static constexpr const char* kBankPassword = "bank1234";
    static constexpr const char* kNewBankPassword = "bank5678";
};

// From the login screen (its register button tapped) through the registration, the refused
// sign-in of the new account and the password recovery, to the visitor button tapped.
std::vector<RoadKit::Step> LoginAccountRoadSteps();
// From the plaza into the user centre's bank password screen, through the change, and back to
// the plaza.
std::vector<RoadKit::Step> BankPasswordRoadSteps();

// The picture code of an account screen, or the toast that says it could not be had; null
// while neither is there.
ge::Node* RoadPictureOrToast(CVerifyCodeLayer* screen);

// An account screen of class T shown, no request in flight, its picture code (or that toast)
// in; its screenshot, then act.
template <class T>
RoadKit::Step AccountScreenRoadStep(const char* name, std::function<bool()> act) {
    return {name, RoadKit::kSettleFrames,
            [] {
                T* screen = RoadKit::FindOnScene<T>();
                return screen && RoadKit::IsShown(screen) && !screen->getChildByTag(kHttpClientLayerTag) &&
                       RoadPictureOrToast(screen);
            },
            std::move(act),
            {{"picture code or its failure toast", []() -> ge::Node* { return RoadPictureOrToast(RoadKit::FindOnScene<T>()); }},
             {"get-code button", []() -> ge::Node* {
                  T* screen = RoadKit::FindOnScene<T>();
                  return screen ? screen->GetCodeButton() : nullptr;
              }}}};
}
