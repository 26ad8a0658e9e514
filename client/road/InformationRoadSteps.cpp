// The information steps of the road: rankings, activities, mail, settings, news. Main thread.
#include "client/road/InformationRoadSteps.h"

#include <cstdlib>

#include "2d/menus/MenuItem.h"
#include "2d/node/Scene.h"
#include "2d/sprites/Sprite.h"
#include "2d/sprites/SpriteFrame.h"
#include "2d/sprites/SpriteFrameCache.h"
#include "client/screens/plaza/CActivityDetailLayer.h"
#include "client/screens/plaza/CActivityLayer.h"
#include "client/screens/plaza/CGameIntroLayer.h"
#include "client/screens/account/CLoginLayer.h"
#include "client/screens/account/CLoginRewardLayer.h"
#include "client/screens/plaza/CMailDetailLayer.h"
#include "client/screens/plaza/CMailLayer.h"
#include "client/screens/plaza/CNewsDetailLayer.h"
#include "client/screens/plaza/CNewsLayer.h"
#include "client/screens/plaza/CPlazaLayer.h"
#include "client/screens/plaza/CRankLayer.h"
#include "client/screens/plaza/CSetLayer.h"
#include "client/screens/plaza/CSuggestLayer.h"
#include "client/ui/CHttpClientLayer.h"
#include "client/ui/CWebViewLayer.h"
#include "client/ui/ScreenOverlays.h"
#include "extensions/controls/ControlSwitch.h"
#include "ui/UIButton.h"
#include "ui/UILayout.h"
#include "ui/UIListView.h"
#include "ui/UIWebView.h"
#include "ui/UIWebViewImpl.h"
#include "ui/UIWebViewWrapper.h"
#include "platform/host/WebView.h"

