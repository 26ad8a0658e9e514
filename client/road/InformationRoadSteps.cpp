// InformationRoadSteps. Main thread only.
#include "client/road/InformationRoadSteps.h"

#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "client/screens/CActivityDetailLayer.h"
#include "client/screens/CActivityLayer.h"
#include "client/screens/CLoginLayer.h"
#include "client/screens/CLoginRewardLayer.h"
#include "client/screens/CNewsDetailLayer.h"
#include "client/screens/CNewsLayer.h"
#include "client/screens/CPlazaLayer.h"
#include "client/screens/CRankLayer.h"
#include "client/ui/CHttpClientLayer.h"
#include "client/ui/ScreenOverlays.h"
#include "ui/UIButton.h"
#include "ui/UILayout.h"
#include "ui/UIListView.h"

namespace {

template <class T>
bool infoRoadIs(ge::Node* n) {
    return dynamic_cast<T*>(n) != nullptr;
}

// The screen of the class once its list reply is in and its request overlay gone.
template <class T>
T* infoRoadLoaded() {
    T* screen = RunRoad::FindOnScene<T>();
    if (!screen || RunRoad::FindNode(screen, infoRoadIs<CHttpClientLayer>)) return nullptr;
    return screen;
}

// The first list row under a node.
ge::Node* infoRoadFirstRow(ge::Node* root) {
    auto* list = static_cast<ge::ui::ListView*>(RunRoad::FindNode(root, infoRoadIs<ge::ui::ListView>));
    return list ? list->getItem(0) : nullptr;
}

// The details button of the first row under a node.
ge::Node* infoRoadFirstDetails(ge::Node* root) { return RunRoad::FindNode(infoRoadFirstRow(root), infoRoadIs<ge::ui::Button>); }

// Any information screen on the scene.
bool infoRoadScreenUp() {
    ge::Node* scene = RunRoad::RunningScene();
    return RunRoad::FindNode(scene, [](ge::Node* n) {
        return infoRoadIs<CRankLayer>(n) || infoRoadIs<CActivityLayer>(n) || infoRoadIs<CNewsLayer>(n) ||
               infoRoadIs<CLoginRewardLayer>(n);
    }) != nullptr;
}

// The plaza with its game list, nothing in front of it.
CPlazaLayer* infoRoadPlaza() {
    CPlazaLayer* plaza = RunRoad::FindOnScene<CPlazaLayer>();
    if (!plaza || !plaza->GetGameList() || !plaza->GetGameList()->getItem(0) || infoRoadScreenUp()) return nullptr;
    return plaza;
}

// The login screen with its notice shown, nothing in front of it.
CLoginLayer* infoRoadLogin() {
    CLoginLayer* login = RunRoad::FindOnScene<CLoginLayer>();
    if (!login || login->GetNoticeText().empty() || RunRoad::RunningScene()->getChildByTag(kHttpClientLayerTag) ||
        infoRoadScreenUp())
        return nullptr;
    return login;
}

// The login screen's notice flag: the area holding the flag picture.
ge::Node* infoRoadNoticeFlag(CLoginLayer* login) {
    ge::SpriteFrame* frame = ge::SpriteFrameCache::getInstance()->getSpriteFrameByName("noticeflag.png");
    ge::Node* sprite = RunRoad::FindNode(login, [frame](ge::Node* n) {
        auto* s = dynamic_cast<ge::Sprite*>(n);
        return frame && s && s->getTexture() == frame->getTexture() && s->getTextureRect().equals(frame->getRect());
    });
    return sprite ? sprite->getParent() : nullptr;
}

bool infoRoadTapPlazaButton(CPlazaLayer::emBtnCommand button) {
    CPlazaLayer* plaza = infoRoadPlaza();
    return plaza && RunRoad::TapNode(plaza->GetButton(button));
}

// A key node of the screen of class T, through get.
template <class T>
RunRoad::KeyNode infoRoadNode(const char* what, ge::Node* (*get)(T*)) {
    return {what, [get]() -> ge::Node* {
                T* screen = RunRoad::FindOnScene<T>();
                return screen ? get(screen) : nullptr;
            }};
}

// Taps the back button of the screen of class T.
template <class T>
bool infoRoadBack() {
    T* screen = RunRoad::FindOnScene<T>();
    return screen && RunRoad::TapNode(screen->GetBackButton());
}

// The list screen T (its rows loaded), then the page of its first row (class P), then back to
// the list and back out of it.
template <class T, class P>
void infoRoadListAndPage(std::vector<RunRoad::Step>& steps, const char* listShot, const char* pageShot) {
    steps.push_back({listShot, RunRoad::kSettleFrames,
                     [] {
                         T* screen = infoRoadLoaded<T>();
                         return screen && infoRoadFirstDetails(screen) && !RunRoad::FindOnScene<P>();
                     },
                     [] { return RunRoad::TapNode(infoRoadFirstDetails(RunRoad::FindOnScene<T>())); },
                     {infoRoadNode<T>("back button", [](T* s) -> ge::Node* { return s->GetBackButton(); }),
                      infoRoadNode<T>("first row", [](T* s) { return infoRoadFirstRow(s); }),
                      infoRoadNode<T>("details button", [](T* s) { return infoRoadFirstDetails(s); })}});
    steps.push_back({pageShot, RunRoad::kSettleFrames,
                     [] {
                         P* page = RunRoad::FindOnScene<P>();
                         return page && page->GetPage();
                     },
                     [] { return infoRoadBack<P>(); },
                     {infoRoadNode<P>("page", [](P* p) -> ge::Node* { return p->GetPage(); }),
                      infoRoadNode<P>("back button", [](P* p) -> ge::Node* { return p->GetBackButton(); })}});
    steps.push_back({"", 1, [] { return !RunRoad::FindOnScene<P>() && RunRoad::FindOnScene<T>(); },
                     [] { return infoRoadBack<T>(); }, {}});
}

} // namespace

