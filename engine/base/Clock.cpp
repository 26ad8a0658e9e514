// The engine's clock and its default, the process's monotonic clock.
#include "Clock.h"

#include <atomic>
#include <chrono>

namespace ge {

namespace {

double monotonicSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::atomic<ClockReader> g_clock{&monotonicSeconds};

} // namespace

void setClock(ClockReader reader) { g_clock.store(reader ? reader : &monotonicSeconds); }

double clockSeconds() { return g_clock.load(std::memory_order_relaxed)(); }

} // namespace ge