namespace {

// A predicate for RoadKit::FindNode. Subclasses of T match as well, and a null node gives false.
template <class T>
bool infoRoadIs(ge::Node* n) {
    return dynamic_cast<T*>(n) != nullptr;
}

// The screen of the class once its list reply is in and its request overlay gone.
template <class T>
T* infoRoadLoaded() {
    // A screen that still has a request layer under it is treated as absent. The test says only
    // that no request is running, not that rows came: callers that need rows also ask for
    // infoRoadFirstRow or infoRoadFirstDetails.
    T* screen = RoadKit::FindOnScene<T>();
    if (!screen || RoadKit::FindNode(screen, infoRoadIs<CHttpClientLayer>)) return nullptr;
    return screen;
}

// The first list row under a node.
ge::Node* infoRoadFirstRow(ge::Node* root) {
    // The static cast is sound because the predicate has already proved the type, and a null
    // result stays null. Callers read null as no row yet.
    auto* list = static_cast<ge::ui::ListView*>(RoadKit::FindNode(root, infoRoadIs<ge::ui::ListView>));
    return list ? list->getItem(0) : nullptr;
}

// The details button of the first row under a node.
ge::Node* infoRoadFirstDetails(ge::Node* root) { return RoadKit::FindNode(infoRoadFirstRow(root), infoRoadIs<ge::ui::Button>); }

// Any information screen on the scene.
bool infoRoadScreenUp() {
    // One search tests the six classes together. The pages and forms opened from these screens are
    // not in the list, so a null result speaks for these six alone.
    ge::Node* scene = RoadKit::RunningScene();
    return RoadKit::FindNode(scene, [](ge::Node* n) {
        return infoRoadIs<CRankLayer>(n) || infoRoadIs<CActivityLayer>(n) || infoRoadIs<CNewsLayer>(n) ||
               infoRoadIs<CMailLayer>(n) || infoRoadIs<CSetLayer>(n) || infoRoadIs<CLoginRewardLayer>(n);
    }) != nullptr;
}

// The plaza with its game list, nothing in front of it.
CPlazaLayer* infoRoadPlaza() {
    // Null while the game list lacks its first item or one of the screens above is still up.
    // Waiting on this after a back tap therefore also waits for the closed screen to leave the
    // scene.
    CPlazaLayer* plaza = RoadKit::FindOnScene<CPlazaLayer>();
    if (!plaza || !plaza->GetGameList() || !plaza->GetGameList()->getItem(0) || infoRoadScreenUp()) return nullptr;
    return plaza;
}

// The login screen with its notice shown, nothing in front of it.
CLoginLayer* infoRoadLogin() {
    // Used at both ends of the news tour: before the notice flag is tapped, and again to see that
    // the news screen has gone.
    CLoginLayer* login = RoadKit::FindOnScene<CLoginLayer>();
    if (!login || login->GetNoticeText().empty() || RoadKit::RunningScene()->getChildByTag(kHttpClientLayerTag) ||
        infoRoadScreenUp())
        return nullptr;
    return login;
}

// The login screen's notice flag: the area holding the flag picture.
ge::Node* infoRoadNoticeFlag(CLoginLayer* login) {
    // The sprite is known by its picture, as it has no getter. Sprites cut from one atlas share a
    // texture, so the rectangle must match too. If the cache lacks the frame no node matches and
    // the result is null.
    ge::SpriteFrame* frame = ge::SpriteFrameCache::getInstance()->getSpriteFrameByName("noticeflag.png");
    ge::Node* sprite = RoadKit::FindNode(login, [frame](ge::Node* n) {
        auto* s = dynamic_cast<ge::Sprite*>(n);
        return frame && s && s->getTexture() == frame->getTexture() && s->getTextureRect().equals(frame->getRect());
    });
    // The parent is handed back because the picture lies inside the area that is to be tapped.
    return sprite ? sprite->getParent() : nullptr;
}

// The plaza is tested again at the moment of the tap, so the result is false if a screen has come
// up since the step was ready.
bool infoRoadTapPlazaButton(CPlazaLayer::emBtnCommand button) {
    CPlazaLayer* plaza = infoRoadPlaza();
    return plaza && RoadKit::TapNode(plaza->GetButton(button));
}

// A key node of the screen of class T, through get.
template <class T>
RoadKit::KeyNode infoRoadNode(const char* what, ge::Node* (*get)(T*)) {
    // The node is looked up at each call, so a closed screen yields null and get never sees a null
    // screen. As get is a plain function pointer, only lambdas without captures can be passed.
    return {what, [get]() -> ge::Node* {
                T* screen = RoadKit::FindOnScene<T>();
                return screen ? get(screen) : nullptr;
            }};
}

// Taps the back button of the screen of class T.
template <class T>
bool infoRoadBack() {
    // T needs GetBackButton. The mail screens have a close button instead, which is why
    // infoRoadMail taps theirs directly.
    T* screen = RoadKit::FindOnScene<T>();
    return screen && RoadKit::TapNode(screen->GetBackButton());
}

// The list screen T (its rows loaded), then the page of its first row (class P), then back to
// the list and back out of it.
template <class T, class P>
void infoRoadListAndPage(std::vector<RoadKit::Step>& steps, const char* listShot, const char* pageShot) {
    // Adds three steps: tap the first row's details, leave the page, leave the list. T and P need
    // GetBackButton, and P also GetPage.
    steps.push_back({listShot, RoadKit::kSettleFrames,
                     [] {
                         // The details button must be there, not just the list, because the act
                         // taps it. The absence of P makes sure that the list is what stands in
                         // front.
                         T* screen = infoRoadLoaded<T>();
                         return screen && infoRoadFirstDetails(screen) && !RoadKit::FindOnScene<P>();
                     },
                     [] { return RoadKit::TapNode(infoRoadFirstDetails(RoadKit::FindOnScene<T>())); },
                     {infoRoadNode<T>("back button", [](T* s) -> ge::Node* { return s->GetBackButton(); }),
                      infoRoadNode<T>("first row", [](T* s) { return infoRoadFirstRow(s); }),
                      infoRoadNode<T>("details button", [](T* s) { return infoRoadFirstDetails(s); })}});
    steps.push_back({pageShot, RoadKit::kSettleFrames,
                     [] {
                         // The screen of class P alone is not enough: its page node must exist
                         // too, since it is one of the key nodes.
                         P* page = RoadKit::FindOnScene<P>();
                         return page && page->GetPage();
                     },
                     [] { return infoRoadBack<P>(); },
                     {infoRoadNode<P>("page", [](P* p) -> ge::Node* { return p->GetPage(); }),
                      infoRoadNode<P>("back button", [](P* p) -> ge::Node* { return p->GetBackButton(); })}});
    // The list has to be seen without its page before it is left; otherwise the back tap could
    // come while the page is still closing. The caller waits for the list itself to go.
    steps.push_back({"", 1, [] { return !RoadKit::FindOnScene<P>() && RoadKit::FindOnScene<T>(); },
                     [] { return infoRoadBack<T>(); }, {}});
}

// The mail dialog (its list loaded), the page of its first mail (opened already in the
// simulator's list), then closed again.
void infoRoadMail(std::vector<RoadKit::Step>& steps) {
    // Follows the pattern of infoRoadListAndPage, written out because the dialog and its page are
    // left by close buttons.
    steps.push_back({"05-plaza-mail", RoadKit::kSettleFrames,
                     [] {
                         CMailLayer* mail = infoRoadLoaded<CMailLayer>();
                         return mail && infoRoadFirstDetails(mail) && !RoadKit::FindOnScene<CMailDetailLayer>();
                     },
                     [] { return RoadKit::TapNode(infoRoadFirstDetails(RoadKit::FindOnScene<CMailLayer>())); },
                     {infoRoadNode<CMailLayer>("close button", [](CMailLayer* m) -> ge::Node* { return m->GetCloseButton(); }),
                      infoRoadNode<CMailLayer>("first mail", [](CMailLayer* m) { return infoRoadFirstRow(m); }),
                      infoRoadNode<CMailLayer>("details button", [](CMailLayer* m) { return infoRoadFirstDetails(m); })}});
    // The list is tested with infoRoadLoaded again, so a request still running under the mail
    // dialog holds this step back although the page is already up.
    steps.push_back(
        {"05-plaza-mail-page", RoadKit::kSettleFrames,
         [] { return infoRoadLoaded<CMailLayer>() && RoadKit::FindOnScene<CMailDetailLayer>(); },
         [] {
             CMailDetailLayer* page = RoadKit::FindOnScene<CMailDetailLayer>();
             return page && RoadKit::TapNode(page->GetCloseButton());
         },
         {infoRoadNode<CMailDetailLayer>("mail text", [](CMailDetailLayer* p) -> ge::Node* {
              // The text is the list view inside the content area, so an empty area gives null
              // here even with the page open.
              return RoadKit::FindNode(p->GetContentArea(), infoRoadIs<ge::ui::ListView>);
          }),
          infoRoadNode<CMailDetailLayer>("close button", [](CMailDetailLayer* p) -> ge::Node* { return p->GetCloseButton(); })}});
    // The page must have gone first, so that this tap reaches the close button of the dialog
    // behind it.
    steps.push_back({"", 1, [] { return !RoadKit::FindOnScene<CMailDetailLayer>() && RoadKit::FindOnScene<CMailLayer>(); },
                     [] {
                         CMailLayer* mail = RoadKit::FindOnScene<CMailLayer>();
                         return mail && RoadKit::TapNode(mail->GetCloseButton());
                     },
                     {}});
}

// The page overlay once its page has loaded and been drawn: the host view's picture holds more
// than its background (the page's text).
CWebViewLayer* infoRoadWebPageShown() {
    // Null at each stage that is not reached yet: no overlay, no web view or implementation, no
    // host view, still loading, hidden, or nothing drawn.
    CWebViewLayer* layer = RoadKit::FindOnScene<CWebViewLayer>();
    if (!layer || !layer->GetWebView() || !layer->GetWebView()->getImpl()) return nullptr;
    UIWebViewWrapper* wrapper = layer->GetWebView()->getImpl()->getWrapper();
    host::WebView* view = wrapper ? wrapper->uiWebView() : nullptr;
    // The empty test also protects the reading of pixel 0, 0 below.
    if (!view || view->isLoading() || view->isHidden() || view->content().empty()) return nullptr;
    const host::Image& picture = view->content();
    // The top left pixel stands for the background, whatever its colour.
    const auto first = picture.pixel(0, 0);
    // Every second pixel of every second row is sampled, a quarter of the picture, and the search
    // stops at the first one that stands out.
    for (int y = 0; y < picture.height; y += 2) {
        for (int x = 0; x < picture.width; x += 2) {
            const auto p = picture.pixel(x, y);
            // The differences of the first three channels are added up and must exceed 96. Against
            // a white 255, 255, 255 a grey of 220 gives 3 x 35 = 105 and counts as drawn, while
            // 223 gives 3 x 32 = 96 and does not. Faint shades thus pass for background.
            if (std::abs(p[0] - first[0]) + std::abs(p[1] - first[1]) + std::abs(p[2] - first[2]) > 96) return layer;
        }
    }
    // A picture of one even colour ends here, so a page that has finished loading but is still
    // blank keeps the step waiting.
    return nullptr;
}

// The page overlay with its page (screenshot shot), closed again; then back on the screen of
// class T, which is left by back().
template <class T>
void infoRoadWebPage(std::vector<RoadKit::Step>& steps, const char* shot, bool (*back)()) {
    // Adds two steps: the loaded page, closed again, and then the screen beneath it. T is the
    // screen that opened the overlay, and back is what leaves T, not the overlay.
    steps.push_back({shot, RoadKit::kSettleFrames, [] { return infoRoadWebPageShown() != nullptr; },
                     [] {
                         // The overlay's close button (id 0 of its group A).
                         CWebViewLayer* layer = RoadKit::FindOnScene<CWebViewLayer>();
                         // The overlay is closed by calling its click handler, not by a tap on a
                         // node as elsewhere. The step therefore succeeds as soon as the overlay
                         // was found, and the next one checks that it really went.
                         if (!layer) return false;
                         layer->OnWidgetClickA(layer, 0);
                         return true;
                     },
                     {{"page frame", [] () -> ge::Node* {
                           CWebViewLayer* layer = RoadKit::FindOnScene<CWebViewLayer>();
                           return layer ? layer->GetPageFrame() : nullptr;
                       }}}});
    // back runs only when the overlay has gone and T is there again.
    steps.push_back({"", 1, [] { return !RoadKit::FindOnScene<CWebViewLayer>() && RoadKit::FindOnScene<T>(); }, back, {}});
}

// The step of that name, which must exist.
RoadKit::Step& infoRoadStep(std::vector<RoadKit::Step>& steps, const std::string& name) {
    // Gives a reference into the vector, so it has to be used before a step is added or inserted,
    // which can move the elements. Of several steps with one name the first is taken; the unnamed
    // ones cannot be told apart this way.
    for (RoadKit::Step& step : steps)
        if (step.name == name) return step;
    return steps.back();
}

// Inserts more right after the step of that name.
void infoRoadInsertAfter(std::vector<RoadKit::Step>& steps, const std::string& name, std::vector<RoadKit::Step> more) {
    // Only the first match is served, and an unknown name leaves the steps as they were. The
    // return right after the insertion matters: going on would walk over the steps just added.
    for (size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].name != name) continue;
        steps.insert(steps.begin() + static_cast<std::ptrdiff_t>(i + 1), more.begin(), more.end());
        return;
    }
}

