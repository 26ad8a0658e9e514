// Gift notice texts: the 11-entry gift text table and the notice shown when one player gives
// another a gift. Main thread only.
#pragma once

#include <cstdint>
#include <string>

class CPlazaData;
struct tagGiftNoticeMsg;

struct tagGiftText {
    const char* name;
    const char* action;
    const char* giftLine;
    const char* greeting;
    const char* unit;
    const char* charmText;   // one %lld
};

constexpr uint16_t kGiftTextCount = 11;
// Null for a gift id above 10.
const tagGiftText* GetGiftText(uint16_t giftID);

// The picture of a gift on the player card and in the gift dialog; ids without a picture of their
// own (and ids past the table) show the default flower.
const char* GetGiftPictureName(uint32_t giftID);

// The UTF-8 notice; false (out untouched) when the giver or the receiver is not in the room or
// the gift id is above 10.
bool BuildGiftNotice(const CPlazaData& plaza, const tagGiftNoticeMsg& msg, std::string& out);
