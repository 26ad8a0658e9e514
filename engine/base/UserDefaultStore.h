// UserDefaultStore: the host's per-user defaults store behind UserDefault (a phone has one in
// its system): typed scalar values under string keys, kept as a property list in the writable
// directory and written through on synchronize. Main thread.
#pragma once

#include <string>

#include "base/Value.h"

namespace ge {

class UserDefaultStore {
public:
    // Loads path when it exists; an unreadable file starts an empty store.
    explicit UserDefaultStore(std::string path);
    // Writes pending changes, as the system store does at its own time.
    ~UserDefaultStore();

    UserDefaultStore(const UserDefaultStore&) = delete;
    UserDefaultStore& operator=(const UserDefaultStore&) = delete;

    // "UserDefaults.plist" in the writable directory; "" when there is no file utilities object.
    static std::string defaultPath();

    // Null when the key holds nothing.
    const Value* objectForKey(const std::string& key) const;
    void setObject(const std::string& key, Value value);
    void removeObject(const std::string& key);

    // Writes the values when they changed since the last write; false when writing failed.
    bool synchronize();

    const std::string& getPath() const { return path; }

private:
    std::string path;
    ValueMap values;
    bool dirty = false;
};

} // namespace ge
