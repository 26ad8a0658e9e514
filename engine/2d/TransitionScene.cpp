// ge::TransitionScene. Main thread only.
#include "2d/TransitionScene.h"

#include <new>

namespace ge {

// Creates an autoreleased transition scene through the inherited init, or returns null when
// allocation or init fails.
TransitionScene* TransitionScene::create() {
    TransitionScene* scene = new (std::nothrow) TransitionScene();
    if (scene && scene->init()) {
        scene->autorelease();
        return scene;
    }
    delete scene;
    return nullptr;
}

} // namespace ge
