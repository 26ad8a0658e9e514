// ge::Bundle3D: loading, finding sections, and the binary and JSON section readers. Every
// count, length, index and offset comes from a file that may be a downloaded update, so each is
// checked against the data before it is used and the file is rejected at the first
// inconsistency. Main thread only.
// Sections: Meshes; Materials; Nodes; Skin; Animations.
#include "3d/Bundle3D.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "base/FileUtils.h"
#include "base/Log.h"

namespace ge {

namespace {

// Reference types of the .c3b table.
constexpr uint32_t kSectionNodes = 2;
// These numbers are compared with the type read from each reference of a file, so they belong to
// the file format and must keep their values.
constexpr uint32_t kSectionAnimation = 3;
constexpr uint32_t kSectionMaterials = 16;
constexpr uint32_t kSectionMeshes = 34;
constexpr uint32_t kSectionSkin = 36;

// Deeper node or bone trees than this are taken as malformed rather than recursed into.
constexpr int kMaxTreeDepth = 1000;

// Serves both the component types of attributes and the wrap modes of textures. An unknown name
// gives 0, which the callers store without rejecting the file.
unsigned int glEnumFromName(const std::string& name) {
    static const struct {
        const char* name;
        unsigned int value;
    } table[] = {{"GL_BYTE", GL_BYTE},   {"GL_UNSIGNED_BYTE", GL_UNSIGNED_BYTE}, {"GL_SHORT", GL_SHORT},
                 {"GL_UNSIGNED_SHORT", GL_UNSIGNED_SHORT}, {"GL_INT", GL_INT}, {"GL_UNSIGNED_INT", GL_UNSIGNED_INT},
                 {"GL_FLOAT", GL_FLOAT}, {"REPEAT", GL_REPEAT}, {"CLAMP", GL_CLAMP_TO_EDGE}};
    for (const auto& entry : table)
        if (name == entry.name) return entry.value;
    return 0;
}

// The position in the table is the semantic's number, so the order matters: position gives 0,
// normal 6 and blend index 8. An unknown name gives -1. The loop's bound must grow with the table.
int semanticFromName(const std::string& name) {
    static const char* const table[] = {"VERTEX_ATTRIB_POSITION",   "VERTEX_ATTRIB_COLOR",
                                        "VERTEX_ATTRIB_TEX_COORD",  "VERTEX_ATTRIB_TEX_COORD1",
                                        "VERTEX_ATTRIB_TEX_COORD2", "VERTEX_ATTRIB_TEX_COORD3",
                                        "VERTEX_ATTRIB_NORMAL",     "VERTEX_ATTRIB_BLEND_WEIGHT",
                                        "VERTEX_ATTRIB_BLEND_INDEX"};
    for (int i = 0; i < 9; ++i)
        if (name == table[i]) return i;
    return -1;
}

// The result is the table position plus one, which leaves 0 for a name that is not listed: "NONE"
// gives 1 and "DIFFUSE" 2. The usage set in oldLayoutTexture relies on this numbering.
int usageFromName(const std::string& name) {
    static const char* const table[] = {"NONE",      "DIFFUSE", "EMISSIVE", "AMBIENT",      "SPECULAR",
                                        "SHININESS", "NORMAL",  "BUMP",     "TRANSPARENCY", "REFLECTION"};
    for (int i = 0; i < 10; ++i)
        if (name == table[i]) return i + 1;
    return 0;
}

// Versions are compared as whole strings, not as numbers, so "0.10" does not match "0.1". A
// version that no list names takes the branch for the later layouts.
bool versionIs(const std::string& version, std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (version == name) return true;
    return false;
}

// JSON helpers: a missing member, or one of the wrong kind, reads as absent.
const rapidjson::Value* jsonMember(const rapidjson::Value& object, const char* name) {
    // rapidjson allows FindMember on objects only, so the kind is checked first.
    if (!object.IsObject()) return nullptr;
    const auto it = object.FindMember(name);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

const rapidjson::Value* jsonArray(const rapidjson::Value& object, const char* name) {
    const rapidjson::Value* value = jsonMember(object, name);
    return value && value->IsArray() ? value : nullptr;
}

// Missing, mistyped and empty strings all come back empty, so a caller that needs the value tests
// for that.
std::string jsonString(const rapidjson::Value& object, const char* name) {
    const rapidjson::Value* value = jsonMember(object, name);
    return value && value->IsString() ? std::string(value->GetString(), value->GetStringLength()) : std::string();
}

float jsonNumber(const rapidjson::Value& value) { return value.IsNumber() ? value.GetFloat() : 0.0f; }

float jsonNumberMember(const rapidjson::Value& object, const char* name) {
    const rapidjson::Value* value = jsonMember(object, name);
    return value ? jsonNumber(*value) : 0.0f;
}

// Only a number written as an integer counts: 3 reads as 3, while 3.0 is a floating-point value
// for rapidjson and reads as 0.
int64_t jsonInt(const rapidjson::Value& object, const char* name) {
    const rapidjson::Value* value = jsonMember(object, name);
    return value && value->IsInt64() ? value->GetInt64() : 0;
}

// Up to 16 numbers, column-major; entries without a value keep the identity's.
Mat4 jsonMatrix(const rapidjson::Value& object, const char* name) {
    Mat4 matrix;
    if (const rapidjson::Value* values = jsonArray(object, name)) {
        // The limit keeps a longer array from writing past the matrix. An array of 12 numbers
        // replaces the first three columns and leaves the fourth; an entry of the wrong kind is
        // written as 0.
        const rapidjson::SizeType n = std::min<rapidjson::SizeType>(values->Size(), 16);
        for (rapidjson::SizeType i = 0; i < n; ++i) matrix.m[i] = jsonNumber((*values)[i]);
    }
    return matrix;
}

// Returns false without touching out when the array is absent, so out may be read only after true.
// A short array is filled up with zeros: a scale of [2] gives 2, 0, 0. Extra entries are ignored.
bool jsonFloats(const rapidjson::Value& object, const char* name, float* out, rapidjson::SizeType count) {
    const rapidjson::Value* values = jsonArray(object, name);
    if (!values) return false;
    for (rapidjson::SizeType i = 0; i < count; ++i) out[i] = i < values->Size() ? jsonNumber((*values)[i]) : 0.0f;
    return true;
}

// The callers take only a file name from the old layouts, so usage and wrapping are fixed here; 2
// is the number usageFromName gives "DIFFUSE". The model's directory is already part of the name
// passed in.
MaterialTexture oldLayoutTexture(const std::string& fileName) {
    MaterialTexture texture;
    texture.fileName = fileName;
    texture.usage = 2;
    texture.wrapS = texture.wrapT = GL_CLAMP_TO_EDGE;
    return texture;
}

// JSON attributes; false for a component count that cannot be a float count.
bool readAttributesJson(const rapidjson::Value& mesh, MeshSourceData* data) {
    if (const rapidjson::Value* attributes = jsonArray(mesh, "attributes")) {
        for (const rapidjson::Value& a : attributes->GetArray()) {
            MeshAttribute attribute;
            const int64_t size = jsonInt(a, "size");
            // The limit keeps an attribute at 64 times 4, or 256 bytes at most. A missing size
            // reads as 0 and passes.
            if (size < 0 || size > 64) return false;
            attribute.componentCount = static_cast<int32_t>(size);
            attribute.type = glEnumFromName(jsonString(a, "type"));
            attribute.semantic = semanticFromName(jsonString(a, "attribute"));
            attribute.byteSize = attribute.componentCount * 4;
            data->attributes.push_back(attribute);
        }
    }
    data->attributeCount = static_cast<int32_t>(data->attributes.size());
    return true;
}

// The result has exactly count entries; those the list lacks, and those that are not integers, are
// 0.
std::vector<uint16_t> jsonIndices(const rapidjson::Value* values, size_t count) {
    std::vector<uint16_t> indices(count, 0);
    if (values)
        for (size_t i = 0; i < count && i < values->Size(); ++i)
            indices[i] = static_cast<uint16_t>((*values)[static_cast<rapidjson::SizeType>(i)].IsInt64()
                                                   ? (*values)[static_cast<rapidjson::SizeType>(i)].GetInt64()
                                                   : 0);
    return indices;
}

} // namespace

// Sums the attributes' bytes to get the vertex stride in floats, then widens the box by the point
// of each index. Attributes of 3, 3 and 2 components make 32 bytes or 8 floats, so index 2 starts
// at float 16 and needs 24 floats in the list. Without indices the box stays reset and the call
// succeeds.
bool Bundle3D::computePartBox(const MeshSourceData& mesh, const std::vector<uint16_t>& indices, AABB* box) {
    int stride = 0;
    for (const MeshAttribute& attribute : mesh.attributes) stride += attribute.byteSize;
    stride /= 4;
    box->reset();
    if (indices.empty()) return true;
    // The first three floats of a vertex are read as its point, so a shorter stride cannot hold
    // one, and the position has to be the first attribute.
    if (stride < 3) return false;
    for (uint16_t index : indices) {
        const size_t at = static_cast<size_t>(index) * static_cast<size_t>(stride);
        // The whole vertex must be there: the vertex buffer holds whole vertices only.
        if (at + static_cast<size_t>(stride) > mesh.vertices.size()) return false;
        const Vec3 point(mesh.vertices[at], mesh.vertices[at + 1], mesh.vertices[at + 2]);
        box->updateMinMax(&point, 1);
    }
    return true;
}

// The box is computed before anything is appended, so a refused part leaves the mesh as it was;
// the vertices must already be loaded. Index lists and boxes grow together, ids only when the
// caller passes one.
bool Bundle3D::appendPart(MeshSourceData* mesh, std::vector<uint16_t> indices, const std::string* id) {
    AABB box;
    if (!computePartBox(*mesh, indices, &box)) return false;
    mesh->partIndices.push_back(std::move(indices));
    if (id) mesh->partIds.push_back(*id);
    mesh->partBoxes.push_back(box);
    return true;
}

// Keeps the slash, so that a relative name can be appended directly: "models/hero.c3b" gives
// "models/", and a bare file name gives an empty string.
std::string Bundle3D::directoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The one instance serves one loaded file at a time, so a caller reads all it needs before another
// path is loaded.
Bundle3D* Bundle3D::getInstance() {
    static Bundle3D* instance = new Bundle3D();
    return instance;
}

Bundle3D::Bundle3D() = default;

Bundle3D::~Bundle3D() { freeFileBuffers(); }

void Bundle3D::freeFileBuffers() {
    if (isBinary) {
        binaryData.clear();
        reader.attach(nullptr, 0);
        references.reset();
        referenceCount = 0;
    } else {
        jsonText.reset();
        // After in-situ parsing the document's strings point into jsonText, so the two go
        // together. As an empty object the document answers lookups with nothing.
        document.SetObject();
    }
}

// Picks the reader by the last four characters of the path, in any letter case, and fails for
// other endings. The path of a successful load is remembered, so asking for it again returns at
// once without looking at the file; a failed load forgets the path, and the next request tries
// anew.
bool Bundle3D::loadFile(const std::string& path) {
    if (!path.empty() && path == loadedPath) return true;
    modelDirectory = directoryOf(path);
    std::string ending = path.size() >= 4 ? path.substr(path.size() - 4) : std::string();
    // The cast is needed because tolower is undefined for the negative values a plain char can
    // have in a non-ASCII name.
    for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    bool loaded = false;
    if (ending == ".c3t") {
        isBinary = false;
        loaded = loadJson(path);
    } else if (ending == ".c3b") {
        isBinary = true;
        loaded = loadBinary(path);
    }
    loadedPath = loaded ? path : std::string();
    return loaded;
}

bool Bundle3D::loadJson(const std::string& path) {
    freeFileBuffers();
    const Data data = FileUtils::getInstance()->getDataFromFile(path);
    if (data.isNull()) return false;
    const size_t size = static_cast<size_t>(data.getSize());
    // One byte more than the file, for the terminating zero. In-situ parsing rewrites its buffer,
    // so it works on this copy.
    jsonText.reset(new char[size + 1]);
    std::memcpy(jsonText.get(), data.getBytes(), size);
    jsonText[size] = '\0';
    // Iterative, so that deeply nested arrays in a file cannot exhaust the stack.
    document.ParseInsitu<rapidjson::kParseIterativeFlag>(jsonText.get());
    const rapidjson::Value* versionValue = document.HasParseError() ? nullptr : jsonMember(document, "version");
    // A document without a version (or with one of another kind) has no layout to read by.
    if (!versionValue || !(versionValue->IsString() || versionValue->IsArray())) {
        freeFileBuffers();
        return false;
    }
    // A version given as an array marks the layout that the read methods know as "1.2".
    version = versionValue->IsArray() ? "1.2" : std::string(versionValue->GetString(), versionValue->GetStringLength());
    return true;
}

bool Bundle3D::loadBinary(const std::string& path) {
    freeFileBuffers();
    binaryData = FileUtils::getInstance()->getDataFromFile(path);
    if (binaryData.isNull()) {
        freeFileBuffers();
        return false;
    }
    reader.attach(binaryData.getBytes(), binaryData.getSize());
    char identifier[4] = {};
    unsigned char versionBytes[2] = {};
    uint32_t count = 0;
    // Four bytes are compared, so the zero after "C3B" must be in the file too. The count is
    // checked against the bytes left because it sizes the allocation below; dividing those bytes
    // avoids the overflow that multiplying a large count could bring.
    if (reader.readElements(identifier, 1, 4) != 4 || std::memcmp(identifier, "C3B", 4) != 0 ||
        reader.readElements(versionBytes, 1, 2) != 2 || reader.readElements(&count, 4, 1) != 1 ||
        count > static_cast<uint64_t>(reader.getLength() - reader.tell()) / 12) {
        freeFileBuffers();
        return false;
    }
    char text[16];
    // The two bytes become the text that the version checks compare: 0 and 7 give "0.7".
    std::snprintf(text, sizeof text, "%d.%d", versionBytes[0], versionBytes[1]);
    version = text;
    references.reset(new BundleReference[count]);
    for (uint32_t i = 0; i < count; ++i) {
        BundleReference& reference = references[i];
        reference.id = reader.readText();
        // An empty id, a truncated entry or an offset at or past the end rejects the whole file,
        // so findSection moves the reader only to places inside it.
        if (reference.id.empty() || reader.readElements(&reference.type, 4, 1) != 1 ||
            reader.readElements(&reference.offset, 4, 1) != 1 ||
            static_cast<int64_t>(reference.offset) >= reader.getLength()) {
            freeFileBuffers();
            return false;
        }
    }
    referenceCount = count;
    return true;
}

// Returns the first reference of the type, and of the id unless that is empty, and leaves the
// reader at the start of that section. Callers read on from there, so no other read may come
// between. Without a match the reader stays where it was.
const BundleReference* Bundle3D::findSection(uint32_t type, const std::string& id) {
    for (uint32_t i = 0; i < referenceCount; ++i) {
        const BundleReference& reference = references[i];
        if (reference.type != type || (!id.empty() && reference.id != id)) continue;
        reader.moveTo(reference.offset, 0);
        return &reference;
    }
    return nullptr;
}

// [SECTION] Meshes

bool Bundle3D::readMeshes(MeshSourceDataList* meshes) {
    // Empties a list used before. After a false return it can still hold the meshes read before
    // the failure, so check the result before using the list.
    meshes->reset();
    if (!isBinary) return readMeshesJson(meshes);
    if (versionIs(version, {"0.1", "0.2"})) return readMeshesBinaryOld(meshes);
    return readMeshesBinary(meshes);
}

// This layout has one mesh with one part: attribute pairs, the floats, then the indices. It gives
// no part id, so partIds stays empty.
bool Bundle3D::readMeshesBinaryOld(MeshSourceDataList* meshes) {
    if (!findSection(kSectionMeshes, "")) return false;
    auto mesh = std::make_unique<MeshSourceData>();
    uint32_t attributeCount = 0;
    // A pair takes eight bytes: with 80 bytes left, 10 attributes pass and 11 are refused.
    if (reader.readElements(&attributeCount, 4, 1) != 1 || attributeCount == 0 ||
        attributeCount > static_cast<uint64_t>(reader.getLength() - reader.tell()) / 8)
        return false;
    for (uint32_t i = 0; i < attributeCount; ++i) {
        uint32_t pair[2];
        if (reader.readElements(pair, 4, 2) != 2 || pair[1] > 64) return false;
        static const int semantics[] = {0, 1, 2, 6, 7, 8};
        MeshAttribute attribute;
        attribute.componentCount = static_cast<int32_t>(pair[1]);
        attribute.type = GL_FLOAT;
        // Stored numbers 3, 4 and 5 become 6, 7 and 8, the places of normal, blend weight and
        // blend index in semanticFromName; the others keep their number.
        attribute.semantic = pair[0] < 6 && pair[0] != 1 ? semantics[pair[0]] : static_cast<int32_t>(pair[0]);
        attribute.byteSize = attribute.componentCount * 4;
        mesh->attributes.push_back(attribute);
    }
    mesh->attributeCount = static_cast<int32_t>(attributeCount);
    uint32_t floatCount = 0;
    if (reader.readElements(&floatCount, 4, 1) != 1 || floatCount == 0 ||
        floatCount > static_cast<uint64_t>(reader.getLength() - reader.tell()) / 4)
        return false;
    mesh->vertices.resize(floatCount);
    if (reader.readElements(mesh->vertices.data(), 4, floatCount) != floatCount) return false;
    mesh->vertexFloatCount = static_cast<int32_t>(floatCount);
    uint32_t indexCount = 0;
    if (reader.readElements(&indexCount, 4, 1) != 1 ||
        indexCount > static_cast<uint64_t>(reader.getLength() - reader.tell()) / 2)
        return false;
    std::vector<uint16_t> indices(indexCount);
    if (indexCount > 0 && reader.readElements(indices.data(), 2, indexCount) != indexCount) return false;
    // Comes after the vertices are in place, because the part's box is computed from them and an
    // index beyond them rejects the file.
    if (!appendPart(mesh.get(), std::move(indices), nullptr)) return false;
    mesh->partCount = 1;
    meshes->meshes.push_back(std::move(mesh));
    return true;
}

// Reads each mesh as attributes, floats and parts, in file order. Each count is compared with the
// bytes left at that moment, divided by a minimum size per element, so a false count fails before
// it sizes a vector or drives a loop.
bool Bundle3D::readMeshesBinary(MeshSourceDataList* meshes) {
    if (!findSection(kSectionMeshes, "")) return false;
    auto remaining = [this] { return static_cast<uint64_t>(reader.getLength() - reader.tell()); };
    uint32_t meshCount = 0;
    if (reader.readElements(&meshCount, 4, 1) != 1 || meshCount > remaining() / 16) return false;
    for (uint32_t m = 0; m < meshCount; ++m) {
        auto mesh = std::make_unique<MeshSourceData>();
        uint32_t attributeCount = 0;
        if (reader.readElements(&attributeCount, 4, 1) != 1 || attributeCount == 0 || attributeCount > remaining() / 12)
            return false;
        for (uint32_t i = 0; i < attributeCount; ++i) {
            uint32_t size = 0;
            if (reader.readElements(&size, 4, 1) != 1 || size > 64) return false;
            MeshAttribute attribute;
            attribute.componentCount = static_cast<int32_t>(size);
            // The type text stands before the semantic text in the file, so these two lines cannot
            // change places.
            attribute.type = glEnumFromName(reader.readText());
            attribute.semantic = semanticFromName(reader.readText());
            attribute.byteSize = attribute.componentCount * 4;
            mesh->attributes.push_back(attribute);
        }
        mesh->attributeCount = static_cast<int32_t>(attributeCount);
        uint32_t floatCount = 0;
        if (reader.readElements(&floatCount, 4, 1) != 1 || floatCount == 0 || floatCount > remaining() / 4)
            return false;
        mesh->vertices.resize(floatCount);
        if (reader.readElements(mesh->vertices.data(), 4, floatCount) != floatCount) return false;
        mesh->vertexFloatCount = static_cast<int32_t>(floatCount);
        uint32_t partCount = 0;
        if (reader.readElements(&partCount, 4, 1) != 1) {
            // The file ends after the vertices: one part, with nothing left to read into it.
            mesh->partIndices.emplace_back();
            mesh->partIds.emplace_back();
            mesh->partBoxes.emplace_back();
            mesh->partCount = 1;
            meshes->meshes.push_back(std::move(mesh));
            // Only the last mesh can end this way: a further announced mesh finds no attribute
            // count and fails the read.
            continue;
        }
        if (partCount > remaining() / 8) return false;
        for (uint32_t p = 0; p < partCount; ++p) {
            std::string id = reader.readText();
            uint32_t indexCount = 0;
            if (reader.readElements(&indexCount, 4, 1) != 1 || indexCount > remaining() / 2) return false;
            std::vector<uint16_t> indices(indexCount);
            if (indexCount > 0 && reader.readElements(indices.data(), 2, indexCount) != indexCount) return false;
            if (!appendPart(mesh.get(), std::move(indices), &id)) return false;
        }
        mesh->partCount = static_cast<int32_t>(partCount);
        meshes->meshes.push_back(std::move(mesh));
    }
    return true;
}

// The older layout under "mesh" is read for its first mesh and that mesh's first body only; the
// newer one under "meshes" may hold several meshes with several parts. A document without the list
// gives an empty result and still returns true.
bool Bundle3D::readMeshesJson(MeshSourceDataList* meshes) {
    if (versionIs(version, {"1.2", "0.2"})) {
        const rapidjson::Value* list = jsonArray(document, "mesh");
        if (!list || list->Empty()) return true;
        const rapidjson::Value& first = (*list)[0];
        auto mesh = std::make_unique<MeshSourceData>();
        if (!readAttributesJson(first, mesh.get())) return false;
        const rapidjson::Value* bodies = jsonArray(first, "body");
        if (bodies && !bodies->Empty()) {
            const rapidjson::Value& body = (*bodies)[0];
            const int64_t vertexSize = jsonInt(body, "vertexsize");
            const int64_t indexCount = jsonInt(body, "indexnum");
            const rapidjson::Value* vertices = jsonArray(body, "vertices");
            const rapidjson::Value* indexValues = jsonArray(body, "indices");
            // The declared counts may not promise more than the lists hold.
            if (vertexSize < 0 || indexCount < 0 || vertexSize > (vertices ? vertices->Size() : 0) ||
                indexCount > (indexValues ? indexValues->Size() : 0))
                return false;
            mesh->vertices.assign(static_cast<size_t>(vertexSize), 0.0f);
            for (int64_t i = 0; i < vertexSize; ++i)
                mesh->vertices[static_cast<size_t>(i)] = jsonNumber((*vertices)[static_cast<rapidjson::SizeType>(i)]);
            mesh->vertexFloatCount = static_cast<int32_t>(vertexSize);
            if (!appendPart(mesh.get(), jsonIndices(indexValues, static_cast<size_t>(indexCount)), nullptr))
                return false;
            mesh->partCount = 1;
        }
        // A mesh without a body is kept too, with its attributes but no part.
        meshes->meshes.push_back(std::move(mesh));
        return true;
    }
    const rapidjson::Value* list = jsonArray(document, "meshes");
    if (!list) return true;
    for (const rapidjson::Value& value : list->GetArray()) {
        auto mesh = std::make_unique<MeshSourceData>();
        if (!readAttributesJson(value, mesh.get())) return false;
        // The vertices are collected before the parts, since appendPart checks the indices against
        // them. An entry of the wrong kind becomes 0, which keeps the later ones in place.
        if (const rapidjson::Value* vertices = jsonArray(value, "vertices"))
            for (const rapidjson::Value& v : vertices->GetArray()) mesh->vertices.push_back(jsonNumber(v));
        mesh->vertexFloatCount = static_cast<int32_t>(mesh->vertices.size());
        if (const rapidjson::Value* parts = jsonArray(value, "parts")) {
            for (const rapidjson::Value& part : parts->GetArray()) {
                // A part without an index list is still added, empty, so that partIds, partIndices
                // and partBoxes keep matching positions.
                const rapidjson::Value* indexValues = jsonArray(part, "indices");
                const std::string id = jsonString(part, "id");
                if (!appendPart(mesh.get(), jsonIndices(indexValues, indexValues ? indexValues->Size() : 0), &id))
                    return false;
            }
        }
        mesh->partCount = static_cast<int32_t>(mesh->partIndices.size());
        meshes->meshes.push_back(std::move(mesh));
    }
    return true;
}

// [SECTION] Materials

bool Bundle3D::readMaterials(MaterialDataList* materials) {
    materials->reset();
    return isBinary ? readMaterialsBinary(materials) : readMaterialsJson(materials);
}

// Three layouts share this section type: "0.1" holds one texture path and no count, "0.2" a count
// and a path per material, and the later versions records with an id, fourteen floats and a
// texture list.
bool Bundle3D::readMaterialsBinary(MaterialDataList* materials) {
    if (!findSection(kSectionMaterials, "")) return false;
    auto remaining = [this] { return static_cast<uint64_t>(reader.getLength() - reader.tell()); };
    if (version == "0.1") {
        const std::string path = reader.readText();
        if (path.empty()) return false;
        MaterialData material;
        material.textures.push_back(oldLayoutTexture(modelDirectory + path));
        materials->materials.push_back(std::move(material));
        return true;
    }
    uint32_t count = 1;
    if (reader.readElements(&count, 4, 1) != 1) count = 1;
    if (version == "0.2") {
        if (count > remaining() / 4) return false;
        for (uint32_t i = 0; i < count; ++i) {
            const std::string path = reader.readText();
            // An empty path ends the list without failing: the materials before it stay and the
            // read succeeds.
            if (path.empty()) break;
            MaterialData material;
            material.textures.push_back(oldLayoutTexture(modelDirectory + path));
            materials->materials.push_back(std::move(material));
        }
        return true;
    }
    if (count > remaining() / 64) return false;
    for (uint32_t i = 0; i < count; ++i) {
        MaterialData material;
        material.id = reader.readText();
        float colours[14];
        // The floats are not kept; they are read to bring the reader to the texture count. They
        // alone take 56 of the 64 bytes a record needs at least.
        if (reader.readElements(colours, 4, 14) != 14) return false;
        uint32_t textureCount = 1;
        if (reader.readElements(&textureCount, 4, 1) != 1) textureCount = 1;
        if (textureCount > remaining() / 32) return false;
        for (uint32_t t = 0; t < textureCount; ++t) {
            MaterialTexture texture;
            texture.id = reader.readText();
            if (texture.id.empty()) return false;
            const std::string path = reader.readText();
            if (path.empty()) return false;
            texture.fileName = modelDirectory + path;
            float mapping[4];
            // Also read only to move on: the usage text and the two wrap modes follow, in this
            // order.
            if (reader.readElements(mapping, 4, 4) != 4) return false;
            texture.usage = usageFromName(reader.readText());
            texture.wrapS = glEnumFromName(reader.readText());
            texture.wrapT = glEnumFromName(reader.readText());
            material.textures.push_back(std::move(texture));
        }
        materials->materials.push_back(std::move(material));
    }
    return true;
}

bool Bundle3D::readMaterialsJson(MaterialDataList* materials) {
    if (version == "1.2") {
        const rapidjson::Value* list = jsonArray(document, "material");
        if (!list) return false;
        if (list->Empty()) return true;
        // Only the first material and the first entry of its "base" list are used. An empty "base"
        // still adds a material, without a texture; a missing one adds none.
        if (const rapidjson::Value* base = jsonArray((*list)[0], "base")) {
            MaterialData material;
            if (!base->Empty())
                material.textures.push_back(oldLayoutTexture(modelDirectory + jsonString((*base)[0], "filename")));
            materials->materials.push_back(std::move(material));
        }
        return true;
    }
    if (version == "0.2") {
        const rapidjson::Value* list = jsonArray(document, "material");
        if (!list) return false;
        // One material collects a texture for each entry, and it is added even when the list is
        // empty.
        MaterialData material;
        for (const rapidjson::Value& value : list->GetArray())
            material.textures.push_back(oldLayoutTexture(modelDirectory + jsonString(value, "textures")));
        materials->materials.push_back(std::move(material));
        return true;
    }
    const rapidjson::Value* list = jsonArray(document, "materials");
    if (!list) return false;
    for (const rapidjson::Value& value : list->GetArray()) {
        MaterialData material;
        material.id = jsonString(value, "id");
        if (const rapidjson::Value* textures = jsonArray(value, "textures")) {
            for (const rapidjson::Value& t : textures->GetArray()) {
                MaterialTexture texture;
                texture.fileName = modelDirectory + jsonString(t, "filename");
                texture.usage = usageFromName(jsonString(t, "type"));
                texture.wrapS = glEnumFromName(jsonString(t, "wrapModeU"));
                texture.wrapT = glEnumFromName(jsonString(t, "wrapModeV"));
                material.textures.push_back(std::move(texture));
            }
        }
        materials->materials.push_back(std::move(material));
    }
    return true;
}

// [SECTION] Nodes

bool Bundle3D::readNodes(NodeDataSet* nodes) {
    // For these versions the nodes are built from the skin. The set is added to, not reset, and
    // the result is true in each case, so a caller has to look at the set itself.
    if (versionIs(version, {"0.1", "0.2", "1.2"}))
        readNodesFromSkin(nodes);
    else if (isBinary)
        readNodesBinary(nodes);
    else
        readNodesJson(nodes);
    return true;
}

// Builds one model node with one part and, when there is a skin, a skeleton tree from the map of
// children. A walk from the root first gives each bone one parent; then the bones move into their
// parents from the leaves up. Without a skin the model node is still added, its part without
// bones.
void Bundle3D::readNodesFromSkin(NodeDataSet* nodes) {
    SkinSourceData skin;
    auto model = std::make_unique<NodeData>();
    auto part = std::make_unique<ModelData>();
    if (readSkin("", &skin)) {
        const size_t skinCount = skin.skinBoneNames.size();
        // Bones are numbered with the skin bones first, as in SkinReading::boneIndex: with 3 skin
        // bones and 2 extra ones, index 4 is the second extra bone.
        const size_t total = skinCount + skin.extraBoneNames.size();
        std::vector<std::unique_ptr<NodeData>> bones(total);
        for (size_t i = 0; i < total; ++i) {
            bones[i] = std::make_unique<NodeData>();
            bones[i]->id = i < skinCount ? skin.skinBoneNames[i] : skin.extraBoneNames[i - skinCount];
            if (i < skinCount)
                bones[i]->transform = skin.skinBoneTransforms[i];
            else if (i - skinCount < skin.extraBoneTransforms.size())
                bones[i]->transform = skin.extraBoneTransforms[i - skinCount];
        }
        // The parent-children map may list a bone under several parents, under itself or
        // under its own descendants: each bone gets the one parent that reaches it first from
        // the root, so the bones form a tree.
        std::vector<int> order;
        std::vector<int> parentOf(total, -1);
        std::vector<int> depthOf(total, 0);
        std::vector<bool> placed(total, false);
        std::vector<std::pair<int, int>> pending{{skin.rootBoneIndex, -1}};  // (bone, parent)
        bool tooDeep = false;
        // An explicit stack replaces recursion, so a long chain of bones cannot use up the call
        // stack.
        while (!pending.empty() && !tooDeep) {
            // Copied out, since the pop removes the element. The latest entry comes first: if bone
            // 0 has the children 1 and 2 and both list 3, then 2 is visited before 1, and 3
            // becomes a child of 2.
            const auto [index, parent] = pending.back();
            pending.pop_back();
            // Covers a root index of -1, child numbers outside the list and bones already placed;
            // the last test is what ends a cycle.
            if (index < 0 || static_cast<size_t>(index) >= total || placed[static_cast<size_t>(index)]) continue;
            placed[static_cast<size_t>(index)] = true;
            parentOf[static_cast<size_t>(index)] = parent;
            if (parent >= 0) depthOf[static_cast<size_t>(index)] = depthOf[static_cast<size_t>(parent)] + 1;
            // Depth 1000 is still accepted; 1001 stops the walk and the steps below are skipped,
            // so the set gets no skeleton.
            tooDeep = depthOf[static_cast<size_t>(index)] > kMaxTreeDepth;
            order.push_back(index);
            const auto it = skin.boneChildren.find(index);
            if (it != skin.boneChildren.end())
                for (int child : it->second) pending.emplace_back(child, index);
        }
        // Later bones first: a bone's children are all in it before it moves into its parent.
        for (auto it = order.rbegin(); it != order.rend() && !tooDeep; ++it) {
            // With the visiting order 0, 2, 3, 1 from the example above, this runs 1, 3, 2, 0, so
            // 3 moves into 2 before 2 moves into 0. The other way round, the slot of 2 would
            // already be empty when 3 needs its parent.
            const auto children = skin.boneChildren.find(*it);
            if (children == skin.boneChildren.end()) continue;
            for (int child : children->second) {
                // A negative child turns into a very large size_t, so the one comparison with
                // total refuses it as well.
                const size_t c = static_cast<size_t>(child);
                // The parent test skips links the walk did not use; the pointer test skips a child
                // listed twice under one parent, already moved out of its slot.
                if (c < total && parentOf[c] == *it && bones[c])
                    bones[static_cast<size_t>(*it)]->children.push_back(std::move(bones[c]));
            }
        }
        // A deeper hierarchy is taken as malformed, as in the node readers: no skeleton.
        if (!tooDeep && skin.rootBoneIndex >= 0 && static_cast<size_t>(skin.rootBoneIndex) < total &&
            bones[static_cast<size_t>(skin.rootBoneIndex)])
            nodes->skeleton.push_back(std::move(bones[static_cast<size_t>(skin.rootBoneIndex)]));
        part->bones = skin.skinBoneNames;
        part->inverseBindPoses = skin.inverseBindPoses;
    }
    model->parts.push_back(std::move(part));
    nodes->nodes.push_back(std::move(model));
}

void Bundle3D::readNodesBinary(NodeDataSet* nodes) {
    if (!findSection(kSectionNodes, "")) return;
    uint32_t count = 0;
    if (reader.readElements(&count, 4, 1) != 1) return;
    // Stops at the end of the data even if the count promises more.
    for (uint32_t i = 0; i < count && reader.tell() < reader.getLength(); ++i) {
        // One flag is handed down through the whole recursion, so a mark on a descendant puts the
        // entire top-level node among the skeletons. The JSON reader looks only at the top node's
        // own mark.
        bool skeleton = false;
        std::unique_ptr<NodeData> node = readNodeBinary(&skeleton, 0);
        (skeleton ? nodes->skeleton : nodes->nodes).push_back(std::move(node));
    }
}

// Reads id, skeleton mark, matrix, parts and then the children, depth first. The result is null
// for a node that is truncated, inconsistent or nested too deeply, and a null child makes its
// parent null too, so the whole tree is dropped.
std::unique_ptr<NodeData> Bundle3D::readNodeBinary(bool* skeleton, int depth) {
    if (depth > kMaxTreeDepth) return nullptr;
    auto remaining = [this] { return static_cast<uint64_t>(reader.getLength() - reader.tell()); };
    auto node = std::make_unique<NodeData>();
    node->id = reader.readText();
    unsigned char isSkeleton = 0;
    if (reader.readElements(&isSkeleton, 1, 1) != 1) return nullptr;
    if (isSkeleton) *skeleton = true;
    if (!reader.readMat4(node->transform.m)) return nullptr;
    uint32_t partCount = 0;
    if (reader.readElements(&partCount, 4, 1) != 1 || partCount > remaining() / 12) return nullptr;
    for (uint32_t p = 0; p < partCount; ++p) {
        auto part = std::make_unique<ModelData>();
        part->meshPartId = reader.readText();
        part->materialId = reader.readText();
        if (part->meshPartId.empty() || part->materialId.empty()) {
            logWarning("Node %s part is missing meshPartId or materialId", node->id.c_str());
            return nullptr;
        }
        uint32_t boneCount = 0;
        // The pose takes 64 of the 68 bytes. Names and poses are appended together and stay
        // parallel.
        if (reader.readElements(&boneCount, 4, 1) != 1 || boneCount > remaining() / 68) return nullptr;
        for (uint32_t b = 0; b < boneCount; ++b) {
            part->bones.push_back(reader.readText());
            Mat4 pose;
            if (!reader.readMat4(pose.m)) return nullptr;
            part->inverseBindPoses.push_back(pose);
        }
        uint32_t mappingCount = 0;
        if (reader.readElements(&mappingCount, 4, 1) != 1 || mappingCount > remaining() / 4) return nullptr;
        // The mapping values are dropped, but each must be read to bring the reader to the next
        // part.
        for (uint32_t u = 0; u < mappingCount; ++u) {
            uint32_t n = 0;
            if (reader.readElements(&n, 4, 1) != 1 || n > remaining() / 4) return nullptr;
            for (uint32_t k = 0; k < n; ++k) {
                uint32_t value;
                if (reader.readElements(&value, 4, 1) != 1) return nullptr;
            }
        }
        node->parts.push_back(std::move(part));
    }
    uint32_t childCount = 0;
    // A child needs at least 77 bytes: 64 for the matrix, 1 for the mark, 4 for each of its two
    // counts and 4 for the id.
    if (reader.readElements(&childCount, 4, 1) != 1 || childCount > remaining() / 77) return nullptr;
    for (uint32_t c = 0; c < childCount; ++c) {
        std::unique_ptr<NodeData> child = readNodeBinary(skeleton, depth + 1);
        if (!child) return nullptr;
        node->children.push_back(std::move(child));
    }
    return node;
}

void Bundle3D::readNodesJson(NodeDataSet* nodes) {
    const rapidjson::Value* list = jsonArray(document, "nodes");
    if (!list) return;
    for (const rapidjson::Value& value : list->GetArray()) {
        const rapidjson::Value* skeleton = jsonMember(value, "skeleton");
        const bool isSkeleton = skeleton && skeleton->IsBool() && skeleton->GetBool();
        (isSkeleton ? nodes->skeleton : nodes->nodes).push_back(readNodeJson(value, 0));
    }
}

// Follows the rules of readNodeBinary for missing part ids, depth and failing children, but logs
// nothing. A missing transform gives the identity, and missing lists stay empty.
std::unique_ptr<NodeData> Bundle3D::readNodeJson(const rapidjson::Value& value, int depth) {
    if (depth > kMaxTreeDepth) return nullptr;
    auto node = std::make_unique<NodeData>();
    node->id = jsonString(value, "id");
    node->transform = jsonMatrix(value, "transform");
    if (const rapidjson::Value* parts = jsonArray(value, "parts")) {
        for (const rapidjson::Value& p : parts->GetArray()) {
            auto part = std::make_unique<ModelData>();
            part->meshPartId = jsonString(p, "meshpartid");
            part->materialId = jsonString(p, "materialid");
            if (part->meshPartId.empty() || part->materialId.empty()) return nullptr;
            if (const rapidjson::Value* bones = jsonArray(p, "bones")) {
                for (const rapidjson::Value& bone : bones->GetArray()) {
                    const rapidjson::Value* name = jsonMember(bone, "node");
                    if (!name || !name->IsString()) return nullptr;
                    part->bones.emplace_back(name->GetString(), name->GetStringLength());
                    part->inverseBindPoses.push_back(jsonMatrix(bone, "transform"));
                }
            }
            node->parts.push_back(std::move(part));
        }
    }
    if (const rapidjson::Value* children = jsonArray(value, "children")) {
        for (const rapidjson::Value& c : children->GetArray()) {
            std::unique_ptr<NodeData> child = readNodeJson(c, depth + 1);
            if (!child) return nullptr;
            node->children.push_back(std::move(child));
        }
    }
    return node;
}

// [SECTION] Skin

// The skin record being filled, with hashed name lookups: the record's own lookups walk its
// lists, which made a skin of many thousand bones take minutes to read.
struct Bundle3D::SkinReading {
    // The record must be empty, as the maps start empty and take their positions from the lengths
    // of its lists.
    explicit SkinReading(SkinSourceData* record) : skin(record) {}

