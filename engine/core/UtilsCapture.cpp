// ge::utils screen capture: one render command per request, run after everything else of the
// frame inside the renderer's draw. Main thread only.
#include "base/Utils.h"

#include <GLES2/gl2.h>

#include <cfloat>
#include <cstring>
#include <list>
#include <memory>
#include <new>

#include "base/Director.h"
#include "base/FileUtils.h"
#include "base/Log.h"
#include "platform/GEEAGLView.h"
#include "platform/GLView.h"
#include "platform/Image.h"
#include "renderer/CustomCommand.h"
#include "renderer/Renderer.h"

namespace ge {
namespace utils {

namespace {

// One render command per request, so two captures within a frame are both served. A record
// stays until its command ran and is dropped at a later request.
struct PendingCapture {
    CustomCommand command;
    std::function<void(bool, const std::string&)> callback;
    std::string filename;
    bool done = false;
    bool running = false;
};

std::list<std::unique_ptr<PendingCapture>>& pendingCaptures() {
    static std::list<std::unique_ptr<PendingCapture>> captures;
    return captures;
}

} // namespace

void captureScreen(const std::function<void(bool, const std::string&)>& afterCaptured,
                   const std::string& filename) {
    auto& captures = pendingCaptures();
    captures.remove_if([](const std::unique_ptr<PendingCapture>& c) { return c->done && !c->running; });

    auto record = std::make_unique<PendingCapture>();
    PendingCapture* capture = record.get();
    capture->callback = afterCaptured;
    capture->filename = filename;
    capture->command.init(FLT_MAX);
    capture->command.func = [capture] {
        if (capture->done) return;  // queued once; guard against a second run all the same
        capture->running = true;
        onCaptureScreen(capture->callback, capture->filename);
        capture->done = true;
        capture->running = false;
    };
    captures.push_back(std::move(record));
    Director::getInstance()->getRenderer()->addCommand(&capture->command);
}

void onCaptureScreen(const std::function<void(bool, const std::string&)>& afterCaptured,
                     const std::string& filename) {
    bool succeeded = false;
    FileUtils* files = FileUtils::getInstance();
    const std::string outputFile =
        files && !files->isAbsolutePath(filename) ? files->getWritablePath() + filename : filename;
    do {
        GLView* view = Director::getInstance()->getOpenGLView();
        if (!view) {
            logWarning("captureScreen: no GL view");
            break;
        }
        const Size frame = view->getFrameSize();
        const int width = static_cast<int>(frame.width);
        const int height = static_cast<int>(frame.height);
        if (width <= 0 || height <= 0) {
            logWarning("captureScreen: the frame is empty (%d x %d)", width, height);
            break;
        }
        const size_t rowBytes = static_cast<size_t>(width) * 4;
        std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[rowBytes * height]);
        std::unique_ptr<unsigned char[]> flipped(new (std::nothrow) unsigned char[rowBytes * height]);
        if (!buffer || !flipped) {
            logWarning("captureScreen: out of memory for %d x %d", width, height);
            break;
        }
        // The host's web pages and movies stand over the GL picture; the capture shows them too.
        if (GEEAGLView* eagl = view->getEAGLView()) eagl->compositeHostViews();
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, buffer.get());
        // GL rows run bottom-up, image rows top-down.
        for (int row = 0; row < height; ++row)
            std::memcpy(flipped.get() + row * rowBytes, buffer.get() + (height - 1 - row) * rowBytes, rowBytes);

        Image image;
        if (!image.initWithRawData(flipped.get(), static_cast<ssize_t>(rowBytes * height), width, height, 8)) break;
        succeeded = image.saveToFile(outputFile);
    } while (false);
    if (afterCaptured) afterCaptured(succeeded, outputFile);
}

} // namespace utils
} // namespace ge
