// ge::Configuration: build keys and the GPU facts gathered from the current GL context.
#include "base/Configuration.h"

#include <GLES2/gl2.h>

#include <new>

#include "base/Log.h"

namespace ge {

namespace {
// Keeps a dictionary of named facts, with typed fields beside it for the GPU ones. The build keys
// are there from getInstance on; the "gl." keys appear only once gatherGPUInfo has run with a
// current GL context. Extension checks search the string stored by that call, so before it they
// answer false.
Configuration* configurationInstance = nullptr;
constexpr GLenum kConfigurationMaxSamples = 0x8D57;  // GL_MAX_SAMPLES: ES 3 core, not an ES 2 enum

std::string configurationGLString(GLenum name) {
    const GLubyte* s = glGetString(name);
    // Building a std::string from a null pointer is undefined, so a missing GL string becomes an
    // empty one.
    return s ? reinterpret_cast<const char*>(s) : std::string();
}
} // namespace

const char* engineVersion() { return "ge 3.3"; }

Configuration* Configuration::getInstance() {
    if (!configurationInstance) {
        // If the allocation fails the result is null, and the next call tries again.
        configurationInstance = new (std::nothrow) Configuration();
        if (configurationInstance) configurationInstance->init();
    }
    return configurationInstance;
}

void Configuration::destroyInstance() {
    if (configurationInstance) {
        Configuration* c = configurationInstance;
        // Cleared before the release, so getInstance cannot hand out the object while it is being
        // destroyed. A later getInstance builds a new one, whose GPU facts must be gathered again.
        configurationInstance = nullptr;
        c->release();
    }
}

Configuration::Configuration() { valueDict_.max_load_factor(1.0f); }

Configuration::~Configuration() = default;

bool Configuration::init() {
    valueDict_["ge.version"] = Value(engineVersion());
    valueDict_["ge.compiled_with_profiler"] = Value(false);
    valueDict_["ge.compiled_with_gl_state_cache"] = Value(true);
    valueDict_["ge.build_type"] = Value("RELEASE");
    return true;
}

void Configuration::gatherGPUInfo() {
    // Without a current context the GL dispatch answers null for every string.
    const GLubyte* version = glGetString(GL_VERSION);
    if (!version) {
        logWarning("Configuration::gatherGPUInfo: no current GL context, GPU facts not read");
        // Returning here leaves the fields and entries from an earlier successful call as they
        // were.
        return;
    }
    valueDict_["gl.vendor"] = Value(configurationGLString(GL_VENDOR));
    valueDict_["gl.renderer"] = Value(configurationGLString(GL_RENDERER));
    valueDict_["gl.version"] = Value(reinterpret_cast<const char*>(version));

    const GLubyte* extensions = glGetString(GL_EXTENSIONS);
    // Must be set, with the string below, before the extension checks further down, which read
    // both.
    hasGLExtensions_ = extensions != nullptr;
    glExtensions_ = extensions ? reinterpret_cast<const char*>(extensions) : "";

    GLint n = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &n);
    maxTextureSize_ = n;
    valueDict_["gl.max_texture_size"] = Value(maxTextureSize_);

    // Reset before each query, so one that GL rejects records 0 and not the previous answer.
    n = 0;
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &n);
    maxTextureUnits_ = n;
    valueDict_["gl.max_texture_units"] = Value(maxTextureUnits_);

    // An ES 2 context rejects the enum with GL_INVALID_ENUM and leaves n untouched; drain the
    // error so that the next GL error check does not blame its own call.
    n = 0;
    glGetIntegerv(kConfigurationMaxSamples, &n);
    // A loop, because GL may hold several error flags and each call clears one. It also discards
    // errors left over from earlier calls.
    while (glGetError() != GL_NO_ERROR) {
    }
    maxSamplesAllowed_ = n;
    valueDict_["gl.max_samples_allowed"] = Value(maxSamplesAllowed_);

    etc1Supported_ = checkForGLExtension("GL_OES_compressed_ETC1_RGB8_texture");
    valueDict_["gl.supports_ETC1"] = Value(etc1Supported_);
    s3tcSupported_ = checkForGLExtension("GL_EXT_texture_compression_s3tc");
    valueDict_["gl.supports_S3TC"] = Value(s3tcSupported_);
    atitcSupported_ = checkForGLExtension("GL_AMD_compressed_ATC_texture");
    valueDict_["gl.supports_ATITC"] = Value(atitcSupported_);
    pvrtcSupported_ = checkForGLExtension("GL_IMG_texture_compression_pvrtc");
    valueDict_["gl.supports_PVRTC"] = Value(pvrtcSupported_);

    // Recorded as true without asking the context.
    npotSupported_ = true;
    valueDict_["gl.supports_NPOT"] = Value(npotSupported_);

    // The check looks for a substring, so this text is also found inside
    // GL_IMG_texture_format_BGRA8888.
    bgra8888Supported_ = checkForGLExtension("GL_IMG_texture_format_BGRA888");
    valueDict_["gl.supports_BGRA8888"] = Value(bgra8888Supported_);
    discardFramebufferSupported_ = checkForGLExtension("GL_EXT_discard_framebuffer");
    valueDict_["gl.supports_discard_framebuffer"] = Value(discardFramebufferSupported_);
    // Given without a vendor prefix so that any variant matches, for example
    // GL_OES_vertex_array_object.
    vertexArrayObjectSupported_ = checkForGLExtension("vertex_array_object");
    valueDict_["gl.supports_vertex_array_object"] = Value(vertexArrayObjectSupported_);
}

// Asks GL itself when no positive size is known yet, so it can be used before gatherGPUInfo. A
// positive answer is kept in the field, but the "gl.max_texture_size" entry is not updated here.
// Without a context the next call asks again.
int Configuration::getMaxTextureSize() const {
    if (maxTextureSize_ <= 0) {
        // Without a current context the GL dispatch leaves n as it is.
        GLint n = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &n);
        if (n > 0) maxTextureSize_ = n;
    }
    return maxTextureSize_;
}

void Configuration::setMaxLightsInShader(int directional, int point, int spot) {
    // Negative counts are stored as 0.
    maxDirectionalLights_ = directional > 0 ? directional : 0;
    maxPointLights_ = point > 0 ? point : 0;
    maxSpotLights_ = spot > 0 ? spot : 0;
}

// Returns a copy, so changing the result does not alter the dictionary. Asking for a "gl." key
// before the GPU facts are gathered gives defaultValue.
Value Configuration::getValue(const std::string& key, const Value& defaultValue) const {
    auto it = valueDict_.find(key);
    return it == valueDict_.end() ? defaultValue : it->second;
}

std::string Configuration::getInfo() const { return Value(valueDict_).getDescription(); }

bool Configuration::checkForGLExtension(const std::string& name) const {
    // Plain substring search: a name that is the beginning of a longer extension name matches that
    // one too.
    return hasGLExtensions_ && glExtensions_.find(name) != std::string::npos;
}

} // namespace ge
