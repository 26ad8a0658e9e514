// Starts a test peer of tools/sim as a child process, reads the port from its first line,
// talks to its JSON-line control channel and stops it. Used from the test's own thread.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace ge {
namespace test {

class PeerProcess {
public:
    PeerProcess() = default;
    ~PeerProcess();
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    // program is a file of tools/sim ("lobby_server.py"); scriptJson, when not empty, is written to
    // a temporary file and passed as --script. The peer runs with --control and --lifetime.
    bool start(const std::string& program, const std::vector<std::string>& args = {},
               const std::string& scriptJson = std::string(), double lifetimeSeconds = 120.0);
    // Sends one JSON request line and returns the reply line ("" on time-out or a dead peer).
    std::string request(const std::string& jsonLine, int timeoutMs = 20000);
    // Asks the peer to quit, then terminates it if it does not; safe to call twice.
    void stop();

    bool running() const { return pid_ > 0; }
    uint16_t port() const { return port_; }
    const std::string& firstLine() const { return firstLine_; }
    const std::string& error() const { return error_; }

    static std::string simDir();

private:
    bool readLine(std::string& line, int timeoutMs);

    pid_t pid_ = -1;
    int toPeer_ = -1;
    int fromPeer_ = -1;
    uint16_t port_ = 0;
    std::string buffered_;
    std::string firstLine_;
    std::string scriptFile_;
    std::string error_;
};

}  // namespace test
}  // namespace ge
