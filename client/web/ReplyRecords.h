// Reply records of the web service: seven single replies, ten list replies and their items, each
// a key list over tagParser with typed getters read by the screens. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "client/web/tagParser.h"

// [SECTION] Single replies (own keys from position 2)

class tagAppOptionsResponse : public tagHttpResponse {
public:
    // The constructor declares the keys and the getters read them by position, so these numbers
    // and the order of the AddKey calls must change together. Positions 0 and 1 belong to
    // tagHttpResponse, whose constructor runs first.
    tagAppOptionsResponse();
    ~tagAppOptionsResponse() override;
    int32_t GetHv() const { return GetIntAt(2); }
    int32_t GetIAP() const { return GetIntAt(3); }
    std::string GetShareInfo() const { return GetStringAt(4); }
    int32_t GetUpdate() const { return GetIntAt(5); }
};

class tagPayOrderResponse : public tagHttpResponse {
public:
    tagPayOrderResponse();
    ~tagPayOrderResponse() override;
    std::string GetOrderID() const { return GetStringAt(2); }
    std::string GetTransID() const { return GetStringAt(3); }
    // A gift key's position here is its index in the gift block plus 4, because orderid and
    // transid come before it: giftname has index 4 and is read at 8.
    std::string GetGiftID() const { return GetStringAt(4); }
    int32_t GetGiftMoney() const { return GetIntAt(5); }
    std::string GetGiftName() const { return GetStringAt(8); }
};

// Declares just the gift block behind the base keys. tagIAPQuickPayResponse inherits this layout,
// so a key added in this constructor must go behind amount, or the giftname position used there
// moves too.
class tagQuickPayResponse : public tagHttpResponse {
public:
    tagQuickPayResponse();
    ~tagQuickPayResponse() override;
    std::string GetGiftID() const { return GetStringAt(2); }
    // Read whole: an offer is checked before it is shown, not cut to 32 bits.
    int64_t GetGiftMoney() const { return GetInt64At(3); }
    // Index 5 in the gift block plus the two base keys; read as 64 bits like the gift money.
    int64_t GetAmount() const { return GetInt64At(7); }
};

// The quick-pay keys; the store's reply also names the gift.
class tagIAPQuickPayResponse : public tagQuickPayResponse {
public:
    tagIAPQuickPayResponse();
    ~tagIAPQuickPayResponse() override;
    // Reads a key that the base class has already declared: index 4 in the gift block plus the two
    // base keys.
    std::string GetGiftName() const { return GetStringAt(6); }
};

class tagGetBangStatusResponse : public tagHttpResponse {
public:
    tagGetBangStatusResponse();
    ~tagGetBangStatusResponse() override;
};

// Seven numbers at 2 to 8, with a getter for each in declaration order. effectcount is at 3 here,
// while tagListSpreadResponse uses the same key name for its item count at 2.
class tagGetSpreadInfoResponse : public tagHttpResponse {
public:
    tagGetSpreadInfoResponse();
    ~tagGetSpreadInfoResponse() override;
    int32_t GetTotalCount() const { return GetIntAt(2); }
    int32_t GetEffectCount() const { return GetIntAt(3); }
    int32_t GetTotalReward() const { return GetIntAt(4); }
    int32_t GetTotalPay() const { return GetIntAt(5); }
    int32_t GetTotalPayReward() const { return GetIntAt(6); }
    int32_t GetTotalGame() const { return GetIntAt(7); }
    int32_t GetTotalGameReward() const { return GetIntAt(8); }
};

class tagGetMatchDetailResponse : public tagHttpResponse {
public:
    tagGetMatchDetailResponse();
    ~tagGetMatchDetailResponse() override;
    // The getters go from 3 to 5 and from 5 to 7 because timelength at 4 and matchdetail at 6 are
    // declared without one.
    std::string GetMatchName() const { return GetStringAt(2); }
    std::string GetMatchStartTime() const { return GetStringAt(3); }
    // Shown to the player as they stand, so read whole: a count past 32 bits is not turned negative.
    int64_t GetMatchReward() const { return GetInt64At(5); }
    int64_t GetMatchFlee() const { return GetInt64At(7); }
    int64_t GetMatchCount() const { return GetInt64At(8); }
};

// [SECTION] List items (no error keys; positions from 0)

class tagNoticeItem : public tagParser {
public:
    tagNoticeItem();
    ~tagNoticeItem() override;
    // classcode at 0 and id at 1 have no getter, so reading starts at 2; siteid at 4 is passed
    // over likewise.
    std::string GetNewsDate() const { return GetStringAt(2); }
    std::string GetNewsTitle() const { return GetStringAt(3); }
    std::string GetNewsDetail() const { return GetStringAt(5); }
};

class tagGoldItem : public tagParser {
public:
    tagGoldItem();
    ~tagGoldItem() override;
    // In an item the gift block starts at 0, so giftid is at 0 here, against 4 in a pay order and
    // 2 in a quick-pay reply.
    std::string GetGiftID() const { return GetStringAt(0); }
    int32_t GetGiftMoney() const { return GetIntAt(1); }
    std::string GetGiftName() const { return GetStringAt(4); }
    int32_t GetAmount() const { return GetIntAt(5); }
};

