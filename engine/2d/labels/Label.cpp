// ge::Label: creation, font setters, lazy content updates, letters, colour and drawing.
// Main thread only.
// Sections: Creation; Fonts; System font; Effects; Text and layout setters; Content; Node
// overrides; Drawing; Colour.
#include "2d/labels/Label.h"

#include <algorithm>
#include <new>

#include "2d/labels/Font.h"
#include "2d/labels/FontAtlasCache.h"
#include "2d/labels/LabelTextFormatter.h"
#include "2d/sprites/Sprite.h"
#include "base/Director.h"
#include "base/EventCustom.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "base/FileUtils.h"
#include "base/Log.h"
#include "base/Utf8.h"
#include "renderer/FrameRecord.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"

namespace ge {

// Draws a text either as quads cut from font atlas pages or, without an atlas, as one sprite
// holding the rendered string. Setters mostly store values and mark contentDirty or
// systemFontDirty; getContentSize, getLetter, getStringNumLines or visit later run updateContent,
// which takes one of the two paths. On the atlas path the label itself is the batch for page 0 and
// child batches serve further pages, so an index into batchNodes is a page number. lettersInfo
// links a letter's index to its page and quad. draw queues a command, and onDraw issues the quads,
// shadow first.
const int Label::DistanceFieldFontSize = 50;

namespace {

constexpr int kLabelBatchCapacity = 30;

Color4F labelColorToFloats(const Color4B& c) {
    return Color4F(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
}

// The shadow fades with the label: its own opacity, held to 0..1, scales the displayed one, and
// the fraction is dropped. Opacity 0.5 on a label displayed at 255 gives 127.
uint8_t labelShadowAlpha(float shadowOpacity, uint8_t displayedOpacity) {
    return static_cast<uint8_t>(std::clamp(shadowOpacity, 0.0f, 1.0f) * displayedOpacity);
}

// Runs the font and text setup before the label joins the autorelease pool. A failed setup can
// therefore delete it directly; after autorelease the pool would release it a second time.
template <class Setup>
Label* labelCreateWith(Label* label, Setup setup) {
    if (!label) return nullptr;
    if (!setup(label)) {
        delete label;
        return nullptr;
    }
    label->autorelease();
    return label;
}

// A TrueType label's font file must exist; a script that names none that does hears which.
bool labelFontFileUsable(const std::string& fontFilePath) {
    FileUtils* files = FileUtils::getInstance();
    if (files && files->isFileExist(fontFilePath)) return true;
    logWarning("Label: no font file \"%s\"", fontFilePath.c_str());
    return false;
}

} // namespace

// [SECTION] Creation

Label* Label::create() {
    auto* label = new (std::nothrow) Label();
    if (label) label->autorelease();
    return label;
}

// Has no failure path beyond allocation, as no font is looked up here. The setters store the
// values, and the text becomes a texture when updateContent first runs.
Label* Label::createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    auto* label = new (std::nothrow) Label(nullptr, hAlignment, vAlignment);
    if (!label) return nullptr;
    label->setSystemFontName(font);
    label->setSystemFontSize(fontSize);
    label->setDimensions(static_cast<unsigned>(dimensions.width), static_cast<unsigned>(dimensions.height));
    label->setString(text);
    label->autorelease();
    return label;
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    return labelCreateWith(new (std::nothrow) Label(nullptr, hAlignment, vAlignment), [&](Label* label) {
        if (!labelFontFileUsable(fontFilePath)) return false;
        // A script's size may be NaN or past the int range: such a size is no size (no font).
        const int size = fontSize >= 1 && fontSize < 2147483520.0f ? static_cast<int>(fontSize) : 0;
        TTFConfig config(fontFilePath, size, GlyphCollection::DYNAMIC);
        // The font is set before the text, so a font that cannot be had ends the creation before
        // any text is converted.
        if (!label->setTTFConfig(config)) {
            logWarning("Label: the font file \"%s\" gives no font at size %d", fontFilePath.c_str(), size);
            return false;
        }
        label->setDimensions(static_cast<unsigned>(dimensions.width), static_cast<unsigned>(dimensions.height));
        label->setString(text);
        return true;
    });
}

Label* Label::createWithTTF(const TTFConfig& ttfConfig, const std::string& text, TextHAlignment alignment,
                            int maxLineWidth) {
    return labelCreateWith(new (std::nothrow) Label(nullptr, alignment), [&](Label* label) {
        if (!labelFontFileUsable(ttfConfig.fontFilePath)) return false;
        if (!label->setTTFConfig(ttfConfig)) {
            logWarning("Label: the font file \"%s\" gives no font at size %d", ttfConfig.fontFilePath.c_str(),
                       ttfConfig.fontSize);
            return false;
        }
        label->setMaxLineWidth(static_cast<unsigned>(maxLineWidth));
        label->setString(text);
        return true;
    });
}

Label* Label::createWithBMFont(const std::string& bmfontFilePath, const std::string& text, TextHAlignment alignment,
                               int maxLineWidth, const Vec2& imageOffset) {
    return labelCreateWith(new (std::nothrow) Label(nullptr, alignment), [&](Label* label) {
        // No message is needed here, since setBMFontFilePath logs its own failure.
        if (!label->setBMFontFilePath(bmfontFilePath, imageOffset)) return false;
        label->setMaxLineWidth(static_cast<unsigned>(maxLineWidth));
        label->setString(text);
        return true;
    });
}

Label* Label::createWithCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap) {
    return labelCreateWith(new (std::nothrow) Label(), [&](Label* label) {
        return label->setCharMap(charMapFile, itemWidth, itemHeight, startCharMap);
    });
}

Label* Label::createWithCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap) {
    return labelCreateWith(new (std::nothrow) Label(), [&](Label* label) {
        return label->setCharMap(texture, itemWidth, itemHeight, startCharMap);
    });
}

Label* Label::createWithCharMap(const std::string& plistFile) {
    return labelCreateWith(new (std::nothrow) Label(), [&](Label* label) { return label->setCharMap(plistFile); });
}

