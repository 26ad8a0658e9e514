// ge::RenderTexture. Main thread only; the begin, end, clear and save steps run inside the
// renderer's draw, in the order their commands were queued.
// Sections: Capturing; Drawing; Reading back; Saving.
#include "2d/effects/RenderTexture.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <new>

#include "2d/sprites/Sprite.h"
#include "base/Configuration.h"
#include "base/Director.h"
#include "base/FileUtils.h"
#include "base/Log.h"
#include "renderer/Renderer.h"

namespace ge {

namespace {

// Some drivers lose the content of a texture attached to a framebuffer unless another texture
// is cleared through it first.
constexpr const char* kRenderTextureCopyExtension = "GL_QCOM";

// The side no texture passes while GL has not told its own limit (no context current yet).
constexpr double kRenderTextureSideCeiling = 16384;

// Doubles from 1 until the value is reached: 600 gives 1024, 1024 stays 1024, and anything up to 1
// gives 1. The stop at 1 << 30 keeps the shift from overflowing an int.
int nextPowerOfTwo(int value) {
    int power = 1;
    while (power < value && power < (1 << 30)) power <<= 1;
    return power;
}

// A name stays inside the writable folder: not absolute and without a ".." component.
bool staysInsideFolder(const std::string& name) {
    if (!name.empty() && name[0] == '/') return false;
    size_t start = 0;
    // The test is <= so that the piece after the last slash is looked at too. For "a/.." the first
    // pass takes "a", the second runs from 2 to the end at 4, finds ".." and refuses. Whole
    // components are compared, so "a..b" passes.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        if (end - start == 2 && name.compare(start, 2, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

} // namespace

RenderTexture::RenderTexture() = default;

RenderTexture* RenderTexture::create(int w, int h) {
    return create(w, h, Texture2D::PixelFormat::RGBA8888, 0);
}

RenderTexture* RenderTexture::create(int w, int h, Texture2D::PixelFormat format) {
    return create(w, h, format, 0);
}

// Construction and initialisation are separate steps, and a node whose initialisation fails is
// deleted here, its destructor freeing whatever GL objects were already made. On success the
// autorelease pool holds the reference, so a caller that wants to keep the node must retain it or
// add it to a parent.
RenderTexture* RenderTexture::create(int w, int h, Texture2D::PixelFormat format, uint32_t depthStencilFormat) {
    auto* node = new (std::nothrow) RenderTexture();
    if (node && node->initWithWidthAndHeight(w, h, format, depthStencilFormat)) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

RenderTexture::~RenderTexture() {
    // The names stay 0 until initialisation reaches the GL objects, so a node refused earlier
    // makes no GL call here. The textures go with their RefPtr members.
    if (FBO) glDeleteFramebuffers(1, &FBO);
    if (depthRenderBuffer) glDeleteRenderbuffers(1, &depthRenderBuffer);
}

// The allocated size (tw x th) may be larger than the content size (pw x ph) when sides were
// rounded up to powers of two. Reads pixelFormat, which must therefore be set beforehand, and
// expects a zero buffer of tw * th * 4 bytes whatever that format is.
RefPtr<Texture2D> RenderTexture::makeTexture(const unsigned char* zeros, int tw, int th, int pw, int ph) {
    auto made = RefPtr<Texture2D>::adopt(new (std::nothrow) Texture2D());
    if (!made) return nullptr;
    const size_t length = static_cast<size_t>(tw) * static_cast<size_t>(th) * 4;
    if (!made->initWithData(zeros, length, pixelFormat, tw, th, Size(static_cast<float>(pw), static_cast<float>(ph))))
        return nullptr;
    return made;
}

// Sizes are checked first, then the textures made, then the framebuffer, then the sprite that
// shows the result. The returns before the framebuffer is bound have no GL binding to put back;
// the one after it restores both bindings itself.
bool RenderTexture::initWithWidthAndHeight(int w, int h, Texture2D::PixelFormat format, uint32_t depthStencilFormat) {
    if (w <= 0 || h <= 0) return false;
    Director* director = Director::getInstance();
    rtTextureRect = Rect(0, 0, static_cast<float>(w), static_cast<float>(h));
    fullRect = rtTextureRect;
    const float scale = director->getContentScaleFactor();
    // Refused before anything is allocated: GL would refuse the texture only after its zeros.
    const int maxSide = Configuration::getInstance()->getMaxTextureSize();
    // Points become pixels through the content scale: 480 x 320 at scale 2 asks for 960 x 640.
    // Doubles hold the product so that it can be compared before any conversion to int.
    const double wantedW = static_cast<double>(w) * scale;
    const double wantedH = static_cast<double>(h) * scale;
    const double limit = maxSide > 0 ? maxSide : kRenderTextureSideCeiling;
    // Written as a negated "fits" test so that a scale that is not a number is refused as well,
    // since comparisons with NaN are false. Passing it also keeps the casts to int below within
    // range.
    if (!(wantedW <= limit && wantedH <= limit)) {
        logWarning("RenderTexture: %g x %g pixels is past the maximum texture size %g; refused", wantedW, wantedH,
                   limit);
        return false;
    }
    // The fraction is cut off, so 1 point at scale 0.5 becomes 0 pixels and is refused by the next
    // check.
    const int pw = static_cast<int>(wantedW);
    const int ph = static_cast<int>(wantedH);
    if (pw <= 0 || ph <= 0) return false;
    // This rectangle is in pixels while fullRect is in points; onBegin divides one by the other to
    // get pixels per point.
    fullViewport = Rect(0, 0, static_cast<float>(pw), static_cast<float>(ph));

    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &oldFBO);

    int tw = pw;
    int th = ph;
    if (!Configuration::getInstance()->supportsNPOT()) {
        tw = nextPowerOfTwo(pw);
        th = nextPowerOfTwo(ph);
        // Checked again because rounding up can pass a limit that the wanted size respected: 5000
        // pixels under a limit of 6000 becomes 8192.
        if (tw > limit || th > limit) {
            logWarning("RenderTexture: %d x %d pixels is past the maximum texture size %g; refused", tw, th, limit);
            return false;
        }
    }
    // The size of the zero buffer shared by both textures. Uploading zeros gives the texture a
    // defined starting content, where GL would leave it undefined without data.
    const size_t bytes = static_cast<size_t>(tw) * static_cast<size_t>(th) * 4;
    std::unique_ptr<unsigned char[]> zeros(new (std::nothrow) unsigned char[bytes]);
    if (!zeros) return false;
    std::memset(zeros.get(), 0, bytes);

    pixelFormat = format;
    texture = makeTexture(zeros.get(), tw, th, pw, ph);
    if (!texture) return false;

    // Remembered because the depth buffer set-up below binds its own renderbuffer; oldFBO plays
    // the same part for the framebuffer.
    GLint oldRBO = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &oldRBO);

