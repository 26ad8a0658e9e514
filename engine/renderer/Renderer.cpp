// ge::Renderer: queues, sorting, the quad batch and the passes of a frame. Main thread only.
// Sections: RenderQueue; Construction; Buffers; Queues and groups; A frame; Unchanged frames;
// Commands; Quads and their batch; Depth runs; Quads and their batch, drawn; Culling.
#include "renderer/Renderer.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/Configuration.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/NumberUtils.h"
#include "math/Mat4.h"
#include "math/Size.h"
#include "renderer/BatchCommand.h"
#include "renderer/CustomCommand.h"
#include "renderer/GEShaders.h"
#include "renderer/GLExtensions.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLProgram.h"
#include "renderer/GLStateCache.h"
#include "renderer/GroupCommand.h"
#include "renderer/MeshCommand.h"
#include "renderer/PrimitiveCommand.h"
#include "renderer/QuadCommand.h"
#include "renderer/RenderEnvironment.h"
#include "renderer/TextureAtlas.h"

namespace ge {

namespace {
// Four float lanes (SSE on x86-64, NEON on ARM through the compiler's vector extension).
typedef float RendererLanes __attribute__((vector_size(16)));

// The memcpy lets p sit at an address that is not a multiple of 16. Four floats must be readable
// from it.
inline RendererLanes lanesLoad(const float* p) {
    RendererLanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Commands live in their owners, scattered over the heap: a long queue is drawn waiting for
// their memory unless it is asked for a few commands ahead. The first lines of a command, and
// of what its owner keeps beside it (a sprite's quad).
constexpr size_t kCommandsAhead = 4;

inline void prefetchCommand(const RenderCommand* command) {
    // Five lines of 64 bytes reach 320 bytes from the command's start. A prefetch is a hint and
    // does not fault, even when it runs past the object.
    const char* p = reinterpret_cast<const char*>(command);
    for (int line = 0; line < 5; ++line) __builtin_prefetch(p + line * 64);
}

// NaN orders with zero, as it is queued with the zero list.
inline float rendererSortKey(const RenderCommand* command) {
    // A raw NaN compares false with everything, which would break the strict weak ordering
    // std::sort requires.
    const float order = command->getGlobalOrder();
    return std::isnan(order) ? 0.0f : order;
}
} // namespace

// [SECTION] RenderQueue

void RenderQueue::push_back(RenderCommand* command) {
    // NaN fails both comparisons, so it lands in the zero list together with 0 and -0.
    const float order = command->getGlobalOrder();
    if (order < 0) {
        commands[GLOBALZ_NEG].push_back(command);
    } else if (order > 0) {
        commands[GLOBALZ_POS].push_back(command);
    } else {
        commands[GLOBALZ_ZERO].push_back(command);
    }
}

size_t RenderQueue::size() const {
    return commands[GLOBALZ_NEG].size() + commands[GLOBALZ_ZERO].size() + commands[GLOBALZ_POS].size();
}

// The zero list is left out on purpose: its commands are drawn in the order they were queued.
// std::sort is not stable, so two commands of the same non-zero order may come out either way
// round.
void RenderQueue::sort() {
    auto ascending = [](const RenderCommand* a, const RenderCommand* b) {
        return a->getGlobalOrder() < b->getGlobalOrder();
    };
    std::sort(commands[GLOBALZ_NEG].begin(), commands[GLOBALZ_NEG].end(), ascending);
    std::sort(commands[GLOBALZ_POS].begin(), commands[GLOBALZ_POS].end(), ascending);
}

void RenderQueue::clear() {
    for (auto& list : commands) list.clear();
}

// [SECTION] Construction

Renderer::Renderer() {
    // Queue 0 is the root: render starts drawing there, and the bottom entry of the group stack
    // points at it, which is why popGroup refuses to remove that entry.
    groupStack.push(0);
    renderGroups.emplace_back();
    groupCommandManager = RefPtr<GroupCommandManager>::adopt(new GroupCommandManager(this));
    transparentCommands.reserve(64);
    quadBatch.reserve(64);
    std::fill_n(quadVerts, VBO_SIZE, TexturedVertex());
    std::memset(quadIndices, 0, sizeof(quadIndices));
}

Renderer::~Renderer() {
    renderGroups.clear();
    // The manager was built with a pointer to this renderer and is reference counted, so it may
    // outlive it. It is detached before this side lets go.
    groupCommandManager->detachRenderer();
    groupCommandManager.reset();
    if (buffersVBO[0] || buffersVBO[1]) glDeleteBuffers(3, buffersVBO);
    if (useVAO && quadVAO) {
        // GL falls back to vertex array 0 when the bound one is deleted; the bind after it brings
        // the state cache to the same value.
        GLExtensions::deleteVertexArraysOES(1, &quadVAO);
        GLStateCache::bindVAO(0);
    }
}

// [SECTION] Buffers

void Renderer::setupForGLView() {
    // Two triangles per quad, sharing the edge between its second and third vertex. Quad 1 starts
    // at vertex 4 and gets 4, 5, 6 and 7, 6, 5. Indices are 16 bits wide, so kMaxQuadsInBatch
    // times 4 must not exceed 65536.
    for (int i = 0; i < kMaxQuadsInBatch; ++i) {
        const uint16_t base = static_cast<uint16_t>(i * 4);
        uint16_t* six = quadIndices + i * 6;
        six[0] = base;
        six[1] = static_cast<uint16_t>(base + 1);
        six[2] = static_cast<uint16_t>(base + 2);
        six[3] = static_cast<uint16_t>(base + 3);
        six[4] = static_cast<uint16_t>(base + 2);
        six[5] = static_cast<uint16_t>(base + 1);
    }
    // A second view gets buffers of its own context.
    if (buffersVBO[0] || buffersVBO[1]) glDeleteBuffers(3, buffersVBO);
    buffersVBO[0] = buffersVBO[1] = buffersVBO[2] = 0;
    if (useVAO && quadVAO) GLExtensions::deleteVertexArraysOES(1, &quadVAO);
    quadVAO = 0;

    useVAO = Configuration::getInstance()->supportsVertexArrayObject();
    if (useVAO) {
        GLExtensions::genVertexArraysOES(1, &quadVAO);
        // An entry point the driver does not hand out: draw without vertex array objects.
        if (!quadVAO) useVAO = false;
    }
    if (useVAO) {
        setupVBOAndVAO();
    } else {
        setupVBO();
    }
    // Quad q of the batch is slot kMaxQuadsInBatch - 1 - q here: a range of quads read last first.
    std::vector<uint16_t> reversed(static_cast<size_t>(INDEX_VBO_SIZE));
    // With 100 quads to a batch, slot 0 would hold the indices of quad 99 and slot 99 those of
    // quad 0. The six indices of a quad keep their order, so its winding does not change.
    for (int slot = 0; slot < kMaxQuadsInBatch; ++slot) {
        std::memcpy(&reversed[static_cast<size_t>(slot) * 6], quadIndices + (kMaxQuadsInBatch - 1 - slot) * 6,
                    6 * sizeof(uint16_t));
    }
    // Vertex array 0 is bound by now, so this binding does not replace the index buffer recorded
    // in quadVAO.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffersVBO[2]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(reversed.size() * sizeof(uint16_t)),
                 reversed.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    // Until this is set, render draws nothing and just empties the queues, and beginFrame does not
    // hold frames.
    ready = true;
}

// The offsets refer to the buffer bound to GL_ARRAY_BUFFER at the time of the call, so the vertex
// buffer has to be bound first. Colour bytes are normalised: 255 reaches the shader as 1.0.
void Renderer::setAttributePointers() const {
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, sizeof(TexturedVertex),
                          reinterpret_cast<const void*>(offsetof(TexturedVertex, vertices)));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(TexturedVertex),
                          reinterpret_cast<const void*>(offsetof(TexturedVertex, colors)));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, sizeof(TexturedVertex),
                          reinterpret_cast<const void*>(offsetof(TexturedVertex, texCoords)));
}

