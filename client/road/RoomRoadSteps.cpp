// The room steps of the road: the match sign-up, the bank's deposit and withdrawal. Main thread.
#include "client/road/RoomRoadSteps.h"

#include <memory>
#include <string>

#include "2d/labels/Label.h"
#include "client/data/CGameListItem.h"
#include "client/data/CPlazaData.h"
#include "client/data/tagRoomUser.h"
#include "client/road/AccountRoadSteps.h"
#include "client/screens/room/CBankLayer.h"
#include "client/screens/room/CMatchRegisterLayer.h"
#include "client/screens/plaza/CPlazaLayer.h"
#include "client/screens/room/CRoomLayer.h"
#include "client/screens/room/CRoomListLayer.h"
#include "client/ui/CPopupLayer.h"
#include "client/ui/ScreenOverlays.h"
#include "ui/UIButton.h"
#include "ui/UIEditBox.h"
#include "ui/UILayout.h"

namespace {

// The match sign-up dialog with its details shown and no request in flight.
CMatchRegisterLayer* roomRoadSignUp() {
    CMatchRegisterLayer* dialog = RoadKit::FindOnScene<CMatchRegisterLayer>();
    return dialog && RoadKit::IsShown(dialog) && dialog->GetRegisterButton() && dialog->GetMatchInfo().panel &&
                   !dialog->getChildByTag(kHttpClientLayerTag) && !RoadKit::RunningScene()->getChildByTag(kHttpClientLayerTag)
               ? dialog
               : nullptr;
}

// The room screen with nothing over it.
CRoomLayer* roomRoadRoom() {
    CRoomLayer* room = RoadKit::FindOnScene<CRoomLayer>();
    return room && !room->getChildByTag(kWaittingLayerTag) && !room->getChildByTag(kHttpClientLayerTag) &&
                   !RoadKit::RunningScene()->getChildByTag(kWaittingLayerTag)
               ? room
               : nullptr;
}

// A label of a match details panel.
template <class T>
RoadKit::KeyNode roomRoadMatchLabel(const char* what, T* (*find)(), ge::Label* tagMatchInfoPanel::*label) {
    return {what, [find, label]() -> ge::Node* {
                T* screen = find();
                return screen ? screen->GetMatchInfo().*label : nullptr;
            }};
}

// The room list of the plaza while it is shown with no room screen.
CRoomListLayer* roomRoadList() {
    CPlazaLayer* plaza = RoadKit::FindOnScene<CPlazaLayer>();
    CRoomListLayer* rooms = plaza ? plaza->GetRoomList() : nullptr;
    return rooms && RoadKit::IsShown(rooms) && !RoadKit::FindOnScene<CRoomLayer>() &&
                   !RoadKit::FindOnScene<CMatchRegisterLayer>() && !RoadKit::RunningScene()->getChildByTag(kWaittingLayerTag)
               ? rooms
               : nullptr;
}

// The bank dialog while it is shown; its labels read "label prefix" + number.
CBankLayer* roomRoadBank() {
    CBankLayer* bank = RoadKit::FindOnScene<CBankLayer>();
    return bank && RoadKit::IsShown(bank) && bank->GetScoreLabel() && bank->GetBankLabel() ? bank : nullptr;
}

// The own user's coins carried and banked as the game server's score records last gave them.
struct RoomRoadBalances {
    long long carried = 0;
    long long banked = 0;
};

bool roomRoadOwnBalances(RoomRoadBalances& out) {
    CPlazaData* plaza = CPlazaData::GetInstance();
    const tagRoomUser* me = plaza ? plaza->GetMeUserItem() : nullptr;
    if (!me) return false;
    out.carried = me->score;
    out.banked = me->secondScore;
    return true;
}

// The dialog shows the records' balances, and they are the expected ones moved by delta
// coins from the pocket to the bank.
bool roomRoadBankShows(const RoomRoadBalances& before, long long delta) {
    CBankLayer* bank = roomRoadBank();
    RoomRoadBalances now;
    return bank && roomRoadOwnBalances(now) && now.carried == before.carried - delta &&
           now.banked == before.banked + delta &&
           bank->GetScoreLabel()->getString() == "当前金币：" + std::to_string(now.carried) &&
           bank->GetBankLabel()->getString() == "银行金币：" + std::to_string(now.banked);
}

// Amount and bank password typed, then the deposit or withdraw button.
bool roomRoadBankMove(const char* amount, bool deposit) {
    CBankLayer* bank = roomRoadBank();
    if (!bank) return false;
    bank->GetAmountBox()->setText(amount);
    bank->GetPasswordBox()->setText(RoadAccount::kNewBankPassword);
    return RoadKit::TapNode(deposit ? bank->GetDepositButton() : bank->GetWithdrawButton());
}

RoadKit::KeyNode roomRoadBankNode(const char* what, ge::Node* (*get)(CBankLayer*)) {
    return {what, [get]() -> ge::Node* {
                CBankLayer* bank = roomRoadBank();
                return bank ? get(bank) : nullptr;
            }};
}

std::vector<RoadKit::KeyNode> roomRoadBankNodes() {
    return {roomRoadBankNode("carried coins", [](CBankLayer* b) -> ge::Node* { return b->GetScoreLabel(); }),
            roomRoadBankNode("bank coins", [](CBankLayer* b) -> ge::Node* { return b->GetBankLabel(); }),
            roomRoadBankNode("amount box", [](CBankLayer* b) -> ge::Node* { return b->GetAmountBox(); }),
            roomRoadBankNode("password box", [](CBankLayer* b) -> ge::Node* { return b->GetPasswordBox(); }),
            roomRoadBankNode("deposit button", [](CBankLayer* b) -> ge::Node* { return b->GetDepositButton(); }),
            roomRoadBankNode("withdraw button", [](CBankLayer* b) -> ge::Node* { return b->GetWithdrawButton(); })};
}

} // namespace