    // The copy has the same size as the main texture so that it can take its place on the
    // framebuffer beside the same depth buffer.
    if (Configuration::getInstance()->checkForGLExtension(kRenderTextureCopyExtension)) {
        textureCopy = makeTexture(zeros.get(), tw, th, pw, ph);
        if (!textureCopy) {
            texture = nullptr;
            return false;
        }
    }

    glGenFramebuffers(1, &FBO);
    glBindFramebuffer(GL_FRAMEBUFFER, FBO);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->getName(), 0);

    // The depth buffer takes the allocated size, not the content size, because OpenGL ES 2 wants
    // the attachments of a framebuffer to have equal dimensions.
    if (depthStencilFormat != 0) {
        glGenRenderbuffers(1, &depthRenderBuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, depthRenderBuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, depthStencilFormat, tw, th);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRenderBuffer);
        // A packed format serves as depth and stencil at once, so the one renderbuffer is attached
        // at both points. With another format no stencil buffer is attached.
        if (depthStencilFormat == GL_DEPTH24_STENCIL8_OES)
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthRenderBuffer);
    }

    texture->setAliasTexParameters();

    Sprite* shown = Sprite::createWithTexture(texture);
    // The framebuffer and depth buffer already exist here; their names stay in the members and the
    // destructor deletes them.
    if (!shown) {
        texture = nullptr;
        glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(oldRBO));
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(oldFBO));
        return false;
    }
    setSprite(shown);
    // GL rows run bottom-up.
    sprite->setFlippedY(true);
    // Takes the captured colours as already multiplied by their alpha, so that blending does not
    // multiply them a second time and darken soft edges.
    sprite->setBlendFunc(BlendFunc::ALPHA_PREMULTIPLIED);

    glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(oldRBO));
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(oldFBO));
    autoDraw = false;
    addChild(sprite);
    return true;
}

