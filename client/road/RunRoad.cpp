// RunRoad: the main road's step list, its node finders, taps, screenshots and end. Main thread.
#include "client/road/RunRoad.h"

#include <chrono>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <utility>

#include <lua.hpp>

#include "2d/labels/Label.h"
#include "2d/menus/MenuItem.h"
#include "2d/node/Node.h"
#include "2d/node/Scene.h"
#include "2d/sprites/Sprite.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/RefPtr.h"
#include "base/Scheduler.h"
#include "base/Utils.h"
#include "client/road/AccountRoadSteps.h"
#include "client/road/InformationRoadSteps.h"
#include "client/road/RoomRoadSteps.h"
#include "client/road/ShopRoadSteps.h"
#include "client/screens/account/CBangMobileLayer.h"
#include "client/screens/room/CBankLayer.h"
#include "client/screens/room/CChatLayer.h"
#include "client/screens/account/CFindPwdLayer.h"
#include "client/screens/room/CHornLayer.h"
#include "client/screens/account/CInsurePwdLayer.h"
#include "client/screens/account/CLoadingLayer.h"
#include "client/screens/account/CLoginLayer.h"
#include "client/screens/account/CLoginRewardLayer.h"
#include "client/screens/account/COptionsLayer.h"
#include "client/screens/plaza/CPlazaLayer.h"
#include "client/screens/room/CPropGiveLayer.h"
#include "client/screens/room/CPropLayer.h"
#include "client/screens/account/CRegisterLayer.h"
#include "client/screens/room/CRoomLayer.h"
#include "client/screens/room/CRoomListLayer.h"
#include "client/screens/plaza/CUserCenterLayer.h"
#include "client/ui/CAssetsManagerLayer.h"
#include "client/ui/CPopupLayer.h"
#include "client/ui/CShowInfoLayer.h"
#include "client/ui/ScreenOverlays.h"
#include "platform/GLView.h"
#include "platform/Image.h"
#include "platform/host/ClassRegistry.h"
#include "platform/host/Environment.h"
#include "platform/host/RunLoop.h"
#include "ui/UIButton.h"
#include "ui/UILayout.h"
#include "ui/UIListView.h"
#include "ui/UIEditBox.h"
#include "ui/UIRichText.h"
#include "ui/UILoadingBar.h"
#include "ui/UITextField.h"
#include "scripting/lua/LuaEngine.h"
#include "scripting/lua/LuaStack.h"

