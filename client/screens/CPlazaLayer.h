// CPlazaLayer: the plaza, the screen after the login. A least form so far: the scene the
// login pushes, counted so the login road can be checked. Main thread only.
#pragma once

#include "client/ui/CBaseLayer.h"

namespace ge {
class Scene;
}

class CPlazaLayer : public CBaseLayer {
public:
    static CPlazaLayer* create();
    static ge::Scene* CreateScene();

    // Plaza scenes made so far in this process.
    static int GetCreatedCount();
};
