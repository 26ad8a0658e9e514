// ge::RenderTexture: a node owning an off-screen framebuffer whose colour attachment is a texture,
// shown by a sprite child. What is drawn between begin and end lands in the texture; it can be
// read back into an image or saved as PNG or JPEG in the writable folder. Main thread only; begin,
// end, the clears and the save queue render commands whose GL work runs inside the renderer's draw.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <string>

#include "2d/node/Node.h"
#include "base/RefPtr.h"
#include "math/Color.h"
#include "math/Mat4.h"
#include "math/Rect.h"
#include "platform/Image.h"
#include "renderer/CustomCommand.h"
#include "renderer/GroupCommand.h"
#include "renderer/Texture2D.h"

namespace ge {

class Sprite;

class RenderTexture : public Node {
public:
    using SaveCallback = std::function<void(RenderTexture*, const std::string&)>;

    // Width and height in points; depthStencilFormat is a GL renderbuffer format, 0 for none.
    static RenderTexture* create(int w, int h);
    static RenderTexture* create(int w, int h, Texture2D::PixelFormat format);
    static RenderTexture* create(int w, int h, Texture2D::PixelFormat format, uint32_t depthStencilFormat);

    // Scripts construct one with new and initialise it with initWithWidthAndHeight.
    RenderTexture();
    ~RenderTexture() override;

    bool initWithWidthAndHeight(int w, int h, Texture2D::PixelFormat format, uint32_t depthStencilFormat = 0);

    // Starts capturing into the texture; every begin needs its end in the same frame.
    virtual void begin();
    virtual void beginWithClear(float r, float g, float b, float a);
    virtual void beginWithClear(float r, float g, float b, float a, float depth);
    virtual void beginWithClear(float r, float g, float b, float a, float depth, int stencil);
    virtual void end();
    // end() under the name scripts call it by ("end" is a Lua keyword).
    void endToLua() { end(); }
    virtual void clearDepth(float depth);
    // At once, on whatever framebuffer is bound now; nothing is queued.
    virtual void clearStencil(int stencil);
    virtual void beginWithClearFlags(float r, float g, float b, float a, float depth, int stencil, uint32_t flags);
    void clear(float r, float g, float b, float a);

    // The texture's pixels as RGBA8888, top row first when flipped (GL's bottom row first
    // otherwise). Owned by the caller; null without a texture or when memory runs out.
    Image* newImage(bool flipImage = true);
    // PNG when the lower-cased name contains ".png", else JPEG without alpha. The file goes to
    // the writable folder followed by the name; absolute names and ".." components are refused
    // (false, logged, nothing queued). The callback gets the full path once the save ran.
    // Several saves before one render are each queued and run in order, each with its own
    // name and callback.
    bool saveToFile(const std::string& filename, bool isRGBA = true, const SaveCallback& callback = nullptr);
    bool saveToFile(const std::string& filename, Image::Format format, bool isRGBA = true,
                    const SaveCallback& callback = nullptr);

    void setVirtualViewport(const Vec2& rtBegin, const Rect& fullRect, const Rect& fullViewport);
    void setKeepMatrix(bool keepMatrix) { this->keepMatrix = keepMatrix; }

    uint32_t getClearFlags() const { return clearFlags; }
    void setClearFlags(uint32_t flags) { clearFlags = flags; }
    const Color4F& getClearColor() const { return clearColor; }
    void setClearColor(const Color4F& color) { clearColor = color; }
    float getClearDepth() const { return clearDepthValue; }
    void setClearDepth(float depth) { clearDepthValue = depth; }
    int getClearStencil() const { return clearStencilValue; }
    void setClearStencil(int stencil) { clearStencilValue = stencil; }
    bool isAutoDraw() const { return autoDraw; }
    void setAutoDraw(bool autoDraw) { this->autoDraw = autoDraw; }

    Sprite* getSprite() const { return sprite; }
    // Retained; not added as a child, and the old sprite stays a child.
    void setSprite(Sprite* sprite);

    // With auto-draw, renders the other children into the texture.
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    // Visits the sprite and draws; the other children only through auto-draw.
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;
    using Node::draw;

protected:

    // The steps the queued commands run.
    void onBegin();
    void onEnd();
    void onClear();
    void onClearDepth();
    // One queued save: its command stays alive (and in place) until the renderer has run it.
    struct PendingSave {
        CustomCommand command;
        std::string fullPath;
        bool isRGBA = true;
        SaveCallback callback;
        bool done = false;
    };
    void onSaveToFile(PendingSave& save);

    // The window's share of the texture folded into the projection top.
    void applyTextureProjection();
    // Only where the driver needs it: clears the copy through the framebuffer before drawing.
    void clearThroughTextureCopy();
    // A texture of the allocation size from the zero buffer, or null.
    RefPtr<Texture2D> makeTexture(const unsigned char* zeros, int tw, int th, int pw, int ph);

    bool keepMatrix = false;
    Rect rtTextureRect;
    Rect fullRect;
    Rect fullViewport;
    uint32_t FBO = 0;
    uint32_t depthRenderBuffer = 0;
    int32_t oldFBO = 0;
    RefPtr<Texture2D> texture;  // drawn into: a sprite set later may show another
    RefPtr<Texture2D> textureCopy;
    Texture2D::PixelFormat pixelFormat = Texture2D::PixelFormat::RGBA8888;

    uint32_t clearFlags = 0;
    Color4F clearColor = Color4F(0, 0, 0, 0);
    float clearDepthValue = 0;
    int clearStencilValue = 0;
    bool autoDraw = false;

    RefPtr<Sprite> sprite;

    GroupCommand groupCommand;
    CustomCommand beginWithClearCommand;
    CustomCommand clearDepthCommand;
    CustomCommand clearCommand;
    CustomCommand beginCommand;
    CustomCommand endCommand;
    std::list<PendingSave> pendingSaves;

    Mat4 oldTransMatrix;
    Mat4 oldProjMatrix;
    Mat4 transformMatrix;
    Mat4 projectionMatrix;
};

} // namespace ge
