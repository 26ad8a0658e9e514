// ge::GLProgramState and its values: storing what a drawable sends, and sending it through the
// program's uniform value cache and the GL state cache. Main thread only.
#include "renderer/GLProgramState.h"

#include "renderer/FrameRecord.h"

#include <GLES2/gl2.h>

#include <cstring>
#include <utility>

#include "math/Mat4.h"
#include "math/Vec2.h"
#include "math/Vec3.h"
#include "math/Vec4.h"
#include "renderer/FrameRecord.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/Texture2D.h"

namespace ge {

// [SECTION] UniformValue

UniformValue::UniformValue() { std::memset(&value_, 0, sizeof(value_)); }

// The uniform record belongs to the program's table and is valid until the next link;
// GLProgramState::resolve then points the value at the new record.
UniformValue::UniformValue(Uniform* uniform, GLProgram* program) : uniform_(uniform), program_(program) {
    std::memset(&value_, 0, sizeof(value_));
}

// Like the other plain setters, it drops a callback so that the stored value is sent again. The
// setter must match the uniform's GL type, because apply chooses the member to read by that type
// and not by the setter used last.
void UniformValue::setFloat(float value) {
    callback_ = nullptr;
    useCallback_ = false;
    value_.floatValue = value;
}

void UniformValue::setInt(int value) {
    callback_ = nullptr;
    useCallback_ = false;
    value_.intValue = value;
}

void UniformValue::setVec2(const Vec2& value) {
    callback_ = nullptr;
    useCallback_ = false;
    value_.v2Value[0] = value.x;
    value_.v2Value[1] = value.y;
}

void UniformValue::setVec3(const Vec3& value) {
    callback_ = nullptr;
    useCallback_ = false;
    value_.v3Value[0] = value.x;
    value_.v3Value[1] = value.y;
    value_.v3Value[2] = value.z;
}

void UniformValue::setVec4(const Vec4& value) {
    callback_ = nullptr;
    useCallback_ = false;
    value_.v4Value[0] = value.x;
    value_.v4Value[1] = value.y;
    value_.v4Value[2] = value.z;
    value_.v4Value[3] = value.w;
}

void UniformValue::setMat4(const Mat4& value) {
    callback_ = nullptr;
    useCallback_ = false;
    std::memcpy(value_.matrixValue, value.m, sizeof(value_.matrixValue));
}

// Keeps the GL name and the unit, with no hold on the texture itself; nothing is bound until
// apply.
void UniformValue::setTexture(uint32_t textureName, uint32_t textureUnit) {
    callback_ = nullptr;
    useCallback_ = false;
    value_.tex.textureId = textureName;
    value_.tex.textureUnit = textureUnit;
}

void UniformValue::setCallback(const Callback& callback) {
    callback_ = callback;
    // Set even for an empty callback, in which case apply sends nothing until a plain setter is
    // called.
    useCallback_ = true;
}

void UniformValue::apply() {
    if (!uniform_ || !program_) return;
    if (useCallback_) {
        // The callback takes over the sending completely; the stored value is not sent as well.
        if (callback_) callback_(program_, uniform_);
        return;
    }
    const int32_t location = uniform_->location;
    // Types without a case here, such as GL_FLOAT_MAT3, send nothing from a stored value and can
    // be served by a callback.
    switch (uniform_->type) {
    case GL_INT: program_->setUniformLocationWith1i(location, value_.intValue); break;
    case GL_FLOAT: program_->setUniformLocationWith1f(location, value_.floatValue); break;
    case GL_FLOAT_VEC2: program_->setUniformLocationWith2f(location, value_.v2Value[0], value_.v2Value[1]); break;
    case GL_FLOAT_VEC3:
        program_->setUniformLocationWith3f(location, value_.v3Value[0], value_.v3Value[1], value_.v3Value[2]);
        break;
    case GL_FLOAT_VEC4:
        program_->setUniformLocationWith4f(location, value_.v4Value[0], value_.v4Value[1], value_.v4Value[2],
                                           value_.v4Value[3]);
        break;
    case GL_FLOAT_MAT4: program_->setUniformLocationWithMatrix4fv(location, value_.matrixValue, 1); break;
    case GL_SAMPLER_2D:
        // The sampler receives the unit, not the texture name: with unit 1 and texture 7, the
        // uniform becomes 1 and texture 7 is bound to unit 1. The binding is requested even when
        // the uniform's value is unchanged, since another draw may have put a different texture on
        // the unit.
        program_->setUniformLocationWith1i(location, static_cast<int32_t>(value_.tex.textureUnit));
        GLStateCache::bindTexture2DN(value_.tex.textureUnit, value_.tex.textureId);
        break;
    default: break;
    }
}

// [SECTION] VertexAttribValue

VertexAttribValue::VertexAttribValue() = default;

VertexAttribValue::VertexAttribValue(VertexAttrib* attrib) : attrib_(attrib) {}

// Clears what an earlier source left behind, so the three setters must call it first and fill in
// their own pointer, values or buffer afterwards.
void VertexAttribValue::setLayout(int size, uint32_t type, bool normalized, int stride, Source source) {
    pointer_.size = size;
    pointer_.type = type;
    pointer_.normalized = normalized;
    pointer_.stride = stride;
    pointer_.pointer = nullptr;
    source_ = source;
    values_.clear();
    buffer_ = 0;
    enabled_ = true;
}

void VertexAttribValue::setPointer(int size, uint32_t type, bool normalized, int stride, const void* pointer) {
    setLayout(size, type, normalized, stride, Source::kPointer);
    pointer_.pointer = pointer;
}

void VertexAttribValue::setValues(int size, uint32_t type, bool normalized, int stride, std::vector<float> values) {
    setLayout(size, type, normalized, stride, Source::kValues);
    // The value owns these floats, so the caller's array need not live until the draw.
    values_ = std::move(values);
}

void VertexAttribValue::setBufferOffset(int size, uint32_t type, bool normalized, int stride, uint32_t buffer,
                                        uintptr_t offset) {
    setLayout(size, type, normalized, stride, Source::kBuffer);
    buffer_ = buffer;
    // GL takes a byte offset through the pointer parameter when a buffer is bound, hence the cast.
    pointer_.pointer = reinterpret_cast<const void*>(offset);
}

// Describes the attribute's data to GL but does not enable its array;
// GLProgramState::applyAttributes does that with its flags.
void VertexAttribValue::apply() {
    if (!enabled_ || !attrib_) return;
    const GLboolean normalized = pointer_.normalized ? GL_TRUE : GL_FALSE;
    switch (source_) {
    case Source::kPointer:
        // GL reads this as a client address when no array buffer is bound and as a byte offset
        // when one is, so the binding at the time of the call decides.
        glVertexAttribPointer(attrib_->index, pointer_.size, pointer_.type, normalized, pointer_.stride,
                              pointer_.pointer);
        break;
    case Source::kValues:
        // Read where the values are now: the value may have been copied since they were set.
        glVertexAttribPointer(attrib_->index, pointer_.size, pointer_.type, normalized, pointer_.stride,
                              values_.data());
        break;
    case Source::kBuffer: {
        // The offset must never be read as an address, so its buffer is bound around the call.
        GLint previous = 0;
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &previous);
        glBindBuffer(GL_ARRAY_BUFFER, buffer_);
        glVertexAttribPointer(attrib_->index, pointer_.size, pointer_.type, normalized, pointer_.stride,
                              pointer_.pointer);
        // GL has stored the buffer with the attribute by now, so the caller's binding can be put
        // back before the draw.
        glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(previous));
        break;
    }
    }
}