    int skinBoneIndex(const std::string& name) const {
        const auto it = skinBones.find(name);
        return it == skinBones.end() ? -1 : it->second;
    }
    // Among the skin bones first, then the extra bones; -1 when absent.
    int boneIndex(const std::string& name) const {
        const int index = skinBoneIndex(name);
        if (index >= 0) return index;
        const auto it = extraBones.find(name);
        // An extra bone's index starts after the skin bones: with 3 skin bones, extra bone 1 has
        // index 4. A skin bone added later would shift it, so both readers add all skin bones
        // before they ask for an index.
        return it == extraBones.end() ? -1 : static_cast<int>(skin->skinBoneNames.size()) + it->second;
    }
    // A name given twice keeps one bone and one pose, so the two lists stay parallel.
    void addSkinBone(const std::string& name, const Mat4& pose) {
        if (!skinBones.emplace(name, static_cast<int>(skin->skinBoneNames.size())).second) return;
        skin->skinBoneNames.push_back(name);
        skin->inverseBindPoses.push_back(pose);
    }
    void addExtraBone(const std::string& name) {
        if (extraBones.emplace(name, static_cast<int>(skin->extraBoneNames.size())).second)
            skin->extraBoneNames.push_back(name);
    }
    // A bone's own transform: a skin bone's replaces its entry, an extra bone's is appended.
    void placeBoneTransform(const std::string& name, const Mat4& transform) {
        const int index = skinBoneIndex(name);
        if (index >= 0) {
            // Writes into an existing entry, so skinBoneTransforms must be sized before the first
            // call; both readers do that right after their bone loops.
            skin->skinBoneTransforms[static_cast<size_t>(index)] = transform;
        } else {
            addExtraBone(name);
            skin->extraBoneTransforms.push_back(transform);
        }
    }
    // Registers an unknown name as an extra bone first, so the result is never -1 and a link can
    // name a bone that has not come up yet.
    int parentIndex(const std::string& name) {
        if (skinBoneIndex(name) < 0) addExtraBone(name);
        return boneIndex(name);
    }

