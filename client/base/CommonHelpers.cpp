// Common client helpers. iconv does the GB2312/UTF-8 work; getrandom feeds identifiers.
#include "client/base/CommonHelpers.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <iconv.h>
#include <random>
#include <regex>
#include <sys/random.h>
#include <sys/time.h>
#include <unistd.h>
#include <vector>

#include "base/Clock.h"
#include "base/Director.h"
#include "base/FileUtils.h"
#include "platform/GLView.h"

namespace {

// Converts text between GB2312 and UTF-8, and gives the client its string, time, randomness, scene
// and input-check helpers. The conversions into a buffer run through one routine: it drops a half
// character at the end of the input, stores the input as the fallback, and replaces that with
// iconv's result only when all of it converted. TextEncoding tells the cutting helpers how to find
// character boundaries. GBK2UTF8 and UTF82GBK each reuse one buffer per thread, so a caller that
// needs two results of one direction must copy the first.
enum class TextEncoding { Utf8, Gb2312 };

// Length of the longest prefix of text[0, length) that ends on a character boundary and
// is at most limit bytes long.
size_t commonHelpersCutLength(const char* text, size_t length, size_t limit, TextEncoding encoding) {
    if (length <= limit) return length;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    if (encoding == TextEncoding::Utf8) {
        // length is above limit here, so bytes[limit], the first byte left out, is readable. For
        // one letter and two three-byte characters, limit 5 steps back to 4.
        size_t cut = limit;
        // Step back over continuation bytes so the cut lands before a lead byte.
        while (cut > 0 && (bytes[cut] & 0xC0) == 0x80) --cut;
        return cut;
    }
    // GB2312: a byte from 0x80 up opens a two-byte character.
    size_t pos = 0;
    // Boundaries are counted from the start, because a second byte can have the same value as a
    // first byte. Three two-byte characters with limit 5 give 4.
    while (pos < length) {
        size_t step = bytes[pos] >= 0x80 ? 2 : 1;
        if (pos + step > limit) break;
        pos += step;
    }
    return pos;
}

// The length of text[0, length) without a character cut off at its end (a fixed-size field
// filled to the brim ends mid-character): what a conversion can take whole.
size_t commonHelpersWholeLength(const char* text, size_t length, TextEncoding encoding) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    if (encoding == TextEncoding::Gb2312) {
        size_t pos = 0;
        while (pos < length) {
            const size_t step = bytes[pos] >= 0x80 ? 2 : 1;
            if (pos + step > length) break;
            pos += step;
        }
        return pos;
    }
    // lead ends one past the last byte that is not a continuation byte, so bytes[lead - 1] opens
    // the last character.
    size_t lead = length;
    while (lead > 0 && (bytes[lead - 1] & 0xC0) == 0x80) --lead;
    // Nothing but continuation bytes: the length stays as it is and the converter decides.
    if (lead == 0) return length;
    const unsigned char first = bytes[lead - 1];
    const size_t need = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
    // Two letters and the first two bytes of a three-byte character: 2 bytes present, 3 needed, so
    // the result is 2.
    return length - (lead - 1) < need ? lead - 1 : length;
}

// capacity must be at least 1, since capacity - 1 would wrap at 0. The converter checks this
// before calling.
void commonHelpersCopyCut(const char* text, size_t length, char* buffer, size_t capacity,
                          TextEncoding encoding) {
    size_t n = commonHelpersCutLength(text, length, capacity - 1, encoding);
    memcpy(buffer, text, n);
    buffer[n] = '\0';
}