// [SECTION] GLProgramState

namespace {
// Index 3 gives 8, for example. From 32 on the result is 0, because shifting a 32-bit value that
// far is undefined.
uint32_t glProgramStateAttribBit(uint32_t index) { return index < 32 ? 1u << index : 0u; }
} // namespace

// Makes a new state at each call, with values of its own; it is autoreleased, so a caller that
// keeps it must retain it.
GLProgramState* GLProgramState::create(GLProgram* program) {
    if (!program) return nullptr;
    auto* state = new GLProgramState();
    state->init(program);
    state->autorelease();
    return state;
}

GLProgramState* GLProgramState::getOrCreateWithGLProgram(GLProgram* program) {
    if (!program) return nullptr;
    return GLProgramStateCache::getInstance()->getStateForProgram(program);
}

GLProgramState* GLProgramState::getOrCreateWithGLProgramName(const std::string& key) {
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(key);
    return program ? getOrCreateWithGLProgram(program) : nullptr;
}

GLProgramState::GLProgramState() = default;

GLProgramState::~GLProgramState() = default;

// Adds to the tables without clearing them, so a state that had a program must go through
// dropGLProgram first.
bool GLProgramState::init(GLProgram* program) {
    if (!program) return false;
    program_ = program;
    for (const auto& entry : program->getVertexAttribs()) {
        attributes_[entry.first] = VertexAttribValue(program->getVertexAttrib(entry.first));
    }
    for (const auto& entry : program->getUserUniforms()) {
        Uniform* uniform = program->getUniform(entry.first);
        // Values are stored by location, and the second table leads from a name to that location,
        // so both kinds of lookup reach the same value.
        uniforms_[uniform->location] = UniformValue(uniform, program);
        uniformsByName_[entry.first] = uniform->location;
    }
    // Remembers which link the record pointers come from; resolveIfStale compares against it.
    resolvedGeneration_ = program->getLinkGeneration();
    return true;
}

