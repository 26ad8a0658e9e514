// ge::Console: the server, the line protocol, help, exit, debugmsg and upload. The loop, the
// line reader and every callback run on the console thread; replies made on the main thread
// reach it through the outbox.
// Sections: Socket helpers; Life cycle; The console thread; Built-in commands.
#include "base/Console.h"

#include <arpa/inet.h>
#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <sstream>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include "base/Base64.h"
#include "base/FileUtils.h"
#include "base/Log.h"

namespace ge {

namespace {

// Serves typed commands to TCP clients from one thread of its own. listenOnTCP opens the socket
// and hands it to listenOnFileDescriptor, which starts the loop. Each pass accepts at most one
// client, lets parseCommand read one command from each readable client and look it up in the
// command table, then sends queued log lines and replies. Work done on other threads answers
// through a Reply, which puts text in the shared outbox instead of writing to the socket. The loop
// closes the client sockets and the listening one itself once stop has raised its flag.
const char kConsolePrompt[] = "> ";
// The fixed replies go out with their terminating zero, as clients of the console expect.
const char kConsoleUnknownCommand[] = "Unknown command. Type 'help' for options\n";
const char kConsoleUnknownError[] = "Unknown error!\n";
const char kConsoleUploadBadArgs[] = "upload: invalid args! Type 'help' for options\n";
const char kConsoleUploadBadName[] = "upload: invalid file name!\n";
const char kConsoleUploadNoFile[] = "can't create file!\n";
const char kConsoleBadNameChars[] = ":/\\?%*<>\"|\r\n\t";
// Files of the engine and the client that an upload must not replace.
const char* const kConsoleProtectedFiles[] = {"cookieFile.txt", "cfg.json"};
// A client that stops reading must not hold the console thread for ever.
const int kConsoleSendTimeoutSeconds = 5;

// N is the array size, so it counts the terminating zero: "Unknown error!\n" has 15 characters and
// goes out as 16 bytes. This works for arrays only; a plain pointer has no size to deduce.
template <size_t N>
void consoleSendWithZero(int fd, const char (&text)[N]) {
    sendToSocket(fd, text, N);
}

// Sends the two visible characters without the terminating zero, unlike the fixed replies.
void consoleSendPrompt(int fd) {
    sendToSocket(fd, kConsolePrompt, 2);
}

} // namespace

// Held through a shared pointer by the console and by each Reply, so a Reply that outlives the
// console still has a valid queue to write to. The serial next to the socket number lets
// sendReplies tell the intended client from a later one on the same number.
struct Console::Outbox {
    struct Entry {
        int fd;
        uint64_t client;
        std::string text;
    };
    std::mutex mutex;
    std::vector<Entry> entries;
};

// [SECTION] Socket helpers

void sendToSocket(int fd, const void* data, size_t length) {
    const char* bytes = static_cast<const char*>(data);
    while (length > 0) {
        // A peer that went away must not raise SIGPIPE and end the process.
        ssize_t n = ::send(fd, bytes, length, MSG_NOSIGNAL);
        // An interrupted call sent nothing, so the same bytes are tried again.
        if (n < 0 && errno == EINTR) continue;
        // Other errors, the send timeout among them, abandon the rest of the text. The caller is
        // not told; a client that has gone is noticed later by the loop.
        if (n <= 0) return;
        bytes += n;
        length -= static_cast<size_t>(n);
    }
}

namespace {

// printf into at most 16,385 characters.
std::string consoleFormat(const char* format, va_list args) {
    char buffer[16386];
    // vsnprintf answers the length the whole text would have had, not what it stored. The result
    // is therefore capped below: a text of 20,000 characters gives n = 20000 but a string of
    // 16,385.
    int n = vsnprintf(buffer, sizeof buffer, format, args);
    if (n <= 0) return std::string();
    return std::string(buffer, std::min(static_cast<size_t>(n), sizeof buffer - 1));
}

} // namespace

void sendFormatted(int fd, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = consoleFormat(format, args);
    va_end(args);
    sendToSocket(fd, text.data(), text.size());
}

long readFromSocket(int fd, char* buffer, size_t max) {
    size_t count = 0;
    // The bound is on attempts, not on bytes stored, so an interrupted call uses one up and the
    // answer can be shorter than max without a newline.
    for (size_t attempt = 0; attempt < max; ++attempt) {
        char c = 0;
        ssize_t n = ::recv(fd, &c, 1, 0);
        if (n == 1) {
            buffer[count++] = c;
            if (c == '\n') break;
        } else if (n == 0) {
            // Bytes already read are given up here: "exit" without a newline, followed by a close,
            // answers 0 and not 4.
            return 0;
        } else if (errno != EINTR) {
            return -1;
        }
    }
    return static_cast<long>(count);
}

// "a  b " gives "a", "" and "b". An empty text gives no words at all, which is how parseCommand
// recognises an empty line.
std::vector<std::string> splitBySpace(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream stream(text);
    std::string word;
    while (std::getline(stream, word, ' ')) words.push_back(word);
    return words;
}

std::string trimWhitespace(const std::string& text) {
    const char* blanks = " \t\r\n\v\f";
    size_t first = text.find_first_not_of(blanks);
    // A text of blanks only has no first character to keep; without this return, substr would be
    // given npos as its start and throw.
    if (first == std::string::npos) return std::string();
    size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

bool isFloatText(const std::string& text) {
    std::istringstream stream(text);
    float value = 0;
    stream >> std::noskipws >> value;
    // Reaching the end of the text is what proves that nothing follows the number: "1.5" passes,
    // "1.5x" stops before the x and fails. An empty text and " 1.5" already fail in the
    // extraction.
    return !stream.fail() && stream.eof();
}

// [SECTION] Life cycle

Console::Console() : outbox(std::make_shared<Outbox>()) {
    // Read once, before the console thread exists, so that uploads need not call FileUtils from
    // that thread. Without a FileUtils the path stays empty.
    if (FileUtils* files = FileUtils::getInstance()) writablePath = files->getWritablePath();
    registerBuiltInCommands();
}

// The thread runs on this object's members, so it must be gone before they are destroyed;
// destroying a std::thread that is still joinable would also end the program.
Console::~Console() {
    stop();
}

// The callbacks hold a plain pointer to this console, so a copy of one must not be used after the
// console is destroyed.
void Console::registerBuiltInCommands() {
    using namespace std::placeholders;
    const Command builtIns[] = {
        {"config", "Print the Configuration object", std::bind(&Console::commandConfig, this, _1, _2)},
        {"debugmsg", "Whether or not to forward the debug messages on the console. Args: [on | off]",
         std::bind(&Console::commandDebugMsg, this, _1, _2)},
        {"director", "director commands, type -h or [director help] to list supported directives",
         std::bind(&Console::commandDirector, this, _1, _2)},
        {"exit", "Close connection to the console", std::bind(&Console::commandExit, this, _1, _2)},
        {"fileutils", "Flush or print the FileUtils info. Args: [flush | ] ",
         std::bind(&Console::commandFileUtils, this, _1, _2)},
        {"fps", "Turn on / off the FPS. Args: [on | off] ", std::bind(&Console::commandFps, this, _1, _2)},
        {"help", "Print this message", std::bind(&Console::commandHelp, this, _1, _2)},
        {"projection", "Change or print the current projection. Args: [2d | 3d]",
         std::bind(&Console::commandProjection, this, _1, _2)},
        {"resolution", "Change or print the window resolution. Args: [width height resolution_policy | ]",
         std::bind(&Console::commandResolution, this, _1, _2)},
        {"scenegraph", "Print the scene graph", std::bind(&Console::commandSceneGraph, this, _1, _2)},
        {"texture", "Flush or print the TextureCache info. Args: [flush | ] ",
         std::bind(&Console::commandTextures, this, _1, _2)},
        {"touch", "simulate touch event via console, type -h or [touch help] to list supported directives",
         std::bind(&Console::commandTouch, this, _1, _2)},
        // The upload itself is read by the line parser; this entry only lists it.
        {"upload", "upload file. Args: [filename base64_encoded_data]", nullptr},
        {"version", "print version string ", std::bind(&Console::commandVersion, this, _1, _2)},
    };
    // Needs no lock, since the constructor calls this before a console thread can exist. The map
    // keeps the names sorted, which gives help its order.
    for (const Command& command : builtIns) commands[command.name] = command;
}

bool Console::listenOnTCP(int port) {
    char portText[30];
    snprintf(portText, sizeof portText, "%d", port);

    struct addrinfo hints;
    memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    // Numeric only: no name lookup can block the caller, and a host name as listen address makes
    // getaddrinfo fail.
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    struct addrinfo* found = nullptr;
    const char* host = listenAddress.empty() ? "127.0.0.1" : listenAddress.c_str();
    int rc = getaddrinfo(host, portText, &hints, &found);
    if (rc != 0) {
        ge::logError("net_listen error for %s: %s", portText, gai_strerror(rc));
        return false;
    }

    int fd = -1;
    struct addrinfo* bound = nullptr;
    for (struct addrinfo* address = found; address; address = address->ai_next) {
        fd = ::socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC, address->ai_protocol);
        if (fd < 0) continue;
        int on = 1;
        // Lets the port be bound again soon after a stop, while old connections on it are still in
        // TIME_WAIT.
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (::bind(fd, address->ai_addr, address->ai_addrlen) == 0) {
            // Points into the list from getaddrinfo, so that list may be freed only after the
            // address has been printed.
            bound = address;
            break;
        }
        ::close(fd);
        fd = -1;
    }
    if (!bound) {
        perror("net_listen:");
        freeaddrinfo(found);
        return false;
    }
    ::listen(fd, 50);

    char addressText[16];
    auto* sin = reinterpret_cast<struct sockaddr_in*>(bound->ai_addr);
    if (inet_ntop(AF_INET, &sin->sin_addr, addressText, sizeof addressText)) {
        ge::log("Console: listening on  %s : %d", addressText, port);
    } else {
        perror("inet_ntop");
    }
    freeaddrinfo(found);

    // The socket passes to the console only on success; after a refusal it still belongs to this
    // function and is closed here.
    if (!listenOnFileDescriptor(fd)) {
        ::close(fd);
        return false;
    }
    return true;
}

bool Console::listenOnFileDescriptor(int fd) {
    if (running.load()) {
        ge::logWarning("Console already started. 'stop' it before calling 'listen' again");
        return false;
    }
    // select cannot watch a socket number outside its set.
    if (fd < 0 || fd >= FD_SETSIZE) {
        ge::logWarning("Console: socket %d cannot be served", fd);
        return false;
    }
    // Assigning to a std::thread that is still joinable would end the program, so a finished
    // thread is joined first.
    if (thread.joinable()) thread.join();
    listenFd = fd;
    // Both flags are set before the thread starts. A stop request left from an earlier run would
    // end the new loop at once, and a second listen must already find the console running.
    stopRequested.store(false);
    running.store(true);
    thread = std::thread(&Console::loop, this);
    return true;
}

// The loop looks at the flag once per pass, so an idle console ends within about 16 ms, while a
// running command is waited for. Must not be called from a command callback: the console thread
// cannot join itself.
void Console::stop() {
    if (thread.joinable()) {
        stopRequested.store(true);
        thread.join();
    }
}

void Console::addCommand(const Command& command) {
    std::lock_guard<std::mutex> lock(commandsMutex);
    // parseCommand runs a copy of the command, so replacing an entry does not disturb a call
    // already under way.
    commands[command.name] = command;
}

void Console::log(const char* text) {
    // The flag is tested before the lock, so a log call costs almost nothing while forwarding is
    // off.
    if (!text || !forwardingLog.load()) return;
    std::lock_guard<std::mutex> lock(logQueueMutex);
    // Bounded: with nobody sending, forwarding must not grow without end.
    if (logQueue.size() >= kMaxQueuedLogLines) logQueue.erase(logQueue.begin());
    logQueue.emplace_back(text);
}

// [SECTION] The console thread

void Console::loop() {
    fd_set readSet;
    while (!stopRequested.load()) {
        // Rebuilt from the client list each pass, so that a client dropped by a command is
        // never watched again.
        FD_ZERO(&readSet);
        FD_SET(listenFd, &readSet);
        maxFd = listenFd;
        for (const Client& client : clients) {
            FD_SET(client.fd, &readSet);
            if (client.fd > maxFd) maxFd = client.fd;
        }
        // 16 ms. With no socket active, this bounds how long queued log lines, replies and a stop
        // request wait, as nothing else wakes select.
        struct timeval timeout = {0, 16000};
        int ready = select(maxFd + 1, &readSet, nullptr, nullptr, &timeout);
        if (ready < 0) {
            if (errno != EINTR) logError("Abnormal error in select()\n");
            continue;
        }
        if (ready > 0 && FD_ISSET(listenFd, &readSet)) {
            addClient();
            // The listening socket is counted out. If it was the only one ready, no client has
            // input, and queued text waits for the next pass.
            if (--ready == 0) continue;
        }
        // Walks a copy of the socket numbers, because a command may drop clients and so change the
        // list. A client accepted just now is in the copy but was not in the set given to select,
        // so it is passed over until the next pass.
        std::vector<int> walking;
        for (const Client& client : clients) walking.push_back(client.fd);
        for (int fd : walking) {
            if (ready <= 0) break;
            if (!FD_ISSET(fd, &readSet)) continue;
            --ready;
            // A command run earlier in this walk may have closed this connection.
            if (!isClient(fd)) continue;
            int waiting = 0;
            if (ioctl(fd, FIONREAD, &waiting) < 0 || waiting == 0) {
                // Readable with nothing to read: the peer closed.
                dropClient(fd);
            } else if (!parseCommand(fd)) {
                dropClient(fd);
            }
        }
        sendQueuedLogLines();
        sendReplies();
    }

    {
        // Closing under the lock keeps sendToClient, on another thread, from writing to a number
        // that has just been closed.
        std::lock_guard<std::mutex> lock(clientsMutex);
        for (const Client& client : clients) ::close(client.fd);
        clients.clear();
    }
    {
        // Drops replies to clients that no longer exist. A Reply still held elsewhere can add
        // more, but the serial counter is not reset, so such an entry matches no client of a later
        // run.
        std::lock_guard<std::mutex> lock(outbox->mutex);
        outbox->entries.clear();
    }
    ::close(listenFd);
    listenFd = -1;
    // Comes last, so that a new listen is refused until the old sockets are closed.
    running.store(false);
}

void Console::sendQueuedLogLines() {
    std::lock_guard<std::mutex> lock(logQueueMutex);
    if (logQueue.empty()) return;
    for (const std::string& line : logQueue) {
        for (const Client& client : clients) sendToSocket(client.fd, line.data(), line.size());
    }
    // Cleared even with no client connected: lines are not saved up for one that comes later.
    logQueue.clear();
}

void Console::sendReplies() {
    std::vector<Outbox::Entry> entries;
    {
        std::lock_guard<std::mutex> lock(outbox->mutex);
        // Taken out by a swap, so the lock is not held while sending and a thread calling
        // Reply::send does not wait for a slow client.
        entries.swap(outbox->entries);
    }
    for (const Outbox::Entry& entry : entries) {
        for (const Client& client : clients) {
            if (client.fd == entry.fd && client.serial == entry.client)
                sendToSocket(client.fd, entry.text.data(), entry.text.size());
        }
    }
}

// Reads the client list without the lock, which is fine on the console thread because only that
// thread changes the list. For an unknown fd the serial stays 0. Real serials start at 1, so
// Reply::send discards such a reply.
Console::Reply Console::replyTo(int fd) const {
    Reply reply;
    reply.outbox = outbox;
    reply.fd = fd;
    for (const Client& client : clients) {
        if (client.fd == fd) reply.client = client.serial;
    }
    return reply;
}

void Console::Reply::send(const std::string& text) const {
    if (!outbox || client == 0 || text.empty()) return;
    std::lock_guard<std::mutex> lock(outbox->mutex);
    // Only queues; the loop sends the text in a later sendReplies.
    outbox->entries.push_back({fd, client, text});
}

// Formats on the calling thread and cuts at the same length as the socket version.
void Console::Reply::sendFormatted(const char* format, ...) const {
    va_list args;
    va_start(args, format);
    const std::string text = consoleFormat(format, args);
    va_end(args);
    send(text);
}

void Console::addClient() {
    struct sockaddr_in peer;
    socklen_t length = sizeof peer;
    int fd = ::accept4(listenFd, reinterpret_cast<struct sockaddr*>(&peer), &length, SOCK_CLOEXEC);
    if (fd < 0) return;
    if (fd >= FD_SETSIZE) {
        // Outside what select can watch: refused before it touches the set.
        ::close(fd);
        return;
    }
    struct timeval sendLimit = {kConsoleSendTimeoutSeconds, 0};
    // Applies to each send call: when it runs out, sendToSocket gives up on that text but the
    // client stays connected.
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &sendLimit, sizeof sendLimit);
    {
        std::lock_guard<std::mutex> lock(clientsMutex);
        clients.push_back({fd, nextClientSerial++});
    }
    if (fd > maxFd) maxFd = fd;
    consoleSendPrompt(fd);
}

