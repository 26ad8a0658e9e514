// The road's match room and bank: the match room refused for want of a sign-up, its sign-up
// dialog, the sign-up and the room again with its match panel; the bank dialog of the demo
// room with a deposit and a withdrawal and the balances the game server answers. Main thread.
#pragma once

#include <vector>

#include "client/road/RoadKit.h"

class CRoomListLayer;

// The room cell of the first room of the list whose server type is or is not the match type;
// null without one.
ge::Node* RoadRoomCell(CRoomListLayer* rooms, bool match);

// From the match room's cell tapped on the room list to the demo room's cell tapped.
std::vector<RoadKit::Step> MatchRoomRoadSteps();
// From the room screen with nothing over it through the bank dialog and back to the room.
std::vector<RoadKit::Step> BankRoadSteps();
