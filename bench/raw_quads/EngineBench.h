// What the engine-side benchmarks (bench_sprites, bench_particles) share around their frames: a
// GL view of the off-screen surface for the director, opening and closing the engine on that
// surface, and running each case in a process of its own so that no GL or director state
// carries from one case to the next. Main thread only.
#pragma once

#include <GLES2/gl2.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "RawQuads.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "platform/GLView.h"

namespace enginebench {

// A view of the off-screen surface: the director only needs its size.
class SurfaceView : public ge::GLView {
public:
    static SurfaceView* create() {
        auto* view = new SurfaceView();
        view->setFrameSize(rawquads::kWidth, rawquads::kHeight);
        view->autorelease();
        return view;
    }
    void end() override { release(); }
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override {}
    void setIMEKeyboardState(bool) override {}
};

// The surface opened, bound and handed to the director; false (said) when there is none.
inline bool openEngine(rawquads::Surface& surface) {
    if (!surface.open()) {
        std::fprintf(stderr, "no off-screen GL surface\n");
        return false;
    }
    ge::Director::getInstance()->setOpenGLView(SurfaceView::create());
    glBindFramebuffer(GL_FRAMEBUFFER, surface.framebuffer);
    glViewport(0, 0, rawquads::kWidth, rawquads::kHeight);
    return true;
}

inline void closeEngine(rawquads::Surface& surface) {
    ge::Director* director = ge::Director::getInstance();
    director->end();
    director->mainLoop();
    ge::PoolManager::getInstance()->getCurrentPool()->clear();
    surface.close();
}

// Each case in a forked process whose exit code is run(case); false when any failed (named).
template <typename Run>
bool eachInOwnProcess(const std::vector<int>& cases, Run&& run) {
    bool passed = true;
    for (int c : cases) {
        std::fflush(stdout);
        const pid_t child = fork();
        if (child < 0) {
            std::perror("fork");
            return false;
        }
        if (child == 0) std::exit(run(c));
        int status = 0;
        if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "case %d failed\n", c);
            passed = false;
        }
    }
    return passed;
}

} // namespace enginebench