// Records the attribute enables, their pointers and the index buffer in quadVAO, so that
// drawQuadBatch gets them back with one bind.
void Renderer::setupVBOAndVAO() {
    GLStateCache::bindVAO(quadVAO);
    glGenBuffers(3, buffersVBO);
    glBindBuffer(GL_ARRAY_BUFFER, buffersVBO[0]);
    glBufferData(GL_ARRAY_BUFFER, sizeof(quadVerts), quadVerts, GL_DYNAMIC_DRAW);
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR);
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_TEX_COORD);
    setAttributePointers();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(quadIndices), quadIndices, GL_STATIC_DRAW);
    // The vertex array goes first. The index buffer binding is part of its state, so binding index
    // buffer 0 while it is still bound would leave quadVAO without indices.
    GLStateCache::bindVAO(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// Only buffers are made here. With no vertex array object to remember them, drawQuadBatch enables
// the attributes and sets the pointers again for each batch.
void Renderer::setupVBO() {
    GLStateCache::bindVAO(0);
    glGenBuffers(3, buffersVBO);
    glBindBuffer(GL_ARRAY_BUFFER, buffersVBO[0]);
    glBufferData(GL_ARRAY_BUFFER, sizeof(quadVerts), quadVerts, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(quadIndices), quadIndices, GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// [SECTION] Queues and groups

void Renderer::addCommand(RenderCommand* command) { addCommand(command, groupStack.top()); }

// A transparent command ignores the queue id and joins one list for the whole renderer, even when
// queued inside a group. An opaque one with an unknown id is dropped with a warning. Only the
// pointer is stored, so the command must stay alive until the frame has been drawn.
void Renderer::addCommand(RenderCommand* command, int renderQueueId) {
    if (!command) return;
    if (command->isTransparent()) {
        transparentCommands.push_back(command);
        return;
    }
    if (renderQueueId < 0 || static_cast<size_t>(renderQueueId) >= renderGroups.size()) {
        logWarning("Renderer: no render queue %d; the command is dropped", renderQueueId);
        return;
    }
    renderGroups[static_cast<size_t>(renderQueueId)].push_back(command);
}

// The id is not checked here; a wrong one shows later, when addCommand drops opaque commands. Pair
// the call with popGroup.
void Renderer::pushGroup(int renderQueueId) { groupStack.push(renderQueueId); }

void Renderer::popGroup() {
    if (groupStack.size() <= 1) {
        logWarning("Renderer: popGroup on the bottom entry is ignored");
        return;
    }
    groupStack.pop();
}

// The id is the queue's index: with queue 0 alone present, the first call returns 1.
int Renderer::addRenderQueue() {
    renderGroups.emplace_back();
    return static_cast<int>(renderGroups.size()) - 1;
}

// Do not keep the pointer across addRenderQueue, which may move the queues in memory.
const RenderQueue* Renderer::getRenderQueue(int renderQueueId) const {
    if (renderQueueId < 0 || static_cast<size_t>(renderQueueId) >= renderGroups.size()) return nullptr;
    return &renderGroups[static_cast<size_t>(renderQueueId)];
}

// [SECTION] A frame

namespace {
// Set for the length of a render that draws, so that code run from a command can find the renderer
// through drawingNow.
thread_local Renderer* t_drawingRenderer = nullptr;
// The renderer holding a frame's queues until its end: what they point into must live as long.
thread_local Renderer* t_holdingRenderer = nullptr;
} // namespace

Renderer* Renderer::drawingNow() { return t_drawingRenderer ? t_drawingRenderer : t_holdingRenderer; }

// Takes a reference to the object, so that a queued command pointing into it stays usable. The
// reference is given up after the frame is drawn, left undrawn or dropped. Null is ignored.
void Renderer::keepUntilDrawn(Ref* object) {
    if (object) keptUntilDrawn.emplace_back(object);
}

// Works in two ways. While a frame is held and no renderer is drawing on this thread, it sets the
// queues aside for endFrame. Otherwise it sorts and draws queue 0 with the groups reached from it,
// finishes the open batches, and then draws the transparent list. The queues are empty afterwards
// in both cases.
void Renderer::render() {
    if (holdingFrame && !t_drawingRenderer) {
        holdQueues();
        return;
    }
    // A command's callback may call render again; the outer renderer is put back when the inner
    // call ends.
    Renderer* const outer = t_drawingRenderer;
    t_drawingRenderer = this;
    if (ready) {
        for (RenderQueue& queue : renderGroups) queue.sort();
        drawRenderQueue(0);
        flushBatches();
        // Depth values left by the runs would hide parts of the transparent pass, which turns the
        // depth test on, so they are wiped first.
        endDepthRuns();
        if (!transparentCommands.empty()) {
            // Larger orders are drawn first: 1, 5 and 3 become 5, 3, 1.
            std::sort(transparentCommands.begin(), transparentCommands.end(),
                      [](const RenderCommand* a, const RenderCommand* b) {
                          return rendererSortKey(a) > rendererSortKey(b);
                      });
            glEnable(GL_DEPTH_TEST);
            // The pass flag and the GL switch change together. A mesh's restore returns GL to the
            // flagged state, so a mismatch would give the commands after it the wrong depth test.
            MeshCommand::setPassDepthTest(true);
            drawTransparentQueue();
            glDisable(GL_DEPTH_TEST);
            MeshCommand::setPassDepthTest(false);
        }
    }
    resetQueues();
    t_drawingRenderer = outer;
    // Released once nothing queued can point into them; their ends may queue or draw anew.
    if (outer != this && t_holdingRenderer != this) {
        // Swapped into a local so that a destructor calling keepUntilDrawn appends to an empty
        // list and not to the one being destroyed. A nested render, or one inside a held frame,
        // leaves the release to the outer call or to endFrame.
        std::vector<RefPtr<Ref>> released;
        released.swap(keptUntilDrawn);
    }
}

void Renderer::drawRenderQueue(int queueId) {
    if (queueId < 0 || static_cast<size_t>(queueId) >= renderGroups.size()) {
        logWarning("Renderer: group command for render queue %d, which does not exist; skipped", queueId);
        return;
    }
    // A queue that holds its own group command (directly or deeper) is drawn once.
    if (std::find(queuesBeingDrawn.begin(), queuesBeingDrawn.end(), queueId) != queuesBeingDrawn.end()) {
        logWarning("Renderer: render queue %d holds its own group command; drawn once", queueId);
        return;
    }
    // This is the path of group commands now open, not a list of queues already drawn: two group
    // commands side by side may name the same queue, and it is then drawn for both.
    queuesBeingDrawn.push_back(queueId);
    for (int group = 0; group < RenderQueue::QUEUE_COUNT; ++group) {
        // Indexed afresh each step: a command's callback may add queues or commands.
        for (size_t i = 0;; ++i) {
            const auto& list = renderGroups[static_cast<size_t>(queueId)].getSubQueue(
                static_cast<RenderQueue::QueueGroup>(group));
            if (i >= list.size()) break;
            if (i + kCommandsAhead < list.size()) prefetchCommand(list[i + kCommandsAhead]);
            drawCommand(list[i], false);
        }
    }
    queuesBeingDrawn.pop_back();
}

// Starts a frame that endFrame must close. With skipping on, nothing is cleared yet: the mask and
// the GL start state are noted, and drawing waits until endFrame has compared the frame with the
// last one. Otherwise the clear happens now and the render calls draw at once.
void Renderer::beginFrame(uint32_t clearMask) {
    holdingFrame = skipUnchangedFrames && ready;
    heldQueues.clear();
    if (!holdingFrame) {
        clear(clearMask);
        return;
    }
    frameClearMask = clearMask;
    t_holdingRenderer = this;
    recordFrameStart(thisFrame);
}

// Returns true when the frame was drawn and false when it was judged equal to the last one.
// pictureLost forces drawing even if the records match.
bool Renderer::endFrame(bool pictureLost) {
    if (!holdingFrame) {
        render();
        return true;
    }
    // holdingFrame is still set, so outside another renderer's drawing this call sets the last
    // queues aside with the others.
    render();
    // Cleared before drawHeldQueues, whose render calls would otherwise hold the queues once more
    // instead of drawing them.
    holdingFrame = false;
    const bool same = !pictureLost && thisFrame.sameAs(lastFrame);
    // This frame's record becomes the one the next frame is compared with. The older record takes
    // its place as scratch space, and recordFrameStart resets it.
    std::swap(thisFrame, lastFrame);
    std::vector<HeldQueues> held;
    held.swap(heldQueues);
    if (same) {
        ++skippedFrames;
        // Drawn anyway, into the picture that is not shown, and held to the one last drawn.
        if (checkUnchangedFrames) {
            drawHeldQueues(held);
            if (readViewPixels() != lastDrawnPixels) {
                ++staleFrames;
                logError("Renderer: a frame judged unchanged draws differently; a command's describe leaves "
                         "out something it draws");
            }
        }
    } else {
        drawHeldQueues(held);
        if (checkUnchangedFrames) lastDrawnPixels = readViewPixels();
    }
    // Nodes removed while the frame was held lived until it was drawn (or left undrawn).
    t_holdingRenderer = nullptr;
    std::vector<RefPtr<Ref>> released;
    released.swap(keptUntilDrawn);
    return !same;
}

// Replays the held render calls in the order they were made, after a single clear. The director's
// projection may have changed since, so the one captured with each call is pushed for its replay.
void Renderer::drawHeldQueues(std::vector<HeldQueues>& held) {
    clear(frameClearMask);
    Director* director = Director::getInstance();
    for (HeldQueues& queues : held) {
        if (director) {
            director->pushMatrix(Director::MatrixStackType::MATRIX_STACK_PROJECTION);
            director->loadMatrix(Director::MatrixStackType::MATRIX_STACK_PROJECTION, Mat4(queues.projection));
        }
        // Swapped in and back again, so the renderer ends with the queues it had and the ids given
        // out by addRenderQueue still fit. render has emptied the ones it drew from.
        renderGroups.swap(queues.groups);
        transparentCommands.swap(queues.transparent);
        render();
        renderGroups.swap(queues.groups);
        transparentCommands.swap(queues.transparent);
        if (director) director->popMatrix(Director::MatrixStackType::MATRIX_STACK_PROJECTION);
    }
}

// Four bytes per pixel, so a 2 by 3 viewport needs 24. Row lengths are multiples of 4 and need no
// padding at GL's default pack alignment. An empty viewport gives an empty vector.
std::vector<uint8_t> Renderer::readViewPixels() const {
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    std::vector<uint8_t> pixels(static_cast<size_t>(std::max(viewport[2], 0)) *
                                static_cast<size_t>(std::max(viewport[3], 0)) * 4);
    if (!pixels.empty())
        glReadPixels(viewport[0], viewport[1], viewport[2], viewport[3], GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// Abandons a frame wherever it stands. resetQueues does not touch the group stack, the path of
// open queues or the thread's renderer pointers, so these are put back here as well. Kept objects
// are released last, once no queue refers to them.
void Renderer::dropFrame() {
    resetQueues();
    while (groupStack.size() > 1) groupStack.pop();
    queuesBeingDrawn.clear();
    heldQueues.clear();
    holdingFrame = false;
    if (t_holdingRenderer == this) t_holdingRenderer = nullptr;
    if (t_drawingRenderer == this) t_drawingRenderer = nullptr;
    // What is on screen is no longer known: the next frame is drawn whole.
    thisFrame.reset();
    lastFrame.reset();
    // Set after the reset, as reset is also what readies a record for use in recordFrameStart.
    lastFrame.markUncomparable();
    std::vector<RefPtr<Ref>> released;
    released.swap(keptUntilDrawn);
}

void Renderer::holdQueues() {
    // Recorded before anything is emptied, while the queues and the director's projection are
    // still those of this render call.
    recordQueues(thisFrame);
    HeldQueues held;
    // Copied, not swapped: renderGroups has to keep its queues and their ids for the rest of the
    // frame, and resetQueues then empties them. The copies hold pointers to the commands, not the
    // commands.
    held.groups = renderGroups;
    held.transparent = transparentCommands;
    const Director* director = Director::getInstance();
    const Mat4 projection =
        director ? director->getMatrix(Director::MatrixStackType::MATRIX_STACK_PROJECTION) : Mat4::IDENTITY;
    std::memcpy(held.projection, projection.m, sizeof held.projection);
    heldQueues.push_back(std::move(held));
    resetQueues();
}

// [SECTION] Unchanged frames

void Renderer::setSkippingUnchangedFrames(bool on) {
    // Frames drawn with skipping off leave no record, so the last one may be out of date. Marking
    // it makes the next held frame draw.
    skipUnchangedFrames = on;
    lastFrame.markUncomparable();
}

// The stored pixels may belong to an older frame or be absent, so the next held frame has to be
// drawn to supply new ones.
void Renderer::setCheckingUnchangedFrames(bool on) {
    checkUnchangedFrames = on;
    lastDrawnPixels.clear();
    lastFrame.markUncomparable();
}

// Notes the GL state that shapes the picture without being part of a command. If it were left out,
// a new clear colour or viewport with the same commands would pass as an unchanged frame.
void Renderer::recordFrameStart(FrameRecord& record) {
    record.reset();
    GLint viewport[4] = {0, 0, 0, 0};
    GLint scissorBox[4] = {0, 0, 0, 0};
    GLfloat clearColour[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_SCISSOR_BOX, scissorBox);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
    record.add(viewport);
    record.add(scissorBox);
    record.add(clearColour);
    record.add(glIsEnabled(GL_DEPTH_TEST));
    record.add(glIsEnabled(GL_SCISSOR_TEST));
    record.add(GLStateCache::getStateGeneration());
}

// Queue numbers and list sizes go in along with the commands. Without them, a command moved from
// the end of one list to the start of the next could leave the record as it was.
void Renderer::recordQueues(FrameRecord& record) {
    if (Director* director = Director::getInstance())
        record.addMatrix(director->getMatrix(Director::MatrixStackType::MATRIX_STACK_PROJECTION));
    for (size_t q = 0; q < renderGroups.size() && record.isComparable(); ++q) {
        record.add(q);
        for (int group = 0; group < RenderQueue::QUEUE_COUNT; ++group) {
            const auto& list = renderGroups[q].getSubQueue(static_cast<RenderQueue::QueueGroup>(group));
            record.add(list.size());
            for (RenderCommand* command : list) recordCommand(record, command);
        }
    }
    record.add(transparentCommands.size());
    for (RenderCommand* command : transparentCommands) recordCommand(record, command);
}

// Quads go in by their bytes and not by address, so vertices changed in place are noticed. When a
// command gains something that affects its drawing, it must be added here too, or a changed frame
// can be skipped.
void Renderer::recordCommand(FrameRecord& record, RenderCommand* command) {
    if (!record.isComparable()) return;
    record.add(command->getType());
    record.add(command->getGlobalOrder());
    record.add(command->isTransparent());
    switch (command->getType()) {
    case RenderCommand::Type::QUAD_COMMAND: {
        const auto* quad = static_cast<const QuadCommand*>(command);
        record.add(quad->getTextureId());
        record.add(quad->getBlendType());
        record.addProgramState(quad->getGLProgramState());
        record.addMatrix(quad->getModelView());
        record.add(quad->getQuadCount());
        if (quad->getQuads() && quad->getQuadCount() > 0)
            record.add(quad->getQuads(), static_cast<size_t>(quad->getQuadCount()) * sizeof(TexturedQuad));
        return;
    }
    case RenderCommand::Type::BATCH_COMMAND: {
        auto* batch = static_cast<BatchCommand*>(command);
        record.add(batch->getTextureId());
        record.add(batch->getBlendType());
        record.addProgram(batch->getShader());
        record.addMatrix(batch->getModelView());
        TextureAtlas* atlas = batch->getTextureAtlas();
        const int64_t count = atlas ? atlas->getTotalQuads() : 0;
        record.add(count);
        if (count > 0 && atlas->getQuads())
            record.add(atlas->getQuads(), static_cast<size_t>(count) * sizeof(TexturedQuad));
        return;
    }
    case RenderCommand::Type::GROUP_COMMAND:
        // The id is enough, because recordQueues walks the contents of the queues itself.
        record.add(static_cast<const GroupCommand*>(command)->getQueueId());
        return;
    case RenderCommand::Type::CUSTOM_COMMAND: {
        auto* custom = static_cast<CustomCommand*>(command);
        if (custom->describe) custom->describe(record);
        else record.markUncomparable();
        return;
    }
    default:
        // Meshes and primitives draw from buffers the record cannot read.
        record.markUncomparable();
        return;
    }
}

// [SECTION] Commands

void Renderer::clear(uint32_t mask) {
    // Besides clearing, this decides whether drawDepthRun may use the depth buffer. A mask without
    // the depth bit, or a depth test already on, leaves runs off until a later clear.
    glClear(mask);
    depthRuns = 0;
    depthCleared = false;
    if (!(mask & GL_DEPTH_BUFFER_BIT) || glIsEnabled(GL_DEPTH_TEST)) return;
    GLboolean written = GL_FALSE;
    GLfloat cleared = 0;
    GLfloat range[2] = {0, 0};
    GLint bits = 0;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &written);
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &cleared);
    glGetFloatv(GL_DEPTH_RANGE, range);
    glGetIntegerv(GL_DEPTH_BITS, &bits);
    depthBits = bits;
    // glClear leaves depth alone while the depth mask is off, hence written. The run depths are
    // computed for a buffer full of 1.0 and the range 0 to 1, so other settings rule them out.
    depthCleared = written && cleared == 1.0f && range[0] == 0.0f && range[1] == 1.0f && bits >= 16;
}

// Merges neighbours while keeping queue order. In the opaque pass a quad command ends the open
// mesh batch and a mesh draws the waiting quads; the other known kinds finish both before they
// draw.
void Renderer::drawCommand(RenderCommand* command, bool transparentPass) {
    // Another kind of command may test against or write the depth buffer as it was cleared.
    if (command->getType() != RenderCommand::Type::QUAD_COMMAND && (depthCleared || depthRuns > 0)) {
        // The waiting quads come first, as they may still form a depth run; endDepthRuns then
        // wipes the depth values and turns runs off.
        drawQuadBatch();
        endDepthRuns();
    }
    switch (command->getType()) {
    case RenderCommand::Type::QUAD_COMMAND: {
        auto* quad = static_cast<QuadCommand*>(command);
        if (transparentPass) {
            // Drawn at once to keep the sorted order, but lastMaterialId survives, so neighbouring
            // quad commands of one material skip the second set-up.
            queueQuadCommand(quad);
            drawQuadBatch();
        } else {
            endMeshBatch();
            queueQuadCommand(quad);
        }
        return;
    }
    case RenderCommand::Type::CUSTOM_COMMAND:
        flushBatches();
        static_cast<CustomCommand*>(command)->execute();
        break;
    case RenderCommand::Type::BATCH_COMMAND:
        flushBatches();
        static_cast<BatchCommand*>(command)->execute();
        break;
    case RenderCommand::Type::PRIMITIVE_COMMAND:
        flushBatches();
        static_cast<PrimitiveCommand*>(command)->execute();
        break;
    case RenderCommand::Type::GROUP_COMMAND:
        flushBatches();
        // Quads still waiting when the group ends are not drawn here; they can merge with quads
        // that follow the group.
        drawRenderQueue(static_cast<GroupCommand*>(command)->getQueueId());
        break;
    case RenderCommand::Type::MESH_COMMAND: {
        auto* mesh = static_cast<MeshCommand*>(command);
        if (transparentPass) {
            flushBatches();
            mesh->execute();
            break;
        }
        drawQuadBatch();
        // The mesh is about to bind its own program and texture, so the next quad must not rely on
        // the material set before.
        lastMaterialId = 0;
        // Materials A, A, B run as begin A, draw, draw, end A, begin B, draw. The pointer stays on
        // the mesh that began the batch, since endBatch must be called on that one.
        if (!lastBatchedMeshCommand) {
            mesh->beginBatch();
            mesh->drawInBatch();
            lastBatchedMeshCommand = mesh;
        } else if (lastBatchedMeshCommand->getMaterialId() == mesh->getMaterialId()) {
            mesh->drawInBatch();
        } else {
            lastBatchedMeshCommand->endBatch();
            mesh->beginBatch();
            mesh->drawInBatch();
            lastBatchedMeshCommand = mesh;
        }
        return;
    }
    default: return;
    }
    // Another command's program and texture are now bound: the next quad applies its own.
    if (transparentPass) lastMaterialId = 0;
}

void Renderer::drawTransparentQueue() {
    // The size is read at each step, so a transparent command queued from a callback during the
    // pass is still drawn, after the others and unsorted.
    for (size_t i = 0; i < transparentCommands.size(); ++i) drawCommand(transparentCommands[i], true);
    // The last quad of the pass applied a material the next frame's first quad must not trust.
    lastMaterialId = 0;
}

// [SECTION] Quads and their batch

void Renderer::queueQuadCommand(QuadCommand* command) {
    // A negative count, or quads promised without an array, drops the command. A count of zero
    // passes through the loop once and adds no quads.
    int64_t remaining = command->getQuadCount();
    if (remaining < 0 || (remaining > 0 && !command->getQuads())) return;
    int64_t first = 0;
    // More quads than one batch holds are drawn in slices of a whole batch.
    do {
        // If a batch held 10 quads, a command of 25 would go in as 10, 10 and 5. With 4 quads
        // already waiting, those are drawn first because 4 + 10 exceeds 10.
        const int64_t take = std::min<int64_t>(remaining, kMaxQuadsInBatch);
        if (quadCount + take > kMaxQuadsInBatch) drawQuadBatch();
        appendQuads(command, first, take);
        first += take;
        remaining -= take;
    } while (remaining > 0);
}

void Renderer::appendQuads(QuadCommand* command, int64_t first, int64_t count) {
    // Four vertices per quad, so with 3 quads waiting the writing starts at vertex 12. The caller
    // has made sure there is room.
    TexturedVertex* out = quadVerts + quadCount * 4;
    const GLProgramState* state = command->getGLProgramState();
    const GLProgram* program = state ? state->getGLProgram() : nullptr;
    const uint32_t materialId = command->getMaterialId();
    // Plain quads replace what lies below them: blending is off, and white vertices leave the
    // texture's colour as it is. That allows a simpler program, and lets drawDepthRun draw the
    // last quad first.
    bool plain = count > 0 && command->getBlendType() == BlendFunc::DISABLE && materialId != 0 && program &&
                 program->drawsTextureTimesColour();
    if (count > 0) {
        const TexturedQuad* source = command->getQuads() + first;
        std::memcpy(static_cast<void*>(out), source, static_cast<size_t>(count) * sizeof(TexturedQuad));
        // Columns times (x, y, z, 1), summed in Mat4::transformPoint's order: the same bits.
        const float* m = command->getModelView().m;
        const RendererLanes c0 = lanesLoad(m), c1 = lanesLoad(m + 4), c2 = lanesLoad(m + 8), c3 = lanesLoad(m + 12);
        uint32_t white = 0xFFFFFFFFu;
        bool flat = true;
        for (int64_t i = 0; i < count * 4; ++i) {
            TexturedVertex& v = out[i];
            // Positions enter the batch already transformed, which lets commands with different
            // model-views share a draw. The fourth lane, w, is not kept.
            const RendererLanes p = c0 * v.vertices.x + c1 * v.vertices.y + c2 * v.vertices.z + c3;
            v.vertices.x = p[0];
            v.vertices.y = p[1];
            v.vertices.z = p[2];
            uint32_t colour;
            std::memcpy(&colour, &v.colors, sizeof colour);
            // ANDing keeps a bit only if every colour has it, so a single alpha byte of 0xFE
            // spoils the result. There is no early exit, as the positions have to be transformed
            // in any case.
            white &= colour;
            flat = flat & (p[2] == 0.0f);
        }
        plain = plain && white == 0xFFFFFFFFu && flat;
    }
    // A run of one material and kind grows in place, its entry naming the first command: the
    // draw then need not read each command again.
    if (!quadBatch.empty() && materialId != 0) {
        // Only the newest run is looked at, so quads keep their order. Runs of one id that differ
        // in plain stay separate entries here; drawQuadBatch joins them into one draw that counts
        // as not plain.
        QuadRun& last = quadBatch.back();
        if (last.plain == plain && last.command->getMaterialId() == materialId) {
            last.count += count;
            quadCount += count;
            return;
        }
    }
    quadBatch.push_back({command, count, plain});
    quadCount += count;
}

bool Renderer::applyPlainMaterial(const QuadCommand* command, const float* depth) {
    // z = 0 puts every vertex at w = m[15] when w depends on z alone (the 2D and the 3D
    // projections); the projection over that gives the same positions with w = 1.
    const Mat4& projection = Director::getInstance()->getMatrix(Director::MatrixStackType::MATRIX_STACK_PROJECTION);
    // The matrix is stored by columns: m[3], m[7] and m[15] are what x, y and 1 add to w. The
    // negated comparison also refuses a NaN. A refusal comes before texture, blend or matrix is
    // set, and the caller falls back to another way of drawing.
    if (projection.m[3] != 0.0f || projection.m[7] != 0.0f || !(projection.m[15] > 0.0f)) return false;
    // A depth replaces the row of clip z; the others meet z only times 0, so x, y and w come
    // out bit for bit as without it.
    if (depth && (projection.m[2] != 0.0f || projection.m[6] != 0.0f ||
                  !(std::fabs(projection.m[14] / projection.m[15]) <= 1.0f)))
        return false;
    if (!plainQuadProgram) {
        plainQuadProgram = GLProgram::createWithByteArrays(shaders::positionTextureColorNoMVPVert,
                                                           shaders::positionTextureFrag);
        if (!plainQuadProgram) return false;
    }
    Mat4 flat = projection;
    // With m[15] = 2, a vertex at clip x 1 and w 2 becomes x 0.5 and w 1, the same point on
    // screen.
    for (float& v : flat.m) v /= projection.m[15];
    if (depth) {
        // The other two factors of the z row were checked to be zero, so every vertex of the run
        // gets exactly this depth.
        flat.m[10] = 0.0f;
        flat.m[14] = *depth;
    }
    GLStateCache::bindTexture2D(command->getTextureId());
    GLStateCache::blendFunc(GL_ONE, GL_ZERO);
    plainQuadProgram->use();
    plainQuadProgram->setUniformLocationWithMatrix4fv(
        plainQuadProgram->getUniformLocation(GLProgram::UNIFORM_NAME_P_MATRIX), flat.m, 1);
    return true;
}

// [SECTION] Depth runs

namespace {
// A run nearest first pays once its quads cover this many times the viewport: below, the
// depth buffer's own traffic costs more than the hidden fragments it saves.
constexpr float kDepthRunViewports = 1.5f;
} // namespace

bool Renderer::drawDepthRun(const QuadCommand* command, int64_t first, int64_t count) {
    // One step of the buffer apart is enough: within a run the quad drawn first (the nearest)
    // keeps a pixel, as GL_LESS fails on an equal depth.
    const int64_t steps = (int64_t{1} << std::min(depthBits, 24)) / 4;
    // A 16-bit buffer gives 65536 / 4 = 16384 steps. Staying below that number keeps clip z above
    // -1, the near plane. Depth or stencil testing set up by someone else must not be disturbed.
    if (!depthCleared || depthRuns + 1 >= steps || glIsEnabled(GL_DEPTH_TEST) || glIsEnabled(GL_STENCIL_TEST))
        return false;
    const Mat4& projection = Director::getInstance()->getMatrix(Director::MatrixStackType::MATRIX_STACK_PROJECTION);
    const float* p = projection.m;
    // Turns an area in batch units into one in clip space. With p[0] = 0.002, p[5] = 0.004 and
    // p[15] = 1 the scale is 0.000008, so a 500 by 500 quad covers 2, half the viewport.
    const float scale = std::fabs(p[0] * p[5] - p[1] * p[4]) / (p[15] * p[15]);
    // The area the quads cover in clip space, where the viewport is 4.
    const float needed = kDepthRunViewports * 4.0f;
    float covered = 0;
    const TexturedVertex* vertex = quadVerts + first * 4;
    // Adds up the areas from the cross product of two edges and stops as soon as the threshold, 6,
    // is reached. Parts beyond the viewport and overlaps count in full.
    for (int64_t q = 0; q < count && covered < needed; ++q, vertex += 4) {
        const Vec3& tl = vertex[0].vertices;
        const Vec3& bl = vertex[1].vertices;
        const Vec3& tr = vertex[2].vertices;
        covered += std::fabs((tr.x - tl.x) * (bl.y - tl.y) - (tr.y - tl.y) * (bl.x - tl.x)) * scale;
    }
    // Written as a negation so that a NaN area refuses the run as well.
    if (!(covered >= needed)) return false;
    // Clip z 1 - 2 (k + 1) / steps: window depth 1 - 4 (k + 1) / 2^bits in the default range.
    const float depth = 1.0f - 8.0f * static_cast<float>(depthRuns + 1) / static_cast<float>(steps * 4);
    // With 16 bits the first run lies at 1 - 8 / 65536, about 0.99988, and the second at 1 - 16 /
    // 65536. Each later run is nearer and so covers the earlier ones, as the queue order asks.
    if (!applyPlainMaterial(command, &depth)) return false;
    lastMaterialId = 0;  // the projection's depth row is this run's alone
    // Counted only after the material went through, so a refused run uses up no depth.
    ++depthRuns;
    GLboolean written = GL_TRUE;
    GLint func = GL_LESS;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &written);
    glGetIntegerv(GL_DEPTH_FUNC, &func);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffersVBO[2]);
    // If a batch held 100 quads, first 10 and count 5 would give slot 85, and slots 85 to 89 hold
    // quads 14 down to 10.
    const int64_t slot = kMaxQuadsInBatch - first - count;
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count * 6), GL_UNSIGNED_SHORT,
                   reinterpret_cast<const void*>(slot * 6 * static_cast<int64_t>(sizeof(uint16_t))));
    countDraw(count * 6);
    // drawQuadBatch binds the forward indices once, before its loop, so they have to be back for
    // the runs that follow. With quadVAO bound, this also restores the binding it records.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffersVBO[1]);
    glDisable(GL_DEPTH_TEST);
    glDepthFunc(static_cast<GLenum>(func));
    glDepthMask(written);
    return true;
}

