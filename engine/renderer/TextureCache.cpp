// ge::TextureCache. Main thread, apart from loadImages and loadImageForAsync on the loader thread.
#include "renderer/TextureCache.h"

#include <cstdint>
#include <cstdio>
#include <new>

#include "base/Configuration.h"
#include "base/Director.h"
#include "base/FileUtils.h"
#include "base/LoadBudget.h"
#include "base/Log.h"
#include "base/Scheduler.h"
#include "platform/GLView.h"
#include "platform/GLWorkerContext.h"
#include "platform/Image.h"
#include "renderer/GLStateCache.h"
#include "renderer/Texture2D.h"

namespace ge {

namespace {

std::string textureCacheResolvedPath(const std::string& path) {
    FileUtils* files = FileUtils::getInstance();
    return files ? files->fullPathForFilename(path) : std::string();
}

std::string textureCacheFullPath(const std::string& path) { return fileCacheKey(textureCacheResolvedPath(path)); }

Scheduler* textureCacheScheduler() {
    Director* director = Director::getInstance();
    return director ? director->getScheduler() : nullptr;
}

} // namespace

TextureCache::TextureCache() { textures.max_load_factor(1.0f); }

TextureCache::~TextureCache() {
    // The owner calls waitForQuit first; a cache dropped without it still ends its thread.
    waitForQuit();
    if (asyncRefCount > 0) {
        if (Scheduler* scheduler = textureCacheScheduler())
            scheduler->unschedule(GE_SCHEDULE_SELECTOR(TextureCache::addImageAsyncCallBack), this);
    }
    for (AsyncLoadRequest* request : requestQueue) delete request;
    for (AsyncLoadResult* result : resultQueue) {
        dropUpload(result);
        delete result->request;
        delete result;
    }
    // The textures go last, with the map.
}

std::string TextureCache::getDescription() const {
    char text[64];
    std::snprintf(text, sizeof(text), "<TextureCache | Number of textures = %d>", static_cast<int>(textures.size()));
    return text;
}

Texture2D* TextureCache::insertTexture(const std::string& key, RefPtr<Texture2D> texture) {
    std::lock_guard<std::mutex> lock(texturesMutex);
    RefPtr<Texture2D>& slot = textures[key];
    slot = std::move(texture);
    return slot;
}

void TextureCache::eraseTexture(std::unordered_map<std::string, RefPtr<Texture2D>>::iterator it) {
    // Released after the erase, outside the lock.
    RefPtr<Texture2D> texture = std::move(it->second);
    {
        std::lock_guard<std::mutex> lock(texturesMutex);
        textures.erase(it);
    }
}

Texture2D* TextureCache::addImage(const std::string& path) {
    return LoadBudget::guard("image", path, [&]() -> Texture2D* {
        // An empty name asks for no picture.
        if (path.empty()) return nullptr;
        const std::string resolved = textureCacheResolvedPath(path);
        if (resolved.empty()) return nullptr;
        // A plain path is its own key: a cached one is found without asking the file system
        // whether it is a link.
        auto it = textures.find(resolved);
        if (it != textures.end()) return it->second;
        const std::string fullPath = fileCacheKey(resolved);
        it = textures.find(fullPath);
        if (it != textures.end()) return it->second;

        auto image = RefPtr<Image>::adopt(new (std::nothrow) Image());
        if (!image || !image->initWithImageFile(fullPath)) {
            FileUtils* files = FileUtils::getInstance();
            logWarning("cannot load the image \"%s\": %s", path.c_str(),
                       files && files->isFileExist(fullPath) ? "not a picture that can be read" : "no such file");
            return nullptr;
        }
        auto texture = RefPtr<Texture2D>::adopt(new (std::nothrow) Texture2D());
        // A texture that holds no image would be nobody's: it is not handed out.
        if (!texture || !texture->initWithImage(image)) return nullptr;
        // The texture's own count becomes the cache's.
        return insertTexture(fullPath, std::move(texture));
    });
}

Texture2D* TextureCache::addImage(Image* image, const std::string& key) {
    auto it = textures.find(key);
    if (it != textures.end()) return it->second;
    if (!image) return nullptr;
    auto texture = RefPtr<Texture2D>::adopt(new (std::nothrow) Texture2D());
    if (!texture || !texture->initWithImage(image)) return nullptr;
    Texture2D* cached = insertTexture(key, std::move(texture));
    // Handed out autoreleased: once the pool drains, the cache's count is the one left.
    cached->retain();
    cached->autorelease();
    return cached;
}

void TextureCache::addImageAsync(const std::string& path, const AsyncCallback& callback) {
    const std::string fullPath = textureCacheFullPath(path);
    auto it = textures.find(fullPath);
    if (it != textures.end()) {
        if (callback) callback(it->second);
        return;
    }

    if (!loadingThread.joinable()) {
        {
            std::lock_guard<std::mutex> lock(requestMutex);
            needQuit = false;
        }
        // The loader uploads too when the view gives it a context of its own.
        Director* director = Director::getInstance();
        GLView* view = director ? director->getOpenGLView() : nullptr;
        loaderContext = view ? view->createWorkerContext() : nullptr;
        loaderView = loaderContext ? view : nullptr;
        loaderMaxTextureSize = loaderContext ? Configuration::getInstance()->getMaxTextureSize() : 0;
        loadingThread = std::thread(&TextureCache::loadImages, this);
    }
    if (asyncRefCount == 0) {
        if (Scheduler* scheduler = textureCacheScheduler())
            scheduler->schedule(GE_SCHEDULE_SELECTOR(TextureCache::addImageAsyncCallBack), this, 0.0f, false);
    }
    asyncRefCount++;

    auto* request = new AsyncLoadRequest{fullPath, callback, Texture2D::getDefaultAlphaPixelFormat()};
    {
        std::lock_guard<std::mutex> lock(requestMutex);
        requestQueue.push_back(request);
    }
    sleepCondition.notify_one();
}

Image* TextureCache::loadImageForAsync(const std::string& fullPath) {
    Image* image = new (std::nothrow) Image();
    if (image && !image->initWithFullPath(fullPath)) {
        // Loader thread, by hand: no other thread has seen the image, and a last release off the
        // main thread is handed to it by Ref itself.
        image->release();
        image = nullptr;
    }
    return image;
}

void TextureCache::loadImages() {
    const bool uploads = loaderContext && loaderMaxTextureSize > 0 && loaderContext->makeCurrent();
    for (;;) {
        AsyncLoadRequest* request = nullptr;
        {
            std::unique_lock<std::mutex> lock(requestMutex);
            sleepCondition.wait(lock, [this] { return !requestQueue.empty() || needQuit; });
            // Quit is honoured only once the queue is empty.
            if (requestQueue.empty()) break;
            request = requestQueue.front();
            requestQueue.pop_front();
        }

        bool decoded = false;
        {
            std::lock_guard<std::mutex> lock(texturesMutex);
            decoded = textures.count(request->fullPath) > 0;
        }
        if (!decoded) {
            std::lock_guard<std::mutex> lock(resultMutex);
            for (const AsyncLoadResult* waiting : resultQueue) {
                if (waiting->request->fullPath == request->fullPath) {
                    decoded = true;
                    break;
                }
            }
        }
        Image* image = decoded ? nullptr : loadImageForAsync(request->fullPath);

        // The count of new passes with the result, untouched, to the main thread that drops it.
        auto* result = new AsyncLoadResult{request, RefPtr<Image>::adopt(image), decoded, {}};
        if (uploads && result->image &&
            Texture2D::uploadImage(result->image, request->format, loaderMaxTextureSize, &result->upload)) {
            loaderUploads.fetch_add(1, std::memory_order_relaxed);
        }
        std::lock_guard<std::mutex> lock(resultMutex);
        resultQueue.push_back(result);
    }
    if (uploads) loaderContext->release();
}

bool TextureCache::uploadsVisible() const {
    Director* director = Director::getInstance();
    return loaderView.get() && director && director->getOpenGLView() == loaderView.get();
}

void TextureCache::dropUpload(AsyncLoadResult* result) const {
    if (!result->upload.name) return;
    // A name of another group is that group's to free: here it could name another texture.
    if (uploadsVisible()) GLStateCache::deleteTexture(result->upload.name);
    result->upload.name = 0;
}

void TextureCache::addImageAsyncCallBack(float) {
    AsyncLoadResult* result = nullptr;
    {
        std::lock_guard<std::mutex> lock(resultMutex);
        if (resultQueue.empty()) return;
        result = resultQueue.front();
        resultQueue.pop_front();
    }
    AsyncLoadRequest* request = result->request;

    Texture2D* texture = nullptr;
    auto it = textures.find(request->fullPath);
    if (it != textures.end()) {
        // Cached since the decode (a second request, or a synchronous load): the cached
        // texture is handed on and the decoded image dropped.
        texture = it->second;
    } else if (result->image) {
        auto made = RefPtr<Texture2D>::adopt(new (std::nothrow) Texture2D());
        // The loader's upload stands while the default format it was made in does, and the view.
        const bool uploaded = result->upload.name && request->format == Texture2D::getDefaultAlphaPixelFormat() &&
                              uploadsVisible();
        if (made && (uploaded ? made->initWithUpload(result->upload) : made->initWithImage(result->image))) {
            if (uploaded) result->upload.name = 0;
            texture = insertTexture(request->fullPath, std::move(made));
            // Handed out autoreleased, as addImage(image, key) hands it.
            texture->retain();
            texture->autorelease();
        }
    } else if (result->skipped) {
        // The texture the loader counted on was removed before this delivery.
        texture = addImage(request->fullPath);
    }

    dropUpload(result);
    // Popped, so no unbind reaches this callback any more.
    AsyncCallback callback = std::move(request->callback);
    delete request;
    delete result;

    asyncRefCount--;
    if (asyncRefCount == 0) {
        if (Scheduler* scheduler = textureCacheScheduler())
            scheduler->unschedule(GE_SCHEDULE_SELECTOR(TextureCache::addImageAsyncCallBack), this);
    }
    if (callback) callback(texture);
}

void TextureCache::unbindImageAsync(const std::string& path) {
    const std::string fullPath = textureCacheFullPath(path);
    std::lock_guard<std::mutex> lock(resultMutex);
    for (AsyncLoadResult* result : resultQueue) {
        if (result->request->fullPath == fullPath) {
            result->request->callback = nullptr;
            break;
        }
    }
}

void TextureCache::unbindAllImageAsync() {
    std::lock_guard<std::mutex> lock(resultMutex);
    for (AsyncLoadResult* result : resultQueue) result->request->callback = nullptr;
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    auto it = textures.find(key);
    if (it == textures.end()) it = textures.find(textureCacheFullPath(key));
    return it != textures.end() ? it->second : nullptr;
}

bool TextureCache::reloadTexture(const std::string& path) {
    const std::string fullPath = textureCacheFullPath(path);
    if (fullPath.empty()) return false;
    auto it = textures.find(fullPath);
    if (it == textures.end()) return addImage(fullPath) != nullptr;

    auto image = RefPtr<Image>::adopt(new (std::nothrow) Image());
    if (!image) return false;
    bool ok = image->initWithImageFile(fullPath);
    if (ok) ok = it->second->initWithImage(image);
    return ok;
}

void TextureCache::removeAllTextures() {
    std::unordered_map<std::string, RefPtr<Texture2D>> dropped;
    {
        std::lock_guard<std::mutex> lock(texturesMutex);
        dropped.swap(textures);
    }
    dropped.clear();  // outside the lock
}

void TextureCache::removeUnusedTextures() {
    for (auto it = textures.begin(); it != textures.end();) {
        if (it->second->getReferenceCount() == 1) {
            auto next = std::next(it);
            eraseTexture(it);
            it = next;
        } else {
            ++it;
        }
    }
}

void TextureCache::removeTexture(Texture2D* texture) {
    if (!texture) return;
    for (auto it = textures.begin(); it != textures.end(); ++it) {
        if (it->second == texture) {
            eraseTexture(it);
            return;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& key) {
    auto it = textures.find(key);
    if (it == textures.end()) it = textures.find(textureCacheFullPath(key));
    if (it != textures.end()) eraseTexture(it);
}

std::string TextureCache::getCachedTextureInfo() const {
    std::string info;
    uint32_t totalBytes = 0;
    long count = 0;
    char line[4096];
    for (const auto& entry : textures) {
        const Texture2D* t = entry.second;
        const unsigned long bpp = t->getBitsPerPixelForFormat();
        const unsigned long bytes =
            static_cast<unsigned long>(t->getPixelsWide()) * static_cast<unsigned long>(t->getPixelsHigh()) * bpp / 8;
        totalBytes += static_cast<uint32_t>(bytes);
        count++;
        std::snprintf(line, sizeof(line), "\"%s\" rc=%lu id=%lu %lu x %lu @ %ld bpp => %lu KB\n", entry.first.c_str(),
                      static_cast<unsigned long>(t->getReferenceCount()), static_cast<unsigned long>(t->getName()),
                      static_cast<unsigned long>(t->getPixelsWide()), static_cast<unsigned long>(t->getPixelsHigh()),
                      static_cast<long>(bpp), bytes / 1024);
        info += line;
    }
    std::snprintf(line, sizeof(line), "TextureCache dumpDebugInfo: %ld textures, for %lu KB (%.2f MB)\n", count,
                  static_cast<unsigned long>(totalBytes / 1024), totalBytes / (1024.0 * 1024.0));
    info += line;
    return info;
}

void TextureCache::waitForQuit() {
    {
        std::lock_guard<std::mutex> lock(requestMutex);
        needQuit = true;
    }
    sleepCondition.notify_one();
    if (loadingThread.joinable()) loadingThread.join();
    // Its context went with it; the textures it made live on in the main context's group.
    loaderContext.reset();
}

} // namespace ge