namespace {

// Drives the client through a list of steps, one screen after another, and ends with code 0 or 1.
// The constructor joins the groups of steps built here and splices in those of the other step
// files beside named steps; a name that is not found is kept as a refusal for Start to report.
// From then on Tick runs once a frame: it waits for the current step's screen, lets it settle,
// checks its key nodes, has the screenshot written and checked, and only then does the step's
// action, which usually brings up the next step's screen. The steps hold no nodes between frames
// but look them up each time.
constexpr const char* kRunRoadKey = "runroad";

ge::Scene* runRoadScene() { return ge::Director::getInstance()->getRunningScene(); }

// The first node of that class under the running scene. The test has already proved the class with
// dynamic_cast, so the static_cast only changes the pointer's type; null when no node passes or no
// scene runs.
template <class T>
T* runRoadFind() {
    return static_cast<T*>(RunRoad::FindNode(runRoadScene(), [](ge::Node* n) { return dynamic_cast<T*>(n) != nullptr; }));
}

// The first node of that class under root (root included); null without a root.
template <class T>
T* runRoadFindIn(ge::Node* root) {
    return static_cast<T*>(RunRoad::FindNode(root, [](ge::Node* n) { return dynamic_cast<T*>(n) != nullptr; }));
}

bool runRoadShown(ge::Node* node) { return RoadKit::IsShown(node); }

// A key node of the login screen, through its accessor.
template <class T>
RunRoad::KeyNode runRoadLoginNode(const char* what, T* (CLoginLayer::*get)() const) {
    // The screen is looked up at each call, not when the step list is built, so the node belongs
    // to the login screen that is up when the step is checked. Without a login screen the result
    // is null and the step reports the node as missing.
    return {what, [get]() -> ge::Node* {
                CLoginLayer* login = runRoadFind<CLoginLayer>();
                return login ? (login->*get)() : nullptr;
            }};
}

// A key node of the plaza, through its accessor.
template <class T>
RunRoad::KeyNode runRoadPlazaNode(const char* what, T* (CPlazaLayer::*get)() const) {
    return {what, [get]() -> ge::Node* {
                CPlazaLayer* plaza = runRoadFind<CPlazaLayer>();
                return plaza ? (plaza->*get)() : nullptr;
            }};
}

// The sign-in dialog while it is up, with nothing over it.
CLoginRewardLayer* runRoadRewardDialog() {
    CLoginRewardLayer* dialog = runRoadFind<CLoginRewardLayer>();
    // Steps 04a and 04b use this as their readiness, so a waiting overlay on the dialog sets their
    // settling back to zero. The overlay is looked for among the dialog's own children only.
    return dialog && runRoadShown(dialog) && !dialog->getChildByTag(kWaittingLayerTag) ? dialog : nullptr;
}

// A key node of the user centre, through its accessor.
template <class T>
RunRoad::KeyNode runRoadUserCentreNode(const char* what, T* (CUserCenterLayer::*get)() const) {
    return {what, [get]() -> ge::Node* {
                CUserCenterLayer* centre = runRoadFind<CUserCenterLayer>();
                return centre ? (centre->*get)() : nullptr;
            }};
}

// The user centre is up with that tab's page shown.
bool runRoadUserCentreTab(int tab) {
    CUserCenterLayer* centre = runRoadFind<CUserCenterLayer>();
    // The count of 3 guards the indexing: tab must be 0 to 2. It also keeps a centre whose pages
    // are not all built from counting as ready.
    return centre && centre->GetPages().size() == 3 && runRoadShown(centre->GetPages()[static_cast<size_t>(tab)]);
}

// The plaza's hot-update dialog while it is up.
CAssetsManagerLayer* runRoadUpdateDialog() {
    CPlazaLayer* plaza = runRoadFind<CPlazaLayer>();
    // A child with the tag but of another class gives null as well. Step 06 waits for this dialog
    // to be there and step 07 for it to be gone.
    return plaza ? dynamic_cast<CAssetsManagerLayer*>(plaza->getChildByTag(kAssetsManagerLayerTag)) : nullptr;
}

// A key node of the room screen.
RunRoad::KeyNode runRoadRoomNode(const char* what, ge::Node* (*get)(CRoomLayer*)) {
    // The accessor is a plain function pointer, so callers can pass only lambdas without captures;
    // the room itself is handed in at each call.
    return {what, [get]() -> ge::Node* {
                CRoomLayer* room = runRoadFind<CRoomLayer>();
                return room ? get(room) : nullptr;
            }};
}

// A key node of a dialog of the room.
template <class T>
RunRoad::KeyNode runRoadDialogNode(const char* what, ge::Node* (*get)(T*)) {
    // T cannot be deduced from a lambda, so callers name the dialog's class, as in
    // runRoadDialogNode<CHornLayer>.
    return {what, [get]() -> ge::Node* {
                T* dialog = runRoadFind<T>();
                return dialog ? get(dialog) : nullptr;
            }};
}

bool runRoadTapRoomButton(CRoomLayer::emBtnCommand id) {
    CRoomLayer* room = runRoadFind<CRoomLayer>();
    // Without a room the result is false, and a step that returns it as its action fails the road.
    return room && RunRoad::TapNode(room->GetButton(id));
}

// The plaza's room connection.
CRoomSocketSink* runRoadRoomSink() {
    // GetCurrent is asked instead of searching the scene, since the game steps need the connection
    // while the game's own scene is the running one, and a search covers just that scene. The
    // pointer leads into the plaza, so it is asked for again at each use and not kept.
    CPlazaLayer* plaza = CPlazaLayer::GetCurrent();
    return plaza ? &plaza->GetRoomSink() : nullptr;
}

// Whether a Lua expression of the game scripts holds.
bool runRoadLua(const char* expression) {
    ge::LuaEngine* engine = ge::LuaEngine::getInstance();
    lua_State* L = engine && engine->luaStack() ? engine->luaStack()->luaState() : nullptr;
    if (!L) return false;
    // The stack height is restored at the end. Steps call this every frame while they wait, and
    // each call would otherwise leave its result or error message on the stack.
    const int top = lua_gettop(L);
    const std::string chunk = std::string("return ") + expression;
    // The status is tested first because a failed chunk leaves its error message on top, and a
    // string counts as true in Lua. An expression that does not compile or raises an error
    // therefore simply does not hold. By Lua's rules only nil and false are false; the number 0
    // holds.
    const bool holds = luaL_dostring(L, chunk.c_str()) == 0 && lua_toboolean(L, -1);
    lua_settop(L, top);
    return holds;
}

// The node of that name under the running scene (the game script names its own).
ge::Node* runRoadNamed(const char* name) {
    // With several nodes of the name, the first in depth-first order is taken. While the game's
    // own scene runs, nodes of the room's scene are not found.
    return RunRoad::FindNode(runRoadScene(), [name](ge::Node* n) { return n->getName() == name; });
}

// Start-up and loading.
std::vector<RunRoad::Step> StartUpSteps() {
    // Neither action taps anything: the client goes from one of these screens to the next by
    // itself, and each step only has to catch its screen while it is up.
    return {
        // Start-up and loading pass in a few frames: their screenshots come at first sight.
        {"01-options", 1, [] { return runRoadFind<COptionsLayer>() != nullptr; }, [] { return true; },
         {{"start-up artwork", [] { return runRoadFindIn<ge::ui::Layout>(runRoadFind<COptionsLayer>()); }}}},
        {"02-loading", 1, [] { return runRoadFind<CLoadingLayer>() != nullptr; }, [] { return true; },
         {{"loading artwork", [] { return runRoadFindIn<ge::ui::Layout>(runRoadFind<CLoadingLayer>()); }},
          // The client's own tree is at the server's version: its update ended up to date.
          {"client tree up to date (update result 7)", []() -> ge::Node* {
               // A condition put as a key node: the loading layer stands for "yes" because it is
               // certain to be found and shown here, and null stands for "no". On any other update
               // result the road ends with "client tree up to date (update result 7) is missing".
               // The options layer must still be under the running scene while loading shows, or
               // its result cannot be read.
               COptionsLayer* options = runRoadFind<COptionsLayer>();
               return options && options->GetUpdateResult() == CAssetsManagerLayer::kResultUpToDate
                          ? runRoadFind<CLoadingLayer>()
                          : nullptr;
           }},
          {"progress bar", []() -> ge::Node* {
               CLoadingLayer* loading = runRoadFind<CLoadingLayer>();
               return loading ? loading->GetProgressBar() : nullptr;
           }}}},
    };
}

// The login screen and the visitor's account.
std::vector<RunRoad::Step> LoginSteps() {
    // Step 04 does not follow 03 directly. The tap on the register button leads into the account
    // steps, which the constructor puts between the two, and these have to end where the visitor's
    // information is shown.
    return {
        {"03-login", RoadKit::kSettleFrames,
         [] {
             CLoginLayer* login = runRoadFind<CLoginLayer>();
             // The notice reply is in and its request overlay gone.
             return login && !login->GetNoticeText().empty() &&
                    !runRoadScene()->getChildByTag(kHttpClientLayerTag);
         },
         [] {
             CLoginLayer* login = runRoadFind<CLoginLayer>();
             return login && RoadKit::TapNode(login->GetRegisterButton());
         },
         {runRoadLoginNode("account box", &CLoginLayer::GetAccountBox),
          runRoadLoginNode("password box", &CLoginLayer::GetPasswordBox),
          runRoadLoginNode("login button", &CLoginLayer::GetLoginButton),
          runRoadLoginNode("visitor button", &CLoginLayer::GetVisitorButton),
          runRoadLoginNode("register button", &CLoginLayer::GetRegisterButton)}},
        {"04-visitor-account", RoadKit::kSettleFrames,
         [] {
             CShowInfoLayer* info = runRoadFind<CShowInfoLayer>();
             return info && info->GetCloseButton() && runRoadShown(info);
         },
         [] {
             CShowInfoLayer* info = runRoadFind<CShowInfoLayer>();
             return info && RoadKit::TapNode(info->GetCloseButton());
         },
         {{"information panel", []() -> ge::Node* {
               CShowInfoLayer* info = runRoadFind<CShowInfoLayer>();
               return info ? info->GetPanel() : nullptr;
           }},
          {"first information line", []() -> ge::Node* {
               CShowInfoLayer* info = runRoadFind<CShowInfoLayer>();
               // The labels are tested before front(), which is undefined on an empty list;
               // without a line the step fails with a message instead.
               return info && !info->GetLineLabels().empty() ? info->GetLineLabels().front() : nullptr;
           }},
          {"close button", []() -> ge::Node* {
               CShowInfoLayer* info = runRoadFind<CShowInfoLayer>();
               return info ? info->GetCloseButton() : nullptr;
           }}}},
    };
}

// The sign-in dialog the plaza opens.
std::vector<RunRoad::Step> SignInSteps() {
    return {
        // The plaza opens the sign-in dialog: today's card signs in, the bind button
        // opens the mobile binding, and the close button leaves the plaza.
        {"04a-sign-in", RoadKit::kSettleFrames,
         [] {
             CLoginRewardLayer* dialog = runRoadRewardDialog();
             // Steps 04a and 04b see the same dialog and are told apart by IsSignedToday alone. If
             // today were already signed, 04a would wait until its time limit.
             return dialog && !dialog->IsSignedToday();
         },
         [] {
             CLoginRewardLayer* dialog = runRoadFind<CLoginRewardLayer>();
             // GetToday counts from 1 and the cards from 0: on day 3 the card at index 2 is
             // tapped. A day of 0 or one beyond the last card would index outside the list.
             return dialog && RoadKit::TapNode(dialog->GetDayCards()[dialog->GetToday() - 1]);
         },
         {{"today's card", []() -> ge::Node* {
               CLoginRewardLayer* dialog = runRoadFind<CLoginRewardLayer>();
               return dialog ? dialog->GetDayCards()[dialog->GetToday() - 1] : nullptr;
           }},
          {"close button", []() -> ge::Node* {
               CLoginRewardLayer* dialog = runRoadFind<CLoginRewardLayer>();
               return dialog ? dialog->GetCloseButton() : nullptr;
           }}}},
        {"04b-signed-in", RoadKit::kSettleFrames,
         [] {
             CLoginRewardLayer* dialog = runRoadRewardDialog();
             // The tap of step 04a only sends the finger; the sign-in has taken effect once this
             // turns true with no waiting overlay left on the dialog.
             return dialog && dialog->IsSignedToday();
         },
         [] {
             CLoginRewardLayer* dialog = runRoadFind<CLoginRewardLayer>();
             return dialog && RoadKit::TapNode(dialog->GetBindButton());
         },
         {{"bind button", []() -> ge::Node* {
               CLoginRewardLayer* dialog = runRoadFind<CLoginRewardLayer>();
               return dialog ? dialog->GetBindButton() : nullptr;
           }}}},
        AccountScreenRoadStep<CBangMobileLayer>("04c-bind-mobile",
                                                [] {
                                                    CBangMobileLayer* screen = runRoadFind<CBangMobileLayer>();
                                                    return screen && RoadKit::TapNode(screen->GetBackButton());
                                                }),
        {"", 1, [] { return runRoadFind<CBangMobileLayer>() == nullptr && runRoadRewardDialog(); },
         [] {
             // The dialog has to be closed here, because 05-plaza does not become ready while one
             // is on the scene.
             CLoginRewardLayer* dialog = runRoadFind<CLoginRewardLayer>();
             return dialog && RoadKit::TapNode(dialog->GetCloseButton());
         },
         {}},
    };
}

// The plaza and its user centre.
std::vector<RunRoad::Step> PlazaSteps() {
    return {
        {"05-plaza", RoadKit::kSettleFrames,
         [] {
             CPlazaLayer* plaza = runRoadFind<CPlazaLayer>();
             // The first game cell is part of the readiness, so an empty game list keeps the step
             // waiting. The key node below relies on it: it uses the list without a test, which
             // holds because key nodes are checked in the same frame in which the step was ready.
             return plaza && plaza->GetGameList() && plaza->GetGameList()->getItem(0) &&
                    !runRoadFind<CLoginRewardLayer>();
         },
         [] {
             // The own face opens the user centre.
             CPlazaLayer* plaza = runRoadFind<CPlazaLayer>();
             return plaza && RoadKit::TapNode(plaza->GetFaceFrame());
         },
         {runRoadPlazaNode("game list", &CPlazaLayer::GetGameList),
          {"first game cell", []() -> ge::Node* {
               CPlazaLayer* plaza = runRoadFind<CPlazaLayer>();
               return plaza ? plaza->GetGameList()->getItem(0) : nullptr;
           }},
          runRoadPlazaNode("face", &CPlazaLayer::GetFaceFrame),
          runRoadPlazaNode("account name", &CPlazaLayer::GetNameLabel),
          runRoadPlazaNode("gold", &CPlazaLayer::GetGoldLabel),
          runRoadPlazaNode("title picture", &CPlazaLayer::GetTitlePicture),
          {"shop button", []() -> ge::Node* {
               CPlazaLayer* plaza = runRoadFind<CPlazaLayer>();
               return plaza ? plaza->GetButton(CPlazaLayer::kBtnShop) : nullptr;
           }}}},
        {"05a-user-centre", RoadKit::kSettleFrames, [] { return runRoadUserCentreTab(CUserCenterLayer::kTabInfo); },
         [] { return RoadKit::TapNode(runRoadFind<CUserCenterLayer>()->GetTabButtons()[CUserCenterLayer::kTabVip]); },
         {runRoadUserCentreNode("head", &CUserCenterLayer::GetHeadFrame),
          runRoadUserCentreNode("face", &CUserCenterLayer::GetFaceSprite),
          runRoadUserCentreNode("level", &CUserCenterLayer::GetLevelLabel),
          runRoadUserCentreNode("level title", &CUserCenterLayer::GetTitleLabel),
          runRoadUserCentreNode("member icon", &CUserCenterLayer::GetMemberIcon),
          runRoadUserCentreNode("back button", &CUserCenterLayer::GetBackButton)}},
        {"05b-member-page", RoadKit::kSettleFrames, [] { return runRoadUserCentreTab(CUserCenterLayer::kTabVip); },
         [] { return RoadKit::TapNode(runRoadFind<CUserCenterLayer>()->GetTabButtons()[CUserCenterLayer::kTabSpread]); },
         {runRoadUserCentreNode("greeting", &CUserCenterLayer::GetVipGreeting)}},
        {"05c-referral-summary", RoadKit::kSettleFrames,
         [] {
             // The summary reply is in and its request overlay gone.
             CUserCenterLayer* centre = runRoadFind<CUserCenterLayer>();
             // The order matters: centre may be null, and it is used only after
             // runRoadUserCentreTab has found the same layer.
             return runRoadUserCentreTab(CUserCenterLayer::kTabSpread) && centre->GetSpreadSummary() &&
                    !centre->getChildByTag(kHttpClientLayerTag);
         },
         [] { return RoadKit::TapNode(runRoadFind<CUserCenterLayer>()->GetSpreadToggles()[1]); },
         {runRoadUserCentreNode("summary", &CUserCenterLayer::GetSpreadSummary),
          runRoadUserCentreNode("title", &CUserCenterLayer::GetSpreadTitle)}},
        {"05d-referral-list", RoadKit::kSettleFrames,
         [] {
             CUserCenterLayer* centre = runRoadFind<CUserCenterLayer>();
             // A referral list without entries never becomes ready, so the account the road plays
             // needs at least one referred player.
             return centre && centre->GetSpreadList() && centre->GetSpreadList()->getItem(0) &&
                    !centre->getChildByTag(kHttpClientLayerTag);
         },
         [] {
             // Back on the profile, the head opens the face picker.
             CUserCenterLayer* centre = runRoadFind<CUserCenterLayer>();
             // Both taps fall in one frame. && skips the head when the tab's tap is refused, and
             // TapNode refuses a hidden node, so if the head is hidden on the referral page, the
             // first tap must have switched pages before it returns.
             return RoadKit::TapNode(centre->GetTabButtons()[CUserCenterLayer::kTabInfo]) && RoadKit::TapNode(centre->GetHeadFrame());
         },
         {runRoadUserCentreNode("referral list", &CUserCenterLayer::GetSpreadList),
          {"first referred player", []() -> ge::Node* {
               CUserCenterLayer* centre = runRoadFind<CUserCenterLayer>();
               return centre && centre->GetSpreadList() ? centre->GetSpreadList()->getItem(0) : nullptr;
           }}}},
        {"05e-face-picker", RoadKit::kSettleFrames,
         [] {
             CUserCenterLayer* centre = runRoadFind<CUserCenterLayer>();
             return centre && centre->GetFacePicker() && runRoadShown(centre->GetFacePicker());
         },
         [] {
             // Another face, then back: the change is saved with the lobby.
             CUserCenterLayer* centre = runRoadFind<CUserCenterLayer>();
             // The item picked has to differ from the current face, or there would be no change to
             // save: face 2 gives item 1, and any other, say 0 or 1, gives item 2.
             const ssize_t face = centre->GetEditedFaceID() == 2 ? 1 : 2;
             // The order is pick, confirm with the mark, go back. A refused tap stops the rest,
             // and the action fails.
             return RoadKit::TapNode(centre->GetFaceList()->getItem(face)) && RoadKit::TapNode(centre->GetSelectMark()) &&
                    RoadKit::TapNode(centre->GetBackButton());
         },
         {runRoadUserCentreNode("face list", &CUserCenterLayer::GetFaceList),
          runRoadUserCentreNode("selection mark", &CUserCenterLayer::GetSelectMark)}},
        {"05f-profile-saved", RoadKit::kSettleFrames,
         [] {
             CPopupLayer* box = runRoadFind<CPopupLayer>();
             // The whole text is compared, so a box with another message, such as an error, does
             // not count; the step then runs into its time limit.
             return box && box->GetMessage() == "个人信息修改成功！" && box->GetButton(0);
         },
         [] { return RoadKit::TapNode(runRoadFind<CPopupLayer>()->GetButton(0)); },
         {{"message box", []() -> ge::Node* {
              CPopupLayer* box = runRoadFind<CPopupLayer>();
              return box ? box->GetPanel() : nullptr;
          }}}},
        {"", 1,
         [] {
             CPlazaLayer* plaza = runRoadFind<CPlazaLayer>();
             // Both the centre and the message box must be gone, since the tap goes to a place on
             // the screen and would reach whatever lies over the game cell.
             return plaza && !runRoadFind<CUserCenterLayer>() && !runRoadFind<CPopupLayer>();
         },
         [] {
             // The first game: its hot update, then its room list.
             CPlazaLayer* plaza = runRoadFind<CPlazaLayer>();
             return plaza && RoadKit::TapNode(plaza->GetGameList()->getItem(0));
         },
         {}},
    };
}

// The game's hot update and its room list.
std::vector<RunRoad::Step> RoomListSteps() {
    return {
        // The dialog is up for as long as the download takes: its screenshot comes at
        // first sight.
        {"06-hot-update", 1, [] {
             // The action does nothing, for the dialog is expected to close by itself when the
             // update ends. A dialog that came and went between two frames would not be seen, and
             // the step would wait until its time limit.
             CAssetsManagerLayer* dialog = runRoadUpdateDialog();
             return dialog && runRoadShown(dialog);
         }, [] { return true; },
         {{"update picture", []() -> ge::Node* {
               CAssetsManagerLayer* dialog = runRoadUpdateDialog();
               return dialog ? dialog->GetVersionPicture() : nullptr;
           }},
          {"progress bar", []() -> ge::Node* {
               CAssetsManagerLayer* dialog = runRoadUpdateDialog();
               return dialog ? dialog->GetProgressBar() : nullptr;
           }}}},
        {"07-room-list", RoadKit::kSettleFrames,
         [] {
             // Shown only after an update that ended well (up to date or finished).
             CPlazaLayer* plaza = runRoadFind<CPlazaLayer>();
             // The list may exist while the update dialog is still up, so the dialog's absence and
             // the list's visibility are both asked for.
             return plaza && plaza->GetRoomList() && !runRoadUpdateDialog() &&
                    runRoadShown(plaza->GetRoomList());
         },
         [] {
             // The match room first; the demo room after it.
             CPlazaLayer* plaza = runRoadFind<CPlazaLayer>();
             // RoadRoomCell gives null when no room is of the match type; TapNode refuses it and
             // the step fails. The match room steps follow this tap and end by tapping the first
             // room of another type, which is the room step 08 waits for.
             return plaza && RoadKit::TapNode(RoadRoomCell(plaza->GetRoomList(), true));
         },
         {{"first room", []() -> ge::Node* {
               CPlazaLayer* plaza = runRoadFind<CPlazaLayer>();
               CRoomListLayer* rooms = plaza ? plaza->GetRoomList() : nullptr;
               // A list without cells gives null, so the failure line says that the first room is
               // missing.
               return rooms && !rooms->GetRoomCells().empty() ? rooms->GetRoomCells().front() : nullptr;
           }},
          runRoadPlazaNode("back button", &CPlazaLayer::GetBackButton),
          runRoadPlazaNode("game name", &CPlazaLayer::GetTitleLabel)}},
    };
}

// The room: its bars, chat, player card, gifts and quick recharge.
std::vector<RunRoad::Step> RoomSteps() {
    // The dialogs here follow one pattern: a named step photographs a dialog and taps its way out,
    // and an unnamed step waits until that layer is gone before it taps the next button. Without
    // the wait the next tap could land on the dialog still lying over the room.
    return {
        // The room after its logon: the player, the other two users and the welcome
        // on the loudspeaker bar.
        {"08-room", RoadKit::kSettleFrames,
         [] {
             CRoomLayer* room = runRoadFind<CRoomLayer>();
             // The overlay test comes before the list test because the room can be up before its
             // logon is through. With fewer than three entries in the user list the step goes on
             // waiting.
             return room && !room->getChildByTag(kWaittingLayerTag) &&
                    room->GetUserList()->getItems().size() >= 3;
         },
         [] { return runRoadTapRoomButton(CRoomLayer::BTN_HORN); },
         {runRoadRoomNode("user list", [](CRoomLayer* r) -> ge::Node* { return r->GetUserList()->getItem(0); }),
          runRoadRoomNode("message list", [](CRoomLayer* r) -> ge::Node* { return r->GetChatList(); }),
          runRoadRoomNode("details", [](CRoomLayer* r) -> ge::Node* { return r->GetNicknameLabel(); }),
          runRoadRoomNode("loudspeaker text", [](CRoomLayer* r) -> ge::Node* { return r->GetHornText(); }),
          runRoadRoomNode("own gold", [](CRoomLayer* r) -> ge::Node* { return r->GetOwnGoldLabel(); }),
          runRoadRoomNode("start button",
                          [](CRoomLayer* r) -> ge::Node* { return r->GetButton(CRoomLayer::BTN_START); })}},
        {"09-loudspeaker", RoadKit::kSettleFrames, [] { return runRoadFind<CHornLayer>() != nullptr; },
         [] {
             CHornLayer* horn = runRoadFind<CHornLayer>();
             return horn && RoadKit::TapNode(horn->GetCloseButton());
         },
         {runRoadDialogNode<CHornLayer>("text field", [](CHornLayer* d) -> ge::Node* { return d->GetTextField(); }),
          runRoadDialogNode<CHornLayer>("prices", [](CHornLayer* d) -> ge::Node* { return d->GetPriceLabel(); }),
          runRoadDialogNode<CHornLayer>("send button", [](CHornLayer* d) -> ge::Node* { return d->GetSendButton(); })}},
        {"", 1, [] { return runRoadFind<CHornLayer>() == nullptr; },
         [] { return runRoadTapRoomButton(CRoomLayer::BTN_CHAT); }, {}},
        {"10-chat", RoadKit::kSettleFrames, [] { return runRoadFind<CChatLayer>() != nullptr; },
         [] {
             CChatLayer* chat = runRoadFind<CChatLayer>();
             return chat && RoadKit::TapNode(chat->GetCloseButton());
         },
         {runRoadDialogNode<CChatLayer>("phrases", [](CChatLayer* d) -> ge::Node* { return d->GetPhraseList(); }),
          runRoadDialogNode<CChatLayer>("edit box", [](CChatLayer* d) -> ge::Node* { return d->GetEditBox(); })}},
        {"", 1, [] { return runRoadFind<CChatLayer>() == nullptr; },
         [] {
             CRoomLayer* room = runRoadFind<CRoomLayer>();
             return room && RoadKit::TapNode(room->GetOwnFace());
         },
         {}},
        {"11-player-card", RoadKit::kSettleFrames, [] { return runRoadFind<CPropLayer>() != nullptr; },
         [] {
             CPropLayer* card = runRoadFind<CPropLayer>();
             // The tap on the first gift opens the gift dialog over the card. The card stays below
             // it, and a later unnamed step closes it once the gift dialog has gone.
             return card && RoadKit::TapNode(card->GetGiftBar()->getItem(0));
         },
         {runRoadDialogNode<CPropLayer>("face", [](CPropLayer* d) -> ge::Node* { return d->GetHeadPanel(); }),
          runRoadDialogNode<CPropLayer>("score", [](CPropLayer* d) -> ge::Node* { return d->GetScoreLabel(); }),
          runRoadDialogNode<CPropLayer>("first gift",
                                        [](CPropLayer* d) -> ge::Node* { return d->GetGiftBar()->getItem(0); })}},
        {"12-gift", RoadKit::kSettleFrames, [] { return runRoadFind<CPropGiveLayer>() != nullptr; },
         [] {
             CPropGiveLayer* gift = runRoadFind<CPropGiveLayer>();
             return gift && RoadKit::TapNode(gift->GetCloseButton());
         },
         {runRoadDialogNode<CPropGiveLayer>("count box", [](CPropGiveLayer* d) -> ge::Node* { return d->GetCountBox(); }),
          runRoadDialogNode<CPropGiveLayer>("total price",
                                            [](CPropGiveLayer* d) -> ge::Node* { return d->GetTotalPriceLabel(); })}},
        // The card closes on a touch away from its widgets: its middle is only picture.
        {"", 1, [] { return runRoadFind<CPropGiveLayer>() == nullptr; },
         [] { return RoadKit::TapNode(runRoadFind<CPropLayer>()); }, {}},
        // The gold panel's coin button: the web service's quick-recharge package.
        {"", 1, [] { return runRoadFind<CPropLayer>() == nullptr; },
         [] { return runRoadTapRoomButton(CRoomLayer::BTN_QUICKPAY); }, {}},
        {"12a-quick-recharge", RoadKit::kSettleFrames,
         [] {
             CPopupLayer* box = runRoadFind<CPopupLayer>();
             // rfind from position 0 tests the beginning only: the message must start with these
             // characters, and what follows, which comes from the web service, is left open. The
             // second button must exist too, as the action taps it.
             return box && box->GetMessage().rfind("金币快冲", 0) == 0 && box->GetButton(1);
         },
         [] { return RoadKit::TapNode(runRoadFind<CPopupLayer>()->GetButton(1)); },
         {{"offer", []() -> ge::Node* {
              CPopupLayer* box = runRoadFind<CPopupLayer>();
              return box ? box->GetPanel() : nullptr;
          }}}},
        {"", 1, [] { return runRoadFind<CPopupLayer>() == nullptr && runRoadFind<CBankLayer>() == nullptr; },
         [] { return runRoadTapRoomButton(CRoomLayer::BTN_START); }, {}},
    };
}

// The game at its table and back in the room.
std::vector<RunRoad::Step> GameSteps() {
    return {
        // Seated by the game server: the demo game shows its table in a scene of its
        // own over the room's, drawn with the script bindings; the dealt card slides
        // into place and the call button calls.
        {"13-game", 1,
         [] {
             // The connection is asked first, then the script. The Lua chain stops at its first
             // nil or false, so before the script has made its DemoGame table nothing is indexed
             // or called on nil.
             return runRoadRoomSink() && runRoadRoomSink()->IsInGame() &&
                    runRoadLua("DemoGame ~= nil and DemoGame.cardInPlace() and DemoGame.callButton ~= nil "
                               "and DemoGame.callButton:isVisible()");
         },
         [] { return RoadKit::TapNode(runRoadNamed("demo-call")); },
         {{"felt", [] { return runRoadNamed("demo-felt"); }},
          {"dealt card", [] { return runRoadNamed("demo-card"); }},
          {"deal text", [] { return runRoadNamed("demo-text"); }},
          {"call button", [] { return runRoadNamed("demo-call"); }}}},
        // The server's result on the table's label, the call button gone.
        {"14-game-round", RoadKit::kSettleFrames,
         [] {
             // Winning and losing both pass, as the road does not know the round's outcome
             // beforehand; any other text keeps it waiting. Nothing is tapped afterwards, and the
             // next step waits for the game to close by itself.
             return runRoadLua("DemoGame ~= nil and DemoGame.result ~= nil and DemoGame.text ~= nil and "
                               "(DemoGame.text:getString() == 'you win' or DemoGame.text:getString() == 'you lose')");
         },
         [] { return true; },
         {{"dealt card", [] { return runRoadNamed("demo-card"); }},
          {"result text", [] { return runRoadNamed("demo-text"); }}}},
        // The game closed: the player is back in the room, still connected.
        {"", 1,
         [] {
             CRoomSocketSink* sink = runRoadRoomSink();
             CRoomLayer* room = runRoadFind<CRoomLayer>();
             // Being in the room is not enough: a game that closed by losing its connection would
             // still show the room, so the socket's state is asked too. The action is empty; with
             // no step left, the next Tick ends the road with 0.
             return sink && sink->IsInRoom() && !sink->IsInGame() && room && runRoadShown(room) &&
                    sink->GetSocket().GetSocketStatus() == CClientSocket::kStatusConnected;
         },
         [] { return true; },
         {}},
    };
}

// The road's groups in order, one list.
std::vector<RunRoad::Step> Concatenated(std::vector<std::vector<RunRoad::Step>> groups) {
    std::vector<RunRoad::Step> steps;
    // The groups were passed by value, so their steps, with the functions they hold, can be moved
    // out; the emptied groups end with this call.
    for (auto& group : groups) std::move(group.begin(), group.end(), std::back_inserter(steps));
    return steps;
}

} // namespace