// Ends the use of depth runs until the next suitable clear. The buffer is wiped only if a run was
// drawn, so frames without runs do not pay for a second clear.
void Renderer::endDepthRuns() {
    depthCleared = false;
    if (depthRuns == 0) return;
    depthRuns = 0;
    GLboolean written = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &written);
    // glClear obeys the depth mask, so it is switched on for the wipe and then put back.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDepthMask(written);
}

// [SECTION] Quads and their batch, drawn

void Renderer::drawQuadBatch() {
    // Uploads the waiting quads in one go and draws them run by run, leaving the batch empty on
    // every path. Entries that hold no quads between them are discarded without setting a
    // material.
    if (quadCount <= 0 || quadBatch.empty()) {
        quadBatch.clear();
        quadCount = 0;
        return;
    }
    const double submitStarted = timeSubmission ? utils::threadCpuTime() : 0;
    const size_t bytes = static_cast<size_t>(quadCount) * sizeof(TexturedQuad);
    if (useVAO) {
        GLStateCache::bindVAO(quadVAO);
        glBindBuffer(GL_ARRAY_BUFFER, buffersVBO[0]);
        // Passing null asks for fresh storage, so the driver need not wait for the GPU to finish
        // reading the previous batch before mapping.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_DYNAMIC_DRAW);
        void* mapped = GLExtensions::mapBufferOES(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES);
        if (mapped) {
            std::memcpy(mapped, quadVerts, bytes);
            GLExtensions::unmapBufferOES(GL_ARRAY_BUFFER);
        } else {
            // No mapping from this driver: the plain copy does the same.
            glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), quadVerts);
        }
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    } else {
        glBindBuffer(GL_ARRAY_BUFFER, buffersVBO[0]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), quadVerts, GL_DYNAMIC_DRAW);
        GLStateCache::enableVertexAttribs(GLStateCache::kVertexAttribFlagPosColorTex);
        setAttributePointers();
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffersVBO[1]);

    // One draw per run of equal non-zero material ids; a run is plain only when all of it is.
    int64_t start = 0;
    // start and count are in indices, six per quad. A run of 3 quads followed by one of 2 draws 18
    // indices from 0, then 12 from index 18, which is byte 36.
    for (size_t i = 0; i < quadBatch.size();) {
        QuadCommand* command = quadBatch[i].command;
        const uint32_t materialId = command->getMaterialId();
        size_t end = i + 1;
        if (materialId != 0) {
            while (end < quadBatch.size() && quadBatch[end].command->getMaterialId() == materialId) ++end;
        }
        bool plain = true;
        int64_t count = 0;
        for (size_t k = i; k < end; ++k) {
            plain = plain && quadBatch[k].plain;
            count += quadBatch[k].count * 6;
        }
        // drawDepthRun counts in quads, hence the divisions by 6. When it returns true the whole
        // run has been drawn and only start has to move on.
        if (plain && count > 0 && drawDepthRun(command, start / 6, count / 6)) {
            start += count;
            i = end;
            continue;
        }
        // The last material may come from an earlier batch and is reused if both id and kind
        // match. Id 0 sets its material every time.
        if (materialId == 0 || materialId != lastMaterialId || plain != lastMaterialPlain) {
            // If the plain program is refused, the flag turns false and the command's own material
            // is used, so the flag records what was really bound.
            lastMaterialPlain = plain && applyPlainMaterial(command);
            if (!lastMaterialPlain) command->applyMaterial();
            lastMaterialId = materialId;
        }
        if (count > 0) {
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_SHORT,
                           reinterpret_cast<const void*>(start * static_cast<int64_t>(sizeof(uint16_t))));
            countDraw(count);
            start += count;
        }
        i = end;
    }

    if (useVAO) {
        // Unbound so that index buffers bound by later commands are not recorded in quadVAO.
        GLStateCache::bindVAO(0);
    } else {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    quadBatch.clear();
    quadCount = 0;
    if (timeSubmission) submissionSeconds += utils::threadCpuTime() - submitStarted;
}