// text must not point into buffer, which is cleared before text is read. A null text gives an
// empty string.
char* commonHelpersConvert(const char* text, char* buffer, size_t capacity, const char* to,
                           const char* from, TextEncoding fromEncoding, TextEncoding toEncoding) {
    if (!buffer || capacity == 0) return buffer;
    memset(buffer, 0, capacity);
    if (!text) return buffer;
    size_t n = commonHelpersWholeLength(text, strlen(text), fromEncoding);
    // A failed conversion leaves the input in the buffer.
    commonHelpersCopyCut(text, n, buffer, capacity, fromEncoding);
    if (n == 0) return buffer;

    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return buffer;
    // Four bytes per input byte is ample: a two-byte GB2312 character becomes at most three bytes
    // of UTF-8, and the other direction does not grow.
    std::vector<char> area(4 * n);
    char* in = const_cast<char*>(text);
    size_t inLeft = n;
    char* out = area.data();
    size_t outLeft = area.size();
    size_t rc = iconv(cd, &in, &inLeft, &out, &outLeft);
    iconv_close(cd);
    // Only -1 is an error; iconv returns a positive count for characters it converted
    // irreversibly, and those results are kept.
    if (rc == static_cast<size_t>(-1) || inLeft != 0) return buffer;

    // Clears the fallback, or the tail of a longer input would remain behind the new terminator.
    memset(buffer, 0, capacity);
    commonHelpersCopyCut(area.data(), area.size() - outLeft, buffer, capacity, toEncoding);
    return buffer;
}

thread_local char commonHelpersUtf8Buffer[kConvertBufferSize];
thread_local char commonHelpersGbBuffer[kConvertBufferSize];

} // namespace

char* GBK2UTF8Buf(const char* text, char* buffer, size_t capacity) {
    return commonHelpersConvert(text, buffer, capacity, "utf-8", "gb2312", TextEncoding::Gb2312,
                                TextEncoding::Utf8);
}

char* UTF82GBKBuf(const char* text, char* buffer, size_t capacity) {
    return commonHelpersConvert(text, buffer, capacity, "gb2312", "utf-8", TextEncoding::Utf8,
                                TextEncoding::Gb2312);
}

const char* GBK2UTF8(const char* text) {
    return GBK2UTF8Buf(text, commonHelpersUtf8Buffer, sizeof(commonHelpersUtf8Buffer));
}

// Works by size, not by terminator, so embedded NUL bytes are converted too. A half character at
// the end is missing from a converted result but still present when the text comes back unchanged.
std::string GBK2UTF8Text(const std::string& text) {
    if (text.empty()) return text;
    iconv_t cd = iconv_open("utf-8", "gb2312");
    if (cd == reinterpret_cast<iconv_t>(-1)) return text;
    std::vector<char> area(4 * text.size());
    char* in = const_cast<char*>(text.data());
    size_t inLeft = commonHelpersWholeLength(text.data(), text.size(), TextEncoding::Gb2312);
    char* out = area.data();
    size_t outLeft = area.size();
    const size_t rc = iconv(cd, &in, &inLeft, &out, &outLeft);
    iconv_close(cd);
    if (rc == static_cast<size_t>(-1) || inLeft != 0) return text;
    return std::string(area.data(), area.size() - outLeft);
}

const char* UTF82GBK(const char* text) {
    return UTF82GBKBuf(text, commonHelpersGbBuffer, sizeof(commonHelpersGbBuffer));
}

std::string ReplaceAll(const std::string& text, const std::string& from, const std::string& to) {
    // An empty from would match at every position without moving pos, and the loop would never
    // end.
    if (from.empty()) return text;
    std::string result;
    result.reserve(text.size());
    size_t pos = 0;
    for (;;) {
        size_t hit = text.find(from, pos);
        if (hit == std::string::npos) break;
        result.append(text, pos, hit - pos);
        result += to;
        pos = hit + from.size();
    }
    result.append(text, pos, std::string::npos);
    return result;
}

// Changes only A-Z, whatever the locale, so the bytes of multi-byte UTF-8 characters stay
// untouched.
void StringToLower(std::string& text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
}

// One letter and two double-byte characters with maxBytes 4 give 3 bytes. A lead byte at the very
// end without its second byte is dropped as well.
std::string CutGB2312Text(const std::string& text, size_t maxBytes) {
    size_t end = 0;
    while (end < text.size()) {
        const auto lead = static_cast<unsigned char>(text[end]);
        const size_t width = lead >= 0x81 && lead <= 0xFE ? 2 : 1;
        if (end + width > maxBytes || end + width > text.size()) break;
        end += width;
    }
    return text.substr(0, end);
}

