// ge::TextureCache: one texture per image file, keyed by full path; synchronous loads, and
// asynchronous ones decoded on a loader thread and delivered on the main thread, one per frame.
// Where the GL view gives the loader a context of its own, the loader uploads the pictures too
// and the main thread only takes the textures over. Owned by the director. Public operations
// run on the main thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "base/Ref.h"
#include "base/RefPtr.h"
#include "renderer/Texture2D.h"

namespace ge {

class GLView;
class GLWorkerContext;
class Image;

class TextureCache : public Ref {
public:
    using AsyncCallback = std::function<void(Texture2D*)>;

    TextureCache();
    ~TextureCache() override;

    virtual std::string getDescription() const;

    // The cached texture of the file, or one loaded now; none for an unresolvable path or an
    // undecodable file. The cache owns it: callers that keep it retain it.
    Texture2D* addImage(const std::string& path);
    // The texture under the key, or one made from the image and cached under it; none when
    // the image makes no texture.
    Texture2D* addImage(Image* image, const std::string& key);
    // Calls back on the main thread with the texture (none when the file cannot be decoded):
    // at once when cached, else on a later frame, in request order.
    virtual void addImageAsync(const std::string& path, const AsyncCallback& callback);
    // Clears the callback of the first decoded, undelivered result for the file.
    virtual void unbindImageAsync(const std::string& path);
    virtual void unbindAllImageAsync();

    // Under the key as given, else under its full path.
    Texture2D* getTextureForKey(const std::string& key) const;
    bool reloadTexture(const std::string& path);

    void removeAllTextures();
    // Drops every texture only the cache still holds.
    void removeUnusedTextures();
    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& key);

    // One line per cached texture, then the total line.
    std::string getCachedTextureInfo() const;
    // Asks the loader to end once its queue is decoded and joins it. Decoded results are still
    // delivered on later frames.
    void waitForQuit();
    // The textures the loader thread uploaded itself (the others were made on the main thread).
    size_t getLoaderUploadCount() const { return loaderUploads.load(std::memory_order_relaxed); }

protected:
    // Loader thread: decodes one file; null when it cannot be decoded.
    virtual Image* loadImageForAsync(const std::string& fullPath);

private:
    struct AsyncLoadRequest {
        std::string fullPath;
        AsyncCallback callback;
        Texture2D::PixelFormat format;  // the default alpha format when asked
    };
    struct AsyncLoadResult {
        AsyncLoadRequest* request = nullptr;  // owned
        RefPtr<Image> image;                  // null when not decoded
        bool skipped = false;                 // not decoded because it was cached or waiting
        Texture2D::Upload upload;             // the loader's upload of the image, when it made one
    };

    void loadImages();
    // Main thread, once per frame while requests are outstanding: delivers one result.
    void addImageAsyncCallBack(float dt);
    // Main thread: the map is changed only under texturesMutex, which the loader takes to read it.
    // Takes over the texture's count and answers the texture.
    Texture2D* insertTexture(const std::string& key, RefPtr<Texture2D> texture);
    void eraseTexture(std::unordered_map<std::string, RefPtr<Texture2D>>::iterator it);

    // The loader's uploads are textures of the director's view: they were made in a context of
    // that view's share group. (A view replaced meanwhile has names of another group.)
    bool uploadsVisible() const;
    // The loader's upload of a result nobody takes over.
    void dropUpload(AsyncLoadResult* result) const;

    std::thread loadingThread;
    // Made on the main thread with the loader, current on the loader while it runs.
    std::unique_ptr<GLWorkerContext> loaderContext;
    WeakRef<GLView> loaderView;    // the view whose textures the loader's context shares
    int loaderMaxTextureSize = 0;  // the main thread's, read before the loader starts
    std::atomic<size_t> loaderUploads{0};
    std::deque<AsyncLoadRequest*> requestQueue;  // guarded by requestMutex
    std::deque<AsyncLoadResult*> resultQueue;    // guarded by resultMutex, callbacks included
    std::mutex requestMutex;
    std::mutex resultMutex;
    std::condition_variable sleepCondition;      // waits with requestMutex
    bool needQuit = false;                       // guarded by requestMutex
    int asyncRefCount = 0;                       // main thread

    mutable std::mutex texturesMutex;
    std::unordered_map<std::string, RefPtr<Texture2D>> textures;
};

} // namespace ge
