// bench_lua_registration: what making the script host costs the thread that does it: a new
// script state with the core modules (the launch's) and the application's modules registered on
// top (the frame that leaves the options screen), each the thread's CPU time, the median of the
// rounds; each round a state of its own, as the client makes one.
// Usage: bench_lua_registration [rounds]
#include <lua.hpp>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "../raw_quads/EngineBench.h"
#include "../raw_quads/RawQuads.h"
#include "LuaAppModules.h"
#include "LuaStack.h"

namespace {

double threadMilliseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    rawquads::Surface surface;
    if (!enginebench::openEngine(surface)) return 1;
    std::vector<double> core, application;
    for (int round = 0; round < rounds; ++round) {
        double start = threadMilliseconds();
        ge::LuaStack* stack = ge::LuaStack::create();
        if (!stack) return 1;
        stack->retain();
        core.push_back(threadMilliseconds() - start);
        start = threadMilliseconds();
        ge::registerApplicationModules(stack->luaState());
        application.push_back(threadMilliseconds() - start);
        stack->release();
        ge::PoolManager::getInstance()->getCurrentPool()->clear();
    }
    // The first round is the client's: its code and data are touched for the first time.
    std::printf("%-40s %10s %10s\n", "registration", "first ms", "median ms");
    std::printf("%-40s %10.2f %10.2f\n", "new state with the core modules", core[0], median(core));
    std::printf("%-40s %10.2f %10.2f\n", "the application's modules on top", application[0], median(application));
    enginebench::closeEngine(surface);
    return 0;
}
