// Visitor identities: account digits, password alphabet and rules, nickname parts and tables.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "client/base/CommonHelpers.h"
#include "client/ui/VisitorIdentity.h"

namespace {

// Characters of a UTF-8 text (the names are all three-byte characters).
size_t utf8Chars(const std::string& text) {
    size_t n = 0;
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;
    return n;
}

TEST(VisitorIdentityTest, accountIsPrefixDigitsAndSuffix) {
    EXPECT_EQ(MakeVisitorAccount(0, "vp", ""), "vp");
    const std::regex eight("^vp[0-9]{8}$");
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(std::regex_match(MakeVisitorAccount(8, "vp", ""), eight));
    EXPECT_TRUE(std::regex_match(MakeVisitorAccount(3, "a", "z"), std::regex("^a[0-9]{3}z$")));
}

TEST(VisitorIdentityTest, passwordIsEightOfTheAlphabetWithLetterAndDigit) {
    const std::regex shape("^[a-z0-9]{8}$");
    std::set<std::string> seen;
    for (int i = 0; i < 300; ++i) {
        const std::string p = MakeVisitorPassword(8, "", "");
        ASSERT_TRUE(std::regex_match(p, shape)) << p;
        ASSERT_TRUE(IsValidPassword(p)) << p;   // neither only digits nor only letters
        seen.insert(p);
    }
    EXPECT_GT(seen.size(), 290u);   // drawn from the secure source, not a reseeded clock
    EXPECT_TRUE(std::regex_match(MakeVisitorPassword(15, "<", ">"), std::regex("^<[a-z0-9]{15}>$")));
}

TEST(VisitorIdentityTest, passwordLengthThatNoPasswordCanHaveGivesEmpty) {
    // Such lengths could never pass the password check; the generator must not spin.
    for (int length : {0, 7, 16, -1}) EXPECT_EQ(MakeVisitorPassword(length, "p", "s"), "") << length;
}

TEST(VisitorIdentityTest, nicknameIsSurnameGivenNameAndDigits) {
    ASSERT_STREQ(VisitorSurnames[0], "赵");
    ASSERT_STREQ(VisitorSurnames[9], "陈");
    ASSERT_STREQ(VisitorGivenNames[0], "梦琪");
    ASSERT_STREQ(VisitorGivenNames[9], "傲珊");
    // One-character surnames first, then 81 two-character ones; given names are two characters.
    for (size_t i = 0; i < kVisitorSurnameCount; ++i) {
        EXPECT_EQ(utf8Chars(VisitorSurnames[i]), i < 515 ? 1u : 2u) << i;
    }
    for (size_t i = 0; i < kVisitorGivenNameCount; ++i) EXPECT_EQ(utf8Chars(VisitorGivenNames[i]), 2u) << i;

    std::set<std::string> surnames(VisitorSurnames, VisitorSurnames + kVisitorSurnameCount);
    std::set<std::string> given(VisitorGivenNames, VisitorGivenNames + kVisitorGivenNameCount);
    EXPECT_EQ(surnames.size(), kVisitorSurnameCount);
    EXPECT_EQ(given.size(), kVisitorGivenNameCount);
    for (int i = 0; i < 50; ++i) {
        const std::string nick = MakeVisitorNickname(4);
        ASSERT_TRUE(std::regex_search(nick, std::regex("[0-9]{4}$"))) << nick;
        const std::string names = nick.substr(0, nick.size() - 4);
        const std::string givenName = names.substr(names.size() - 6);   // two 3-byte characters
        EXPECT_EQ(given.count(givenName), 1u) << nick;
        EXPECT_EQ(surnames.count(names.substr(0, names.size() - 6)), 1u) << nick;
    }
}

} // namespace
