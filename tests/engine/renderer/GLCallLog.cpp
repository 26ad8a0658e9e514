// The GL call shim: entry points defined here win over the GL library's for the whole test
// executable (the engine is linked in statically); each forwards to the next definition, the
// library's, found with dlsym(RTLD_NEXT). Recording costs nothing while it is off.
#include "engine/renderer/GLCallLog.h"

#include <GLES2/gl2.h>
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <utility>

namespace gltest {

namespace {
// Lets a test read back which GL calls the engine made, and alter two answers the driver gives.
// Each wrapper looks up the next definition on its first call, appends its name and arguments as
// text to a shared list while recording is on, and forwards. Compiling and linking also store
// status and log after the real call has run. The extension string and maximum texture size can be
// overridden whether or not recording is on. OES functions are reached through pointers, so
// eglGetProcAddress hands out shims in their place. Appends hold one mutex, but the accessors
// return references without it, so lists must be read on the thread that makes the calls.
std::mutex& logMutex() {
    static std::mutex mutex;
    return mutex;
}
// A plain flag, tested before the mutex is taken, so start() and stop() belong on the thread that
// makes the GL calls.
bool g_recording = false;
// Built on first use, so it does not depend on the initialisation order of other files. It is
// cleared but never replaced, so a reference from calls() stays valid and shows later calls too.
std::vector<std::string>& callList() {
    static std::vector<std::string> list;
    return list;
}
// One entry per compile, in compile order; a shader compiled twice while recording appears twice.
std::vector<GLBuildRecord>& shaderList() {
    static std::vector<GLBuildRecord> list;
    return list;
}
// One entry per link, in link order, failed links included with ok set to false.
std::vector<GLBuildRecord>& programList() {
    static std::vector<GLBuildRecord> list;
    return list;
}

// Arguments are widened to long long so that GLuint, GLenum, GLsizei and GLint values fit one
// list. Binding texture 7 to GL_TEXTURE_2D (3553) gives "glBindTexture(3553, 7)". callsOf() relies
// on the name being followed directly by "(".
void record(const char* function, std::initializer_list<long long> args) {
    if (!g_recording) return;
    std::string text = function;
    text += '(';
    bool first = true;
    for (long long arg : args) {
        if (!first) text += ", ";
        text += std::to_string(arg);
        first = false;
    }
    text += ')';
    // The text is finished before the lock is taken, so the lock covers only the append.
    std::lock_guard<std::mutex> lock(logMutex());
    callList().push_back(std::move(text));
}

// Pointer arguments, kept apart so that the call texts stay as they were.
std::vector<std::pair<std::string, const void*>>& pointerList() {
    static std::vector<std::pair<std::string, const void*>> list;
    return list;
}

// Keeps the address alone, not what it points to. The memory may be gone when a test reads the
// list, so compare these pointers but don't follow them.
void recordPointer(const char* function, const void* pointer) {
    if (!g_recording) return;
    std::lock_guard<std::mutex> lock(logMutex());
    pointerList().emplace_back(function, pointer);
}

// %g keeps six significant digits and drops trailing zeros: 2.5f becomes "glLineWidth(2.5)" and
// 1.0f becomes "glLineWidth(1)".
void recordFloat(const char* function, float value) {
    if (!g_recording) return;
    char text[64];
    std::snprintf(text, sizeof text, "%s(%g)", function, static_cast<double>(value));
    std::lock_guard<std::mutex> lock(logMutex());
    callList().push_back(text);
}

// Uniform look-ups by name, kept apart from the calls so that call counts stay as they were.
std::vector<std::string>& lookupList() {
    static std::vector<std::string> list;
    return list;
}

// Looking up "u_color" in program 5 stores "5:u_color"; a null name is stored as "5:".
void recordLookup(unsigned program, const char* name) {
    if (!g_recording) return;
    std::lock_guard<std::mutex> lock(logMutex());
    lookupList().push_back(std::to_string(program) + ":" + (name ? name : ""));
}

// RTLD_NEXT searches only the objects after the one this code is in. A default search would find
// the wrapper in the executable again, and it would call itself without end. The result is null
// when no later object defines the name.
void* realSymbol(const char* name) { return dlsym(RTLD_NEXT, name); }

// The overrides are separate from recording: start() and stop() leave them alone, so a test that
// sets one must also clear it.
bool g_extensionsOverridden = false;
std::string g_extensionsAdded;
std::vector<std::string> g_extensionsHidden;
// 0 means no override.
int g_maxTextureSizeOverride = 0;

// The reported length counts the terminating zero, and the buffer is one longer and zero-filled,
// so the text ends properly whatever the driver writes. A length of 0 gives an empty string
// without asking for the log.
std::string shaderLog(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0) return std::string();
    std::vector<GLchar> text(static_cast<size_t>(length) + 1, 0);
    glGetShaderInfoLog(shader, length, nullptr, text.data());
    return text.data();
}

// Works as shaderLog() does, through the program queries.
std::string programLog(GLuint program) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0) return std::string();
    std::vector<GLchar> text(static_cast<size_t>(length) + 1, 0);
    glGetProgramInfoLog(program, length, nullptr, text.data());
    return text.data();
}
} // namespace

