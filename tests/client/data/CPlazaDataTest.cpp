// Plaza data: users, tables, ranking, phrases, room configuration, lists, and the purchase
// calls against a fake purchase plugin.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "2d/node/Scene.h"
#include "client/base/CommonHelpers.h"
#include "client/data/CPlazaData.h"
#include "client/data/CServerListData.h"
#include "client/data/IPlazaNotices.h"
#include "client/settings/CAppSettings.h"
#include "client/support/FakeIAPPlugin.h"
#include "client/ui/CToastLayer.h"
#include "client/ui/ScreenOverlays.h"
#include "engine/base/DirectorTestSupport.h"
#include "platform/host/ClassRegistry.h"
#include "platform/host/Object.h"
#include "plugin/PluginManager.h"
#include "plugin/ProtocolIAP.h"
#include "plugin/platform/BuiltinPlugins.h"
#include "plugin/platform/IAPWrapper.h"
#include "plugin/platform/PluginInterfaces.h"

namespace {

// Makes a heap user whose other fields start zeroed. An accepted InsertUser takes the object over;
// when it is refused, the caller still has to delete it.
tagRoomUser* newUser(uint32_t id, int64_t score, uint32_t gameID = 0) {
    auto* u = new tagRoomUser(tagRoomUser::Zeroed());
    u->userID = id;
    u->score = score;
    u->gameID = gameID;
    return u;
}

TEST(CPlazaData, usersAreKeyedByIdAndSecondInsertIsRefused) {
    CPlazaData data;
    tagRoomUser* first = newUser(7, 10);
    EXPECT_TRUE(data.InsertUser(first));
    tagRoomUser* second = newUser(7, 20);
    EXPECT_FALSE(data.InsertUser(second));
    delete second;   // refused: the caller keeps it
    // The refused insert must not have replaced or updated the entry: the pointer is still the
    // first one and the score still 10.
    EXPECT_EQ(data.SearchUserByUserID(7), first);
    EXPECT_EQ(data.SearchUserByUserID(7)->score, 10);
    EXPECT_FALSE(data.InsertUser(nullptr));
    EXPECT_EQ(data.GetUserCount(), 1u);
    EXPECT_TRUE(data.DeleteUser(7));
    // The result tells whether a user was there to delete, so the second call for the same id is
    // false.
    EXPECT_FALSE(data.DeleteUser(7));
    EXPECT_EQ(data.SearchUserByUserID(7), nullptr);
}

TEST(CPlazaData, searchByGameIdAndOwnUser) {
    CPlazaData data;
    // Two users share game id 300, and the one with the higher user id goes in first. The search
    // must therefore follow id order and not insertion order.
    data.InsertUser(newUser(3, 0, 300));
    data.InsertUser(newUser(1, 0, 300));
    data.InsertUser(newUser(2, 0, 200));
    EXPECT_EQ(data.SearchUserByGameID(300)->userID, 1u);   // first in user-id order
    EXPECT_EQ(data.SearchUserByGameID(999), nullptr);
    EXPECT_EQ(data.GetMeUserItem(), nullptr);
    // The own user's record holds only an id here. GetMeUserItem looks that id up among the
    // inserted users, so it finds nothing until the id matches one of them.
    data.GetOwnUser().userID = 2;
    EXPECT_EQ(data.GetMeUserItem()->gameID, 200u);
    EXPECT_TRUE(data.DeleteAllUsers());
    EXPECT_EQ(data.GetUserCount(), 0u);
}

TEST(CPlazaData, scoreRanking) {
    CPlazaData data;
    const int64_t scores[] = {50, -3, 900, 12, 77};
    for (uint32_t i = 0; i < 5; ++i) data.InsertUser(newUser(i + 1, scores[i]));
    struct Case { size_t n; std::vector<int64_t> expected; };
    // The count is an upper limit: 10 over five users gives all five. Zero means no limit and not
    // an empty list.
    const Case cases[] = {{3, {900, 77, 50}}, {10, {900, 77, 50, 12, -3}}, {0, {900, 77, 50, 12, -3}},
                          {5, {900, 77, 50, 12, -3}}, {1, {900}}};
    for (const Case& c : cases) {
        // The list starts with a stale entry, which must be gone afterwards: the call replaces the
        // contents and does not append.
        std::vector<tagScoreRankItem> out{{99, 99}};
        data.GetScoreRanking(out, c.n);
        std::vector<int64_t> got;
        for (auto& r : out) got.push_back(r.score);
        EXPECT_EQ(got, c.expected) << c.n;
    }
    std::vector<tagScoreRankItem> top;
    data.GetScoreRanking(top, 1);
    // Ids are one more than the index into the scores, so 900 at index 2 belongs to user 3.
    EXPECT_EQ(top[0].userID, 3u);
}

TEST(CPlazaData, resetRoomDataKeepsUsersButBlanksTheirTexts) {
    CPlazaData data;
    tagRoomUser* u = newUser(4, 0);
    std::strcpy(u->accounts, "name");
    std::strcpy(u->text9, "t9");
    data.InsertUser(u);
    data.InsertUser(newUser(5, 0));
    CServerListData list;
    tagGameServer s{};
    s.serverID = 12; s.kindID = 3; s.serverType = 4;
    // Fills the name to its last byte with no terminating null. The copy in the server info must
    // still end properly, which leaves 31 characters.
    std::memset(s.serverName, 'r', sizeof(s.serverName));
    list.InsertGameServer(&s);
    // Setting the current server also copies its description into the server info. ResetRoomData
    // clears both, the pointer and the copy.
    data.SetCurrentServer(list.SearchGameServer(12));
    EXPECT_EQ(data.GetServerInfo().serverID, 12);
    EXPECT_EQ(data.GetServerInfo().serverType, 4);
    EXPECT_EQ(std::string(data.GetServerInfo().serverName), std::string(31, 'r'));
    data.ResetRoomData();
    EXPECT_EQ(data.GetUserCount(), 2u);
    EXPECT_STREQ(data.SearchUserByUserID(4)->accounts, "");
    EXPECT_STREQ(data.SearchUserByUserID(4)->text9, "");
    EXPECT_EQ(data.GetCurrentServer(), nullptr);
    EXPECT_EQ(data.GetServerInfo().serverID, 0);
}

TEST(CPlazaData, phrasesAndSoundNames) {
    CPlazaData data;
    const auto& phrases = data.GetQuickChatPhrases();
    ASSERT_EQ(phrases.size(), 10u);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(phrases[i].index, i);
    EXPECT_EQ(phrases[0].phrase, "搞个鬼，人跑哒！");
    EXPECT_EQ(phrases[9].phrase, "终于胡了第一牌！");
    const auto& sounds = data.GetChatSoundNames();
    ASSERT_EQ(sounds.size(), 20u);
    // The first ten names carry a 1 and the next ten a 2, each counting from 0 to 9; the checks
    // take both ends of each half.
    EXPECT_EQ(sounds[0], "ChatSound_1_0.mp3");
    EXPECT_EQ(sounds[9], "ChatSound_1_9.mp3");
    EXPECT_EQ(sounds[10], "ChatSound_2_0.mp3");
    EXPECT_EQ(sounds[19], "ChatSound_2_9.mp3");
    EXPECT_EQ(data.GetPlazaStatus(), 0);
}

TEST(CPlazaData, tablesAndRoomConfiguration) {
    CPlazaData data;
    data.ApplyRoomConfiguration(3, 4, 0xABCD);
    EXPECT_EQ(data.GetTableCount(), 3u);
    EXPECT_EQ(data.GetServerInfo().fixedValue, 7600);
    EXPECT_EQ(data.GetServerInfo().roomValue, 0xABCDu);
    EXPECT_EQ(data.GetServerInfo().tableCount, 3);
    EXPECT_EQ(data.GetServerInfo().chairCount, 4);
    // Table ids start at 0, so 2 is the last of the three tables.
    tagRoomTable* t2 = data.SearchTable(2);
    ASSERT_NE(t2, nullptr);
    EXPECT_EQ(t2->GetTableID(), 2);
    EXPECT_EQ(t2->GetChairCount(), 4);
    // One user sits in a chair that survives the later cut to two chairs (0 and 1), the other in
    // chair 3, which does not.
    t2->SetChairUser(1, 55);
    t2->SetChairUser(3, 66);
    // A second configuration resizes the existing tables, keeping users that still have a chair.
    data.ApplyRoomConfiguration(4, 2, 1);
    EXPECT_EQ(data.GetTableCount(), 4u);
    // The table object is reused and not rebuilt, so pointers to it stay good across a second
    // configuration.
    EXPECT_EQ(data.SearchTable(2), t2);
    EXPECT_EQ(t2->GetChairCount(), 2);
    EXPECT_EQ(t2->GetChairUserID(1), 55u);
    EXPECT_EQ(data.SearchTable(3)->GetChairCount(), 2);
    auto* dup = new tagRoomTable();
    dup->SetTableID(1);
    // A second table with a used id is refused like a second user, and stays with the caller to
    // delete.
    EXPECT_FALSE(data.InsertTable(dup));
    delete dup;
    EXPECT_FALSE(data.InsertTable(nullptr));
    EXPECT_TRUE(data.DeleteAllTables());
    EXPECT_EQ(data.SearchTable(0), nullptr);
}

TEST(CPlazaData, giftAndPropListsBySize) {
    CPlazaData data;
    // Two packed gift records of 22 bytes each; the list length is worked out from the byte count
    // alone.
    std::vector<uint8_t> gifts(44, 0);
    gifts[0] = 3;
    int32_t charm = -10;
    // Skips the first record and writes at byte 16 of the second. Copying bytes avoids a write
    // through a pointer that may not be aligned.
    std::memcpy(gifts.data() + 22 + 16, &charm, 4);
    ASSERT_TRUE(data.ReplaceGiftList(gifts.data(), gifts.size()));
    ASSERT_EQ(data.GetGiftList().size(), 2u);
    // Packed members are read by value: gtest would bind a reference to them.
    EXPECT_EQ(uint32_t{data.GetGiftList()[0].giftID}, 3u);
    EXPECT_EQ(int32_t{data.GetGiftList()[1].charmChange}, -10);
    std::vector<uint8_t> odd(23, 0);
    // 23 bytes are not a whole number of records. The call refuses them before touching the list,
    // so the two earlier gifts remain.
    EXPECT_FALSE(data.ReplaceGiftList(odd.data(), odd.size()));
    EXPECT_EQ(data.GetGiftList().size(), 2u);
    // No data with size zero is valid input and empties the list, unlike a size that does not
    // divide evenly.
    EXPECT_TRUE(data.ReplaceGiftList(nullptr, 0));
    EXPECT_TRUE(data.GetGiftList().empty());
    // Exactly one prop record. One byte less is refused below and leaves the list as it was.
    std::vector<uint8_t> props(126, 0);
    props[0] = 4;
    EXPECT_TRUE(data.ReplacePropList(props.data(), props.size()));
    EXPECT_EQ(uint32_t{data.GetPropList()[0].propID}, 4u);
    EXPECT_FALSE(data.ReplacePropList(props.data(), 125));
    EXPECT_EQ(data.GetPropList().size(), 1u);
}

// [SECTION] Purchase

// A scene the director runs, so that the toasts have a running scene to go to.
ge::Scene* runningScene() {
    getest::director()->setOpenGLView(getest::FakeGLView::create(960, 640));
    ge::Scene* scene = ge::Scene::create();
    RunWithScene(scene);
    getest::runFrame();
    getest::runFrame();
    EXPECT_EQ(GetRunningScene(), scene);
    return scene;
}

// Runs the purchase calls against a fake plugin that writes what it is asked into a log. Tests
// look at three things: the calls in the log, the holds kept by the plaza data, and the toast on
// the running scene. The switch for purchases is on by default here, and tests that need it off
// turn it off themselves.
class CPlazaDataIAPTest : public getest::DirectorTestBase {
protected:
    void SetUp() override {
        DirectorTestBase::SetUp();
        scene = runningScene();
        clienttest::registerFakeIAP(&log);
        CAppSettings::GetInstance()->SetIAPEnabled(true);
        CAppSettings::GetInstance()->SetDebugMode(true);
    }
    void TearDown() override {
        // Both holders are released whether or not the test used them, since releasing one that
        // holds nothing has no effect. This comes before the built-in plugin is restored, while
        // the fake is still in place.
        data.ReleaseIAP(&room);
        data.ReleaseIAP(&shop);
        clienttest::restoreBuiltinIAP();
        CAppSettings::GetInstance()->SetDebugMode(false);
        DirectorTestBase::TearDown();
    }
    std::string toast() const {
        auto* t = dynamic_cast<CToastLayer*>(scene->getChildByTag(kToastLayerTag));
        // The marker tells a missing toast from one with empty text.
        return t ? t->GetText() : std::string("<none>");
    }
    tagPayProductInfo product() const {
        tagPayProductInfo p;
        p.productID = "com.plaza.gold6";
        p.productName = "\xBD\xF0\xB1\xD2";   // GB2312 "金币"
        p.buyerID = "1001";
        p.amount = 6;
        return p;
    }

