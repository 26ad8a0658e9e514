// The plain GLES2 baseline for the sprite benchmark: N moving 32 x 32 quads from one client-side
// vertex array rebuilt each frame, one draw call per 16,383 quads, into a 960 x 640 off-screen
// surface, and the check that a frame really covered it. Shared by bench_raw_quads and
// bench_sprites (which prints the ratio). Main thread only.
#pragma once

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "platform/host/Backend.h"
#include "platform/host/GLContext.h"

namespace rawquads {

constexpr int kWidth = 960;
constexpr int kHeight = 640;
constexpr int kQuadSize = 32;
constexpr int kQuadsPerDraw = 16383;

// One headless context with a 960 x 640 colour target bound, with depth 24 / stencil 8 as the
// client's view has.
struct Surface {
    std::shared_ptr<host::GLContext> context;
    GLuint framebuffer = 0;
    GLuint colour = 0;
    GLuint depthStencil = 0;

    bool open() {
        host::Backend::setCurrent(host::Backend::makeHeadless());
        context = host::GLContext::create(2);
        if (!context || !host::GLContext::setCurrent(context.get())) return false;
        glGenTextures(1, &colour);
        glBindTexture(GL_TEXTURE_2D, colour);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
        glGenRenderbuffers(1, &depthStencil);
        glBindRenderbuffer(GL_RENDERBUFFER, depthStencil);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, kWidth, kHeight);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthStencil);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil);
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0, 0, 0, 1);  // black: what litFraction counts as not drawn
        return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    void close() {
        if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
        if (colour) glDeleteTextures(1, &colour);
        if (depthStencil) glDeleteRenderbuffers(1, &depthStencil);
        host::GLContext::setCurrent(nullptr);
        context.reset();
        host::Backend::setCurrent(nullptr);
    }
};

// The RGBA pixels of the 32 x 32 test texture: a checker, so sampling is real work.
inline std::vector<unsigned char> texturePixels() {
    std::vector<unsigned char> pixels;
    for (int y = 0; y < kQuadSize; ++y)
        for (int x = 0; x < kQuadSize; ++x) {
            const unsigned char c = ((x / 4 + y / 4) % 2) ? 255 : 64;
            pixels.insert(pixels.end(), {c, c, 255, 255});
        }
    return pixels;
}

// Where quad i is in frame f: every quad moves each frame.
inline void quadPosition(int i, int frame, float* x, float* y) {
    const float phase = static_cast<float>(i) * 0.37f + static_cast<float>(frame) * 0.05f;
    *x = std::fmod(static_cast<float>(i * 13 % kWidth) + static_cast<float>(frame), static_cast<float>(kWidth - kQuadSize));
    *y = static_cast<float>(kHeight - kQuadSize) * 0.5f * (1.0f + std::sin(phase));
}

struct Vertex {
    float x, y, z;
    unsigned char r, g, b, a;
    float u, v;
};

class RawQuads {
public:
    bool init() {
        const char* vs =
            "attribute vec4 a_position; attribute vec4 a_color; attribute vec2 a_texCoord;\n"
            "uniform mat4 u_mvp; varying vec4 v_color; varying vec2 v_tex;\n"
            "void main() { gl_Position = u_mvp * a_position; v_color = a_color; v_tex = a_texCoord; }\n";
        const char* fs =
            "precision mediump float; varying vec4 v_color; varying vec2 v_tex; uniform sampler2D u_tex;\n"
            "void main() { gl_FragColor = v_color * texture2D(u_tex, v_tex); }\n";
        program = glCreateProgram();
        for (auto stage : {std::make_pair(GLenum(GL_VERTEX_SHADER), vs), std::make_pair(GLenum(GL_FRAGMENT_SHADER), fs)}) {
            const GLuint shader = glCreateShader(stage.first);
            glShaderSource(shader, 1, &stage.second, nullptr);
            glCompileShader(shader);
            glAttachShader(program, shader);
            glDeleteShader(shader);
        }
        glBindAttribLocation(program, 0, "a_position");
        glBindAttribLocation(program, 1, "a_color");
        glBindAttribLocation(program, 2, "a_texCoord");
        glLinkProgram(program);
        GLint linked = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        if (!linked) return false;

        const std::vector<unsigned char> pixels = texturePixels();
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kQuadSize, kQuadSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());

