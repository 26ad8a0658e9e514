// ge::Label: the engine's text node. Atlas labels (TrueType, bitmap font, character map) draw one
// batched quad per letter from a shared font atlas, the label itself being the batch of page 0;
// system-font labels draw one sprite of rendered text. Layout runs lazily when a dirty label is
// visited or measured. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "2d/labels/FontAtlas.h"
#include "2d/sprites/SpriteBatchNode.h"
#include "2d/labels/TTFConfig.h"
#include "base/FontDefinition.h"
#include "base/Protocols.h"
#include "base/RefPtr.h"
#include "base/TextAlignment.h"
#include "math/Color.h"
#include "math/Rect.h"
#include "math/Size.h"
#include "math/Vec2.h"
#include "renderer/CustomCommand.h"

namespace ge {

class FrameRecord;

class EventListenerCustom;
class Sprite;
class Texture2D;

class Label : public SpriteBatchNode, public LabelProtocol {
public:
    // Points; the size every distance-field atlas is built at.
    static const int DistanceFieldFontSize;

    enum class LabelType : int { TTF = 0, BMFONT = 1, CHARMAP = 2, STRING_TEXTURE = 3 };
    enum class LabelEffect : int { NORMAL = 0, OUTLINE = 1, SHADOW = 2, GLOW = 3 };

    struct LetterInfo {
        FontLetterDefinition def;
        Vec2 position;  // top-left corner of the quad, label space, points
        Size contentSize;
        int atlasIndex = 0;
    };

