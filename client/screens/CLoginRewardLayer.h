// CLoginRewardLayer: the daily sign-in reward dialog. A least form so far (CStandInScreen): the plaza opens it as its child; the
// screen's own work completes it. Main thread only.
#pragma once

#include "client/screens/CStandInScreen.h"

class CLoginRewardLayer : public CStandInScreen<CLoginRewardLayer> {};
