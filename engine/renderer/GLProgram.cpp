// ge::GLProgram: compile, link, the tables of active attributes and uniforms, the uniform value
// cache and the built-in uniforms. Main thread only, with the GL context current.
#include "renderer/GLProgram.h"

#include <GLES2/gl2.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/Director.h"
#include "base/FileUtils.h"
#include "base/Log.h"
#include "math/Mat4.h"
#include "renderer/GEShaders.h"
#include "renderer/GLStateCache.h"

namespace ge {

const char* const GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR = "ShaderPositionTextureColor";
const char* const GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP = "ShaderPositionTextureColor_noMVP";
const char* const GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST = "ShaderPositionTextureColorAlphaTest";
const char* const GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MV =
    "ShaderPositionTextureColorAlphaTest_NoMV";
const char* const GLProgram::SHADER_NAME_POSITION_COLOR = "ShaderPositionColor";
const char* const GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP = "ShaderPositionColor_noMVP";
const char* const GLProgram::SHADER_NAME_POSITION_TEXTURE = "ShaderPositionTexture";
const char* const GLProgram::SHADER_NAME_POSITION_TEXTURE_U_COLOR = "ShaderPositionTexture_uColor";
const char* const GLProgram::SHADER_NAME_POSITION_TEXTURE_A8_COLOR = "ShaderPositionTextureA8Color";
const char* const GLProgram::SHADER_NAME_POSITION_U_COLOR = "ShaderPosition_uColor";
const char* const GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR = "ShaderPositionLengthTextureColor";
const char* const GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL = "ShaderLabelDFNormal";
const char* const GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_GLOW = "ShaderLabelDFGlow";
const char* const GLProgram::SHADER_NAME_LABEL_NORMAL = "ShaderLabelNormal";
const char* const GLProgram::SHADER_NAME_LABEL_OUTLINE = "ShaderLabelOutline";
const char* const GLProgram::SHADER_3D_POSITION = "Shader3DPosition";
const char* const GLProgram::SHADER_3D_POSITION_TEXTURE = "Shader3DPositionTexture";
const char* const GLProgram::SHADER_3D_SKINPOSITION_TEXTURE = "Shader3DSkinPositionTexture";
const char* const GLProgram::SHADER_3D_POSITION_NORMAL = "Shader3DPositionNormal";
const char* const GLProgram::SHADER_3D_POSITION_NORMAL_TEXTURE = "Shader3DPositionNormalTexture";
const char* const GLProgram::SHADER_3D_SKINPOSITION_NORMAL_TEXTURE = "Shader3DSkinPositionNormalTexture";

// These spellings must agree with the declarations in SHADER_UNIFORMS, since locations are looked
// up by name. The GE_ prefix matters as well: readActiveUniforms() uses it to keep built-ins out
// of the user table.
const char* const GLProgram::UNIFORM_NAME_AMBIENT_COLOR = "GE_AmbientColor";
const char* const GLProgram::UNIFORM_NAME_P_MATRIX = "GE_PMatrix";
const char* const GLProgram::UNIFORM_NAME_MV_MATRIX = "GE_MVMatrix";
const char* const GLProgram::UNIFORM_NAME_MVP_MATRIX = "GE_MVPMatrix";
const char* const GLProgram::UNIFORM_NAME_NORMAL_MATRIX = "GE_NormalMatrix";
const char* const GLProgram::UNIFORM_NAME_TIME = "GE_Time";
const char* const GLProgram::UNIFORM_NAME_SIN_TIME = "GE_SinTime";
const char* const GLProgram::UNIFORM_NAME_COS_TIME = "GE_CosTime";
const char* const GLProgram::UNIFORM_NAME_RANDOM01 = "GE_Random01";
const char* const GLProgram::UNIFORM_NAME_SAMPLER0 = "GE_Texture0";
const char* const GLProgram::UNIFORM_NAME_SAMPLER1 = "GE_Texture1";
const char* const GLProgram::UNIFORM_NAME_SAMPLER2 = "GE_Texture2";
const char* const GLProgram::UNIFORM_NAME_SAMPLER3 = "GE_Texture3";
const char* const GLProgram::UNIFORM_NAME_ALPHA_TEST_VALUE = "GE_alpha_value";

const char* const GLProgram::ATTRIBUTE_NAME_POSITION = "a_position";
const char* const GLProgram::ATTRIBUTE_NAME_COLOR = "a_color";
const char* const GLProgram::ATTRIBUTE_NAME_TEX_COORD = "a_texCoord";
const char* const GLProgram::ATTRIBUTE_NAME_TEX_COORD1 = "a_texCoord1";
const char* const GLProgram::ATTRIBUTE_NAME_TEX_COORD2 = "a_texCoord2";
const char* const GLProgram::ATTRIBUTE_NAME_TEX_COORD3 = "a_texCoord3";
const char* const GLProgram::ATTRIBUTE_NAME_NORMAL = "a_normal";
const char* const GLProgram::ATTRIBUTE_NAME_BLEND_WEIGHT = "a_blendWeight";
const char* const GLProgram::ATTRIBUTE_NAME_BLEND_INDEX = "a_blendIndex";

// Put in front of each source by compileShader(), for both stages. Declaring a uniform costs
// nothing when the shader does not use it: it is then not active and its location is -1.
// GE_AmbientColor and GE_alpha_value are not declared here, so a source that reads them has to
// declare them itself. The last line is a GLSL comment, and its newlines keep it from swallowing
// the first line of the source that follows.
const char* const GLProgram::SHADER_UNIFORMS =
    "uniform mat4 GE_PMatrix;\n"
    "uniform mat4 GE_MVMatrix;\n"
    "uniform mat4 GE_MVPMatrix;\n"
    "uniform mat3 GE_NormalMatrix;\n"
    "uniform vec4 GE_Time;\n"
    "uniform vec4 GE_SinTime;\n"
    "uniform vec4 GE_CosTime;\n"
    "uniform vec4 GE_Random01;\n"
    "uniform sampler2D GE_Texture0;\n"
    "uniform sampler2D GE_Texture1;\n"
    "uniform sampler2D GE_Texture2;\n"
    "uniform sampler2D GE_Texture3;\n"
    "//GE INCLUDES END\n\n";

namespace {
// GLSL ES 2 gives fragment shaders no default float precision, so one has to be stated before the
// first float declaration, which is why these lines come ahead of SHADER_UNIFORMS. The fragment
// stage uses mediump because highp support is optional there.
const char* const kGLProgramVertexPrecision = "precision highp float;\n precision highp int;\n";
const char* const kGLProgramOtherPrecision = "precision mediump float;\n precision mediump int;\n";

// Indexed by the UNIFORM_ constants: updateUniforms() stores the location of entry i in
// builtInUniforms_[i]. The order here therefore has to follow those constants, and a new constant
// below UNIFORM_MAX needs its name at the same position.
const char* const kGLProgramBuiltInNames[GLProgram::UNIFORM_MAX] = {
    GLProgram::UNIFORM_NAME_AMBIENT_COLOR, GLProgram::UNIFORM_NAME_P_MATRIX,  GLProgram::UNIFORM_NAME_MV_MATRIX,
    GLProgram::UNIFORM_NAME_MVP_MATRIX,    GLProgram::UNIFORM_NAME_NORMAL_MATRIX,
    GLProgram::UNIFORM_NAME_TIME,          GLProgram::UNIFORM_NAME_SIN_TIME,  GLProgram::UNIFORM_NAME_COS_TIME,
    GLProgram::UNIFORM_NAME_RANDOM01,      GLProgram::UNIFORM_NAME_SAMPLER0,  GLProgram::UNIFORM_NAME_SAMPLER1,
    GLProgram::UNIFORM_NAME_SAMPLER2,      GLProgram::UNIFORM_NAME_SAMPLER3,
};

// The attributes bound to fixed locations 0-6 before every link.
const char* const kGLProgramBoundAttribs[] = {
    GLProgram::ATTRIBUTE_NAME_POSITION,  GLProgram::ATTRIBUTE_NAME_COLOR,     GLProgram::ATTRIBUTE_NAME_TEX_COORD,
    GLProgram::ATTRIBUTE_NAME_TEX_COORD1, GLProgram::ATTRIBUTE_NAME_TEX_COORD2, GLProgram::ATTRIBUTE_NAME_TEX_COORD3,
    GLProgram::ATTRIBUTE_NAME_NORMAL,
};

// rand() near RAND_MAX times 2^-31 rounds to 1.0 in float; the value must stay below 1.
float glProgramRandom01() {
    const double value = static_cast<double>(std::rand()) * (1.0 / 2147483648.0);
    const float rounded = static_cast<float>(value);
    // With rand() at 2147483647 the product is about 0.9999999995, which becomes 1.0f on
    // conversion; nextafter then yields the largest float below one, about 0.99999994.
    return rounded < 1.0f ? rounded : std::nextafter(1.0f, 0.0f);
}
} // namespace

// Runs the full set-up in its required order: compile and attach, link, then updateUniforms(),
// which needs a linked program to find locations. The result is autoreleased, so a caller that
// keeps it must retain it. When a stage does not compile the object is deleted and null returned,
// which puts its shader logs out of reach; to read them, call initWithByteArrays() on an own
// object instead.
GLProgram* GLProgram::createWithByteArrays(const char* vertexSource, const char* fragmentSource) {
    auto* program = new GLProgram();
    if (!program->initWithByteArrays(vertexSource, fragmentSource)) {
        delete program;
        return nullptr;
    }
    program->link();
    program->updateUniforms();
    program->autorelease();
    return program;
}

GLProgram* GLProgram::createWithFilenames(const std::string& vertexFile, const std::string& fragmentFile) {
    auto* program = new GLProgram();
    if (!program->initWithFilenames(vertexFile, fragmentFile)) {
        delete program;
        return nullptr;
    }
    program->link();
    program->updateUniforms();
    program->autorelease();
    return program;
}

GLProgram::GLProgram() = default;

// Each name is tested for 0, so this also works after a half-finished initWithByteArrays(), after
// link() has dropped the shaders and after reset(). The program is deleted through GLStateCache,
// the same class use() goes through to make it current.
GLProgram::~GLProgram() {
    if (vertShader_) glDeleteShader(vertShader_);
    if (fragShader_) glDeleteShader(fragShader_);
    vertShader_ = fragShader_ = 0;
    if (program_) GLStateCache::deleteProgram(program_);
    clearUniformValueCache();
}

bool GLProgram::initWithByteArrays(const char* vertexSource, const char* fragmentSource) {
    // Compares addresses, not text: the flag is set only when the caller passes the built-in
    // constant itself. A copy of the same source, or one loaded by initWithFilenames(), leaves it
    // false.
    textureTimesColour_ = fragmentSource == shaders::positionTextureColorFrag;
    program_ = glCreateProgram();
    vertShader_ = fragShader_ = 0;
    // A null source skips its stage, while a failed compile ends the set-up. The shader name is
    // already stored in the member by then, so the destructor can release it.
    if (vertexSource && !compileShader(&vertShader_, GL_VERTEX_SHADER, vertexSource)) return false;
    if (fragmentSource && !compileShader(&fragShader_, GL_FRAGMENT_SHADER, fragmentSource)) return false;
    if (vertShader_) glAttachShader(program_, vertShader_);
    if (fragShader_) glAttachShader(program_, fragShader_);
    // The values belonged to the previous GL program. Keeping them would make cacheUniformValue()
    // suppress uploads that the new program still needs.
    clearUniformValueCache();
    return true;
}

bool GLProgram::initWithFilenames(const std::string& vertexFile, const std::string& fragmentFile) {
    std::string vertexSource;
    std::string fragmentSource;
    if (FileUtils* files = FileUtils::getInstance()) {
        vertexSource = files->getStringFromFile(files->fullPathForFilename(vertexFile));
        fragmentSource = files->getStringFromFile(files->fullPathForFilename(fragmentFile));
    }
    // c_str() is never null, so both stages are compiled here even when a file gave no text or
    // there is no FileUtils; an empty file name does not mean "skip this stage".
    return initWithByteArrays(vertexSource.c_str(), fragmentSource.c_str());
}

bool GLProgram::compileShader(uint32_t* shader, uint32_t type, const char* source) {
    if (!source) return false;
    *shader = glCreateShader(type);
    // GL joins the three strings into one source in this order. The null length array passed below
    // tells it that each one is zero-terminated.
    const GLchar* sources[] = {
        type == GL_VERTEX_SHADER ? kGLProgramVertexPrecision : kGLProgramOtherPrecision,
        SHADER_UNIFORMS,
        source,
    };
    glShaderSource(*shader, 3, sources, nullptr);
    glCompileShader(*shader);
    GLint status = 0;
    glGetShaderiv(*shader, GL_COMPILE_STATUS, &status);
    return status == GL_TRUE;
}

void GLProgram::bindBuiltinAttribLocations() {
    // The array index is the location, so a_position gets 0, a_color 1 and a_normal 6. Vertex
    // set-up that uses these fixed numbers depends on the order of the table.
    for (GLuint i = 0; i < sizeof(kGLProgramBoundAttribs) / sizeof(kGLProgramBoundAttribs[0]); i++) {
        glBindAttribLocation(program_, i, kGLProgramBoundAttribs[i]);
    }
}

// Attribute bindings only take effect at the next link, so they are made first; the active
// attributes and uniforms are known only afterwards, so the tables are read last. Built-in
// locations and flags are not refreshed here: call updateUniforms() after each link.
bool GLProgram::link() {
    bindBuiltinAttribLocations();
    glLinkProgram(program_);
    readActiveAttribs();
    readActiveUniforms();
    // GL only marks an attached shader for deletion and frees it once the program lets go of it,
    // so the linked program is unaffected. With the names set to 0, the shader logs are empty from
    // here on.
    if (vertShader_) glDeleteShader(vertShader_);
    if (fragShader_) glDeleteShader(fragShader_);
    vertShader_ = fragShader_ = 0;
    linkGeneration_++;
    return true;
}

void GLProgram::readActiveAttribs() {
    // Clearing first means a relink leaves no stale entries, and also that pointers handed out
    // earlier by getVertexAttrib() end here.
    vertexAttribs_.clear();
    GLint count = 0;
    glGetProgramiv(program_, GL_ACTIVE_ATTRIBUTES, &count);
    if (count <= 0) return;
    GLint maxLength = 0;
    glGetProgramiv(program_, GL_ACTIVE_ATTRIBUTE_MAX_LENGTH, &maxLength);
    if (maxLength <= 0) return;
    // The length GL reports already includes the terminator. The extra element, together with the
    // zero written after each query, keeps the buffer terminated whatever the driver writes; the
    // zero at name[0] gives an empty name if it writes nothing.
    std::vector<GLchar> name(static_cast<size_t>(maxLength) + 1);
    for (GLint i = 0; i < count; i++) {
        VertexAttrib attrib;
        GLint size = 0;
        GLenum type = 0;
        name[0] = '\0';
        glGetActiveAttrib(program_, static_cast<GLuint>(i), maxLength, nullptr, &size, &type, name.data());
        name[static_cast<size_t>(maxLength)] = '\0';
        attrib.name = name.data();
        attrib.size = size;
        attrib.type = type;
        // The loop index i only numbers the active attributes and is not the location, so the
        // location is asked for by name.
        attrib.index = static_cast<uint32_t>(glGetAttribLocation(program_, name.data()));
        vertexAttribs_[attrib.name] = attrib;
    }
}

void GLProgram::readActiveUniforms() {
    userUniforms_.clear();
    GLint count = 0;
    glGetProgramiv(program_, GL_ACTIVE_UNIFORMS, &count);
    if (count < 1) return;
    GLint maxLength = 0;
    glGetProgramiv(program_, GL_ACTIVE_UNIFORM_MAX_LENGTH, &maxLength);
    if (maxLength <= 0) return;
    std::vector<GLchar> name(static_cast<size_t>(maxLength) + 1);
    for (GLint i = 0; i < count; i++) {
        GLint size = 0;
        GLenum type = 0;
        name[0] = '\0';
        glGetActiveUniform(program_, static_cast<GLuint>(i), maxLength, nullptr, &size, &type, name.data());
        name[static_cast<size_t>(maxLength)] = '\0';
        std::string uniformName = name.data();
        // Built-ins are handled by updateUniforms() through builtInUniforms_. Any name with this
        // prefix is skipped, GE_alpha_value included, so getUniform() does not find it.
        if (uniformName.compare(0, 3, "GE_") == 0) continue;
        // GL reports an array as "name[0]"; it is kept under the bare name.
        if (maxLength > 3) {
            const size_t bracket = uniformName.rfind('[');
            if (bracket != std::string::npos) uniformName.erase(bracket);
        }
        Uniform uniform;
        uniform.name = uniformName;
        uniform.size = size;
        uniform.type = type;
        uniform.location = glGetUniformLocation(program_, uniformName.c_str());
        // Discards an error the lookup may have raised, so that a later glGetError() elsewhere
        // does not report it.
        glGetError();
        userUniforms_[uniformName] = uniform;
    }
}

// Looks up the built-in locations and derives the flags that let setUniformsForBuiltins() skip
// work for uniforms the shader does not use. It needs a linked program and must run again after a
// relink, because locations may change.
void GLProgram::updateUniforms() {
    for (int i = 0; i < UNIFORM_MAX; i++) {
        builtInUniforms_[i] = glGetUniformLocation(program_, kGLProgramBuiltInNames[i]);
    }
    flags_.usesP = builtInUniforms_[UNIFORM_P_MATRIX] != -1;
    flags_.usesMV = builtInUniforms_[UNIFORM_MV_MATRIX] != -1;
    flags_.usesMVP = builtInUniforms_[UNIFORM_MVP_MATRIX] != -1;
    flags_.usesNormal = builtInUniforms_[UNIFORM_NORMAL_MATRIX] != -1;
    flags_.usesTime = builtInUniforms_[UNIFORM_TIME] != -1 || builtInUniforms_[UNIFORM_SIN_TIME] != -1 ||
                      builtInUniforms_[UNIFORM_COS_TIME] != -1;
    flags_.usesRandom = builtInUniforms_[UNIFORM_RANDOM01] != -1;

    // glUniform calls act on the current program, so this one has to be made current before the
    // samplers are set. It stays current on return.
    use();
    // Ties GE_Texture0 to GE_Texture3 to texture units 0 to 3, so a texture bound to unit 2 is the
    // one GE_Texture2 reads. Adding unit to UNIFORM_SAMPLER0 relies on the four sampler constants
    // being consecutive.
    for (int unit = 0; unit < 4; unit++) {
        const int32_t location = builtInUniforms_[UNIFORM_SAMPLER0 + unit];
        if (location != -1) setUniformLocationWith1i(location, unit);
    }
}

// Forgets the GL names without deleting them, so the destructor will not delete them either. That
// fits only when the names are already gone, as after a lost context; otherwise the objects leak.
// To use the program again, initialise it, link it and call updateUniforms().
void GLProgram::reset() {
    program_ = 0;
    vertShader_ = fragShader_ = 0;
    for (int32_t& location : builtInUniforms_) location = 0;
    clearUniformValueCache();
}

void GLProgram::use() { GLStateCache::useProgram(program_); }

// Looks in the table built at link time, so arrays are found under their bare name and GE_ names
// are not found. The pointer refers to the table's own entry and is good only until the next
// link() rebuilds it.
Uniform* GLProgram::getUniform(const std::string& name) {
    auto it = userUniforms_.find(name);
    return it == userUniforms_.end() ? nullptr : &it->second;
}

VertexAttrib* GLProgram::getVertexAttrib(const std::string& name) {
    auto it = vertexAttribs_.find(name);
    return it == vertexAttribs_.end() ? nullptr : &it->second;
}

// An index out of range gives -1, the same answer as for a built-in the shader does not use; the
// uniform setters ignore that value.
int32_t GLProgram::getBuiltInUniformLocation(int index) const {
    return index >= 0 && index < UNIFORM_MAX ? builtInUniforms_[index] : -1;
}

int32_t GLProgram::getUniformLocation(const std::string& name) const { return getUniformLocation(name.c_str()); }

// Asks GL on each call instead of using the table, so unlike getUniform() it also finds GE_ names.
int32_t GLProgram::getUniformLocation(const char* name) const {
    return name ? glGetUniformLocation(program_, name) : -1;
}

int32_t GLProgram::getAttribLocation(const std::string& name) const {
    return glGetAttribLocation(program_, name.c_str());
}

// Has no effect until the next link(). A built-in attribute name bound here is overridden, since
// link() binds those names to their fixed locations again first.
void GLProgram::bindAttribLocation(const std::string& name, uint32_t index) {
    glBindAttribLocation(program_, index, name.c_str());
}

std::string GLProgram::readShaderInfoLog(uint32_t shader) {
    // Name 0 is no shader: asking GL would only leave an error behind.
    if (shader == 0) return std::string();
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0) return std::string();
    std::vector<GLchar> text(static_cast<size_t>(length) + 1, 0);
    glGetShaderInfoLog(shader, length, nullptr, text.data());
    return std::string(text.data());
}