// reset() gives the members their starting values; it leaves the alignments and the two shader
// flags from the initialiser list as they are.
Label::Label(FontAtlas* atlas, TextHAlignment hAlign, TextVAlignment vAlign, bool distanceField, bool a8Shader)
    : fontAtlas(RefPtr<FontAtlas>::adopt(atlas)), hAlignment(hAlign), vAlignment(vAlign), useDistanceField(distanceField),
      useA8Shader(a8Shader) {
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    reset();

    // The purge event carries the atlas as its user data, and a label hears it for other atlases
    // too; onPurgeAtlas sorts that out. The lambda captures this, so the listener is registered
    // against the label as its node.
    auto* purgeTextureListener = EventListenerCustom::create(FontAtlas::CMD_PURGE_FONTATLAS, [this](EventCustom* event) {
        onPurgeAtlas(static_cast<FontAtlas*>(event->getUserData()));
    });
    if (eventDispatcher && purgeTextureListener) {
        eventDispatcher->addEventListenerWithSceneGraphPriority(purgeTextureListener, this);
    }
}

Label::~Label() {
    horizontalKernings.reset();
    fontAtlas = nullptr;
}

// Takes the label back to a plain system font, Helvetica at 12, without effects, shadow or
// children. The constructor uses it, and so do the font setters when no atlas can be had, so a
// failed setter also loses the previous font and colours. Text, dimensions and alignment stay.
void Label::reset() {
    fontConfig = TTFConfig();
    customGlyphsCopy.clear();
    systemFontDirty = false;
    systemFont = "Helvetica";
    systemFontSize = 12;

    resetBatchNodes();
    fontAtlas = nullptr;
    currentLabelType = LabelType::STRING_TEXTURE;
    currLabelEffect = LabelEffect::NORMAL;
    shadowBlurRadius = 0;

    SpriteBatchNode::removeAllChildrenWithCleanup(true);
    textSprite = nullptr;
    shadowNode = nullptr;
    reusedLetter.reset();

    textColor = Color4B::WHITE;
    textColorF = Color4F::WHITE;
    setColor(Color3B::WHITE);

    shadowEnabled = false;
    clipEnabled_ = false;
    blendFuncDirty = false;
}

// Never returns zero or less: a missing director, a scale of 0, a negative one or NaN all give 1,
// so callers can multiply by it without a check.
float Label::contentScale() const {
    Director* director = Director::getInstance();
    const float scale = director ? director->getContentScaleFactor() : 1.0f;
    return scale > 0 ? scale : 1.0f;
}

// Entry 0 is the label itself, the batch of page 0, so the loop starts at 1 and the list is
// refilled with the label. The rest of the class relies on batchNodes never being left empty.
void Label::resetBatchNodes() {
    // Page batches are children of the label; drop them with the list.
    for (size_t i = 1; i < batchNodes.size(); ++i) {
        if (batchNodes[i] && batchNodes[i]->getParent() == this) Node::removeChild(batchNodes[i], true);
    }
    batchNodes.clear();
    batchNodes.push_back(this);
}

// [SECTION] Fonts

bool Label::setTTFConfig(const TTFConfig& ttfConfig) {
    // The cache hands out a reference that this label then owns; setFontAtlas adopts it or gives
    // it back. On failure nothing was taken, and reset() leaves a system font label.
    FontAtlas* newAtlas = FontAtlasCache::getFontAtlasTTF(ttfConfig);
    if (!newAtlas) {
        reset();
        return false;
    }
    systemFontDirty = false;
    // Set before setFontAtlas, which reads the type: for a TTF label it leaves the effect and
    // shader to the code below.
    currentLabelType = LabelType::TTF;
    setFontAtlas(newAtlas, ttfConfig.distanceFieldEnabled, true);

    // The configuration may point at the caller's string: keep a copy of the glyphs.
    const std::string glyphs = ttfConfig.customGlyphs ? std::string(ttfConfig.customGlyphs) : std::string();
    fontConfig = ttfConfig;
    // The glyphs went through a local string first because enableOutline, enableGlow and
    // disableEffect pass back a copy of fontConfig, whose customGlyphs points into
    // customGlyphsCopy. Assigning the configuration's pointer straight into that string would read
    // from the buffer being replaced.
    customGlyphsCopy = glyphs;
    fontConfig.customGlyphs = ttfConfig.customGlyphs ? customGlyphsCopy.c_str() : nullptr;

    // An outline and a distance field exclude each other, and the outline wins. The flags set by
    // setFontAtlas are corrected before updateShaderProgram reads them.
    if (fontConfig.outlineSize > 0) {
        fontConfig.distanceFieldEnabled = false;
        useDistanceField = false;
        useA8Shader = false;
        currLabelEffect = LabelEffect::OUTLINE;
        updateShaderProgram();
    } else {
        currLabelEffect = LabelEffect::NORMAL;
        updateShaderProgram();
        if (fontConfig.distanceFieldEnabled) {
            // Distance field text is sized by scaling the node relative to font size 50: size 25
            // at content scale 2 gives 25 / 50 * 2 = 1, size 100 at content scale 1 gives 2.
            // Node::setScale is called directly because Label::setScale would multiply by
            // fontScale again. A scale set earlier by the caller is replaced.
            fontScale = (static_cast<float>(fontConfig.fontSize) / DistanceFieldFontSize) * contentScale();
            Node::setScale(fontScale);
        }
    }
    return true;
}

bool Label::setBMFontFilePath(const std::string& bmfontFilePath, const Vec2& imageOffset) {
    FontAtlas* newAtlas = FontAtlasCache::getFontAtlasFNT(bmfontFilePath, imageOffset);
    if (!newAtlas) {
        if (bmfontFilePath.empty()) logWarning("Label: no bitmap font file given (nil or empty)");
        else logWarning("Label: cannot load the bitmap font \"%s\"", bmfontFilePath.c_str());
        reset();
        return false;
    }
    bmFontPath = bmfontFilePath;
    // The type has to be in place before setFontAtlas, which picks the plain effect and its shader
    // for labels that are not TTF. The character map setters keep the same order.
    currentLabelType = LabelType::BMFONT;
    setFontAtlas(newAtlas);
    return true;
}

bool Label::setCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap) {
    FontAtlas* newAtlas = FontAtlasCache::getFontAtlasCharMap(charMapFile, itemWidth, itemHeight, startCharMap);
    if (!newAtlas) {
        reset();
        return false;
    }
    currentLabelType = LabelType::CHARMAP;
    setFontAtlas(newAtlas);
    return true;
}

bool Label::setCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap) {
    FontAtlas* newAtlas = FontAtlasCache::getFontAtlasCharMap(texture, itemWidth, itemHeight, startCharMap);
    if (!newAtlas) {
        reset();
        return false;
    }
    currentLabelType = LabelType::CHARMAP;
    setFontAtlas(newAtlas);
    return true;
}