RunRoad::RunRoad(std::string outDirectory, std::vector<Step> steps)
    : m_outDirectory(std::move(outDirectory)), m_steps(std::move(steps)) {
    // The slash is added once, here, so that Tick can simply append the file name: "out" gives
    // "out/03-login.png". An empty directory stays empty, as a slash alone would turn the path
    // into one from the root.
    if (!m_outDirectory.empty() && m_outDirectory.back() != '/') m_outDirectory += '/';
}

RunRoad::RunRoad(std::string outDirectory)
    : RunRoad(std::move(outDirectory), Concatenated({StartUpSteps(), LoginSteps(), SignInSteps(), PlazaSteps(),
                                                     RoomListSteps(), RoomSteps(), GameSteps()})) {
    using Place = StepGroup::Place;
    // The list's order counts where two groups share an anchor. Each is put directly before
    // 05-plaza, so the later one ends up nearer to it: plaza information, shop, 05-plaza. Each
    // group must start on the screen the step before it leaves and end on the one the step after
    // it waits for.
    InsertGroups({
        {"login information", Place::Before, "03-login", LoginInformationRoadSteps()},
        {"login accounts", Place::Before, "04-visitor-account", LoginAccountRoadSteps()},
        {"plaza information", Place::Before, "05-plaza", PlazaInformationRoadSteps()},
        {"shop", Place::Before, "05-plaza", ShopRoadSteps()},
        {"bank password", Place::After, "05f-profile-saved", BankPasswordRoadSteps()},
        {"match room", Place::After, "07-room-list", MatchRoomRoadSteps()},
        {"room bank", Place::After, "12a-quick-recharge", BankRoadSteps()},
    });
}

