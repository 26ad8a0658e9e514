// RuntimeFileServer: the one instance and the paths under "debugruntime/". Main thread.
#include "client/runtime/RuntimeFileServer.h"

#include "client/base/CommonHelpers.h"
#include "base/FileUtils.h"

// Makes the server on the first call and returns that same object afterwards; the constructor
// derives the write path once.
RuntimeFileServer* RuntimeFileServer::getInstance() {
    static RuntimeFileServer* server = new RuntimeFileServer();
    return server;
}

RuntimeFileServer::RuntimeFileServer() {
    ge::FileUtils* files = ge::FileUtils::getInstance();
    writePath = writePathFor(files ? files->getWritablePath() : std::string());
    (void)listenFd;
}

std::string RuntimeFileServer::writePathFor(const std::string& writablePath) {
    // The folder name is appended without a separator, so the writable path must bring its own:
    // "C:\data\" becomes "C:/data/debugruntime/".
    std::string path = ReplaceAll(writablePath + "debugruntime/", "\\", "/");
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}