bool Label::setCharMap(const std::string& plistFile) {
    FontAtlas* newAtlas = FontAtlasCache::getFontAtlasCharMap(plistFile);
    if (!newAtlas) {
        reset();
        return false;
    }
    currentLabelType = LabelType::CHARMAP;
    setFontAtlas(newAtlas);
    return true;
}

// Takes over one reference to the atlas. Passing the atlas already in use gives that reference
// back and returns early, leaving layout, line height and shader flags as they were.
void Label::setFontAtlas(FontAtlas* atlas, bool distanceFieldEnabled, bool a8Shader) {
    if (atlas == fontAtlas) {
        FontAtlasCache::releaseFontAtlas(atlas);  // the cache handed us one more reference
        return;
    }
    fontAtlas = nullptr;
    fontAtlas = RefPtr<FontAtlas>::adopt(atlas);
    if (!fontAtlas) return;

    // The label draws page 0 itself, so its own texture atlas gets that page. The first font
    // creates the texture atlas, later ones swap its texture; further pages get their batches in
    // alignText.
    Texture2D* page = fontAtlas->getTexture(0);
    if (textureAtlas) {
        textureAtlas->setTexture(page);
    } else if (page) {
        SpriteBatchNode::initWithTexture(page, kLabelBatchCapacity);
    }
    if (!reusedLetter) {
        // One sprite is kept as a stamp: updateQuads moves it from letter to letter and copies its
        // quad into the atlas. Its top-left anchor matches the recorded letter positions, which
        // are top-left corners.
        reusedLetter = Sprite::create();
        if (reusedLetter) {
            reusedLetter->setOpacityModifyRGB(isOpacityModifyRGB_);
            reusedLetter->setAnchorPoint(Vec2::ANCHOR_TOP_LEFT);
        }
    }
    if (reusedLetter) reusedLetter->setBatchNode(this);

    // The font's line height replaces one set through setLineHeight, so a custom height has to be
    // set after the font.
    commonLineHeight = fontAtlas->getCommonLineHeight();
    contentDirty = true;
    useDistanceField = distanceFieldEnabled;
    useA8Shader = a8Shader;
    if (currentLabelType != LabelType::TTF) {
        currLabelEffect = LabelEffect::NORMAL;
        updateShaderProgram();
    }
}

// Picks the program for the current effect and the two shader flags, then looks up the uniform
// locations onDraw uses. Call it after any change to those three, or the locations belong to
// another program.
void Label::updateShaderProgram() {
    const char* programName = nullptr;
    switch (currLabelEffect) {
    case LabelEffect::NORMAL:
        if (useDistanceField) {
            programName = GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL;
        } else if (useA8Shader) {
            programName = GLProgram::SHADER_NAME_LABEL_NORMAL;
        } else {
            programName = GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR;
        }
        break;
    case LabelEffect::OUTLINE:
        programName = GLProgram::SHADER_NAME_LABEL_OUTLINE;
        break;
    case LabelEffect::GLOW:
        // Glow without a distance field has no program of its own; the name stays null and the
        // program in use is kept.
        if (useDistanceField) programName = GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_GLOW;
        break;
    case LabelEffect::SHADOW:
        return;
    }
    if (programName) {
        if (GLProgramState* state = GLProgramState::getOrCreateWithGLProgramName(programName)) setGLProgramState(state);
    }
    GLProgram* program = getGLProgram();
    if (!program) return;
    // A location of the previous program must not reach this one.
    uniformEffectColor = -1;
    // Plain text leaves the location at -1, which OpenGL ignores on upload.
    if (currLabelEffect == LabelEffect::OUTLINE || (currLabelEffect == LabelEffect::GLOW && useDistanceField)) {
        uniformEffectColor = program->getUniformLocation("u_effectColor");
    }
    uniformTextColor = program->getUniformLocation("u_textColor");
}

// [SECTION] System font

void Label::setSystemFontName(const std::string& font) {
    // An unchanged name marks nothing, so asking for the default Helvetica on a new label leaves
    // systemFontDirty unset; the text itself triggers the first build through contentDirty.
    if (font == systemFont) return;
    systemFont = font;
    systemFontDirty = true;
}

void Label::setSystemFontSize(float fontSize) {
    if (fontSize == systemFontSize) return;
    systemFontSize = fontSize;
    systemFontDirty = true;
}

// Carries out the switch that the system font setters announced. Dropping the atlas is what sends
// updateContent down the sprite path, and the page batches go with it because they draw that
// atlas.
void Label::updateSystemFontRefresh() {
    if (fontAtlas) {
        resetBatchNodes();
        fontAtlas = nullptr;
    }
    contentDirty = true;
    systemFontDirty = false;
}

// Marks nothing dirty. A TTF label uploads textColorF as a uniform on each draw, and a system font
// label compares the colour in visit and rebuilds its texture there.
void Label::setTextColor(const Color4B& color) {
    textColor = color;
    textColorF = labelColorToFloats(color);
}

void Label::setFontDefinition(const FontDefinition& textDefinition) {
    fontDefinition = textDefinition;
    if (fontDefinition.shadow.shadowEnabled) {
        // The label draws the shadow itself, as a second sprite.
        fontDefinition.shadow.shadowEnabled = false;
        const float opacity = std::clamp(fontDefinition.shadow.shadowOpacity, 0.0f, 1.0f);
        const float blur = std::clamp(fontDefinition.shadow.shadowBlur, 0.0f, 1024.0f);
        enableShadow(Color4B(0, 0, 0, static_cast<uint8_t>(opacity * 255)), fontDefinition.shadow.shadowOffset,
                     static_cast<int>(blur));
    }
    // From here on createSpriteForSystemFont uses the stored definition as it is, instead of
    // filling it from the label's own font, alignment, size and stroke.
    compatibleMode = true;
}

// [SECTION] Effects

void Label::enableShadow(const Color4B& color, const Size& offset, int) {
    shadowEnabled = true;
    // Makes visit compute the shadow transform again even when the label has not moved.
    shadowDirty = true;
    shadowColor3B = Color3B(color.r, color.g, color.b);
    shadowOpacity = color.a / 255.0f;
    const float scale = contentScale();
    shadowOffset = Size(offset.width * scale, offset.height * scale);
    // Only sharp shadows are drawn.
    shadowBlurRadius = 0;
    if (textSprite && shadowNode) {
        shadowNode->setColor(shadowColor3B);
        shadowNode->setOpacity(labelShadowAlpha(shadowOpacity, displayedOpacity));
        shadowNode->setPosition(shadowOffset.width, shadowOffset.height);
    }
}

