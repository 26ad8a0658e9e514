// Transitions that blend: ge::TransitionFade covers the window with a colour that fades in over
// the first half and out over the second, the scenes swapping behind it; ge::TransitionCrossFade
// fades a snapshot of the outgoing scene out over one of the incoming scene. Main thread only.
#pragma once

#include <cstdint>

#include "2d/transitions/TransitionScene.h"
#include "math/Color.h"

namespace ge {

// The tag of the child that carries the fade: the colour layer, or the layer of the snapshots.
constexpr int32_t kSceneFade = static_cast<int32_t>(0xFADEFADE);

class TransitionFade : public TransitionScene {
public:
    // Through black.
    static TransitionFade* create(float duration, Scene* scene);
    static TransitionFade* create(float duration, Scene* scene, const Color3B& color);

    const Color4B& getFadeColor() const { return color; }

    void onEnter() override;
    void onExit() override;

protected:
    TransitionFade() = default;

    Color4B color{0, 0, 0, 0};
};

class TransitionCrossFade : public TransitionScene {
public:
    static TransitionCrossFade* create(float duration, Scene* scene);

    void onEnter() override;
    void onExit() override;
    // Nothing: only the two still snapshots (a child) show while the effect runs.
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

protected:
    TransitionCrossFade() = default;
};

} // namespace ge
