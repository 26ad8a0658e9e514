// ge::Renderer: turns a frame's render commands into GL draw calls. It sorts the queued
// commands by global order, merges consecutive quads of one material into one draw, draws
// nested queues in their group command's place and the transparent commands last, farthest
// first. Owned by the director. Main thread only (the GL thread).
#pragma once

#include <cstddef>
#include <cstdint>
#include <stack>
#include <utility>
#include <vector>

#include "base/Ref.h"
#include "base/RefPtr.h"
#include "renderer/FrameRecord.h"
#include "renderer/TexturedQuad.h"

namespace ge {

class GLProgram;
class GroupCommandManager;
class Mat4;
class MeshCommand;
class QuadCommand;
class RenderCommand;
class Size;

// The commands of one queue in three lists by global order: below zero, zero (also NaN) and
// above zero. Only the outer lists are sorted; the zero list keeps the visit order.
class RenderQueue {
public:
    enum QueueGroup { GLOBALZ_NEG = 0, GLOBALZ_ZERO = 1, GLOBALZ_POS = 2, QUEUE_COUNT = 3 };

    void push_back(RenderCommand* command);
    size_t size() const;
    void sort();
    void clear();
    const std::vector<RenderCommand*>& getSubQueue(QueueGroup group) const { return commands[group]; }

private:
    std::vector<RenderCommand*> commands[QUEUE_COUNT];
};

class Renderer {
public:
    // Vertices and indices of the quad batch: 16,384 quads.
    static constexpr int VBO_SIZE = 65536;
    static constexpr int INDEX_VBO_SIZE = VBO_SIZE / 4 * 6;
    static constexpr int kMaxQuadsInBatch = VBO_SIZE / 4;

    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Fills the quad indices and makes the GL buffers; nothing is drawn before this.
    void setupForGLView();
    bool isReady() const { return ready; }

    // Into the queue on top of the group stack.
    void addCommand(RenderCommand* command);
    // Transparent commands go to the transparent list whatever the queue.
    void addCommand(RenderCommand* command, int renderQueueId);
    void pushGroup(int renderQueueId);
    // The bottom entry, queue 0, stays.
    void popGroup();
    int getCurrentGroup() const { return groupStack.top(); }
    int addRenderQueue();
    size_t getRenderQueueCount() const { return renderGroups.size(); }
    // What a queue holds until the next render; null for an id without a queue.
    const RenderQueue* getRenderQueue(int renderQueueId) const;

    // Draws what was queued since the last call, then empties every queue.
    void render();
    // The director's frame, in two halves around its visit. While skipping unchanged frames,
    // each render() between them only records and holds what was queued (with the projection
    // it was queued under), and endFrame clears the bound target with mask and draws it all,
    // unless it is byte for byte the last frame's and the picture was not lost: then nothing is
    // cleared or drawn. Otherwise beginFrame clears at once and each render() draws. endFrame
    // answers whether the frame was drawn (and is to be presented).
    void beginFrame(uint32_t clearMask);
    bool endFrame(bool pictureLost);
    // A frame given up part way (out of memory): its queues and held state are let go, so the
    // next frame starts clean and is drawn whole.
    void dropFrame();
    // Off: every frame is drawn (benchmarks, and whoever wants it so). On by default.
    void setSkippingUnchangedFrames(bool on);
    // Frames renderFrame left undrawn since the renderer was made.
    uint64_t getSkippedFrameCount() const { return skippedFrames; }
    // For tests: each frame judged unchanged is drawn anyway, unseen, and its pixels held to the
    // last drawn frame's; a difference (a command whose describe leaves out something it draws,
    // so a changed node would stay stale on screen) is logged and counted.
    void setCheckingUnchangedFrames(bool on);
    uint64_t getStaleFrameCount() const { return staleFrames; }

    // A command's callback (a script's draw handler) may remove nodes whose commands are still
    // queued: while a renderer draws its queue, what is handed here lives until it is done.
    static Renderer* drawingNow();
    void keepUntilDrawn(Ref* object);

    // glClear of the bound target. When it clears a depth buffer to 1 (depth test off), the
    // next render may draw large runs of opaque quads nearest first against that buffer, which
    // hides covered fragments before they are textured; the buffer holds 1 again afterwards.
    // Any command of another kind ends that until the next clear.
    void clear(uint32_t mask);

    // The culling test run before a node queues its command; only the default camera culls.
    bool isVisibleOnScreen(const Mat4& transform, const Size& size) const;

    GroupCommandManager* getGroupCommandManager() const { return groupCommandManager; }