void Label::enableOutline(const Color4B& outlineColor, int size) {
    effectColor = outlineColor;
    effectColorF = labelColorToFloats(outlineColor);
    // A size of 0 or less changes the effect colour and nothing else; an outline in use keeps its
    // width.
    if (size <= 0) return;
    outlineSize = size;
    // The outline is part of the glyph pixels, so a TTF label needs another atlas for another
    // width. The change goes through a copy of fontConfig, since setTTFConfig overwrites that
    // member and clears it on failure.
    if (currentLabelType == LabelType::TTF && fontConfig.outlineSize != size) {
        TTFConfig config = fontConfig;
        config.outlineSize = size;
        setTTFConfig(config);
        updateShaderProgram();
    }
    // For a system font label this effect together with outlineSize turns on the stroke in
    // createSpriteForSystemFont; contentDirty makes it render again.
    currLabelEffect = LabelEffect::OUTLINE;
    contentDirty = true;
}

void Label::enableGlow(const Color4B& glowColor) {
    if (currentLabelType != LabelType::TTF) return;
    if (!fontConfig.distanceFieldEnabled) {
        TTFConfig config = fontConfig;
        // The outline has to go, because setTTFConfig switches the distance field off whenever an
        // outline size is set, and the glow program needs the field.
        config.outlineSize = 0;
        config.distanceFieldEnabled = true;
        setTTFConfig(config);
        contentDirty = true;
    }
    // The configuration above may have failed and reset the label to the system font.
    if (currentLabelType != LabelType::TTF) return;
    // Set after the configuration, which puts the effect back to NORMAL on its way through.
    currLabelEffect = LabelEffect::GLOW;
    effectColor = glowColor;
    effectColorF = labelColorToFloats(glowColor);
    updateShaderProgram();
}

// Ends outline, glow and shadow together. A TTF outline is configured away so that an atlas
// without it is used; a glow just changes the program and keeps its distance field atlas.
void Label::disableEffect() {
    if (currLabelEffect == LabelEffect::OUTLINE) {
        if (currentLabelType == LabelType::TTF) {
            TTFConfig config = fontConfig;
            config.outlineSize = 0;
            setTTFConfig(config);
        }
        // Other labels have no font file to configure again: a system font keeps its name,
        // size and colour and only loses its stroke.
        outlineSize = 0;
    }
    currLabelEffect = LabelEffect::NORMAL;
    updateShaderProgram();
    contentDirty = true;
    shadowEnabled = false;
    if (shadowNode) {
        Node::removeChild(shadowNode, true);
        shadowNode = nullptr;
    }
}

void Label::createSpriteForSystemFont() {
    // The label may have arrived here after losing its atlas, so the type is brought in line;
    // getLetter relies on it to refuse letters.
    currentLabelType = LabelType::STRING_TEXTURE;
    if (!compatibleMode) {
        fontDefinition.fontName = systemFont;
        fontDefinition.fontSize = static_cast<int>(systemFontSize);
        fontDefinition.alignment = hAlignment;
        fontDefinition.vertAlignment = vAlignment;
        fontDefinition.dimensions = Size(static_cast<float>(labelWidth), static_cast<float>(labelHeight));
        fontDefinition.fontFillColor = Color3B(textColor.r, textColor.g, textColor.b);
        fontDefinition.shadow.shadowEnabled = false;
        if (currLabelEffect == LabelEffect::OUTLINE && outlineSize > 0) {
            fontDefinition.stroke.strokeEnabled = true;
            fontDefinition.stroke.strokeSize = static_cast<float>(outlineSize);
            fontDefinition.stroke.strokeColor = Color3B(effectColor.r, effectColor.g, effectColor.b);
        } else {
            fontDefinition.stroke.strokeEnabled = false;
        }
    }

    auto texture = RefPtr<Texture2D>::adopt(new (std::nothrow) Texture2D());
    if (!texture) return;
    // A text the device cannot render still gets its (empty) sprite.
    texture->initWithString(originalUTF8String.c_str(), fontDefinition);
    textSprite = Sprite::createWithTexture(texture);
    if (!textSprite) return;
    textSprite->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    setContentSize(textSprite->getContentSize());
    if (blendFuncDirty) textSprite->setBlendFunc(blendFunc);
    // The tag -1 marks children that are not letters; tags from 0 up are letter indices.
    // Node::addChild is named because Label::addChild does nothing.
    Node::addChild(textSprite, 0, -1);
    // The sprite is created after the label got its colour and opacity, so the displayed values
    // are handed over by hand.
    textSprite->updateDisplayedColor(displayedColor);
    textSprite->updateDisplayedOpacity(displayedOpacity);
}

void Label::createShadowSpriteForSystemFont() {
    // Shares the text's texture and only tints and shifts it, so textSprite must exist; visit
    // checks that before the call.
    shadowNode = Sprite::createWithTexture(textSprite->getTexture());
    if (!shadowNode) return;
    if (blendFuncDirty) shadowNode->setBlendFunc(blendFunc);
    shadowNode->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    shadowNode->setColor(shadowColor3B);
    shadowNode->setOpacity(labelShadowAlpha(shadowOpacity, displayedOpacity));
    shadowNode->setPosition(shadowOffset.width, shadowOffset.height);
    Node::addChild(shadowNode, 0, -1);
}

// [SECTION] Text and layout setters

void Label::setString(const std::string& text) {
    if (text == originalUTF8String) return;
    // A letter is a quad of an atlas (or a bitmap's pixels): past the atlas's limit no label
    // draws it, and laying it out first would cost seconds.
    const int64_t maxLetters = TextureAtlas::getMaxCapacity();
    // The byte count is a cheap first test: a UTF-16 unit takes at least one byte of UTF-8, so a
    // text with no more bytes than the limit cannot have too many letters. Longer ones are
    // converted and counted; 30000 bytes of three-byte characters are 10000 letters.
    if (static_cast<int64_t>(text.size()) > maxLetters) {
        std::u16string letters;
        if (!utf8ToUtf16(text, letters) || static_cast<int64_t>(letters.size()) > maxLetters) {
            logWarning("Label: a text of %zu bytes is more than a label draws (at most %lld letters); the previous "
                       "letters stay", text.size(), static_cast<long long>(maxLetters));
            return;
        }
    }
    originalUTF8String = text;
    contentDirty = true;
    std::u16string utf16;
    if (utf8ToUtf16(originalUTF8String, utf16)) {
        currentUTF16String = utf16;
    } else {
        logWarning("Label: the text is not valid UTF-8; the previous letters stay");
    }
}

