// ge::DrawNode. Main thread only; the GL work runs inside the renderer's draw.
#include "2d/DrawNode.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <vector>

#include "base/Director.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"

namespace ge {

namespace {
// Collects triangles in a malloc'd array that grows on demand and draws them with a single
// glDrawArrays. drawPolygon reserves room, appends its vertices after bufferCount and sets dirty;
// draw queues a command, and onDraw, run later by the renderer, uploads the array only if dirty is
// set. The vertices stay from frame to frame until clear resets the count.
constexpr int32_t kDrawNodeInitialTriangleVertices = 512;

TexturedVertex2D drawNodeVertex(const Vec2& p, const Color4B& color, const Vec2& uv) {
    TexturedVertex2D v;
    v.x = p.x;
    v.y = p.y;
    v.colors = color;
    v.texCoords.u = uv.x;
    v.texCoords.v = uv.y;
    return v;
}
} // namespace

DrawNode* DrawNode::create() {
    auto* node = new (std::nothrow) DrawNode();
    if (node && node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

DrawNode::~DrawNode() {
    std::free(buffer);
    buffer = nullptr;
    // vbo is still 0 if the node was never drawn, and then no GL call is made.
    if (vbo) glDeleteBuffers(1, &vbo);
    vbo = 0;
}

bool DrawNode::init() {
    if (!Node::init()) return false;
    blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR));
    if (!ensureCapacity(kDrawNodeInitialTriangleVertices)) return false;
    dirty = true;
    return true;
}

// Makes room for count vertices beyond those in use, at least doubling the capacity when it grows.
// With 510 of 512 used, a request for 9 finds only 2 free, so the capacity becomes 512 + 512 =
// 1024.
bool DrawNode::ensureCapacity(int32_t count) {
    if (count <= 0 || bufferCapacity - bufferCount >= count) return true;
    // Added in 64 bits so the sum cannot overflow; the check below then keeps the byte size within
    // INT32_MAX.
    const int64_t grown = static_cast<int64_t>(bufferCapacity) + std::max(bufferCapacity, count);
    if (grown > INT32_MAX / static_cast<int64_t>(sizeof(TexturedVertex2D))) return false;
    // A failed realloc leaves the old block allocated, so buffer is replaced only once the result
    // is known to be good.
    void* memory = std::realloc(buffer, static_cast<size_t>(grown) * sizeof(TexturedVertex2D));
    if (!memory) return false;
    buffer = static_cast<TexturedVertex2D*>(memory);
    bufferCapacity = static_cast<int32_t>(grown);
    return true;
}

void DrawNode::drawPolygon(const Vec2* verts, int32_t count, const Color4F& fillColor, float borderWidth,
                           const Color4F& borderColor) {
    if (!verts || count < 2) return;
    const bool outline = borderColor.a > 0.0f && borderWidth > 0.0f;
    // The fan takes count - 2 triangles and the border 2 per edge: 4 vertices with a border give 2
    // + 8 = 10 triangles, or 30 vertices.
    const int32_t triangleCount = outline ? 3 * count - 2 : count - 2;
    if (triangleCount <= 0) return;
    const int32_t vertexCount = 3 * triangleCount;
    // Reserved before anything is written, so a failure drops this shape and leaves the earlier
    // ones intact. Growing can move the array, which is why cursor is taken only afterwards.
    if (!ensureCapacity(vertexCount)) return;

    const Color4B fill(fillColor);
    TexturedVertex2D* cursor = buffer + bufferCount;
    for (int32_t i = 0; i + 2 < count; ++i) {
        *cursor++ = drawNodeVertex(verts[0], fill, Vec2::ZERO);
        *cursor++ = drawNodeVertex(verts[i + 1], fill, Vec2::ZERO);
        *cursor++ = drawNodeVertex(verts[i + 2], fill, Vec2::ZERO);
    }

    if (outline) {
        struct Extrude {
            Vec2 offset;
            Vec2 normal;
        };
        std::vector<Extrude> extrude(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            // Adding count keeps the index from going negative: for i = 0 of 4 vertices the
            // previous one is 3.
            const Vec2 v0 = verts[(i - 1 + count) % count];
            const Vec2 v1 = verts[i];
            const Vec2 v2 = verts[(i + 1) % count];
            const Vec2 n1 = (v1 - v0).getPerp().getNormalized();
            const Vec2 n2 = (v2 - v1).getPerp().getNormalized();
            // The sum of the two unit normals divided by 1 plus their dot product puts the corner
            // at distance 1 from both edges. For normals (1, 0) and (0, 1) the dot is 0, the scale
            // 1 and the offset (1, 1); on a straight run the dot is 1, the scale 0.5 and the
            // offset the normal itself.
            const double scale = 1.0 / (static_cast<double>(n1.dot(n2)) + 1.0);
            const Vec2 sum = n1 + n2;
            // The normal kept is that of the edge leaving vertex i, the edge the border loop
            // builds for the same i.
            extrude[i] = {Vec2(static_cast<float>(sum.x * scale), static_cast<float>(sum.y * scale)), n2};
        }
        const Color4B border(borderColor);
        for (int32_t i = 0; i < count; ++i) {
            const int32_t j = (i + 1) % count;
            const Vec2 v0 = verts[i];
            const Vec2 v1 = verts[j];
            const Vec2 n0 = extrude[i].normal;
            const Vec2 offset0 = extrude[i].offset;
            const Vec2 offset1 = extrude[j].offset;
            // Neighbouring edges use the same offset at their shared corner, so their bands meet.
            // The two sides get opposite normals as texture coordinates, which interpolate through
            // zero along the edge itself, the value the fill has throughout.
            const Vec2 inner0 = v0 - offset0 * borderWidth;
            const Vec2 inner1 = v1 - offset1 * borderWidth;
            const Vec2 outer0 = v0 + offset0 * borderWidth;
            const Vec2 outer1 = v1 + offset1 * borderWidth;
            *cursor++ = drawNodeVertex(inner0, border, -n0);
            *cursor++ = drawNodeVertex(inner1, border, -n0);
            *cursor++ = drawNodeVertex(outer1, border, n0);
            *cursor++ = drawNodeVertex(inner0, border, -n0);
            *cursor++ = drawNodeVertex(outer0, border, n0);
            *cursor++ = drawNodeVertex(outer1, border, n0);
        }
    }
    bufferCount += vertexCount;
    dirty = true;
}

void DrawNode::clear() {
    bufferCount = 0;
    dirty = true;
}

void DrawNode::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (bufferCount == 0 || !renderer) return;
    customCommand.init(globalZOrder);
    // The transform is copied into the callback because the command runs later, when the caller's
    // matrix may be gone.
    customCommand.func = [this, transform, flags] { onDraw(transform, flags); };
    renderer->addCommand(&customCommand);
}