std::vector<RunRoad::Step> LoginInformationRoadSteps() {
    std::vector<RunRoad::Step> steps;
    steps.push_back({"", RunRoad::kSettleFrames, [] { return infoRoadLogin() != nullptr; },
                     [] {
                         CLoginLayer* login = infoRoadLogin();
                         return login && RunRoad::TapNode(infoRoadNoticeFlag(login));
                     },
                     {}});
    infoRoadListAndPage<CNewsLayer, CNewsDetailLayer>(steps, "03-login-news", "03-login-news-page");
    steps.push_back({"", 1, [] { return infoRoadLogin() != nullptr; }, [] { return true; }, {}});
    return steps;
}

std::vector<RunRoad::Step> PlazaInformationRoadSteps() {
    std::vector<RunRoad::Step> steps;
    steps.push_back({"", RunRoad::kSettleFrames, [] { return infoRoadPlaza() != nullptr; },
                     [] { return infoRoadTapPlazaButton(CPlazaLayer::kBtnRank); }, {}});
    steps.push_back(
        {"05-plaza-rankings", RunRoad::kSettleFrames,
         [] {
             CRankLayer* rank = infoRoadLoaded<CRankLayer>();
             return rank && infoRoadFirstRow(rank->GetPage(0));
         },
         [] { return infoRoadBack<CRankLayer>(); },
         {infoRoadNode<CRankLayer>("back button", [](CRankLayer* r) -> ge::Node* { return r->GetBackButton(); }),
          infoRoadNode<CRankLayer>("gold tab", [](CRankLayer* r) -> ge::Node* { return r->GetTab(0); }),
          infoRoadNode<CRankLayer>("charm tab", [](CRankLayer* r) -> ge::Node* { return r->GetTab(1); }),
          infoRoadNode<CRankLayer>("first ranked player",
                                   [](CRankLayer* r) { return infoRoadFirstRow(r->GetPage(0)); })}});
    steps.push_back({"", RunRoad::kSettleFrames, [] { return infoRoadPlaza() != nullptr; },
                     [] { return infoRoadTapPlazaButton(CPlazaLayer::kBtnActivity); }, {}});
    infoRoadListAndPage<CActivityLayer, CActivityDetailLayer>(steps, "05-plaza-activities", "05-plaza-activity-page");
    // Back on the plaza once the last screen has gone.
    steps.push_back({"", 1, [] { return infoRoadPlaza() != nullptr; }, [] { return true; }, {}});
    return steps;
}
