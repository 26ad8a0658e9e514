// The road's shop and share invitation from the plaza: the gold tab with its grid, a purchase
// through the stand-in store (products request, payment, the web service's receipt check, the
// success box), the member tab with its grid and the recharge record; then the share button
// and the box with the sharing kit's outcome. Main thread.
#pragma once

#include <vector>

#include "client/road/RoadKit.h"

// Steps that start and end on the plaza with its game list shown.
std::vector<RoadKit::Step> ShopRoadSteps();