// Takes no lock, so it belongs on the console thread only.
bool Console::isClient(int fd) const {
    for (const Client& client : clients) {
        if (client.fd == fd) return true;
    }
    return false;
}

bool Console::sendToClient(int fd, const std::string& text) {
    std::lock_guard<std::mutex> lock(clientsMutex);
    bool found = false;
    for (const Client& client : clients) found = found || client.fd == fd;
    if (found) sendToSocket(fd, text.data(), text.size());
    return found;
}

// The entry goes and the socket closes under one lock, so no other thread can find a listed client
// whose number is already free. An fd that is not listed is ignored.
void Console::dropClient(int fd) {
    std::lock_guard<std::mutex> lock(clientsMutex);
    for (auto it = clients.begin(); it != clients.end(); ++it) {
        if (it->fd == fd) {
            clients.erase(it);
            ::close(fd);
            return;
        }
    }
}

bool Console::parseCommand(int fd) {
    char line[512];
    // Six bytes are just enough to recognise "upload" while leaving its name and data in the
    // socket for commandUpload. A shorter line stops at its newline: "help\n" gives 5.
    long got = readFromSocket(fd, line, 6);
    if (got < 0) return false;
    size_t length = static_cast<size_t>(got);

    if (length == 6 && memcmp(line, "upload", 6) == 0) {
        char next = 0;
        long more = readFromSocket(fd, &next, 1);
        // Only a space may follow; "upload\n" or "uploads" gets the usage reply.
        if (more == 1 && next == ' ') {
            commandUpload(fd);
        } else {
            consoleSendWithZero(fd, kConsoleUploadBadArgs);
        }
        consoleSendPrompt(fd);
        return true;
    }

    // The line is longer than six characters, so the rest is fetched, up to 505 bytes and 511 in
    // all. "texture flush\n" arrives as "textur" and "e flush\n". The newline stays on the last
    // word and is trimmed off below.
    if (length == 6 && line[5] != '\n') {
        long rest = readFromSocket(fd, line + 6, sizeof line - 1 - 6);
        if (rest < 0) {
            consoleSendPrompt(fd);
            consoleSendWithZero(fd, kConsoleUnknownError);
            return false;
        }
        length += static_cast<size_t>(rest);
    } else if (length > 0 && line[length - 1] == '\n') {
        --length;
    }
    const std::vector<std::string> words = splitBySpace(std::string(line, length));

    // Reached by a bare newline, and by a stream that ended within the first six bytes.
    if (words.empty()) {
        consoleSendWithZero(fd, kConsoleUnknownCommand);
    } else {
        Command command;
        bool found = false;
        {
            std::lock_guard<std::mutex> lock(commandsMutex);
            auto it = commands.find(trimWhitespace(words[0]));
            // An entry without a callback, such as upload, is there for the help listing and
            // counts as unknown here.
            if (it != commands.end() && it->second.callback) {
                // Copied so that the callback runs without the lock; help takes the same mutex and
                // would otherwise deadlock.
                command = it->second;
                found = true;
            }
        }
        if (found) {
            std::string args;
            for (size_t i = 1; i < words.size(); ++i) {
                if (i > 1) args += ' ';
                // Trimming each word also removes the line end: "resolution 800 600 1\r\n" passes
                // "800 600 1".
                args += trimWhitespace(words[i]);
            }
            try {
                command.callback(fd, args);
            } catch (...) {
                // A failing command answers this client; the console goes on serving.
                if (isClient(fd)) consoleSendWithZero(fd, kConsoleUnknownError);
            }
        } else {
            consoleSendWithZero(fd, kConsoleUnknownCommand);
        }
    }
    // A command that closed the connection (exit) gets no prompt.
    if (isClient(fd)) consoleSendPrompt(fd);
    return true;
}

