// CRegisterLayer: the registration screen. A least form so far: the screen the login screen opens, added as its child
// and counted, so the login's taps can be checked; the screen's own issue completes it. Main
// thread only.
#pragma once

#include "client/ui/CBaseLayer.h"

class CLoginLayer;

class CRegisterLayer : public CBaseLayer {
public:
    static CRegisterLayer* create();

    // The login screen that receives the fresh account (not retained: it is the parent).
    void SetLoginLayer(CLoginLayer* login) { m_login = login; }
    CLoginLayer* GetLoginLayer() const { return m_login; }

    // Screens of this kind made so far in this process.
    static int GetCreatedCount();

private:
    CLoginLayer* m_login = nullptr;
};
