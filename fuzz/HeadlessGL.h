// What the fuzz targets that draw share: one headless GL context (Mesa, EGL pbuffer) current on
// the fuzzing thread for the whole run, a 64 x 64 framebuffer, the director drawing into it in
// 2D through a view of that size, and a folder holding the images the inputs may name.
#pragma once

#include <GLES2/gl2.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "2d/node/Node.h"
#include "base/AutoreleasePool.h"
#include "base/Configuration.h"
#include "base/Director.h"
#include "platform/GLView.h"
#include "platform/Image.h"
#include "platform/host/Application.h"
#include "platform/host/Backend.h"
#include "platform/host/GLContext.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/TextureCache.h"

namespace fuzzgl {

constexpr int kSize = 64;

class FuzzGLView : public ge::GLView {
public:
    void end() override { release(); }
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override {}
    void setIMEKeyboardState(bool) override {}
};

// A w x h RGBA image of every colour a little, written as PNG.
inline bool writePng(const std::string& path, int w, int h) {
    std::vector<unsigned char> rgba;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            rgba.insert(rgba.end(), {static_cast<unsigned char>(x * 37), static_cast<unsigned char>(y * 53),
                                     static_cast<unsigned char>((x + y) * 11), static_cast<unsigned char>(128 + x)});
    ge::Image image;
    return image.initWithRawData(rgba.data(), static_cast<ssize_t>(rgba.size()), w, h, 8) &&
           image.saveToFile(path, false);
}

struct Context {
    std::shared_ptr<host::GLContext> gl;
    GLuint framebuffer = 0;
    GLuint colour = 0;
    ge::Renderer* renderer = nullptr;
    std::string folder;  // ends in "/"
};

// Made on first use and kept for the process: inputs run one after another on one thread.
inline Context& context() {
    static Context made = [] {
        Context c;
        host::resetHost(host::ClockMode::Virtual);
        host::Backend::setCurrent(host::Backend::makeHeadless());
        c.gl = host::GLContext::create(2);
        if (!c.gl || !host::GLContext::setCurrent(c.gl.get())) abort();
        ge::GLStateCache::invalidateStateCache();
        glGenTextures(1, &c.colour);
        glBindTexture(GL_TEXTURE_2D, c.colour);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
        glGenFramebuffers(1, &c.framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, c.framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, c.colour, 0);
        ge::Configuration::getInstance()->gatherGPUInfo();
        auto* view = new FuzzGLView();
        view->setFrameSize(kSize, kSize);
        ge::Director* director = ge::Director::getInstance();
        director->setOpenGLView(view);
        view->release();
        director->setProjection(ge::Director::Projection::_2D);
        glViewport(0, 0, kSize, kSize);
        c.renderer = director->getRenderer();
        c.renderer->setupForGLView();
        char pattern[] = "/tmp/ge-fuzz-XXXXXX";
        if (!mkdtemp(pattern)) abort();
        c.folder = std::string(pattern) + "/";
        // The images the seeds name: a tileset of 4 x 2 tiles of 4 pixels with margin and
        // spacing 1, and a particle texture.
        if (!writePng(c.folder + "tiles.png", 21, 11) || !writePng(c.folder + "fire.png", 8, 8)) abort();
        ge::PoolManager::getInstance()->getCurrentPool()->clear();
        return c;
    }();
    return made;
}

// One frame: what the node queued is drawn, then the frame's autoreleased objects go.
inline void drawFrame(ge::Node* node, uint32_t flags) {
    Context& c = context();
    glClear(GL_COLOR_BUFFER_BIT);
    node->visit(c.renderer, ge::Mat4::IDENTITY, flags);
    c.renderer->render();
}

// The frame's objects go, and the textures no node holds any more (inputs name new ones).
inline void endInput() {
    ge::PoolManager::getInstance()->getCurrentPool()->clear();
    ge::Director::getInstance()->getTextureCache()->removeUnusedTextures();
}

} // namespace fuzzgl
