// RuntimeFileServer: the development runtime's file server. It owns the folder "debugruntime/"
// under the writable path, where a launch configuration may shadow the packaged one; it never
// listens. One instance per process, made on first use and never destroyed. Main thread.
#pragma once

#include <string>

class RuntimeFileServer {
public:
    static RuntimeFileServer* getInstance();

    // The writable path + "debugruntime/", with slashes only and one at the end.
    const std::string& getWritePath() const { return writePath; }
    // The write path made from a writable path.
    static std::string writePathFor(const std::string& writablePath);

private:
    RuntimeFileServer();
    RuntimeFileServer(const RuntimeFileServer&) = delete;
    RuntimeFileServer& operator=(const RuntimeFileServer&) = delete;

    int listenFd = -1;  // never opened here
    std::string writePath;
};
