// ge::TransitionScene: a scene that leads from one scene to the next. The director only tests
// for this kind when it switches scenes; the transitions themselves come with the 2D effects.
// Main thread only.
#pragma once

#include "2d/Scene.h"

namespace ge {

class TransitionScene : public Scene {
public:
    static TransitionScene* create();

protected:
    TransitionScene() = default;
};

} // namespace ge
