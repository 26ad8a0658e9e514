// ge::Bundle3D: reads 3D model files (.c3b binary, .c3t JSON text, Wavefront .obj) into the
// model data records. One process-wide instance keeps the last loaded file; the section
// readers work on it. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "3d/BundleReader.h"
#include "3d/ModelDataRecords.h"
#include "base/Data.h"

namespace ge {

struct BundleReference {
    std::string id;
    uint32_t type = 0;
    uint32_t offset = 0;  // from the start of the file
};

class Bundle3D {
public:
    static Bundle3D* getInstance();

    virtual void freeFileBuffers();
    // Loading the path already loaded succeeds without reading again.
    virtual bool loadFile(const std::string& path);
    virtual bool readSkin(const std::string& id, SkinSourceData* skin);
    // An empty id takes the first animation.
    virtual bool readAnimation(const std::string& id, Animation3DSourceData* animation);
    virtual bool readMeshes(MeshSourceDataList* meshes);
    // Appends; always true.
    virtual bool readNodes(NodeDataSet* nodes);
    virtual bool readMaterials(MaterialDataList* materials);
    virtual ~Bundle3D();

    // A null base path looks for the material library beside the .obj file; a library named
    // outside the base folder is left out.
    static bool convertObjFile(MeshSourceDataList* meshes, MaterialDataList* materials, NodeDataSet* nodes,
                               const std::string& fullPath, const char* materialBasePath = nullptr);

    const std::string& getVersion() const { return version; }
    const std::string& getLoadedPath() const { return loadedPath; }

    // The box of the vertices a part's indices name (the first three floats of a vertex are its
    // position); false when an index names a vertex that is not there whole.
    static bool computePartBox(const MeshSourceData& mesh, const std::vector<uint16_t>& indices, AABB* box);

private:
    struct SkinReading;

    Bundle3D();

    // Appends a part with its box; false when an index lies outside the vertices.
    static bool appendPart(MeshSourceData* mesh, std::vector<uint16_t> indices, const std::string* id);
    // Up to and including the last "/"; empty without one.
    static std::string directoryOf(const std::string& path);

    bool loadJson(const std::string& path);
    bool loadBinary(const std::string& path);
    const BundleReference* findSection(uint32_t type, const std::string& id);

    bool readMeshesBinary(MeshSourceDataList* meshes);
    bool readMeshesBinaryOld(MeshSourceDataList* meshes);
    bool readMeshesJson(MeshSourceDataList* meshes);
    bool readMaterialsBinary(MaterialDataList* materials);
    bool readMaterialsJson(MaterialDataList* materials);
    void readNodesFromSkin(NodeDataSet* nodes);
    void readNodesBinary(NodeDataSet* nodes);
    void readNodesJson(NodeDataSet* nodes);
    std::unique_ptr<NodeData> readNodeBinary(bool* skeleton, int depth);
    std::unique_ptr<NodeData> readNodeJson(const rapidjson::Value& value, int depth);
    bool readSkinBinary(SkinReading* reading);
    bool readSkinJson(SkinReading* reading);
    bool readBoneHierarchyJson(const rapidjson::Value& bone, SkinReading* reading, int depth);
    bool readAnimationBinary(const std::string& id, Animation3DSourceData* animation);
    bool readAnimationJson(const std::string& id, Animation3DSourceData* animation);

    std::string modelDirectory;
    std::string loadedPath;
    std::string version;
    std::unique_ptr<char[]> jsonText;
    rapidjson::Document document;
    Data binaryData;
    BundleReader reader;
    uint32_t referenceCount = 0;
    std::unique_ptr<BundleReference[]> references;
    bool isBinary = false;
};

} // namespace ge
