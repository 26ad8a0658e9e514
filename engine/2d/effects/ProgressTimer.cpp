// ge::ProgressTimer. Main thread only; the GL work runs inside the renderer's draw.
#include "2d/effects/ProgressTimer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <new>

#include "2d/sprites/Sprite.h"
#include "base/Director.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"

namespace ge {

namespace {
// Shows the part of a sprite that a percentage selects, as a triangle fan swept round the midpoint
// or as a bar. Both shapes are worked out in the unit square, then mapped onto the sprite's quad
// for positions and texture coordinates. A changed percentage rebuilds the vertices, while a new
// type, sprite or direction frees them, and nothing is drawn until they are built again. Drawing
// queues a command whose callback hands the vertices to GL with the sprite's texture and blending.
constexpr float kProgressTwoPi = 6.2831855f;

// The unit square's corners in sweep order, two bits each (x the high bit): forward corner i
// is bits 2i+1 and 2i, reverse corner i bits 7-2i and 6-2i.
constexpr unsigned kProgressCornerBits = 0x4B;
} // namespace

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    if (!sprite) return nullptr;
    auto* timer = new (std::nothrow) ProgressTimer();
    if (!timer) return nullptr;
    timer->setupWithSprite(sprite);
    timer->autorelease();
    return timer;
}

ProgressTimer::~ProgressTimer() {
    freeGeometry();
}

bool ProgressTimer::setupWithSprite(Sprite* newSprite) {
    if (percentage != 0.0f) {
        percentage = 0.0f;
        refreshGeometry();
    }
    // setSprite returns early when the sprite is unchanged, so the old vertices are dropped here
    // and not left to it.
    freeGeometry();
    setAnchorPoint(Vec2(0.5f, 0.5f));
    type = Type::RADIAL;
    reverseDirection = false;
    setMidpoint(Vec2(0.5f, 0.5f));
    barChangeRate = Vec2(1.0f, 1.0f);
    setSprite(newSprite);
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR));
    return true;
}

void ProgressTimer::setSprite(Sprite* newSprite) {
    if (newSprite == sprite) return;
    sprite = newSprite;
    setContentSize(sprite ? sprite->getContentSize() : Size::ZERO);
    // The vertices hold positions and texture coordinates taken from the previous sprite's quad.
    freeGeometry();
}

void ProgressTimer::setType(Type newType) {
    if (newType == type) return;
    // The two shapes lay out their vertices differently, and the bar build reuses any buffer it
    // finds without looking at its size: a leftover fan of 3 would be too short for its 4
    // vertices.
    freeGeometry();
    type = newType;
}

void ProgressTimer::setPercentage(float value) {
    if (value == percentage) return;
    // Keeps the value in 0 to 100, so the builders can rely on a fraction from 0 to 1; 150 becomes
    // 100, and so does NaN.
    percentage = std::isnan(value) ? 100.0f : std::min(100.0f, std::max(0.0f, value));
    refreshGeometry();
}

void ProgressTimer::setMidpoint(const Vec2& point) {
    // The nearest-edge search of the radial build relies on a pivot inside the unit square.
    midpoint = Vec2(std::min(1.0f, std::max(0.0f, point.x)), std::min(1.0f, std::max(0.0f, point.y)));
}

void ProgressTimer::setReverseDirection(bool reverse) {
    if (reverse == reverseDirection) return;
    reverseDirection = reverse;
    // The direction decides the corner order of the fan and whether the bar takes 4 or 8 vertices,
    // so the old buffer cannot be reused.
    freeGeometry();
}

void ProgressTimer::setAnchorPoint(const Vec2& point) {
    Node::setAnchorPoint(point);
}

uint8_t ProgressTimer::getOpacity() const {
    return sprite ? sprite->getOpacity() : Node::getOpacity();
}

// Opacity and colour are kept by the sprite, and the vertices only receive a copy of the result.
// Without a sprite the value is dropped.
void ProgressTimer::setOpacity(uint8_t opacity) {
    if (sprite) sprite->setOpacity(opacity);
    updateColor();
}

