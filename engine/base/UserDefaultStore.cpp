// UserDefaultStore: a property list of scalars in the writable directory.
#include "base/UserDefaultStore.h"

#include "base/FileUtils.h"
#include "base/Log.h"

namespace ge {

// Keeps scalar settings in an in-memory map that is read once from a property list at construction
// and written back as a whole. Setting or removing a key only marks the map dirty; synchronize,
// which the destructor also calls, does the writing. Lookups go straight to the map.
UserDefaultStore::UserDefaultStore(std::string filePath) : path(std::move(filePath)) {
    FileUtils* files = FileUtils::getInstance();
    if (path.empty() || !files || !files->isFileExist(path)) return;
    ValueMap loaded = files->getValueMapFromFile(path);
    for (auto& entry : loaded) {
        // Only scalars are ever stored; anything else in the file is not ours.
        Value::Type t = entry.second.getType();
        if (t == Value::Type::VECTOR || t == Value::Type::MAP || t == Value::Type::INT_KEY_MAP ||
            t == Value::Type::NONE)
            continue;
        // Filled without setting dirty, so a load alone never causes a write.
        values.emplace(entry.first, std::move(entry.second));
    }
}

UserDefaultStore::~UserDefaultStore() { synchronize(); }

std::string UserDefaultStore::defaultPath() {
    FileUtils* files = FileUtils::getInstance();
    if (!files) return std::string();
    std::string dir = files->getWritablePath();
    if (dir.empty()) return std::string();
    return dir + "UserDefaults.plist";
}

// The pointer refers into the map and is valid only while the key stays; a later setObject on that
// key changes the value behind it.
const Value* UserDefaultStore::objectForKey(const std::string& key) const {
    auto it = values.find(key);
    return it == values.end() ? nullptr : &it->second;
}

void UserDefaultStore::setObject(const std::string& key, Value value) {
    values[key] = std::move(value);
    dirty = true;
}

void UserDefaultStore::removeObject(const std::string& key) {
    if (values.erase(key) > 0) dirty = true;
}

bool UserDefaultStore::synchronize() {
    if (!dirty) return true;
    FileUtils* files = FileUtils::getInstance();
    if (path.empty() || !files) {
        logWarning("UserDefault: no writable directory; values are kept in memory only");
        return false;
    }
    if (!files->writeToFile(values, path)) {
        logWarning("UserDefault: cannot write %s", path.c_str());
        return false;
    }
    // Cleared only after a successful write, so a failed one is tried again at the next call.
    dirty = false;
    return true;
}

} // namespace ge