// Useful only between compiling and linking: link() sets both shader names to 0, for which the log
// is empty.
std::string GLProgram::getVertexShaderLog() const { return readShaderInfoLog(vertShader_); }
std::string GLProgram::getFragmentShaderLog() const { return readShaderInfoLog(fragShader_); }

std::string GLProgram::getProgramLog() const {
    if (program_ == 0) return std::string();
    GLint length = 0;
    glGetProgramiv(program_, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0) return std::string();
    std::vector<GLchar> text(static_cast<size_t>(length) + 1, 0);
    glGetProgramInfoLog(program_, length, nullptr, text.data());
    return std::string(text.data());
}

// [SECTION] Uniform value cache

bool GLProgram::cacheUniformValue(int32_t location, const void* data, size_t length) {
    // GL silently ignores location -1, which stands for a uniform the shader does not use.
    // Returning false spares the call and keeps such values out of the cache.
    if (location < 0) return false;
    auto it = uniformValueCache_.find(location);
    // Nothing is known yet about this location, so the first value is uploaded even if it equals
    // GL's initial zero.
    if (it == uniformValueCache_.end()) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        uniformValueCache_.emplace(location, std::vector<unsigned char>(bytes, bytes + length));
        return true;
    }
    std::vector<unsigned char>& block = it->second;
    if (block.size() < length) {
        // A longer value than before (more array elements): the block grows to hold it.
        block.assign(static_cast<const unsigned char*>(data), static_cast<const unsigned char*>(data) + length);
        return true;
    }
    // A shorter one sets only the first elements, as GL does.
    if (std::memcmp(block.data(), data, length) != 0) {
        std::memcpy(block.data(), data, length);
        return true;
    }
    return false;
}