int Label::getStringNumLines() {
    // The line count is found during layout, where wrapping can change it, so pending changes are
    // applied first.
    if (contentDirty) updateContent();
    return currNumLines;
}

void Label::setAlignment(TextHAlignment hAlign, TextVAlignment vAlign) {
    if (hAlign == hAlignment && vAlign == vAlignment) return;
    hAlignment = hAlign;
    vAlignment = vAlign;
    contentDirty = true;
}

void Label::setMaxLineWidth(unsigned int width) {
    // A fixed width from setDimensions takes precedence, so the call has no effect while
    // labelWidth is set.
    if (labelWidth != 0 || maxLineWidth == width) return;
    maxLineWidth = width;
    contentDirty = true;
}

void Label::setLineBreakWithoutSpace(bool breakWithoutSpace) {
    if (breakWithoutSpace == lineBreakWithoutSpaces) return;
    lineBreakWithoutSpaces = breakWithoutSpace;
    contentDirty = true;
}

void Label::setDimensions(unsigned int width, unsigned int height) {
    if (width == labelWidth && height == labelHeight) return;
    labelWidth = width;
    labelHeight = height;
    labelDimensions = Size(static_cast<float>(width), static_cast<float>(height));
    // The box width is also the wrap width. Width 0 lifts the limit, after which setMaxLineWidth
    // works again.
    maxLineWidth = width;
    contentDirty = true;
}

void Label::setLineHeight(float height) {
    if (height == commonLineHeight) return;
    commonLineHeight = height;
    contentDirty = true;
}

float Label::getLineHeight() const {
    // Text drawn as a sprite has no line height of its own to report, hence 0.
    return textSprite ? 0.0f : commonLineHeight;
}

void Label::setAdditionalKerning(float space) {
    if (space == additionalKerning) return;
    additionalKerning = space;
    contentDirty = true;
}

// [SECTION] Content

void Label::computeStringNumLines() {
    const size_t length = currentUTF16String.length();
    // The early return keeps end() - 1 below valid. The last character is left out of the count,
    // so "a\nb\n" has one counted line feed and gives 2 lines.
    if (length == 0) {
        currNumLines = 0;
        return;
    }
    // A trailing line feed adds no line.
    currNumLines = 1 + static_cast<int>(std::count(currentUTF16String.begin(), currentUTF16String.end() - 1, u'\n'));
}

void Label::computeHorizontalKernings(const std::u16string& text) {
    // The old array goes first, so a label without a font is left with no kernings rather than
    // those of another text. A negative count is stored as 0.
    horizontalKernings.reset();
    horizontalKerningCount = 0;
    if (!fontAtlas || !fontAtlas->getFont()) return;
    int count = 0;
    horizontalKernings = fontAtlas->getFont()->getHorizontalKerningForTextUTF16(text, count);
    if (horizontalKernings) horizontalKerningCount = static_cast<size_t>(std::max(count, 0));
}

// Stores a laid-out letter under its index in the text; the list grows as needed and does not
// shrink here. limitShowCount rises with each call and bounds the walks in updateQuads and
// getLetter, so an index must be recorded once per layout, from 0 up without gaps.
bool Label::recordLetterInfo(const Vec2& point, const FontLetterDefinition& letterDef, int spriteIndex) {
    if (spriteIndex < 0) return false;
    const auto index = static_cast<size_t>(spriteIndex);
    if (index >= lettersInfo.size()) lettersInfo.resize(index + 1);
    LetterInfo& info = lettersInfo[index];
    info.def = letterDef;
    info.position = point;
    info.contentSize = Size(letterDef.width, letterDef.height);
    ++limitShowCount;
    return letterDef.validDefinition;
}

// Fills the slot of a character that draws nothing, so later letters keep the index of their place
// in the text. updateQuads and getLetter skip it through validDefinition.
bool Label::recordPlaceholderInfo(int spriteIndex) {
    if (spriteIndex < 0) return false;
    const auto index = static_cast<size_t>(spriteIndex);
    if (index >= lettersInfo.size()) lettersInfo.resize(index + 1);
    lettersInfo[index].def.validDefinition = false;
    ++limitShowCount;
    return false;
}

void Label::updateContent() {
    // Text that is not valid UTF-8 leaves currentUTF16String alone, so the letters shown before
    // are laid out again.
    std::u16string utf16;
    if (utf8ToUtf16(originalUTF8String, utf16)) currentUTF16String = utf16;
    computeStringNumLines();
    if (fontAtlas) computeHorizontalKernings(currentUTF16String);

    // The shadow sprite goes with the text sprite because it draws the same texture; visit makes a
    // new one when needed.
    if (textSprite) {
        Node::removeChild(textSprite, true);
        textSprite = nullptr;
        if (shadowNode) {
            Node::removeChild(shadowNode, true);
            shadowNode = nullptr;
        }
    }

    if (fontAtlas) {
        alignText();
    } else {
        createSpriteForSystemFont();
    }
    contentDirty = false;
}

void Label::alignText() {
    if (!fontAtlas || currentUTF16String.empty()) return;

    for (SpriteBatchNode* batchNode : batchNodes) {
        // updateQuads appends at the end of a page's quads, so what the last layout left must be
        // gone before it runs.
        if (TextureAtlas* atlas = batchNode->getTextureAtlas()) atlas->removeAllQuads();
    }
    // May add atlas pages for characters not seen before, so it has to run before the pages are
    // counted below.
    fontAtlas->prepareLetterDefinitions(currentUTF16String);

    const size_t pages = fontAtlas->getTextures().size();
    // Starts at the pages that already have a batch; pushing in page order keeps the index in
    // batchNodes equal to the textureID of a letter.
    for (size_t page = batchNodes.size(); page < pages; ++page) {
        SpriteBatchNode* batchNode = SpriteBatchNode::createWithTexture(fontAtlas->getTexture(static_cast<int>(page)));
        if (!batchNode) break;  // letters of missing pages are skipped when the quads are built
        batchNode->setAnchorPoint(Vec2::ANCHOR_TOP_LEFT);
        batchNode->setPosition(Vec2::ZERO);
        Node::addChild(batchNode, 0, -1);
        batchNodes.push_back(batchNode);
    }

    LabelTextFormatter::createStringSprites(this);
    // The first layout measures the text unwrapped. If it is wider than allowed, multilineText
    // breaks the lines and a second layout places the letters anew. Node::getContentSize is named
    // because the label's own would call updateContent again while contentDirty is still set.
    if (maxLineWidth > 0 && Node::getContentSize().width > maxLineWidth && LabelTextFormatter::multilineText(this)) {
        LabelTextFormatter::createStringSprites(this);
    }
    // Letters already stand left-aligned, so shifting lines is needed when there is a fixed box
    // width or several lines with another alignment.
    if (labelWidth > 0 || (currNumLines > 1 && hAlignment != TextHAlignment::LEFT)) {
        LabelTextFormatter::alignText(this);
    }

    // The order counts: sprites handed out get their new glyphs, then the quads are built, and the
    // colours come last because the quads come from the stamp sprite and lack the label's colour.
    setLetterSpriteFrames();
    updateQuads();
    updateColor();
}

