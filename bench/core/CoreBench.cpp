// The scheduler's frame and the object life cycle, each beside a plain baseline doing the
// same calls without the engine's bookkeeping; the formatting of a statistics line and a
// pattern search over children.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "2d/node/Node.h"

#include "base/AutoreleasePool.h"
#include "base/Log.h"
#include "base/Ref.h"
#include "base/Scheduler.h"

namespace {

// Sets engine services beside plain C++ loops of the same size: 6,000 scheduler callbacks against
// a vector of functions, 10,000 autoreleased objects against new and delete, and formatString
// against snprintf. The pattern search over children stands alone, without a baseline. The
// scheduler, callback and node set-up is done before the timed loops, so that only the repeated
// work is measured.
constexpr int kUpdateTargets = 1000;
constexpr int kTimerTargets = 1000;
constexpr int kTimersPerTarget = 5;
constexpr int kLifeCycles = 10000;

// Adds nothing to Ref, so the life cycle benchmarks pay for the base object alone.
struct BenchObject : ge::Ref {};

// 1,000 per-frame updates over priorities -10..10 (most at 0, as in a real scene) and
// 5,000 timers, all firing every frame.
void BM_SchedulerUpdate(benchmark::State& state) {
    ge::Scheduler scheduler;
    // Only the addresses of these elements matter: each is the identity of one scheduler target.
    // The vector gets its full size at once, since growing it later would move the elements and
    // leave the scheduler with stale identities.
    std::vector<int> targets(kUpdateTargets + kTimerTargets);
    long calls = 0;
    for (int i = 0; i < kUpdateTargets; ++i) {
        // Every fourth target gets a spread priority: i = 4 gives -6 and i = 24 gives 3 - 10 = -7,
        // while i = 5 stays at 0.
        int priority = (i % 4 == 0) ? (i % 21) - 10 : 0;
        scheduler.schedulePerFrame([&calls](float) { ++calls; }, &targets[static_cast<size_t>(i)], priority, false);
    }
    // The five timers of one target differ only by key, so the keys must be distinct.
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
    // Worked out from the constants, 1,000 + 1,000 * 5 = 6,000, not from the counted calls.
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
    // Looked up once, so the look-up is not part of the timed cycle.
    ge::AutoreleasePool* pool = ge::PoolManager::getInstance()->getCurrentPool();
    for (auto _ : state) {
        for (int i = 0; i < kLifeCycles; ++i) {
            (new BenchObject())->autorelease();
            // Clearing after each object keeps the pool at one entry, so this measures the full
            // round trip and not a bulk clear.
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
            // Makes the pointer count as used; otherwise the compiler may drop the new and delete
            // pair altogether.
            benchmark::DoNotOptimize(object);
            delete object;
        }
    }
    state.SetItemsProcessed(state.iterations() * kLifeCycles);
}
BENCHMARK(BM_CreateAutoreleaseClearBaseline)->Unit(benchmark::kMicrosecond);

// The statistics labels format a line like this every frame.
void BM_FormatStringStatsLine(benchmark::State& state) {
    float fps = 59.7f;
    for (auto _ : state) {
        std::string line = ge::formatString("%.1f / %.3f", fps, 1.0f / fps);
        benchmark::DoNotOptimize(line);
        // Changes the input each time, so the formatting cannot be reduced to a constant.
        fps += 0.01f;
    }
}
BENCHMARK(BM_FormatStringStatsLine);

void BM_FormatStringStatsLineBaseline(benchmark::State& state) {
    float fps = 59.7f;
    for (auto _ : state) {
        // Ample for a line such as "59.7 / 0.017" with its 12 characters; snprintf would cut a
        // longer one at 63.
        char buffer[64];
        snprintf(buffer, sizeof buffer, "%.1f / %.3f", static_cast<double>(fps), static_cast<double>(1.0f / fps));
        std::string line(buffer);
        benchmark::DoNotOptimize(line);
        fps += 0.01f;
    }
}
BENCHMARK(BM_FormatStringStatsLineBaseline);

// 50 rows of 20 cells; the search names both levels with patterns ("row[0-9]+/cell1[0-9]").
void BM_EnumerateChildrenTwoLevels(benchmark::State& state) {
    ge::Node* root = ge::Node::create();
    root->retain();
    for (int r = 0; r < 50; ++r) {
        ge::Node* row = ge::Node::create();
        row->setName("row" + std::to_string(r));
        root->addChild(row);
        for (int c = 0; c < 20; ++c) {
            ge::Node* cell = ge::Node::create();
            cell->setName("cell" + std::to_string(c));
            row->addChild(cell);
        }
    }
    long found = 0;
    for (auto _ : state) {
        // The second pattern needs a digit after cell1, so it picks cell10 to cell19: 10 in each
        // of 50 rows, 500 per search. Returning false lets the search go on to the next match.
        root->enumerateChildren("row[0-9]+/cell1[0-9]", [&found](ge::Node*) {
            ++found;
            return false;
        });
    }
    benchmark::DoNotOptimize(found);
    // The pool still holds the creation references of all 1,051 nodes, so the tree goes away in
    // the clear that follows and not here.
    root->release();
    ge::PoolManager::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_EnumerateChildrenTwoLevels)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
