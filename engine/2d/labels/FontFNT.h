// ge::FontFNT: the font of a bitmap-font description; its atlas maps every glyph to a cell of
// the one glyph image. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "2d/labels/BMFontConfiguration.h"
#include "2d/labels/Font.h"
#include "base/RefPtr.h"
#include "math/Vec2.h"

namespace ge {

class FontFNT : public Font {
public:
    // Null when the description cannot be parsed or its glyph image cannot be loaded.
    // imageOffset is in pixels; the font keeps it in points.
    static FontFNT* create(const std::string& fntFilePath, const Vec2& imageOffset = Vec2::ZERO);
    // Releases every cached bitmap-font configuration.
    static void purgeCachedData();

    FontAtlas* createFontAtlas() override;
    // Entry i is the kerning of the pair starting at letter i; the last entry is 0.
    std::unique_ptr<int[]> getHorizontalKerningForTextUTF16(const std::u16string& text,
                                                            int& outNumLetters) const override;

    BMFontConfiguration* getConfiguration() const { return configuration; }
    const Vec2& getImageOffset() const { return imageOffset; }

protected:
    FontFNT(BMFontConfiguration* theContfig, const Vec2& imageOffset);
    ~FontFNT() override;

private:
    RefPtr<BMFontConfiguration> configuration;
    Vec2 imageOffset;                    // points
};

} // namespace ge
