// Options screen against the web-service simulator: the appoptions request, what the reply
// switches, the toasts of every failure, the hot-update dialog and the hand-over to the
// loading screen with the script modules registered first.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "2d/node/Scene.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventTouch.h"
#include "base/ScriptSupport.h"
#include "base/Touch.h"
#include "client/base/CommonHelpers.h"
#include "client/screens/account/CLoadingLayer.h"
#include "client/screens/account/COptionsLayer.h"
#include "client/settings/CAppSettings.h"
#include "client/settings/CProtocolSettings.h"
#include "client/ui/CAssetsManagerLayer.h"
#include "client/ui/CBaseLayer.h"
#include "client/ui/CToastLayer.h"
#include "client/ui/ScreenOverlays.h"
#include "engine/base/DirectorTestSupport.h"
#include "engine/platform/FileTestSupport.h"
#include "extensions/assets-manager/AssetsManagerEx.h"
#include "extensions/assets-manager/EventAssetsManagerEx.h"
#include "engine/network/NetworkTestSupport.h"
#include "network/HttpClient.h"
#include "platform/FileUtilsLinux.h"
#include "scripting/lua/LuaEngine.h"
#include "scripting/lua/ScriptHandlerMgr.h"
#include "support/PeerProcess.h"

namespace {

// The options screen with the hooks of the lobby screens' base recorded.
class ProbeOptionsLayer : public COptionsLayer {
public:
    // init() can fail after construction, when nothing else holds the object, so it is deleted
    // here. On success the first reference goes to the autorelease pool, and the caller must add
    // the layer to a node to keep it.
    static ProbeOptionsLayer* create() {
        auto* layer = new ProbeOptionsLayer();
        if (!layer->init()) {
            delete layer;
            return nullptr;
        }
        layer->autorelease();
        return layer;
    }
    void OnLayerTask(int taskId, float) override { heard.push_back("task:" + std::to_string(taskId)); }
    bool OnLayerTouchBegan(ge::Touch*, ge::Event*) override {
        heard.push_back("began");
        // Returning true claims the touch, so that its end is delivered to this layer too.
        return true;
    }
    void OnLayerTouchEnded(ge::Touch*, ge::Event*) override { heard.push_back("ended"); }
    std::vector<std::string> heard;
};

// Runs the options screen in a real scene. A typical test points the web base URL at the simulator
// or at a port where nothing listens, calls showOptions() and then checks the settings, the toasts
// and the children of the screen. The settings, the base URL and the file utilities are shared by
// the whole process, so SetUp gives them known values and TearDown puts values back for the tests
// that follow.
class COptionsLayerPeerTest : public getest::DirectorTestBase {
protected:
    void SetUp() override {
        DirectorTestBase::SetUp();
        settings = CAppSettings::GetInstance();
        ASSERT_NE(settings, nullptr);
        // Known starting values, chosen so that a change shows: in-app purchase starts on, and the
        // replies below try to switch it off.
        settings->SetIAPEnabled(true);
        settings->SetHotUpdateEnabled(false);
        settings->SetAppUpdateRequired(false);
        settings->SetDebugMode(false);
        settings->SetUpdateDir("update");
        savedShare = settings->GetShareText();
        savedBaseUrl = CProtocolSettings::GetInstance().GetWebBaseUrl();
        files = dynamic_cast<ge::FileUtilsLinux*>(ge::FileUtils::getInstance());
        ASSERT_NE(files, nullptr);
        savedWritable = files->getWritablePath();
        scratch = ge::test::makeScratchFolder("options");
        // Moves the writable path to a scratch folder, so that a test decides by itself whether a
        // local manifest exists there.
        files->setWritablePath(scratch);

        getest::director()->setOpenGLView(getest::FakeGLView::create(960, 640));
        scene = ge::Scene::create();
        // The scene must be the running one before a test starts, since some toasts are looked up
        // on it; two frames are run before that is checked.
        RunWithScene(scene);
        getest::runFrame();
        getest::runFrame();
        ASSERT_EQ(GetRunningScene(), scene);
    }
    void TearDown() override {
        // The HTTP client goes before the director, so that a request still under way is not left
        // to report to a screen that has been destroyed. The script engine follows once the scene
        // is gone, and the simulator is stopped after its clients.
        ge::network::HttpClient::destroyInstance();
        DirectorTestBase::TearDown();
        ge::ScriptEngineManager::getInstance()->removeScriptEngine();
        ge::ScriptHandlerMgr::destroyInstance();
        // Stays null in tests that use an unused port instead of the simulator.
        if (peer) peer->stop();
        settings->SetShareText(savedShare);
        settings->SetIAPEnabled(true);
        settings->SetHotUpdateEnabled(false);
        settings->SetAppUpdateRequired(false);
        CProtocolSettings::GetInstance().SetWebBaseUrl(savedBaseUrl);
        // Ending the director purged the file utilities: restore on the new instance.
        files = dynamic_cast<ge::FileUtilsLinux*>(ge::FileUtils::getInstance());
        files->setWritablePath(savedWritable);
        ge::test::removeTree(scratch);
    }