void Label::setLetterSpriteFrames() {
    const auto stringLength = static_cast<int32_t>(currentUTF16String.length());
    // A copy: removing a child must not disturb the walk.
    const Vector<Node*> snapshot(children);
    for (Node* child : snapshot) {
        const int32_t childTag = child->getTag();
        // A tag at or past the new length belongs to a letter the text no longer has. With the
        // text cut from 5 letters to 3, the sprites tagged 3 and 4 are removed and 0 to 2 take on
        // the new glyphs.
        if (childTag >= stringLength) {
            auto* sprite = dynamic_cast<Sprite*>(child);
            if (sprite) {
                // The quads were emptied above: only the bookkeeping goes.
                descendants.erase(std::remove(descendants.begin(), descendants.end(), sprite), descendants.end());
                // Unlinked first, so that a caller still holding the sprite does not have one
                // pointing at a batch it has left.
                sprite->setBatchNode(nullptr);
            }
            Node::removeChild(child, true);
        } else if (childTag >= 0) {
            auto* sprite = dynamic_cast<Sprite*>(child);
            if (!sprite) continue;
            const LetterInfo& info = lettersInfo[static_cast<size_t>(childTag)];
            sprite->setTexture(fontAtlas->getTexture(info.def.textureID));
            sprite->setTextureRect(Rect(info.def.U, info.def.V, info.def.width, info.def.height));
        }
    }
}

void Label::updateQuads() {
    if (!reusedLetter) return;
    for (int ctr = 0; ctr < limitShowCount; ++ctr) {
        LetterInfo& info = lettersInfo[static_cast<size_t>(ctr)];
        if (!info.def.validDefinition) continue;
        // A page whose batch could not be created has no entry in batchNodes; its letters are left
        // out while the others are drawn.
        if (info.def.textureID < 0 || static_cast<size_t>(info.def.textureID) >= batchNodes.size()) continue;
        SpriteBatchNode* batchNode = batchNodes[static_cast<size_t>(info.def.textureID)];
        TextureAtlas* atlas = batchNode->getTextureAtlas();
        if (!atlas) continue;
        reusedRect = Rect(info.def.U, info.def.V, info.def.width, info.def.height);
        reusedLetter->setBatchNode(batchNode);
        reusedLetter->setTextureRect(reusedRect, false, reusedRect.size);
        reusedLetter->setPosition(info.position);
        // The quad index counts within one page, not over the text. With letters 0 and 2 on page 0
        // and letter 1 on page 1, the indices are 0, 1 and 0 respectively, which is why a letter
        // stores its own.
        info.atlasIndex = static_cast<int>(atlas->getTotalQuads());
        batchNode->insertQuadFromSprite(reusedLetter, info.atlasIndex);
    }
    // Letter sprites handed out earlier keep drawing their own letter's quad.
    for (SpriteBatchNode* batchNode : batchNodes) {
        for (Node* child : batchNode->getChildren()) {
            const int32_t childTag = child->getTag();
            auto* sprite = childTag >= 0 && childTag < limitShowCount ? dynamic_cast<Sprite*>(child) : nullptr;
            // The tag test has passed page batches over by their -1; a sprite that belongs to
            // another batch must not be given an index into this one.
            if (!sprite || sprite->getBatchNode() != batchNode) continue;
            sprite->setAtlasIndex(lettersInfo[static_cast<size_t>(childTag)].atlasIndex);
            sprite->setDirty(true);
        }
    }
}

Sprite* Label::getLetter(int letterIndex) {
    // A system font text is one picture without separate letters. A pending system font change
    // counts as one already, since the atlas is about to be dropped.
    if (systemFontDirty || currentLabelType == LabelType::STRING_TEXTURE) return nullptr;
    if (contentDirty) updateContent();
    if (textSprite || !fontAtlas || letterIndex < 0 || letterIndex >= limitShowCount) return nullptr;
    const LetterInfo& info = lettersInfo[static_cast<size_t>(letterIndex)];
    if (!info.def.validDefinition) return nullptr;
    if (info.def.textureID < 0 || static_cast<size_t>(info.def.textureID) >= batchNodes.size()) return nullptr;
    SpriteBatchNode* batchNode = batchNodes[static_cast<size_t>(info.def.textureID)];

    // A letter's sprite is tagged with its index, so asking twice gives the same object.
    if (auto* existing = dynamic_cast<Sprite*>(batchNode->getChildByTag(letterIndex))) return existing;

    const Rect uvRect(info.def.U, info.def.V, info.def.width, info.def.height);
    Sprite* letter = Sprite::createWithTexture(fontAtlas->getTexture(info.def.textureID), uvRect);
    if (!letter) return nullptr;
    letter->setBatchNode(batchNode);
    // The recorded position is the top-left corner, while the sprite is placed by its centre: a
    // letter of 8 x 12 at (10, 40) goes to (14, 34).
    letter->setPosition(Vec2(info.position.x + uvRect.size.width / 2, info.position.y - uvRect.size.height / 2));
    letter->setOpacity(realOpacity);
    // The letter already has its quad from updateQuads, so the sprite takes over that index
    // instead of adding a second quad that would draw the letter twice.
    batchNode->addSpriteWithoutQuad(letter, info.atlasIndex, letterIndex);
    return letter;
}

// [SECTION] Node overrides

