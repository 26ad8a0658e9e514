// The 3D animation action and the per-sprite tables that drive its cross-fades. Main thread only.
#include "3d/Animate3D.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "3d/Skeleton3D.h"
#include "3d/Sprite3D.h"

namespace ge {

namespace {
using SpriteActions = std::unordered_map<const Sprite3D*, Animate3D*>;

// Plain pointers: an action erases its entries when it stops or dies. Never destroyed, so an
// action released during exit still finds them.
SpriteActions& fadeInTable() {
    static auto* table = new SpriteActions();
    return *table;
}
SpriteActions& fadeOutTable() {
    static auto* table = new SpriteActions();
    return *table;
}
SpriteActions& runningTable() {
    static auto* table = new SpriteActions();
    return *table;
}

Animate3D* findIn(const SpriteActions& table, const Sprite3D* sprite) {
    // find is used instead of the index operator, which would add a null entry for an unknown
    // sprite.
    auto it = table.find(sprite);
    return it == table.end() ? nullptr : it->second;
}

// Only the action's own entry goes: another action may hold the sprite's place by now.
void eraseIfNamed(SpriteActions& table, const Sprite3D* sprite, const Animate3D* action) {
    auto it = table.find(sprite);
    if (it != table.end() && it->second == action) table.erase(it);
}

void eraseAllNamed(SpriteActions& table, const Animate3D* action) {
    for (auto it = table.begin(); it != table.end();) {
        // erase returns the next entry, because the iterator of the erased one is no longer valid.
        // The scan goes by action and not by sprite, so it also works once the action has
        // forgotten its sprite.
        it = it->second == action ? table.erase(it) : std::next(it);
    }
}
} // namespace

Animate3D* Animate3D::create(Animation3D* animation) {
    if (!animation) return nullptr;
    auto* action = new (std::nothrow) Animate3D();
    if (!action) return nullptr;
    action->initWithAnimation(animation);
    action->autorelease();
    return action;
}

// The slice is kept as fractions of the whole animation. From 1 second for 2 seconds of a 4 second
// animation gives start 0.25 and lengthFraction 0.5.
Animate3D* Animate3D::create(Animation3D* animation, float fromTime, float duration) {
    Animate3D* action = create(animation);
    if (!action) return nullptr;
    const float whole = animation->getDuration();
    // An animation without length has no slices: the action plays it whole.
    if (whole > 0) {
        // Cut at the animation's end: from 3 for 2 seconds of 4 leaves a length of 1. A start past
        // the end gives 0 rather than a negative length.
        const float length = std::max(0.0f, std::min(whole - fromTime, duration));
        action->start = fromTime / whole;
        action->lengthFraction = length / whole;
        action->initWithDuration(length);
    }
    return action;
}

Animate3D* Animate3D::createWithFrames(Animation3D* animation, int startFrame, int endFrame, float frameRate) {
    // Written as a negation so that NaN is refused along with zero and negative rates.
    if (!(frameRate > 0)) return nullptr;
    const float frameTime = 1.0f / frameRate;
    // Frames 30 to 60 at 30 frames a second become a slice from second 1 that lasts 1 second.
    return create(animation, static_cast<float>(startFrame) * frameTime,
                  static_cast<float>(endFrame - startFrame) * frameTime);
}

bool Animate3D::initWithAnimation(Animation3D* value) {
    animation = value;
    return initWithDuration(value->getDuration());
}

Animate3D::~Animate3D() {
    leaveTables();
}

// The sign becomes a direction flag: -2 is stored as speed 2 played in reverse, and getSpeed puts
// the sign back. The action's own clock thus runs forwards, and update mirrors the position.
void Animate3D::setSpeed(float value) {
    speed = std::fabs(value);
    playReverse = value < 0;
}

float Animate3D::getSpeed() const { return playReverse ? -speed : speed; }

void Animate3D::setWeight(float value) { weight = std::fabs(value); }

Animate3D* Animate3D::clone() const {
    Animate3D* copy = create(animation);
    if (!copy) return nullptr;
    copy->speed = speed;
    copy->weight = weight;
    copy->start = start;
    copy->lengthFraction = lengthFraction;
    copy->playReverse = playReverse;
    // create gave the copy the whole animation's duration, so the slice's duration has to be set
    // again. The fade progress and the bone curves are not copied; startWithTarget sets them up
    // for the copy.
    copy->setDuration(duration);
    return copy;
}

Animate3D* Animate3D::reverse() const {
    Animate3D* copy = clone();
    // Flipped rather than set, so the reverse of a reversed action plays forwards; the slice stays
    // the same.
    if (copy) copy->playReverse = !playReverse;
    return copy;
}

// Matches the animation's curves to the skeleton's bones, then decides how the action begins: at
// full weight if nothing runs on the sprite, otherwise fading in while the running action fades
// out.
void Animate3D::startWithTarget(Node* node) {
    sprite = dynamic_cast<Sprite3D*>(node);
    ActionInterval::startWithTarget(node);

    boneCurves.clear();
    if (Skeleton3D* skeleton = sprite ? sprite->getSkeleton() : nullptr) {
        const size_t count = skeleton->getBoneCount();
        for (size_t i = 0; i < count; ++i) {
            Bone3D* bone = skeleton->getBoneByIndex(static_cast<unsigned int>(i));
            // Looked up by name once here, so update need not search on every frame. Bones without
            // curves are left out.
            if (Animation3D::BoneCurves* curves = animation->getBoneCurves(bone->getName())) boneCurves[bone] = curves;
        }
    }

    // Anything but a 3D sprite drives no bone, so it has nothing to cross-fade with.
    if (!sprite) {
        state = State::Running;
        weight = 1;
        return;
    }
    Animate3D* running = findIn(runningTable(), sprite);
    // The action already holds the sprite's running place, so it must not start fading against
    // itself.
    if (running == this) return;
    if (running) {
        running->state = State::FadeOut;
        running->transitionElapsed = 0;
        running->weight = 1;
        // Zero makes the next update only record its time. Otherwise an action already at 0.6
        // could not tell the part played before the fade from the fade itself.
        running->lastTime = 0;
        // The old action also keeps its place in the running table until the new one has faded in
        // and takes it over.
        fadeOutTable()[sprite] = running;

        state = State::FadeIn;
        transitionElapsed = 0;
        weight = 0;
        lastTime = 0;
        fadeInTable()[sprite] = this;
        return;
    }
    state = State::Running;
    weight = 1;
    runningTable()[sprite] = this;
}

void Animate3D::stop() {
    // The tables hold plain pointers, so the action has to be out of them before it lets go of its
    // sprite.
    leaveTables();
    sprite = nullptr;
    ActionInterval::stop();
}

// All three are searched because an action can be in two at once: one that fades out is still
// listed as running.
void Animate3D::leaveTables() {
    eraseAllNamed(fadeInTable(), this);
    eraseAllNamed(fadeOutTable(), this);
    eraseAllNamed(runningTable(), this);
}

// Only the time step is scaled; the duration stays that of the slice. The fade is counted in the
// same scaled time, so at speed 2 it takes half as long on the clock.
void Animate3D::step(float dt) { ActionInterval::step(dt * speed); }

// Moves the cross-fade on first, then samples the curves with the new weight.
void Animate3D::update(float t) {
    if (!target) return;

    if (state == State::FadeOut && lastTime > 0) {
        // Turns the step in progress into seconds: from 0.50 to 0.55 of a 2 second action adds
        // 0.1.
        transitionElapsed += (t - lastTime) * duration;
        weight = 1 - transitionElapsed / kTransitionTime;
        if (weight <= 0) {
            transitionElapsed = kTransitionTime;
            weight = 0;
            // The state stays FadeOut with weight 0, so later updates drive no bone. The entry
            // goes only if it still names this action, as a later one may have replaced it.
            eraseIfNamed(fadeOutTable(), sprite, this);
        }
    } else if (state == State::FadeIn && lastTime > 0) {
        transitionElapsed += (t - lastTime) * duration;
        weight = transitionElapsed / kTransitionTime;
        if (weight >= 1) {
            transitionElapsed = kTransitionTime;
            weight = 1;
            state = State::Running;
            eraseIfNamed(fadeInTable(), sprite, this);
            // Replaces the action that was fading out as the sprite's running one, so the next
            // action to start will fade against this one.
            if (sprite) runningTable()[sprite] = this;
        }
    }
    // Recorded before the return below: an action fading in starts at weight 0, and without this
    // its lastTime would stay 0 and the fade would never begin.
    lastTime = t;

    if (weight <= 0) return;
    const float progress = playReverse ? 1 - t : t;
    // Maps progress onto the slice: with start 0.25 and lengthFraction 0.5, halfway is 0.5 of the
    // animation. In reverse, t 0 gives 0.75 and t 1 gives 0.25.
    const float time = start + progress * lengthFraction;
    for (const auto& [bone, curves] : boneCurves) {
        float values[4];
        Vec3 translation;
        Quaternion rotation;
        Vec3 scale;
        if (curves->translationCurve) {
            curves->translationCurve->sample(time, values, AnimationCurveBase::SampleMode::LINEAR);
            translation.set(values[0], values[1], values[2]);
        }
        if (curves->rotationCurve) {
            // Rotations are quaternions with four values and need spherical interpolation;
            // translation and scale are blended linearly in three.
            curves->rotationCurve->sample(time, values, AnimationCurveBase::SampleMode::QUAT_SLERP);
            rotation.set(values[0], values[1], values[2], values[3]);
        }
        if (curves->scaleCurve) {
            curves->scaleCurve->sample(time, values, AnimationCurveBase::SampleMode::LINEAR);
            scale.set(values[0], values[1], values[2]);
        }
        // A null stands for a part without a curve, so default values are not passed off as
        // animation. During a cross-fade both actions store a state for the same bone, each under
        // its own pointer and weight.
        bone->storeAnimationState(curves->translationCurve ? &translation : nullptr,
                                  curves->rotationCurve ? &rotation : nullptr,
                                  curves->scaleCurve ? &scale : nullptr, this, weight);
    }
}

Animate3D* Animate3D::findFadingIn(const Sprite3D* sprite) { return findIn(fadeInTable(), sprite); }
Animate3D* Animate3D::findFadingOut(const Sprite3D* sprite) { return findIn(fadeOutTable(), sprite); }
Animate3D* Animate3D::findRunning(const Sprite3D* sprite) { return findIn(runningTable(), sprite); }

} // namespace ge
