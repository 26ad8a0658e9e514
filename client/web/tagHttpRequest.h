// tagHttpRequest and its 27 kinds: the parameter names of a web-service call, values set by
// position, and the form body built from them. Plain values; main thread only.
#pragma once

#include <map>
#include <string>
#include <vector>

// Bytes other than A-Z, a-z, 0-9, "-", ".", "_" and "~" become %XX with upper-case digits.
std::string PercentEncodeFormText(const std::string& text);

struct tagHttpRequest {
    // An index outside the name list changes nothing.
    void SetValue(int index, const std::string& value);
    // out receives the value when the parameter has one; otherwise it stays as it was.
    void GetValue(int index, std::string& out) const;
    // name=value pairs in list order, each part percent-encoded, joined by "&".
    void BuildQueryString(std::string& out) const;
    std::string GetQueryString() const;

    std::vector<std::string> names;
    std::map<std::string, std::string> values;
};

// [SECTION] Request kinds (parameter names in body order)

struct tagAppOptionsRequest : tagHttpRequest {
    tagAppOptionsRequest();
};

struct tagSmsCodeRequest : tagHttpRequest {
    tagSmsCodeRequest();
};

struct tagRegisterRequest : tagHttpRequest {
    tagRegisterRequest();
};

struct tagVisitorRequest : tagHttpRequest {
    tagVisitorRequest();
};

struct tagFindPassRequest : tagHttpRequest {
    tagFindPassRequest();
};

struct tagListNoticeRequest : tagHttpRequest {
    tagListNoticeRequest();
};

struct tagListActivityRequest : tagHttpRequest {
    tagListActivityRequest();
};

struct tagGoldListRequest : tagHttpRequest {
    tagGoldListRequest();
};

struct tagMemberListRequest : tagHttpRequest {
    tagMemberListRequest();
};

struct tagPayLogRequest : tagHttpRequest {
    tagPayLogRequest();
};

struct tagPayOrderRequest : tagHttpRequest {
    tagPayOrderRequest();
};

struct tagQuickPayRequest : tagHttpRequest {
    tagQuickPayRequest();
};

struct tagIAPQuickPayRequest : tagHttpRequest {
    tagIAPQuickPayRequest();
};

struct tagIAPCheckRequest : tagHttpRequest {
    tagIAPCheckRequest();
};

struct tagSortGoldRequest : tagHttpRequest {
    tagSortGoldRequest();
};

struct tagSortCharmRequest : tagHttpRequest {
    tagSortCharmRequest();
};

struct tagBangMobileRequest : tagHttpRequest {
    tagBangMobileRequest();
};

struct tagGetBangStatusRequest : tagHttpRequest {
    tagGetBangStatusRequest();
};

struct tagGetSpreadInfoRequest : tagHttpRequest {
    tagGetSpreadInfoRequest();
};

struct tagListSpreadRequest : tagHttpRequest {
    tagListSpreadRequest();
};

struct tagGetRewardRequest : tagHttpRequest {
    tagGetRewardRequest();
};

struct tagGetMatchDetailRequest : tagHttpRequest {
    tagGetMatchDetailRequest();
};

struct tagMatchRegisterRequest : tagHttpRequest {
    tagMatchRegisterRequest();
};

struct tagMailListRequest : tagHttpRequest {
    tagMailListRequest();
};

struct tagSetMessageStatusRequest : tagHttpRequest {
    tagSetMessageStatusRequest();
};

struct tagSetQuestionRequest : tagHttpRequest {
    tagSetQuestionRequest();
};

struct tagSuggestListRequest : tagHttpRequest {
    tagSuggestListRequest();
};
