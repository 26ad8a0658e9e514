// Test shim for GL calls: GLCallLog.cpp defines the GL entry points that the engine's state,
// shader and draw code call, inside the test executable, so they are bound in place of the GL
// library's. Each one records its call while recording is on and then calls the real one. The
// OES entry points are wrapped where the driver hands them out. Main (GL) thread only.
#pragma once

#include <string>
#include <vector>

namespace gltest {

// One compiled shader or linked program, with its status and log as GL gave them right after
// the compile or link.
struct GLBuildRecord {
    unsigned int object = 0;
    bool ok = false;
    std::string log;
};

class GLCallLog {
public:
    // Forgets what was recorded and starts recording.
    static void start();
    static void stop();
    static bool recording();

    // Calls as "glName(arg, arg)" with their integer arguments (floats and pointers left out, but
    // glDrawElements records its index offset as a fourth number and glBufferData whether data came;
    // glLineWidth records its float width as %g).
    static const std::vector<std::string>& calls();
    // How many calls of the function were recorded.
    static int count(const std::string& function);
    // The recorded calls of one function, in order.
    static std::vector<std::string> callsOf(const std::string& function);
    // Uniform locations asked for by name, as "program:name" (not among the calls).
    static const std::vector<std::string>& uniformLookups();
    // The pointer argument of each recorded call of the function, in order (glVertexAttribPointer's
    // data, glDrawElements' indices): client memory, or a buffer offset while a buffer is bound.
    static std::vector<const void*> pointersOf(const std::string& function);
    // Draw calls (glDrawArrays and glDrawElements).
    static int drawCount();

    // Makes the driver's GL_EXTENSIONS string show the added names (space-separated) and lose the
    // hidden ones, until cleared, so capability checks can be tried both ways on one driver.
    static void overrideExtensions(const std::string& added, const std::vector<std::string>& hidden = {});
    static void clearExtensionOverride();
    // Makes the driver report this GL_MAX_TEXTURE_SIZE; 0 reports the driver's own again.
    static void overrideMaxTextureSize(int size);

    // Every shader compiled and program linked while recording.
    static const std::vector<GLBuildRecord>& compiledShaders();
    static const std::vector<GLBuildRecord>& linkedPrograms();
};

// Records for the lifetime of the object.
class ScopedGLCallLog {
public:
    ScopedGLCallLog() { GLCallLog::start(); }
    ~ScopedGLCallLog() { GLCallLog::stop(); }
    ScopedGLCallLog(const ScopedGLCallLog&) = delete;
    ScopedGLCallLog& operator=(const ScopedGLCallLog&) = delete;
};

} // namespace gltest
