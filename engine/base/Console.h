// ge::Console: the debug console, a text-line command server on a TCP port with uploads into
// the writable folder and log forwarding, owned by the director. Its thread runs the select
// loop, the line reader and the command callbacks, and is the only one to touch the client
// sockets; listen, stop and addCommand are main thread.
#pragma once

#include <atomic>
#include <functional>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/Ref.h"

namespace ge {

class Console : public Ref {
public:
    struct Command {
        std::string name;
        std::string help;
        std::function<void(int fd, const std::string& args)> callback;
    };

    // Log lines kept for the clients at most; older ones are dropped first.
    static constexpr size_t kMaxQueuedLogLines = 1024;

    Console();
    ~Console() override;

    // Listens on the port at the listen address and serves it on the console thread.
    bool listenOnTCP(int port);
    // Serves an already listening socket; the console closes it when it stops.
    bool listenOnFileDescriptor(int fd);
    // Ends the console thread and closes every socket; returns once the thread is gone.
    void stop();
    bool isRunning() const { return running.load(); }

    // Adds or replaces (built-ins included) the command of that name. Any thread.
    void addCommand(const Command& command);
    // Queues the text for the clients while forwarding is on. Any thread.
    void log(const char* text);

    bool isForwardingLog() const { return forwardingLog.load(); }
    void setForwardingLog(bool on) { forwardingLog.store(on); }

    // The address listenOnTCP binds: "127.0.0.1" unless a setting names another (an IPv4
    // address, "0.0.0.0" for every local address). Main thread, before listening.
    void setListenAddress(const std::string& address) { listenAddress = address; }
    const std::string& getListenAddress() const { return listenAddress; }

    const std::string& getWritablePath() const { return writablePath; }

    struct Outbox;
    // Text for one client from any thread: the console thread sends it on its next pass, and
    // drops it when that client has gone meanwhile (its socket number may be another's by then).
    class Reply {
    public:
        void send(const std::string& text) const;
        void sendFormatted(const char* format, ...) const __attribute__((format(printf, 2, 3)));

    private:
        friend class Console;
        std::shared_ptr<Outbox> outbox;
        int fd = -1;
        uint64_t client = 0;
    };
    // Console thread: the way back to the client on fd, for work done on the main thread.
    Reply replyTo(int fd) const;
    // Sends the text at once when fd is a connected client of this console, else sends nothing
    // and answers false: a script names the socket by number and must not reach any other.
    // Any thread.
    bool sendToClient(int fd, const std::string& text);

private:
    struct Client {
        int fd;
        uint64_t serial;  // tells a client from a later one given the same socket number
    };

    void loop();
    void addClient();
    void dropClient(int fd);
    bool isClient(int fd) const;
    bool parseCommand(int fd);
    void sendQueuedLogLines();
    void sendReplies();

    // Built-ins (this file's) and engine commands (ConsoleCommands.cpp).
    void registerBuiltInCommands();
    void commandHelp(int fd, const std::string& args);
    void commandExit(int fd, const std::string& args);
    void commandDebugMsg(int fd, const std::string& args);
    void commandUpload(int fd);
    void commandConfig(int fd, const std::string& args);
    void commandFileUtils(int fd, const std::string& args);
    void commandFps(int fd, const std::string& args);
    void commandProjection(int fd, const std::string& args);
    void commandResolution(int fd, const std::string& args);
    void commandSceneGraph(int fd, const std::string& args);
    void commandTextures(int fd, const std::string& args);
    void commandDirector(int fd, const std::string& args);
    void commandTouch(int fd, const std::string& args);
    void commandVersion(int fd, const std::string& args);
    // Runs fn on the main thread and waits for it (or for a stop); false when it never ran.
    bool runOnMainThreadAndWait(const std::function<void()>& fn);

    int listenFd = -1;
    int maxFd = -1;
    std::vector<Client> clients;  // console thread; changed under clientsMutex
    mutable std::mutex clientsMutex;  // also held while sendToClient writes, so no fd is reused
    uint64_t nextClientSerial = 1;
    std::shared_ptr<Outbox> outbox;
    std::thread thread;
    std::atomic<bool> running{false};
    std::atomic<bool> stopRequested{false};
    std::string writablePath;
    std::string listenAddress = "127.0.0.1";

    mutable std::mutex commandsMutex;
    std::map<std::string, Command> commands;

    std::atomic<bool> forwardingLog{false};
    std::mutex logQueueMutex;
    std::vector<std::string> logQueue;

    int touchId = 0;
};

// [SECTION] Socket helpers of the console, usable by commands added from outside

// printf into at most 16,385 characters, sent without the terminating zero.
void sendFormatted(int fd, const char* format, ...) __attribute__((format(printf, 2, 3)));
// One reply in as many send calls as the socket needs; never raises SIGPIPE.
void sendToSocket(int fd, const void* data, size_t length);
// Reads up to max bytes one at a time, stopping after a newline (stored). Answers the count,
// 0 when the stream ended first, -1 on a receive error; interrupted calls count as reads.
long readFromSocket(int fd, char* buffer, size_t max);
// Words between single blanks: consecutive blanks give empty words, a trailing one none.
std::vector<std::string> splitBySpace(const std::string& text);
std::string trimWhitespace(const std::string& text);
// A whole float, with no white space skipped.
bool isFloatText(const std::string& text);

} // namespace ge
