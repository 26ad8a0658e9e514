// Plugin framework: loading by class name, binding, debug switch, the log routine, dictionary
// conversion and the agent.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "PluginTestSupport.h"
#include "platform/host/ClassRegistry.h"
#include "plugin/AgentManager.h"
#include "plugin/PluginBridge.h"
#include "plugin/ProtocolAds.h"
#include "plugin/ProtocolAnalytics.h"
#include "plugin/ProtocolIAP.h"
#include "plugin/ProtocolShare.h"
#include "plugin/ProtocolSocial.h"
#include "plugin/ProtocolUser.h"
#include "plugin/platform/PluginInterfaces.h"

namespace {

using ge::plugin::PluginBridge::getPlatformData;
using ge::plugin::PluginManager;
using ge::plugin::PluginProtocol;
using plugintest::countOf;

// Global because the registry's factories make the objects, out of the tests' reach. SetUp()
// resets both counters, so each test counts from zero.
int g_frameworkObjectsMade = 0;
int g_frameworkDebugCalls = 0;

// A host object without any plugin interface: it can be created by name, yet there is no protocol
// to match it with.
class PlainPluginObject : public host::Object {
    HOST_DECLARE_CLASS(PlainPluginObject, host::Object)
};

// Implements every interface method but may be registered without some selectors.
class FrameworkSharePlugin : public host::Object, public ge::plugin::InterfaceShare {
    HOST_DECLARE_CLASS(FrameworkSharePlugin, host::Object)
public:
    // Counting constructions lets a test tell a stored plugin from a newly made one.
    FrameworkSharePlugin() { ++g_frameworkObjectsMade; }
    void setDebugMode(bool) override { ++g_frameworkDebugCalls; }
    std::string getSDKVersion() override { return "s"; }
    std::string getPluginVersion() override { return "p"; }
    void configDeveloperInfo(const ge::ValueMap&) override {}
    void share(const ge::ValueMap&) override {}
};

// The empty bodies are enough, since the tests only look at which protocol the interface leads to.
class FrameworkAdsPlugin : public host::Object, public ge::plugin::InterfaceAds {
    HOST_DECLARE_CLASS(FrameworkAdsPlugin, host::Object)
public:
    void setDebugMode(bool) override {}
    std::string getSDKVersion() override { return ""; }
    std::string getPluginVersion() override { return ""; }
    void configDeveloperInfo(const ge::ValueMap&) override {}
    void showAds(const ge::ValueMap&, int) override {}
    void hideAds(const ge::ValueMap&) override {}
    void queryPoints() override {}
    void spendPoints(int) override {}
};

class PluginFrameworkTest : public plugintest::PluginFixture {
protected:
    void SetUp() override {
        PluginFixture::SetUp();
        g_frameworkObjectsMade = 0;
        g_frameworkDebugCalls = 0;
        host::ClassRegistry::registerClass("PlainPluginObject",
                                           [] { return std::make_shared<PlainPluginObject>(); });
        // The third argument lists the selectors that the class is said to answer. It is separate
        // from the C++ methods, which exist either way.
        host::ClassRegistry::registerClass("FrameworkSharePlugin",
                                           [] { return std::make_shared<FrameworkSharePlugin>(); },
                                           {"setDebugMode:", "share:", "configDeveloperInfo:"});
        // The same C++ class under a second name, this time without setDebugMode:, so the two
        // names differ only in what they claim to answer.
        host::ClassRegistry::registerClass("ShareWithoutDebug",
                                           [] { return std::make_shared<FrameworkSharePlugin>(); },
                                           {"share:", "configDeveloperInfo:"});
        host::ClassRegistry::registerClass("FrameworkAdsPlugin",
                                           [] { return std::make_shared<FrameworkAdsPlugin>(); });
    }
    // The registry is shared by the whole process, so the names added in SetUp() are taken out
    // again to keep them from other tests.
    void TearDown() override {
        PluginFixture::TearDown();
        for (const char* name : {"PlainPluginObject", "FrameworkSharePlugin", "ShareWithoutDebug", "FrameworkAdsPlugin"})
            host::ClassRegistry::unregisterClass(name);
    }
};

// The second load returns the stored plugin and makes no second object. The binding is checked
// both ways: from plugin to platform object, and from that object back to the plugin.
TEST_F(PluginFrameworkTest, loadingANameTwiceGivesTheSameObject) {
    PluginManager* manager = PluginManager::getInstance();
    PluginProtocol* first = manager->loadPlugin("FrameworkSharePlugin");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(manager->loadPlugin("FrameworkSharePlugin"), first);
    EXPECT_EQ(g_frameworkObjectsMade, 1);
    EXPECT_EQ(first->getPluginName(), "FrameworkSharePlugin");
    ASSERT_NE(getPlatformData(first), nullptr);
    EXPECT_EQ(getPlatformData(first)->className, "FrameworkSharePlugin");
    EXPECT_EQ(ge::plugin::PluginBridge::getPluginFor(getPlatformData(first)->obj.get()), first);
}

TEST_F(PluginFrameworkTest, reloadingAfterUnloadBindsANewPlatformObject) {
    PluginManager* manager = PluginManager::getInstance();
    PluginProtocol* first = manager->loadPlugin("FrameworkSharePlugin");
    ASSERT_NE(first, nullptr);
    // A weak pointer watches the object without owning it. A shared pointer here would keep it
    // alive, and the check after the unload could not pass.
    std::weak_ptr<host::Object> firstObject = getPlatformData(first)->obj;
    manager->unloadPlugin("FrameworkSharePlugin");
    EXPECT_TRUE(firstObject.expired());  // the unload released the platform object
    // Unloading keeps the name with a null value, so hasEntry() being true does not mean that a
    // plugin is loaded. The pointer in first must not be used from here on.
    EXPECT_TRUE(manager->hasEntry("FrameworkSharePlugin"));
    PluginProtocol* second = manager->loadPlugin("FrameworkSharePlugin");
    ASSERT_NE(second, nullptr);
    // Two constructions in total: the load after the unload made a new object instead of reviving
    // the old one.
    EXPECT_EQ(g_frameworkObjectsMade, 2);
    ASSERT_NE(getPlatformData(second), nullptr);
    EXPECT_EQ(ge::plugin::PluginBridge::getPluginFor(getPlatformData(second)->obj.get()), second);
    manager->unloadPlugin("FrameworkSharePlugin");
    manager->unloadPlugin("FrameworkSharePlugin");  // a null entry: nothing
    manager->unloadPlugin("NeverLoaded");
    manager->unloadPlugin(static_cast<const char*>(nullptr));
}

TEST_F(PluginFrameworkTest, unknownClassLogsOncePerAttemptAndStoresANullEntry) {
    PluginManager* manager = PluginManager::getInstance();
    startCapture();
    EXPECT_EQ(manager->loadPlugin("NoSuchPluginClass"), nullptr);
    EXPECT_TRUE(manager->hasEntry("NoSuchPluginClass"));
    EXPECT_EQ(manager->loadPlugin("NoSuchPluginClass"), nullptr);
    const std::string out = stopCapture();
    // Two failed attempts give two warnings: the stored null entry does not silence the second
    // attempt.
    EXPECT_EQ(countOf(out, "warning: Plugin-x: Class 'NoSuchPluginClass' can not be loaded"), 2) << out;
    EXPECT_NE(out.find("is the plugin class registered in the plugin registry?"), std::string::npos);

    // A class registered later is found on the next attempt (the null entry is retried).
    host::ClassRegistry::registerClass("NoSuchPluginClass", [] { return std::make_shared<FrameworkSharePlugin>(); });
    EXPECT_NE(manager->loadPlugin("NoSuchPluginClass"), nullptr);
    // This name is not in TearDown()'s list, so it is removed here. The check above is an EXPECT,
    // so this line is reached even if that check fails.
    host::ClassRegistry::unregisterClass("NoSuchPluginClass");
}

// Null and empty names are turned away before anything is stored, unlike an unknown class name,
// which leaves a null entry.
TEST_F(PluginFrameworkTest, emptyOrNullNamesGiveNull) {
    PluginManager* manager = PluginManager::getInstance();
    EXPECT_EQ(manager->loadPlugin(static_cast<const char*>(nullptr)), nullptr);
    EXPECT_EQ(manager->loadPlugin(""), nullptr);
    EXPECT_FALSE(manager->hasEntry(""));
}

// The class is registered, so the refusal is about its missing interface and has a message of its
// own, different from the one for an unknown class.
TEST_F(PluginFrameworkTest, classWithoutInterfaceIsRefused) {
    startCapture();
    EXPECT_EQ(PluginManager::getInstance()->loadPlugin("PlainPluginObject"), nullptr);
    const std::string out = stopCapture();
    EXPECT_NE(out.find("warning: Plugin-x: Plugin PlainPluginObject not implements a right protocol\n"), std::string::npos)
        << out;
}

// loadPlugin() returns the common base type, so a caller finds the kind by dynamic_cast and has to
// handle null. Each row expects exactly one matching kind, and the user protocol matches none of
// them.
TEST_F(PluginFrameworkTest, protocolFollowsTheInterfaceAndAnotherKindCastsToNull) {
    struct Case {
        const char* name;
        bool iap, share, ads;
    };
    const Case cases[] = {
        {"IOSIAP", true, false, false},
        {"SocialShareCall", false, true, false},
        {"FrameworkSharePlugin", false, true, false},
        {"FrameworkAdsPlugin", false, false, true},
    };
    for (const Case& c : cases) {
        PluginProtocol* p = PluginManager::getInstance()->loadPlugin(c.name);
        ASSERT_NE(p, nullptr) << c.name;
        EXPECT_EQ(dynamic_cast<ge::plugin::ProtocolIAP*>(p) != nullptr, c.iap) << c.name;
        EXPECT_EQ(dynamic_cast<ge::plugin::ProtocolShare*>(p) != nullptr, c.share) << c.name;
        EXPECT_EQ(dynamic_cast<ge::plugin::ProtocolAds*>(p) != nullptr, c.ads) << c.name;
        EXPECT_EQ(dynamic_cast<ge::plugin::ProtocolUser*>(p), nullptr) << c.name;
    }
}

TEST_F(PluginFrameworkTest, debugSwitchNeedsABoundObjectThatAnswersTheSelector) {
    PluginProtocol* answering = PluginManager::getInstance()->loadPlugin("FrameworkSharePlugin");
    PluginProtocol* silent = PluginManager::getInstance()->loadPlugin("ShareWithoutDebug");
    ASSERT_NE(answering, nullptr);
    ASSERT_NE(silent, nullptr);
    // Made directly and not through the manager, so no platform object is bound to it.
    ge::plugin::ProtocolIAP unbound;
    unbound.setPluginName("Loose");

    startCapture();
    answering->setDebugMode(true);
    silent->setDebugMode(true);
    unbound.setDebugMode(true);
    const std::string out = stopCapture();
    // Both loaded plugins are of the same C++ class, so a count of one shows that the call was
    // held back for the name without the selector.
    EXPECT_EQ(g_frameworkDebugCalls, 1);
    // Comparing the full text also proves that the answering plugin logs nothing and that the two
    // warnings come in call order.
    EXPECT_EQ(out,
              "warning: Plugin-x: Can't find function 'setDebugMode' in class 'ShareWithoutDebug'\n"
              "warning: Plugin-x: Plugin Loose is not initialized\n");
}

// The limit applies to the message alone: of 300 characters 255 remain, with the prefix and the
// line end added on top. The short line after it shows that nothing of the cut text carries over.
TEST_F(PluginFrameworkTest, logLinesCarryThePrefixAndAreCutAt255Characters) {
    const std::string longText(300, 'x');
    startCapture();
    ge::plugin::PluginBridge::log("%s", longText.c_str());
    ge::plugin::PluginBridge::log("short %d", 7);
    const std::string out = stopCapture();
    EXPECT_EQ(out, "Plugin-x: " + std::string(255, 'x') + "\nPlugin-x: short 7\n");
}

// An empty map and a null pointer are kept apart: the first gives an empty dictionary, the second
// gives null, so callers must check the pointer before reading.
TEST_F(PluginFrameworkTest, dictionaryFromMapCopiesEveryPairAsStrings) {
    const std::map<std::string, std::string> twoPairs{{"a", "1"}, {"b", "2"}};
    auto dict = ge::plugin::PluginBridge::dictionaryFromMap(&twoPairs);
    ASSERT_TRUE(dict);
    ASSERT_EQ(dict->size(), 2u);
    EXPECT_EQ(dict->at("a").getType(), ge::Value::Type::STRING);
    EXPECT_EQ(dict->at("a").asString(), "1");
    EXPECT_EQ(dict->at("b").asString(), "2");

    const std::map<std::string, std::string> empty;
    auto none = ge::plugin::PluginBridge::dictionaryFromMap(&empty);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
    EXPECT_EQ(ge::plugin::PluginBridge::dictionaryFromMap(nullptr), nullptr);
}

TEST_F(PluginFrameworkTest, rebindingMovesTheObjectAndUnbindReleasesIt) {
    ge::plugin::ProtocolShare a, b;
    auto object = std::make_shared<FrameworkSharePlugin>();
    std::weak_ptr<host::Object> weak = object;
    ge::plugin::PluginBridge::bindPlatformObject(&a, object, "FrameworkSharePlugin");
    ge::plugin::PluginBridge::bindPlatformObject(&b, object, "FrameworkSharePlugin");
    // An object belongs to one plugin at a time: binding it to b took it away from a.
    EXPECT_EQ(getPlatformData(&a), nullptr);
    EXPECT_EQ(ge::plugin::PluginBridge::getPluginFor(object.get()), &b);
    // Drops the test's own reference, which leaves the binding as the only owner. Without this the
    // object would outlive the unbind and the last weak pointer check would fail.
    object.reset();
    EXPECT_FALSE(weak.expired());
    ge::plugin::PluginBridge::unbindPlatformObject(&b);
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(getPlatformData(&b), nullptr);
}

TEST_F(PluginFrameworkTest, agentLoadsKindsThroughTheManagerAndPurgeUnloadsThem) {
    ge::plugin::AgentManager* agent = ge::plugin::AgentManager::getInstance();
    std::map<std::string, std::string> empty;
    EXPECT_FALSE(agent->init(empty));

    // PluginAds names a purchase plugin on purpose, and Other is a key without a getter in this
    // test. Neither keeps init() from succeeding, so its result does not say that each kind was
    // loaded.
    std::map<std::string, std::string> conf{
        {"PluginIAP", "IOSIAP"}, {"PluginShare", "SocialShareCall"}, {"PluginAds", "IOSIAP"}, {"Other", "X"}};
    EXPECT_TRUE(agent->init(conf));
    ASSERT_NE(agent->getIAPPlugin(), nullptr);
    ASSERT_NE(agent->getSharePlugin(), nullptr);
    EXPECT_EQ(agent->getAdsPlugin(), nullptr);  // a purchase plugin is no ads plugin
    // The agent and the manager share one plugin object, so a purge through the agent also affects
    // what the manager holds.
    EXPECT_EQ(PluginManager::getInstance()->loadPlugin("IOSIAP"), agent->getIAPPlugin());

    agent->purge();
    EXPECT_EQ(agent->getIAPPlugin(), nullptr);
    EXPECT_EQ(agent->getSharePlugin(), nullptr);
    // The manager's entries are null now: a later load makes a fresh plugin, nothing is freed twice.
    EXPECT_TRUE(PluginManager::getInstance()->hasEntry("IOSIAP"));
    EXPECT_NE(PluginManager::getInstance()->loadPlugin("IOSIAP"), nullptr);
    // Both single instances are ended, so the part below starts with new ones and cannot pass on
    // plugins left from above.
    ge::plugin::AgentManager::end();
    PluginManager::end();

    // The second way to configure the agent: the same kind of pairs, read from the info
    // dictionary. The empty class name for PluginUser leaves that kind null without failing the
    // whole setup.
    ge::plugin::AgentManager::setInfoDictionary({{"PluginShare", "SocialShareCall"}, {"PluginUser", ""}});
    EXPECT_TRUE(ge::plugin::AgentManager::getInstance()->initWithConfigureFile());
    EXPECT_NE(ge::plugin::AgentManager::getInstance()->getSharePlugin(), nullptr);
    EXPECT_EQ(ge::plugin::AgentManager::getInstance()->getUserPlugin(), nullptr);
    ge::plugin::AgentManager::end();
    // The dictionary is set through a static call and is not tied to an agent instance, so it is
    // emptied for the tests that follow.
    ge::plugin::AgentManager::setInfoDictionary({});
}

} // namespace
