// ge::BMFontConfiguration: one parsed bitmap-font description (.fnt, text or binary form) and
// the process-wide cache of them by file name. Main thread only.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>

#include "base/Ref.h"
#include "math/Rect.h"

namespace ge {

struct BMFontDef {
    unsigned int charID = 0;
    Rect rect;  // image pixels
    int16_t xOffset = 0;
    int16_t yOffset = 0;
    int16_t xAdvance = 0;
};

struct BMFontPadding {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

class BMFontConfiguration : public Ref {
public:
    // Parses the file; null when it cannot be read or is empty.
    static BMFontConfiguration* create(const std::string& fntFile);

    BMFontConfiguration();
    ~BMFontConfiguration() override;

    bool initWithFNTfile(const std::string& fntFile);

    std::string getDescription() const;

    // The key a kerning pair is stored under.
    static int kerningKey(unsigned int first, unsigned int second) {
        return static_cast<int>((first << 16) | (second & 0xffff));
    }

    const std::unordered_map<unsigned int, BMFontDef>& getFontDefDictionary() const { return fontDefDictionary; }
    const std::unordered_map<int, int>& getKerningDictionary() const { return kerningDictionary; }
    const std::set<unsigned int>* getCharacterSet() const { return characterSet; }
    const std::string& getAtlasName() const { return atlasName; }
    void setAtlasName(const std::string& name) { atlasName = name; }
    int getCommonHeight() const { return commonHeight; }
    const BMFontPadding& getPadding() const { return padding; }

    // The amount for the pair, 0 when it has none.
    int kerningAmount(unsigned int first, unsigned int second) const;

protected:
    std::set<unsigned int>* parseConfigFile(const std::string& controlFile);
    std::set<unsigned int>* parseBinaryConfigFile(const unsigned char* data, size_t size,
                                                  const std::string& controlFile);
    void parseInfoArguments(const std::string& line);
    void parseCommonArguments(const std::string& line);
    void parseImageFileName(const std::string& line, const std::string& fntFile);
    void parseCharacterDefinition(const std::string& line, BMFontDef* def);
    void parseKerningEntry(const std::string& line);
    void purgeKerningDictionary() { kerningDictionary.clear(); }
    void purgeFontDefDictionary() { fontDefDictionary.clear(); }

    std::unordered_map<unsigned int, BMFontDef> fontDefDictionary;
    int commonHeight = 0;
    BMFontPadding padding;
    std::string atlasName;
    std::unordered_map<int, int> kerningDictionary;
    std::set<unsigned int>* characterSet = nullptr;  // owned
};

// The cached configuration for the name, parsed and cached on first use; null when parsing fails.
BMFontConfiguration* FNTConfigLoadFile(const std::string& fntFile);
// Releases every cached configuration; fonts keep their own references.
void FNTConfigRemoveCache();

} // namespace ge