    // The script is the simulator's JSON, with the answers under "routes". The base URL can only
    // be set after the start, when the port is known, and ends in a slash because paths are
    // appended to it directly. Returns false if the process does not start or the URL is refused.
    bool startService(const std::string& script = "{}") {
        peer = std::make_unique<ge::test::PeerProcess>();
        if (!peer->start("web_service.py", {}, script)) {
            ADD_FAILURE() << peer->error();
            return false;
        }
        return CProtocolSettings::GetInstance().SetWebBaseUrl("http://127.0.0.1:" + std::to_string(peer->port()) + "/");
    }

    // Adds the options screen to the running scene and waits for the reply to be handled.
    COptionsLayer* showOptions() {
        COptionsLayer* layer = COptionsLayer::create();
        if (!layer) return nullptr;
        scene->addChild(layer);
        // The reply leads to one of two things: the hot-update dialog, or directly the loading
        // screen. Either one as a child means the reply has been handled, so callers still have to
        // check which it was.
        const bool handled = ge::test::pumpMainThreadUntil([&] {
            return layer->getChildByTag(kAssetsManagerLayerTag) || loadingChildren(layer) > 0;
        });
        // Not fatal: after a timeout the layer is still returned and the caller's own checks
        // report what is absent.
        EXPECT_TRUE(handled) << "the appoptions reply was never handled";
        return layer;
    }

    // Counts instead of answering yes or no, so that a loading screen opened twice fails the
    // comparisons with 1.
    static int loadingChildren(ge::Node* layer) {
        int count = 0;
        for (ge::Node* child : layer->getChildren()) count += dynamic_cast<CLoadingLayer*>(child) ? 1 : 0;
        return count;
    }
    // The node is a parameter because the toasts sit in different places: connection and update
    // failures on the scene, reply failures on the options screen.
    static std::string toastText(ge::Node* node) {
        auto* toast = dynamic_cast<CToastLayer*>(node->getChildByTag(kToastLayerTag));
        return toast ? toast->GetText() : std::string("<no toast>");
    }
    // Tells whether a Lua expression has a value. With no script engine the answer is false.
    static bool luaHas(const char* expression) {
        ge::LuaEngine* engine = ge::LuaEngine::existingInstance();
        if (!engine) return false;
        // For "cxx_SendData" this runs __probe = (cxx_SendData) ~= nil, so the global read back
        // below is a plain boolean whatever the expression's type.
        const std::string code = std::string("__probe = (") + expression + ") ~= nil";
        engine->luaStack()->runString(code.c_str());
        lua_State* L = engine->luaStack()->luaState();
        lua_getglobal(L, "__probe");
        const bool present = lua_toboolean(L, -1) != 0;
        // lua_getglobal pushed one value; popping it leaves the stack as it was found for the next
        // probe.
        lua_pop(L, 1);
        return present;
    }

