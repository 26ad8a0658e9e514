// The road's visits to the information screens: from the plaza into each screen it opens
// (rankings, activities, mail, settings with the game rules and the feedback form) and from the
// login screen into the news, a screenshot of each with its key nodes, and back. Main thread.
#pragma once

#include <vector>

#include "client/road/RoadKit.h"

// Steps that start and end on the login screen with its notice shown.
std::vector<RoadKit::Step> LoginInformationRoadSteps();
// Steps that start and end on the plaza with its game list shown.
std::vector<RoadKit::Step> PlazaInformationRoadSteps();