const Color3B& ProgressTimer::getColor() const {
    return sprite ? sprite->getColor() : Node::getColor();
}

void ProgressTimer::setColor(const Color3B& color) {
    if (sprite) sprite->setColor(color);
    updateColor();
}

void ProgressTimer::updateColor() {
    if (!sprite || !vertices) return;
    // One corner's colour serves for all vertices, so different corner colours in the sprite do
    // not carry over.
    const Color4B color = sprite->getQuad().tl.colors;
    for (int32_t i = 0; i < vertexCount; ++i) vertices[i].colors = color;
}

// [SECTION] Geometry

void ProgressTimer::freeGeometry() {
    vertices.reset();
    vertexCount = 0;
}

bool ProgressTimer::allocateGeometry(int32_t count) {
    vertices.reset(new (std::nothrow) TexturedVertex2D[static_cast<size_t>(count)]);
    // After a failed allocation the count is 0 and the pointer null, which the builders and the
    // drawing take as nothing to draw.
    vertexCount = vertices ? count : 0;
    return vertices != nullptr;
}

void ProgressTimer::refreshGeometry() {
    switch (type) {
        case Type::RADIAL: buildRadialGeometry(); break;
        case Type::BAR: buildBarGeometry(); break;
        default: break;
    }
}

// Unpacks a corner from the bit table. Forward, indexes 0 to 3 give (1,1), (1,0), (0,0), (0,1),
// clockwise from the top right; reversed, they give (0,1), (0,0), (1,0), (1,1), the other way
// round from the top left.
Vec2 ProgressTimer::edgeCorner(int index) const {
    if (index < 0 || index > 3) return Vec2::ZERO;
    const int xBit = reverseDirection ? 7 - 2 * index : 2 * index + 1;
    const int yBit = reverseDirection ? 6 - 2 * index : 2 * index;
    return Vec2(static_cast<float>((kProgressCornerBits >> xBit) & 1u),
                static_cast<float>((kProgressCornerBits >> yBit) & 1u));
}

// Interpolates between the quad's bottom-left and top-right corners, so the quad is taken as an
// upright rectangle. For a quad from (0,0) to (200,100), alpha (0.5, 0.25) gives (100, 25).
Vec2 ProgressTimer::vertexForAlpha(const Vec2& alpha) const {
    if (!sprite) return Vec2::ZERO;
    const TexturedQuad& quad = sprite->getQuad();
    const Vec2 min(quad.bl.vertices.x, quad.bl.vertices.y);
    const Vec2 max(quad.tr.vertices.x, quad.tr.vertices.y);
    return Vec2(min.x * (1.0f - alpha.x) + max.x * alpha.x, min.y * (1.0f - alpha.y) + max.y * alpha.y);
}

Tex2F ProgressTimer::texCoordForAlpha(const Vec2& point) const {
    Tex2F coords;
    if (!sprite) return coords;
    // A frame stored rotated in its texture runs along the other axis there.
    const Vec2 alpha = sprite->isTextureRectRotated() ? Vec2(point.y, point.x) : point;
    const TexturedQuad& quad = sprite->getQuad();
    coords.u = quad.bl.texCoords.u * (1.0f - alpha.x) + quad.tr.texCoords.u * alpha.x;
    coords.v = quad.bl.texCoords.v * (1.0f - alpha.y) + quad.tr.texCoords.v * alpha.y;
    return coords;
}

// The index must be below vertexCount. Colours are not written here; updateColor fills them.
void ProgressTimer::setVertex(int32_t index, const Vec2& alpha) {
    TexturedVertex2D& vertex = vertices[index];
    vertex.texCoords = texCoordForAlpha(alpha);
    const Vec2 position = vertexForAlpha(alpha);
    vertex.x = position.x;
    vertex.y = position.y;
}