void RenderTexture::setSprite(Sprite* newSprite) {
    // draw() passes over just the sprite held here, so a former sprite that is still a child is
    // captured with the others under auto-draw.
    sprite = newSprite;
}

void RenderTexture::setVirtualViewport(const Vec2& rtBegin, const Rect& full, const Rect& viewport) {
    // Just the origin is replaced; the size keeps its value from initialisation. onBegin reads
    // these rectangles when the renderer runs it, so the values that count are those set last
    // before the frame is drawn.
    rtTextureRect.origin = rtBegin;
    fullRect = full;
    fullViewport = viewport;
}

// [SECTION] Capturing

void RenderTexture::applyTextureProjection() {
    Director* director = Director::getInstance();
    director->setProjection(director->getProjection());
    const Size window = director->getWinSizeInPixels();
    const Size& pixels = texture->getContentSizeInPixels();
    // Makes up for the viewport being smaller or larger than the window. With a window 960 pixels
    // wide and a texture of 480 the ratio is 2, the ortho volume spans -0.5 to 0.5 and so scales x
    // by 2, and content keeps its size in pixels instead of shrinking to half.
    const float widthRatio = window.width / pixels.width;
    const float heightRatio = window.height / pixels.height;
    Mat4 orthoMatrix;
    Mat4::createOrthographicOffCenter(-1.0f / widthRatio, 1.0f / widthRatio, -1.0f / heightRatio,
                                      1.0f / heightRatio, -1, 1, &orthoMatrix);
    director->multiplyMatrix(Director::MatrixStackType::MATRIX_STACK_PROJECTION, orthoMatrix);
}

