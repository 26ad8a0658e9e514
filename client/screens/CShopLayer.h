// CShopLayer: the shop. A least form so far (CStandInScreen): the plaza opens it as its child; the
// screen's own work completes it. Main thread only.
#pragma once

#include "client/screens/CStandInScreen.h"

class CShopLayer : public CStandInScreen<CShopLayer> {
public:
    enum Tab : int { kTabNone = 0, kTabGold = 1, kTabMember = 2 };
    // Shows the coin price list or the membership price list.
    void OpenGoldTab() { m_openTab = kTabGold; }
    void OpenMemberTab() { m_openTab = kTabMember; }
    Tab GetOpenTab() const { return m_openTab; }

private:
    Tab m_openTab = kTabNone;
};
