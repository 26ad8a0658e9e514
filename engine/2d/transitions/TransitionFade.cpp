// ge::TransitionFade and ge::TransitionCrossFade. Main thread only.
#include "2d/transitions/TransitionFade.h"

#include <GLES2/gl2.h>

#include <new>

#include "2d/actions/ActionFade.h"
#include "2d/actions/ActionInstant.h"
#include "2d/actions/ActionInterval.h"
#include "2d/node/LayerColor.h"
#include "2d/effects/RenderTexture.h"
#include "2d/sprites/Sprite.h"
#include "base/Create.h"

namespace ge {

namespace {
// Above everything the transition's own draw puts down.
constexpr int32_t kFadeLayerZ = 2;
} // namespace

// [SECTION] TransitionFade

TransitionFade* TransitionFade::create(float duration, Scene* scene) {
    return create(duration, scene, Color3B(0, 0, 0));
}

TransitionFade* TransitionFade::create(float duration, Scene* scene, const Color3B& fadeColor) {
    return createAutoreleased(new (std::nothrow) TransitionFade(), [&](TransitionFade* transition) {
        if (!transition->initWithDuration(duration, scene)) return false;
        transition->color = Color4B(fadeColor.r, fadeColor.g, fadeColor.b, 0);
        return true;
    });
}

void TransitionFade::onEnter() {
    TransitionScene::onEnter();
    LayerColor* layer = LayerColor::create(color);
    inScene->setVisible(false);
    if (!layer) {
        finish();
        return;
    }
    addChild(layer, kFadeLayerZ, kSceneFade);
    Node* fade = getChildByTag(kSceneFade);
    const float half = duration / 2;
    fade->runAction(Sequence::create(FadeIn::create(half), makeCall(&TransitionScene::hideOutShowIn),
                                     FadeOut::create(half), makeCall(&TransitionScene::finish), nullptr));
}

void TransitionFade::onExit() {
    TransitionScene::onExit();
    // With cleanup: a fade left before its end still runs its sequence on the layer, which would
    // keep the layer and the action manager holding each other.
    removeChildByTag(kSceneFade, true);
}

// [SECTION] TransitionCrossFade

TransitionCrossFade* TransitionCrossFade::create(float duration, Scene* scene) {
    return createWith(new (std::nothrow) TransitionCrossFade(), duration, scene);
}

void TransitionCrossFade::onEnter() {
    TransitionScene::onEnter();
    LayerColor* layer = LayerColor::create(Color4B(0, 0, 0, 0));
    // Without either snapshot there is no effect to show: a plain change of scene.
    RenderTexture* in = layer ? createWindowTexture() : nullptr;
    if (!in) {
        finish();
        return;
    }
    // The incoming scene has had its onEnter before it is captured.
    in->begin();
    inScene->visit();
    in->end();
    RenderTexture* out = createWindowTexture();
    if (!out) {
        finish();
        return;
    }
    out->begin();
    outScene->visit();
    out->end();

    // The incoming picture is added in full; the outgoing one fades out over it.
    in->getSprite()->setBlendFunc(BlendFunc{GL_ONE, GL_ONE});
    out->getSprite()->setBlendFunc(BlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA});
    layer->addChild(in);
    layer->addChild(out);
    in->getSprite()->setOpacity(255);
    out->getSprite()->setOpacity(255);
    out->getSprite()->runAction(Sequence::create(FadeTo::create(duration, 0), makeCall(&TransitionScene::hideOutShowIn),
                                                 makeCall(&TransitionScene::finish), nullptr));
    addChild(layer, kFadeLayerZ, kSceneFade);
}

void TransitionCrossFade::onExit() {
    // With cleanup, as the fade's: the outgoing snapshot may still be fading.
    removeChildByTag(kSceneFade, true);
    TransitionScene::onExit();
}

void TransitionCrossFade::draw(Renderer*, const Mat4&, uint32_t) {}

} // namespace ge