// Empties all five lists before turning the flag on. Starting again while already recording
// therefore throws away what was recorded so far, which matters when two ScopedGLCallLog objects
// overlap.
void GLCallLog::start() {
    std::lock_guard<std::mutex> lock(logMutex());
    callList().clear();
    lookupList().clear();
    pointerList().clear();
    shaderList().clear();
    programList().clear();
    g_recording = true;
}

// The lists are kept, so results can still be read after recording ends, until the next start().
void GLCallLog::stop() { g_recording = false; }
bool GLCallLog::recording() { return g_recording; }
const std::vector<std::string>& GLCallLog::calls() { return callList(); }

// Builds the whole list of matches to get its size, so keep the result when it is needed
// repeatedly.
int GLCallLog::count(const std::string& function) { return static_cast<int>(callsOf(function).size()); }

std::vector<std::string> GLCallLog::callsOf(const std::string& function) {
    std::vector<std::string> out;
    // The bracket makes the prefix match the full name: "glUniform1f(" does not match
    // "glUniform1fv(3, 1)".
    const std::string prefix = function + "(";
    for (const std::string& call : callList()) {
        if (call.compare(0, prefix.size(), prefix) == 0) out.push_back(call);
    }
    return out;
}

// Replaces any earlier override instead of adding to it. It shows from the next glGetString call
// on; code that has already kept the extension string or a result drawn from it won't notice.
void GLCallLog::overrideExtensions(const std::string& added, const std::vector<std::string>& hidden) {
    g_extensionsAdded = added;
    g_extensionsHidden = hidden;
    g_extensionsOverridden = true;
}

void GLCallLog::clearExtensionOverride() {
    g_extensionsOverridden = false;
    g_extensionsAdded.clear();
    g_extensionsHidden.clear();
}

// Negative sizes count as 0 and so remove the override.
void GLCallLog::overrideMaxTextureSize(int size) { g_maxTextureSizeOverride = size > 0 ? size : 0; }

const std::vector<std::string>& GLCallLog::uniformLookups() { return lookupList(); }

// Only functions that go through recordPointer() have entries here; any other name gives an empty
// list.
std::vector<const void*> GLCallLog::pointersOf(const std::string& function) {
    std::vector<const void*> out;
    for (const auto& entry : pointerList()) {
        if (entry.first == function) out.push_back(entry.second);
    }
    return out;
}

int GLCallLog::drawCount() { return count("glDrawArrays") + count("glDrawElements"); }
const std::vector<GLBuildRecord>& GLCallLog::compiledShaders() { return shaderList(); }
const std::vector<GLBuildRecord>& GLCallLog::linkedPrograms() { return programList(); }

} // namespace gltest

using gltest::realSymbol;
using gltest::record;
using gltest::recordFloat;
using gltest::recordLookup;
using gltest::recordPointer;

// The static makes the look-up run once per wrapper, on its first call. decltype takes the pointer
// type from the GL header's declaration, so the cast follows the signature, and #name supplies the
// string to search for.
#define GLTEST_REAL(name) static const auto real = reinterpret_cast<decltype(&name)>(realSymbol(#name))

void GL_APIENTRY glUseProgram(GLuint program) {
    GLTEST_REAL(glUseProgram);
    record("glUseProgram", {program});
    real(program);
}

void GL_APIENTRY glDeleteProgram(GLuint program) {
    GLTEST_REAL(glDeleteProgram);
    record("glDeleteProgram", {program});
    real(program);
}

