// Test actions that record what they are asked to do, for the action tests.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "2d/actions/ActionInterval.h"

namespace getest {

// Records "name:start", "name:update(t)" and "name:stop" into a shared log.
class RecordingAction : public ge::ActionInterval {
public:
    // The log is kept as a bare pointer and handed on to clones and reverses, so it must be
    // non-null and outlive them all.
    static RecordingAction* create(const std::string& name, float d, std::vector<std::string>* log,
                                   bool hasReverse = true) {
        auto* a = new RecordingAction();
        a->initWithDuration(d);
        a->name = name;
        a->trace = log;
        a->hasReverse = hasReverse;
        a->autorelease();
        return a;
    }
    RecordingAction* clone() const override { return create(name, duration, trace, hasReverse); }
    RecordingAction* reverse() const override {
        // Each reversal adds a quote mark, so the log tells the runs apart: "a" gives "a'", and
        // reversing that gives "a''", not "a" again.
        return hasReverse ? create(name + "'", duration, trace, hasReverse) : nullptr;
    }
    void startWithTarget(ge::Node* node) override {
        ge::ActionInterval::startWithTarget(node);
        trace->push_back(name + ":start");
    }
    void stop() override {
        // Logged before the base class stops, while start is logged after the base class has
        // started.
        trace->push_back(name + ":stop");
        ge::ActionInterval::stop();
    }
    void update(float t) override {
        char text[64];
        // Longer text is cut to 63 characters; %g writes 0.5 as "0.5" and 1 as "1".
        std::snprintf(text, sizeof text, "%s:update(%g)", name.c_str(), static_cast<double>(t));
        trace->push_back(text);
    }

    std::string name;
    std::vector<std::string>* trace = nullptr;
    bool hasReverse = true;
};

} // namespace getest
