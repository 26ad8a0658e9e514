// tagHttpRequest: values by position and the form body; the kinds' parameter lists. Main thread only.
#include "client/web/tagHttpRequest.h"

// Turns a web-service call's parameters into a form body. A request kind's constructor fixes an
// ordered name list, SetValue files a value under the name at a position, and BuildQueryString
// walks the list, percent-encoding both halves of each pair. The position is the contract between
// caller and constructor: reordering a list changes which parameter an index sets. A parameter
// without a value still goes out as "name=".
std::string PercentEncodeFormText(const std::string& text) {
    static const char kFormHexDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // Bytes are read as unsigned: as a signed char, 0xE4 would be negative and its shift would
    // index before the digit table.
    for (unsigned char byte : text) {
        // Plain ASCII ranges keep the result independent of the locale. A space is not in the set,
        // so it becomes %20, not "+".
        bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                          (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' || byte == '~';
        if (unreserved) {
            out.push_back(static_cast<char>(byte));
        } else {
            out.push_back('%');
            // High half first: 0xE4 gives 14 and 4, so "%E4".
            out.push_back(kFormHexDigits[byte >> 4]);
            out.push_back(kFormHexDigits[byte & 0x0F]);
        }
    }
    return out;
}

void tagHttpRequest::SetValue(int index, const std::string& value) {
    if (index < 0 || static_cast<size_t>(index) >= names.size()) {
        return;
    }
    // Filed by name, so a second call for the same position replaces the first value.
    values[names[static_cast<size_t>(index)]] = value;
}

void tagHttpRequest::GetValue(int index, std::string& out) const {
    if (index < 0 || static_cast<size_t>(index) >= names.size()) {
        return;
    }
    // A bad index and an unset parameter look the same to the caller; putting a default in out
    // beforehand covers both.
    auto found = values.find(names[static_cast<size_t>(index)]);
    if (found != values.end()) {
        out = found->second;
    }
}

void tagHttpRequest::BuildQueryString(std::string& out) const {
    out.clear();
    // The walk follows names because the map iterates alphabetically, which would lose the body
    // order. With names "top" and "website" and only "top" set to "10", the result is
    // "top=10&website=".
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0) {
            out.push_back('&');
        }
        out += PercentEncodeFormText(names[i]);
        out.push_back('=');
        // find rather than operator[], which would insert an empty entry and cannot be used in a
        // const method.
        auto found = values.find(names[i]);
        if (found != values.end()) {
            out += PercentEncodeFormText(found->second);
        }
    }
}

std::string tagHttpRequest::GetQueryString() const {
    std::string out;
    BuildQueryString(out);
    return out;
}

// [SECTION] Request kinds

tagAppOptionsRequest::tagAppOptionsRequest() {
    names = {"os", "website", "pv"};
}

tagSmsCodeRequest::tagSmsCodeRequest() {
    names = {"mobile", "logicscene", "website", "webcode"};
}

tagRegisterRequest::tagRegisterRequest() {
    // Indexes do not carry over to the visitor list: "userentrypoint" is position 6 here and 3
    // there.
    names = {"accounts", "nickname", "password", "spreaderaccounts", "checkcode", "logicscene", "userentrypoint", "cooperchannel", "devicetype", "machineserical"};
}

tagVisitorRequest::tagVisitorRequest() {
    names = {"accounts", "nickname", "password", "userentrypoint", "cooperchannel", "devicetype", "machineserical"};
    // Defaults filed by name; a later SetValue on position 3 or 4 replaces them.
    values["userentrypoint"] = "www";
    values["cooperchannel"] = "CC_Velmor";
}

tagFindPassRequest::tagFindPassRequest() {
    // The scene word and the flag are never set: both go out empty.
    names = {"mobile", "password", "checkcode", "logicscene", "findpass"};
}

tagListNoticeRequest::tagListNoticeRequest() {
    names = {"top", "website", "classcode"};
}

tagListActivityRequest::tagListActivityRequest() {
    names = {"top", "website"};
}

tagGoldListRequest::tagGoldListRequest() {
    names = {"t"};
}

tagMemberListRequest::tagMemberListRequest() {
    names = {"t"};
}

tagPayLogRequest::tagPayLogRequest() {
    names = {"top", "userid", "password"};
}

tagPayOrderRequest::tagPayOrderRequest() {
    names = {"userid", "password", "giftid", "pid", "quickpay"};
}

tagQuickPayRequest::tagQuickPayRequest() {
    names = {"giftid", "pid"};
}

tagIAPQuickPayRequest::tagIAPQuickPayRequest() {
    names = {"giftid", "pid"};
}

tagIAPCheckRequest::tagIAPCheckRequest() {
    names = {"userid", "password", "giftid", "transreceipt"};
}

tagSortGoldRequest::tagSortGoldRequest() {
    names = {"top"};
}

tagSortCharmRequest::tagSortCharmRequest() {
    names = {"top"};
}

tagBangMobileRequest::tagBangMobileRequest() {
    // "logicscene" is at position 4 here but at 1 in tagSmsCodeRequest, so each kind needs its own
    // index.
    names = {"userid", "password", "mobile", "checkcode", "logicscene"};
}

tagGetBangStatusRequest::tagGetBangStatusRequest() {
    names = {"userid", "password"};
}

tagGetSpreadInfoRequest::tagGetSpreadInfoRequest() {
    names = {"userid", "password"};
}

tagListSpreadRequest::tagListSpreadRequest() {
    names = {"userid", "password", "top"};
}

tagGetRewardRequest::tagGetRewardRequest() {
    names = {"userid", "password", "awardid"};
}

tagGetMatchDetailRequest::tagGetMatchDetailRequest() {
    names = {"kindid", "serverid", "matchstarttime"};
}

tagMatchRegisterRequest::tagMatchRegisterRequest() {
    names = {"userid", "password", "kindid", "serverid", "matchstarttime", "devicetype"};
}

tagMailListRequest::tagMailListRequest() {
    names = {"userid", "password", "getflag", "top", "website"};
}

tagSetMessageStatusRequest::tagSetMessageStatusRequest() {
    names = {"userid", "password", "openflag", "messageid"};
}

tagSetQuestionRequest::tagSetQuestionRequest() {
    names = {"userid", "password", "question", "mobile", "username"};
}

tagSuggestListRequest::tagSuggestListRequest() {
    names = {"userid", "password", "top"};
}