// Opens a capture: saves the matrices for onBegin, then opens a command group that receives what
// is queued until end(). The two pushed matrices and the pushed group are popped there, so a
// missing end() leaves the stacks and the queue unbalanced.
void RenderTexture::begin() {
    Director* director = Director::getInstance();
    director->pushMatrix(Director::MatrixStackType::MATRIX_STACK_PROJECTION);
    // Copied before the texture projection is applied, because onBegin loads this copy and applies
    // that projection itself. Copying afterwards would apply it twice.
    projectionMatrix = director->getMatrix(Director::MatrixStackType::MATRIX_STACK_PROJECTION);
    director->pushMatrix(Director::MatrixStackType::MATRIX_STACK_MODELVIEW);
    transformMatrix = director->getMatrix(Director::MatrixStackType::MATRIX_STACK_MODELVIEW);
    if (!keepMatrix && texture) applyTextureProjection();

    Renderer* renderer = director->getRenderer();
    groupCommand.init(globalZOrder);
    // Added before its queue is pushed, so the group itself lands in the surrounding queue and
    // later commands land inside it.
    renderer->addCommand(&groupCommand);
    renderer->pushGroup(groupCommand.getQueueId());

    beginCommand.init(globalZOrder);
    // The command holds a bare pointer to this node and runs during the renderer's draw, so the
    // node has to live until then.
    beginCommand.func = [this] { onBegin(); };
    renderer->addCommand(&beginCommand);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    // The stored depth and stencil values are set to 0 as well, although the colour bit alone
    // means neither buffer is cleared.
    beginWithClearFlags(r, g, b, a, 0, 0, GL_COLOR_BUFFER_BIT);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a, float depth) {
    beginWithClearFlags(r, g, b, a, depth, 0, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a, float depth, int stencil) {
    beginWithClearFlags(r, g, b, a, depth, stencil, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void RenderTexture::beginWithClearFlags(float r, float g, float b, float a, float depth, int stencil, uint32_t flags) {
    // Stored in members because onClear reads them only when the renderer gets there. The same
    // members serve auto-draw, so these values and flags carry over to its later clears.
    clearColor = Color4F(r, g, b, a);
    clearDepthValue = depth;
    clearStencilValue = stencil;
    clearFlags = flags;
    begin();
    // Queued after begin() so that it runs once onBegin has bound the framebuffer; earlier, it
    // would clear whatever target was bound before.
    beginWithClearCommand.init(globalZOrder);
    beginWithClearCommand.func = [this] { onClear(); };
    Director::getInstance()->getRenderer()->addCommand(&beginWithClearCommand);
}

void RenderTexture::end() {
    Director* director = Director::getInstance();
    Renderer* renderer = director->getRenderer();
    endCommand.init(globalZOrder);
    endCommand.func = [this] { onEnd(); };
    // Added before the group is popped: the old framebuffer has to come back after the last
    // captured command but before the rest of the surrounding queue.
    renderer->addCommand(&endCommand);
    renderer->popGroup();
    director->popMatrix(Director::MatrixStackType::MATRIX_STACK_PROJECTION);
    director->popMatrix(Director::MatrixStackType::MATRIX_STACK_MODELVIEW);
}

void RenderTexture::clear(float r, float g, float b, float a) {
    beginWithClear(r, g, b, a);
    end();
}

void RenderTexture::clearDepth(float depth) {
    // Leaves clearFlags alone, since onClearDepth clears the depth bit by itself. It opens and
    // closes its own capture.
    clearDepthValue = depth;
    begin();
    clearDepthCommand.init(globalZOrder);
    clearDepthCommand.func = [this] { onClearDepth(); };
    Director::getInstance()->getRenderer()->addCommand(&clearDepthCommand);
    end();
}

void RenderTexture::clearStencil(int stencil) {
    GLint saved = 0;
    glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &saved);
    glClearStencil(stencil);
    glClear(GL_STENCIL_BUFFER_BIT);
    glClearStencil(saved);
}

void RenderTexture::clearThroughTextureCopy() {
    if (!textureCopy || !Configuration::getInstance()->checkForGLExtension(kRenderTextureCopyExtension)) return;
    // Expects FBO to be bound already. The main texture is off the framebuffer during the clear,
    // so its pixels are kept, but an attached depth buffer stays in place and loses its content.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textureCopy->getName(), 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->getName(), 0);
}

void RenderTexture::onBegin() {
    Director* director = Director::getInstance();
    // By the time the renderer gets here the director's matrices may differ from those at begin(),
    // so the saved ones are loaded, and the present ones are kept for onEnd.
    oldProjMatrix = director->getMatrix(Director::MatrixStackType::MATRIX_STACK_PROJECTION);
    director->loadMatrix(Director::MatrixStackType::MATRIX_STACK_PROJECTION, projectionMatrix);
    oldTransMatrix = director->getMatrix(Director::MatrixStackType::MATRIX_STACK_MODELVIEW);
    director->loadMatrix(Director::MatrixStackType::MATRIX_STACK_MODELVIEW, transformMatrix);
    if (!keepMatrix && texture) applyTextureProjection();

    const float viewportWidth = fullViewport.size.width;
    const float viewportHeight = fullViewport.size.height;
    // Pixels per point; an empty full rectangle gives 0 instead of a division by zero.
    const float widthRatio = fullRect.size.width > 0 ? viewportWidth / fullRect.size.width : 0.0f;
    const float heightRatio = fullRect.size.height > 0 ? viewportHeight / fullRect.size.height : 0.0f;
    // Shifts the viewport so that the point rtBegin falls on the texture's corner. With 480 x 320
    // points shown on 960 x 640 pixels and rtBegin at (100, 50), the ratio is 2 and the viewport
    // starts at (-200, -100). Without a virtual viewport both origins are 0.
    const float viewportX = (fullRect.origin.x - rtTextureRect.origin.x) * widthRatio;
    const float viewportY = (fullRect.origin.y - rtTextureRect.origin.y) * heightRatio;
    glViewport(static_cast<GLint>(viewportX), static_cast<GLint>(viewportY), static_cast<GLsizei>(viewportWidth),
               static_cast<GLsizei>(viewportHeight));

    // Asked for at this moment rather than kept from initialisation, so that a capture drawn
    // inside another node's capture returns to that node's framebuffer.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &oldFBO);
    glBindFramebuffer(GL_FRAMEBUFFER, FBO);
    clearThroughTextureCopy();
}

void RenderTexture::onEnd() {
    Director* director = Director::getInstance();
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(oldFBO));
    // Undoes the glViewport of onBegin, which would otherwise stay in force for what is drawn
    // after the capture.
    director->setViewport();
    director->loadMatrix(Director::MatrixStackType::MATRIX_STACK_PROJECTION, oldProjMatrix);
    director->loadMatrix(Director::MatrixStackType::MATRIX_STACK_MODELVIEW, oldTransMatrix);
}

void RenderTexture::onClear() {
    // Each clear value in use is put back afterwards, so the frame's own clears are unchanged.
    GLfloat oldColor[4] = {0, 0, 0, 0};
    GLfloat oldDepth = 0;
    GLint oldStencil = 0;
    if (clearFlags & GL_COLOR_BUFFER_BIT) {
        glGetFloatv(GL_COLOR_CLEAR_VALUE, oldColor);
        glClearColor(clearColor.r, clearColor.g, clearColor.b, clearColor.a);
    }
    if (clearFlags & GL_DEPTH_BUFFER_BIT) {
        glGetFloatv(GL_DEPTH_CLEAR_VALUE, &oldDepth);
        glClearDepthf(clearDepthValue);
    }
    if (clearFlags & GL_STENCIL_BUFFER_BIT) {
        glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &oldStencil);
        glClearStencil(clearStencilValue);
    }
    // With no flags set, the default, this clears nothing, so auto-draw keeps adding to the old
    // content until flags are chosen.
    glClear(clearFlags);
    if (clearFlags & GL_COLOR_BUFFER_BIT) glClearColor(oldColor[0], oldColor[1], oldColor[2], oldColor[3]);
    if (clearFlags & GL_DEPTH_BUFFER_BIT) glClearDepthf(oldDepth);
    if (clearFlags & GL_STENCIL_BUFFER_BIT) glClearStencil(oldStencil);
}