// The gold item's keys; a membership also tells its order.
class tagMemberItem : public tagGoldItem {
public:
    tagMemberItem();
    ~tagMemberItem() override;
    // moneyorder is the fourth gift key and is declared by tagGoldItem's constructor; this class
    // adds no key, so the inherited getters keep their positions.
    int32_t GetMoneyOrder() const { return GetIntAt(3); }
};

class tagPayLogItem : public tagParser {
public:
    tagPayLogItem();
    ~tagPayLogItem() override;
    std::string GetPayChannel() const { return GetStringAt(1); }
    std::string GetDate() const { return GetStringAt(2); }
    std::string GetDetail() const { return GetStringAt(3); }
};

// imageurl at 4, kindid at 6 and serverid at 7 are declared without getters, which is why the
// numbers jump from 3 to 5 and then to 8.
class tagActivityItem : public tagParser {
public:
    tagActivityItem();
    ~tagActivityItem() override;
    std::string GetName() const { return GetStringAt(1); }
    std::string GetStartTime() const { return GetStringAt(2); }
    std::string GetEndTime() const { return GetStringAt(3); }
    std::string GetTarget() const { return GetStringAt(5); }
    std::string GetDiscription() const { return GetStringAt(8); }
};

class tagSortGoldItem : public tagParser {
public:
    tagSortGoldItem();
    ~tagSortGoldItem() override;
    int32_t GetRankID() const { return GetIntAt(0); }
    int32_t GetFaceID() const { return GetIntAt(1); }
    // Read as 64 bits, so gold above 2147483647 keeps its value.
    int64_t GetGold() const { return GetInt64At(2); }
    int32_t GetGameID() const { return GetIntAt(3); }
    std::string GetNickName() const { return GetStringAt(4); }
};

class tagSortCharmItem : public tagParser {
public:
    tagSortCharmItem();
    ~tagSortCharmItem() override;
    int32_t GetRankID() const { return GetIntAt(0); }
    int32_t GetFaceID() const { return GetIntAt(1); }
    int32_t GetCharm() const { return GetIntAt(2); }
    int32_t GetGameID() const { return GetIntAt(3); }
    std::string GetNickName() const { return GetStringAt(4); }
};

class tagSpreadItem : public tagParser {
public:
    tagSpreadItem();
    ~tagSpreadItem() override;
    int32_t GetRewardID() const { return GetIntAt(0); }
    std::string GetNickName() const { return GetStringAt(1); }
    int32_t GetGameID() const { return GetIntAt(2); }
    std::string GetRewardDesc() const { return GetStringAt(3); }
    int32_t GetRewardGold() const { return GetIntAt(4); }
    // Named from the key getflag. It is at 6, not 5, because timer comes before it.
    int32_t GetGetFlag() const { return GetIntAt(6); }
};

class tagMailItem : public tagParser {
public:
    tagMailItem();
    ~tagMailItem() override;
    int32_t GetMessageID() const { return GetIntAt(0); }
    std::string GetTitle() const { return GetStringAt(1); }
    std::string GetDescription() const { return GetStringAt(2); }
    std::string GetText() const { return GetStringAt(3); }
    std::string GetTimer() const { return GetStringAt(4); }
    int32_t GetReadFlag() const { return GetIntAt(5); }
};

// id at 0 and timer at 4 have no getter; GetUpTimer reads the separate key uptimer at 5.
class tagSuggestItem : public tagParser {
public:
    tagSuggestItem();
    ~tagSuggestItem() override;
    int32_t GetReplyFlag() const { return GetIntAt(1); }
    std::string GetQuestion() const { return GetStringAt(2); }
    std::string GetReply() const { return GetStringAt(3); }
    std::string GetUpTimer() const { return GetStringAt(5); }
};

// [SECTION] List replies (count key at 2, list key at 3)

using tagListNoticeResponse = tagHttpListResponse<tagNoticeItem>;
using tagGoldListResponse = tagHttpListResponse<tagGoldItem>;
using tagMemberListResponse = tagHttpListResponse<tagMemberItem>;
using tagPayLogResponse = tagHttpListResponse<tagPayLogItem>;
using tagListActivityResponse = tagHttpListResponse<tagActivityItem>;
using tagSortGoldResponse = tagHttpListResponse<tagSortGoldItem>;
using tagSortCharmResponse = tagHttpListResponse<tagSortCharmItem>;
using tagMailListResponse = tagHttpListResponse<tagMailItem>;
using tagSuggestListResponse = tagHttpListResponse<tagSuggestItem>;

// The one list reply with keys of its own.
class tagListSpreadResponse : public tagHttpListResponse<tagSpreadItem> {
public:
    // Hands effectcount and effectlist to the base as the names of the count key and the list key.
    // They take the usual positions 2 and 3, so the inherited list handling applies unchanged.
    tagListSpreadResponse();
    ~tagListSpreadResponse() override;
};