void GLProgramState::setGLProgram(GLProgram* program) {
    // Setting the program it already has keeps the values; another program discards them, and null
    // leaves the state empty.
    if (program == program_) return;
    dropGLProgram();
    if (program) init(program);
}

void GLProgramState::dropGLProgram() {
    program_.reset();
    uniforms_.clear();
    attributes_.clear();
    uniformsByName_.clear();
    boundTextureUnits_.clear();
    // Units for user textures are handed out from 1 upwards, which leaves unit 0 out.
    textureUnitIndex_ = 1;
    // The old program's attributes must not stay enabled for the new one.
    vertexAttribsFlags_ = 0;
}

void GLProgramState::resolveIfStale() {
    if (!program_) return;
    // A state resolved at generation 1 whose program is linked again sees 2 here and resolves
    // before it touches the old record pointers.
    if (needsResolve_ || resolvedGeneration_ != program_->getLinkGeneration()) resolve();
}

// Carries the values over by name, since a relink may give a uniform another location. Texture
// units are kept by name too and need no change.
void GLProgramState::resolve() {
    // Values move to the locations the program has now; names it lost are dropped and names
    // it gained (a reload with other light counts) start at zero.
    std::unordered_map<int32_t, UniformValue> uniforms;
    // Built beside the old tables, because locations can trade places: if one uniform moves from 3
    // to 5 and another from 5 to 3, writing in place would overwrite a value not yet moved.
    std::unordered_map<std::string, int32_t> byName;
    for (const auto& entry : uniformsByName_) {
        Uniform* uniform = program_->getUniform(entry.first);
        if (!uniform) continue;
        auto old = uniforms_.find(entry.second);
        UniformValue value = old != uniforms_.end() ? std::move(old->second) : UniformValue();
        value.uniform_ = uniform;
        value.program_ = program_;
        uniforms[uniform->location] = std::move(value);
        byName[entry.first] = uniform->location;
    }
    for (const auto& entry : program_->getUserUniforms()) {
        // Names already carried over are skipped, or their values would be replaced by zeros.
        if (byName.count(entry.first)) continue;
        Uniform* uniform = program_->getUniform(entry.first);
        uniforms[uniform->location] = UniformValue(uniform, program_);
        byName[entry.first] = uniform->location;
    }
    uniforms_ = std::move(uniforms);
    uniformsByName_ = std::move(byName);

    // Collected anew, because each bit stands for a location and the locations may have changed.
    vertexAttribsFlags_ = 0;
    for (auto it = attributes_.begin(); it != attributes_.end();) {
        VertexAttrib* attrib = program_->getVertexAttrib(it->first);
        if (!attrib) {
            it = attributes_.erase(it);
            continue;
        }
        // Just the record is replaced; the layout and the data set earlier stay.
        it->second.attrib_ = attrib;
        if (it->second.enabled_) vertexAttribsFlags_ |= glProgramStateAttribBit(attrib->index);
        ++it;
    }
    // Attributes the program gained get an entry without data; their bit stays clear until a
    // setter supplies some.
    for (const auto& entry : program_->getVertexAttribs()) {
        if (!attributes_.count(entry.first)) {
            attributes_[entry.first] = VertexAttribValue(program_->getVertexAttrib(entry.first));
        }
    }

    needsResolve_ = false;
    resolvedGeneration_ = program_->getLinkGeneration();
}