// The status and log exist only after the real compile, so this wrapper does its second part after
// forwarding.
void GL_APIENTRY glCompileShader(GLuint shader) {
    GLTEST_REAL(glCompileShader);
    record("glCompileShader", {shader});
    real(shader);
    // With recording off the wrapper adds no queries to the driver.
    if (!gltest::GLCallLog::recording()) return;
    GLint status = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    std::lock_guard<std::mutex> lock(gltest::logMutex());
    // shaderLog() runs while the mutex is held. That works because the two GL functions it calls
    // have no wrapper here; a recording wrapper for either would lock the same non-recursive mutex
    // again and hang.
    gltest::shaderList().push_back({shader, status == GL_TRUE, gltest::shaderLog(shader)});
}

// Follows the same steps as glCompileShader, with the program queries.
void GL_APIENTRY glLinkProgram(GLuint program) {
    GLTEST_REAL(glLinkProgram);
    record("glLinkProgram", {program});
    real(program);
    if (!gltest::GLCallLog::recording()) return;
    GLint status = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    std::lock_guard<std::mutex> lock(gltest::logMutex());
    // programLog() is also called under the lock, so glGetProgramiv and glGetProgramInfoLog must
    // not get recording wrappers either.
    gltest::programList().push_back({program, status == GL_TRUE, gltest::programLog(program)});
}

void GL_APIENTRY glActiveTexture(GLenum texture) {
    GLTEST_REAL(glActiveTexture);
    record("glActiveTexture", {texture});
    real(texture);
}

void GL_APIENTRY glBindTexture(GLenum target, GLuint texture) {
    GLTEST_REAL(glBindTexture);
    record("glBindTexture", {target, texture});
    real(target, texture);
}

void GL_APIENTRY glDeleteTextures(GLsizei n, const GLuint* textures) {
    GLTEST_REAL(glDeleteTextures);
    // Only the first name is logged: deleting textures 7 and 8 gives "glDeleteTextures(2, 7)".
    // With a count of 0 or a null array the second number is 0 and the array is not read.
    record("glDeleteTextures", {n, n > 0 && textures ? textures[0] : 0});
    real(n, textures);
}

void GL_APIENTRY glEnable(GLenum cap) {
    GLTEST_REAL(glEnable);
    record("glEnable", {cap});
    real(cap);
}

void GL_APIENTRY glDisable(GLenum cap) {
    GLTEST_REAL(glDisable);
    record("glDisable", {cap});
    real(cap);
}

void GL_APIENTRY glClear(GLbitfield mask) {
    GLTEST_REAL(glClear);
    record("glClear", {mask});
    real(mask);
}

void GL_APIENTRY glBlendFunc(GLenum sfactor, GLenum dfactor) {
    GLTEST_REAL(glBlendFunc);
    record("glBlendFunc", {sfactor, dfactor});
    real(sfactor, dfactor);
}

void GL_APIENTRY glEnableVertexAttribArray(GLuint index) {
    GLTEST_REAL(glEnableVertexAttribArray);
    record("glEnableVertexAttribArray", {index});
    real(index);
}

void GL_APIENTRY glDisableVertexAttribArray(GLuint index) {
    GLTEST_REAL(glDisableVertexAttribArray);
    record("glDisableVertexAttribArray", {index});
    real(index);
}

// Only GL_EXTENSIONS under an active override is rewritten; other names return the driver's own
// pointer. The joined text is split at spaces and the kept words are put together again. With
// "GL_A GL_B" from the driver, "GL_C" added and "GL_B" hidden, the result is "GL_A GL_C ".
const GLubyte* GL_APIENTRY glGetString(GLenum name) {
    GLTEST_REAL(glGetString);
    const GLubyte* value = real(name);
    if (name != GL_EXTENSIONS || !gltest::g_extensionsOverridden) return value;
    // Static because the caller gets a pointer into it. The next overridden query rewrites the
    // text, so an earlier pointer must not be used after that.
    static std::string shown;
    shown.clear();
    // A null answer from the driver counts as an empty list, so the added names still appear.
    std::string all = value ? reinterpret_cast<const char*>(value) : "";
    all += " " + gltest::g_extensionsAdded;
    size_t at = 0;
    while (at < all.size()) {
        const size_t end = all.find(' ', at) == std::string::npos ? all.size() : all.find(' ', at);
        const std::string word = all.substr(at, end - at);
        bool hidden = false;
        // Whole words are compared, so hiding a name leaves longer names that begin with it. Added
        // names pass through here too, and hiding wins over adding.
        for (const std::string& h : gltest::g_extensionsHidden) hidden = hidden || word == h;
        if (!word.empty() && !hidden) shown += word + " ";
        // Steps over the space. After the last word this passes the end of the string and ends the
        // loop.
        at = end + 1;
    }
    return reinterpret_cast<const GLubyte*>(shown.c_str());
}