// Called before code that draws with its own state. Forgetting the material makes the next quad
// set its own again.
void Renderer::flushBatches() {
    drawQuadBatch();
    lastMaterialId = 0;
    endMeshBatch();
}

void Renderer::endMeshBatch() {
    if (!lastBatchedMeshCommand) return;
    lastBatchedMeshCommand->endBatch();
    lastBatchedMeshCommand = nullptr;
}

// Empties the queues but keeps their number, so queue ids stay valid. The mesh pointer is simply
// dropped; when render has drawn, flushBatches has already ended that batch.
void Renderer::resetQueues() {
    for (RenderQueue& queue : renderGroups) queue.clear();
    transparentCommands.clear();
    quadBatch.clear();
    quadCount = 0;
    lastMaterialId = 0;
    lastBatchedMeshCommand = nullptr;
    depthCleared = false;
}

// [SECTION] Culling

bool Renderer::isVisibleOnScreen(const Mat4& transform, const Size& size) const {
    // Tests the upright box around the transformed rectangle against the window. While the
    // environment says that culling is not against the window, everything counts as visible.
    const RenderEnvironment* environment = RenderEnvironment::getCurrent();
    if (environment && !environment->cullsAgainstWindow()) return true;
    Director* director = Director::getInstance();

    const Size& win = director->getWinSize();
    const float halfW = win.width / 2;
    const float halfH = win.height / 2;
    const float hx = size.width / 2;
    const float hy = size.height / 2;
    const float* m = transform.m;
    // The box's centre on screen, relative to the screen's centre.
    const float cx = m[0] * hx + m[4] * hy + m[12];
    const float cy = m[1] * hx + m[5] * hy + m[13];
    const float dx = cx - halfW;
    const float dy = cy - halfH;
    // The corners lie at the centre plus or minus hx * m[0] and hy * m[4], so the larger of the
    // two sums is the half width. A 100 by 50 box turned by 90 degrees has m[0] = 0 and m[4] = -1,
    // giving 25.
    const float ex = std::max(std::fabs(hx * m[0] + hy * m[4]), std::fabs(hx * m[0] - hy * m[4]));
    const float ey = std::max(std::fabs(hx * m[1] + hy * m[5]), std::fabs(hx * m[1] - hy * m[5]));
    // In a window 960 wide, a box centred 500 from the middle with ex 25 gives 475, below 480, and
    // is visible. With ex 20 it only touches the edge and is culled.
    return std::fabs(dx) - ex < halfW && std::fabs(dy) - ey < halfH;
}

} // namespace ge
