// CRankLayer: the rankings. A least form so far (CStandInScreen): the plaza opens it as its child; the
// screen's own work completes it. Main thread only.
#pragma once

#include "client/screens/CStandInScreen.h"

class CRankLayer : public CStandInScreen<CRankLayer> {
public:
    // Shows the gold ranking.
    void OpenGoldRank() { m_goldRankOpened = true; }
    bool IsGoldRankOpened() const { return m_goldRankOpened; }

private:
    bool m_goldRankOpened = false;
};