    CAppSettings* settings = nullptr;
    std::string savedShare;
    std::string savedBaseUrl;
    ge::FileUtilsLinux* files = nullptr;
    std::string savedWritable;
    std::string scratch;
    ge::Scene* scene = nullptr;
    std::unique_ptr<ge::test::PeerProcess> peer;
};

TEST_F(COptionsLayerPeerTest, postsTheAppOptionsFormAndAppliesTheReply) {
    // With iap 0 and update 1 both settings must change from their values in SetUp, while hv 0
    // keeps the hot-update dialog out, so the loading screen opens directly.
    ASSERT_TRUE(startService(
        R"({"routes": {"appoptions": {"merge": {"iap": 0, "hv": 0, "update": 1, "shareinfo": "分享"}}}})"));
    COptionsLayer* layer = showOptions();
    ASSERT_NE(layer, nullptr);

    // Asks the simulator for the request it recorded, so the form is checked as it arrived and not
    // as the client built it.
    auto recorded = ge::test::parseJson(peer->request(R"({"op": "wait", "path": "appoptions", "timeout": 20})"));
    ASSERT_TRUE(recorded.HasMember("request"));
    EXPECT_STREQ(recorded["request"]["method"].GetString(), "POST");
    EXPECT_STREQ(recorded["request"]["body"].GetString(), "os=ios&website=1&pv=196621");
    EXPECT_TRUE(recorded["request"]["paramsOk"].GetBool());

    EXPECT_FALSE(settings->IsIAPEnabled());
    EXPECT_TRUE(settings->IsAppUpdateRequired());
    EXPECT_FALSE(settings->ShouldCheckHotUpdate());
    EXPECT_EQ(settings->GetShareText(), "分享");  // sent as GB2312, kept as UTF-8
    EXPECT_EQ(loadingChildren(layer), 1);
    EXPECT_EQ(layer->getChildByTag(kAssetsManagerLayerTag), nullptr);
    EXPECT_EQ(scene->getChildByTag(kToastLayerTag), nullptr);
    // The script modules and the game-script API were registered on the way.
    EXPECT_TRUE(luaHas("ge.XMLHttpRequest"));
    EXPECT_TRUE(luaHas("cxx_SendData"));
}

TEST_F(COptionsLayerPeerTest, unreachableServiceToastsAndGoesOnWithTheSettingsAsTheyWere) {
    // Nothing listens on this port, so the connection fails without a simulator.
    ASSERT_TRUE(CProtocolSettings::GetInstance().SetWebBaseUrl(
        "http://127.0.0.1:" + std::to_string(ge::test::unusedLoopbackPort()) + "/"));
    COptionsLayer* layer = showOptions();
    ASSERT_NE(layer, nullptr);
    const std::string toast = toastText(scene);
    EXPECT_EQ(toast, "网络错误,错误码(-1),错误原因(无法连接服务器)");
    // No reply means no change: the value from SetUp is still there and the loading screen opens
    // all the same.
    EXPECT_TRUE(settings->IsIAPEnabled());
    EXPECT_EQ(layer->getChildByTag(kAssetsManagerLayerTag), nullptr);
    EXPECT_EQ(loadingChildren(layer), 1);
}

TEST_F(COptionsLayerPeerTest, replyFailuresToastTheirTextAndKeepTheSettings) {
    // The first and third answers also carry iap 0, so a reply applied in spite of its error would
    // switch in-app purchase off and be noticed. In the third, hv is a string instead of a number,
    // and the whole reply is refused, not just that field.
    const struct {
        const char* name;
        const char* answer;
        const char* toast;
    } cases[] = {
        {"error code", R"({"error": "维护中", "errorcode": 3, "merge": {"iap": 0}})", "维护中"},
        {"not json", R"({"text": "not json"})", "数据解析错误，请稍后重试！"},
        {"wrong kind", R"({"merge": {"hv": "1", "iap": 0}})", "数据解析错误，请稍后重试！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The answer becomes the value of the route, and the two braces added at the end close the
        // route table and the script.
        ASSERT_TRUE(startService(std::string(R"({"routes": {"appoptions": )") + c.answer + "}}"));
        COptionsLayer* layer = showOptions();
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(toastText(layer), c.toast);
        EXPECT_TRUE(settings->IsIAPEnabled());
        EXPECT_EQ(loadingChildren(layer), 1);
        // Every case builds its own screen and simulator, so both are cleared away before the next
        // one.
        layer->removeFromParent();
        peer->stop();
    }
}

TEST_F(COptionsLayerPeerTest, hotUpdateDialogRunsFirstAndItsResultDecidesTheToast) {
    // The client's own tree: a local manifest in the update folder, its server never reached
    // (the events are handed to the dialog before its delayed start).
    ASSERT_TRUE(std::filesystem::create_directories(scratch + "update"));
    const std::string nowhere = "http://127.0.0.1:" + std::to_string(ge::test::unusedLoopbackPort()) + "/";
    // The folder matches the update directory set in SetUp. The file has to exist before the
    // screen is shown: without a local manifest the dialog gives up by itself, as the next test
    // shows.
    ASSERT_TRUE(ge_test::writeFile(scratch + "update/project.manifest",
                                   R"({"packageUrl": ")" + nowhere + R"(", "remoteManifestUrl": ")" + nowhere +
                                       R"(project.manifest", "remoteVersionUrl": ")" + nowhere +
                                       R"(version.manifest", "version": "1.0.0", "assets": {}, "searchPaths": []})"));
    // The numbers are cast to the engine's event codes below. Events 4 and 8 go on without a
    // toast, 1 and 10 with one, and all four must end at the loading screen.
    const struct {
        int event;
        const char* toast;
    } cases[] = {
        {4, "<no toast>"},
        {8, "<no toast>"},
        {1, "下载更新配置文件失败，请稍后重试！"},
        {10, "文件解压失败，请稍后重试！"},
    };
    // One simulator serves all the cases, so it is started once outside the loop.
    ASSERT_TRUE(startService(R"({"routes": {"appoptions": {"merge": {"hv": 1}, "times": 100}}})"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event);
        // These toasts hang on the scene and are not removed with the options screen. A toast left
        // from event 1 could otherwise be read as the one for event 10.
        scene->removeChildByTag(kToastLayerTag);
        COptionsLayer* layer = showOptions();
        ASSERT_NE(layer, nullptr);
        auto* dialog = dynamic_cast<CAssetsManagerLayer*>(layer->getChildByTag(kAssetsManagerLayerTag));
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->GetStorageDir(), "update");
        EXPECT_EQ(dialog->GetRequireLocalManifest(), 0);
        ASSERT_NE(dialog->GetAssetsManager(), nullptr);
        // The loading screen must not open while the dialog is still up.
        EXPECT_EQ(loadingChildren(layer), 0);

        // Built by hand and passed straight to the dialog, so the outcome does not depend on the
        // network. It lives on the stack and is only valid during the call.
        ge::extension::EventAssetsManagerEx event(
            dialog->GetAssetsManager()->getEventName(), dialog->GetAssetsManager(),
            static_cast<ge::extension::EventAssetsManagerEx::EventCode>(c.event));
        dialog->OnUpdateEvent(&event);
        // Checked with no pumping in between: the toast and the loading screen must be there when
        // OnUpdateEvent() returns.
        EXPECT_EQ(toastText(scene), c.toast);
        EXPECT_EQ(loadingChildren(layer), 1);
        layer->removeFromParent();
    }
}

