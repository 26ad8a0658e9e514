// Key declarations of the reply records. Main thread only.
#include "client/web/ReplyRecords.h"

namespace {
// The gift keys of the payment replies and shop items, in their order.
const tagJsonKeyDecl kReplyGiftKeys[] = {
    {"giftid", kJsonTypeString},     {"giftmoney", kJsonTypeNumber}, {"gifttype", kJsonTypeNumber},
    {"moneyorder", kJsonTypeNumber}, {"giftname", kJsonTypeString},  {"amount", kJsonTypeNumber},
};
} // namespace

// [SECTION] Single replies

tagAppOptionsResponse::tagAppOptionsResponse() {
    // Keys are appended in call order behind the two that tagHttpResponse declares, so hv sits at
    // 2, iap at 3, shareinfo at 4 and update at 5. The header's getters read by these numbers: a
    // key put in between shifts all later ones, so a new key belongs at the end.
    AddKey("hv", kJsonTypeNumber);
    AddKey("iap", kJsonTypeNumber);
    AddKey("shareinfo", kJsonTypeString);
    AddKey("update", kJsonTypeNumber);
}

tagAppOptionsResponse::~tagAppOptionsResponse() = default;

tagPayOrderResponse::tagPayOrderResponse() {
    AddKey("orderid", kJsonTypeString);
    AddKey("transid", kJsonTypeString);
    // Two own keys come first, so the gift block starts at 4: giftid 4, giftmoney 5, giftname 8,
    // amount 9. Reordering kReplyGiftKeys would break the getters of this reply, of the quick-pay
    // replies and of the gold and member items at once.
    AddKeys(kReplyGiftKeys);
}

tagPayOrderResponse::~tagPayOrderResponse() = default;

tagQuickPayResponse::tagQuickPayResponse() {
    // With no own key in front, the gift block starts at 2, so giftname lands at 6 and amount at
    // 7, two lower than in the pay order reply.
    AddKeys(kReplyGiftKeys);
}

tagQuickPayResponse::~tagQuickPayResponse() = default;

// Adds nothing: the base constructor has already declared the gift block, and another AddKeys here
// would declare its keys twice.
tagIAPQuickPayResponse::tagIAPQuickPayResponse() = default;

tagIAPQuickPayResponse::~tagIAPQuickPayResponse() = default;

tagGetBangStatusResponse::tagGetBangStatusResponse() {
    AddKey("mobile", kJsonTypeNumber);
}

tagGetBangStatusResponse::~tagGetBangStatusResponse() = default;

tagGetSpreadInfoResponse::tagGetSpreadInfoResponse() {
    AddKey("totalcount", kJsonTypeNumber);
    AddKey("effectcount", kJsonTypeNumber);
    AddKey("totalreward", kJsonTypeNumber);
    AddKey("totalpay", kJsonTypeNumber);
    AddKey("totalpayreward", kJsonTypeNumber);
    AddKey("totalgame", kJsonTypeNumber);
    AddKey("totalgamereward", kJsonTypeNumber);
}

tagGetSpreadInfoResponse::~tagGetSpreadInfoResponse() = default;

tagGetMatchDetailResponse::tagGetMatchDetailResponse() {
    AddKey("matchname", kJsonTypeString);
    AddKey("matchstarttime", kJsonTypeString);
    // timelength at 4 and matchdetail at 6 have no getter in the class but must stay declared,
    // since they keep matchreward at 5 and matchflee at 7.
    AddKey("timelength", kJsonTypeNumber);
    AddKey("matchreward", kJsonTypeNumber);
    AddKey("matchdetail", kJsonTypeString);
    AddKey("matchflee", kJsonTypeNumber);
    AddKey("matchcount", kJsonTypeNumber);
}

tagGetMatchDetailResponse::~tagGetMatchDetailResponse() = default;

// [SECTION] List items

tagNoticeItem::tagNoticeItem() {
    // An item has no error keys in front, so counting starts at 0: classcode 0, id 1, newsdate 2.
    AddKey("classcode", kJsonTypeNumber);
    AddKey("id", kJsonTypeNumber);
    AddKey("newsdate", kJsonTypeString);
    AddKey("newstitle", kJsonTypeString);
    AddKey("siteid", kJsonTypeNumber);
    AddKey("newsdetail", kJsonTypeString);
}

