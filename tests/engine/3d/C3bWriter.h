// A writer of small binary model files for the tests: section bodies built value by value and
// a header with the reference table in front of them, written from the file layout.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace getest {

// Builds model files in memory for tests, as bytes appended one value after another. The helpers
// further down turn plain structs into section bodies, with every list preceded by its 32-bit
// count, and c3bFile puts the header and reference table in front of them. Bodies must be complete
// before c3bFile is called, since the table offsets are computed from their sizes. Nothing is
// padded or aligned, so a field may start at an odd position.
class C3bBytes {
public:
    C3bBytes& u8(uint8_t v) { return raw(&v, 1); }
    C3bBytes& u16(uint16_t v) { return raw(&v, 2); }
    C3bBytes& u32(uint32_t v) { return raw(&v, 4); }
    C3bBytes& f32(float v) { return raw(&v, 4); }
    C3bBytes& floats(std::initializer_list<float> values) {
        for (float v : values) f32(v);
        return *this;
    }
    // The text is preceded by its length and has no terminator: "abc" takes 7 bytes, 3 0 0 0 a b
    // c.
    C3bBytes& str(const std::string& text) {
        u32(static_cast<uint32_t>(text.size()));
        return raw(text.data(), text.size());
    }
    // A column-major matrix: the identity with a translation.
    C3bBytes& mat(float tx = 0, float ty = 0, float tz = 0) {
        return floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, tx, ty, tz, 1});
    }
    // Values are copied as they lie in memory, so the output has the byte order of the host. The
    // source must not point into this object's own bytes, because the insert may reallocate them
    // while copying.
    C3bBytes& raw(const void* data, size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        bytes.insert(bytes.end(), p, p + size);
        return *this;
    }
    std::string text() const { return std::string(bytes.begin(), bytes.end()); }

    std::vector<unsigned char> bytes;
};

// The type is written as given, so a test can also use a number that is not in the enum below.
struct C3bSection {
    std::string id;
    uint32_t type;
    C3bBytes body;
};

// Unscoped and based on uint32_t, so that the names fit C3bSection::type and u32 without a cast.
enum : uint32_t { kC3bNodes = 2, kC3bAnimation = 3, kC3bMaterials = 16, kC3bMeshes = 34, kC3bSkin = 36 };

// The whole file: identifier, version bytes, reference table, then the sections in order.
inline std::string c3bFile(uint8_t major, uint8_t minor, const std::vector<C3bSection>& sections,
                           uint8_t identifierEnd = 0) {
    // The fixed header takes 10 bytes: 4 of identifier, 2 of version and 4 for the section count.
    uint32_t offset = 4 + 2 + 4;
    // Offsets count from the start of the file, so the whole table is measured before its first
    // entry is written. One section with the id "ab" adds 4 + 2 + 8 = 14, which puts its body at
    // 24.
    for (const C3bSection& s : sections) offset += 4 + static_cast<uint32_t>(s.id.size()) + 8;
    C3bBytes file;
    // Three bytes are taken from the literal, without its terminator; identifierEnd supplies the
    // fourth, and a nonzero value there gives a file with a different identifier.
    file.raw("C3B", 3).u8(identifierEnd).u8(major).u8(minor).u32(static_cast<uint32_t>(sections.size()));
    for (const C3bSection& s : sections) {
        file.str(s.id).u32(s.type).u32(offset);
        offset += static_cast<uint32_t>(s.body.bytes.size());
    }
    // The bodies must follow in the order of the table loop, or the offsets already written would
    // point at the wrong sections.
    for (const C3bSection& s : sections) file.raw(s.body.bytes.data(), s.body.bytes.size());
    return file.text();
}

// A mesh of the mesh-list layout: position-only vertices and parts of (id, indices).
inline C3bBytes c3bMeshList(const std::vector<float>& vertices,
                            const std::vector<std::pair<std::string, std::vector<uint16_t>>>& parts,
                            bool withPartCount = true) {
    C3bBytes b;
    b.u32(1).u32(1).u32(3).str("GL_FLOAT").str("VERTEX_ATTRIB_POSITION");
    // The count is in floats, not vertices: three positions are written as 9.
    b.u32(static_cast<uint32_t>(vertices.size()));
    for (float v : vertices) b.f32(v);
    // Stopping here makes a body that ends right after the vertex data, where a reader would look
    // for the part count.
    if (!withPartCount) return b;
    b.u32(static_cast<uint32_t>(parts.size()));
    for (const auto& part : parts) {
        b.str(part.first).u32(static_cast<uint32_t>(part.second.size()));
        for (uint16_t i : part.second) b.u16(i);
    }
    return b;
}

