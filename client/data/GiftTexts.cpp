// Gift notice texts and the notice builder. Main thread only.
#include "client/data/GiftTexts.h"

#include "base/Log.h"
#include "client/base/CommonHelpers.h"
#include "client/data/CPlazaData.h"
#include "client/data/tagRoomUser.h"
#include "client/net/RoomMessages.h"

#include <cstdlib>

namespace {
// Holds the texts and pictures of the gifts and joins them into the line shown when one player
// gives another a gift. The gift id is the row index in both tables, so their rows must stay in
// the same order and number. The builder takes the phrases from the text row, the two names from
// the room's users and the charm change from the plaza's gift list.
const tagGiftText kGiftTextTable[kGiftTextCount] = {
    {"掌声", " 深情地赠送 ", " 掌声1次", "，恭喜 ", "次 ", " 魅力值增加 %lld 点！"},
    {"香吻", " 深情地赠送 ", " 香吻1个", "，恭喜 ", "个 ", " 魅力值增加 %lld 点！"},
    {"鲜花", " 深情地赠送 ", " 鲜花1朵", "，恭喜 ", "朵 ", " 魅力值增加 %lld 点！"},
    {"啤酒", " 深情地赠送 ", " 啤酒1杯", "，恭喜 ", "杯 ", " 魅力值增加 %lld 点！"},
    {"香烟", " 深情地赠送 ", " 香烟1包", "，恭喜 ", "包 ", " 魅力值增加 %lld 点！"},
    {"钻戒", " 深情地赠送 ", " 钻戒1枚", "，恭喜 ", "枚 ", " 魅力值增加 %lld 点！"},
    {"轿车", " 深情地赠送 ", " 轿车1辆", "，恭喜 ", "辆 ", " 魅力值增加 %lld 点！"},
    {"别墅", " 深情地赠送 ", " 别墅1座", "，恭喜 ", "座 ", " 魅力值增加 %lld 点！"},
    {"臭蛋", " 狠狠地砸了 ", " 臭蛋1个", "，抱歉 ", "个 ", " 魅力值减少 %lld 点！"},
    {"砖头", " 狠狠地砸了 ", " 砖头1块", "，抱歉 ", "块 ", " 魅力值减少 %lld 点！"},
    {"炸弹", " 狠狠地扔了 ", " 炸弹1枚", "，抱歉 ", "枚 ", " 魅力值减少 %lld 点！"},
};

constexpr const char* kGiftPictureDefault = "prop/flower_default.png";
// Ids 2, 5, 8, 9 and 10 have a picture of their own; the rest share the default.
const char* const kGiftPictures[kGiftTextCount] = {
    kGiftPictureDefault, kGiftPictureDefault, "prop/flower2.png", kGiftPictureDefault,
    kGiftPictureDefault, "prop/flower5.png",  kGiftPictureDefault, kGiftPictureDefault,
    "prop/flower8.png",  "prop/flower9.png",  "prop/flower10.png",
};
} // namespace

const char* GetGiftPictureName(uint32_t giftID) {
    return giftID < kGiftTextCount ? kGiftPictures[giftID] : kGiftPictureDefault;
}

const tagGiftText* GetGiftText(uint16_t giftID) {
    return giftID < kGiftTextCount ? &kGiftTextTable[giftID] : nullptr;
}

bool BuildGiftNotice(const CPlazaData& plaza, const tagGiftNoticeMsg& msg, std::string& out) {
    const tagGiftText* entry = GetGiftText(msg.giftID);
    tagRoomUser* giver = plaza.SearchUserByUserID(msg.giverID);
    tagRoomUser* receiver = plaza.SearchUserByUserID(msg.receiverID);
    // All three lookups must succeed before anything is built, which leaves out untouched on
    // failure.
    if (!entry || !giver || !receiver) return false;
    const std::string giverName = GBK2UTF8(giver->GetAccounts());
    const std::string receiverName = GBK2UTF8(receiver->GetAccounts());
    std::string notice = giverName + entry->action + receiverName + entry->giftLine;
    // With giver A, receiver B, gift 2 and a count of 3 this gives "A 深情地赠送 B 鲜花1朵，共3朵 ，恭喜 [ B ]".
    // The unit goes before the greeting, the reverse of their order in the table.
    notice = ge::formatString("%s，共%d%s%s[ %s ]", notice.c_str(), static_cast<int>(msg.count), entry->unit,
                              entry->greeting, receiverName.c_str());
    for (const tagGiftItem& gift : const_cast<CPlazaData&>(plaza).GetGiftList()) {
        if (gift.giftID != msg.giftID) continue;
        // In 64 bits: 65535 gifts of the largest charm change overflow 32.
        const long long change = std::llabs(static_cast<long long>(gift.charmChange)) * msg.count;
        // The change has lost its sign because the row's text already says increase or decrease:
        // -5 charm for 3 gifts prints 15. A gift missing from the list gives a notice without this
        // part.
        notice += ge::formatString(entry->charmText, change);
        break;
    }
    out = std::move(notice);
    return true;
}
