// ge::MotionStreak. Main thread only; the strip is drawn inside the renderer's draw.
#include "2d/effects/MotionStreak.h"

#include <GLES2/gl2.h>

#include <cmath>
#include <limits>
#include <new>

#include "base/Director.h"
#include "base/Log.h"
#include "base/SizeLimit.h"
#include "math/Vertex.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace ge {

namespace {
static_assert(sizeof(Vec2) == 2 * sizeof(float), "GL reads the strip vertices as packed float pairs");

// Elements start at zero, and a failed allocation gives a null pointer instead of an exception, so
// the caller has to test the result.
template <class T>
std::unique_ptr<T[]> allocateZeroed(size_t count) {
    return std::unique_ptr<T[]>(new (std::nothrow) T[count]());
}

SizeLimit& streakMaxPoints() {
    static SizeLimit limit("GE_MAX_STREAK_POINTS", MotionStreak::kDefaultMaxPoints);
    return limit;
}
} // namespace

size_t MotionStreak::getMaxPoints() { return streakMaxPoints().get(); }

void MotionStreak::setMaxPoints(size_t points) { streakMaxPoints().set(points); }

// One body for both create functions: the type of source picks the initWithFadeTime overload,
// texture or path. A failed initialisation deletes the streak, along with any arrays already
// allocated.
template <class Source>
MotionStreak* MotionStreak::createWith(float fade, float minSeg, float stroke, const Color3B& color,
                                       const Source& source) {
    auto* streak = new (std::nothrow) MotionStreak();
    if (streak && streak->initWithFadeTime(fade, minSeg, stroke, color, source)) {
        streak->autorelease();
        return streak;
    }
    delete streak;
    return nullptr;
}

MotionStreak* MotionStreak::create(float fade, float minSeg, float stroke, const Color3B& color, Texture2D* texture) {
    return createWith(fade, minSeg, stroke, color, texture);
}

MotionStreak* MotionStreak::create(float fade, float minSeg, float stroke, const Color3B& color,
                                   const std::string& path) {
    return createWith(fade, minSeg, stroke, color, path);
}

MotionStreak::~MotionStreak() = default;

bool MotionStreak::initWithFadeTime(float fade, float minSeg, float strokeWidth, const Color3B& color,
                                    const std::string& path) {
    Texture2D* loaded = Director::getInstance()->getTextureCache()->addImage(path);
    return initWithFadeTime(fade, minSeg, strokeWidth, color, loaded);
}

bool MotionStreak::initWithFadeTime(float fade, float minSeg, float strokeWidth, const Color3B& color,
                                    Texture2D* streakTexture) {
    // A fade of 0 or less would leave no room for points (or a negative count); a long one
    // from a script would take memory by the gigabyte.
    if (!(fade > 0.0f)) return false;
    // Room for 60 points per second of fade and two to spare: a fade of 0.5 s gives 30 + 2 = 32.
    // The negated comparison below also refuses values that are not numbers, and passing it keeps
    // the later cast to unsigned int in range.
    const double points = std::floor(static_cast<double>(fade * 60.0f)) + 2;
    if (!(points <= static_cast<double>(getMaxPoints())) ||
        !(points < static_cast<double>(std::numeric_limits<uint32_t>::max() / 4))) {
        logWarning("MotionStreak: a fade of %g s needs %.0f points, past the %zu a streak may keep (GE_MAX_STREAK_POINTS)",
            static_cast<double>(fade), points, getMaxPoints());
        return false;
    }
    if (!Node::init()) return false;
    // Calls the base class on purpose: this class's own setPosition only moves the head. The node
    // stays at zero because the strip's vertices already hold the positions themselves, and a
    // moved node would shift them a second time.
    Node::setPosition(Vec2::ZERO);
    setAnchorPoint(Vec2::ZERO);
    ignoreAnchorPointForPosition(true);
    startingPositionInitialized = false;
    headPosition.setZero();
    fastMode = true;

    // A value of -1 asks for the default of a fifth of the stroke: a stroke of 20 gives 4, kept
    // squared as 16 so that update can compare distances without a square root.
    if (minSeg == -1.0f) minSeg = strokeWidth / 5.0f;
    minSegmentSquared = minSeg * minSeg;
    stroke = strokeWidth;
    // Turns seconds into a share of life, so a point's state falls from 1 to 0 in exactly the fade
    // time.
    fadeDelta = 1.0f / fade;

    maxPoints = static_cast<unsigned int>(points);
    pointCount = 0;
    previousPointCount = 0;
    pointPositions = allocateZeroed<Vec2>(maxPoints);
    pointStates = allocateZeroed<float>(maxPoints);
    // Each point becomes two vertices, one on either edge of the ribbon; hence 2 positions, 8
    // colour bytes and 4 texture floats a point.
    stripVertices = allocateZeroed<Vec2>(static_cast<size_t>(maxPoints) * 2);
    stripColors = allocateZeroed<uint8_t>(static_cast<size_t>(maxPoints) * 8);
    stripTexCoords = allocateZeroed<float>(static_cast<size_t>(maxPoints) * 4);
    if (!pointPositions || !pointStates || !stripVertices || !stripColors || !stripTexCoords) return false;

    blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR));
    // A null texture does not fail the initialisation; points are still gathered, and draw skips
    // the ribbon until a texture is set.
    setTexture(streakTexture);
    setColor(color);
    scheduleUpdate();
    return true;
}