// Casts a ray from the midpoint at the sweep's angle and finds the edge it leaves through. The fan
// is then the midpoint, the 12 o'clock point, the corners already passed and the hit point.
// Forward at 25 percent with a central midpoint, the ray points right and index is 1, giving
// (0.5,0.5), (0.5,1), (1,1), (1,0.5).
void ProgressTimer::buildRadialGeometry() {
    if (!sprite) return;
    const float alpha = percentage / 100.0f;
    const float angle = kProgressTwoPi * (reverseDirection ? alpha : 1.0f - alpha);
    const Vec2 top(midpoint.x, 1.0f);
    const Vec2 sweep = top.rotateByAngle(midpoint, angle);

    int index = 0;
    Vec2 hit;
    // At 0 and 100 percent the ray points straight up alike, so the two are told apart here: index
    // 0 makes a triangle without area, index 4 a fan through all four corners.
    if (alpha == 0.0f) {
        hit = top;
    } else if (alpha == 1.0f) {
        hit = top;
        index = 4;
    } else {
        float minT = std::numeric_limits<float>::max();
        for (int i = 0; i <= 4; ++i) {
            Vec2 edgeA = edgeCorner(i % 4);
            Vec2 edgeB = edgeCorner((i + 3) % 4);
            // The top edge is cut in two at the 12 o'clock point: the sweep starts and ends there.
            const Vec2 split = edgeCorner(0) * midpoint.x + edgeCorner(3) * (1.0f - midpoint.x);
            if (i == 0) edgeB = split;
            if (i == 4) edgeA = split;
            float s = 0.0f;
            float t = 0.0f;
            if (!Vec2::isLineIntersect(edgeA, edgeB, midpoint, sweep, &s, &t)) continue;
            // Both halves of the top edge lie on one line and give the same t, so only s tells
            // which half was hit. The other edges need no such test: from a pivot inside the
            // square, the nearest line ahead is the edge the ray leaves through.
            if ((i == 0 || i == 4) && !(s >= 0.0f && s <= 1.0f)) continue;
            if (t >= 0.0f && t < minT) {
                minT = t;
                index = i;
            }
        }
        // A pivot on the boundary with the ray pointing out meets no edge: the sweep has no
        // length there.
        hit = minT == std::numeric_limits<float>::max() ? midpoint : midpoint + (sweep - midpoint) * minT;
    }

    const int32_t count = index + 3;
    const bool countChanged = count != vertexCount;
    if (countChanged) freeGeometry();
    if (!vertices && !allocateGeometry(count)) return;
    updateColor();
    // While the sweep ends on the same edge the count stays the same and just the end point is
    // rewritten, as between 20 and 22 percent with a central midpoint.
    if (countChanged) {
        setVertex(0, midpoint);
        setVertex(1, top);
        for (int i = 0; i < index; ++i) setVertex(i + 2, edgeCorner(i));
    }
    setVertex(count - 1, hit);
}

