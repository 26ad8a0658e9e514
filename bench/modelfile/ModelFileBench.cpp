// Reading the skin of a binary model file whose bones hang one under the next, by bone count:
// the name lookups per bone decide how the time grows with the count.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "3d/Bundle3D.h"
#include "3d/ModelDataRecords.h"

namespace {

struct Bytes {
    std::string data;
    Bytes& u8(uint8_t v) { return raw(&v, 1); }
    Bytes& u32(uint32_t v) { return raw(&v, 4); }
    Bytes& str(const std::string& text) {
        u32(static_cast<uint32_t>(text.size()));
        return raw(text.data(), text.size());
    }
    Bytes& identity() {
        static const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        return raw(m, sizeof m);
    }
    Bytes& raw(const void* p, size_t n) {
        data.append(static_cast<const char*>(p), n);
        return *this;
    }
};

// A file of one skin section: root "b0" and links b1 under b0 ... bN under bN-1.
std::string writeChainFile(int links) {
    Bytes skin;
    skin.str("skin").identity().u32(0).str("b0").identity().u32(static_cast<uint32_t>(links));
    for (int k = 1; k <= links; ++k) skin.str("b" + std::to_string(k)).str("b" + std::to_string(k - 1)).identity();
    Bytes file;
    file.raw("C3B", 3).u8(0).u8(0).u8(2).u32(1).str("s").u32(36);
    file.u32(static_cast<uint32_t>(file.data.size() + 4)).raw(skin.data.data(), skin.data.size());
    char folder[] = "/tmp/model-bench-XXXXXX";
    const std::string path = std::string(mkdtemp(folder)) + "/chain" + std::to_string(links) + ".c3b";
    FILE* out = std::fopen(path.c_str(), "wb");
    std::fwrite(file.data.data(), 1, file.data.size(), out);
    std::fclose(out);
    return path;
}

void BM_ReadLinkedSkin(benchmark::State& state) {
    const int links = static_cast<int>(state.range(0));
    const std::string path = writeChainFile(links);
    ge::Bundle3D* bundle = ge::Bundle3D::getInstance();
    if (!bundle->loadFile(path)) {
        state.SkipWithError("the file does not load");
        return;
    }
    for (auto _ : state) {
        ge::SkinSourceData skin;
        if (!bundle->readSkin("", &skin)) state.SkipWithError("the skin does not read");
        benchmark::DoNotOptimize(skin.extraBoneNames.data());
    }
    state.counters["bones"] = links + 1;
    std::remove(path.c_str());
    std::remove(path.substr(0, path.rfind('/')).c_str());
}
BENCHMARK(BM_ReadLinkedSkin)->Arg(1000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