// Only records where the head is. The next update decides whether that place becomes a point, so
// several moves between two updates count as one.
void MotionStreak::setPosition(const Vec2& position) {
    startingPositionInitialized = true;
    headPosition = position;
}

void MotionStreak::setPosition(float x, float y) {
    startingPositionInitialized = true;
    headPosition.set(x, y);
}

void MotionStreak::getPosition(float* x, float* y) const {
    if (x) *x = headPosition.x;
    if (y) *y = headPosition.y;
}

void MotionStreak::setPositionX(float x) {
    startingPositionInitialized = true;
    headPosition.x = x;
}

void MotionStreak::setPositionY(float y) {
    startingPositionInitialized = true;
    headPosition.y = y;
}

void MotionStreak::setTexture(Texture2D* newTexture) {
    if (texture == newTexture) return;
    texture = newTexture;
}

// Recolours the points already laid down, two vertices each. The alpha byte is left alone because
// update derives it from the point's remaining life.
void MotionStreak::tintWithColor(const Color3B& color) {
    setColor(color);
    for (unsigned int i = 0; i < pointCount * 2; ++i) {
        uint8_t* c = &stripColors[static_cast<size_t>(i) * 4];
        c[0] = color.r;
        c[1] = color.g;
        c[2] = color.b;
    }
}

// Old array contents may stay, since appending overwrites them. previousPointCount may stay too:
// the texture coordinates depend on the count alone.
void MotionStreak::reset() {
    pointCount = 0;
}

