// The material libraries a Wavefront .obj names, read for tinyobjloader from inside the model's
// folder only and only as plain files: a downloaded model naming "../../dev/zero" or a pipe would
// otherwise be read without end. Each library is read once per model, whatever its spelling.
#pragma once

#include <tiny_obj_loader.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace ge {

class ObjMaterialReader : public tinyobj::MaterialReader {
public:
    explicit ObjMaterialReader(std::string folderPath);

    // Appends the library's materials; false for a library outside the folder or no file.
    bool operator()(const std::string& name, std::vector<tinyobj::material_t>* materials,
                    std::map<std::string, int>* names, std::string* warnings, std::string* error) override;

private:
    // Relative, without a ".." step.
    static bool insideFolder(const std::string& name);

    std::string folder;
    std::set<std::string> read;  // the libraries read, by fileCacheKey
};

} // namespace ge
