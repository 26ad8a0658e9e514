// The scheduler's frame and the object life cycle, each beside a plain baseline doing the
// same calls without the engine's bookkeeping.
#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

#include "base/AutoreleasePool.h"
#include "base/Ref.h"
#include "base/Scheduler.h"

namespace {

constexpr int kUpdateTargets = 1000;
constexpr int kTimerTargets = 1000;
constexpr int kTimersPerTarget = 5;
constexpr int kLifeCycles = 10000;

struct BenchObject : ge::Ref {};

// 1,000 per-frame updates over priorities -10..10 (most at 0, as in a real scene) and
// 5,000 timers, all firing every frame.
void BM_SchedulerUpdate(benchmark::State& state) {
    ge::Scheduler scheduler;
    std::vector<int> targets(kUpdateTargets + kTimerTargets);
    long calls = 0;
    for (int i = 0; i < kUpdateTargets; ++i) {
        int priority = (i % 4 == 0) ? (i % 21) - 10 : 0;
        scheduler.schedulePerFrame([&calls](float) { ++calls; }, &targets[static_cast<size_t>(i)], priority, false);
    }
    static const char* keys[kTimersPerTarget] = {"a", "b", "c", "d", "e"};
    for (int i = 0; i < kTimerTargets; ++i) {
        for (int k = 0; k < kTimersPerTarget; ++k) {
            scheduler.schedule([&calls](float) { ++calls; }, &targets[static_cast<size_t>(kUpdateTargets + i)], 0.0f,
                               ge::kRepeatForever, 0.0f, false, keys[k]);
        }
    }
    scheduler.update(1.0f / 60);  // starts the timers
    for (auto _ : state) {
        scheduler.update(1.0f / 60);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(calls);
    state.counters["calls/frame"] = static_cast<double>(kUpdateTargets + kTimerTargets * kTimersPerTarget);
}
BENCHMARK(BM_SchedulerUpdate)->Unit(benchmark::kMicrosecond);

void BM_SchedulerUpdateBaseline(benchmark::State& state) {
    std::vector<std::function<void(float)>> callbacks;
    long calls = 0;
    for (int i = 0; i < kUpdateTargets + kTimerTargets * kTimersPerTarget; ++i) {
        callbacks.emplace_back([&calls](float) { ++calls; });
    }
    for (auto _ : state) {
        for (auto& fn : callbacks) fn(1.0f / 60);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(calls);
}
BENCHMARK(BM_SchedulerUpdateBaseline)->Unit(benchmark::kMicrosecond);

// 10,000 times: create, autorelease, clear the pool (the object dies in the clear).
void BM_CreateAutoreleaseClear(benchmark::State& state) {
    ge::AutoreleasePool* pool = ge::PoolManager::getInstance()->getCurrentPool();
    for (auto _ : state) {
        for (int i = 0; i < kLifeCycles; ++i) {
            (new BenchObject())->autorelease();
            pool->clear();
        }
    }
    state.SetItemsProcessed(state.iterations() * kLifeCycles);
}
BENCHMARK(BM_CreateAutoreleaseClear)->Unit(benchmark::kMicrosecond);

void BM_CreateAutoreleaseClearBaseline(benchmark::State& state) {
    for (auto _ : state) {
        for (int i = 0; i < kLifeCycles; ++i) {
            auto* object = new BenchObject();
            benchmark::DoNotOptimize(object);
            delete object;
        }
    }
    state.SetItemsProcessed(state.iterations() * kLifeCycles);
}
BENCHMARK(BM_CreateAutoreleaseClearBaseline)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