void GL_APIENTRY glGetIntegerv(GLenum name, GLint* data) {
    GLTEST_REAL(glGetIntegerv);
    real(name, data);
    // The driver has already written its value, which is then replaced for this one name. Queries
    // are not recorded.
    if (name == GL_MAX_TEXTURE_SIZE && data && gltest::g_maxTextureSizeOverride > 0) {
        *data = gltest::g_maxTextureSizeOverride;
    }
}

void GL_APIENTRY glCullFace(GLenum mode) {
    GLTEST_REAL(glCullFace);
    record("glCullFace", {mode});
    real(mode);
}

GLint GL_APIENTRY glGetUniformLocation(GLuint program, const GLchar* name) {
    GLTEST_REAL(glGetUniformLocation);
    recordLookup(program, name);
    return real(program, name);
}

void GL_APIENTRY glVertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                                       const void* pointer) {
    GLTEST_REAL(glVertexAttribPointer);
    record("glVertexAttribPointer", {index, size, type, normalized, stride});
    // Both lists grow by one per call, so entry i of pointersOf() belongs to entry i of callsOf()
    // for this function.
    recordPointer("glVertexAttribPointer", pointer);
    real(index, size, type, normalized, stride, pointer);
}

void GL_APIENTRY glUniform1i(GLint location, GLint v0) {
    GLTEST_REAL(glUniform1i);
    record("glUniform1i", {location, v0});
    real(location, v0);
}

void GL_APIENTRY glUniform1f(GLint location, GLfloat v0) {
    GLTEST_REAL(glUniform1f);
    // Only the location is logged, so a test can see that a uniform was set but not to what value.
    // The other float setters do the same.
    record("glUniform1f", {location});
    real(location, v0);
}

void GL_APIENTRY glUniform2f(GLint location, GLfloat v0, GLfloat v1) {
    GLTEST_REAL(glUniform2f);
    record("glUniform2f", {location});
    real(location, v0, v1);
}

void GL_APIENTRY glUniform3f(GLint location, GLfloat v0, GLfloat v1, GLfloat v2) {
    GLTEST_REAL(glUniform3f);
    record("glUniform3f", {location});
    real(location, v0, v1, v2);
}

void GL_APIENTRY glUniform4f(GLint location, GLfloat v0, GLfloat v1, GLfloat v2, GLfloat v3) {
    GLTEST_REAL(glUniform4f);
    record("glUniform4f", {location});
    real(location, v0, v1, v2, v3);
}

void GL_APIENTRY glUniform2iv(GLint location, GLsizei count, const GLint* value) {
    GLTEST_REAL(glUniform2iv);
    // The count is in vectors, not single integers: two ivec2 values are logged as 2.
    record("glUniform2iv", {location, count});
    real(location, count, value);
}

void GL_APIENTRY glUniform3iv(GLint location, GLsizei count, const GLint* value) {
    GLTEST_REAL(glUniform3iv);
    record("glUniform3iv", {location, count});
    real(location, count, value);
}

void GL_APIENTRY glUniform4iv(GLint location, GLsizei count, const GLint* value) {
    GLTEST_REAL(glUniform4iv);
    record("glUniform4iv", {location, count});
    real(location, count, value);
}

void GL_APIENTRY glUniform1fv(GLint location, GLsizei count, const GLfloat* value) {
    GLTEST_REAL(glUniform1fv);
    record("glUniform1fv", {location, count});
    real(location, count, value);
}

void GL_APIENTRY glUniform3fv(GLint location, GLsizei count, const GLfloat* value) {
    GLTEST_REAL(glUniform3fv);
    record("glUniform3fv", {location, count});
    real(location, count, value);
}