void MotionStreak::update(float delta) {
    // Until a position has been set there is no head to follow, and a point at the origin would
    // draw a false first segment.
    if (!startingPositionInitialized) return;
    delta *= fadeDelta;

    // Fade, and close the gaps the dead points leave.
    unsigned int removed = 0;
    for (unsigned int i = 0; i < pointCount; ++i) {
        pointStates[i] -= delta;
        if (pointStates[i] <= 0) {
            ++removed;
            continue;
        }
        // Survivors slide down over the dead in the same pass; n never exceeds i, so nothing is
        // overwritten before it is read. With points 0 and 1 dead, point 2 moves to slot 0.
        const unsigned int n = i - removed;
        if (removed > 0) {
            pointStates[n] = pointStates[i];
            pointPositions[n] = pointPositions[i];
            stripVertices[n * 2] = stripVertices[i * 2];
            stripVertices[n * 2 + 1] = stripVertices[i * 2 + 1];
            for (int k = 0; k < 3; ++k) {
                stripColors[n * 8 + k] = stripColors[i * 8 + k];
                stripColors[n * 8 + 4 + k] = stripColors[i * 8 + 4 + k];
            }
        }
        // Alpha follows the remaining life, so the copy above leaves it out: a state of 0.5 gives
        // 127 for both vertices.
        const auto alpha = static_cast<uint8_t>(static_cast<int>(pointStates[n] * 255.0f));
        stripColors[n * 8 + 3] = alpha;
        stripColors[n * 8 + 7] = alpha;
    }
    pointCount -= removed;

    // Append the head when it has moved far enough from the newest points.
    bool append = pointCount < maxPoints;
    if (append && pointCount > 0) {
        const bool nearNewest = pointPositions[pointCount - 1].distanceSquared(headPosition) < minSegmentSquared;
        // The point before the newest is tested at twice the squared distance, about 1.41 times
        // the length, which keeps a head that doubles back from folding the ribbon. With a minimum
        // of 4 the limits are 16 and 32 squared.
        const bool nearSecond =
            pointCount != 1 && pointPositions[pointCount - 2].distanceSquared(headPosition) < minSegmentSquared * 2.0f;
        if (nearNewest || nearSecond) append = false;
    }
    if (append) {
        pointPositions[pointCount] = headPosition;
        pointStates[pointCount] = 1.0f;
        const Color3B& color = getDisplayedColor();
        uint8_t* c = &stripColors[static_cast<size_t>(pointCount) * 8];
        const uint8_t both[8] = {color.r, color.g, color.b, 255, color.r, color.g, color.b, 255};
        for (int k = 0; k < 8; ++k) c[k] = both[k];
        // pointCount is still the new point's index here. Fast mode computes only the new point's
        // edges, except at the second point: the first had no direction until then, so both are
        // computed.
        if (pointCount > 0 && fastMode) {
            if (pointCount > 1) {
                vertexLineToPolygon(pointPositions.get(), stroke, stripVertices.get(), pointCount, 1);
            } else {
                vertexLineToPolygon(pointPositions.get(), stroke, stripVertices.get(), 0, 2);
            }
        }
        ++pointCount;
    }
    // Without fast mode the edges of the whole ribbon are computed again on each update, after the
    // count has been raised to include the new point.
    if (!fastMode) vertexLineToPolygon(pointPositions.get(), stroke, stripVertices.get(), 0, pointCount);

    if (pointCount != 0 && pointCount != previousPointCount) {
        // The coordinate runs along the ribbon from the oldest point at 0 in steps of 1 /
        // pointCount: four points get 0, 0.25, 0.5 and 0.75. It depends only on the count, so an
        // unchanged count needs no work.
        const float texDelta = 1.0f / static_cast<float>(pointCount);
        for (unsigned int i = 0; i < pointCount; ++i) {
            float* t = &stripTexCoords[static_cast<size_t>(i) * 4];
            t[0] = 0;
            t[1] = texDelta * static_cast<float>(i);
            t[2] = 1;
            t[3] = texDelta * static_cast<float>(i);
        }
        previousPointCount = pointCount;
    }
}

void MotionStreak::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    // Without a texture there is nothing to draw the ribbon with.
    if (pointCount < 2 || !texture || !renderer) return;
    drawCommand.init(globalZOrder);
    // The callback runs later and holds a bare this, so the streak must outlive the renderer's
    // pass. It reads the arrays and pointCount as they are then, and drawStrip tests the texture
    // again for the same reason.
    drawCommand.func = [this, transform, flags] { drawStrip(transform, flags); };
    renderer->addCommand(&drawCommand);
}

void MotionStreak::drawStrip(const Mat4& transform, uint32_t) {
    GLProgram* program = getGLProgram();
    if (!program || !texture) return;
    program->use();
    program->setUniformsForBuiltins(transform);
    GLStateCache::enableVertexAttribs(GLStateCache::kVertexAttribFlagPosColorTex);
    GLStateCache::blendFunc(blendFunc.src, blendFunc.dst);
    GLStateCache::bindTexture2D(texture->getName());

    // Drawn straight from client memory: no buffer object may stay bound.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, stripVertices.get());
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, 0, stripTexCoords.get());
    // GL_TRUE scales the bytes to the range 0 to 1, so 255 reaches the shader as 1.0.
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, stripColors.get());
    const auto vertexCount = static_cast<GLsizei>(pointCount * 2);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, vertexCount);
    if (Renderer* renderer = Director::getInstance()->getRenderer()) renderer->countDraw(vertexCount);
}

} // namespace ge
