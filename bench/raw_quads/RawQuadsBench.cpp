// bench_raw_quads: frames per second of the plain GLES2 quad baseline at 1,000, 10,000 and
// 50,000 moving 32 x 32 quads; fails, naming the size, when a frame covers too little.
// Usage: bench_raw_quads [seconds per size].
#include <cstdio>
#include <cstdlib>

#include "RawQuads.h"

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
    rawquads::Surface surface;
    if (!surface.open()) {
        std::fprintf(stderr, "no off-screen GL surface\n");
        return 1;
    }
    bool covered = true;
    for (int n : {1000, 10000, 50000}) {
        const double fps = rawquads::rawFramesPerSecond(n, seconds);
        const double lit = rawquads::litFraction();
        std::printf("raw quads  N=%6d  %8.1f fps  lit %5.1f %%\n", n, fps, lit * 100);
        std::fflush(stdout);
        covered = rawquads::coverageHolds("raw quads", n, lit) && covered;
    }
    surface.close();
    return covered ? 0 : 1;
}
