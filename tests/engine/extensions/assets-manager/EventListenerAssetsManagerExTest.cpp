// Hot-update listener: hears only its own manager, refuses to register without a manager or a
// callback, clones for the same manager; the manager's offline failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Director.h"
#include "base/EventCustom.h"
#include "base/EventDispatcher.h"
#include "base/FileUtils.h"
#include "engine/network/NetworkTestSupport.h"
#include "extensions/assets-manager/AssetsManagerEx.h"
#include "extensions/assets-manager/EventAssetsManagerEx.h"
#include "extensions/assets-manager/EventListenerAssetsManagerEx.h"

namespace ge {
namespace extension {
namespace {

using Code = EventAssetsManagerEx::EventCode;
using State = AssetsManagerEx::State;

// The dispatcher and the search paths belong to process-wide singletons, so SetUp saves what a
// test may alter and TearDown puts it back. Tests make managers through makeManager and attach
// recorders through listen, and both leave their objects in the fixture's vectors for TearDown.
class AssetsListenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = test::makeScratchFolder("amlistener");
        dispatcher = Director::getInstance()->getEventDispatcher();
        // The director enables its dispatcher once it has a view; these tests have none.
        wasEnabled = dispatcher->isEnabled();
        dispatcher->setEnabled(true);
        savedSearchPaths = FileUtils::getInstance()->getSearchPaths();
    }
    void TearDown() override {
        // Listeners leave before the managers go, because their lambdas hold raw pointers to a
        // manager and to a vector local to the test body, which is already gone by now.
        for (auto* l : listeners) dispatcher->removeEventListener(l);
        for (auto* m : managers) m->release();
        dispatcher->setEnabled(wasEnabled);
        FileUtils::getInstance()->setSearchPaths(savedSearchPaths);
        test::removeTree(folder);
    }
    // The fixture keeps the reference that new gives and drops it in TearDown, so a test must not
    // release the manager itself.
    AssetsManagerEx* makeManager(const std::string& manifest, const std::string& storage) {
        auto* m = new AssetsManagerEx(manifest, storage);
        managers.push_back(m);
        return m;
    }
    // Records the codes the manager's listener hears.
    void listen(AssetsManagerEx* m, std::vector<Code>* codes) {
        // The codes vector is captured by pointer, so it must outlive any event sent while the
        // listener is registered.
        auto* l = EventListenerAssetsManagerEx::create(m, [codes, m](EventAssetsManagerEx* e) {
            EXPECT_EQ(e->getAssetsManagerEx(), m);
            codes->push_back(e->getEventCode());
        });
        // A failed ASSERT returns from this helper alone; the calling test carries on.
        ASSERT_NE(l, nullptr);
        dispatcher->addEventListenerWithFixedPriority(l, 1);
        listeners.push_back(l);
    }
    std::string write(const std::string& name, const std::string& text) {
        test::writeWholeFile(folder + name, text);
        return folder + name;
    }