void GLProgram::clearUniformValueCache() { uniformValueCache_.clear(); }

// The pattern shared by all the setters: record the value and call GL only if it changed. The
// cache belongs to this object but glUniform writes to the current program, so use() must come
// first; otherwise the value lands elsewhere while the cache believes it is set. A direct
// glUniform call on this program would likewise leave the cache out of date.
void GLProgram::setUniformLocationWith1i(int32_t location, int32_t i1) {
    if (cacheUniformValue(location, &i1, sizeof(i1))) glUniform1i(location, i1);
}

// In the array setters count is the number of vectors, not of components: a count of 3 here reads
// 6 ints, or 24 bytes.
void GLProgram::setUniformLocationWith2iv(int32_t location, const int32_t* ints, unsigned int count) {
    if (cacheUniformValue(location, ints, sizeof(int32_t) * 2 * count)) {
        glUniform2iv(location, static_cast<GLsizei>(count), ints);
    }
}

void GLProgram::setUniformLocationWith3iv(int32_t location, const int32_t* ints, unsigned int count) {
    if (cacheUniformValue(location, ints, sizeof(int32_t) * 3 * count)) {
        glUniform3iv(location, static_cast<GLsizei>(count), ints);
    }
}

void GLProgram::setUniformLocationWith4iv(int32_t location, const int32_t* ints, unsigned int count) {
    if (cacheUniformValue(location, ints, sizeof(int32_t) * 4 * count)) {
        glUniform4iv(location, static_cast<GLsizei>(count), ints);
    }
}

