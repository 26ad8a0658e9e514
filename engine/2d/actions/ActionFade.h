// Interval actions on how a node looks: Blink (visibility), FadeTo/FadeIn/FadeOut (opacity) and
// TintTo/TintBy (colour). Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "2d/actions/ActionInterval.h"
#include "math/Color.h"

namespace ge {

// Each slice of the run is hidden in its first half and shown in its second; stop restores the
// visibility found at start.
class Blink : public ActionInterval {
public:
    // A negative count is kept at 0 (with a log line): hidden for the whole run.
    static Blink* create(float duration, int blinks);

    Blink* clone() const override;
    Blink* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float time) override;

protected:
    Blink() = default;

    int times = 0;
    bool originalState = false;
};

class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    ~FadeTo() override;

    FadeTo* clone() const override;
    FadeTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    friend class FadeIn;
    friend class FadeOut;

    FadeTo() = default;
    // A link that reads null once this action is gone, for fade partners.
    std::shared_ptr<FadeTo*> liveLink();

    uint8_t toOpacity = 0;
    uint8_t fromOpacity = 0;
    std::shared_ptr<FadeTo*> selfLink;
};

// Fades to 255, or back to the opacity its partner started from.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);

    // The partner is not retained: the link clears itself when the partner is destroyed.
    void setReverseAction(FadeTo* action);

    FadeIn* clone() const override;
    FadeTo* reverse() const override;
    void startWithTarget(Node* target) override;

protected:
    FadeIn() = default;

    std::shared_ptr<FadeTo*> reverseAction;
};

// Fades to 0, or back to the opacity its partner started from.
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);

    // The partner is not retained: the link clears itself when the partner is destroyed.
    void setReverseAction(FadeTo* action);

    FadeOut* clone() const override;
    FadeTo* reverse() const override;
    void startWithTarget(Node* target) override;

protected:
    FadeOut() = default;

    std::shared_ptr<FadeTo*> reverseAction;
};

class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, uint8_t red, uint8_t green, uint8_t blue);

    TintTo* clone() const override;
    TintTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    TintTo() = default;

    Color3B to;
    Color3B from;
};

// Channels outside 0..255 wrap modulo 256; they are not clamped.
class TintBy : public ActionInterval {
public:
    static TintBy* create(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue);

    TintBy* clone() const override;
    TintBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    TintBy() = default;

    int16_t deltaR = 0;
    int16_t deltaG = 0;
    int16_t deltaB = 0;
    int16_t fromR = 0;
    int16_t fromG = 0;
    int16_t fromB = 0;
};

} // namespace ge
