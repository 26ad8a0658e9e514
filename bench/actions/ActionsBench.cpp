// The action manager's frame: 1,000 nodes with three endless actions each, beside a plain
// baseline stepping the same actions from a vector without the manager's bookkeeping.
#include <benchmark/benchmark.h>

#include <vector>

#include "2d/actions/ActionInterval.h"
#include "2d/actions/ActionManager.h"
#include "2d/actions/ActionTransform.h"
#include "2d/node/Node.h"
#include "base/AutoreleasePool.h"
#include "base/RefPtr.h"

namespace {

// Times one frame of 3,000 endless actions in two ways: through an action manager that holds them
// for 1,000 nodes, and as direct step calls over a flat vector. Both benchmarks take their actions
// from the same helper, clear the autorelease pool and run one untimed frame first, so the
// difference between their results is what the manager adds.
constexpr int kActionTargets = 1000;
constexpr float kFrame = 1.0f / 60;

// Kinds 0 and 1 have their own cases and every other value gives the backward turn, so callers
// pass 0 to 2 to get three different actions. The caller must see that the result is held before
// the pool is next cleared.
ge::Action* makeEndlessAction(int kind) {
    ge::ActionInterval* inner = nullptr;
    switch (kind) {
    case 0: inner = ge::RotateBy::create(1.0f, 90.0f); break;
    case 1: inner = ge::MoveBy::create(2.0f, ge::Vec2(10.0f, 5.0f)); break;
    default: inner = ge::RotateBy::create(3.0f, -45.0f); break;
    }
    return ge::RepeatForever::create(inner);
}

void BM_ActionManagerUpdate(benchmark::State& state) {
    auto manager = ge::RefPtr<ge::ActionManager>::adopt(new ge::ActionManager());
    std::vector<ge::RefPtr<ge::Node>> nodes;
    for (int i = 0; i < kActionTargets; ++i) {
        nodes.emplace_back(ge::Node::create());
        for (int k = 0; k < 3; ++k) manager->addAction(makeEndlessAction(k), nodes.back(), false);
    }
    // Drops the references that the create calls left in the pool, so that this work stays out of
    // the timed loop.
    ge::PoolManager::getInstance()->getCurrentPool()->clear();
    manager->update(kFrame);
    for (auto _ : state) {
        manager->update(kFrame);
        benchmark::ClobberMemory();
    }
    state.counters["actions/frame"] = kActionTargets * 3.0;
}
BENCHMARK(BM_ActionManagerUpdate)->Unit(benchmark::kMicrosecond);

void BM_ActionManagerUpdateBaseline(benchmark::State& state) {
    std::vector<ge::RefPtr<ge::Node>> nodes;
    std::vector<ge::RefPtr<ge::Action>> actions;
    for (int i = 0; i < kActionTargets; ++i) {
        nodes.emplace_back(ge::Node::create());
        for (int k = 0; k < 3; ++k) {
            actions.emplace_back(makeEndlessAction(k));
            // No manager does this here, and an action needs its target before the first step.
            actions.back()->startWithTarget(nodes.back());
        }
    }
    ge::PoolManager::getInstance()->getCurrentPool()->clear();
    for (const auto& action : actions) action->step(kFrame);
    for (auto _ : state) {
        for (const auto& action : actions) action->step(kFrame);
        benchmark::ClobberMemory();
    }
    actions.clear();  // before their targets
}
BENCHMARK(BM_ActionManagerUpdateBaseline)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