TEST_F(COptionsLayerPeerTest, clientTreeWithoutAnyLocalManifestToastsAndGoesOn) {
    ASSERT_TRUE(startService(R"({"routes": {"appoptions": {"merge": {"hv": 1}}}})"));
    COptionsLayer* layer = showOptions();
    ASSERT_NE(layer, nullptr);
    // showOptions() may return as soon as the dialog appears, before it has found that the scratch
    // folder holds no manifest, so the loading screen needs a second wait.
    ASSERT_TRUE(ge::test::pumpMainThreadUntil([&] { return loadingChildren(layer) == 1; }));
    EXPECT_EQ(toastText(scene), "更新失败，本地更新配置文件不存在，请重新下载安装或联系官方客服！");
}

TEST_F(COptionsLayerPeerTest, debugModeWithSkipLeavesTheHotUpdateOut) {
    ASSERT_TRUE(startService(R"({"routes": {"appoptions": {"merge": {"hv": 1}}}})"));
    // The reply asks for a hot update, so only the debug settings can keep the dialog away.
    settings->SetDebugMode(true);
    settings->SetDebugSkipUpdate(true);
    COptionsLayer* layer = showOptions();
    // Switched off before the assertions, since a failed ASSERT leaves the test at once and
    // TearDown does not reset this flag.
    settings->SetDebugMode(false);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getChildByTag(kAssetsManagerLayerTag), nullptr);
    EXPECT_EQ(loadingChildren(layer), 1);
}

