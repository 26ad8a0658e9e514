// Reply records: every record's key list and types, the getters of single and list replies,
// and the replies that must fail although no getter reads the offending key.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/web/ReplyRecords.h"

namespace {

// Checks the reply records from two sides. A table test builds each listed record through its
// tagParser base and compares key names, key types and their order with expected lists. The other
// tests hand JSON text to Parse, then read the result through the getters of the concrete reply
// and its items. Shared key lists and small text builders keep the expectations in one place,
// while every test makes its own records, so nothing carries over from one test to another.
struct RecordKeys {
    const char* name;
    // A factory, not an object, so the table can be copied (a unique_ptr member would forbid that)
    // and the record is made only when its row is checked.
    std::function<std::unique_ptr<tagParser>()> make;
    // Expected keys in index order. The number is compared with GetKeyType; in the sample replies
    // below keys marked 5 carry strings, 6 numbers and 4 arrays, as in rapidjson's Type enum.
    std::vector<std::pair<const char*, int>> keys;
};

// T must derive from tagParser and have a default constructor, otherwise the conversion to
// unique_ptr<tagParser> does not compile.
template <class T>
std::function<std::unique_ptr<tagParser>()> maker() {
    return [] { return std::unique_ptr<tagParser>(new T()); };
}

// These two keys open every reply record in the table, so a reply's own keys start at index 2.
// Item records do not have them.
const std::vector<std::pair<const char*, int>> kErrorKeys = {{"errorcode", 6}, {"errordesc", 5}};

// Copies the error keys and appends the record's own. With kItemListKeys the result is errorcode
// at 0, errordesc at 1, itemcount at 2 and itemlist at 3. The order matters, because the table
// test compares index by index.
std::vector<std::pair<const char*, int>> withErrorKeys(std::vector<std::pair<const char*, int>> own) {
    std::vector<std::pair<const char*, int>> all = kErrorKeys;
    all.insert(all.end(), own.begin(), own.end());
    return all;
}

// Shared by the gold and member items, which is why one list text can be parsed as either reply
// further down.
const std::vector<std::pair<const char*, int>> kGiftKeys = {
    {"giftid", 5}, {"giftmoney", 6}, {"gifttype", 6}, {"moneyorder", 6}, {"giftname", 5}, {"amount", 6}, {"giftpic", 5}};
// The first six entries of kGiftKeys, without giftpic: the quick-pay replies carry no picture key.
const std::vector<std::pair<const char*, int>> kQuickKeys = {
    {"giftid", 5}, {"giftmoney", 6}, {"gifttype", 6}, {"moneyorder", 6}, {"giftname", 5}, {"amount", 6}};
// tagListSpreadResponse does not use this list, because its keys are effectcount and effectlist.
const std::vector<std::pair<const char*, int>> kItemListKeys = {{"itemcount", 6}, {"itemlist", 4}};

// Walks the table and compares both directions of the contract: the count catches extra or missing
// keys, the loop catches renamed, retyped or reordered ones. A key added to a record has to be
// added to its row at the same index.
TEST(ReplyRecordsTest, everyRecordDeclaresItsKeysInOrder) {
    const std::vector<RecordKeys> table = {
        {"tagHttpResponse", maker<tagHttpResponse>(), kErrorKeys},
        {"tagAppOptionsResponse", maker<tagAppOptionsResponse>(),
         withErrorKeys({{"hv", 6}, {"iap", 6}, {"shareinfo", 5}, {"update", 6}})},
        {"tagPayOrderResponse", maker<tagPayOrderResponse>(),
         withErrorKeys({{"orderid", 5}, {"transid", 5}, {"giftid", 5}, {"giftmoney", 6}, {"gifttype", 6},
                        {"moneyorder", 6}, {"giftname", 5}, {"amount", 6}})},
        {"tagQuickPayResponse", maker<tagQuickPayResponse>(), withErrorKeys(kQuickKeys)},
        {"tagIAPQuickPayResponse", maker<tagIAPQuickPayResponse>(), withErrorKeys(kQuickKeys)},
        {"tagGetBangStatusResponse", maker<tagGetBangStatusResponse>(), withErrorKeys({{"mobile", 6}})},
        {"tagGetSpreadInfoResponse", maker<tagGetSpreadInfoResponse>(),
         withErrorKeys({{"totalcount", 6}, {"effectcount", 6}, {"totalreward", 6}, {"totalpay", 6},
                        {"totalpayreward", 6}, {"totalgame", 6}, {"totalgamereward", 6}})},
        {"tagGetMatchDetailResponse", maker<tagGetMatchDetailResponse>(),
         withErrorKeys({{"matchname", 5}, {"matchstarttime", 5}, {"timelength", 6}, {"matchreward", 6},
                        {"matchdetail", 5}, {"matchflee", 6}, {"matchcount", 6}})},
        {"tagListNoticeResponse", maker<tagListNoticeResponse>(), withErrorKeys(kItemListKeys)},
        {"tagGoldListResponse", maker<tagGoldListResponse>(), withErrorKeys(kItemListKeys)},
        {"tagMemberListResponse", maker<tagMemberListResponse>(), withErrorKeys(kItemListKeys)},
        {"tagPayLogResponse", maker<tagPayLogResponse>(), withErrorKeys(kItemListKeys)},
        {"tagListActivityResponse", maker<tagListActivityResponse>(), withErrorKeys(kItemListKeys)},
        {"tagSortGoldResponse", maker<tagSortGoldResponse>(), withErrorKeys(kItemListKeys)},
        {"tagSortCharmResponse", maker<tagSortCharmResponse>(), withErrorKeys(kItemListKeys)},
        {"tagListSpreadResponse", maker<tagListSpreadResponse>(),
         withErrorKeys({{"effectcount", 6}, {"effectlist", 4}})},
        {"tagMailListResponse", maker<tagMailListResponse>(), withErrorKeys(kItemListKeys)},
        {"tagSuggestListResponse", maker<tagSuggestListResponse>(), withErrorKeys(kItemListKeys)},
        {"tagNoticeItem", maker<tagNoticeItem>(),
         {{"classcode", 6}, {"id", 6}, {"newsdate", 5}, {"newstitle", 5}, {"siteid", 6}, {"newsdetail", 5}}},
        {"tagGoldItem", maker<tagGoldItem>(), kGiftKeys},
        {"tagMemberItem", maker<tagMemberItem>(), kGiftKeys},
        {"tagPayLogItem", maker<tagPayLogItem>(), {{"index", 6}, {"paychannel", 5}, {"date", 5}, {"detail", 5}}},
        {"tagActivityItem", maker<tagActivityItem>(),
         {{"unid", 6}, {"name", 5}, {"starttime", 5}, {"endtime", 5}, {"imageurl", 5}, {"target", 5},
          {"kindid", 6}, {"serverid", 6}, {"discription", 5}}},
        {"tagSortGoldItem", maker<tagSortGoldItem>(),
         {{"rankid", 6}, {"faceid", 6}, {"gold", 6}, {"gameid", 6}, {"nickname", 5}}},
        {"tagSortCharmItem", maker<tagSortCharmItem>(),
         {{"rankid", 6}, {"faceid", 6}, {"charm", 6}, {"gameid", 6}, {"nickname", 5}}},
        {"tagSpreadItem", maker<tagSpreadItem>(),
         {{"rewardid", 6}, {"nickname", 5}, {"gameid", 6}, {"rewarddesc", 5}, {"rewardgold", 6}, {"timer", 5},
          {"getflag", 6}}},
        {"tagMailItem", maker<tagMailItem>(),
         {{"messageid", 6}, {"title", 5}, {"description", 5}, {"text", 5}, {"timer", 5}, {"readflag", 6}}},
        {"tagSuggestItem", maker<tagSuggestItem>(),
         {{"id", 6}, {"replyflag", 6}, {"question", 5}, {"reply", 5}, {"timer", 5}, {"uptimer", 5}}},
    };
    // 18 replies and 10 items. The fixed number makes a dropped row show up as a failure; raise it
    // together with the table.
    EXPECT_EQ(table.size(), 28u);
    for (const RecordKeys& row : table) {
        std::unique_ptr<tagParser> record = row.make();
        // Has to stop the test on a mismatch, since the loop below would otherwise ask the record
        // for indexes it may not have. Rows after the failing one are then not checked.
        ASSERT_EQ(record->GetKeyCount(), row.keys.size()) << row.name;
        for (size_t i = 0; i < row.keys.size(); ++i) {
            // A mismatch here does not stop the loop, so one run reports all wrong keys of a
            // record, each with its index.
            EXPECT_EQ(record->GetKey(i), row.keys[i].first) << row.name << " key " << i;
            EXPECT_EQ(record->GetKeyType(i), row.keys[i].second) << row.name << " key " << i;
        }
    }
}

// Writes one item object with all seven gift keys. For ("11", 6, 60000) it gives giftid "11",
// giftmoney 6, gifttype 1, moneyorder 7, giftname "name11", amount 60000 and giftpic "p.png". The
// failure test below searches this text for exact pieces, so a change in spacing or key order here
// can break its edits.
std::string goldItemJson(const char* id, int money, int amount) {
    return std::string(R"({"giftid":")") + id + R"(","giftmoney":)" + std::to_string(money) +
           R"(,"gifttype":1,"moneyorder":7,"giftname":"name)" + id + R"(","amount":)" + std::to_string(amount) +
           R"(,"giftpic":"p.png"})";
}

// Parses a list of two items that differ in id, money and amount, so an item returned at the wrong
// index shows in the values.
TEST(ReplyRecordsTest, goldListGivesItemsWithTheSentValues) {
    std::string text = R"({"errorcode":0,"errordesc":"","itemcount":2,"itemlist":[)" + goldItemJson("11", 6, 60000) +
                       "," + goldItemJson("12", 30, 300000) + "]}";
    tagGoldListResponse gold;
    ASSERT_TRUE(gold.Parse(text.c_str()));
    // Guards the GetItem(0) and GetItem(1) calls that follow.
    ASSERT_EQ(gold.GetItemCount(), 2u);
    // The id is sent in quotes and compared as text, not as the number 11.
    EXPECT_EQ(gold.GetItem(0)->GetGiftID(), "11");
    EXPECT_EQ(gold.GetItem(0)->GetGiftMoney(), 6);
    EXPECT_EQ(gold.GetItem(0)->GetGiftName(), "name11");
    EXPECT_EQ(gold.GetItem(1)->GetAmount(), 300000);

    // The same text fits this reply too, because member items declare the same keys as gold items.
    // The expected 7 is the fixed moneyorder from goldItemJson.
    tagMemberListResponse member;
    ASSERT_TRUE(member.Parse(text.c_str()));
    EXPECT_EQ(member.GetItem(1)->GetMoneyOrder(), 7);

    // A second successful parse replaces the items.
    ASSERT_TRUE(gold.Parse(R"({"errorcode":0,"errordesc":"","itemcount":0,"itemlist":[]})"));
    // A 2 here would mean the items of the first parse were kept although the new list is empty.
    EXPECT_EQ(gold.GetItemCount(), 0u);
}

// Each bad text differs from a good one in a single place, so the failure can only come from that
// place. The spread reply then shows that the list key's name counts as well, not just the
// elements inside it.
TEST(ReplyRecordsTest, listRepliesFailOnBadElementsOrKeys) {
    const std::string good = goldItemJson("1", 1, 1);
    std::string numberId = good;
    // The first quoted 1 in the text is the giftid value, so three characters become one and
    // "giftid":"1" turns into "giftid":1. The name "name1" does not match, as no quote stands
    // directly before its 1.
    numberId.replace(numberId.find("\"1\""), 3, "1");
    std::string noPic = good;
    // Removes the comma along with the key and value, so the object still closes properly. The
    // text stays valid JSON and only the key is missing.
    noPic.erase(noPic.find(",\"giftpic\""), std::string(",\"giftpic\":\"p.png\"").size());
    // The itemcount of 1 agrees with the one element added later, so the count is not what makes
    // the parse fail.
    const std::string head = R"({"errorcode":0,"errordesc":"","itemcount":1,"itemlist":[)";
    const std::string cases[] = {head + numberId + "]}", head + noPic + "]}"};
    for (const std::string& text : cases) {
        // A new record for each text, so the zero count below cannot come from an earlier case.
        tagGoldListResponse gold;
        EXPECT_FALSE(gold.Parse(text.c_str())) << text;
        // The rejected element must not be left in the list: a caller that looks at the items
        // after a failed parse finds none.
        EXPECT_EQ(gold.GetItemCount(), 0u) << text;
    }

    const char* spreadItem =
        R"({"rewardid":4,"nickname":"n","gameid":9,"rewarddesc":"d","rewardgold":50,"timer":"t","getflag":1})";
    tagListSpreadResponse spread;
    // The element is complete and would be accepted; only the array stands under itemlist where
    // this record declares effectlist.
    std::string wrongList = std::string(R"({"errorcode":0,"errordesc":"","effectcount":1,"itemlist":[)") +
                            spreadItem + "]}";
    EXPECT_FALSE(spread.Parse(wrongList.c_str()));
    std::string rightList = std::string(R"({"errorcode":0,"errordesc":"","effectcount":1,"effectlist":[)") +
                            spreadItem + "]}";
    // Parses into the record that has just failed, so this also shows that a failed parse does not
    // block a later one.
    ASSERT_TRUE(spread.Parse(rightList.c_str()));
    ASSERT_EQ(spread.GetItemCount(), 1u);
    EXPECT_EQ(spread.GetItem(0)->GetRewardID(), 4);
    EXPECT_EQ(spread.GetItem(0)->GetRewardGold(), 50);
    EXPECT_EQ(spread.GetItem(0)->GetGetFlag(), 1);
}

// Gold and charm are both declared with key type 6, yet their getters differ in width, and this
// test pins both results.
TEST(ReplyRecordsTest, goldRankingAmountAboveThirtyTwoBitsIsWhole) {
    tagSortGoldResponse ranking;
    ASSERT_TRUE(ranking.Parse(R"({"errorcode":0,"errordesc":"","itemcount":1,"itemlist":[)"
                              R"({"rankid":1,"faceid":3,"gold":9876543210123,"gameid":77,"nickname":"n"}]})"));
    ASSERT_EQ(ranking.GetItemCount(), 1u);
    // 9876543210123 is far above 2147483647, the largest signed 32-bit value, so any narrowing on
    // the way from the text to the getter would change it.
    EXPECT_EQ(ranking.GetItem(0)->GetGold(), 9876543210123LL);
    EXPECT_EQ(ranking.GetItem(0)->GetRankID(), 1);
    EXPECT_EQ(ranking.GetItem(0)->GetGameID(), 77);

    tagSortCharmResponse charm;
    ASSERT_TRUE(charm.Parse(R"({"errorcode":0,"errordesc":"","itemcount":1,"itemlist":[)"
                            R"({"rankid":2,"faceid":3,"charm":3000000000,"gameid":77,"nickname":"n"}]})"));
    // Charm comes back as a 32-bit value: 3000000000 is above 2147483647 and wraps to 3000000000 -
    // 4294967296 = -1294967296.
    EXPECT_EQ(charm.GetItem(0)->GetCharm(), -1294967296);
}

// Shows that keys are read in their declared order and that Parse stops at the first one it cannot
// accept. What was read before that point stays in the record, so a false result does not mean an
// untouched record.
TEST(ReplyRecordsTest, appOptionsWithNullShareInfoFailsKeepingTheKeysBefore) {
    tagAppOptionsResponse options;
    EXPECT_FALSE(options.Parse(R"({"errorcode":0,"errordesc":"","hv":1,"iap":1,"shareinfo":null,"update":1})"));
    EXPECT_EQ(options.GetHv(), 1);
    EXPECT_EQ(options.GetIAP(), 1);
    EXPECT_EQ(options.GetShareInfo(), "");
    // The text sends 1, but update comes after shareinfo and is never reached, so the new record's
    // 0 remains.
    EXPECT_EQ(options.GetUpdate(), 0);

    // Reuses the half-filled record. hv goes from 1 back to 0 and iap from 1 to 2, so a successful
    // parse overwrites old values, also with zero.
    ASSERT_TRUE(options.Parse(R"({"errorcode":0,"errordesc":"","hv":0,"iap":2,"shareinfo":"s","update":1})"));
    EXPECT_EQ(options.GetHv(), 0);
    EXPECT_EQ(options.GetIAP(), 2);
    EXPECT_EQ(options.GetShareInfo(), "s");
    EXPECT_EQ(options.GetUpdate(), 1);
}

// Neighbouring values differ within each reply, so a getter that reads one position too far gives
// a visibly wrong result.
TEST(ReplyRecordsTest, singleRepliesReadTheirGettersAtTheirPositions) {
    tagPayOrderResponse order;
    ASSERT_TRUE(order.Parse(R"({"errorcode":0,"errordesc":"","orderid":"O1","transid":"T1","giftid":"G1",)"
                            R"("giftmoney":6,"gifttype":1,"moneyorder":2,"giftname":"N","amount":60000})"));
    EXPECT_EQ(order.GetOrderID(), "O1");
    EXPECT_EQ(order.GetTransID(), "T1");
    EXPECT_EQ(order.GetGiftID(), "G1");
    EXPECT_EQ(order.GetGiftMoney(), 6);
    EXPECT_EQ(order.GetGiftName(), "N");

    // One text serves both quick-pay records, as their key lists are equal. The giftid "-1" looks
    // like a number but is sent, and must come back, as a string.
    const char* quick = R"({"errorcode":0,"errordesc":"","giftid":"-1","giftmoney":10,"gifttype":1,)"
                        R"("moneyorder":2,"giftname":"Q","amount":100000})";
    tagQuickPayResponse quickPay;
    ASSERT_TRUE(quickPay.Parse(quick));
    EXPECT_EQ(quickPay.GetGiftID(), "-1");
    EXPECT_EQ(quickPay.GetGiftMoney(), 10);
    EXPECT_EQ(quickPay.GetAmount(), 100000);
    tagIAPQuickPayResponse iapQuickPay;
    ASSERT_TRUE(iapQuickPay.Parse(quick));
    EXPECT_EQ(iapQuickPay.GetGiftName(), "Q");
    EXPECT_EQ(iapQuickPay.GetAmount(), 100000);

    tagGetSpreadInfoResponse spread;
    ASSERT_TRUE(spread.Parse(R"({"errorcode":0,"errordesc":"","totalcount":1,"effectcount":2,"totalreward":3,)"
                             R"("totalpay":4,"totalpayreward":5,"totalgame":6,"totalgamereward":7})"));
    // The getters stand in key order and the reply sends 1 to 7 in the same order, so got[i] must
    // be i + 1. GetTotalReward, for example, is at index 2 and must give 3.
    const int got[] = {spread.GetTotalCount(), spread.GetEffectCount(), spread.GetTotalReward(), spread.GetTotalPay(),
                       spread.GetTotalPayReward(), spread.GetTotalGame(), spread.GetTotalGameReward()};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(got[i], i + 1);
    }

    tagGetMatchDetailResponse match;
    ASSERT_TRUE(match.Parse(R"({"errorcode":0,"errordesc":"","matchname":"M","matchstarttime":"20:00",)"
                            R"("timelength":30,"matchreward":1000,"matchdetail":"d","matchflee":5,"matchcount":12})"));
    EXPECT_EQ(match.GetMatchName(), "M");
    EXPECT_EQ(match.GetMatchStartTime(), "20:00");
    EXPECT_EQ(match.GetMatchReward(), 1000);
    EXPECT_EQ(match.GetMatchFlee(), 5);
    EXPECT_EQ(match.GetMatchCount(), 12);
}

// Covers item getters the earlier tests leave out. The sample strings within an item are distinct,
// mostly single letters, so text read from a neighbouring key is noticed.
TEST(ReplyRecordsTest, itemGettersReadTheirKeys) {
    tagListNoticeResponse notices;
    ASSERT_TRUE(notices.Parse(R"({"errorcode":0,"errordesc":"","itemcount":1,"itemlist":[{"classcode":2,"id":1,)"
                              R"("newsdate":"D","newstitle":"T","siteid":1,"newsdetail":"B"}]})"));
    EXPECT_EQ(notices.GetItem(0)->GetNewsDate(), "D");
    EXPECT_EQ(notices.GetItem(0)->GetNewsTitle(), "T");
    EXPECT_EQ(notices.GetItem(0)->GetNewsDetail(), "B");

    tagPayLogResponse log;
    ASSERT_TRUE(log.Parse(R"({"errorcode":0,"errordesc":"","itemcount":1,"itemlist":[)"
                          R"({"index":1,"paychannel":"C","date":"D","detail":"X"}]})"));
    EXPECT_EQ(log.GetItem(0)->GetPayChannel(), "C");
    EXPECT_EQ(log.GetItem(0)->GetDate(), "D");
    EXPECT_EQ(log.GetItem(0)->GetDetail(), "X");

    tagListActivityResponse activities;
    ASSERT_TRUE(activities.Parse(R"({"errorcode":0,"errordesc":"","itemcount":1,"itemlist":[{"unid":1,"name":"N",)"
                                 R"("starttime":"S","endtime":"E","imageurl":"I","target":"T","kindid":2,)"
                                 R"("serverid":3,"discription":"D"}]})"));
    const tagActivityItem* activity = activities.GetItem(0);
    // Joining the strings checks five getters at once: two swapped getters change the order of the
    // letters. The "I" of imageurl is absent because that key is not read here.
    EXPECT_EQ(activity->GetName() + activity->GetStartTime() + activity->GetEndTime() + activity->GetTarget() +
                  activity->GetDiscription(),
              "NSETD");

    tagMailListResponse mails;
    ASSERT_TRUE(mails.Parse(R"({"errorcode":0,"errordesc":"","itemcount":1,"itemlist":[{"messageid":8,"title":"T",)"
                            R"("description":"D","text":"X","timer":"M","readflag":0}]})"));
    const tagMailItem* mail = mails.GetItem(0);
    EXPECT_EQ(mail->GetMessageID(), 8);
    // The letters follow title, description, text and timer. The two similar keys, description "D"
    // and text "X", would give TXDM if exchanged.
    EXPECT_EQ(mail->GetTitle() + mail->GetDescription() + mail->GetText() + mail->GetTimer(), "TDXM");
    EXPECT_EQ(mail->GetReadFlag(), 0);

    tagSuggestListResponse suggestions;
    ASSERT_TRUE(suggestions.Parse(R"({"errorcode":0,"errordesc":"","itemcount":1,"itemlist":[{"id":1,"replyflag":1,)"
                                  R"("question":"Q","reply":"R","timer":"T","uptimer":"U"}]})"));
    const tagSuggestItem* suggestion = suggestions.GetItem(0);
    EXPECT_EQ(suggestion->GetReplyFlag(), 1);
    // The timer key holds "T" and uptimer holds "U", so a GetUpTimer that read the wrong one of
    // the two would give QRT.
    EXPECT_EQ(suggestion->GetQuestion() + suggestion->GetReply() + suggestion->GetUpTimer(), "QRU");

    tagSortCharmResponse charm;
    ASSERT_TRUE(charm.Parse(R"({"errorcode":0,"errordesc":"","itemcount":1,"itemlist":[)"
                            R"({"rankid":2,"faceid":5,"charm":40,"gameid":77,"nickname":"nick"}]})"));
    // The numbers around faceid are 2, 40 and 77, so only the right key gives 5.
    EXPECT_EQ(charm.GetItem(0)->GetFaceID(), 5);
    EXPECT_EQ(charm.GetItem(0)->GetNickName(), "nick");
}

} // namespace
