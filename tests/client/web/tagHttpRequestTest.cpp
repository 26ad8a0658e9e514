// Web-API request records: every kind's parameter names and presets, values by position, the
// form body and its percent-encoding checked against a plain form decoder.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "client/web/tagHttpRequest.h"

namespace {

// Builds one request of each listed kind through a table of factories and compares its name list,
// its preset values and its encoded body with the expected ones. The table test derives the
// expected body from the row itself, so a further kind needs a row here and a new row count. The
// other tests drive single records through SetValue and GetValue and read the body from
// GetQueryString or BuildQueryString. The last test sends bodies through a decoder written here,
// so the encoder is checked against independent code. Each test makes its own records, so no state
// passes between them.
struct RequestKind {
    const char* name;
    std::function<std::unique_ptr<tagHttpRequest>()> make;
    std::vector<std::string> names;
    std::map<std::string, std::string> presets;
};

// Returns a factory and not a record, so each call gives a fresh request that no earlier test step
// has changed. The caller owns it through the base pointer and destroys it through tagHttpRequest.
template <class T>
std::function<std::unique_ptr<tagHttpRequest>()> requestMaker() {
    return [] { return std::unique_ptr<tagHttpRequest>(new T()); };
}

// The order inside a name list is part of the expectation: it is the order of the body and the
// numbering SetValue uses. The order of the rows is free.
std::vector<RequestKind> allRequestKinds() {
    return {
        {"appoptions", requestMaker<tagAppOptionsRequest>(), {"os", "website", "pv"}, {}},
        {"smscode", requestMaker<tagSmsCodeRequest>(), {"mobile", "logicscene", "website", "webcode"}, {}},
        {"register", requestMaker<tagRegisterRequest>(),
         {"accounts", "nickname", "password", "spreaderaccounts", "checkcode", "logicscene", "userentrypoint",
          "cooperchannel", "devicetype", "machineserical"},
         {}},
        {"visitor", requestMaker<tagVisitorRequest>(),
         {"accounts", "nickname", "password", "userentrypoint", "cooperchannel", "devicetype", "machineserical"},
         {{"userentrypoint", "www"}, {"cooperchannel", "CC_Velmor"}}},
        {"findpass", requestMaker<tagFindPassRequest>(), {"mobile", "password", "checkcode", "logicscene", "findpass"},
         {}},
        {"listnotice", requestMaker<tagListNoticeRequest>(), {"top", "website", "classcode"}, {}},
        {"listactivity", requestMaker<tagListActivityRequest>(), {"top", "website"}, {}},
        {"goldlist", requestMaker<tagGoldListRequest>(), {"t"}, {}},
        {"memberlist", requestMaker<tagMemberListRequest>(), {"t"}, {}},
        {"paylog", requestMaker<tagPayLogRequest>(), {"top", "userid", "password"}, {}},
        {"payorder", requestMaker<tagPayOrderRequest>(), {"userid", "password", "giftid", "pid", "quickpay"}, {}},
        {"quickpay", requestMaker<tagQuickPayRequest>(), {"giftid", "pid"}, {}},
        {"iapquickpay", requestMaker<tagIAPQuickPayRequest>(), {"giftid", "pid"}, {}},
        {"iapcheck", requestMaker<tagIAPCheckRequest>(), {"userid", "password", "giftid", "transreceipt"}, {}},
        {"sortgold", requestMaker<tagSortGoldRequest>(), {"top"}, {}},
        {"sortcharm", requestMaker<tagSortCharmRequest>(), {"top"}, {}},
        {"getbangstatus", requestMaker<tagGetBangStatusRequest>(), {"userid", "password"}, {}},
        {"bangmobile", requestMaker<tagBangMobileRequest>(),
         {"userid", "password", "mobile", "checkcode", "logicscene"}, {}},
        {"getspreadinfo", requestMaker<tagGetSpreadInfoRequest>(), {"userid", "password"}, {}},
        {"listspread", requestMaker<tagListSpreadRequest>(), {"userid", "password", "top"}, {}},
        {"getreward", requestMaker<tagGetRewardRequest>(), {"userid", "password", "awardid"}, {}},
        {"getmatchdetail", requestMaker<tagGetMatchDetailRequest>(), {"kindid", "serverid", "matchstarttime"}, {}},
        {"matchregister", requestMaker<tagMatchRegisterRequest>(),
         {"userid", "password", "kindid", "serverid", "matchstarttime", "devicetype"}, {}},
        {"maillist", requestMaker<tagMailListRequest>(), {"userid", "password", "getflag", "top", "website"}, {}},
        {"setmessagestatus", requestMaker<tagSetMessageStatusRequest>(),
         {"userid", "password", "openflag", "messageid"}, {}},
        {"setquestion", requestMaker<tagSetQuestionRequest>(),
         {"userid", "password", "question", "mobile", "username"}, {}},
        {"suggestlist", requestMaker<tagSuggestListRequest>(), {"userid", "password", "top"}, {}},
    };
}

// Standard form decoding: split on "&" and "=", then %XX to bytes ("+" is kept as it is).
std::vector<std::pair<std::string, std::string>> decodeForm(const std::string& body) {
    // Runs on one name or value after the split, so a decoded "&" or "=" can't be taken for a
    // separator.
    auto unescape = [](const std::string& text) {
        std::string out;
        for (size_t i = 0; i < text.size(); ++i) {
            // Both hex digits must lie inside the text: "%41" has i + 2 = 2 < 3 and is decoded,
            // while a cut "%4" at the end is copied as it stands.
            if (text[i] == '%' && i + 2 < text.size()) {
                out.push_back(static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
                // Steps over the two digits; the loop's own ++i steps over the percent sign.
                i += 2;
            } else {
                out.push_back(text[i]);
            }
        }
        return out;
    };
    std::vector<std::pair<std::string, std::string>> pairs;
    size_t start = 0;
    // With "<=" the empty piece after a final "&" is still read, and an empty body gives one pair
    // of empty strings. The count of pairs is therefore the count of "&" plus one.
    while (start <= body.size()) {
        size_t end = body.find('&', start);
        // The last piece has no "&" behind it. Ending it at the body's size moves start to size +
        // 1, which ends the loop.
        if (end == std::string::npos) end = body.size();
        std::string pair = body.substr(start, end - start);
        size_t eq = pair.find('=');
        // Splits at the first "=" only, so "a=b=c" gives "a" and "b=c". A piece without "="
        // becomes a name with an empty value.
        pairs.emplace_back(unescape(pair.substr(0, eq)), eq == std::string::npos ? "" : unescape(pair.substr(eq + 1)));
        start = end + 1;
    }
    return pairs;
}

TEST(tagHttpRequestTest, everyKindHasItsNamesAndPresets) {
    std::vector<RequestKind> kinds = allRequestKinds();
    ASSERT_EQ(kinds.size(), 27u);
    for (const RequestKind& kind : kinds) {
        std::unique_ptr<tagHttpRequest> request = kind.make();
        EXPECT_EQ(request->names, kind.names) << kind.name;
        // The whole map is compared: a name without a preset must have no entry at all, not an
        // entry with an empty text.
        EXPECT_EQ(request->values, kind.presets) << kind.name;
        std::string expected;
        for (size_t i = 0; i < kind.names.size(); ++i) {
            if (i > 0) expected += "&";
            auto preset = kind.presets.find(kind.names[i]);
            // A name without a preset still goes out as "name=". Presets are added here unencoded,
            // which works because their letters and underscore need no escaping.
            expected += kind.names[i] + "=" + (preset == kind.presets.end() ? "" : preset->second);
        }
        EXPECT_EQ(request->GetQueryString(), expected) << kind.name;
    }
}

TEST(tagHttpRequestTest, freshBodiesOfTheKindsWithFixedTexts) {
    EXPECT_EQ(tagSmsCodeRequest().GetQueryString(), "mobile=&logicscene=&website=&webcode=");
    // The reset goes out with its scene word and the findpass flag both empty.
    EXPECT_EQ(tagFindPassRequest().GetQueryString(), "mobile=&password=&checkcode=&logicscene=&findpass=");
    std::string visitor = tagVisitorRequest().GetQueryString();
    EXPECT_NE(visitor.find("userentrypoint=www"), std::string::npos);
    EXPECT_NE(visitor.find("cooperchannel=CC_Velmor"), std::string::npos);
    // The base request declares no names, so its body has neither a separator nor an equals sign.
    EXPECT_EQ(tagHttpRequest().GetQueryString(), "");
}

TEST(tagHttpRequestTest, valuesAreSetByPositionAndTheLaterWins) {
    tagPayOrderRequest order;
    order.SetValue(0, "1001");
    order.SetValue(2, "first");
    order.SetValue(2, "second");
    order.SetValue(4, "0");
    // quickpay has position 4, so 5 is just past the list. It and the negative position must be
    // dropped without changing the body or adding a name.
    order.SetValue(5, "ignored");
    order.SetValue(-1, "ignored");
    EXPECT_EQ(order.GetQueryString(), "userid=1001&password=&giftid=second&pid=&quickpay=0");
    std::string out;
    order.BuildQueryString(out);
    EXPECT_EQ(out, order.GetQueryString());
    // The text already in out must be replaced, not appended to.
    out = "kept";
    order.BuildQueryString(out);
    EXPECT_EQ(out, order.GetQueryString());

    std::string value = "unchanged";
    // GetValue leaves its output alone when there is nothing to read, so a caller has to give the
    // variable a sensible content first.
    order.GetValue(1, value);   // never set
    EXPECT_EQ(value, "unchanged");
    order.GetValue(9, value);   // outside the list
    EXPECT_EQ(value, "unchanged");
    order.GetValue(2, value);
    EXPECT_EQ(value, "second");
    tagVisitorRequest visitor;
    // A preset is readable by position without any SetValue; userentrypoint is the fourth name,
    // position 3.
    visitor.GetValue(3, value);
    EXPECT_EQ(value, "www");
}

TEST(tagHttpRequestTest, valuesArePercentEncoded) {
    struct Case {
        // A std::string and not a C string, so a value can carry a NUL byte: the three bytes "a",
        // NUL, "b" must give "a%00b".
        std::string value;
        std::string encoded;
    };
    const Case cases[] = {
        {" ", "%20"},
        {"&", "%26"},
        {"=", "%3D"},
        {"+", "%2B"},
        {"%", "%25"},
        {"/", "%2F"},
        {"-._~", "-._~"},
        {"AZaz09", "AZaz09"},
        {"\xE6\xB8\xB8\xE6\x88\x8F", "%E6%B8%B8%E6%88%8F"},   // "游戏" in UTF-8
        {std::string("a\0b", 3), "a%00b"},
        {"\n\x7F\xFF", "%0A%7F%FF"},
    };
    for (const Case& c : cases) {
        tagSetQuestionRequest question;
        question.SetValue(2, c.value);
        // Position 2 lies between empty neighbours, so an unescaped "&" or "=" would visibly break
        // the surrounding names.
        EXPECT_EQ(question.GetQueryString(), "userid=&password=&question=" + c.encoded + "&mobile=&username=")
            << c.encoded;
        EXPECT_EQ(PercentEncodeFormText(c.value), c.encoded);
    }
}

TEST(tagHttpRequestTest, formDecoderGetsBackExactlyWhatWasSet) {
    const std::string receipt = "ewoJInNpZ25hdHVyZSIgPSAiQXBNVUJDOD+/ZHJ3a3c9PSI7Cn0=";
    // A raw "&" in this text would split it and give six pairs where five are expected.
    const std::string question = "a=b&c=d + 100% 好";
    tagIAPCheckRequest check;
    check.SetValue(0, "42");
    check.SetValue(1, "0123456789abcdef0123456789abcdef");
    check.SetValue(2, "com.plaza.gold6");
    check.SetValue(3, receipt);
    auto pairs = decodeForm(check.GetQueryString());
    // Stops the test here on a wrong count, because the next lines index up to pairs[3].
    ASSERT_EQ(pairs.size(), 4u);
    EXPECT_EQ(pairs[2].second, "com.plaza.gold6");
    EXPECT_EQ(pairs[3].first, "transreceipt");
    EXPECT_EQ(pairs[3].second, receipt);

    tagSetQuestionRequest feedback;
    feedback.SetValue(2, question);
    pairs = decodeForm(feedback.GetQueryString());
    ASSERT_EQ(pairs.size(), 5u);
    EXPECT_EQ(pairs[2].second, question);
}

} // namespace