void GLProgram::setUniformLocationWith1f(int32_t location, float f1) {
    if (cacheUniformValue(location, &f1, sizeof(f1))) glUniform1f(location, f1);
}

void GLProgram::setUniformLocationWith2f(int32_t location, float f1, float f2) {
    const float floats[2] = {f1, f2};
    if (cacheUniformValue(location, floats, sizeof(floats))) glUniform2f(location, f1, f2);
}

void GLProgram::setUniformLocationWith3f(int32_t location, float f1, float f2, float f3) {
    const float floats[3] = {f1, f2, f3};
    if (cacheUniformValue(location, floats, sizeof(floats))) glUniform3f(location, f1, f2, f3);
}

void GLProgram::setUniformLocationWith4f(int32_t location, float f1, float f2, float f3, float f4) {
    const float floats[4] = {f1, f2, f3, f4};
    if (cacheUniformValue(location, floats, sizeof(floats))) glUniform4f(location, f1, f2, f3, f4);
}

void GLProgram::setUniformLocationWith1fv(int32_t location, const float* floats, unsigned int count) {
    if (cacheUniformValue(location, floats, sizeof(float) * count)) {
        glUniform1fv(location, static_cast<GLsizei>(count), floats);
    }
}

void GLProgram::setUniformLocationWith3fv(int32_t location, const float* floats, unsigned int count) {
    if (cacheUniformValue(location, floats, sizeof(float) * 3 * count)) {
        glUniform3fv(location, static_cast<GLsizei>(count), floats);
    }
}