void Label::setScale(float scale) {
    // With a distance field the node's real scale also carries the font size. The setters multiply
    // by fontScale and the getters divide by it, so with fontScale 0.5 setScale(2) stores 1 and
    // getScaleX returns 2.
    Node::setScale(useDistanceField ? scale * fontScale : scale);
}

void Label::setScale(float sx, float sy) {
    if (useDistanceField) {
        Node::setScale(sx * fontScale, sy * fontScale);
    } else {
        Node::setScale(sx, sy);
    }
}

void Label::setScaleX(float sx) {
    Node::setScaleX(useDistanceField ? sx * fontScale : sx);
}

float Label::getScaleX() const {
    return useDistanceField ? Node::getScaleX() / fontScale : Node::getScaleX();
}

void Label::setScaleY(float sy) {
    Node::setScaleY(useDistanceField ? sy * fontScale : sy);
}

float Label::getScaleY() const {
    return useDistanceField ? Node::getScaleY() / fontScale : Node::getScaleY();
}

float Label::getScale() const {
    // Reports the horizontal scale, also when the two axes differ.
    return getScaleX();
}

std::string Label::getDescription() const {
    std::string utf8;
    utf16ToUtf8(currentUTF16String, utf8);
    return formatString("<Label | Tag = %d, Label = '%s'>", tag, utf8.c_str());
}

// Applies pending changes before answering, despite being const, because the size is known only
// after layout. The system font refresh comes first, as it sets contentDirty. Code that runs
// during layout must use Node::getContentSize instead.
const Size& Label::getContentSize() const {
    auto* self = const_cast<Label*>(this);
    if (systemFontDirty) self->updateSystemFontRefresh();
    if (contentDirty) self->updateContent();
    return Node::getContentSize();
}

Rect Label::getBoundingBox() const {
    // Called for its effect, not its result: the layout must be current before Node works out the
    // box.
    getContentSize();
    return Node::getBoundingBox();
}

// Children from outside are ignored, since tags here stand for letter indices and visit does not
// walk a general child list. The label adds its own nodes through Node::addChild.
void Label::addChild(Node*, int32_t, int32_t) {}

void Label::sortAllChildren() {}

void Label::onPurgeAtlas(FontAtlas* atlas) {
    // The event reaches labels of other atlases too, so anything but this label's own TTF atlas is
    // left alone.
    if (!fontAtlas || atlas != fontAtlas || currentLabelType != LabelType::TTF) return;
    // Removes the page batches and any letter sprites handed out, as both refer to the purged
    // pages. The new layout then asks the atlas for its glyphs again and builds fresh batches.
    SpriteBatchNode::removeAllChildrenWithCleanup(true);
    batchNodes.clear();
    batchNodes.push_back(this);
    if (contentDirty) {
        updateContent();
    } else {
        alignText();
    }
}

// [SECTION] Drawing

void Label::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!visible || originalUTF8String.empty() || !isVisitableByVisitingCamera()) return;
    // Must precede the content check, which it may trigger. Both come before the flags are
    // processed and the size is used for drawing.
    if (systemFontDirty) updateSystemFontRefresh();
    if (contentDirty) updateContent();

    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    if (shadowEnabled && shadowBlurRadius <= 0 && !textSprite &&
        (shadowDirty || (flags & (kFlagTransformDirty | kFlagContentSizeDirty)))) {
        // The shadow transform is the label's own, moved by the offset; computed only on change.
        position.x += shadowOffset.width;
        position.y += shadowOffset.height;
        // transform() has to see the moved position instead of a cached matrix, so the caches are
        // marked stale before the call. They are marked again after the position is put back, or
        // later users would get the shadow's matrix as the label's.
        transformDirty = inverseDirty = true;
        shadowTransform = transform(parentTransform);
        position.x -= shadowOffset.width;
        position.y -= shadowOffset.height;
        transformDirty = inverseDirty = true;
        shadowDirty = false;
    }
    Director* director = Director::getInstance();
    director->pushMatrix(Director::MatrixStackType::MATRIX_STACK_MODELVIEW);
    director->loadMatrix(Director::MatrixStackType::MATRIX_STACK_MODELVIEW, modelViewTransform);
    if (textSprite) {
        const Color3B fill(textColor.r, textColor.g, textColor.b);
        // The fill colour is part of the texture, so a change through setTextColor shows up here
        // as a difference from the colour the texture was made with.
        if (!(fontDefinition.fontFillColor == fill)) updateContent();
        // textSprite is tested again because the rebuild above replaces it and can leave it null.
        // The shadow is visited before the text so that the text covers it.
        if (textSprite && shadowEnabled && !shadowNode) createShadowSpriteForSystemFont();
        if (shadowNode) shadowNode->visit(renderer, modelViewTransform, flags);
        if (textSprite) textSprite->visit(renderer, modelViewTransform, flags);
    } else {
        draw(renderer, modelViewTransform, flags);
    }
    director->popMatrix(Director::MatrixStackType::MATRIX_STACK_MODELVIEW);
}

void Label::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (!renderer) return;
    const bool transformUpdated = (flags & kFlagTransformDirty) != 0;
    // Visibility is worked out when the transform changed; otherwise the last answer stands.
    if (transformUpdated) insideBounds = renderer->isVisibleOnScreen(transform, Node::getContentSize());
    if (!insideBounds) return;
    customCommand.init(globalZOrder);
    // The command runs later, when the renderer reaches it, so the transform is captured by value.
    // this is captured as well, so the label must live until then.
    customCommand.func = [this, transform, transformUpdated]() { onDraw(transform, transformUpdated); };
    customCommand.describe = [this, transform](FrameRecord& record) { describeDrawing(record, transform); };
    renderer->addCommand(&customCommand);
}

// What onDraw reads, for the frame's record.
void Label::describeDrawing(FrameRecord& record, const Mat4& transform) const {
    // Must be kept in step with onDraw: a value read there but not recorded here could change the
    // picture without changing the record.
    record.addMatrix(transform);
    record.addProgram(getGLProgram());
    record.add(blendFunc);
    record.add(currentLabelType);
    record.add(currLabelEffect);
    record.add(textColorF);
    record.add(effectColorF);
    record.add(shadowEnabled);
    record.add(shadowBlurRadius);
    record.add(shadowColor3B);
    record.add(shadowOpacity);
    record.addMatrix(shadowTransform);
    record.add(displayedOpacity);
    record.add(realColor);
    record.add(batchNodes.size());
    for (SpriteBatchNode* batchNode : batchNodes) {
        // Letters handed out write their quads only as the label draws: not known before.
        for (Node* child : batchNode->getChildren()) {
            if (child->getTag() >= 0) {
                record.markUncomparable();
                return;
            }
        }
        TextureAtlas* atlas = batchNode->getTextureAtlas();
        const int64_t count = atlas ? atlas->getTotalQuads() : 0;
        // The count is recorded even when it is 0, so pages with different numbers of quads do not
        // look alike.
        record.add(count);
        if (count <= 0) continue;
        record.add(atlas->getTexture() ? atlas->getTexture()->getName() : 0u);
        record.add(atlas->getQuads(), static_cast<size_t>(count) * sizeof(TexturedQuad));
    }
}