// Any mesh of the mesh-list layout: attributes as (size, attribute name), all of type GL_FLOAT.
struct C3bMesh {
    std::vector<std::pair<uint32_t, std::string>> attributes;
    std::vector<float> vertices;
    std::vector<std::pair<std::string, std::vector<uint16_t>>> parts;
};

// One mesh with the single attribute (3, "VERTEX_ATTRIB_POSITION") gives the same bytes as
// c3bMeshList, so the two writers have to change together.
inline C3bBytes c3bMeshes(const std::vector<C3bMesh>& meshes) {
    C3bBytes b;
    b.u32(static_cast<uint32_t>(meshes.size()));
    for (const C3bMesh& mesh : meshes) {
        b.u32(static_cast<uint32_t>(mesh.attributes.size()));
        for (const auto& a : mesh.attributes) b.u32(a.first).str("GL_FLOAT").str(a.second);
        b.u32(static_cast<uint32_t>(mesh.vertices.size()));
        for (float v : mesh.vertices) b.f32(v);
        b.u32(static_cast<uint32_t>(mesh.parts.size()));
        for (const auto& part : mesh.parts) {
            b.str(part.first).u32(static_cast<uint32_t>(part.second.size()));
            // Indices take 2 bytes each with no padding after them: three indices fill 6 bytes and
            // the next field follows directly.
            for (uint16_t i : part.second) b.u16(i);
        }
    }
    return b;
}

struct C3bTexture {
    std::string path;
    std::string usage = "DIFFUSE";
    std::string wrapU = "CLAMP";
    std::string wrapV = "CLAMP";
};

struct C3bMaterial {
    std::string id;
    std::vector<C3bTexture> textures;
};

// Materials of the full layout; colours and mappings are written as zeros.
inline C3bBytes c3bMaterials(const std::vector<C3bMaterial>& materials) {
    C3bBytes b;
    b.u32(static_cast<uint32_t>(materials.size()));
    for (const C3bMaterial& material : materials) {
        b.str(material.id);
        // This block has a fixed size of 56 bytes and no count of its own, so the number of floats
        // must match what the reader skips or reads before the texture count.
        for (int i = 0; i < 14; ++i) b.f32(0);
        b.u32(static_cast<uint32_t>(material.textures.size()));
        // Numbering restarts for each material, so ids such as "t0" are unique only within one
        // material.
        int n = 0;
        for (const C3bTexture& t : material.textures) {
            b.str("t" + std::to_string(n++)).str(t.path).floats({0, 0, 1, 1}).str(t.usage).str(t.wrapU).str(t.wrapV);
        }
    }
    return b;
}

// Transforms and inverse bind poses are translations.
struct C3bPart {
    // The default for the bones lets a rigid part be written with just its two ids.
    C3bPart(std::string meshPart, std::string material,
            std::vector<std::pair<std::string, std::array<float, 3>>> boneList = {})
        : meshPartId(std::move(meshPart)), materialId(std::move(material)), bones(std::move(boneList)) {}
    std::string meshPartId;
    std::string materialId;
    std::vector<std::pair<std::string, std::array<float, 3>>> bones;
};

struct C3bNode {
    std::string id;
    bool skeleton = false;
    std::array<float, 3> translation{};
    std::vector<C3bPart> parts;
    // A vector of the type still being defined is allowed since C++17.
    std::vector<C3bNode> children;
};

// Writes a node depth first: its own fields, its parts, the child count, then each child in full.
// For A with children B and C the order is A, 2, B, 0, C, 0. Nothing marks the end of a node, so
// one missing count shifts everything after it.
inline void c3bNode(C3bBytes& b, const C3bNode& node) {
    b.str(node.id).u8(node.skeleton ? 1 : 0).mat(node.translation[0], node.translation[1], node.translation[2]);
    b.u32(static_cast<uint32_t>(node.parts.size()));
    for (const C3bPart& part : node.parts) {
        b.str(part.meshPartId).str(part.materialId).u32(static_cast<uint32_t>(part.bones.size()));
        for (const auto& bone : part.bones) b.str(bone.first).mat(bone.second[0], bone.second[1], bone.second[2]);
        // The zero count has to be written for every part, even though no mappings follow.
        b.u32(0);  // uv mappings
    }
    b.u32(static_cast<uint32_t>(node.children.size()));
    for (const C3bNode& child : node.children) c3bNode(b, child);
}

inline C3bBytes c3bNodes(const std::vector<C3bNode>& nodes) {
    C3bBytes b;
    b.u32(static_cast<uint32_t>(nodes.size()));
    for (const C3bNode& node : nodes) c3bNode(b, node);
    return b;
}

} // namespace getest