// [SECTION] Built-in commands

void Console::commandHelp(int fd, const std::string&) {
    consoleSendWithZero(fd, "\nAvailable commands:\n");
    // Copied first, so that a slow client does not hold up addCommand while the listing is sent.
    std::vector<std::pair<std::string, std::string>> listing;
    {
        std::lock_guard<std::mutex> lock(commandsMutex);
        for (const auto& entry : commands) listing.emplace_back(entry.first, entry.second.help);
    }
    for (const auto& entry : listing) {
        sendFormatted(fd, "\t%s", entry.first.c_str());
        // Lines up the help texts at tab stops of eight: "fps" (3 / 8 = 0) gets three tabs,
        // "projection" (10 / 8 = 1) two. The type is signed so that a very long name gives a
        // negative count and no tabs, not a huge one.
        const long tabs = 3 - static_cast<long>(entry.first.size() / 8);
        for (long i = 0; i < tabs; ++i) sendFormatted(fd, "\t");
        sendFormatted(fd, "%s\n", entry.second.c_str());
    }
}

void Console::commandExit(int fd, const std::string&) {
    // parseCommand then no longer finds the client and leaves out the prompt.
    dropClient(fd);
}

// The switch is shared by the whole console, so one client turns forwarding on or off for all of
// them. Other arguments, or none, print the state.
void Console::commandDebugMsg(int fd, const std::string& args) {
    if (args == "on") {
        forwardingLog.store(true);
    } else if (args == "off") {
        forwardingLog.store(false);
    } else {
        sendFormatted(fd, "Debug message is: %s\n", forwardingLog.load() ? "on" : "off");
    }
}

