// Paths of the web service's form calls and pages, appended to the base address as they stand
// (case matters), and the URL made from them. Main thread only.
#pragma once

#include <string>

constexpr const char* kWebPathAppOptions = "appoptions";
constexpr const char* kWebPathSmsCode = "User/SmsCode";
constexpr const char* kWebPathRegister = "User/Register";
constexpr const char* kWebPathVisitor = "User/Visitor";
constexpr const char* kWebPathFindPass = "User/FindPass";
constexpr const char* kWebPathListNotice = "Topic/ListNotice";
constexpr const char* kWebPathListActivity = "Topic/ListActivity";
constexpr const char* kWebPathGoldList = "Pay/GetGiftList/11";
constexpr const char* kWebPathGoldListStore = "Pay/GetGiftListStoreId/13";
constexpr const char* kWebPathMemberList = "Pay/GetGiftList/10";
constexpr const char* kWebPathMemberListStore = "Pay/GetGiftListStoreId/12";
constexpr const char* kWebPathPayLog = "Pay/GetPayLog";
constexpr const char* kWebPathPayOrder = "Pay/SetOrder";
constexpr const char* kWebPathQuickPay = "Pay/QuickPay";
constexpr const char* kWebPathIAPQuickPay = "Pay/IAPQuickPay";
constexpr const char* kWebPathIAPCheck = "Pay/IAPCheck";
constexpr const char* kWebPathSortGold = "User/sortgold";
constexpr const char* kWebPathSortCharm = "User/sortcharm";
constexpr const char* kWebPathBangMobile = "User/BangMobile";
constexpr const char* kWebPathGetSpreadInfo = "User/GetSpreadInfo";
constexpr const char* kWebPathListSpread = "User/listspread";
constexpr const char* kWebPathGetReward = "User/getreward";
constexpr const char* kWebPathGetMatchDetail = "Match/getmatchdetail";
constexpr const char* kWebPathMatchRegister = "Match/matchregister";
constexpr const char* kWebPathMailList = "User/MessageUserList";
constexpr const char* kWebPathSetMessageStatus = "User/SetMessageStatus";
constexpr const char* kWebPathSetQuestion = "User/SetQuestion";
constexpr const char* kWebPathSuggestList = "User/QusetionUserList";
// Posted with an empty body; the reply is the graphic verification code as an image.
constexpr const char* kWebPathValidCode = "sys/ValidCode";

// Pages (printf formats). The match ranking page carries the password digest: its address is
// never logged. User ids are unsigned 32-bit and printed so: ids of 2^31 and above stay positive.
constexpr const char* kWebPageGameRule = "topic/gamerule/%d";
constexpr const char* kWebPageMatch = "topic/match_%d_%d";
constexpr const char* kWebPageMatchRank = "match/rank?kindid=%d&serverid=%d&top=%d&userid=%u&pass=%s";
constexpr const char* kWebPageProtocol = "sys/protocol/%d";
constexpr const char* kWebPageClientDownload = "iosdown/%d";
constexpr const char* kWebPageUserRegister = "user/reg/%u";
constexpr const char* kWebPageSpreadImage = "sys/SpreadImg/%d";

// The web service's base address (a setting) followed by the path.
std::string MakeWebServiceUrl(const std::string& path);
