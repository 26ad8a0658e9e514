// The 4x4 product and the 4-component transform, run for every visited node each frame.
#include <benchmark/benchmark.h>

#include "math/Mat4.h"
#include "math/MathUtil.h"

namespace {

// Each benchmark builds its operands once outside the timed loop, so an iteration costs just the
// math call or the scalar loops plus the two optimizer barriers.
void BM_Mat4Multiply(benchmark::State& state) {
    ge::Mat4 a(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    ge::Mat4 b;
    ge::Mat4::createRotationZ(0.3f, &b);
    ge::Mat4 dst;
    for (auto _ : state) {
        ge::MathUtil::multiplyMatrix(a.m, b.m, dst.m);
        // Nothing reads dst afterwards, so without this and the clobber the compiler could drop
        // the product as dead work.
        benchmark::DoNotOptimize(dst);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Mat4Multiply);

void BM_TransformVec4(benchmark::State& state) {
    ge::Mat4 m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    float v[4] = {1, 2, 3, 1};
    float out[4];
    for (auto _ : state) {
        ge::MathUtil::transformVec4(m.m, v, out);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TransformVec4);

// Plain scalar loops as the baseline the ratios compare against.
void BM_Mat4MultiplyScalarBaseline(benchmark::State& state) {
    // Keep these operands equal to those in BM_Mat4Multiply, or the ratio compares different work.
    ge::Mat4 a(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    ge::Mat4 b;
    ge::Mat4::createRotationZ(0.3f, &b);
    ge::Mat4 dst;
    for (auto _ : state) {
        for (int c = 0; c < 4; ++c) {
            for (int r = 0; r < 4; ++r) {
                float s = 0;
                // Matrices are column-major here: c=1, r=2 fills dst.m[6] from a.m[2], a.m[6],
                // a.m[10], a.m[14] times b.m[4] to b.m[7].
                for (int k = 0; k < 4; ++k) s += a.m[k * 4 + r] * b.m[c * 4 + k];
                dst.m[c * 4 + r] = s;
            }
        }
        benchmark::DoNotOptimize(dst);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Mat4MultiplyScalarBaseline);

} // namespace

BENCHMARK_MAIN();
