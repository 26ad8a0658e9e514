// Common client helpers: GB2312/UTF-8 conversion, string helpers, the millisecond clock,
// random identifiers and input checks. Main thread only, except GetTickMillis, GetWallMillis,
// CreateRandomGuid and FillSecureRandom, which any thread may call.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace ge {
class Scene;
}

// Capacity of each conversion buffer, terminator included.
constexpr size_t kConvertBufferSize = 1024;

// Local date and time; day of week and milliseconds are always 0.
struct tagDateTime {
    uint16_t year;
    uint16_t month;
    uint16_t dayOfWeek;
    uint16_t day;
    uint16_t hour;
    uint16_t minute;
    uint16_t second;
    uint16_t milliseconds;
};

// 16-byte random identifier.
struct tagRandomGuid {
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];
};

// [SECTION] Text conversion
// Server text is GB2312; everything inside the client is UTF-8. Only GB2312 data is ever
// passed to GBK2UTF8: a UTF-8 literal may happen to be valid GB2312 and would be garbled.
// A failed conversion returns the input, cut to the buffer. Results are cut at the last
// whole character that fits in capacity - 1 bytes and are always NUL-terminated.
char* GBK2UTF8Buf(const char* text, char* buffer, size_t capacity);
char* UTF82GBKBuf(const char* text, char* buffer, size_t capacity);
// The same into a per-thread 1024-byte buffer, valid until the next call of that direction.
const char* GBK2UTF8(const char* text);
const char* UTF82GBK(const char* text);
// The same rule without a length limit, for reply texts of any size: the whole text converted,
// or the text unchanged when it is not GB2312.
std::string GBK2UTF8Text(const std::string& text);

// [SECTION] String helpers
// Replaces every occurrence of from, left to right, never searching inserted text again.
std::string ReplaceAll(const std::string& text, const std::string& from, const std::string& to);
void StringToLower(std::string& text);
// Takes up to count characters of UTF-8 text into out; returns the number taken.
// A sequence cut short by the end of the text is not taken.
int SubStringByChars(std::string& out, int count, const char* text);

// At most maxBytes of GB2312 text, never splitting a double-byte character (lead 0x81-0xFE).
std::string CutGB2312Text(const std::string& text, size_t maxBytes);
// Typed UTF-8 text as it goes to a server: every character in GB2312, each one GB2312 lacks
// (and each broken UTF-8 byte) as "?", so the result is GB2312 through and through and
// CutGB2312Text cuts it between whole characters. Any length.
std::string TypedTextToGB2312(const std::string& utf8);

// [SECTION] Time, identifiers, errors
// Milliseconds on the engine's one clock (the host's run-loop clock: virtual under
// --virtual-clock), cut to 32 bits: what the client's deadlines and intervals count.
uint32_t GetTickMillis();
// Wall-clock seconds * 1000 + microseconds / 1000, cut to 32 bits: only a seed of randomness
// reads it, which must differ between runs and devices as the one clock does not.
uint32_t GetWallMillis();
uint32_t TickMillisFrom(int64_t seconds, int64_t microseconds);
tagDateTime GetLocalDateTime();
// Identifier from the operating system's random source; never touches rand()'s state.
void CreateRandomGuid(tagRandomGuid& guid);
// Fills bytes from the operating system's random source (for anything that protects).
void FillSecureRandom(void* bytes, size_t length);
int GetRandom();
void SetErrno(int value);
int GetErrno();
int GetWebsiteID();

// [SECTION] Files and scenes
std::string GetWritablePath();
FILE* OpenFile(const char* path, const char* mode);
void RunWithScene(ge::Scene* scene);
void PushScene(ge::Scene* scene);
void PopScene();
// Scenes on the director's stack; popping to a level at or above it, or to 0, does nothing.
size_t GetSceneStackLevel();
void PopToSceneStackLevel(size_t level);
ge::Scene* GetRunningScene();
// Design resolution 960 x 640, each axis scaled on its own; nothing before the GL view exists.
void SetDesignResolution();

// [SECTION] Input checks
bool IsNumeric(const std::string& text);
bool IsValidPassword(const std::string& text);
bool IsMobileNumber(const std::string& text);
// True when no byte is a visible ASCII character (0x21-0x7E).
bool IsBlankString(const std::string& text);
bool IsKindVisible(uint32_t flags);

// Kept for the game-list dumps; prints nothing.
void DebugLog(const void* node, const char* format, ...);
