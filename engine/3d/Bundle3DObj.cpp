// ge::Bundle3D::convertObjFile: a Wavefront .obj file, read by tinyobjloader, turned into the
// model data records. The loader keeps separate position, normal and texture coordinate index
// streams; the records want one shared vertex list with 16-bit indices, so each distinct
// (position, normal, texture coordinate) triple becomes one vertex. Main thread only.
#include <GLES2/gl2.h>
#include <tiny_obj_loader.h>

#include <fstream>
#include <map>
#include <tuple>

#include "3d/Bundle3D.h"
#include "3d/ObjMaterialReader.h"
#include "base/Log.h"

namespace ge {

namespace {

// Turns the loader's separate index streams into one mesh that every shape shares, then adds a
// part, a material and a node per shape. The first pass over the shapes builds the vertices and
// each shape's indices, and the second fills the records, so a bad index fails before any output
// list is touched. convertObjFile clears the lists, runs the loader and this conversion, computes
// the part boxes last, and clears everything again if a step fails.
bool fillFromObj(const tinyobj::attrib_t& attrib, const std::vector<tinyobj::shape_t>& shapes,
                 const std::vector<tinyobj::material_t>& objMaterials, const std::string& directory,
                 MeshSourceDataList* meshes, MaterialDataList* materials, NodeDataSet* nodes) {
    const bool hasNormals = !attrib.normals.empty();
    const bool hasTexCoords = !attrib.texcoords.empty();
    auto mesh = std::make_unique<MeshSourceData>();
    // The attributes are listed in the order the loop below pushes the floats: position, normal,
    // texture coordinate. With all three a vertex takes 3 + 3 + 2 = 8 floats. Position must stay
    // first, because computePartBox reads the first three floats of a vertex.
    mesh->attributes.push_back({3, GL_FLOAT, 0, 12});
    if (hasNormals) mesh->attributes.push_back({3, GL_FLOAT, 6, 12});
    if (hasTexCoords) mesh->attributes.push_back({2, GL_FLOAT, 2, 8});
    mesh->attributeCount = static_cast<int32_t>(mesh->attributes.size());

    // Gives 0 for a negative or too large index, so a corner without a normal or texture
    // coordinate still fills its slots and the vertex size stays constant. Index 2, width 3, k 1
    // reads value 7.
    auto component = [](const std::vector<tinyobj::real_t>& values, int index, int width, int k) {
        const size_t at = static_cast<size_t>(index) * static_cast<size_t>(width) + static_cast<size_t>(k);
        return index >= 0 && at < values.size() ? static_cast<float>(values[at]) : 0.0f;
    };
    // Shared by all shapes, so a corner repeated in another shape reuses its vertex. A cube with 8
    // positions, 6 normals and no texture coordinates has 36 triangle corners but only 24 distinct
    // keys, hence 24 vertices.
    std::map<std::tuple<int, int, int>, uint32_t> vertexOf;
    std::vector<std::vector<uint16_t>> partIndices;
    for (const tinyobj::shape_t& shape : shapes) {
        std::vector<uint16_t> indices;
        indices.reserve(shape.mesh.indices.size());
        for (const tinyobj::index_t& index : shape.mesh.indices) {
            // Unlike the other streams, a position has no fallback: one that is not there whole
            // fails the model. With 8 positions (24 floats), index 7 ends at float 23 and passes,
            // while index 8 would need float 26.
            if (index.vertex_index < 0 || static_cast<size_t>(index.vertex_index) * 3 + 2 >= attrib.vertices.size())
                return false;
            const auto key = std::make_tuple(index.vertex_index, hasNormals ? index.normal_index : -1,
                                             hasTexCoords ? index.texcoord_index : -1);
            auto found = vertexOf.find(key);
            if (found == vertexOf.end()) {
                // The map's size before the insertion is the new vertex's number. It matches the
                // place in the vertex list only because the floats are appended in this same
                // branch. Numbers run from 0 to 65535, so 65536 vertices still fit.
                const uint32_t next = static_cast<uint32_t>(vertexOf.size());
                // The renderer draws with 16-bit indices: a model that needs more vertices fails
                // instead of wrapping.
                if (next > 65535) return false;
                found = vertexOf.emplace(key, next).first;
                for (int k = 0; k < 3; ++k) mesh->vertices.push_back(component(attrib.vertices, index.vertex_index, 3, k));
                if (hasNormals)
                    for (int k = 0; k < 3; ++k)
                        mesh->vertices.push_back(component(attrib.normals, index.normal_index, 3, k));
                if (hasTexCoords)
                    for (int k = 0; k < 2; ++k)
                        mesh->vertices.push_back(component(attrib.texcoords, index.texcoord_index, 2, k));
            }
            indices.push_back(static_cast<uint16_t>(found->second));
        }
        partIndices.push_back(std::move(indices));
    }
    mesh->vertexFloatCount = static_cast<int32_t>(mesh->vertices.size());

    for (size_t i = 0; i < shapes.size(); ++i) {
        // The shape's position, as text, ties its material, mesh part and node together: shape 0
        // uses "0" for all three. Shape names could repeat, so they serve only as the node's id.
        const std::string name = std::to_string(i);
        const std::vector<int>& faceMaterials = shapes[i].mesh.material_ids;
        // A part has one material, so the first face's material stands for the whole shape; -1
        // means none.
        const int materialIndex = faceMaterials.empty() ? -1 : faceMaterials[0];
        MaterialTexture texture;
        texture.fileName = directory;
        if (materialIndex >= 0 && static_cast<size_t>(materialIndex) < objMaterials.size())
            texture.fileName += objMaterials[static_cast<size_t>(materialIndex)].diffuse_texname;
        texture.usage = 2;
        texture.wrapS = texture.wrapT = GL_CLAMP_TO_EDGE;
        MaterialData material;
        material.id = name;
        material.textures.push_back(std::move(texture));
        materials->materials.push_back(std::move(material));

        // The boxes and ids must grow in step with the index lists, since all three are read by
        // the same part number.
        mesh->partIndices.push_back(std::move(partIndices[i]));
        mesh->partBoxes.emplace_back();  // filled by the caller
        mesh->partIds.push_back(name);

        auto node = std::make_unique<NodeData>();
        node->id = shapes[i].name;
        auto part = std::make_unique<ModelData>();
        part->meshPartId = name;
        part->materialId = name;
        node->parts.push_back(std::move(part));
        nodes->nodes.push_back(std::move(node));
    }
    mesh->partCount = static_cast<int32_t>(mesh->partIndices.size());
    meshes->meshes.push_back(std::move(mesh));
    return true;
}

} // namespace

bool Bundle3D::convertObjFile(MeshSourceDataList* meshes, MaterialDataList* materials, NodeDataSet* nodes,
                              const std::string& fullPath, const char* materialBasePath) {
    meshes->reset();
    nodes->reset();
    materials->reset();
    const std::string directory = directoryOf(fullPath);

    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> objMaterials;
    std::string warnings, error;
    // Without a base path the loader would look in the working directory; relative material
    // library names belong beside the .obj file.
    ObjMaterialReader materialReader(materialBasePath ? std::string(materialBasePath) : directory);
    std::ifstream stream(fullPath);
    // A stream that did not open skips the loader and counts as a failed read.
    const bool read = stream && tinyobj::LoadObj(&attrib, &shapes, &objMaterials, &warnings, &error, &stream,
                                                 &materialReader);
    // Error text fails the conversion even when the loader returns true; warnings do not. Success
    // here guarantees the one mesh that front() takes below.
    bool converted =
        read && error.empty() && fillFromObj(attrib, shapes, objMaterials, directory, meshes, materials, nodes);
    if (converted) {
        MeshSourceData& mesh = *meshes->meshes.front();
        for (size_t i = 0; i < mesh.partIndices.size() && converted; ++i)
            converted = computePartBox(mesh, mesh.partIndices[i], &mesh.partBoxes[i]);
    }
    // A failed box comes after the lists were filled, so all three are emptied to leave no
    // half-converted model.
    if (!converted) {
        meshes->reset();
        nodes->reset();
        materials->reset();
        return false;
    }
    return true;
}

} // namespace ge