    std::string folder;
    EventDispatcher* dispatcher = nullptr;
    bool wasEnabled = false;
    std::vector<AssetsManagerEx*> managers;
    std::vector<EventListenerAssetsManagerEx*> listeners;
    std::vector<std::string> savedSearchPaths;
};

// Both managers name the same absent manifest, so the event name alone keeps their listeners
// apart.
TEST_F(AssetsListenerTest, eachListenerHearsOnlyItsOwnManager) {
    AssetsManagerEx* first = makeManager(folder + "none.manifest", folder + "s1");
    AssetsManagerEx* second = makeManager(folder + "none.manifest", folder + "s2");
    EXPECT_NE(first->getEventName(), second->getEventName());
    EXPECT_EQ(first->getEventName().rfind("__ge_assets_manager_", 0), 0u);
    std::vector<Code> heardFirst, heardSecond;
    listen(first, &heardFirst);
    listen(second, &heardSecond);

    // Each of these calls reports the missing manifest once and at once: two codes for the first
    // manager, one for the second, with no frame run in between.
    first->update();
    first->checkUpdate();
    second->downloadFailedAssets();
    EXPECT_EQ(heardFirst, (std::vector<Code>{Code::LOCAL_MANIFEST_MISSING, Code::LOCAL_MANIFEST_MISSING}));
    EXPECT_EQ(heardSecond, (std::vector<Code>{Code::LOCAL_MANIFEST_MISSING}));
    EXPECT_EQ(first->getState(), State::IDLE);

    // A plain custom event under the same name is not a hot-update event.
    EventCustom plain(first->getEventName());
    dispatcher->dispatchEvent(&plain);
    EXPECT_EQ(heardFirst.size(), 2u);
}

TEST_F(AssetsListenerTest, listenerWithoutManagerOrCallbackIsNotRegistered) {
    AssetsManagerEx* m = makeManager(folder + "none.manifest", folder + "s");
    int calls = 0;
    struct Case {
        AssetsManagerEx* manager;
        bool withCallback;
    };
    // Each row takes away one of the two things a listener needs.
    const Case cases[] = {{nullptr, true}, {m, false}};
    for (const auto& c : cases) {
        EventListenerAssetsManagerEx::Callback callback;
        if (c.withCallback) callback = [&calls](EventAssetsManagerEx*) { ++calls; };
        auto* l = EventListenerAssetsManagerEx::create(c.manager, callback);
        ASSERT_NE(l, nullptr);
        EXPECT_FALSE(l->checkAvailable());
        // The listener is left out of the fixture's vector, since the dispatcher has not taken it.
        dispatcher->addEventListenerWithFixedPriority(l, 1);
        EXPECT_FALSE(l->isRegistered());
    }
    // With its manifest absent, update() does send an event; the count stays 0 because no listener
    // was registered to hear it.
    m->update();
    EXPECT_EQ(calls, 0);

    auto* good = EventListenerAssetsManagerEx::create(m, [&calls](EventAssetsManagerEx*) { ++calls; });
    EXPECT_TRUE(good->checkAvailable());
    // The original is never added to the dispatcher, so the single call counted below comes
    // through the copy and shows that it carries the callback.
    auto* copy = good->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getListenerID(), m->getEventName());
    dispatcher->addEventListenerWithFixedPriority(copy, 1);
    listeners.push_back(copy);
    m->update();
    EXPECT_EQ(calls, 1);
}

// The manifest parses but names no remote address. The failure therefore comes from the download
// step and not as LOCAL_MANIFEST_MISSING, and the manager is back at IDLE afterwards.
TEST_F(AssetsListenerTest, localManifestWithoutRemoteUrlsFailsTheManifestDownload) {
    const std::string manifest = write("local.manifest", R"({"version": "1", "assets": {}})");
    AssetsManagerEx* m = makeManager(manifest, folder + "store");
    std::vector<Code> heard;
    listen(m, &heard);
    EXPECT_EQ(m->getStoragePath(), folder + "store/");
    EXPECT_TRUE(test::fileExists(folder + "store"));
    m->update();
    EXPECT_EQ(heard, (std::vector<Code>{Code::MANIFEST_DOWNLOAD_FAILED}));
    EXPECT_EQ(m->getState(), State::IDLE);
}

TEST_F(AssetsListenerTest, unreadableCachedAndTemporaryManifestsAreDeleted) {
    const std::string store = folder + "store/";
    // The folder and its files must exist before the manager does, as the constructor is what
    // reads and deletes them.
    std::filesystem::create_directories(store);
    test::writeWholeFile(store + "project.manifest", "not json");
    test::writeWholeFile(store + "project.manifest.temp", "{\"version\":");
    const std::string manifest = write("local.manifest", R"({"version": "7"})");
    AssetsManagerEx* m = makeManager(manifest, store);
    EXPECT_FALSE(test::fileExists(store + "project.manifest"));
    EXPECT_FALSE(test::fileExists(store + "project.manifest.temp"));
    ASSERT_NE(m->getLocalManifest(), nullptr);
    EXPECT_EQ(m->getLocalManifest()->getVersion(), "7") << "the package's manifest takes over";
}

// Version 1 in storage beats version 9 in the package, so the installed manifest is not dropped
// for having the lower version.
TEST_F(AssetsListenerTest, installedManifestWinsOverThePackagesOne) {
    const std::string store = folder + "store/";
    std::filesystem::create_directories(store);
    test::writeWholeFile(store + "project.manifest", R"({"version": "1"})");
    const std::string manifest = write("local.manifest", R"({"version": "9"})");
    AssetsManagerEx* m = makeManager(manifest, store);
    EXPECT_EQ(m->getLocalManifest()->getVersion(), "1");
    EXPECT_TRUE(test::fileExists(store + "project.manifest"));
}

} // namespace
} // namespace extension
} // namespace ge