void ProgressTimer::buildBarGeometry() {
    if (!sprite) return;
    const float alpha = percentage / 100.0f;
    // Half the bar's size: an axis with rate 1 grows with the percentage, one with rate 0 stays at
    // full length. Rate (1,0), midpoint (0,0.5) and 40 percent give offset (0.2,0.5), so x runs
    // from -0.2 to 0.2 and is then slid to 0 to 0.4, keeping its width.
    const Vec2 offset = Vec2((1.0f - barChangeRate.x) + alpha * barChangeRate.x,
                             (1.0f - barChangeRate.y) + alpha * barChangeRate.y) * 0.5f;
    Vec2 min = midpoint - offset;
    Vec2 max = midpoint + offset;
    // The bar slides back inside the unit square, x first.
    auto slideInside = [](float& low, float& high) {
        if (low < 0.0f) {
            high += -low;
            low = 0.0f;
        }
        if (high > 1.0f) {
            low -= high - 1.0f;
            high = 1.0f;
        }
    };
    slideInside(min.x, max.x);
    slideInside(min.y, max.y);

    if (!reverseDirection) {
        if (!vertices && !allocateGeometry(4)) return;
        setVertex(0, Vec2(min.x, max.y));
        setVertex(1, Vec2(min.x, min.y));
        setVertex(2, Vec2(max.x, max.y));
        setVertex(3, Vec2(max.x, min.y));
    } else {
        // Reversed, the picture is what the bar leaves out: one strip from the left side to min.x
        // and one from max.x to the right side. The outer ends never move, so they are written
        // only when the buffer is new. In the 40 percent example the left strip has no width and
        // the right one covers 0.4 to 1.
        if (!vertices) {
            if (!allocateGeometry(8)) return;
            setVertex(0, Vec2(0.0f, 1.0f));
            setVertex(1, Vec2(0.0f, 0.0f));
            setVertex(6, Vec2(1.0f, 1.0f));
            setVertex(7, Vec2(1.0f, 0.0f));
        }
        setVertex(2, Vec2(min.x, max.y));
        setVertex(3, Vec2(min.x, min.y));
        setVertex(4, Vec2(max.x, max.y));
        setVertex(5, Vec2(max.x, min.y));
    }
    // Comes last because a newly allocated buffer has no colours from the sprite yet.
    updateColor();
}

// [SECTION] Drawing

void ProgressTimer::draw(Renderer* renderer, const Mat4& transform, uint32_t) {
    if (!vertices || !sprite || !renderer) return;
    customCommand.init(globalZOrder);
    // The transform is captured by value, since the command runs after this call has returned.
    customCommand.func = [this, transform] { renderVertices(transform); };
    renderer->addCommand(&customCommand);
}

void ProgressTimer::renderVertices(const Mat4& transform) {
    GLProgram* program = getGLProgram();
    // Checked again at render time, as the vertices or the sprite may have gone since the command
    // was queued.
    if (!program || !vertices || !sprite) return;
    program->use();
    program->setUniformsForBuiltins(transform);
    const BlendFunc& blend = sprite->getBlendFunc();
    GLStateCache::blendFunc(blend.src, blend.dst);
    GLStateCache::enableVertexAttribs(GLStateCache::kVertexAttribFlagPosColorTex);
    Texture2D* texture = sprite->getTexture();
    GLStateCache::bindTexture2D(texture ? texture->getName() : 0);

    // Drawn straight from client memory: no buffer object may stay bound.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // The attributes are interleaved in one struct, so they share a stride and differ in offset.
    // GL reads this memory at the draw calls, so the buffer must not be replaced before them.
    const GLsizei stride = sizeof(TexturedVertex2D);
    const auto* base = reinterpret_cast<const unsigned char*>(vertices.get());
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, stride,
                          base + offsetof(TexturedVertex2D, x));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, stride,
                          base + offsetof(TexturedVertex2D, texCoords));
    // GL_TRUE scales the colour bytes from 0 to 255 down to 0 to 1 for the shader.
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          base + offsetof(TexturedVertex2D, colors));

    Renderer* renderer = Director::getInstance()->getRenderer();
    if (type == Type::RADIAL) {
        glDrawArrays(GL_TRIANGLE_FAN, 0, vertexCount);
        if (renderer) renderer->countDraw(vertexCount);
    } else if (type == Type::BAR) {
        if (!reverseDirection) {
            glDrawArrays(GL_TRIANGLE_STRIP, 0, vertexCount);
            if (renderer) renderer->countDraw(vertexCount);
        } else {
            // The 8 vertices are two separate strips of 4; a single call would add triangles
            // joining them across the gap.
            glDrawArrays(GL_TRIANGLE_STRIP, 0, vertexCount / 2);
            glDrawArrays(GL_TRIANGLE_STRIP, 4, vertexCount / 2);
            // Two draw calls, the vertices counted once.
            if (renderer) {
                renderer->countDraw(vertexCount);
                renderer->countDraw(0);
            }
        }
    }
}

} // namespace ge