void Console::commandUpload(int fd) {
    std::string name;
    for (size_t attempt = 0; attempt < 511; ++attempt) {
        char c = 0;
        ssize_t n = ::recv(fd, &c, 1, 0);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (c == ' ') break;
        // The list holds both slashes, so a name cannot carry a folder part. strchr also matches
        // the terminating zero, so a zero byte is refused too.
        if (strchr(kConsoleBadNameChars, c)) {
            consoleSendWithZero(fd, kConsoleUploadBadName);
            return;
        }
        name += c;
    }
    for (const char* kept : kConsoleProtectedFiles) {
        if (name == kept) {
            consoleSendWithZero(fd, kConsoleUploadBadName);
            return;
        }
    }

    // Joined without a separator, so the writable path has to end in one. An existing file of that
    // name is emptied by the open.
    const std::string path = writablePath + name;
    FILE* fp = fopen(path.c_str(), "wb");
    if (!fp) {
        consoleSendWithZero(fd, kConsoleUploadNoFile);
        return;
    }
    for (;;) {
        char group[4];
        long got = readFromSocket(fd, group, 4);
        // Four characters are one base64 group and give up to three bytes: "TWFu" becomes "Man". A
        // newline ends the data: after "TWFu\n" the next read returns only the newline, a count of
        // 1. A closed or failing socket ends it as well, and what was written so far stays in the
        // file.
        if (got != 4 || memchr(group, '\n', 4)) break;
        unsigned char* decoded = nullptr;
        int decodedLength = base64Decode(reinterpret_cast<const unsigned char*>(group), 4, &decoded);
        if (decoded) {
            if (decodedLength > 0) fwrite(decoded, 1, static_cast<size_t>(decodedLength), fp);
            // Each group's buffer is handed over by base64Decode and must be freed here.
            free(decoded);
        }
    }
    fclose(fp);
}

} // namespace ge
