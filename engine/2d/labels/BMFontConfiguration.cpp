// ge::BMFontConfiguration: the .fnt readers and the configuration cache. Main thread only.
// Both readers treat the file as untrusted: missing keys read as 0 and binary blocks are
// bounds-checked against the bytes actually read.
#include "2d/labels/BMFontConfiguration.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/Data.h"
#include "base/FileUtils.h"
#include "base/Log.h"
#include "base/RefPtr.h"

namespace ge {

namespace {

// Loads bitmap-font descriptions from .fnt files and shares the parsed results through one map,
// made on the first load and destroyed by FNTConfigRemoveCache. A load turns the name into a cache
// key and, on a miss, builds an object whose initWithFNTfile reads the whole file. A leading "BMF"
// sends the bytes to the binary reader; anything else is split into lines and dispatched on how
// each line begins. Both readers fill the same dictionaries, atlas name, height and padding, and
// return the set of glyph ids, which being non-null marks success.
std::unordered_map<std::string, RefPtr<BMFontConfiguration>>* s_bmfontConfigurations = nullptr;

// The text after "key" where key starts the line or follows a blank, up to the next space;
// empty when the line has no such key.
std::string bmfontTokenValue(const std::string& line, const char* key) {
    const size_t keyLength = std::strlen(key);
    size_t pos = line.find(key);
    // Skips hits that are only the tail of a longer key: for "id=" in "grid=7 id=65" the match at
    // index 2 follows an 'r', so the search goes on and the value is "65".
    while (pos != std::string::npos && pos > 0 && line[pos - 1] != ' ' && line[pos - 1] != '\t') {
        pos = line.find(key, pos + 1);
    }
    if (pos == std::string::npos) return std::string();
    const size_t start = pos + keyLength;
    // Only a space ends a value, so one that contains spaces comes back cut short;
    // parseImageFileName therefore reads between the quotes instead.
    const size_t end = line.find(' ', start);
    return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

long bmfontTokenLong(const std::string& line, const char* key) {
    const std::string value = bmfontTokenValue(line, key);
    if (value.empty()) return 0;
    // strtol reports overflow only through errno and never clears it, so a stale ERANGE would
    // otherwise turn a good number into 0.
    errno = 0;
    const long n = std::strtol(value.c_str(), nullptr, 10);
    return errno == ERANGE ? 0 : n;
}

unsigned int bmfontTokenUnsigned(const std::string& line, const char* key) {
    // A negative number wraps: "id=-1" becomes 4294967295.
    return static_cast<unsigned int>(bmfontTokenLong(line, key));
}

float bmfontTokenFloat(const std::string& line, const char* key) {
    const std::string value = bmfontTokenValue(line, key);
    return value.empty() ? 0.0f : std::strtof(value.c_str(), nullptr);
}

int16_t bmfontTokenShort(const std::string& line, const char* key) {
    // Keeps the low 16 bits, so -3 stays -3 while 70000 wraps to 4464.
    return static_cast<int16_t>(bmfontTokenLong(line, key) & 0xffff);
}

bool bmfontStartsWith(const std::string& line, const char* prefix) {
    return line.compare(0, std::strlen(prefix), prefix) == 0;
}

// Assembles the value byte by byte, low byte first, so neither the host's byte order nor the
// pointer's alignment matters: 34 12 (hex) reads as 0x1234. The caller must have checked that the
// bytes exist.
uint16_t bmfontReadU16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// The same two bytes as a signed value: FE FF (hex) reads as -2.
int16_t bmfontReadS16(const unsigned char* p) { return static_cast<int16_t>(bmfontReadU16(p)); }
uint32_t bmfontReadU32(const unsigned char* p) {
    // Each byte is widened before its shift, since a top byte of 0x80 or more would not fit a
    // signed int once moved up 24 bits.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

} // namespace

BMFontConfiguration* FNTConfigLoadFile(const std::string& fntFile) {
    if (!s_bmfontConfigurations)
        s_bmfontConfigurations = new std::unordered_map<std::string, RefPtr<BMFontConfiguration>>();
    // One description per file, whatever the spelling.
    FileUtils* files = FileUtils::getInstance();
    const std::string fullPath = files ? files->fullPathForFilename(fntFile) : std::string();
    // A file that cannot be resolved is keyed by the name as given.
    const std::string key = fullPath.empty() ? fntFile : fileCacheKey(fullPath);
    auto it = s_bmfontConfigurations->find(key);
    if (it != s_bmfontConfigurations->end()) return it->second;
    BMFontConfiguration* config = BMFontConfiguration::create(fntFile);
    // Only successes are stored, so a file that failed to parse is tried again at the next call.
    // The map's reference keeps the object alive after the autorelease pool drops its own; a
    // caller that keeps the pointer past FNTConfigRemoveCache needs a reference too.
    if (config) (*s_bmfontConfigurations)[key] = config;
    return config;
}

void FNTConfigRemoveCache() {
    if (!s_bmfontConfigurations) return;
    delete s_bmfontConfigurations;
    // The null lets a later FNTConfigLoadFile start a new map instead of using the deleted one.
    s_bmfontConfigurations = nullptr;
}

BMFontConfiguration* BMFontConfiguration::create(const std::string& fntFile) {
    auto* config = new (std::nothrow) BMFontConfiguration();
    if (config && config->initWithFNTfile(fntFile)) {
        // The caller gets a borrowed object that it must retain to keep; on failure nothing has
        // been handed out yet, so plain delete is enough.
        config->autorelease();
        return config;
    }
    delete config;
    return nullptr;
}

BMFontConfiguration::BMFontConfiguration() = default;

BMFontConfiguration::~BMFontConfiguration() {
    purgeFontDefDictionary();
    purgeKerningDictionary();
    atlasName.clear();
    delete characterSet;
}

bool BMFontConfiguration::initWithFNTfile(const std::string& fntFile) {
    delete characterSet;
    characterSet = parseConfigFile(fntFile);
    // Success means the file was read, not that it held glyphs: a text with no recognised line
    // gives an empty set and still returns true.
    return characterSet != nullptr;
}

std::string BMFontConfiguration::getDescription() const {
    return formatString("<BMFontConfiguration = %p | Glyphs:%d Kernings:%d | Image = %s>",
                        static_cast<const void*>(this), static_cast<int>(fontDefDictionary.size()),
                        static_cast<int>(kerningDictionary.size()), atlasName.c_str());
}

int BMFontConfiguration::kerningAmount(unsigned int first, unsigned int second) const {
    // The key packs both ids into one int, the first in the upper half: 65 and 86 give 65 * 65536
    // + 86 = 4259926. Both readers store under the same function, so lookups must go through it
    // too.
    auto it = kerningDictionary.find(kerningKey(first, second));
    return it == kerningDictionary.end() ? 0 : it->second;
}

std::set<unsigned int>* BMFontConfiguration::parseConfigFile(const std::string& controlFile) {
    FileUtils* files = FileUtils::getInstance();
    if (!files) return nullptr;
    const std::string fullPath = files->fullPathForFilename(controlFile);
    Data data = files->getDataFromFile(fullPath);
    if (data.isNull()) return nullptr;

    // These bytes belong to data, so they may be used only until this function returns; both
    // readers copy what they keep.
    const unsigned char* bytes = data.getBytes();
    const size_t size = static_cast<size_t>(data.getSize());
    // Page names are relative to where the description was found.
    if (size >= 3 && std::memcmp(bytes, "BMF", 3) == 0) return parseBinaryConfigFile(bytes, size, fullPath);

    auto* validChars = new std::set<unsigned int>();
    // The length is passed explicitly, so the text needs no terminating zero.
    const std::string contents(reinterpret_cast<const char*>(bytes), size);
    size_t lineStart = 0;
    while (lineStart < contents.size()) {
        size_t lineEnd = contents.find('\n', lineStart);
        // A last line without a newline still gets parsed.
        if (lineEnd == std::string::npos) lineEnd = contents.size();
        std::string line = contents.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;
        // Files with CRLF line ends would otherwise leave a '\r' on the last value.
        if (!line.empty() && line.back() == '\r') line.pop_back();

        if (bmfontStartsWith(line, "info face")) {
            parseInfoArguments(line);
        } else if (bmfontStartsWith(line, "common lineHeight")) {
            parseCommonArguments(line);
        } else if (bmfontStartsWith(line, "page id")) {
            parseImageFileName(line, fullPath);
        } else if (bmfontStartsWith(line, "chars c")) {
            // the character count: the glyph lines say it all
        } else if (bmfontStartsWith(line, "char")) {
            BMFontDef def;
            parseCharacterDefinition(line, &def);
            // A repeated id replaces the earlier glyph. The "chars c" test has to stay ahead of
            // this branch, because the count line also starts with "char" and would be stored as a
            // glyph with id 0.
            fontDefDictionary[def.charID] = def;
            validChars->insert(def.charID);
        } else if (bmfontStartsWith(line, "kerning first")) {
            parseKerningEntry(line);
        }
    }
    return validChars;
}

std::set<unsigned int>* BMFontConfiguration::parseBinaryConfigFile(const unsigned char* data, size_t size,
                                                                   const std::string& controlFile) {
    auto* validChars = new std::set<unsigned int>();
    size_t pos = 4;  // "BMF" and the version byte
    // A block header is one type byte and a four-byte size. Requiring all five here also
    // guarantees pos <= size after the step below, so size - pos cannot wrap.
    while (pos + 5 <= size) {
        const unsigned char blockType = data[pos];
        const uint32_t blockSize = bmfontReadU32(data + pos + 1);
        pos += 5;
        // Comparing with the bytes left avoids the sum pos + blockSize, which could overflow where
        // size_t has 32 bits.
        if (blockSize > size - pos) {
            logWarning("BMFontConfiguration: block %u of %s runs past the end of the file; the rest is ignored",
                blockType, controlFile.c_str());
            // Blocks read before this one are kept, and the load still succeeds.
            break;
        }
        const unsigned char* block = data + pos;
        switch (blockType) {
        case 1:  // info
            // The last byte read is block[10], hence at least 11; a shorter block leaves the
            // padding as it was.
            if (blockSize >= 11) {
                padding.top = block[7];
                padding.right = block[8];
                padding.bottom = block[9];
                padding.left = block[10];
            }
            break;
        case 2:  // common
            if (blockSize >= 2) commonHeight = bmfontReadU16(block);
            break;
        case 3: {  // pages: only the first name is used
            size_t length = 0;
            while (length < blockSize && block[length] != 0) ++length;
            // The scan above stops at the block's end if there is no zero byte, so the name never
            // reaches into the next block.
            const std::string pageFile(reinterpret_cast<const char*>(block), length);
            FileUtils* files = FileUtils::getInstance();
            if (files && !pageFile.empty()) atlasName = files->fullPathFromRelativeFile(pageFile, controlFile);
            break;
        }
        case 4:  // chars
            // Records are 20 bytes and the division drops a partial one at the end: 47 bytes give
            // 2 glyphs.
            for (uint32_t i = 0; i < blockSize / 20; ++i) {
                const unsigned char* rec = block + i * 20;
                BMFontDef def;
                def.charID = bmfontReadU32(rec);
                def.rect = Rect(bmfontReadU16(rec + 4), bmfontReadU16(rec + 6), bmfontReadU16(rec + 8),
                                bmfontReadU16(rec + 10));
                def.xOffset = bmfontReadS16(rec + 12);
                def.yOffset = bmfontReadS16(rec + 14);
                def.xAdvance = bmfontReadS16(rec + 16);
                fontDefDictionary[def.charID] = def;
                validChars->insert(def.charID);
            }
            break;
        case 5:  // kerning pairs
            // Ten bytes a record: two 32-bit ids and a signed 16-bit amount.
            for (uint32_t i = 0; i < blockSize / 10; ++i) {
                const unsigned char* rec = block + i * 10;
                kerningDictionary[kerningKey(bmfontReadU32(rec), bmfontReadU32(rec + 4))] = bmfontReadS16(rec + 8);
            }
            break;
        default:
            break;
        }
        // Moves by the declared size whatever the case above used, which is how unknown block
        // types and surplus bytes are skipped.
        pos += blockSize;
    }
    return validChars;
}

void BMFontConfiguration::parseInfoArguments(const std::string& line) {
    const std::string value = bmfontTokenValue(line, "padding=");
    if (value.empty()) return;
    int top = 0, right = 0, bottom = 0, left = 0;
    // Reads into locals so the padding changes as a whole or not at all: "1,2,3" yields three
    // numbers and is ignored. The file's order is top, right, bottom, left, unlike the order of
    // the struct's fields.
    if (std::sscanf(value.c_str(), "%d,%d,%d,%d", &top, &right, &bottom, &left) == 4) {
        padding.top = top;
        padding.right = right;
        padding.bottom = bottom;
        padding.left = left;
    }
}

void BMFontConfiguration::parseCommonArguments(const std::string& line) {
    commonHeight = static_cast<int>(bmfontTokenLong(line, "lineHeight="));
}

void BMFontConfiguration::parseImageFileName(const std::string& line, const std::string& fntFile) {
    const size_t open = line.find('"');
    if (open == std::string::npos) return;
    const size_t close = line.find('"', open + 1);
    if (close == std::string::npos) return;
    // The text strictly between the quotes: file="a.png" gives a.png.
    const std::string fileName = line.substr(open + 1, close - open - 1);
    FileUtils* files = FileUtils::getInstance();
    if (files) atlasName = files->fullPathFromRelativeFile(fileName, fntFile);
}

void BMFontConfiguration::parseCharacterDefinition(const std::string& line, BMFontDef* def) {
    def->charID = bmfontTokenUnsigned(line, "id=");
    // "x=" cannot match "xoffset=" or "xadvance=", since the equals sign must follow the x
    // directly.
    def->rect = Rect(bmfontTokenFloat(line, "x="), bmfontTokenFloat(line, "y="), bmfontTokenFloat(line, "width="),
                     bmfontTokenFloat(line, "height="));
    def->xOffset = bmfontTokenShort(line, "xoffset=");
    def->yOffset = bmfontTokenShort(line, "yoffset=");
    def->xAdvance = bmfontTokenShort(line, "xadvance=");
}

void BMFontConfiguration::parseKerningEntry(const std::string& line) {
    const auto first = static_cast<unsigned int>(bmfontTokenLong(line, "first="));
    const auto second = static_cast<unsigned int>(bmfontTokenLong(line, "second="));
    // A line without an amount stores 0, which kerningAmount reports just as it does an unknown
    // pair.
    kerningDictionary[kerningKey(first, second)] = static_cast<int>(bmfontTokenLong(line, "amount="));
}

} // namespace ge
