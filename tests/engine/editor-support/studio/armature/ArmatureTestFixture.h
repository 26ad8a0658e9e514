// What the armature loading tests share: the studio GL fixture with the armature singletons
// destroyed after each test, frame stepping, files in sub-folders, small sprite sheets, a
// progress target, and a wait for the loading thread.
#pragma once

#include <sys/stat.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/FileUtils.h"
#include "base/Scheduler.h"
#include "engine/platform/ImageTestSupport.h"
#include "engine/editor-support/studio/StudioTestFixture.h"
#include "studio/armature/ArmatureDataManager.h"
#include "studio/armature/DataReaderHelper.h"

namespace armature_test {

// Receives loading progress; notes the frame and how many armatures were stored by then.
class ProgressProbe : public ge::Ref {
public:
    explicit ProgressProbe(const int* clock) : clock(clock) {}

    void onProgress(float progress) {
        values.push_back(progress);
        frames.push_back(*clock);
        storedArmatures.push_back(studio::ArmatureDataManager::getInstance()->getArmatureDatas().size());
    }

    std::vector<float> values;
    std::vector<int> frames;
    std::vector<size_t> storedArmatures;

private:
    const int* clock;
};

constexpr ge::SEL_SCHEDULE kOnProgress = GE_SCHEDULE_SELECTOR(ProgressProbe::onProgress);

// An armature file with one armature, its animation and one texture, all named name.
inline std::string armatureJson(const std::string& name, const std::string& extra = "") {
    return R"({"armature_data":[{"name":")" + name + R"(","version":0.3,"bone_data":[{"name":"body"}]}],)"
           R"("animation_data":[{"name":")" + name + R"(","mov_data":[{"name":"walk"}]}],)"
           R"("texture_data":[{"name":")" + name + R"("}])" + extra + "}";
}

class ArmatureTest : public StudioTest {
protected:
    void SetUp() override {
        StudioTest::SetUp();
        if (ge::FileUtils* files = ge::FileUtils::getInstance()) savedSearchPaths = files->getSearchPaths();
    }
    void TearDown() override {
        studio::ArmatureDataManager::destroyInstance();
        if (probe) probe->release();
        if (ge::FileUtils* files = ge::FileUtils::getInstance()) {
            files->setSearchPaths(savedSearchPaths);
            files->purgeCachedEntries();
        }
        StudioTest::TearDown();
    }

    studio::ArmatureDataManager* manager() { return studio::ArmatureDataManager::getInstance(); }
    studio::DataReaderHelper* helper() { return studio::DataReaderHelper::getInstance(); }

    // One scheduler tick; the first after the hand-back is scheduled only starts its timer.
    void frame() {
        ++clock;
        ge::Director::getInstance()->getScheduler()->update(1.0f / 60);
        ge::PoolManager::getInstance()->getCurrentPool()->clear();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }

    // True once the loading thread has decoded n files not yet handed back.
    bool waitDecoded(size_t n) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (helper()->getDecodedFileCount() < n) {
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    ProgressProbe* newProbe() {
        if (!probe) probe = new ProgressProbe(&clock);
        return probe;
    }

    // A file below the temporary folder, its folders made first.
    std::string putFile(const std::string& name, const std::string& bytes) {
        for (size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1))
            mkdir((dir / name.substr(0, slash)).c_str(), 0755);
        return put(name, bytes);
    }

    // stem.png (4x2) and stem.plist listing the frames, each 2x2.
    void putSheet(const std::string& stem, const std::vector<std::string>& frameNames) {
        const getest::Bytes png = getest::makeRgbaPng(4, 2, getest::Bytes(4 * 2 * 4, 200));
        putFile(stem + ".png", std::string(png.begin(), png.end()));
        std::string frameDicts;
        for (const std::string& name : frameNames) {
            frameDicts += "<key>" + name + "</key><dict><key>frame</key><string>{{0,0},{2,2}}</string>"
                          "<key>offset</key><string>{0,0}</string><key>rotated</key><false/>"
                          "<key>sourceSize</key><string>{2,2}</string></dict>";
        }
        const size_t slash = stem.find_last_of('/');
        const std::string image = (slash == std::string::npos ? stem : stem.substr(slash + 1)) + ".png";
        putFile(stem + ".plist",
                R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict><key>frames</key><dict>)" +
                    frameDicts +
                    "</dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
                    "<key>textureFileName</key><string>" + image + "</string></dict></dict></plist>");
    }

    int clock = 0;
    ProgressProbe* probe = nullptr;
    std::vector<std::string> savedSearchPaths;
};

} // namespace armature_test
