// Child-process handling of the test peers: fork/exec with pipes, poll-bounded reads.
#include "support/PeerProcess.h"
#include "support/TestPaths.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace ge {
namespace test {

namespace {

// A pipe may take only part of the data, so the loop continues from the bytes already written and
// retries when a signal interrupts. Empty data succeeds without a write.
bool writeAllPeer(int fd, const std::string& data)
{
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Polls every 10 ms and reaps the child once it has exited. ECHILD also counts as gone, since
// there is no child left to wait for. The status is checked before the clock, so even a timeout of
// 0 looks once.
bool waitChildPeer(pid_t pid, int timeoutMs)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        int status = 0;
        pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid || (r < 0 && errno == ECHILD))
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace

PeerProcess::~PeerProcess()
{
    stop();
}

std::string PeerProcess::simDir()
{
    return ge::test::sourceDir() + "/tools/sim";
}

bool PeerProcess::start(const std::string& program, const std::vector<std::string>& args,
                        const std::string& scriptJson, double lifetimeSeconds)
{
    // Ends any earlier peer first, which also empties scriptFile_, so an old script is not passed
    // to the new one.
    stop();
    error_.clear();
    // A peer that dies must not take the test down with SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    if (!scriptJson.empty()) {
        char path[] = "/tmp/ge-peer-script-XXXXXX";
        int fd = ::mkstemp(path);
        if (fd < 0 || !writeAllPeer(fd, scriptJson)) {
            error_ = "cannot write the peer script";
            if (fd >= 0)
                ::close(fd);
            return false;
        }
        ::close(fd);
        scriptFile_ = path;
    }
    std::vector<std::string> argv = {GE_PYTHON, simDir() + "/" + program, "--control", "--lifetime",
                                     std::to_string(lifetimeSeconds)};
    if (!scriptFile_.empty()) {
        argv.push_back("--script");
        argv.push_back(scriptFile_);
    }
    argv.insert(argv.end(), args.begin(), args.end());

    int in[2], out[2];
    // Close-on-exec keeps these descriptors out of other peers started later; a stray copy of a
    // write end would hide end-of-file from the reader. The dup2 copies on 0 and 1 do not carry
    // the flag.
    if (::pipe2(in, O_CLOEXEC) != 0)
        return error_ = "pipe failed", false;
    if (::pipe2(out, O_CLOEXEC) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        return error_ = "pipe failed", false;
    }
    // Points into the strings of argv, which must stay unchanged until execv.
    std::vector<char*> cargv;
    for (auto& a : argv)
        cargv.push_back(const_cast<char*>(a.c_str()));
    cargv.push_back(nullptr);
    pid_t pid = ::fork();
    if (pid < 0) {
        for (int fd : {in[0], in[1], out[0], out[1]})
            ::close(fd);
        return error_ = "fork failed", false;
    }
    if (pid == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::execv(cargv[0], cargv.data());
        // Reached only when execv fails. _exit skips the exit handlers inherited from the test
        // process, and the closed pipe then makes the parent's readLine fail.
        std::fprintf(stderr, "cannot run %s: %s\n", cargv[0], std::strerror(errno));
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    // Set before the first read, so that stop() can end and reap the peer on the failure paths
    // below.
    pid_ = pid;
    toPeer_ = in[1];
    fromPeer_ = out[0];
    buffered_.clear();
    if (!readLine(firstLine_, 20000)) {
        error_ = "the peer printed no port";
        stop();
        return false;
    }
    long port = std::strtol(firstLine_.c_str(), nullptr, 10);
    // strtol gives 0 for text without leading digits, so such a line is refused here along with
    // numbers that do not fit a port.
    if (port <= 0 || port > 65535) {
        error_ = "bad port line: " + firstLine_;
        stop();
        return false;
    }
    port_ = static_cast<uint16_t>(port);
    return true;
}

// Bytes after the newline stay in buffered_ for the next call: a read of "a\nb\nc" yields "a",
// then "b", and keeps "c" until its newline arrives.
bool PeerProcess::readLine(std::string& line, int timeoutMs)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        size_t nl = buffered_.find('\n');
        if (nl != std::string::npos) {
            line = buffered_.substr(0, nl);
            buffered_.erase(0, nl + 1);
            return true;
        }
        // Recomputed on each pass, so a peer that trickles bytes cannot stretch the time limit.
        int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        end - std::chrono::steady_clock::now()).count());
        if (left <= 0 || fromPeer_ < 0)
            return false;
        pollfd p{fromPeer_, POLLIN, 0};
        int r = ::poll(&p, 1, left);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        char chunk[4096];
        ssize_t n = ::read(fromPeer_, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        buffered_.append(chunk, static_cast<size_t>(n));
    }
}

std::string PeerProcess::request(const std::string& jsonLine, int timeoutMs)
{
    // Requests and replies pair by order alone, so jsonLine must hold no newline of its own.
    if (pid_ <= 0 || !writeAllPeer(toPeer_, jsonLine + "\n"))
        return std::string();
    std::string reply;
    return readLine(reply, timeoutMs) ? reply : std::string();
}

void PeerProcess::stop()
{
    if (pid_ > 0) {
        if (toPeer_ >= 0)
            writeAllPeer(toPeer_, "{\"op\": \"quit\"}\n");
        // Escalates from the quit request to SIGTERM to SIGKILL, waiting at most about 3, 2 and 2
        // seconds.
        if (!waitChildPeer(pid_, 3000)) {
            ::kill(pid_, SIGTERM);
            if (!waitChildPeer(pid_, 2000)) {
                ::kill(pid_, SIGKILL);
                waitChildPeer(pid_, 2000);
            }
        }
        pid_ = -1;
    }
    for (int* fd : {&toPeer_, &fromPeer_}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
    // Removed only after the wait for the peer, which may read the script until then.
    if (!scriptFile_.empty()) {
        ::unlink(scriptFile_.c_str());
        scriptFile_.clear();
    }
    port_ = 0;
}

}  // namespace test
}  // namespace ge