void RenderTexture::onClearDepth() {
    GLfloat oldDepth = 0;
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &oldDepth);
    glClearDepthf(clearDepthValue);
    glClear(GL_DEPTH_BUFFER_BIT);
    glClearDepthf(oldDepth);
}

// [SECTION] Drawing

void RenderTexture::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    const VisitGuard guard(*this);
    if (!guard.entered()) return;
    if (!visible || !isVisitableByVisitingCamera()) return;
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    Director* director = Director::getInstance();
    director->pushMatrix(Director::MatrixStackType::MATRIX_STACK_MODELVIEW);
    // begin(), called from draw(), takes its model-view matrix from the top of this stack, so the
    // node's own transform has to be there first.
    director->loadMatrix(Director::MatrixStackType::MATRIX_STACK_MODELVIEW, modelViewTransform);
    if (sprite) sprite->visit(renderer, modelViewTransform, flags);
    draw(renderer, modelViewTransform, flags);
    director->popMatrix(Director::MatrixStackType::MATRIX_STACK_MODELVIEW);
}

void RenderTexture::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (!autoDraw) return;
    begin();
    // Uses the stored clear values and flags, and comes after begin() and before the children so
    // that they are drawn onto the cleared texture.
    clearCommand.init(globalZOrder);
    clearCommand.func = [this] { onClear(); };
    renderer->addCommand(&clearCommand);
    // Puts the children in drawing order before they are captured one after another.
    sortAllChildren();
    for (size_t i = 0; i < children.size(); ++i) {
        Node* child = children.at(i);
        // The sprite samples the texture being drawn into; reading and writing one texture in the
        // same draw has undefined results in GL.
        if (child != sprite) child->visit(renderer, transform, flags);
    }
    end();
}

// [SECTION] Reading back

