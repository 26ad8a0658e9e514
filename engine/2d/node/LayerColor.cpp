// ge::LayerColor and ge::LayerGradient: corner positions and colours; the corners are moved to
// world space in every draw. Main thread only.
#include "2d/node/LayerColor.h"

#include <cmath>

#include "base/Director.h"
#include "base/Log.h"
#include "math/Mat4.h"
#include "math/Vec4.h"
#include "renderer/FrameRecord.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"

#include <GLES2/gl2.h>

namespace ge {

namespace {

// Draws a rectangle as a four-corner triangle strip with one colour per corner, flat or as a
// gradient. Setting the size writes the local corners and updateColor writes the corner colours.
// Each draw queues a command and transforms the corners on the CPU, and the command later hands
// both arrays to GL. The gradient reuses all of this and replaces only the colour step, so its own
// fields must be set before the shared initialisation runs. Without a director the window size
// counts as zero.
Size layerColorWinSize() {
    Director* director = Director::getInstance();
    return director ? director->getWinSize() : Size(0, 0);
}

// Position and colour only.
constexpr uint32_t kLayerColorAttribMask = (1u << GLProgram::VERTEX_ATTRIB_POSITION) | (1u << GLProgram::VERTEX_ATTRIB_COLOR);

} // namespace

// [SECTION] LayerColor

LayerColor* LayerColor::create() {
    auto* layer = new (std::nothrow) LayerColor();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

LayerColor* LayerColor::create(const Color4B& color) {
    auto* layer = new (std::nothrow) LayerColor();
    if (!layer) return nullptr;
    // The result needs no check, because initWithColor returns true on every path.
    layer->initWithColor(color);
    layer->autorelease();
    return layer;
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    auto* layer = new (std::nothrow) LayerColor();
    if (!layer) return nullptr;
    layer->initWithColor(color, width, height);
    layer->autorelease();
    return layer;
}

bool LayerColor::init() {
    // The default is fully transparent, so a plain layer shows nothing until its colour and
    // opacity are set.
    Size size = layerColorWinSize();
    return initWithColor(Color4B(0, 0, 0, 0), size.width, size.height);
}

bool LayerColor::initWithColor(const Color4B& color) {
    Size size = layerColorWinSize();
    return initWithColor(color, size.width, size.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    // Calls the base version directly, so the corners are not written yet; the requested size
    // follows below through the override.
    Node::setContentSize(layerColorWinSize());
    blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    displayedColor = realColor = Color3B(color.r, color.g, color.b);
    displayedOpacity = realOpacity = color.a;
    // setContentSize writes only the coordinates that depend on the size, so the zeros of corner
    // 0, of corner 1's y and of corner 2's x come from here.
    for (Vec2& corner : squareVertices) corner = Vec2(0, 0);
    updateColor();
    setContentSize(Size(width, height));
    // This program applies no matrix to the positions, which fits corners that draw has already
    // transformed.
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP));
    return true;
}

std::string LayerColor::getDescription() const { return formatString("<LayerColor | Tag = %d>", getTag()); }

// Corners are in strip order: a 100 by 50 layer has (0, 0), (100, 0), (0, 50) and (100, 50).
// Swapping two of them would break the rectangle and mismatch the gradient's weights.
void LayerColor::setContentSize(const Size& size) {
    squareVertices[1].x = size.width;
    squareVertices[2].y = size.height;
    squareVertices[3] = Vec2(size.width, size.height);
    Node::setContentSize(size);
}

void LayerColor::changeWidthAndHeight(float w, float h) { setContentSize(Size(w, h)); }
void LayerColor::changeWidth(float w) { setContentSize(Size(w, getContentSize().height)); }
void LayerColor::changeHeight(float h) { setContentSize(Size(getContentSize().width, h)); }

void LayerColor::updateColor() {
    // Alpha is not multiplied into the colour, in keeping with the non-premultiplied blend
    // function chosen at initialisation.
    const Color4F c(displayedColor.r / 255.0f, displayedColor.g / 255.0f, displayedColor.b / 255.0f,
                    displayedOpacity / 255.0f);
    for (Color4F& corner : squareColors) corner = c;
}

// The command runs during the renderer's flush, so the corners moved here are this frame's.
void LayerColor::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    // The command is a member that is refilled on each draw, and its callbacks capture this, so
    // the layer must still be alive when the renderer runs them.
    drawCommand.init(getGlobalZOrder());
    drawCommand.func = [this, transform, flags]() { onDraw(transform, flags); };
    drawCommand.describe = [this, transform](FrameRecord& record) {
        record.addMatrix(transform);
        record.addProgram(getGLProgram());
        record.add(blendFunc);
        record.add(transformedVertices);
        record.add(squareColors);
    };
    if (renderer) renderer->addCommand(&drawCommand);
    for (int i = 0; i < 4; i++) {
        Vec4 p = modelViewTransform * Vec4(squareVertices[i].x, squareVertices[i].y, getPositionZ(), 1.0f);
        // Dividing by w yields plain 3D points, as the vertex array has no room for a fourth
        // component.
        transformedVertices[i] = Vec3(p.x / p.w, p.y / p.w, p.z / p.w);
    }
}