// False when the settings dialog is not on the scene. The id is one of the BTN_ values of
// CSetLayer.
bool infoRoadTapSettingsButton(int id) {
    CSetLayer* dialog = RoadKit::FindOnScene<CSetLayer>();
    return dialog && RoadKit::TapNode(dialog->GetButton(id));
}

// The settings dialog, the game rules and the feedback form it opens, then closed again.
void infoRoadSettings(std::vector<RoadKit::Step>& steps) {
    // The dialog stays on the scene while the rules and the feedback form are visited, so each of
    // them is followed by a step that waits for its absence and then taps the next settings
    // button.
    steps.push_back(
        {"05-plaza-settings", RoadKit::kSettleFrames, [] { return RoadKit::FindOnScene<CSetLayer>() != nullptr; },
         [] { return infoRoadTapSettingsButton(CSetLayer::BTN_GAME_INTRO); },
         {infoRoadNode<CSetLayer>("music switch", [](CSetLayer* s) -> ge::Node* { return s->GetSwitch(CSetLayer::SWITCH_MUSIC); }),
          infoRoadNode<CSetLayer>("effect switch", [](CSetLayer* s) -> ge::Node* { return s->GetSwitch(CSetLayer::SWITCH_EFFECT); }),
          infoRoadNode<CSetLayer>("vibration switch", [](CSetLayer* s) -> ge::Node* { return s->GetSwitch(CSetLayer::SWITCH_SHAKE); }),
          infoRoadNode<CSetLayer>("game rules button", [](CSetLayer* s) -> ge::Node* { return s->GetButton(CSetLayer::BTN_GAME_INTRO); }),
          infoRoadNode<CSetLayer>("feedback button", [](CSetLayer* s) -> ge::Node* { return s->GetButton(CSetLayer::BTN_SUGGEST); }),
          infoRoadNode<CSetLayer>("switch account button",
                                  [](CSetLayer* s) -> ge::Node* { return s->GetButton(CSetLayer::BTN_SWITCH_ACCOUNT); })}});
    steps.push_back(
        {"05-plaza-game-rules", RoadKit::kSettleFrames,
         [] {
             // The rules count as ready with at least one card, because the act and the first key
             // node both take front(), which an empty list does not have.
             CGameIntroLayer* rules = RoadKit::FindOnScene<CGameIntroLayer>();
             return rules && !rules->GetCards().empty();
         },
         [] {
             // The first game's introduction, a page of the web service.
             CGameIntroLayer* rules = RoadKit::FindOnScene<CGameIntroLayer>();
             return rules && RoadKit::TapNode(rules->GetCards().front());
         },
         {infoRoadNode<CGameIntroLayer>("first game card", [](CGameIntroLayer* r) -> ge::Node* { return r->GetCards().front(); }),
          infoRoadNode<CGameIntroLayer>("back button", [](CGameIntroLayer* r) -> ge::Node* { return r->GetBackButton(); })}});
    // The first step closes the web page; the second, back on the rules, leaves them for the
    // settings dialog.
    infoRoadWebPage<CGameIntroLayer>(steps, "05-plaza-game-rules-page", [] { return infoRoadBack<CGameIntroLayer>(); });
    steps.push_back({"", 1, [] { return !RoadKit::FindOnScene<CGameIntroLayer>() && RoadKit::FindOnScene<CSetLayer>(); },
                     [] { return infoRoadTapSettingsButton(CSetLayer::BTN_SUGGEST); }, {}});
    // The form is only looked at: nothing is typed or sent, and the act goes straight back.
    steps.push_back(
        {"05-plaza-feedback", RoadKit::kSettleFrames, [] { return RoadKit::FindOnScene<CSuggestLayer>() != nullptr; },
         [] { return infoRoadBack<CSuggestLayer>(); },
         {infoRoadNode<CSuggestLayer>("question tab", [](CSuggestLayer* f) -> ge::Node* { return f->GetTab(0); }),
          infoRoadNode<CSuggestLayer>("replies tab", [](CSuggestLayer* f) -> ge::Node* { return f->GetTab(1); }),
          infoRoadNode<CSuggestLayer>("name box", [](CSuggestLayer* f) -> ge::Node* { return f->GetNameBox(); }),
          infoRoadNode<CSuggestLayer>("mobile box", [](CSuggestLayer* f) -> ge::Node* { return f->GetMobileBox(); }),
          infoRoadNode<CSuggestLayer>("submit button", [](CSuggestLayer* f) -> ge::Node* { return f->GetSubmitButton(); }),
          infoRoadNode<CSuggestLayer>("service line", [](CSuggestLayer* f) -> ge::Node* { return f->GetServiceLine(); })}});
    // The last of the settings steps. That the dialog has really gone is checked by the caller,
    // through infoRoadPlaza.
    steps.push_back({"", 1, [] { return !RoadKit::FindOnScene<CSuggestLayer>() && RoadKit::FindOnScene<CSetLayer>(); },
                     [] { return infoRoadTapSettingsButton(CSetLayer::BTN_CLOSE); }, {}});
}

} // namespace