ge::Node* RoadRoomCell(CRoomListLayer* rooms, bool match) {
    if (!rooms) return nullptr;
    const auto& servers = rooms->GetRooms();
    const auto& cells = rooms->GetRoomCells();
    for (size_t i = 0; i < servers.size() && i < cells.size(); ++i) {
        if (servers[i] && (servers[i]->GetServerType() == kMatchServerType) == match) return cells[i];
    }
    return nullptr;
}

std::vector<RoadKit::Step> MatchRoomRoadSteps() {
    std::vector<RoadKit::Step> steps;
    // The game server refused the logon for want of a sign-up: the dialog with the match's details.
    steps.push_back({"07a-match-sign-up", RoadKit::kSettleFrames, [] { return roomRoadSignUp() != nullptr; },
                     [] { return RoadKit::TapNode(roomRoadSignUp()->GetRegisterButton()); },
                     {{"match name", []() -> ge::Node* {
                           CMatchRegisterLayer* dialog = roomRoadSignUp();
                           return dialog ? dialog->GetNameLabel() : nullptr;
                       }},
                      roomRoadMatchLabel("start time", roomRoadSignUp, &tagMatchInfoPanel::startTime),
                      roomRoadMatchLabel("reward", roomRoadSignUp, &tagMatchInfoPanel::reward),
                      roomRoadMatchLabel("fee", roomRoadSignUp, &tagMatchInfoPanel::fee),
                      roomRoadMatchLabel("signed up", roomRoadSignUp, &tagMatchInfoPanel::signedUp),
                      {"register button", []() -> ge::Node* {
                           CMatchRegisterLayer* dialog = roomRoadSignUp();
                           return dialog ? dialog->GetRegisterButton() : nullptr;
                       }}}});
    // Signed up, the dialog reconnects: the match room with its panel in place of the main one.
    const auto matchRoom = []() -> CRoomLayer* {
        CRoomLayer* room = roomRoadRoom();
        return room && !RoadKit::FindOnScene<CMatchRegisterLayer>() && room->GetMatchInfo().panel &&
                       RoadKit::IsShown(room->GetMatchPanel()) && !room->GetMainPanel()->isVisible()
                   ? room
                   : nullptr;
    };
    steps.push_back({"07b-match-room", RoadKit::kSettleFrames, [matchRoom] { return matchRoom() != nullptr; },
                     [matchRoom] { return RoadKit::TapNode(matchRoom()->GetButton(CRoomLayer::BTN_BACK)); },
                     {roomRoadMatchLabel<CRoomLayer>("start time", roomRoadRoom, &tagMatchInfoPanel::startTime),
                      roomRoadMatchLabel<CRoomLayer>("reward", roomRoadRoom, &tagMatchInfoPanel::reward),
                      roomRoadMatchLabel<CRoomLayer>("fee", roomRoadRoom, &tagMatchInfoPanel::fee),
                      roomRoadMatchLabel<CRoomLayer>("signed up", roomRoadRoom, &tagMatchInfoPanel::signedUp),
                      {"start button", []() -> ge::Node* {
                           CRoomLayer* room = roomRoadRoom();
                           return room ? room->GetButton(CRoomLayer::BTN_STARTMATCH) : nullptr;
                       }}}});
    steps.push_back({"", 1, [] { return RoadRoomCell(roomRoadList(), false) != nullptr; },
                     [] { return RoadKit::TapNode(RoadRoomCell(roomRoadList(), false)); },
                     {}});
    return steps;
}

std::vector<RoadKit::Step> BankRoadSteps() {
    std::vector<RoadKit::Step> steps;
    steps.push_back({"", 1,
                     [] {
                         return roomRoadRoom() != nullptr && !RoadKit::FindOnScene<CBankLayer>() &&
                                !RoadKit::FindOnScene<CPopupLayer>();
                     },
                     [] { return RoadKit::TapNode(roomRoadRoom()->GetButton(CRoomLayer::BTN_BANK)); },
                     {}});
    // The balances as the room logon's records gave them; a deposit of 2000.
    auto opened = std::make_shared<RoomRoadBalances>();
    steps.push_back({"12b-bank", RoadKit::kSettleFrames,
                     [opened] { return roomRoadOwnBalances(*opened) && roomRoadBankShows(*opened, 0); },
                     [] { return roomRoadBankMove("2000", true); }, roomRoadBankNodes()});
    // The game server's new score record shows on the next frame; a withdrawal of 500.
    steps.push_back({"12c-bank-deposited", RoadKit::kSettleFrames, [opened] { return roomRoadBankShows(*opened, 2000); },
                     [] { return roomRoadBankMove("500", false); }, roomRoadBankNodes()});
    steps.push_back({"12d-bank-withdrawn", RoadKit::kSettleFrames, [opened] { return roomRoadBankShows(*opened, 1500); },
                     [] { return RoadKit::TapNode(roomRoadBank()->GetCloseButton()); },
                     roomRoadBankNodes()});
    return steps;
}
