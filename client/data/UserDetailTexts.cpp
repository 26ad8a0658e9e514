// The details texts of a room user.
#include "client/data/UserDetailTexts.h"

#include <cstdio>

#include "client/data/tagRoomUser.h"

namespace {
// Turns a room user's numbers into display lines, each formatted through one small helper with a
// fixed buffer. The title comes from a table indexed by level, which wraps round at its end.
const char* const kUserTitles[kUserTitleCount] = {
    "童生一", "童生二", "童生三", "儒生一", "儒生二", "秀才一", "秀才二", "秀才三", "秀才四", "贡生一",
    "贡生二", "贡生三", "监生一", "监生二", "监生三", "举人",   "文魁",   "亚魁",   "经魁",   "亚元",
    "解元",   "进士",   "探花",   "榜眼",   "状元",   "学士",   "少府",   "知府",   "翰林",   "寺卿",
    "侍郎",   "尚书",   "御史",   "丞相",   "男爵",   "子爵",   "伯爵",   "侯爵",   "公爵",   "亲王",
};

// Cuts the text at 127 bytes. The arguments go through C varargs, so callers cast each one to the
// exact type its format names.
template <typename... Args>
std::string detailFormat(const char* format, Args... args) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}
} // namespace

const char* GetUserTitle(int64_t level) {
    // Level 1 is index 0, level 40 is index 39, and level 41 wraps to 0 again.
    const int64_t index = level < 1 ? 0 : (level - 1) % kUserTitleCount;
    return kUserTitles[index];
}

std::string FormatUserScore(const tagRoomUser& user) {
    return detailFormat("积分：%lld", static_cast<long long>(user.score));
}

std::string FormatUserCharm(const tagRoomUser& user) { return detailFormat("魅力：%d", static_cast<int>(user.charm)); }

std::string FormatUserRecord(const tagRoomUser& user) {
    return detailFormat("战绩：胜%d/负%d", static_cast<int>(user.winCount), static_cast<int>(user.lostCount));
}

std::string FormatUserWinRate(const tagRoomUser& user) {
    // A rate of 0.075 prints " 7.50%", padded to five characters.
    return detailFormat("胜率：%5.2f%%", static_cast<double>(user.GetWinRate()) * 100.0);
}

// The format must hold exactly one %s. A level word of 0xFFFFFFFF is read as -1 and gets the first
// title; unsigned, it would land on index 14.
std::string FormatUserTitle(const tagRoomUser& user, const char* format) {
    // The level travels as an unsigned word; the table reads it signed.
    return detailFormat(format, GetUserTitle(static_cast<int32_t>(user.level)));
}