// Puts each group's steps next to its anchor, the first step with that name. With steps A and B
// and a group X, Y anchored at B, Before gives A, X, Y, B and After gives A, B, X, Y. Groups go in
// one by one, so a later group can be anchored at a step an earlier one brought in.
void RunRoad::InsertGroups(std::vector<StepGroup> groups) {
    for (StepGroup& group : groups) {
        // The search starts afresh for every group, because an insert makes earlier iterators into
        // the vector invalid.
        auto at = m_steps.begin();
        while (at != m_steps.end() && at->name != group.anchor) ++at;
        if (at == m_steps.end()) {
            // Only the first missing anchor is kept for the message. The other groups are still
            // put in, but Start refuses the road whatever else fits.
            if (m_refusal.empty()) {
                m_refusal = "the steps of \"" + group.name + "\" go " +
                            (group.place == StepGroup::Place::Before ? "before" : "after") + " step \"" +
                            group.anchor + "\", which the road does not have";
            }
            continue;
        }
        // After the last step this gives end(), where insert appends.
        if (group.place == StepGroup::Place::After) ++at;
        m_steps.insert(at, std::make_move_iterator(group.steps.begin()), std::make_move_iterator(group.steps.end()));
    }
}

// Refuses a road whose groups did not fit, otherwise has Tick called from the next frames on. The
// finish callback must be set before this call, since a refusal calls it from in here.
void RunRoad::Start() {
    if (!m_refusal.empty()) {
        ge::logError("run road: refused: %s", m_refusal.c_str());
        Finish(1);
        return;
    }
    ge::log("run road: %zu steps", m_steps.size());
    // An interval of 0 calls Tick every frame, without end. The callback holds this, so the entry
    // must go before the object does; Finish removes it by the same key and target.
    ge::Director::getInstance()->getScheduler()->schedule([this](float delta) { Tick(delta); }, this, 0.0f,
                                                           ge::kRepeatForever, 0.0f, false, kRunRoadKey);
}