    // Every GL draw call of the system is counted here.
    void countDraw(int64_t vertexCount) {
        drawnBatches++;
        drawnVertices += vertexCount;
    }
    int64_t getDrawCallCount() const { return drawnBatches; }
    int64_t getDrawnVertexCount() const { return drawnVertices; }
    void resetDrawCounters() {
        drawnBatches = 0;
        drawnVertices = 0;
        submissionSeconds = 0;
    }
    // While on, the main thread's CPU seconds spent handing quad batches to GL (buffer upload
    // and draw calls) add up until resetDrawCounters; the benchmarks split a frame with it.
    void setSubmissionTiming(bool on) { timeSubmission = on; }
    double getSubmissionSeconds() const { return submissionSeconds; }

    // The batch vertices as transformed (for the tests of the quad path).
    const TexturedVertex* getBatchVertices() const { return quadVerts; }

private:
    std::vector<RefPtr<Ref>> keptUntilDrawn;

    void setupVBOAndVAO();
    void setupVBO();
    void drawRenderQueue(int queueId);
    void drawTransparentQueue();
    void drawCommand(RenderCommand* command, bool transparentPass);
    void queueQuadCommand(QuadCommand* command);
    void appendQuads(QuadCommand* command, int64_t first, int64_t count);
    // A run of white, unblended quads in the plane z = 0 drawn with the texture alone (below);
    // depth, when not null, is where the run's quads go in clip space, for the depth test.
    bool applyPlainMaterial(const QuadCommand* command, const float* depth = nullptr);
    // A plain run of the batch's quads [first, first + count) drawn nearest first at one depth,
    // nearer than every run before it; false (nothing drawn) where that does not apply or pay.
    bool drawDepthRun(const QuadCommand* command, int64_t first, int64_t count);
    // Gives the depth buffer back its cleared value once runs have written it, and stops more.
    void endDepthRuns();
    void drawQuadBatch();
    void flushBatches();
    void endMeshBatch();
    void resetQueues();
    void setAttributePointers() const;
    // What the frame's picture depends on: the state it starts from, then each queue.
    void recordFrameStart(FrameRecord& record);
    void recordQueues(FrameRecord& record);
    // Keeps what was queued for endFrame, and empties the queues.
    void holdQueues();
    void drawQueues();
    void recordCommand(FrameRecord& record, RenderCommand* command);

    std::stack<int> groupStack;
    std::vector<RenderQueue> renderGroups;
    std::vector<RenderCommand*> transparentCommands;
    std::vector<int> queuesBeingDrawn;
    uint32_t lastMaterialId = 0;
    MeshCommand* lastBatchedMeshCommand = nullptr;
    // Quad commands whose quads (count) sit in the batch, in order; plain: drawn unblended
    // through the texture-times-colour program with every vertex white and at z = 0, which the
    // texture alone under a projection giving w = 1 draws to the same pixels, and which Mesa's
    // software rasteriser copies far faster than it shades.
    struct QuadRun {
        QuadCommand* command;
        int64_t count;
        bool plain;
    };
    std::vector<QuadRun> quadBatch;
    bool lastMaterialPlain = false;
    RefPtr<GLProgram> plainQuadProgram;  // made at its first use
    int64_t quadCount = 0;
    // Set by clear: the bound depth buffer holds 1 everywhere, bits deep; depthRuns were drawn
    // into it since, each one step of the buffer's precision nearer than the last.
    bool depthCleared = false;
    int depthBits = 0;
    int64_t depthRuns = 0;

    TexturedVertex quadVerts[VBO_SIZE];
    uint16_t quadIndices[INDEX_VBO_SIZE];
    uint32_t quadVAO = 0;
    uint32_t buffersVBO[3] = {0, 0, 0};  // vertices, indices, the indices with the quads reversed
    bool useVAO = false;
    bool ready = false;

    struct HeldQueues {
        std::vector<RenderQueue> groups;
        std::vector<RenderCommand*> transparent;
        float projection[16];
    };
    std::vector<HeldQueues> heldQueues;
    void drawHeldQueues(std::vector<HeldQueues>& held);
    std::vector<uint8_t> readViewPixels() const;
    bool checkUnchangedFrames = false;
    uint64_t staleFrames = 0;
    std::vector<uint8_t> lastDrawnPixels;
    bool holdingFrame = false;
    uint32_t frameClearMask = 0;
    bool skipUnchangedFrames = true;
    uint64_t skippedFrames = 0;
    FrameRecord lastFrame;
    FrameRecord thisFrame;

    int64_t drawnBatches = 0;
    int64_t drawnVertices = 0;
    bool timeSubmission = false;
    double submissionSeconds = 0;
    RefPtr<GroupCommandManager> groupCommandManager;
};

} // namespace ge