// Runs from the queued command. The pointers passed to GL are client memory, so no array buffer
// may be bound here, or GL would read them as offsets into it. Without a program nothing is drawn
// or counted.
void LayerColor::onDraw(const Mat4& transform, uint32_t) {
    GLProgram* program = getGLProgram();
    if (!program) return;
    program->use();
    program->setUniformsForBuiltins(transform);
    GLStateCache::enableVertexAttribs(kLayerColorAttribMask);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 0, transformedVertices);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_FLOAT, GL_FALSE, 0, squareColors);
    GLStateCache::blendFunc(blendFunc.src, blendFunc.dst);
    // The strip makes two triangles, from corners 0, 1, 2 and 1, 2, 3.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    if (Director* director = Director::getInstance()) {
        if (Renderer* renderer = director->getRenderer()) renderer->countDraw(4);
    }
}

// [SECTION] LayerGradient

LayerGradient* LayerGradient::create() {
    auto* layer = new (std::nothrow) LayerGradient();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end) {
    auto* layer = new (std::nothrow) LayerGradient();
    if (!layer) return nullptr;
    layer->initWithColor(start, end);
    layer->autorelease();
    return layer;
}

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end, const Vec2& v) {
    auto* layer = new (std::nothrow) LayerGradient();
    if (!layer) return nullptr;
    layer->initWithColor(start, end, v);
    layer->autorelease();
    return layer;
}

bool LayerGradient::init() { return initWithColor(Color4B(0, 0, 0, 255), Color4B(0, 0, 0, 255)); }

bool LayerGradient::initWithColor(const Color4B& start, const Color4B& end) {
    // The default direction points down, so the start colour is at the top edge and the end colour
    // at the bottom.
    return initWithColor(start, end, Vec2(0.0f, -1.0f));
}

// The gradient fields come first because the base initialisation calls updateColor, which reads
// them. The start alpha is kept in startOpacity while the layer itself gets 255, so that alpha is
// not applied twice.
bool LayerGradient::initWithColor(const Color4B& start, const Color4B& end, const Vec2& v) {
    endColor = Color3B(end.r, end.g, end.b);
    endOpacity = end.a;
    startOpacity = start.a;
    vector = v;
    compressedInterpolation = true;
    return LayerColor::initWithColor(Color4B(start.r, start.g, start.b, 255));
}

std::string LayerGradient::getDescription() const {
    return formatString("<LayerGradient | Tag = %d>", getTag());
}

void LayerGradient::setEndColor(const Color3B& color) {
    endColor = color;
    updateColor();
}
void LayerGradient::setStartOpacity(uint8_t opacity) {
    startOpacity = opacity;
    updateColor();
}
void LayerGradient::setEndOpacity(uint8_t opacity) {
    endOpacity = opacity;
    updateColor();
}
void LayerGradient::setVector(const Vec2& v) {
    vector = v;
    updateColor();
}
void LayerGradient::setCompressedInterpolation(bool compress) {
    compressedInterpolation = compress;
    updateColor();
}

// Gives each corner a blend of start and end according to its place along the direction vector.
// Only the vector's direction counts, not its length.
void LayerGradient::updateColor() {
    LayerColor::updateColor();
    const float h = std::sqrt(vector.x * vector.x + vector.y * vector.y);
    // A zero vector has no direction, so the flat colour just written by the base version stays.
    if (h == 0.0f) return;
    const float c = 1.4142135f;
    float ux = vector.x / h;
    float uy = vector.y / h;
    if (compressedInterpolation) {
        // Stretches the direction until its absolute components add up to the square root of 2, so
        // the extreme corners get the pure colours. For (0, -1) the end weights become 0 and 1;
        // uncompressed they would be about 0.146 and 0.854. A 45 degree diagonal already has that
        // sum and is unchanged.
        const float k = c / (std::fabs(ux) + std::fabs(uy));
        ux *= k;
        uy *= k;
    }
    // The layer's displayed opacity scales both ends, so fading the layer fades the whole
    // gradient: at 128, a start opacity of 200 gives an alpha of about 0.39.
    const float o = displayedOpacity / 255.0f;
    const float s[4] = {displayedColor.r / 255.0f, displayedColor.g / 255.0f, displayedColor.b / 255.0f,
                        startOpacity * o / 255.0f};
    const float e[4] = {endColor.r / 255.0f, endColor.g / 255.0f, endColor.b / 255.0f, endOpacity * o / 255.0f};
    // One weight per corner, in the order of squareVertices. For (0, -1) compressed, uy is -1.414,
    // so corners 0 and 1 get 0 and corners 2 and 3 get 2.828.
    const float weights[4] = {(c + ux + uy), (c - ux + uy), (c + ux - uy), (c - ux - uy)};
    for (int i = 0; i < 4; i++) {
        float out[4];
        // Dividing by twice the square root of 2 brings the weight to the range 0 to 1, where 0
        // gives the end colour and 1 the start colour.
        for (int k = 0; k < 4; k++) out[k] = e[k] + (s[k] - e[k]) * weights[i] / 2.828427f;
        squareColors[i] = Color4F(out[0], out[1], out[2], out[3]);
    }
}

} // namespace ge