tagNoticeItem::~tagNoticeItem() = default;

tagGoldItem::tagGoldItem() {
    AddKeys(kReplyGiftKeys);
    // Follows the gift block, at 6. Placed before it, this key would push giftid from 0 to 1 and
    // break the getters here and in tagMemberItem.
    AddKey("giftpic", kJsonTypeString);
}

tagGoldItem::~tagGoldItem() = default;

tagMemberItem::tagMemberItem() = default;

tagMemberItem::~tagMemberItem() = default;

tagPayLogItem::tagPayLogItem() {
    AddKey("index", kJsonTypeNumber);
    AddKey("paychannel", kJsonTypeString);
    AddKey("date", kJsonTypeString);
    AddKey("detail", kJsonTypeString);
}

tagPayLogItem::~tagPayLogItem() = default;

tagActivityItem::tagActivityItem() {
    AddKey("unid", kJsonTypeNumber);
    AddKey("name", kJsonTypeString);
    AddKey("starttime", kJsonTypeString);
    AddKey("endtime", kJsonTypeString);
    AddKey("imageurl", kJsonTypeString);
    AddKey("target", kJsonTypeString);
    AddKey("kindid", kJsonTypeNumber);
    AddKey("serverid", kJsonTypeNumber);
    // The key name is spelled as the reply is expected to spell it, so correcting it here alone
    // would lose the value. Eight keys precede it, which gives position 8.
    AddKey("discription", kJsonTypeString);
}

tagActivityItem::~tagActivityItem() = default;

tagSortGoldItem::tagSortGoldItem() {
    AddKey("rankid", kJsonTypeNumber);
    AddKey("faceid", kJsonTypeNumber);
    AddKey("gold", kJsonTypeNumber);
    AddKey("gameid", kJsonTypeNumber);
    AddKey("nickname", kJsonTypeString);
}

tagSortGoldItem::~tagSortGoldItem() = default;

tagSortCharmItem::tagSortCharmItem() {
    AddKey("rankid", kJsonTypeNumber);
    AddKey("faceid", kJsonTypeNumber);
    // The one key that differs from tagSortGoldItem. It takes the same position 2, but its getter
    // reads 32 bits where gold is read as 64.
    AddKey("charm", kJsonTypeNumber);
    AddKey("gameid", kJsonTypeNumber);
    AddKey("nickname", kJsonTypeString);
}

tagSortCharmItem::~tagSortCharmItem() = default;

tagSpreadItem::tagSpreadItem() {
    AddKey("rewardid", kJsonTypeNumber);
    AddKey("nickname", kJsonTypeString);
    AddKey("gameid", kJsonTypeNumber);
    AddKey("rewarddesc", kJsonTypeString);
    AddKey("rewardgold", kJsonTypeNumber);
    // Has no getter, yet it keeps getflag at 6.
    AddKey("timer", kJsonTypeString);
    AddKey("getflag", kJsonTypeNumber);
}

tagSpreadItem::~tagSpreadItem() = default;

tagMailItem::tagMailItem() {
    AddKey("messageid", kJsonTypeNumber);
    AddKey("title", kJsonTypeString);
    AddKey("description", kJsonTypeString);
    AddKey("text", kJsonTypeString);
    AddKey("timer", kJsonTypeString);
    AddKey("readflag", kJsonTypeNumber);
}

tagMailItem::~tagMailItem() = default;

tagSuggestItem::tagSuggestItem() {
    AddKey("id", kJsonTypeNumber);
    AddKey("replyflag", kJsonTypeNumber);
    AddKey("question", kJsonTypeString);
    AddKey("reply", kJsonTypeString);
    AddKey("timer", kJsonTypeString);
    AddKey("uptimer", kJsonTypeString);
}

tagSuggestItem::~tagSuggestItem() = default;

// [SECTION] List replies

tagListSpreadResponse::tagListSpreadResponse() : tagHttpListResponse<tagSpreadItem>("effectcount", "effectlist") {}

tagListSpreadResponse::~tagListSpreadResponse() = default;