void GL_APIENTRY glUniform4fv(GLint location, GLsizei count, const GLfloat* value) {
    GLTEST_REAL(glUniform4fv);
    record("glUniform4fv", {location, count});
    real(location, count, value);
}

void GL_APIENTRY glUniformMatrix2fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat* value) {
    GLTEST_REAL(glUniformMatrix2fv);
    // The transpose flag is passed on but not logged, as in the other matrix setters.
    record("glUniformMatrix2fv", {location, count});
    real(location, count, transpose, value);
}

void GL_APIENTRY glUniformMatrix3fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat* value) {
    GLTEST_REAL(glUniformMatrix3fv);
    record("glUniformMatrix3fv", {location, count});
    real(location, count, transpose, value);
}

void GL_APIENTRY glUniformMatrix4fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat* value) {
    GLTEST_REAL(glUniformMatrix4fv);
    record("glUniformMatrix4fv", {location, count});
    real(location, count, transpose, value);
}

void GL_APIENTRY glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    GLTEST_REAL(glDrawArrays);
    record("glDrawArrays", {mode, first, count});
    real(mode, first, count);
}

void GL_APIENTRY glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    GLTEST_REAL(glDrawElements);
    // With an element buffer bound, indices is a byte offset, so a draw starting 12 bytes in ends
    // with ", 12)". With client memory the number is an address and changes between runs.
    record("glDrawElements", {mode, count, type, static_cast<long long>(reinterpret_cast<intptr_t>(indices))});
    recordPointer("glDrawElements", indices);
    real(mode, count, type, indices);
}

void GL_APIENTRY glLineWidth(GLfloat width) {
    GLTEST_REAL(glLineWidth);
    recordFloat("glLineWidth", width);
    real(width);
}

void GL_APIENTRY glPixelStorei(GLenum pname, GLint param) {
    GLTEST_REAL(glPixelStorei);
    record("glPixelStorei", {pname, param});
    real(pname, param);
}

void GL_APIENTRY glTexImage2D(GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height,
                              GLint border, GLenum format, GLenum type, const void* pixels) {
    GLTEST_REAL(glTexImage2D);
    // The pixel pointer is not logged, so allocating storage with null and uploading an image look
    // the same in the log.
    record("glTexImage2D", {target, level, internalformat, width, height, border, format, type});
    real(target, level, internalformat, width, height, border, format, type, pixels);
}

void GL_APIENTRY glCompressedTexImage2D(GLenum target, GLint level, GLenum internalformat, GLsizei width,
                                        GLsizei height, GLint border, GLsizei imageSize, const void* data) {
    GLTEST_REAL(glCompressedTexImage2D);
    record("glCompressedTexImage2D", {target, level, internalformat, width, height, border, imageSize});
    real(target, level, internalformat, width, height, border, imageSize, data);
}

void GL_APIENTRY glTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width,
                                 GLsizei height, GLenum format, GLenum type, const void* pixels) {
    GLTEST_REAL(glTexSubImage2D);
    record("glTexSubImage2D", {target, level, xoffset, yoffset, width, height, format, type});
    real(target, level, xoffset, yoffset, width, height, format, type, pixels);
}

void GL_APIENTRY glTexParameteri(GLenum target, GLenum pname, GLint param) {
    GLTEST_REAL(glTexParameteri);
    record("glTexParameteri", {target, pname, param});
    real(target, pname, param);
}

void GL_APIENTRY glGenTextures(GLsizei n, GLuint* textures) {
    GLTEST_REAL(glGenTextures);
    record("glGenTextures", {n});
    real(n, textures);
}

void GL_APIENTRY glGenerateMipmap(GLenum target) {
    GLTEST_REAL(glGenerateMipmap);
    record("glGenerateMipmap", {target});
    real(target);
}

void GL_APIENTRY glGenBuffers(GLsizei n, GLuint* buffers) {
    GLTEST_REAL(glGenBuffers);
    record("glGenBuffers", {n});
    real(n, buffers);
}

void GL_APIENTRY glDeleteBuffers(GLsizei n, const GLuint* buffers) {
    GLTEST_REAL(glDeleteBuffers);
    // Logs only how many buffers go, not the first name as glDeleteTextures does.
    record("glDeleteBuffers", {n});
    real(n, buffers);
}

void GL_APIENTRY glBindBuffer(GLenum target, GLuint buffer) {
    GLTEST_REAL(glBindBuffer);
    record("glBindBuffer", {target, buffer});
    real(target, buffer);
}

