// Percentage actions on a progress timer: ge::ProgressTo runs from the timer's current
// percentage to a target, ge::ProgressFromTo between two given values. Neither clamps; the timer
// does. Main thread only.
#pragma once

#include "2d/actions/ActionInterval.h"

namespace ge {

class ProgressTo : public ActionInterval {
public:
    static ProgressTo* create(float duration, float percent);

    ProgressTo* clone() const override;
    // Not supported: null.
    ProgressTo* reverse() const override;
    // Reads the timer's percentage; a target that is no progress timer is left alone.
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    ProgressTo() = default;

    float to = 0.0f;
    float from = 0.0f;
};

class ProgressFromTo : public ActionInterval {
public:
    static ProgressFromTo* create(float duration, float fromPercentage, float toPercentage);

    ProgressFromTo* clone() const override;
    // The same span run backwards.
    ProgressFromTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    ProgressFromTo() = default;

    float to = 0.0f;
    float from = 0.0f;
};

} // namespace ge