    // No font: system-font type, "Helvetica" 12, left and top alignment.
    static Label* create();
    static Label* createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                       const Size& dimensions = Size::ZERO,
                                       TextHAlignment hAlignment = TextHAlignment::LEFT,
                                       TextVAlignment vAlignment = TextVAlignment::TOP);
    // Null when the font file does not exist or cannot be used.
    static Label* createWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize,
                                const Size& dimensions = Size::ZERO, TextHAlignment hAlignment = TextHAlignment::LEFT,
                                TextVAlignment vAlignment = TextVAlignment::TOP);
    static Label* createWithTTF(const TTFConfig& ttfConfig, const std::string& text,
                                TextHAlignment alignment = TextHAlignment::CENTER, int maxLineWidth = 0);
    static Label* createWithBMFont(const std::string& bmfontFilePath, const std::string& text,
                                   TextHAlignment alignment = TextHAlignment::LEFT, int maxLineWidth = 0,
                                   const Vec2& imageOffset = Vec2::ZERO);
    static Label* createWithCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap);
    static Label* createWithCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);
    static Label* createWithCharMap(const std::string& plistFile);

    ~Label() override;

    // Font setters: false (with the label reset to the system font) when the font cannot be had.
    virtual bool setTTFConfig(const TTFConfig& ttfConfig);
    virtual const TTFConfig& getTTFConfig() const { return fontConfig; }
    virtual bool setBMFontFilePath(const std::string& bmfontFilePath, const Vec2& imageOffset = Vec2::ZERO);
    const std::string& getBMFontFilePath() const { return bmFontPath; }
    virtual bool setCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap);
    virtual bool setCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);
    virtual bool setCharMap(const std::string& plistFile);

    // Setting a system font on an atlas label drops the atlas at the next update.
    virtual void setSystemFontName(const std::string& systemFont);
    virtual const std::string& getSystemFontName() const { return systemFont; }
    virtual void setSystemFontSize(float fontSize);
    virtual float getSystemFontSize() const { return systemFontSize; }
    virtual void requestSystemFontRefresh() { systemFontDirty = true; }

    // UTF-8; malformed text keeps the previous letters (the stored string changes).
    void setString(const std::string& text) override;
    const std::string& getString() const override { return originalUTF8String; }
    // Code units of the laid-out string (after wrapping).
    int getStringLength() const { return static_cast<int>(currentUTF16String.length()); }
    int getStringNumLines();

    // TrueType labels pass it to their shader; bitmap and character-map labels ignore it;
    // system-font labels re-render at the next visit when it differs from their fill colour.
    virtual void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return textColor; }

    // Offset in points; the blur radius is always 0. Combines with any other effect.
    virtual void enableShadow(const Color4B& shadowColor = Color4B::BLACK, const Size& offset = Size(2, -2),
                              int blurRadius = 0);
    // Size in pixels; without a size (or a size of 0 or less) only the colour is recorded.
    virtual void enableOutline(const Color4B& outlineColor, int outlineSize = -1);
    // TrueType only: moves the label to a distance-field atlas.
    virtual void enableGlow(const Color4B& glowColor);
    // Back to NORMAL with no shadow; a glow keeps its distance field.
    virtual void disableEffect();

    bool isShadowEnabled() const { return shadowEnabled; }
    // Pixels.
    const Size& getShadowOffset() const { return shadowOffset; }
    const Color3B& getShadowColor() const { return shadowColor3B; }
    float getShadowOpacity() const { return shadowOpacity; }
    int getShadowBlurRadius() const { return shadowBlurRadius; }
    const Color4B& getEffectColor() const { return effectColor; }
    int getOutlineSize() const { return outlineSize; }
    Sprite* getShadowSprite() const { return shadowNode; }

    virtual void updateContent();
    // A sprite for the letter (tag = index), made on first use; null for a system-font label,
    // an index at or past the letters shown, or a letter the font lacks.
    virtual Sprite* getLetter(int letterIndex);

    // Copies the definition; later system-font updates use it as it is.
    virtual void setFontDefinition(const FontDefinition& textDefinition);
    const FontDefinition& getFontDefinition() const { return fontDefinition; }

    void setAlignment(TextHAlignment hAlignment) { setAlignment(hAlignment, vAlignment); }
    void setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment);
    TextHAlignment getTextAlignment() const { return hAlignment; }
    void setHorizontalAlignment(TextHAlignment hAlignment) { setAlignment(hAlignment, vAlignment); }
    TextHAlignment getHorizontalAlignment() const { return hAlignment; }
    void setVerticalAlignment(TextVAlignment vAlignment) { setAlignment(hAlignment, vAlignment); }
    TextVAlignment getVerticalAlignment() const { return vAlignment; }

    // Ignored while a label width is set.
    void setMaxLineWidth(unsigned int maxLineWidth);
    unsigned int getMaxLineWidth() const { return maxLineWidth; }
    void setLineBreakWithoutSpace(bool breakWithoutSpace);
    bool isLineBreakWithoutSpace() const { return lineBreakWithoutSpaces; }
    // Points; 0 leaves the direction free. The width also becomes the maximum line width.
    void setDimensions(unsigned int width, unsigned int height);
    const Size& getDimensions() const { return labelDimensions; }
    void setWidth(unsigned int width) { setDimensions(width, labelHeight); }
    unsigned int getWidth() const { return labelWidth; }
    void setHeight(unsigned int height) { setDimensions(labelWidth, height); }
    unsigned int getHeight() const { return labelHeight; }

    // Pixels.
    void setLineHeight(float height);
    float getLineHeight() const;
    void setAdditionalKerning(float space);
    float getAdditionalKerning() const { return additionalKerning; }
    void setClipMarginEnabled(bool clipEnabled) { clipEnabled_ = clipEnabled; }
    bool isClipMarginEnabled() const { return clipEnabled_; }

    FontAtlas* getFontAtlas() const { return fontAtlas; }
    LabelType getLabelType() const { return currentLabelType; }
    LabelEffect getLabelEffectType() const { return currLabelEffect; }
    float getFontScale() const { return fontScale; }
    bool isDistanceFieldEnabled() const { return useDistanceField; }
    const std::u16string& getUTF16String() const { return currentUTF16String; }
    int getShowCount() const { return limitShowCount; }
    const std::vector<LetterInfo>& getLettersInfo() const { return lettersInfo; }
    const std::vector<SpriteBatchNode*>& getBatchNodes() const { return batchNodes; }
    Sprite* getTextSprite() const { return textSprite; }
    bool isContentDirty() const { return contentDirty; }

    // Distance-field labels hide their font scale behind these.
    void setScale(float scale) override;
    void setScale(float scaleX, float scaleY) override;
    void setScaleX(float scaleX) override;
    float getScaleX() const override;
    void setScaleY(float scaleY) override;
    float getScaleY() const override;
    float getScale() const override;

    std::string getDescription() const override;
    const Size& getContentSize() const override;
    Rect getBoundingBox() const override;

    // A label takes no foreign children through this form.
    using SpriteBatchNode::addChild;
    void addChild(Node* child, int32_t zOrder, int32_t tag) override;
    void sortAllChildren() override;

    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using SpriteBatchNode::visit;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    using SpriteBatchNode::draw;

    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    void setOpacityModifyRGB(bool isOpacityModifyRGB) override;
    bool isOpacityModifyRGB() const override { return isOpacityModifyRGB_; }
    void updateColor() override;
    void setBlendFunc(const BlendFunc& func) override;

