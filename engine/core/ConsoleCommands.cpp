// ge::Console's engine commands: configuration, file utilities, statistics, projection,
// resolution, scene graph, textures, director control, simulated touches and the version.
// Parsing runs on the console thread; everything that reads or changes the engine runs on the
// main thread, handed over through the scheduler's queue, and its report goes back to the
// console thread as a reply, since only that thread touches the client sockets.
#include <array>
#include <chrono>
#include <condition_variable>
#include <cmath>
#include <ctime>
#include <memory>
#include <random>
#include <sstream>

#include "2d/node/Node.h"
#include "2d/node/Scene.h"
#include "base/Configuration.h"
#include "base/Console.h"
#include "base/Director.h"
#include "base/FileUtils.h"
#include "base/MainThreadHandOff.h"
#include "base/NumberUtils.h"
#include "platform/GLView.h"
#include "renderer/TextureCache.h"

namespace ge {

namespace {

// Reports that finish on the main thread send this prompt themselves, as their last piece, so that
// it follows the text they produced.
const char kConsoleCommandsPrompt[] = "> ";
// Declared as an array, not a pointer, so that sizeof minus one gives the length of the text
// without its closing zero.
const char kConsoleDirectorHelp[] =
    "available director directives:\n"
    "\tpause, pause all scheduled timers, the draw rate will be 4 FPS to reduce CPU consumption\n"
    "\tend, exit this app.\n"
    "\tresume, resume all scheduled timers\n"
    "\tstop, Stops the animation. Nothing will be drawn.\n"
    "\tstart, Restart the animation again, Call this function only if [director stop] was called earlier\n";
const char kConsoleTouchHelp[] =
    "available touch directives:\n"
    "\ttap x y: simulate touch tap at (x,y)\n"
    "\tswipe x1 y1 x2 y2: simulate touch swipe from (x1,y1) to (x2,y2).\n";
const char kConsoleTouchInvalid[] = "touch: invalid arguments.\n";
// How long a report read on the main thread may take before the console gives up on it.
const auto kConsoleMainThreadWait = std::chrono::seconds(10);


// Called from inside the queued functions, so the view is looked up when the work runs and not
// when the command was typed. Callers have to handle null, since there may be no director or no
// view by then.
GLView* consoleGLView() {
    Director* director = Director::getInstance();
    return director ? director->getOpenGLView() : nullptr;
}

enum class ConsoleTouchPhase { Begin, Move, End };

void consoleQueueTouch(ConsoleTouchPhase phase, int id, float x, float y) {
    // Everything is captured by value because the function runs after this call's arguments are
    // gone. The view takes parallel arrays, so a single touch is passed as three arrays of one
    // element.
    MainThreadHandOff::performInMainThread([phase, id, x, y] {
        GLView* view = consoleGLView();
        if (!view) return;
        intptr_t ids[1] = {id};
        float xs[1] = {x};
        float ys[1] = {y};
        if (phase == ConsoleTouchPhase::Begin) view->handleTouchesBegin(1, ids, xs, ys);
        if (phase == ConsoleTouchPhase::Move) view->handleTouchesMove(1, ids, xs, ys);
        if (phase == ConsoleTouchPhase::End) view->handleTouchesEnd(1, ids, xs, ys);
    });
}

// Prints the node before its children, with one dash per level, and returns the size of the
// subtree including the node itself. A scene with two childless children prints three lines and
// returns 1 + 1 + 1 = 3. The node must not be null.
int consoleSendNodeTree(const Console::Reply& reply, Node* node, int depth) {
    std::string dashes(static_cast<size_t>(depth), '-');
    reply.sendFormatted("%s %s\n", dashes.c_str(), node->getDescription().c_str());
    int count = 1;
    for (Node* child : node->getChildren()) count += consoleSendNodeTree(reply, child, depth + 1);
    return count;
}

} // namespace

// Queues fn and blocks the calling thread until it has run, the console is asked to stop, or the
// wait runs out. False does not mean that fn is cancelled: it may still run later, so it must own
// whatever it touches, which is why callers capture shared pointers by value.
bool Console::runOnMainThreadAndWait(const std::function<void()>& fn) {
    struct Waiter {
        std::mutex mutex;
        std::condition_variable done;
        bool ran = false;
    };
    // Shared between this call and the queued function, because whichever finishes last must still
    // find the mutex and the flag alive.
    auto waiter = std::make_shared<Waiter>();
    bool queued = MainThreadHandOff::performInMainThread([waiter, fn] {
        // Runs before the lock is taken; otherwise a slow fn would keep the waiting thread from
        // waking to check for a stop or the deadline.
        fn();
        std::lock_guard<std::mutex> lock(waiter->mutex);
        // Set under the mutex, so when the waiting thread sees true it also sees everything fn
        // wrote.
        waiter->ran = true;
        waiter->done.notify_all();
    });
    if (!queued) return false;
    // The steady clock is used so that a change of the system time neither shortens nor lengthens
    // the wait.
    const auto deadline = std::chrono::steady_clock::now() + kConsoleMainThreadWait;
    std::unique_lock<std::mutex> lock(waiter->mutex);
    // Short waits, so that a stop is not held up by a main thread that is not running frames.
    while (!waiter->ran && !stopRequested.load() && std::chrono::steady_clock::now() < deadline) {
        // wait_for gives up the lock while it sleeps, which lets the main thread set ran. The loop
        // checks its conditions again after each wake, so a spurious one does no harm.
        waiter->done.wait_for(lock, std::chrono::milliseconds(16));
    }
    // Read with the lock held: if fn finished just as the deadline passed, the result still
    // counts.
    return waiter->ran;
}

void Console::commandConfig(int fd, const std::string&) {
    // The reply is made here and copied into the function, so the main thread has no need of fd or
    // the socket.
    const Reply reply = replyTo(fd);
    MainThreadHandOff::performInMainThread([reply] {
        // The text goes through "%s" and not in as the format, so a percent sign in it is printed
        // as it stands.
        reply.sendFormatted("%s", Configuration::getInstance()->getInfo().c_str());
        reply.send(kConsoleCommandsPrompt);
    });
}

// Flushing is queued without any reply, the listing is written on the main thread through a Reply,
// and an unsupported argument is answered straight from the console thread, as it needs nothing
// from the engine.
void Console::commandFileUtils(int fd, const std::string& args) {
    if (args == "flush") {
        MainThreadHandOff::performInMainThread([] {
            if (FileUtils* files = FileUtils::getInstance()) files->purgeCachedEntries();
        });
    } else if (args.empty()) {
        const Reply reply = replyTo(fd);
        MainThreadHandOff::performInMainThread([reply] {
            FileUtils* files = FileUtils::getInstance();
            if (files) {
                reply.send("\nSearch Paths:\n");
                for (const std::string& path : files->getSearchPaths()) reply.sendFormatted("%s\n", path.c_str());
                reply.send("\nResolution Order:\n");
                for (const std::string& order : files->getSearchResolutionsOrder())
                    reply.sendFormatted("%s\n", order.c_str());
                reply.send("\nWriteble Path:\n");
                reply.sendFormatted("%s\n", files->getWritablePath().c_str());
                reply.send("\nFull Path Cache:\n");
                for (const auto& entry : files->copyFullPathCache())
                    reply.sendFormatted("%s -> %s\n", entry.first.c_str(), entry.second.c_str());
            }
            // Outside the check above, so the client gets its prompt back even when there is no
            // FileUtils to report on.
            reply.send(kConsoleCommandsPrompt);
        });
    } else {
        sendFormatted(fd, "Unsupported argument: '%s'. Supported arguments: 'flush' or nothing", args.c_str());
    }
}

void Console::commandFps(int fd, const std::string& args) {
    if (args == "on" || args == "off") {
        const bool on = args == "on";
        // Switching does not wait for the main thread; only the query below needs an answer from
        // it.
        MainThreadHandOff::performInMainThread([on] { Director::getInstance()->setDisplayStats(on); });
        return;
    }
    // Shared, not on this stack: after a time-out or a stop the function may still run later.
    auto shown = std::make_shared<bool>(false);
    // After a time-out or a stop nothing is printed, since the value in shown was never filled in.
    if (runOnMainThreadAndWait([shown] { *shown = Director::getInstance()->isDisplayStats(); })) {
        sendFormatted(fd, "FPS is: %s\n", *shown ? "on" : "off");
    }
}

void Console::commandProjection(int fd, const std::string& args) {
    if (args == "2d" || args == "3d") {
        const auto projection = args == "2d" ? Director::Projection::_2D : Director::Projection::_3D;
        MainThreadHandOff::performInMainThread(
            [projection] { Director::getInstance()->setProjection(projection); });
    } else if (!args.empty()) {
        sendFormatted(fd, "Unsupported argument: '%s'. Supported arguments: '2d' or '3d'\n", args.c_str());
    } else {
        // Starts at -1, which the mapping below would show as "unknown". It is shared because the
        // function can outlive this call.
        auto value = std::make_shared<int>(-1);
        if (!runOnMainThreadAndWait(
                [value] { *value = static_cast<int>(Director::getInstance()->getProjection()); }))
            return;
        const int projection = *value;
        // The names depend on the numeric values of Director::Projection: 0, 1 and 2 in this
        // order. A change to the enum has to be matched here.
        const char* name = projection == 0 ? "2d" : projection == 1 ? "3d" : projection == 2 ? "custom" : "unknown";
        sendFormatted(fd, "Current projection: %s\n", name);
    }
}

void Console::commandResolution(int fd, const std::string& args) {
    if (!args.empty()) {
        // The arguments are width, height and policy, separated by spaces. "960 640" gives policy
        // 0, and "960 x 2" gives 960, 0, 0, because the stream stays failed after the x.
        std::istringstream stream(args);
        int width = 0;
        int height = 0;
        int policy = 0;
        // A number that cannot be read counts as 0 (and so do the ones after it).
        if (!(stream >> width)) width = 0;
        if (!(stream >> height)) height = 0;
        if (!(stream >> policy)) policy = 0;
        MainThreadHandOff::performInMainThread([width, height, policy] {
            if (GLView* view = consoleGLView())
                view->setDesignResolutionSize(static_cast<float>(width), static_cast<float>(height), policy);
        });
        return;
    }
    // make_shared sets all eleven values to 0, so the ones that are not filled in print as 0. The
    // order of the indices must match the format string at the end.
    auto shared = std::make_shared<std::array<int, 11>>();
    const bool ran = runOnMainThreadAndWait([shared] {
        std::array<int, 11>& values = *shared;
        Director* director = Director::getInstance();
        GLView* view = director->getOpenGLView();
        const Size points = director->getWinSize();
        const float scale = director->getContentScaleFactor();
        values[0] = static_cast<int>(points.width);
        values[1] = static_cast<int>(points.height);
        // Pixels are points times the content scale, cut to whole numbers: 480 points at a scale
        // of 2 print as 960.
        values[2] = static_cast<int>(points.width * scale);
        values[3] = static_cast<int>(points.height * scale);
        // Leaving here still counts as having run, so the window size is reported, with zeros for
        // the design resolution, policy and visible rect.
        if (!view) return;
        const Size design = view->getDesignResolutionSize();
        const Rect visible = view->getVisibleRect();
        values[4] = static_cast<int>(design.width);
        values[5] = static_cast<int>(design.height);
        values[6] = view->getResolutionPolicy();
        values[7] = static_cast<int>(visible.origin.x);
        values[8] = static_cast<int>(visible.origin.y);
        values[9] = static_cast<int>(visible.size.width);
        values[10] = static_cast<int>(visible.size.height);
    });
    if (!ran) return;
    const std::array<int, 11>& values = *shared;
    sendFormatted(fd,
                  "Window Size:\n\t%d x %d (points)\n\t%d x %d (pixels)\n\t%d x %d (design resolution)\n"
                  "Resolution Policy: %d\nVisible Rect:\n\torigin: %d x %d\n\tsize: %d x %d\n",
                  values[0], values[1], values[2], values[3], values[4], values[5], values[6], values[7],
                  values[8], values[9], values[10]);
}

void Console::commandSceneGraph(int fd, const std::string&) {
    const Reply reply = replyTo(fd);
    // The whole tree is walked inside one queued function, so other work on the main thread cannot
    // change it between two lines of the report.
    MainThreadHandOff::performInMainThread([reply] {
        reply.send("\n");
        Scene* scene = Director::getInstance()->getRunningScene();
        // With no running scene the report is still complete: a total of 0 and the prompt.
        const int total = scene ? consoleSendNodeTree(reply, scene, 0) : 0;
        reply.sendFormatted("Total Nodes: %d\n", total);
        reply.send(kConsoleCommandsPrompt);
    });
}

void Console::commandTextures(int fd, const std::string& args) {
    if (args == "flush") {
        MainThreadHandOff::performInMainThread([] {
            if (TextureCache* cache = Director::getInstance()->getTextureCache()) cache->removeAllTextures();
        });
    } else if (!args.empty()) {
        sendFormatted(fd, "Unsupported argument: '%s'. Supported arguments: 'flush' or nothing", args.c_str());
    } else {
        const Reply reply = replyTo(fd);
        MainThreadHandOff::performInMainThread([reply] {
            TextureCache* cache = Director::getInstance()->getTextureCache();
            // Without a cache an empty text is sent, and the prompt still follows.
            reply.sendFormatted("%s", cache ? cache->getCachedTextureInfo().c_str() : "");
            reply.send(kConsoleCommandsPrompt);
        });
    }
}

// Each directive is queued and gets no reply; only help answers, directly from the console thread.
// An empty or unknown argument does nothing.
void Console::commandDirector(int fd, const std::string& args) {
    if (args == "help" || args == "-h") {
        sendToSocket(fd, kConsoleDirectorHelp, sizeof kConsoleDirectorHelp - 1);
    } else if (args == "pause") {
        MainThreadHandOff::performInMainThread([] { Director::getInstance()->pause(); });
    } else if (args == "resume") {
        MainThreadHandOff::performInMainThread([] { Director::getInstance()->resume(); });
    } else if (args == "end") {
        MainThreadHandOff::performInMainThread([] { Director::getInstance()->end(); });
    } else if (args == "stop" || args == "start") {
        // The frame driver drains this queue while the animation is stopped, so start works.
        const bool start = args == "start";
        MainThreadHandOff::performInMainThread([start] {
            // Starting and stopping the animation goes through DisplayLinkDirector, so with any
            // other kind of director the command has no effect.
            auto* director = dynamic_cast<DisplayLinkDirector*>(Director::getInstance());
            if (!director) return;
            if (start) {
                director->startAnimation();
            } else {
                director->stopAnimation();
            }
        });
    }
}

void Console::commandTouch(int fd, const std::string& args) {
    if (args == "help" || args == "-h") {
        sendToSocket(fd, kConsoleTouchHelp, sizeof kConsoleTouchHelp - 1);
        return;
    }
    const std::vector<std::string> words = splitBySpace(args);
    if (words.empty()) return;
    // Checks that exactly count numbers follow the directive and nothing else: "tap 10 20" has 1 +
    // 2 words and passes, while "tap 10" and "tap 10 20 30" are refused. It runs before the
    // conversions, so the word indices used there are known to exist.
    auto numbers = [&words](size_t first, size_t count) {
        if (words.size() != first + count) return false;
        for (size_t i = first; i < first + count; ++i) {
            if (!isFloatText(words[i])) return false;
        }
        return true;
    };
    auto drawTouchId = [this] {
        std::mt19937 generator(static_cast<std::mt19937::result_type>(time(nullptr)));
        // The mask clears the top bit, so the id is never negative as an int: 0x80000005 becomes
        // 5.
        touchId = static_cast<int>(generator() & 0x7fffffff);
        return touchId;
    };

    if (words[0] == "tap") {
        if (!numbers(1, 2)) {
            sendToSocket(fd, kConsoleTouchInvalid, sizeof kConsoleTouchInvalid - 1);
            return;
        }
        const float x = static_cast<float>(utils::atof(words[1].c_str()));
        const float y = static_cast<float>(utils::atof(words[2].c_str()));
        // Kept in a local and captured by value, because another touch command may change touchId
        // before the main thread gets to this one.
        const int id = drawTouchId();
        // Begin and End share one queued function, so no other queued work can come between the
        // two halves of a tap.
        MainThreadHandOff::performInMainThread([id, x, y] {
            GLView* view = consoleGLView();
            if (!view) return;
            intptr_t ids[1] = {id};
            float xs[1] = {x};
            float ys[1] = {y};
            view->handleTouchesBegin(1, ids, xs, ys);
            view->handleTouchesEnd(1, ids, xs, ys);
        });
    } else if (words[0] == "swipe") {
        if (!numbers(1, 4)) {
            sendToSocket(fd, kConsoleTouchInvalid, sizeof kConsoleTouchInvalid - 1);
            return;
        }
        const float x1 = static_cast<float>(utils::atof(words[1].c_str()));
        const float y1 = static_cast<float>(utils::atof(words[2].c_str()));
        const float x2 = static_cast<float>(utils::atof(words[3].c_str()));
        const float y2 = static_cast<float>(utils::atof(words[4].c_str()));
        const int id = drawTouchId();
        // A swipe is queued as separate events that all carry the same id, which is what ties the
        // Begin, the Moves and the End together as one touch.
        consoleQueueTouch(ConsoleTouchPhase::Begin, id, x1, y1);
        float dx = std::fabs(x1 - x2);
        float dy = std::fabs(y1 - y2);
        float x = x1;
        float y = y1;
        // Directions come from the end point against the start, never the moving point.
        const float xStep = x1 < x2 ? 1.0f : (x1 > x2 ? -1.0f : 0.0f);
        const float yStep = y2 > y1 ? 1.0f : (y2 < y1 ? -1.0f : 0.0f);
        // The longer axis sets the number of moves, about one per unit of distance; equal
        // distances take the second branch. The divisor in either loop is above 1, so it cannot be
        // zero.
        if (dx > dy) {
            // Stops at 1 and leaves the last step to the End event: from (0,0) to (3,0) the moves
            // are at x = 1 and x = 2, and the touch ends at 3. When start and end are the same
            // point, neither loop runs and only Begin and End are sent.
            while (dx > 1) {
                x += xStep;
                y += yStep * (dy / dx);
                consoleQueueTouch(ConsoleTouchPhase::Move, id, x, y);
                dx -= 1;
            }
        } else {
            while (dy > 1) {
                x += xStep * (dx / dy);
                y += yStep;
                consoleQueueTouch(ConsoleTouchPhase::Move, id, x, y);
                dy -= 1;
            }
        }
        // Uses the end point as typed and not the running x and y, so rounding gathered over the
        // steps does not shift where the touch ends.
        consoleQueueTouch(ConsoleTouchPhase::End, id, x2, y2);
    }
}

// Answers directly from the console thread, without the main thread's queue.
void Console::commandVersion(int fd, const std::string&) {
    sendFormatted(fd, "%s\n", engineVersion());
}

} // namespace ge