void DrawNode::onDraw(const Mat4& transform, uint32_t) {
    GLProgram* program = getGLProgram();
    if (!program || bufferCount == 0) return;
    program->use();
    program->setUniformsForBuiltins(transform);
    GLStateCache::blendFunc(blendFunc.src, blendFunc.dst);

    if (!vbo) {
        glGenBuffers(1, &vbo);
        // A new buffer object has no storage, so the first draw must upload whatever the flag
        // said.
        dirty = true;
    }
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    if (dirty) {
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(TexturedVertex2D)) * bufferCapacity, buffer,
                     GL_STREAM_DRAW);
        dirty = false;
    }
    GLStateCache::enableVertexAttribs(GLStateCache::kVertexAttribFlagPosColorTex);
    const GLsizei stride = sizeof(TexturedVertex2D);
    // With vbo bound, the pointers passed here are byte offsets into it, so the binding must come
    // first.
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(TexturedVertex2D, x)));
    // Normalised, so a colour byte of 255 reaches the shader as 1.0.
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(TexturedVertex2D, colors)));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(TexturedVertex2D, texCoords)));
    glDrawArrays(GL_TRIANGLES, 0, bufferCount);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (Renderer* renderer = Director::getInstance()->getRenderer()) renderer->countDraw(bufferCount);
}

} // namespace ge