TEST_F(COptionsLayerPeerTest, createSceneHoldsOneOptionsScreen) {
    ASSERT_TRUE(CProtocolSettings::GetInstance().SetWebBaseUrl(
        "http://127.0.0.1:" + std::to_string(ge::test::unusedLoopbackPort()) + "/"));
    ge::Scene* made = COptionsLayer::CreateScene();
    ASSERT_NE(made, nullptr);
    COptionsLayer* layer = nullptr;
    int layers = 0;
    for (ge::Node* child : made->getChildren()) {
        if (auto* options = dynamic_cast<COptionsLayer*>(child)) {
            layer = options;
            ++layers;
        }
    }
    ASSERT_EQ(layers, 1);
    // Read before a frame is pumped, so the form must be ready as soon as the scene has been
    // created.
    EXPECT_EQ(layer->GetRequest().GetQueryString(), "os=ios&website=1&pv=196621");
    // Let the refused request finish while the layer is still held.
    made->retain();
    // This scene is never run, so nothing but the reference taken above keeps it and its layer
    // alive while frames are pumped. The release afterwards gives that reference back.
    ge::test::pumpMainThreadUntil([&] { return loadingChildren(layer) == 1; });
    made->release();
}

TEST_F(COptionsLayerPeerTest, isALobbyScreenWhoseTasksAndTouchesReachTheBaseHooks) {
    ASSERT_TRUE(CProtocolSettings::GetInstance().SetWebBaseUrl(
        "http://127.0.0.1:" + std::to_string(ge::test::unusedLoopbackPort()) + "/"));
    ProbeOptionsLayer* layer = ProbeOptionsLayer::create();
    ASSERT_NE(layer, nullptr);
    // Scheduling through the base pointer shows that the screen is a CBaseLayer and that the task
    // reaches the override in the probe.
    CBaseLayer* base = layer;
    scene->addChild(base);
    base->ScheduleLayerTask(5, "probe", 0, 0, 0);
    // Waits for both: the task for the check that follows, and the loading screen because the
    // touches below must get through with it on top.
    ASSERT_TRUE(ge::test::pumpMainThreadUntil([&] {
        return loadingChildren(layer) > 0 && !layer->heard.empty();
    }));
    EXPECT_EQ(layer->heard, std::vector<std::string>{"task:5"});
    layer->heard.clear();

    // A touch on the screen (under the loading screen it added) reaches its own listener.
    auto* touch = new ge::Touch();
    touch->setTouchInfo(0, 100, 100);
    // The same touch object is sent for both phases, as with a real finger, so that its end can be
    // matched to the layer that claimed its beginning.
    for (auto code : {ge::EventTouch::EventCode::kBegan, ge::EventTouch::EventCode::kEnded}) {
        ge::EventTouch event;
        event.setEventCode(code);
        event.setTouches({touch});
        getest::director()->getEventDispatcher()->dispatchEvent(&event);
    }
    // Gives back the reference that came with new.
    touch->release();
    // The outer parentheses keep the macro from taking the comma between the two strings as an
    // argument separator.
    EXPECT_EQ(layer->heard, (std::vector<std::string>{"began", "ended"}));
}

} // namespace
