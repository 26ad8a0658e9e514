// bench_sprites: frames per second of N = 1,000, 10,000 and 50,000 moving 32 x 32 self-rendering
// sprites of one texture drawn through the engine (each its own node, no batch node) into a
// 960 x 640 off-screen surface, beside the plain GLES2 baseline, with the ratio engine/raw.
// Usage: bench_sprites [seconds per size].
#include <GLES2/gl2.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "../raw_quads/RawQuads.h"
#include "2d/Node.h"
#include "2d/Sprite.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "platform/GLView.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"

namespace {

// A view of the off-screen surface: the director only needs its size.
class SpritesBenchView : public ge::GLView {
public:
    static SpritesBenchView* create() {
        auto* view = new SpritesBenchView();
        view->setFrameSize(rawquads::kWidth, rawquads::kHeight);
        view->autorelease();
        return view;
    }
    void end() override { release(); }
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override {}
    void setIMEKeyboardState(bool) override {}
};

double engineFramesPerSecond(int n, double seconds) {
    ge::Director* director = ge::Director::getInstance();
    ge::Renderer* renderer = director->getRenderer();
    const std::vector<unsigned char> pixels = rawquads::texturePixels();
    auto* texture = new ge::Texture2D();
    texture->initWithData(pixels.data(), pixels.size(), ge::Texture2D::PixelFormat::RGBA8888, rawquads::kQuadSize,
                          rawquads::kQuadSize, ge::Size(rawquads::kQuadSize, rawquads::kQuadSize));
    ge::Node* root = ge::Node::create();
    root->retain();
    std::vector<ge::Sprite*> sprites;
    for (int i = 0; i < n; ++i) {
        ge::Sprite* sprite = ge::Sprite::createWithTexture(texture);
        sprite->setAnchorPoint(ge::Vec2(0, 0));
        root->addChild(sprite);
        sprites.push_back(sprite);
    }
    ge::PoolManager::getInstance()->getCurrentPool()->clear();

    const double fps = rawquads::framesPerSecond(
        [&](int frame) {
            for (int i = 0; i < n; ++i) {
                float x, y;
                rawquads::quadPosition(i, frame, &x, &y);
                sprites[static_cast<size_t>(i)]->setPosition(x, y);
            }
            glClear(GL_COLOR_BUFFER_BIT);
            root->visit(renderer, ge::Mat4::IDENTITY, 0);
            renderer->render();
            glFinish();
        },
        seconds);
    root->release();
    texture->release();
    return fps;
}

} // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
    rawquads::Surface surface;
    if (!surface.open()) {
        std::fprintf(stderr, "no off-screen GL surface\n");
        return 1;
    }
    ge::Director* director = ge::Director::getInstance();
    director->setOpenGLView(SpritesBenchView::create());
    glBindFramebuffer(GL_FRAMEBUFFER, surface.framebuffer);
    glViewport(0, 0, rawquads::kWidth, rawquads::kHeight);
    for (int n : {1000, 10000, 50000}) {
        const double engine = engineFramesPerSecond(n, seconds);
        // The baseline works behind the state cache's back: no vertex array object, then forgotten.
        ge::GLStateCache::bindVAO(0);
        const double raw = rawquads::rawFramesPerSecond(n, seconds);
        ge::GLStateCache::invalidateStateCache();
        std::printf("N=%6d  engine %8.1f fps  raw %8.1f fps  engine/raw %.2f\n", n, engine, raw,
                    raw > 0 ? engine / raw : 0.0);
        std::fflush(stdout);
    }
    director->end();
    director->mainLoop();
    ge::PoolManager::getInstance()->getCurrentPool()->clear();
    surface.close();
    return 0;
}
