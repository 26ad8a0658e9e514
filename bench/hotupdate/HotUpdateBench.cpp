// Marking every asset of a hot-update manifest as downloaded, by the number of assets: an update
// of many unchanged files marks each once, so the time must grow with the count, not its square.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <string>

#include "extensions/assets-manager/Manifest.h"

namespace {

std::string writeManifest(int assets) {
    std::string text = "{\"version\": \"1\", \"assets\": {";
    for (int i = 0; i < assets; ++i) {
        if (i) text += ", ";
        text += "\"src/f" + std::to_string(i) + ".lua\": {\"md5\": \"0123456789abcdef0123456789abcdef\"}";
    }
    text += "}}";
    char folder[] = "/tmp/hotupdate-bench-XXXXXX";
    const std::string path = std::string(mkdtemp(folder)) + "/project.manifest";
    FILE* out = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), out);
    std::fclose(out);
    return path;
}

void BM_MarkEveryAsset(benchmark::State& state) {
    const int assets = static_cast<int>(state.range(0));
    const std::string path = writeManifest(assets);
    auto* manifest = new ge::extension::Manifest(path);
    if (!manifest->isLoaded()) {
        state.SkipWithError("the manifest does not load");
        return;
    }
    for (auto _ : state) {
        for (const auto& entry : manifest->getAssets())
            manifest->setAssetDownloadState(entry.first, ge::extension::Manifest::DownloadState::DOWNLOADED);
    }
    state.SetComplexityN(assets);
    manifest->release();
    std::remove(path.c_str());
}
BENCHMARK(BM_MarkEveryAsset)->RangeMultiplier(4)->Range(1000, 64000)->Complexity()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