void GLProgram::setUniformLocationWith4fv(int32_t location, const float* floats, unsigned int count) {
    if (cacheUniformValue(location, floats, sizeof(float) * 4 * count)) {
        glUniform4fv(location, static_cast<GLsizei>(count), floats);
    }
}

// For the matrix setters count is the number of matrices, here of 4 floats each. The data must be
// in column order, because OpenGL ES 2 accepts only GL_FALSE for the transpose argument.
void GLProgram::setUniformLocationWithMatrix2fv(int32_t location, const float* matrices, unsigned int count) {
    if (cacheUniformValue(location, matrices, sizeof(float) * 4 * count)) {
        glUniformMatrix2fv(location, static_cast<GLsizei>(count), GL_FALSE, matrices);
    }
}

void GLProgram::setUniformLocationWithMatrix3fv(int32_t location, const float* matrices, unsigned int count) {
    if (cacheUniformValue(location, matrices, sizeof(float) * 9 * count)) {
        glUniformMatrix3fv(location, static_cast<GLsizei>(count), GL_FALSE, matrices);
    }
}

void GLProgram::setUniformLocationWithMatrix4fv(int32_t location, const float* matrices, unsigned int count) {
    if (cacheUniformValue(location, matrices, sizeof(float) * 16 * count)) {
        glUniformMatrix4fv(location, static_cast<GLsizei>(count), GL_FALSE, matrices);
    }
}