std::vector<RoadKit::Step> LoginInformationRoadSteps() {
    std::vector<RoadKit::Step> steps;
    // The notice must be in and no request may be running before the flag is tapped.
    steps.push_back({"", RoadKit::kSettleFrames, [] { return infoRoadLogin() != nullptr; },
                     [] {
                         // A flag that cannot be found reaches TapNode as null, so the tap depends
                         // on the notice picture being drawn on the login screen.
                         CLoginLayer* login = infoRoadLogin();
                         return login && RoadKit::TapNode(infoRoadNoticeFlag(login));
                     },
                     {}});
    infoRoadListAndPage<CNewsLayer, CNewsDetailLayer>(steps, "03-login-news", "03-login-news-page");
    // Does nothing but wait: the steps that follow find the login screen free, with the news gone.
    steps.push_back({"", 1, [] { return infoRoadLogin() != nullptr; }, [] { return true; }, {}});
    return steps;
}

// Four rounds, each starting from a free plaza: rankings, activities, mail, settings.
// infoRoadPlaza at the head of a round is also what confirms that the screen of the round before
// has closed.
std::vector<RoadKit::Step> PlazaInformationRoadSteps() {
    std::vector<RoadKit::Step> steps;
    steps.push_back({"", RoadKit::kSettleFrames, [] { return infoRoadPlaza() != nullptr; },
                     [] { return infoRoadTapPlazaButton(CPlazaLayer::kBtnRank); }, {}});
    // The rankings have no page to open from a row, so this is a single step in place of
    // infoRoadListAndPage.
    steps.push_back(
        {"05-plaza-rankings", RoadKit::kSettleFrames,
         [] {
             // Only page 0 has to have a row; the charm tab is checked as a node but not opened.
             CRankLayer* rank = infoRoadLoaded<CRankLayer>();
             return rank && infoRoadFirstRow(rank->GetPage(0));
         },
         [] { return infoRoadBack<CRankLayer>(); },
         {infoRoadNode<CRankLayer>("back button", [](CRankLayer* r) -> ge::Node* { return r->GetBackButton(); }),
          infoRoadNode<CRankLayer>("gold tab", [](CRankLayer* r) -> ge::Node* { return r->GetTab(0); }),
          infoRoadNode<CRankLayer>("charm tab", [](CRankLayer* r) -> ge::Node* { return r->GetTab(1); }),
          infoRoadNode<CRankLayer>("first ranked player",
                                   [](CRankLayer* r) { return infoRoadFirstRow(r->GetPage(0)); })}});
    steps.push_back({"", RoadKit::kSettleFrames, [] { return infoRoadPlaza() != nullptr; },
                     [] { return infoRoadTapPlazaButton(CPlazaLayer::kBtnActivity); }, {}});
    // The page step made here goes back to the list. The lines below turn that into a detour
    // through the activity's web page.
    infoRoadListAndPage<CActivityLayer, CActivityDetailLayer>(steps, "05-plaza-activities", "05-plaza-activity-page");
    // The activity's own page, through the link under its text, before going back.
    infoRoadStep(steps, "05-plaza-activity-page").act = [] {
        // Replaces the back tap of the page step, which would otherwise leave the page before its
        // link was used.
        CActivityDetailLayer* page = RoadKit::FindOnScene<CActivityDetailLayer>();
        return page && RoadKit::TapNode(page->GetLinkLine());
    };
    std::vector<RoadKit::Step> web;
    // Built in a vector of its own because the two steps belong in the middle of the list. The
    // second one taps the page's back button, making up for the act replaced above.
    infoRoadWebPage<CActivityDetailLayer>(web, "05-plaza-activity-web", [] { return infoRoadBack<CActivityDetailLayer>(); });
    // The page step is at index 4, so the web steps go in at 5 and 6 and the step that leaves the
    // list moves from 5 to 7. Its test still holds there: the page has gone and the list is back.
    infoRoadInsertAfter(steps, "05-plaza-activity-page", web);
    steps.push_back({"", RoadKit::kSettleFrames, [] { return infoRoadPlaza() != nullptr; },
                     [] { return infoRoadTapPlazaButton(CPlazaLayer::kBtnMail); }, {}});
    infoRoadMail(steps);
    // Waits for the mail dialog to leave before the settings are opened.
    steps.push_back({"", RoadKit::kSettleFrames, [] { return infoRoadPlaza() != nullptr; },
                     [] { return infoRoadTapPlazaButton(CPlazaLayer::kBtnSettings); }, {}});
    infoRoadSettings(steps);
    // Back on the plaza once the last screen has gone.
    steps.push_back({"", 1, [] { return infoRoadPlaza() != nullptr; }, [] { return true; }, {}});
    return steps;
}