Image* RenderTexture::newImage(bool flipImage) {
    // Reads at once instead of queuing a command, so drawing captured earlier in the frame is
    // missing until the renderer has run it. saveToFile gets round this by calling it from a
    // queued command.
    if (!texture) return nullptr;
    const Size& size = texture->getContentSizeInPixels();
    const int w = static_cast<int>(size.width);
    const int h = static_cast<int>(size.height);
    if (w <= 0 || h <= 0) return nullptr;
    // Four bytes per pixel because the read below asks for RGBA bytes, whatever format the texture
    // has: 480 x 320 gives rows of 1920 bytes and 614400 in total.
    const size_t rowBytes = static_cast<size_t>(w) * 4;
    const size_t bytes = rowBytes * static_cast<size_t>(h);
    std::unique_ptr<unsigned char[]> readBuffer(new (std::nothrow) unsigned char[bytes]);
    std::unique_ptr<unsigned char[]> flipBuffer(new (std::nothrow) unsigned char[bytes]);
    if (!readBuffer || !flipBuffer) {
        // An image without pixels would reach the encoder; none is better.
        logWarning("RenderTexture: out of memory reading back %d x %d", w, h);
        return nullptr;
    }

    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &oldFBO);
    glBindFramebuffer(GL_FRAMEBUFFER, FBO);
    clearThroughTextureCopy();
    // Rows are written without padding, as rowBytes assumes. An alignment of 8 would stretch a row
    // of 3 pixels from 12 to 16 bytes and run past the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, readBuffer.get());
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(oldFBO));

    const unsigned char* pixels = readBuffer.get();
    if (flipImage) {
        // GL rows run bottom-up, image rows top-down.
        for (int row = 0; row < h; ++row)
            std::memcpy(flipBuffer.get() + static_cast<size_t>(row) * rowBytes,
                        readBuffer.get() + static_cast<size_t>(h - 1 - row) * rowBytes, rowBytes);
        pixels = flipBuffer.get();
    }
    auto image = RefPtr<Image>::adopt(new (std::nothrow) Image());
    if (!image || !image->initWithRawData(pixels, static_cast<ssize_t>(bytes), w, h, 8)) return nullptr;
    // Hands the single reference to the caller, who must release it; onSaveToFile does so by
    // adopting it.
    return image.detach();
}

// [SECTION] Saving

bool RenderTexture::saveToFile(const std::string& filename, bool isRGBA, const SaveCallback& callback) {
    std::string lower = filename;
    // The lower-cased copy serves the extension test alone; the file keeps the name as given. The
    // unsigned char parameter matters because tolower is undefined for negative values, which
    // bytes outside ASCII can be.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower.find(".png") != std::string::npos) return saveToFile(filename, Image::Format::PNG, isRGBA, callback);
    return saveToFile(filename, Image::Format::JPG, false, callback);
}

bool RenderTexture::saveToFile(const std::string& filename, Image::Format, bool isRGBA, const SaveCallback& callback) {
    // Scripts pass any name; the file must stay inside the writable folder.
    if (!staysInsideFolder(filename)) {
        logWarning("RenderTexture: refusing to save to \"%s\": not a name inside the writable folder", filename.c_str());
        return false;
    }
    // Saves the renderer has run are forgotten; the one whose callback is running stays.
    pendingSaves.remove_if([](const PendingSave& save) { return save.done; });
    // A list, because the renderer holds a pointer to the command and the lambda a reference to
    // the entry; adding or removing other entries leaves both valid.
    pendingSaves.emplace_back();
    PendingSave& save = pendingSaves.back();
    save.fullPath = FileUtils::getInstance()->getWritablePath() + filename;
    save.isRGBA = isRGBA;
    save.callback = callback;
    save.command.init(globalZOrder);
    save.command.func = [this, &save] { onSaveToFile(save); };
    Renderer* renderer = Director::getInstance()->getRenderer();
    renderer->addCommand(&save.command);
    // Removed or released before the frame is drawn, it still has its save to run; a callback
    // dropping the last count must not take it away under the command either.
    renderer->keepUntilDrawn(this);
    // True means that the save is queued, not that a file has been written.
    return true;
}

void RenderTexture::onSaveToFile(PendingSave& save) {
    auto image = RefPtr<Image>::adopt(newImage(true));
    // The encoder picks PNG or JPEG by the path.
    if (image) image->saveToFile(save.fullPath, !save.isRGBA);
    // Runs whether or not an image was obtained, so being called does not prove that the file
    // exists.
    if (save.callback) save.callback(this, save.fullPath);
    // Set after the callback on purpose: a callback that calls saveToFile again triggers the
    // removal of finished saves, and this entry, whose command is still executing, must not be
    // among them.
    save.done = true;
}

} // namespace ge
