// Reading a model's material libraries: confined to its folder, plain files only, once each.
#include "3d/ObjMaterialReader.h"

#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>

#include "base/FileUtils.h"
#include "base/Log.h"

namespace ge {

// Loads the material libraries a model names, handing each stream to tinyobj::LoadMtl. The
// constructor ends a non-empty folder with a slash so that names can be appended directly. Each
// call checks the name's steps, then the file's kind, then whether its key was seen before, and
// opens the file only after that.
ObjMaterialReader::ObjMaterialReader(std::string folderPath) : folder(std::move(folderPath)) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
}

bool ObjMaterialReader::operator()(const std::string& name, std::vector<tinyobj::material_t>* materials,
                                   std::map<std::string, int>* names, std::string* warnings, std::string* error) {
    std::error_code failure;
    // The name is checked before the file system is asked about it. The error code overload makes
    // a failed query return false instead of throwing.
    if (!insideFolder(name) || !std::filesystem::is_regular_file(folder + name, failure)) {
        logWarning("Bundle3D: material library \"%s\" is no file in the model's folder; it is left out", name.c_str());
        return false;
    }
    // A library named again, by any spelling, has given its materials already.
    if (!read.insert(fileCacheKey(folder + name)).second) return true;
    std::ifstream stream(folder + name);
    if (!stream) return false;
    tinyobj::LoadMtl(names, materials, &stream, warnings, error);
    return true;
}

bool ObjMaterialReader::insideFolder(const std::string& name) {
    if (name.empty() || name[0] == '/') return false;
    for (size_t start = 0; start <= name.size();) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        // Only a step of exactly two dots is refused: "sub/../a.mtl" fails, while "a..b.mtl"
        // passes.
        if (end - start == 2 && name.compare(start, 2, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

} // namespace ge
