// The identity of a new visitor account: a nickname, an account name and a password, made on
// the client before the web service is asked to create the account. Main thread only (the
// nickname and account share the C library's generator).
#pragma once

#include <cstddef>
#include <string>

constexpr size_t kVisitorSurnameCount = 596;
constexpr size_t kVisitorGivenNameCount = 539;

extern const char* const VisitorSurnames[kVisitorSurnameCount];
extern const char* const VisitorGivenNames[kVisitorGivenNameCount];

// Surname + given name + digits decimal digits. The names follow the generator's previous
// seeding; the digits are drawn after seeding it with the millisecond clock.
std::string MakeVisitorNickname(int digits);
// prefix + digits decimal digits + suffix, after seeding with the millisecond clock.
std::string MakeVisitorAccount(int digits, const std::string& prefix, const std::string& suffix);
// prefix + length characters of [a-z0-9] with at least one letter and one digit, from the
// operating system's random source. length must be 8-15 (what a password may be); any other
// length gives "" and a log line.
std::string MakeVisitorPassword(int length, const std::string& prefix, const std::string& suffix);
