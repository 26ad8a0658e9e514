// ge::MotionStreak: a fading textured ribbon behind a moving point. Setting its position moves
// the head; once per frame the remembered points fade, the dead ones are dropped, the head is
// appended when it has moved far enough, and the points become a triangle strip of the stroke's
// width in the parent's space. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "2d/node/Node.h"
#include "base/Protocols.h"
#include "base/RefPtr.h"
#include "math/BlendFunc.h"
#include "math/Color.h"
#include "renderer/CustomCommand.h"

namespace ge {

class Texture2D;

class MotionStreak : public Node, public TextureProtocol {
public:
    // Fade in seconds (above 0); minimum segment -1 means a fifth of the stroke. Null when the
    // fade is not above 0 or needs more points than getMaxPoints() (logged).
    static MotionStreak* create(float fade, float minSeg, float stroke, const Color3B& color, Texture2D* texture);
    // The texture comes from the director's texture cache; one that cannot be loaded leaves a
    // streak that draws nothing.
    static MotionStreak* create(float fade, float minSeg, float stroke, const Color3B& color, const std::string& path);
    ~MotionStreak() override;

    // The most points one streak may keep (60 a second of fade, plus 2). Starts from the setting
    // GE_MAX_STREAK_POINTS in the environment, else kDefaultMaxPoints; 0 restores that.
    static size_t getMaxPoints();
    static void setMaxPoints(size_t points);
    static constexpr size_t kDefaultMaxPoints = 100000;

    bool initWithFadeTime(float fade, float minSeg, float stroke, const Color3B& color, Texture2D* texture);
    bool initWithFadeTime(float fade, float minSeg, float stroke, const Color3B& color, const std::string& path);

    // The new colour for the node and the points there are; their fading alpha stays.
    void tintWithColor(const Color3B& color);
    // Drops every point at once.
    void reset();

    bool isFastMode() const { return fastMode; }
    // Fast mode builds each point's strip vertices once, when it is appended.
    void setFastMode(bool fast) { fastMode = fast; }
    bool isStartingPositionInitialized() const { return startingPositionInitialized; }
    void setStartingPositionInitialized(bool initialized) { startingPositionInitialized = initialized; }

    Texture2D* getTexture() const override { return texture; }
    void setTexture(Texture2D* texture) override;
    void setBlendFunc(const BlendFunc& blend) override { blendFunc = blend; }
    const BlendFunc& getBlendFunc() const override { return blendFunc; }

    // The position is the head's, in the parent's space; the node itself stays at the origin.
    void setPosition(const Vec2& position) override;
    const Vec2& getPosition() const override { return headPosition; }
    void setPosition(float x, float y) override;
    void getPosition(float* x, float* y) const override;
    void setPositionX(float x) override;
    float getPositionX() const override { return headPosition.x; }
    void setPositionY(float y) override;
    float getPositionY() const override { return headPosition.y; }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void update(float delta) override;

    // The ribbon fades by itself: opacity is not used.
    uint8_t getOpacity() const override { return 0; }
    void setOpacity(uint8_t) override {}
    void setOpacityModifyRGB(bool) override {}
    bool isOpacityModifyRGB() const override { return false; }

protected:
    MotionStreak() = default;

    template <class Source>
    static MotionStreak* createWith(float fade, float minSeg, float stroke, const Color3B& color, const Source& source);

    // The draw callback, at render time.
    void drawStrip(const Mat4& transform, uint32_t flags);

    bool fastMode = false;
    bool startingPositionInitialized = false;
    RefPtr<Texture2D> texture;
    BlendFunc blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    Vec2 headPosition;
    float stroke = 0.0f;
    float fadeDelta = 0.0f;
    float minSegmentSquared = 0.0f;
    unsigned int maxPoints = 0;
    unsigned int pointCount = 0;
    unsigned int previousPointCount = 0;
    std::unique_ptr<Vec2[]> pointPositions;
    std::unique_ptr<float[]> pointStates;
    std::unique_ptr<Vec2[]> stripVertices;      // two per point
    std::unique_ptr<uint8_t[]> stripColors;     // RGBA per strip vertex
    std::unique_ptr<float[]> stripTexCoords;    // (u, v) per strip vertex
    CustomCommand drawCommand;
};

} // namespace ge