// One call carries the current step through at most one phase: the screenshot being written, its
// image being checked, the action, or the wait for the screen. Every phase returns early, so the
// flags and counters in the members carry the step from frame to frame.
void RunRoad::Tick(float delta) {
    if (m_finished) return;
    // Reached one frame after the last step's action; a road without steps ends here at once, also
    // with 0.
    if (m_current >= m_steps.size()) {
        Finish(0);
        return;
    }
    Step& step = m_steps[m_current];
    m_waited += delta;
    m_elapsed += delta;
    // The limit for the whole road is tested ahead of the phases below. It is what ends a road
    // whose screenshot callback does not come, because the step's own limit is tested only while
    // its screen is not ready.
    if (m_elapsed > m_timeLimit) {
        ge::logError("run road: failed: the road did not end within %g s (at step %s)", m_timeLimit,
                     StepLabel(m_current).c_str());
        Finish(1);
        return;
    }
    // The screenshot's file is written and checked off the frame; the frames go on meanwhile.
    if (m_capturing) return;
    // The future is valid from the start of the check until get() takes the result, so this block
    // is left behind after one reading. Waiting zero seconds only asks whether the result is in
    // and does not hold up the frame. The failure is just noted, and the block below ends the road
    // in the same call.
    if (m_singleColour.valid()) {
        if (m_singleColour.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
        if (m_singleColour.get()) {
            ge::logError("run road: step %s failed: its screenshot is a single colour", StepLabel(m_current).c_str());
            m_screenshotFailed = true;
        }
    }
    if (m_captured) {
        // The screenshot was written; now the step's action.
        if (m_screenshotFailed) {
            Finish(1);
            return;
        }
        // The screen was last found ready in an earlier frame, before the screenshot, and is not
        // asked again here. An action that finds its node gone has to return false itself.
        if (!step.act()) {
            ge::logError("run road: step %s failed: its action could not be done", StepLabel(m_current).c_str());
            Finish(1);
            return;
        }
        ge::log("run road: %s done", StepLabel(m_current).c_str());
        // The counters start from zero for the next step. Its screen is first asked for in the
        // next frame, so the taps just made have had time to act. The flag of a failed screenshot
        // needs no reset, as the road ends once it is set.
        ++m_current;
        m_waited = 0;
        m_readyFrames = 0;
        m_readySeconds = 0;
        m_captured = false;
        return;
    }
    // Asked before readiness, so a screen that cannot come ends the road at once with its reason,
    // instead of after the full time limit. A step without this function gives an empty text and
    // goes on.
    const std::string cannotCome = step.failure ? step.failure() : std::string();
    if (!cannotCome.empty()) {
        ge::logError("run road: step %s failed: %s", StepLabel(m_current).c_str(), cannotCome.c_str());
        Finish(1);
        return;
    }
    // A single frame that is not ready sets the settling back: a screen that needs 10 frames and
    // drops out after 9 starts again at 0. The waiting time is not set back, so a flickering
    // screen still runs out of time. A screen already settling when the limit passes may finish.
    if (!runRoadScene() || !step.ready()) {
        m_readyFrames = 0;
        m_readySeconds = 0;
        if (m_waited > kStepTimeLimit) {
            ge::logError("run road: step %s failed: its screen did not come within %.0f s",
                         StepLabel(m_current).c_str(), kStepTimeLimit);
            Finish(1);
        }
        return;
    }
    m_readySeconds += delta;
    // The frame is counted before the comparison, so 1 passes on the first ready frame and 10 on
    // the tenth. Both conditions must be met: 10 frames and 1 second at 0.05 s a frame take about
    // 20 frames.
    if (++m_readyFrames < step.settleFrames || m_readySeconds < step.settleSeconds) return;
    // The road still takes the screenshot of such a screen, but leaves out its key nodes here and
    // the single-colour check later.
    if (step.standIn) {
        ge::log("run road: %s is a stand-in screen: its layer is checked, not what it shows", step.name.c_str());
    } else {
        const std::string missing = CheckKeyNodes(step);
        if (!missing.empty()) {
            ge::logError("run road: step %s failed: %s", StepLabel(m_current).c_str(), missing.c_str());
            Finish(1);
            return;
        }
    }
    if (!step.name.empty()) {
        const std::string path = m_outDirectory + step.name + ".png";
        // The name and the flag are copied for the callback, which may run in a later frame and
        // should not depend on the step list.
        const std::string stepName = step.name;
        const bool checkContent = !step.standIn;
        // Set before the call, so that a callback run from within captureScreen can clear it
        // without being overwritten afterwards.
        m_capturing = true;
        ge::utils::captureScreen(
            [this, alive = std::weak_ptr<int>(m_alive), stepName, checkContent](bool written, const std::string& file) {
                // The weak pointer expires with the road. It must be tested before any member is
                // touched, because this may then point to a destroyed object.
                if (alive.expired()) return;
                m_capturing = false;
                // Set for a failed write too: this is what brings Tick to the block that reads the
                // failure flag and ends the road.
                m_captured = true;
                if (!written) {
                    ge::logError("run road: step %s failed: screenshot %s not written", stepName.c_str(), file.c_str());
                    m_screenshotFailed = true;
                    return;
                }
                ge::log("run road: screenshot %s", file.c_str());
                // Decoding and comparing a whole image would hold up a frame, so it runs in a
                // thread of its own. The lambda takes the file name only and touches no member.
                // Destroying a future from std::async waits for its thread, so a road dropped
                // during the check waits for it to end.
                if (checkContent)
                    m_singleColour = std::async(std::launch::async, [file] { return IsSingleColourImage(file); });
            },
            path);
        return;
    }
    // A step without a name has no screenshot to wait for; its action comes in the next frame.
    m_captured = true;
}

// The name of a step for the log. A step without one gets its number from 1 and its distance from
// the last named step: with a step "X" at index 12 and two unnamed ones after it, index 14 reads
// "15 (2 after X)". Past the end it is empty.
std::string RunRoad::StepLabel(size_t index) const {
    if (index >= m_steps.size()) return "";
    if (!m_steps[index].name.empty()) return m_steps[index].name;
    // The loop stops just behind the nearest named step, so that one is at named - 1; 0 means that
    // no step before has a name.
    size_t named = index;
    while (named > 0 && m_steps[named - 1].name.empty()) --named;
    const std::string number = std::to_string(index + 1);
    return named == 0 ? number + " (before any screenshot)"
                      : number + " (" + std::to_string(index - named + 1) + " after " + m_steps[named - 1].name + ")";
}

// Gives the text for the first key node that fails, or an empty one when they all pass or there
// are none. Missing and hidden are told apart, as hidden includes a node that is visible itself
// under a hidden parent. An entry without a finder counts as missing.
std::string RunRoad::CheckKeyNodes(const Step& step) {
    for (const KeyNode& key : step.keyNodes) {
        ge::Node* node = key.find ? key.find() : nullptr;
        if (!node) return key.what + " is missing";
        if (!runRoadShown(node)) return key.what + " is hidden";
    }
    return "";
}

// Whether every pixel equals the first one, as on a screen where nothing was drawn. It runs
// outside the main thread, so it works on its own image and no scene or member. A file that cannot
// be decoded gives false and so does not fail the step.
bool RunRoad::IsSingleColourImage(const std::string& path) {
    const auto image = ge::RefPtr<ge::Image>::adopt(new ge::Image());
    bool single = false;
    // At least 8 bits a pixel keep the stride from being 0, with which the loop below would not
    // move on.
    if (image->initWithImageFile(path) && image->getData() && image->getBitPerPixel() >= 8) {
        const size_t stride = static_cast<size_t>(image->getBitPerPixel() / 8);
        const size_t size = static_cast<size_t>(image->getDataLen());
        const unsigned char* data = image->getData();
        // Data shorter than one pixel is not called a single colour.
        single = size >= stride;
        // Compares raw bytes, alpha included, with the first pixel and stops at the first
        // difference. At 32 bits the stride is 4, and 16 bytes are compared at 4, 8 and 12; a
        // remainder shorter than a pixel is left out.
        for (size_t at = stride; single && at + stride <= size; at += stride) single = std::memcmp(data, data + at, stride) == 0;
    }
    return single;
}

// Ends the road: 0 is success, anything else failure. The flag and the scheduler entry are dealt
// with first, so the road has stopped by the time the callback hears of it. Callers must return at
// once, since a second call would report a second result.
void RunRoad::Finish(int code) {
    m_finished = true;
    ge::Director::getInstance()->getScheduler()->unschedule(kRunRoadKey, this);
    ge::log(code == 0 ? "run road: finished" : "run road: failed");
    if (m_onFinish) m_onFinish(code);
}

void RunRoadController::registerClass() {
    // The registry gets a function that makes a controller, not a finished one.
    host::ClassRegistry::registerClass("RunRoadController", [] { return std::make_shared<RunRoadController>(); });
}

bool RunRoadController::didFinishLaunching(host::Application& app) {
    // The road needs what the ordinary launch sets up, so it is built only after that has
    // succeeded.
    if (!AppController::didFinishLaunching(app)) return false;
    m_road.reset(new RunRoad(host::Environment::current().outDirectory));
    // Only a stop request: the road ends inside a director frame, and the run loop shuts the
    // application down after that frame.
    m_road->SetFinishCallback([](int code) { host::RunLoop::main().stop(code); });
    // Comes after the callback is set, because a refused road finishes within this call. The
    // launch still returns true then; the failure travels as the code given to the run loop's
    // stop.
    m_road->Start();
    return true;
}
