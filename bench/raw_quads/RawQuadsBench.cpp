// bench_raw_quads: frames per second of the plain GLES2 quad baseline at 1,000, 10,000 and
// 50,000 moving 32 x 32 quads. Usage: bench_raw_quads [seconds per size].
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
    for (int n : {1000, 10000, 50000})
        std::printf("raw quads  N=%6d  %8.1f fps\n", n, rawquads::rawFramesPerSecond(n, seconds));
    surface.close();
    return 0;
}