protected:
    friend class LabelTextFormatter;

    // The atlas is released at once by the reset; the text input label builds on this.
    explicit Label(FontAtlas* atlas = nullptr, TextHAlignment hAlignment = TextHAlignment::LEFT,
                   TextVAlignment vAlignment = TextVAlignment::TOP, bool useDistanceField = false,
                   bool useA8Shader = false);

    virtual void setFontAtlas(FontAtlas* atlas, bool distanceFieldEnabled = false, bool useA8Shader = false);
    virtual void alignText();
    virtual void updateShaderProgram();

    void reset();
    void onDraw(const Mat4& transform, bool transformUpdated);
    void createSpriteForSystemFont();
    void createShadowSpriteForSystemFont();
    void updateSystemFontRefresh();
    void resetBatchNodes();
    void computeStringNumLines();
    void computeHorizontalKernings(const std::u16string& text);
    int horizontalKerningAt(size_t index) const {
        return horizontalKernings && index < horizontalKerningCount ? horizontalKernings[index] : 0;
    }
    bool recordLetterInfo(const Vec2& point, const FontLetterDefinition& letterDef, int spriteIndex);
    bool recordPlaceholderInfo(int spriteIndex);
    void updateQuads();
    void setLetterSpriteFrames();
    void onPurgeAtlas(FontAtlas* atlas);
    float contentScale() const;

    std::string bmFontPath;
    bool isOpacityModifyRGB_ = false;
    bool contentDirty = false;
    bool systemFontDirty = false;
    std::string systemFont = "Helvetica";
    float systemFontSize = 12;
    LabelType currentLabelType = LabelType::STRING_TEXTURE;

    std::vector<SpriteBatchNode*> batchNodes;  // not retained; [0] is the label itself
    RefPtr<FontAtlas> fontAtlas;                // one count, from the atlas cache
    std::vector<LetterInfo> lettersInfo;        // grown as needed, never shrunk

    TTFConfig fontConfig;
    std::string customGlyphsCopy;  // what fontConfig.customGlyphs points at

    WeakRef<Sprite> textSprite;  // a child; null once someone removes and frees it
    FontDefinition fontDefinition;
    bool compatibleMode = false;

    RefPtr<Sprite> reusedLetter;
    Rect reusedRect;
    int limitShowCount = 0;

    float additionalKerning = 0;
    float commonLineHeight = 0;
    bool lineBreakWithoutSpaces = false;
    std::unique_ptr<int[]> horizontalKernings;
    size_t horizontalKerningCount = 0;

    unsigned int maxLineWidth = 0;
    Size labelDimensions;
    unsigned int labelWidth = 0;
    unsigned int labelHeight = 0;
    TextHAlignment hAlignment;
    TextVAlignment vAlignment;

    int currNumLines = -1;
    std::u16string currentUTF16String;
    std::string originalUTF8String;

    float fontScale = 1;
    bool useDistanceField;
    bool useA8Shader;

    LabelEffect currLabelEffect = LabelEffect::NORMAL;
    Color4B effectColor = Color4B(0, 0, 0, 0);
    Color4F effectColorF = Color4F(0, 0, 0, 1);
    int32_t uniformEffectColor = -1;
    int32_t uniformTextColor = -1;
    CustomCommand customCommand;
    void describeDrawing(FrameRecord& record, const Mat4& transform) const;

    bool shadowDirty = false;
    bool shadowEnabled = false;
    Size shadowOffset;
    int shadowBlurRadius = 0;
    Mat4 shadowTransform;
    Color3B shadowColor3B = Color3B(0, 0, 0);
    float shadowOpacity = 0;
    WeakRef<Sprite> shadowNode;  // a child; null once someone removes and frees it
    int outlineSize = 0;

    Color4B textColor = Color4B(255, 255, 255, 255);
    Color4F textColorF = Color4F(1, 1, 1, 1);

    bool clipEnabled_ = false;
    bool blendFuncDirty = false;
    bool insideBounds = true;

private:
    Label(const Label&) = delete;
    Label& operator=(const Label&) = delete;
};

} // namespace ge