void GL_APIENTRY glBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
    GLTEST_REAL(glBufferData);
    // The third number tells an upload from a bare allocation: 64 bytes of null data for
    // GL_ARRAY_BUFFER with GL_STATIC_DRAW gives "glBufferData(34962, 64, 0, 35044)".
    record("glBufferData", {target, static_cast<long long>(size), data ? 1 : 0, usage});
    real(target, size, data, usage);
}

void GL_APIENTRY glBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data) {
    GLTEST_REAL(glBufferSubData);
    record("glBufferSubData", {target, static_cast<long long>(offset), static_cast<long long>(size)});
    real(target, offset, size, data);
}

// [SECTION] OES entry points, which the driver hands out by name

namespace {
using GLTestProc = void (*)(void);
using GLTestBindVertexArray = void (*)(GLuint);
using GLTestGenVertexArrays = void (*)(GLsizei, GLuint*);
using GLTestDeleteVertexArrays = void (*)(GLsizei, const GLuint*);

// These pointers are filled by eglGetProcAddress before it returns the matching shim, so a shim
// obtained that way has a target to forward to. There is one set for the process, and a later
// look-up overwrites it.
GLTestBindVertexArray g_realBindVertexArray = nullptr;
GLTestGenVertexArrays g_realGenVertexArrays = nullptr;
GLTestDeleteVertexArrays g_realDeleteVertexArrays = nullptr;
using GLTestMapBuffer = void* (*)(GLenum, GLenum);
GLTestMapBuffer g_realMapBuffer = nullptr;

void* shimMapBufferOES(GLenum target, GLenum access) {
    record("glMapBufferOES", {target, access});
    return g_realMapBuffer(target, access);
}

void shimBindVertexArrayOES(GLuint array) {
    record("glBindVertexArrayOES", {array});
    g_realBindVertexArray(array);
}

void shimGenVertexArraysOES(GLsizei n, GLuint* arrays) {
    record("glGenVertexArraysOES", {n});
    g_realGenVertexArrays(n, arrays);
}

void shimDeleteVertexArraysOES(GLsizei n, const GLuint* arrays) {
    // Follows the rule of glDeleteTextures: the count and first name, or 0 when there is none.
    record("glDeleteVertexArraysOES", {n, n > 0 && arrays ? arrays[0] : 0});
    g_realDeleteVertexArrays(n, arrays);
}
} // namespace

// Declared here by hand: the EGL headers belong to the host layer alone.
extern "C" __attribute__((visibility("default"))) GLTestProc eglGetProcAddress(const char* name);

// Asks the real look-up first, and swaps in a shim only for the four names compared below, after
// storing the driver's pointer for it.
extern "C" GLTestProc eglGetProcAddress(const char* name) {
    static const auto real = reinterpret_cast<GLTestProc (*)(const char*)>(realSymbol("eglGetProcAddress"));
    GLTestProc proc = real ? real(name) : nullptr;
    // A function the driver lacks stays null, so callers that test for null still see it as
    // missing and no shim is left without a target.
    if (!proc || !name) return proc;
    if (std::strcmp(name, "glBindVertexArrayOES") == 0) {
        g_realBindVertexArray = reinterpret_cast<GLTestBindVertexArray>(proc);
        return reinterpret_cast<GLTestProc>(&shimBindVertexArrayOES);
    }
    if (std::strcmp(name, "glGenVertexArraysOES") == 0) {
        g_realGenVertexArrays = reinterpret_cast<GLTestGenVertexArrays>(proc);
        return reinterpret_cast<GLTestProc>(&shimGenVertexArraysOES);
    }
    if (std::strcmp(name, "glMapBufferOES") == 0) {
        g_realMapBuffer = reinterpret_cast<GLTestMapBuffer>(proc);
        return reinterpret_cast<GLTestProc>(&shimMapBufferOES);
    }
    if (std::strcmp(name, "glDeleteVertexArraysOES") == 0) {
        g_realDeleteVertexArrays = reinterpret_cast<GLTestDeleteVertexArrays>(proc);
        return reinterpret_cast<GLTestProc>(&shimDeleteVertexArraysOES);
    }
    // Other functions go out unwrapped, so calls made through them do not appear in the log.
    return proc;
}