// The program goes first because GL sends uniform values to the program in use.
void GLProgramState::apply(const Mat4& modelView) {
    applyGLProgram(modelView);
    applyAttributes(true);
    applyUniforms();
}

void GLProgramState::applyGLProgram(const Mat4& modelView) {
    resolveIfStale();
    if (!program_) return;
    program_->use();
    program_->setUniformsForBuiltins(modelView);
}

void GLProgramState::applyAttributes(bool applyAttribFlags) {
    resolveIfStale();
    // No attribute was set through this state, so the arrays the drawable set up by itself are
    // left as they are.
    if (vertexAttribsFlags_ == 0) return;
    // With false, the caller is responsible for enabling the arrays.
    if (applyAttribFlags) GLStateCache::enableVertexAttribs(vertexAttribsFlags_);
    for (auto& entry : attributes_) entry.second.apply();
}

// Adds the stored values to the record. False means that they cannot be fully known; the record
// may already hold a part by then, so it must not be taken as complete.
bool GLProgramState::describeValues(FrameRecord& record) const {
    for (const auto& entry : uniforms_) {
        const UniformValue& value = entry.second;
        // A callback may send something different at each draw.
        if (value.useCallback_) return false;
        record.add(entry.first);
        // Added whole, whatever the uniform's type; the constructors zero the store, so bytes no
        // setter has written are still defined.
        record.add(value.value_);
    }
    for (const auto& entry : attributes_) {
        const VertexAttribValue& value = entry.second;
        if (!value.enabled_) continue;
        // A buffer's content is the script's too: neither can be known here.
        if (value.source_ != VertexAttribValue::Source::kValues) return false;
        record.add(value.attrib_ ? value.attrib_->index : 0u);
        // The length is in bytes: 6 floats add 24.
        record.add(value.values_.data(), value.values_.size() * sizeof(float));
    }
    return true;
}

// Does not make the program current, so when called alone it must follow applyGLProgram.
void GLProgramState::applyUniforms() {
    resolveIfStale();
    for (auto& entry : uniforms_) entry.second.apply();
}

void GLProgramState::setVertexAttribPointer(const std::string& name, int size, uint32_t type, bool normalized,
                                            int stride, const void* pointer) {
    VertexAttribValue* value = getVertexAttribValue(name);
    if (!value) return;
    // The data is not copied; the memory must stay valid until the draw has read it.
    value->setPointer(size, type, normalized, stride, pointer);
    // Entries of the table have their record set by init or resolve, so it can be read here
    // without a check.
    vertexAttribsFlags_ |= glProgramStateAttribBit(value->attrib_->index);
}

void GLProgramState::setVertexAttribValues(const std::string& name, int size, uint32_t type, bool normalized,
                                           int stride, std::vector<float> values) {
    VertexAttribValue* value = getVertexAttribValue(name);
    if (!value) return;
    value->setValues(size, type, normalized, stride, std::move(values));
    vertexAttribsFlags_ |= glProgramStateAttribBit(value->attrib_->index);
}

void GLProgramState::setVertexAttribBufferOffset(const std::string& name, int size, uint32_t type, bool normalized,
                                                 int stride, uint32_t buffer, uintptr_t offset) {
    VertexAttribValue* value = getVertexAttribValue(name);
    if (!value) return;
    value->setBufferOffset(size, type, normalized, stride, buffer, offset);
    vertexAttribsFlags_ |= glProgramStateAttribBit(value->attrib_->index);
}

// The returned pointer must not be kept: a later resolve or change of program replaces the table
// it points into.
UniformValue* GLProgramState::getUniformValue(const std::string& name) {
    resolveIfStale();
    auto it = uniformsByName_.find(name);
    if (it == uniformsByName_.end()) return nullptr;
    auto value = uniforms_.find(it->second);
    return value == uniforms_.end() ? nullptr : &value->second;
}

// A location is good for one link only, whereas a name still finds its uniform after a relink.
UniformValue* GLProgramState::getUniformValue(int32_t location) {
    resolveIfStale();
    auto it = uniforms_.find(location);
    return it == uniforms_.end() ? nullptr : &it->second;
}

