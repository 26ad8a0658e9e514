// ge::utils screen capture: one render command per request, run after everything else of the
// frame inside the renderer's draw, which reads the picture; a writer thread encodes and saves
// it, so the frame does not wait for the file, and the callback comes back on the main thread.
#include "base/Utils.h"

#include <GLES2/gl2.h>

#include <cfloat>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <utility>

#include "base/Director.h"
#include "base/FileUtils.h"
#include "base/Log.h"
#include "base/NumberUtils.h"
#include "base/RefPtr.h"
#include "base/Scheduler.h"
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

// A picture read from the frame, to be saved, and whom to tell.
struct CaptureJob {
    std::unique_ptr<unsigned char[]> rgba;  // top-down rows
    int width = 0;
    int height = 0;
    std::string path;
    std::function<void(bool, const std::string&)> callback;
    RefPtr<Scheduler> scheduler;  // the main thread's, where the callback runs
};

bool saveCapture(const CaptureJob& job) {
    Image image;
    const size_t bytes = static_cast<size_t>(job.width) * static_cast<size_t>(job.height) * 4;
    return image.initWithRawData(job.rgba.get(), static_cast<ssize_t>(bytes), job.width, job.height, 8) &&
           image.saveToFile(job.path);
}

// One thread for the process, saving the pictures in the order they were taken; the queue is
// emptied before the process ends.
class CaptureWriter {
public:
    ~CaptureWriter() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            quitting = true;
        }
        wake.notify_all();
        if (worker.joinable()) worker.join();
    }
    void post(CaptureJob&& job) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            jobs.push_back(std::move(job));
            if (!worker.joinable()) worker = std::thread([this] { run(); });
        }
        wake.notify_one();
    }

private:
    void run() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return quitting || !jobs.empty(); });
            if (jobs.empty()) return;
            CaptureJob job = std::move(jobs.front());
            jobs.pop_front();
            lock.unlock();
            const bool succeeded = saveCapture(job);
            if (job.callback) {
                job.scheduler->performFunctionInMainThread(
                    [callback = std::move(job.callback), succeeded, path = job.path] { callback(succeeded, path); });
            }
            lock.lock();
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<CaptureJob> jobs;
    bool quitting = false;
    std::thread worker;
};

uint64_t capturesReadSoFar = 0;  // main thread
double captureSecondsSoFar = 0;  // main thread

CaptureWriter& captureWriter() {
    static CaptureWriter writer;
    return writer;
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

uint64_t capturesRead() { return capturesReadSoFar; }

double captureSeconds() { return captureSecondsSoFar; }

void onCaptureScreen(const std::function<void(bool, const std::string&)>& afterCaptured,
                     const std::string& filename) {
    struct Timed {
        double start = threadCpuTime();
        ~Timed() { captureSecondsSoFar += threadCpuTime() - start; }
    } timed;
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
        ++capturesReadSoFar;
        // GL rows run bottom-up, image rows top-down.
        for (int row = 0; row < height; ++row)
            std::memcpy(flipped.get() + row * rowBytes, buffer.get() + (height - 1 - row) * rowBytes, rowBytes);

        CaptureJob job;
        job.rgba = std::move(flipped);
        job.width = width;
        job.height = height;
        job.path = outputFile;
        job.callback = afterCaptured;
        job.scheduler = Director::getInstance()->getScheduler();
        // With a main thread's frames to come back to, the saving is the writer's.
        if (job.scheduler) {
            captureWriter().post(std::move(job));
            return;
        }
        succeeded = saveCapture(job);
    } while (false);
    if (afterCaptured) afterCaptured(succeeded, outputFile);
}

} // namespace utils
} // namespace ge