// [SECTION] Built-in uniforms

void GLProgram::setUniformsForBuiltins() {
    Director* director = Director::getInstance();
    if (!director) return;
    setUniformsForBuiltins(director->getMatrix(Director::MatrixStackType::MATRIX_STACK_MODELVIEW));
}

// Uploads the built-ins this program uses, taking the projection from the director and the
// model-view matrix from the caller. The program must already be current, since the setters do not
// call use(). Without a director nothing is uploaded and the earlier values stay.
void GLProgram::setUniformsForBuiltins(const Mat4& modelView) {
    // Asked for at each use rather than kept: a program may outlive a purged director.
    Director* director = Director::getInstance();
    if (!director) return;
    const Mat4& projection = director->getMatrix(Director::MatrixStackType::MATRIX_STACK_PROJECTION);

    if (flags_.usesP) setUniformLocationWithMatrix4fv(builtInUniforms_[UNIFORM_P_MATRIX], projection.m, 1);
    if (flags_.usesMV) setUniformLocationWithMatrix4fv(builtInUniforms_[UNIFORM_MV_MATRIX], modelView.m, 1);
    if (flags_.usesMVP) {
        // The order matters: a column vector is multiplied by the model-view matrix first and by
        // the projection second.
        const Mat4 modelViewProjection = projection * modelView;
        setUniformLocationWithMatrix4fv(builtInUniforms_[UNIFORM_MVP_MATRIX], modelViewProjection.m, 1);
    }
    if (flags_.usesNormal) {
        // Normals need the inverse transpose to stay perpendicular to a surface under uneven
        // scaling: a scale of (2, 1, 1) turns into (0.5, 1, 1). Translation must not affect
        // directions, so it is cleared first.
        Mat4 normal = modelView;
        normal.m[12] = normal.m[13] = normal.m[14] = 0.0f;
        normal.inverse();
        normal.transpose();
        // Takes the upper 3x3 out of the column-ordered 4x4, which is why indices 3, 7 and 11 are
        // skipped.
        const float upperLeft[9] = {normal.m[0], normal.m[1], normal.m[2], normal.m[4], normal.m[5],
                                    normal.m[6], normal.m[8], normal.m[9], normal.m[10]};
        setUniformLocationWithMatrix3fv(builtInUniforms_[UNIFORM_NORMAL_MATRIX], upperLeft, 1);
    }
    if (flags_.usesTime) {
        // Time is counted in frames, not read from a clock, so it advances only with the
        // director's frame count. At 120 frames of 1/60 s it is 2, and GE_Time receives (0.2, 2,
        // 4, 8). The product is formed in double before it is narrowed to float.
        const float time =
            static_cast<float>(static_cast<double>(director->getTotalFrames()) * director->getAnimationInterval());
        setUniformLocationWith4f(builtInUniforms_[UNIFORM_TIME], time / 10.0f, time, time * 2.0f, time * 4.0f);
        setUniformLocationWith4f(builtInUniforms_[UNIFORM_SIN_TIME], time / 8.0f, time / 4.0f, time / 2.0f,
                                 std::sin(time));
        setUniformLocationWith4f(builtInUniforms_[UNIFORM_COS_TIME], time / 8.0f, time / 4.0f, time / 2.0f,
                                 std::cos(time));
    }
    if (flags_.usesRandom) {
        // Four fresh numbers are drawn on each call, so two draws with the same program in one
        // frame see different values, and the cache rarely saves the upload.
        setUniformLocationWith4f(builtInUniforms_[UNIFORM_RANDOM01], glProgramRandom01(), glProgramRandom01(),
                                 glProgramRandom01(), glProgramRandom01());
    }
}

std::string GLProgram::getDescription() const {
    return formatString("<GLProgram = %08zX | Program = %i, VertexShader = %i, FragmentShader = %i>",
                        reinterpret_cast<size_t>(this), static_cast<int>(program_), static_cast<int>(vertShader_),
                        static_cast<int>(fragShader_));
}

} // namespace ge
