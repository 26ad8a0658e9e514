// CUserCenterLayer: the user centre. A least form so far (CStandInScreen): the plaza opens it as its child; the
// screen's own work completes it. Main thread only.
#pragma once

#include "client/screens/CStandInScreen.h"

class CUserCenterLayer : public CStandInScreen<CUserCenterLayer> {
public:
    // Shows the information tab.
    void OpenInfoTab() { m_infoTabOpened = true; }
    bool IsInfoTabOpened() const { return m_infoTabOpened; }

private:
    bool m_infoTabOpened = false;
};