    ge::Scene* scene = nullptr;
    clienttest::FakeIAPLog log;
    CPlazaData data;
    // Only the addresses serve as holder keys; the values play no part. Two separate members are
    // sure to have different addresses.
    const int shop = 0, room = 0;   // two screens holding the plugin
};

TEST_F(CPlazaDataIAPTest, purchaseOffLeavesNoPluginAndPayShowsUnsupported) {
    CAppSettings::GetInstance()->SetIAPEnabled(false);
    data.InitIAP(&shop, nullptr);
    EXPECT_EQ(data.GetIAPPlugin(), nullptr);
    EXPECT_TRUE(log.calls.empty());
    // True does not mean that a payment started: the call returns it here too, where the player is
    // only told that purchase is unsupported.
    EXPECT_TRUE(data.PayForGoldProduct(product()));
    EXPECT_EQ(toast(), "游戏充值赞不支持ios版本！");
    // Clears the first toast, so the next check can only pass if the member purchase shows its
    // own.
    scene->removeChildByTag(kToastLayerTag);
    EXPECT_TRUE(data.PayForMemberProduct(product()));
    EXPECT_EQ(toast(), "游戏充值赞不支持ios版本！");
    EXPECT_TRUE(log.payments.empty());
}

// The data says what the player is told; the installed notices say it their way, and with none
// installed it is only logged.
TEST_F(CPlazaDataIAPTest, whatThePlayerIsToldGoesThroughTheInstalledNotices) {
    // Collects the notices in place of a toast. It is a local object, so it has to be uninstalled
    // before the test ends.
    struct Heard : IPlazaNotices {
        void ShowNotice(const std::string& text) override { texts.push_back(text); }
        std::vector<std::string> texts;
    } heard;
    CAppSettings::GetInstance()->SetIAPEnabled(false);
    // Install hands back the notices that were there before, and they are put back at the end for
    // the tests that follow.
    IPlazaNotices* installed = IPlazaNotices::Install(&heard);
    EXPECT_TRUE(data.PayForGoldProduct(product()));
    EXPECT_EQ(heard.texts, std::vector<std::string>{"游戏充值赞不支持ios版本！"});
    EXPECT_EQ(toast(), "<none>") << "the data itself shows nothing";
    IPlazaNotices::Install(nullptr);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(data.PayForMemberProduct(product()));
    const std::string logged = testing::internal::GetCapturedStderr();
    EXPECT_NE(logged.find("no notices are installed to tell the player: 游戏充值赞不支持ios版本！"), std::string::npos)
        << logged;
    EXPECT_EQ(toast(), "<none>");
    IPlazaNotices::Install(installed);
}

TEST_F(CPlazaDataIAPTest, purchaseOnSetsUpThePluginAndPays) {
    data.InitIAP(&shop, nullptr);
    ASSERT_NE(data.GetIAPPlugin(), nullptr);
    EXPECT_EQ(data.GetPluginName(), "IOSIAP");
    // Loading only sets the modes. The developer info and the queue observer come with the first
    // payment, as the longer list below shows.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"setDebugMode", "setServerMode"}));
    EXPECT_TRUE(log.debug);
    ASSERT_NE(data.GetIAPPlugin(), nullptr);
    EXPECT_EQ(data.GetIAPPlugin()->getResultListener(), data.GetPayListener());
    // InitIAP gives the listener the scene that is running at that moment, and its toasts go
    // there.
    EXPECT_EQ(data.GetPayListener()->GetOwnerLayer(), scene);

    ASSERT_TRUE(data.PayForGoldProduct(product()));
    EXPECT_EQ(log.calls, (std::vector<std::string>{"setDebugMode", "setServerMode", "configDeveloperInfo",
                                                   "addObserver:0", "payForProduct"}));
    ASSERT_EQ(log.developerInfos.size(), 1u);
    EXPECT_EQ(log.developerInfos[0], (ge::plugin::TIAPDeveloperInfo{{"productId", "com.plaza.gold6"}}));
    ASSERT_EQ(log.payments.size(), 1u);
    // The GB2312 product name reaches the plugin as UTF-8. The amount is not part of what is
    // passed on.
    EXPECT_EQ(log.payments[0], (ge::plugin::TProductInfo{
                                   {"productId", "com.plaza.gold6"}, {"productName", "金币"}, {"appUserID", "1001"}}));
    data.PayForMemberProduct(product());
    EXPECT_EQ(log.payments.size(), 2u);
    EXPECT_EQ(toast(), "<none>");

    data.StopPayQueue();
    data.DoUnDoneTransactions();
    data.FinishTransaction("T9");
    // Only the last three calls are compared, so the calls made by the second payment are not
    // pinned here.
    EXPECT_EQ(std::vector<std::string>(log.calls.end() - 3, log.calls.end()),
              (std::vector<std::string>{"removeObserver", "doUnDoneTransactions", "finish:T9"}));
    data.ReleaseIAP(&shop);
    EXPECT_EQ(data.GetIAPPlugin(), nullptr);
    EXPECT_EQ(data.GetPayListener(), nullptr);
    // Unloading stops observing the queue, then releases the platform object.
    EXPECT_EQ(std::vector<std::string>(log.calls.end() - 2, log.calls.end()),
              (std::vector<std::string>{"removeObserver", "deleted"}));
    const size_t before = log.calls.size();
    data.FinishTransaction("T10");   // no plugin: nothing
    data.RequestProducts("a,b", nullptr);
    // With the plugin released these calls must return quietly; the unchanged call count shows
    // that nothing reached the platform object.
    EXPECT_EQ(log.calls.size(), before);
}

TEST_F(CPlazaDataIAPTest, pluginThatCannotLoadLeavesPurchaseUnavailable) {
    // With its class gone from the registry the plugin cannot be created. InitIAP must then leave
    // neither plugin nor listener behind, and a purchase attempt must not reach a payment.
    // TearDown registers the built-in class again.
    host::ClassRegistry::unregisterClass(CPlazaData::kIAPPluginName);
    data.InitIAP(&shop, nullptr);
    EXPECT_EQ(data.GetIAPPlugin(), nullptr);
    EXPECT_EQ(data.GetPayListener(), nullptr);
    EXPECT_TRUE(data.PayForGoldProduct(product()));
    EXPECT_TRUE(log.payments.empty());
}

TEST_F(CPlazaDataIAPTest, handlersReachTheScreenThatAskedForThem) {
    int payCode = -1;
    std::string payMessage;
    data.InitIAP(&shop, [&](int code, const std::string& message, const ge::plugin::TProductInfo&) {
        payCode = code;
        payMessage = message;
    });
    int productsCode = -1;
    size_t productsCount = 0;
    data.RequestProducts("p1,p2", [&](int code, const ge::plugin::TProductList& list) {
        productsCode = code;
        productsCount = list.size();
    });
    EXPECT_EQ(log.productIds, "p1,p2");
    int unDone = -1;
    data.StartPayQueue([&](int count) { unDone = count; });
    // StartPayQueue adds its observer with 1, where a payment adds it with 0.
    EXPECT_EQ(log.calls.back(), "addObserver:1");

    // The results come up from the platform object through the wrapper.
    ge::plugin::IAPWrapper::onPayResult(log.object, 0, "com.plaza.gold6", "T1", "UkVD", "ok");
    std::vector<host::store::Product> products(2);
    products[0].productIdentifier = "a";
    products[1].productIdentifier = "b";
    // The platform's products become the plugin's list on the way up; the handler must see both
    // entries and the result code unchanged.
    ge::plugin::IAPWrapper::onRequestProduct(log.object, 1, &products);
    ge::plugin::IAPWrapper::onUnDoneTransactions(log.object, 3);
    EXPECT_EQ(payCode, 0);
    EXPECT_EQ(payMessage, "ok");
    EXPECT_EQ(productsCode, 1);
    EXPECT_EQ(productsCount, 2u);
    EXPECT_EQ(unDone, 3);
    // Handlers take the place of the toasts: with all three set, no result shows one.
    EXPECT_EQ(toast(), "<none>");
}

TEST_F(CPlazaDataIAPTest, twoHoldersShareOnePluginAndAReleaseGivesResultsBack) {
    // The room holds the plugin, the shop opens on top; either may go first.
    const struct {
        bool shopGoesFirst;
        const char* heardAfterFirstRelease;
    } cases[] = {{true, "room"}, {false, "shop"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shopGoesFirst ? "shop released first" : "room released first");
        // Both cases use the same plaza data and log. The second sees the loading calls again only
        // because the first ended with the plugin unloaded.
        log.calls.clear();
        std::string heard;
        data.InitIAP(&room, [&](int, const std::string&, const ge::plugin::TProductInfo&) { heard = "room"; });
        data.InitIAP(&shop, [&](int, const std::string&, const ge::plugin::TProductInfo&) { heard = "shop"; });
        EXPECT_EQ(log.calls, (std::vector<std::string>{"setDebugMode", "setServerMode"})) << "loaded once";
        EXPECT_EQ(data.GetIAPHoldCount(), 2u);
        ge::plugin::IAPWrapper::onPayResult(log.object, 0, "p", "T1", "UkVD", "ok");
        EXPECT_EQ(heard, "shop") << "the newest holder hears the results";

        // Releases the newest holder in the first case and the older one in the second. Results
        // must then reach whichever holder remains: after the shop goes, the room hears them
        // again.
        data.ReleaseIAP(c.shopGoesFirst ? &shop : &room);
        data.ReleaseIAP(c.shopGoesFirst ? &shop : &room);   // a second release of the same holder: nothing
        ASSERT_NE(data.GetIAPPlugin(), nullptr);
        EXPECT_EQ(data.GetIAPPlugin()->getResultListener(), data.GetPayListener());
        EXPECT_EQ(log.count("deleted"), 0);
        // Emptied so that a result reaching nobody fails the next check and does not pass on the
        // old value.
        heard.clear();
        ge::plugin::IAPWrapper::onPayResult(log.object, 0, "p", "T2", "UkVD", "ok");
        EXPECT_EQ(heard, c.heardAfterFirstRelease);

        data.ReleaseIAP(c.shopGoesFirst ? &room : &shop);
        EXPECT_EQ(data.GetIAPPlugin(), nullptr);
        EXPECT_EQ(data.GetPayListener(), nullptr);
        EXPECT_EQ(log.count("deleted"), 1) << "the last release unloads";
    }
    // With the switch off nothing is held, so a release cannot drop another screen's hold.
    data.InitIAP(&room, nullptr);
    CAppSettings::GetInstance()->SetIAPEnabled(false);
    // This call takes no hold, so the shop's release below has nothing to give back and the room's
    // hold count stays at 1.
    data.InitIAP(&shop, nullptr);
    CAppSettings::GetInstance()->SetIAPEnabled(true);
    data.ReleaseIAP(&shop);
    EXPECT_NE(data.GetIAPPlugin(), nullptr);
    EXPECT_EQ(data.GetIAPHoldCount(), 1u);
}

// Calls the payment listener directly, without a plugin, to check the texts it shows when no
// screen has set a handler.
class CPayResultCallbackTest : public getest::DirectorTestBase {
protected:
    void SetUp() override {
        DirectorTestBase::SetUp();
        scene = runningScene();
        listener.SetOwnerLayer(scene);
    }
    // Reads the toast and removes it, so each check sees only what the call just before it
    // produced. The opacity and position are checked along with every toast that is found.
    std::string toast() {
        auto* t = dynamic_cast<CToastLayer*>(scene->getChildByTag(kToastLayerTag));
        std::string text = t ? t->GetText() : std::string("<none>");
        if (t) {
            EXPECT_EQ(t->GetBoxOpacity(), 200);
            EXPECT_EQ(t->GetPosition(), 1);
        }
        scene->removeChildByTag(kToastLayerTag);
        return text;
    }
    ge::Scene* scene = nullptr;
    CPayResultCallback listener;
};

TEST_F(CPayResultCallbackTest, toastsWithoutHandlers) {
    // Code 0 is success, and the product name is set into the text. Other codes give the failure
    // text with the platform's message after it.
    listener.onPayResult(0, "", {{"productName", "金币"}});
    EXPECT_EQ(toast(), "恭喜，购买金币成功！");
    listener.onPayResult(2, "已取消", {{"productName", "会员"}});
    EXPECT_EQ(toast(), "购买会员失败！已取消");
    // A null message and a map without a product name must both be accepted; the text then simply
    // leaves them out.
    listener.onPayResult(3, nullptr, {});
    EXPECT_EQ(toast(), "购买失败！");
    listener.onRequestProduct(0, {});
    EXPECT_EQ(toast(), "获取产品信息成功！");
    listener.onRequestProduct(5, {});
    EXPECT_EQ(toast(), "获取产品信息失败，请稍后重试！");
    int zero = 0;
    // No unfinished orders means nothing to tell the player; two of them bring the toast below.
    listener.onUnDoneTransactions(zero);
    EXPECT_EQ(toast(), "<none>");
    int two = 2;
    listener.onUnDoneTransactions(two);
    EXPECT_EQ(toast(), "您有未完成的充值订单，请联系官方客服解决。");
}

TEST_F(CPayResultCallbackTest, noOwnerNoToast) {
    // Without an owner there is no scene to show on, so results that would bring a toast in the
    // test above must pass silently.
    listener.SetOwnerLayer(nullptr);
    listener.onPayResult(0, "", {{"productName", "金币"}});
    listener.onRequestProduct(5, {});
    int two = 2;
    listener.onUnDoneTransactions(two);
    EXPECT_EQ(toast(), "<none>");
}

TEST_F(CPayResultCallbackTest, handlerGetsACopyOfTheProductMap) {
    ge::plugin::TProductInfo seen;
    // Keeps the map beyond the callback, as a screen might. The map passed in is a temporary that
    // is gone once onPayResult returns, so only a copy can be read afterwards.
    listener.SetPayHandler([&](int, const std::string&, const ge::plugin::TProductInfo& info) { seen = info; });
    listener.onPayResult(0, "m", {{"productId", "p"}, {"PRTransID", "t"}, {"PRReceipt", "r"}});
    EXPECT_EQ(seen.at("PRTransID"), "t");
    // All three entries arrive, the transaction id and receipt among them, with none filtered out.
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(toast(), "<none>");
}

} // namespace
