// The texts of a room user's details, shared by the room's details panel and the player card:
// the title a level earns and the score, charm, record and win-rate lines. All UTF-8.
#pragma once

#include <cstdint>
#include <string>

struct tagRoomUser;

constexpr int kUserTitleCount = 40;
// Levels below 1 have the first title, and the table repeats every 40 levels.
const char* GetUserTitle(int64_t level);

std::string FormatUserScore(const tagRoomUser& user);     // "积分：%lld"
std::string FormatUserCharm(const tagRoomUser& user);     // "魅力：%d"
std::string FormatUserRecord(const tagRoomUser& user);    // "战绩：胜%d/负%d"
std::string FormatUserWinRate(const tagRoomUser& user);   // "胜率：%5.2f%%" of the win rate x 100
// The title in the format's one %s ("级别：%s", "称谓：%s").
std::string FormatUserTitle(const tagRoomUser& user, const char* format);
