// ge::TransitionFade and ge::TransitionCrossFade. Main thread only.
#include "2d/TransitionFade.h"

#include <new>

#include "2d/ActionFade.h"
#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/LayerColor.h"
#include "base/Create.h"

namespace ge {

namespace {
// Above everything the transition's own draw puts down.
constexpr int32_t kFadeLayerZ = 2;
} // namespace

// --- TransitionFade -----------------------------------------------------------------------

TransitionFade* TransitionFade::create(float duration, Scene* scene) {
    return create(duration, scene, Color3B(0, 0, 0));
}

TransitionFade* TransitionFade::create(float duration, Scene* scene, const Color3B& fadeColor) {
    return createAutoreleased(new (std::nothrow) TransitionFade(), [&](TransitionFade* transition) {
        if (!transition->initWithDuration(duration, scene)) return false;
        // Alpha 0 makes the layer start out transparent, and the fade-in then raises it to cover
        // the scene.
        transition->color = Color4B(fadeColor.r, fadeColor.g, fadeColor.b, 0);
        return true;
    });
}

void TransitionFade::onEnter() {
    TransitionScene::onEnter();
    LayerColor* layer = LayerColor::create(color);
    // The incoming scene stays hidden until the middle of the sequence, when the layer covers the
    // swap.
    inScene->setVisible(false);
    if (!layer) {
        // Without a layer no sequence would run to call finish, so the transition ends at once.
        finish();
        return;
    }
    addChild(layer, kFadeLayerZ, kSceneFade);
    Node* fade = getChildByTag(kSceneFade);
    // Each fade takes half the time: a duration of 1 second gives 0.5 in, the swap, then 0.5 out
    // and finish.
    const float half = duration / 2;
    fade->runAction(Sequence::create(FadeIn::create(half), makeCall(&TransitionScene::hideOutShowIn),
                                     FadeOut::create(half), makeCall(&TransitionScene::finish), nullptr));
}

void TransitionFade::onExit() {
    TransitionScene::onExit();
    // Takes out the layer that onEnter added; false asks for removal without cleanup.
    removeChildByTag(kSceneFade, false);
}

} // namespace ge
