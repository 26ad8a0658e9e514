// A load whose file makes it allocate more than the memory left: the load is refused with one
// line naming the file and the process goes on, whichever reader was asked. Each case runs in a
// child process whose address space is held to what it uses plus a little.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include "StudioTestFixture.h"
#include "base/FileUtils.h"
#include "base/LoadBudget.h"
#include "extensions/assets-manager/Manifest.h"
#include "studio/GUIReader.h"
#include "studio/SceneReader.h"
#include "studio/StudioLoader.h"

namespace {

// Larger than a heap of a thread's arena (64 MB) can hold, so that no room reserved earlier
// takes it: the copy of it must be mapped afresh.
constexpr size_t kFileBytes = size_t(80) << 20;

size_t mappedBytes() {
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0;
    statm >> pages;
    return pages * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// Holds the address space to what the process maps now plus `extra` bytes, after taking up every
// room of a file's size that earlier tests freed and the heap kept (kept, never given back): what
// fits after that is known whatever the process did before.
bool holdAddressSpace(size_t extra) {
    for (int i = 0; i < 256; ++i) {
        const size_t before = mappedBytes();
        void* room = malloc(kFileBytes);
        if (!room) return false;
        if (mappedBytes() > before) {
            free(room);
            break;
        }
    }
    const rlim_t limit = static_cast<rlim_t>(mappedBytes() + extra);
    const rlimit held{limit, limit};
    return setrlimit(RLIMIT_AS, &held) == 0;
}

class LoadOutOfMemoryTest : public StudioTest {};

TEST_F(LoadOutOfMemoryTest, aLoadPastTheMemoryLeftIsRefusedNamingItsFileAndTheProcessGoesOn) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's runtime maps more address space than any limit here leaves";
#endif
    // Text a reader takes whole: its copy is the allocation that finds no room. Written a piece
    // at a time, so that no freed block of its size is left in this process's heap to reuse.
    const std::string path = dir / "big.json";
    {
        std::ofstream out(path, std::ios::binary);
        const std::string piece(size_t(1) << 20, 'a');
        for (size_t written = 0; written < kFileBytes; written += piece.size()) out << piece;
        ASSERT_TRUE(out.good());
    }
    ge::LoadBudget::setMaxBytes(size_t(4) << 30);
    const struct {
        const char* name;
        std::function<bool()> load;  // true when something was built
        const char* line;
    } cases[] = {
        {"UI file", [&] { return studio::GUIReader::getInstance()->widgetFromJsonFile(path) != nullptr; },
         "cannot load the UI file \"[^\"]*big.json\": out of memory"},
        {"scene file", [&] { return studio::SceneReader::getInstance()->createNodeWithSceneFile(path) != nullptr; },
         "cannot load the scene file \"[^\"]*big.json\": out of memory"},
        {"node file", [&] { return ge::StudioLoader::createNode(path) != nullptr; },
         "cannot load the node file \"[^\"]*big.json\": out of memory"},
        {"manifest", [&] {
             ge::extension::Manifest manifest(path);
             return manifest.isLoaded();
         },
         "cannot load the manifest \"[^\"]*big.json\": out of memory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            {
                if (!holdAddressSpace(kFileBytes + (kFileBytes / 2))) std::_Exit(3);
                const bool built = c.load();
                // The process goes on: a small allocation still works after the refusal.
                std::string after(1000, 'x');
                std::fprintf(stderr, "went on %zu\n", after.size());
                std::_Exit(built ? 1 : 0);
            },
            testing::ExitedWithCode(0), std::string(c.line) + "(.|\n)*went on 1000");
    }
    ge::LoadBudget::setMaxBytes(0);
}

} // namespace