VertexAttribValue* GLProgramState::getVertexAttribValue(const std::string& name) {
    resolveIfStale();
    auto it = attributes_.find(name);
    return it == attributes_.end() ? nullptr : &it->second;
}

// As in the other setters by name or location, a uniform the program does not have is silently
// ignored.
void GLProgramState::setUniformInt(const std::string& name, int value) {
    if (UniformValue* v = getUniformValue(name)) v->setInt(value);
}

void GLProgramState::setUniformFloat(const std::string& name, float value) {
    if (UniformValue* v = getUniformValue(name)) v->setFloat(value);
}

void GLProgramState::setUniformVec2(const std::string& name, const Vec2& value) {
    if (UniformValue* v = getUniformValue(name)) v->setVec2(value);
}

void GLProgramState::setUniformVec3(const std::string& name, const Vec3& value) {
    if (UniformValue* v = getUniformValue(name)) v->setVec3(value);
}

void GLProgramState::setUniformVec4(const std::string& name, const Vec4& value) {
    if (UniformValue* v = getUniformValue(name)) v->setVec4(value);
}

void GLProgramState::setUniformMat4(const std::string& name, const Mat4& value) {
    if (UniformValue* v = getUniformValue(name)) v->setMat4(value);
}

void GLProgramState::setUniformCallback(const std::string& name, const UniformValue::Callback& callback) {
    if (UniformValue* v = getUniformValue(name)) v->setCallback(callback);
}

// Passes on the GL name alone, so the caller must keep the texture alive while the state uses it;
// null becomes name 0, which stands for no texture.
void GLProgramState::setUniformTexture(const std::string& name, Texture2D* texture) {
    setUniformTexture(name, texture ? texture->getName() : 0u);
}

void GLProgramState::setUniformTexture(const std::string& name, uint32_t textureName) {
    UniformValue* v = getUniformValue(name);
    // Checked before a unit is taken, so an unknown name uses none up.
    if (!v) return;
    auto bound = boundTextureUnits_.find(name);
    if (bound != boundTextureUnits_.end()) {
        // A name keeps its unit: the first sampler set gets 1, a second gets 2, and setting the
        // first again replaces its texture on unit 1.
        v->setTexture(textureName, static_cast<uint32_t>(bound->second));
        return;
    }
    const int32_t unit = textureUnitIndex_++;
    boundTextureUnits_[name] = unit;
    v->setTexture(textureName, static_cast<uint32_t>(unit));
}

void GLProgramState::setUniformInt(int32_t location, int value) {
    if (UniformValue* v = getUniformValue(location)) v->setInt(value);
}

void GLProgramState::setUniformFloat(int32_t location, float value) {
    if (UniformValue* v = getUniformValue(location)) v->setFloat(value);
}

void GLProgramState::setUniformVec2(int32_t location, const Vec2& value) {
    if (UniformValue* v = getUniformValue(location)) v->setVec2(value);
}

void GLProgramState::setUniformVec3(int32_t location, const Vec3& value) {
    if (UniformValue* v = getUniformValue(location)) v->setVec3(value);
}

void GLProgramState::setUniformVec4(int32_t location, const Vec4& value) {
    if (UniformValue* v = getUniformValue(location)) v->setVec4(value);
}

void GLProgramState::setUniformMat4(int32_t location, const Mat4& value) {
    if (UniformValue* v = getUniformValue(location)) v->setMat4(value);
}

void GLProgramState::setUniformCallback(int32_t location, const UniformValue::Callback& callback) {
    if (UniformValue* v = getUniformValue(location)) v->setCallback(callback);
}

void GLProgramState::setUniformTexture(int32_t location, Texture2D* texture) {
    setUniformTexture(location, texture ? texture->getName() : 0u);
}

void GLProgramState::setUniformTexture(int32_t location, uint32_t textureName) {
    UniformValue* v = getUniformValue(location);
    // Needs the record, since the name is read from it.
    if (!v || !v->uniform_) return;
    const std::string name = v->uniform_->name;
    // Goes on by name because units are kept by name; setting a sampler by location and by name
    // therefore uses the same unit.
    setUniformTexture(name, textureName);
}

} // namespace ge