    SkinSourceData* skin;
    // Holds positions in skinBoneNames; the map below holds positions in extraBoneNames, without
    // the offset boneIndex adds.
    std::unordered_map<std::string, int> skinBones;
    std::unordered_map<std::string, int> extraBones;
};

bool Bundle3D::readSkin(const std::string& /*id*/, SkinSourceData* skin) {
    skin->reset();
    SkinReading reading(skin);
    return isBinary ? readSkinBinary(&reading) : readSkinJson(&reading);
}

// Reads in file order: a text and a matrix that are dropped, the skin bones with their poses, the
// root bone, then the links from child to parent that fill boneChildren.
bool Bundle3D::readSkinBinary(SkinReading* reading) {
    if (!findSection(kSectionSkin, "")) return false;
    SkinSourceData* skin = reading->skin;
    auto remaining = [this] { return static_cast<uint64_t>(reader.getLength() - reader.tell()); };
    reader.readText();
    float bindShape[16];
    if (!reader.readMat4(bindShape)) return false;
    uint32_t boneCount = 0;
    if (reader.readElements(&boneCount, 4, 1) != 1 || boneCount > remaining() / 68) return false;
    for (uint32_t i = 0; i < boneCount; ++i) {
        const std::string name = reader.readText();
        Mat4 pose;
        if (!reader.readMat4(pose.m)) return false;
        reading->addSkinBone(name, pose);
    }
    // Sized by the names kept, not by boneCount, because repeated names are dropped. Bones that no
    // later entry places keep the default matrix.
    skin->skinBoneTransforms.assign(skin->skinBoneNames.size(), Mat4());
    const std::string rootName = reader.readText();
    Mat4 rootTransform;
    if (rootName.empty() || !reader.readMat4(rootTransform.m)) return false;
    // The root may be an extra bone that is registered only here, so its index can be looked up
    // afterwards but not before.
    reading->placeBoneTransform(rootName, rootTransform);
    skin->rootBoneIndex = reading->boneIndex(rootName);
    uint32_t linkCount = 0;
    // A file that ends here has no links, and its skeleton is the root alone.
    if (reader.readElements(&linkCount, 4, 1) != 1) linkCount = 0;
    if (linkCount > remaining() / 72) return false;
    for (uint32_t i = 0; i < linkCount; ++i) {
        const std::string name = reader.readText();
        const std::string parent = reader.readText();
        Mat4 transform;
        if (!reader.readMat4(transform.m)) return false;
        reading->placeBoneTransform(name, transform);
        const int parentAt = reading->parentIndex(parent);
        skin->boneChildren[parentAt].push_back(reading->boneIndex(name));
    }
    return true;
}

bool Bundle3D::readSkinJson(SkinReading* reading) {
    const rapidjson::Value* list = jsonArray(document, "skin");
    if (!list || list->Empty()) return false;
    // The first entry of the list holds the bones with their poses, the second the hierarchy.
    const rapidjson::Value* bones = jsonArray((*list)[0], "bones");
    if (!bones) return false;
    for (const rapidjson::Value& bone : bones->GetArray())
        reading->addSkinBone(jsonString(bone, "node"), jsonMatrix(bone, "bindshape"));
    reading->skin->skinBoneTransforms.assign(reading->skin->skinBoneNames.size(), Mat4());
    // Without the hierarchy there is no root to build the skeleton from.
    if (list->Size() < 2) return false;
    return readBoneHierarchyJson((*list)[1], reading, 0);
}

// Places the bone's transform, records its children by index and descends into them. The depth
// limit bounds the recursion, since the nesting comes from the file.
bool Bundle3D::readBoneHierarchyJson(const rapidjson::Value& bone, SkinReading* reading, int depth) {
    if (depth > kMaxTreeDepth || !bone.IsObject()) return false;
    SkinSourceData* skin = reading->skin;
    const std::string name = jsonString(bone, "id");
    // The hierarchy's key is spelled "tansform" in the files this format was written with.
    reading->placeBoneTransform(name, jsonMatrix(bone, "tansform"));
    const int index = reading->boneIndex(name);
    // Only the first call of the walk meets a negative index, so the top of the hierarchy becomes
    // the root.
    if (skin->rootBoneIndex < 0) skin->rootBoneIndex = index;
    if (const rapidjson::Value* children = jsonArray(bone, "children")) {
        for (const rapidjson::Value& child : children->GetArray()) {
            const int childIndex = reading->parentIndex(jsonString(child, "id"));
            skin->boneChildren[index].push_back(childIndex);
            if (!readBoneHierarchyJson(child, reading, depth + 1)) return false;
        }
    }
    return true;
}

// [SECTION] Animations

bool Bundle3D::readAnimation(const std::string& id, Animation3DSourceData* animation) {
    animation->reset();
    return isBinary ? readAnimationBinary(id, animation) : readAnimationJson(id, animation);
}

bool Bundle3D::readAnimationBinary(const std::string& id, Animation3DSourceData* animation) {
    const bool oldLayout = versionIs(version, {"0.1", "0.2", "0.3", "0.4"});
    // Later files are searched for a section whose id is the name plus "animation": "run" is
    // looked up as "runanimation". In older ones the section is found by type alone, and the name
    // is compared in the loop.
    if (!findSection(kSectionAnimation, oldLayout || id.empty() ? std::string() : id + "animation")) return false;
    auto remaining = [this] { return static_cast<uint64_t>(reader.getLength() - reader.tell()); };
    // Two switches describe the layouts. Versions "0.1" and "0.2" hold one animation with full
    // keys, "0.3" puts a count in front, "0.4" has the count and a flags byte in each key, and
    // later versions keep the flags but have one animation per section.
    const bool counted = versionIs(version, {"0.3", "0.4"});
    const bool flagged = !versionIs(version, {"0.1", "0.2", "0.3"});
    uint32_t count = 1;
    if (counted && reader.readElements(&count, 4, 1) != 1) return false;
    // The count needs no limit, since nothing is sized by it and a pass beyond the data fails on
    // its reads.
    for (uint32_t a = 0; a < count; ++a) {
        animation->reset();
        const std::string animationId = reader.readText();
        uint32_t boneCount = 0;
        if (reader.readElements(&animation->totalTime, 4, 1) != 1 || reader.readElements(&boneCount, 4, 1) != 1 ||
            boneCount > remaining() / 8)
            return false;
        for (uint32_t b = 0; b < boneCount; ++b) {
            const std::string bone = reader.readText();
            uint32_t keyCount = 0;
            if (reader.readElements(&keyCount, 4, 1) != 1 || keyCount > remaining() / 4) return false;
            auto& rotations = animation->rotationKeys[bone];
            auto& scales = animation->scaleKeys[bone];
            auto& translations = animation->translationKeys[bone];
            for (uint32_t k = 0; k < keyCount; ++k) {
                float time = 0;
                unsigned char flags = 7;
                if (reader.readElements(&time, 4, 1) != 1) return false;
                if (flagged && reader.readElements(&flags, 1, 1) != 1) return false;
                // Bit 1 is rotation, 2 scale and 4 translation, stored in this order: flags of 5
                // mean four floats of rotation followed by three of translation. Without a flags
                // byte the default of 7 reads all three.
                if (flags & 1) {
                    float q[4];
                    if (reader.readElements(q, 4, 4) != 4) return false;
                    rotations.push_back({time, Quaternion(q)});
                }
                if (flags & 2) {
                    float s[3];
                    if (reader.readElements(s, 4, 3) != 3) return false;
                    scales.push_back({time, Vec3(s[0], s[1], s[2])});
                }
                if (flags & 4) {
                    float t[3];
                    if (reader.readElements(t, 4, 3) != 3) return false;
                    translations.push_back({time, Vec3(t[0], t[1], t[2])});
                }
            }
            // A bone keeps only the channels its keys carry.
            if (rotations.empty()) animation->rotationKeys.erase(bone);
            if (scales.empty()) animation->scaleKeys.erase(bone);
            if (translations.empty()) animation->translationKeys.erase(bone);
        }
        if (id.empty() || id == animationId) return true;
    }
    // Otherwise the keys of the last animation read would remain in the result although its name
    // did not match.
    animation->reset();
    return false;
}

bool Bundle3D::readAnimationJson(const std::string& id, Animation3DSourceData* animation) {
    const rapidjson::Value* list = jsonArray(document, versionIs(version, {"1.2", "0.2"}) ? "animation" : "animations");
    if (!list || list->Empty()) return false;
    const rapidjson::Value* chosen = id.empty() ? &(*list)[0] : nullptr;
    // The entries are compared without an early exit, so the last one is chosen if several share
    // the id.
    if (!chosen)
        for (const rapidjson::Value& value : list->GetArray())
            if (jsonString(value, "id") == id) chosen = &value;
    if (!chosen) return false;
    animation->totalTime = jsonNumberMember(*chosen, "length");
    const rapidjson::Value* bones = jsonArray(*chosen, "bones");
    // An animation without bones is valid: it has a length and no keys.
    if (!bones) return true;
    for (const rapidjson::Value& bone : bones->GetArray()) {
        const std::string name = jsonString(bone, "boneId");
        const rapidjson::Value* keys = jsonArray(bone, "keyframes");
        if (!keys) continue;
        for (const rapidjson::Value& key : keys->GetArray()) {
            const float time = jsonNumberMember(key, "keytime");
            // One buffer serves the three channels, as jsonFloats fills it before each use. A
            // channel gets its map entry with its first key, so a channel the bone's keys lack
            // leaves none.
            float v[4];
            if (jsonFloats(key, "translation", v, 3))
                animation->translationKeys[name].push_back({time, Vec3(v[0], v[1], v[2])});
            if (jsonFloats(key, "rotation", v, 4))
                animation->rotationKeys[name].push_back({time, Quaternion(v)});
            if (jsonFloats(key, "scale", v, 3)) animation->scaleKeys[name].push_back({time, Vec3(v[0], v[1], v[2])});
        }
    }
    return true;
}

} // namespace ge