void Label::onDraw(const Mat4& transform, bool) {
    // With a single page and no quads there is nothing to draw, and no GL state is touched. With
    // several pages the quads may lie on the others, so drawing goes on.
    if (batchNodes.size() == 1 && (!textureAtlas || textureAtlas->getTotalQuads() == 0)) return;
    GLProgram* program = getGLProgram();
    if (!program) return;
    program->use();
    GLStateCache::blendFunc(blendFunc.src, blendFunc.dst);
    if (currentLabelType == LabelType::TTF) {
        program->setUniformLocationWith4f(uniformTextColor, textColorF.r, textColorF.g, textColorF.b, textColorF.a);
    }
    if (currLabelEffect == LabelEffect::OUTLINE || currLabelEffect == LabelEffect::GLOW) {
        program->setUniformLocationWith4f(uniformEffectColor, effectColorF.r, effectColorF.g, effectColorF.b,
                                          effectColorF.a);
    }

    if (shadowEnabled && shadowBlurRadius <= 0) {
        // The same quads once more, in the shadow colour and at the shadow transform.
        const Color3B oldColor = realColor;
        const uint8_t oldOpacity = displayedOpacity;
        // updateColor reads displayedOpacity, so the opacity is replaced before setColor, and put
        // back before the second setColor below. A shadow opacity of 0.5 on a label displayed at
        // 200 gives 100.
        displayedOpacity = labelShadowAlpha(shadowOpacity, displayedOpacity);
        setColor(shadowColor3B);
        program->setUniformsForBuiltins(shadowTransform);
        for (SpriteBatchNode* batchNode : batchNodes) {
            // Letter sprites write their own quads, so they are refreshed for the shadow pass and
            // once more for the text pass after the colours are back.
            for (Node* child : batchNode->getChildren()) {
                if (child->getTag() >= 0) child->updateTransform();
            }
        }
        for (SpriteBatchNode* batchNode : batchNodes) {
            if (TextureAtlas* atlas = batchNode->getTextureAtlas()) atlas->drawQuads();
        }
        displayedOpacity = oldOpacity;
        setColor(oldColor);
    }

    program->setUniformsForBuiltins(transform);

    // Letter sprites handed out by getLetter write their own quads.
    for (SpriteBatchNode* batchNode : batchNodes) {
        for (Node* child : batchNode->getChildren()) {
            if (child->getTag() >= 0) child->updateTransform();
        }
    }
    for (SpriteBatchNode* batchNode : batchNodes) {
        if (TextureAtlas* atlas = batchNode->getTextureAtlas()) atlas->drawQuads();
    }
}

// [SECTION] Colour

void Label::updateColor() {
    if (!textureAtlas) return;
    Color4B color4(displayedColor.r, displayedColor.g, displayedColor.b, displayedOpacity);
    // For textures with premultiplied alpha the colour is scaled too: (200, 100, 50) at opacity
    // 128 becomes (100, 50, 25).
    if (isOpacityModifyRGB_) {
        color4.r = static_cast<uint8_t>(color4.r * displayedOpacity / 255.0f);
        color4.g = static_cast<uint8_t>(color4.g * displayedOpacity / 255.0f);
        color4.b = static_cast<uint8_t>(color4.b * displayedOpacity / 255.0f);
    }
    for (SpriteBatchNode* batchNode : batchNodes) {
        TextureAtlas* atlas = batchNode->getTextureAtlas();
        if (!atlas || atlas->getTotalQuads() == 0) continue;
        TexturedQuad* quads = atlas->getQuads();
        // Overwrites the four corners of every quad, so colours set on single quads do not survive
        // a repaint.
        for (int64_t i = 0; i < atlas->getTotalQuads(); ++i) {
            quads[i].bl.colors = color4;
            quads[i].br.colors = color4;
            quads[i].tl.colors = color4;
            quads[i].tr.colors = color4;
        }
    }
}

// Combines the label's own colour with the parent's, channel by channel: 200 under a parent's 128
// gives 100. The result goes into the quads or on to the sprites, which tint themselves.
void Label::updateDisplayedColor(const Color3B& parentColor) {
    displayedColor.r = static_cast<uint8_t>(realColor.r * parentColor.r / 255.0f);
    displayedColor.g = static_cast<uint8_t>(realColor.g * parentColor.g / 255.0f);
    displayedColor.b = static_cast<uint8_t>(realColor.b * parentColor.b / 255.0f);
    updateColor();
    if (textSprite) {
        textSprite->updateDisplayedColor(displayedColor);
        if (shadowNode) shadowNode->updateDisplayedColor(displayedColor);
    }
}

void Label::updateDisplayedOpacity(uint8_t parentOpacity) {
    // Starts from realOpacity, not the displayed value, so repeated calls do not fade the label
    // further.
    displayedOpacity = static_cast<uint8_t>(realOpacity * parentOpacity / 255.0f);
    updateColor();
    if (textSprite) {
        textSprite->updateDisplayedOpacity(displayedOpacity);
        if (shadowNode) shadowNode->updateDisplayedOpacity(displayedOpacity);
    }
}

void Label::setOpacityModifyRGB(bool modify) {
    if (modify == isOpacityModifyRGB_) return;
    isOpacityModifyRGB_ = modify;
    // The quads hold colours computed under the old setting, so they are written again.
    updateColor();
}

void Label::setBlendFunc(const BlendFunc& func) {
    blendFunc = func;
    // Remembers that the function was chosen by the caller, so sprites created later by
    // updateContent or visit receive it as well; without the mark they keep their own.
    blendFuncDirty = true;
    if (textSprite) {
        textSprite->setBlendFunc(func);
        if (shadowNode) shadowNode->setBlendFunc(func);
    }
}

} // namespace ge