std::string TypedTextToGB2312(const std::string& utf8) {
    if (utf8.empty()) return utf8;
    iconv_t cd = iconv_open("gb2312", "utf-8");
    // Without a converter each input byte becomes "?", so the result is still valid GB2312.
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(utf8.size(), '?');
    // A GB2312 character takes at most two bytes, and no UTF-8 character fewer than one.
    std::string area(2 * utf8.size() + 4, '\0');
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size();
    char* out = &area[0];
    size_t outLeft = area.size();
    // On an error iconv leaves in at the character it refused, with everything before it already
    // written to area. Each round therefore carries on from there.
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1)) break;
        if (errno != EILSEQ && errno != EINVAL) break;
        // One character the converter cannot take: a "?" in its place, then on after it.
        const auto lead = static_cast<unsigned char>(*in);
        // The lead byte gives the expected width; a byte that cannot open a character counts as
        // one.
        size_t width = 1;
        if (lead >= 0xF0 && lead <= 0xF7) width = 4;
        else if (lead >= 0xE0 && lead <= 0xEF) width = 3;
        else if (lead >= 0xC2 && lead <= 0xDF) width = 2;
        // Only continuation bytes really present are skipped. A four-byte emoji becomes one "?",
        // while a broken lead followed by a letter becomes "?" and keeps the letter.
        size_t taken = 1;
        while (taken < width && taken < inLeft && (static_cast<unsigned char>(in[taken]) & 0xC0) == 0x80) ++taken;
        in += taken;
        inLeft -= taken;
        *out++ = '?';
        // Each "?" uses one output byte for at least one input byte, so the size reckoned above
        // still holds.
        --outLeft;
        // Puts the converter back into its initial state after the error.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    area.resize(area.size() - outLeft);
    return area;
}

// A letter and a three-byte character with count 2 give 4 bytes and return 2. A count of 0 or less
// gives an empty out.
int SubStringByChars(std::string& out, int count, const char* text) {
    out.clear();
    if (!text) return 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    int taken = 0;
    size_t pos = 0;
    while (taken < count) {
        unsigned char lead = bytes[pos];
        if (lead == 0) break;
        size_t width = 1;
        if (lead >= 0xF0 && lead <= 0xF7) width = 4;
        else if (lead >= 0xE0) width = lead <= 0xEF ? 3 : 1;
        else if (lead >= 0xC0) width = 2;
        // Stray continuation bytes and invalid leads count as one byte each.
        size_t have = 0;
        while (have < width && bytes[pos + have] != 0) ++have;
        // The scan above stops at the terminator, so nothing past the end of the text is read.
        if (have < width) break;
        out.append(text + pos, width);
        pos += width;
        ++taken;
    }
    return taken;
}

// Wraps every 2^32 ms, about 49.7 days: 4294967 s and 296000 us give 0. Compare two values by
// unsigned difference, not by which is larger.
uint32_t TickMillisFrom(int64_t seconds, int64_t microseconds) {
    return static_cast<uint32_t>(static_cast<uint64_t>(seconds * 1000 + microseconds / 1000));
}

uint32_t GetTickMillis() {
    // Goes through 64 bits because converting a double that is too large straight to 32 bits is
    // undefined.
    return static_cast<uint32_t>(static_cast<uint64_t>(ge::clockSeconds() * 1000.0));
}

uint32_t GetWallMillis() {
    timeval tv{};
    gettimeofday(&tv, nullptr);
    return TickMillisFrom(tv.tv_sec, tv.tv_usec);
}

tagDateTime GetLocalDateTime() {
    tagDateTime dt{};
    time_t now = time(nullptr);
    tm local{};
    // On failure every field is 0, so a month of 0 marks an unusable date.
    if (now == static_cast<time_t>(-1) || !localtime_r(&now, &local)) return dt;
    dt.year = static_cast<uint16_t>(local.tm_year + 1900);
    dt.month = static_cast<uint16_t>(local.tm_mon + 1);
    dt.day = static_cast<uint16_t>(local.tm_mday);
    dt.hour = static_cast<uint16_t>(local.tm_hour);
    dt.minute = static_cast<uint16_t>(local.tm_min);
    dt.second = static_cast<uint16_t>(local.tm_sec);
    return dt;
}