        indices.resize(static_cast<size_t>(kQuadsPerDraw) * 6);
        for (int i = 0; i < kQuadsPerDraw; ++i) {
            const auto base = static_cast<uint16_t>(i * 4);
            const uint16_t quad[6] = {base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2),
                                      static_cast<uint16_t>(base + 3), static_cast<uint16_t>(base + 2),
                                      static_cast<uint16_t>(base + 1)};
            for (int k = 0; k < 6; ++k) indices[static_cast<size_t>(i) * 6 + static_cast<size_t>(k)] = quad[k];
        }
        return true;
    }

    void frame(int n, int frameNumber) {
        vertices.resize(static_cast<size_t>(n) * 4);
        for (int i = 0; i < n; ++i) {
            float x, y;
            quadPosition(i, frameNumber, &x, &y);
            Vertex* q = &vertices[static_cast<size_t>(i) * 4];
            const float s = kQuadSize;
            q[0] = {x, y + s, 0, 255, 255, 255, 255, 0, 0};  // top-left
            q[1] = {x, y, 0, 255, 255, 255, 255, 0, 1};      // bottom-left
            q[2] = {x + s, y + s, 0, 255, 255, 255, 255, 1, 0};
            q[3] = {x + s, y, 0, 255, 255, 255, 255, 1, 1};
        }
        glClear(GL_COLOR_BUFFER_BIT);
        glUseProgram(program);
        const float mvp[16] = {2.0f / kWidth, 0, 0, 0, 0, 2.0f / kHeight, 0, 0, 0, 0, 1, 0, -1, -1, 0, 1};
        glUniformMatrix4fv(glGetUniformLocation(program, "u_mvp"), 1, GL_FALSE, mvp);
        glUniform1i(glGetUniformLocation(program, "u_tex"), 0);
        glBindTexture(GL_TEXTURE_2D, texture);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        for (int i = 0; i < 3; ++i) glEnableVertexAttribArray(static_cast<GLuint>(i));
        for (int first = 0; first < n; first += kQuadsPerDraw) {
            const int count = std::min(kQuadsPerDraw, n - first);
            const Vertex* base = &vertices[static_cast<size_t>(first) * 4];
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), &base->x);
            glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), &base->r);
            glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), &base->u);
            glDrawElements(GL_TRIANGLES, count * 6, GL_UNSIGNED_SHORT, indices.data());
        }
        glFinish();
    }

    void close() {
        if (texture) glDeleteTextures(1, &texture);
        if (program) glDeleteProgram(program);
        texture = program = 0;
    }

private:
    GLuint program = 0;
    GLuint texture = 0;
    std::vector<uint16_t> indices;
    std::vector<Vertex> vertices;
};

// Frames per second over about the given seconds (at least 3 frames), after one warm-up frame.
template <typename Frame>
double framesPerSecond(Frame&& frame, double seconds) {
    frame(0);
    const auto start = std::chrono::steady_clock::now();
    int frames = 0;
    double elapsed = 0;
    while (frames < 3 || elapsed < seconds) {
        frame(frames + 1);
        frames++;
        elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    return frames / elapsed;
}

// A frame rate means nothing when the quads missed the target (a wrong projection draws them
// off screen, and fast): every size reads its last frame back and must cover this share.
constexpr double kMinLitFraction = 0.75;

// The share of the bound 960 x 640 target's pixels that are not black.
inline double litFraction() {
    std::vector<unsigned char> rgba(static_cast<size_t>(kWidth) * kHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    size_t lit = 0;
    for (size_t i = 0; i < rgba.size(); i += 4) {
        if (rgba[i] | rgba[i + 1] | rgba[i + 2]) ++lit;
    }
    return static_cast<double>(lit) / (static_cast<double>(kWidth) * kHeight);
}

// Says which drawing at which size covered too little, and answers false then.
inline bool coverageHolds(const char* what, int n, double lit) {
    if (lit >= kMinLitFraction) return true;
    std::fprintf(stderr, "%s N=%d: only %.1f %% of the pixels lit (at least %.0f %% expected)\n", what, n, lit * 100,
                 kMinLitFraction * 100);
    return false;
}

// Frames per second of the baseline; its last frame stays in the target for litFraction.
inline double rawFramesPerSecond(int n, double seconds) {
    RawQuads raw;
    if (!raw.init()) return 0;
    const double fps = framesPerSecond([&](int f) { raw.frame(n, f); }, seconds);
    raw.close();
    return fps;
}

} // namespace rawquads