// done carries through all the sources, so each one fills only what the one before left over.
// Short reads and interrupted calls are continued.
void FillSecureRandom(void* bytes, size_t length) {
    auto* out = static_cast<unsigned char*>(bytes);
    size_t done = 0;
    while (done < length) {
        ssize_t got = getrandom(out + done, length - done, 0);
        if (got > 0) {
            done += static_cast<size_t>(got);
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else {
            break;
        }
    }
    if (done == length) return;
    // Kernels without getrandom: the device, then the library's non-deterministic source.
    int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        while (done < length) {
            ssize_t got = read(fd, out + done, length - done);
            if (got > 0) done += static_cast<size_t>(got);
            else if (got < 0 && errno == EINTR) continue;
            else break;
        }
        close(fd);
    }
    std::random_device device;
    while (done < length) out[done++] = static_cast<unsigned char>(device());
}

// All 16 bytes are random; no version or variant bits of a standard UUID are set.
void CreateRandomGuid(tagRandomGuid& guid) {
    FillSecureRandom(&guid, sizeof(guid));
}

int GetRandom() {
    return rand();
}

void SetErrno(int value) {
    errno = value;
}

int GetErrno() {
    return errno;
}

int GetWebsiteID() {
    return 1;
}

std::string GetWritablePath() {
    return ge::FileUtils::getInstance()->getWritablePath();
}

void RunWithScene(ge::Scene* scene) {
    ge::Director::getInstance()->runWithScene(scene);
}

void PushScene(ge::Scene* scene) {
    ge::Director::getInstance()->pushScene(scene);
}

void PopScene() {
    ge::Director::getInstance()->popScene();
}

size_t GetSceneStackLevel() {
    return ge::Director::getInstance()->getSceneStackSize();
}

void PopToSceneStackLevel(size_t level) {
    ge::Director* director = ge::Director::getInstance();
    // With four scenes on the stack, only levels 1 to 3 reach the director.
    if (level == 0 || level >= director->getSceneStackSize()) return;
    director->popToSceneStackLevel(static_cast<int>(level));
}

ge::Scene* GetRunningScene() {
    return ge::Director::getInstance()->getRunningScene();
}

void SetDesignResolution() {
    ge::GLView* view = ge::Director::getInstance()->getOpenGLView();
    if (view) view->setDesignResolutionSize(960, 640, 0);
}

// The caller owns the returned file and closes it; null means a null argument or a failed open.
FILE* OpenFile(const char* path, const char* mode) {
    if (!path || !mode) return nullptr;
    return fopen(path, mode);
}

// The whole text must match, so empty text, signs and spaces give false. The pattern is built
// once, on the first call.
bool IsNumeric(const std::string& text) {
    static const std::regex pattern("[0-9]+", std::regex::ECMAScript);
    return std::regex_match(text, pattern);
}

// The two lookaheads refuse text that is all digits or all letters: "abcd1234" passes, "12345678"
// does not. The length is 8 to 15.
bool IsValidPassword(const std::string& text) {
    static const std::regex pattern("^(?![0-9]+$)(?![A-Za-z]+$)[0-9A-Za-z]{8,15}$",
                                    std::regex::ECMAScript);
    return std::regex_match(text, pattern);
}

// Eleven digits starting with 1, without country code or separators.
bool IsMobileNumber(const std::string& text) {
    static const std::regex pattern("1[0-9]{10}", std::regex::ECMAScript);
    return std::regex_match(text, pattern);
}

// Empty text is blank, and so is text made only of multi-byte characters.
bool IsBlankString(const std::string& text) {
    for (unsigned char c : text) {
        if (c >= 0x21 && c <= 0x7E) return false;
    }
    return true;
}

// Tests the bit of value 4: flags 5 is visible, flags 3 is not.
bool IsKindVisible(uint32_t flags) {
    return (flags & 4u) != 0;
}

void DebugLog(const void* node, const char* format, ...) {
    (void)node;
    (void)format;
}
