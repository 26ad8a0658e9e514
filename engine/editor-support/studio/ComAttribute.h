// studio::ComAttribute: a node's bag of named values: set at run time, backed by a JSON
// document read from a file; a value set here hides a document member of the same name.
// Main thread only.
#pragma once

#include <string>
#include <unordered_map>

#include <rapidjson/document.h>

#include "2d/node/Component.h"
#include "base/Value.h"

namespace studio {

class ComAttribute : public ge::Component {
public:
    static ComAttribute* create();
    // The object factory's creator ("ComAttribute").
    static ge::Ref* createInstance();

    ~ComAttribute() override = default;

    bool init() override;
    // Reads a scene record (a ComponentSerializeSource) and parses the JSON file it names.
    bool serialize(void* record) override;

    void setInt(const std::string& key, int value);
    void setFloat(const std::string& key, float value);
    void setBool(const std::string& key, bool value);
    void setString(const std::string& key, const std::string& value);
    int getInt(const std::string& key, int def = 0) const;
    float getFloat(const std::string& key, float def = 0.0f) const;
    // A document member counts only when it is JSON true.
    bool getBool(const std::string& key, bool def = false) const;
    // A document member that is not a string (null too) gives the default.
    std::string getString(const std::string& key, const std::string& def = "") const;

    // Replaces the document with the file's JSON; false (and an empty document) when the file
    // cannot be read or does not parse.
    bool parse(const std::string& jsonFile);

protected:
    ComAttribute();

    // Whether the document is an object with a member of that name (null counts).
    bool inDocument(const std::string& key) const;

    std::unordered_map<std::string, ge::Value> values;
    rapidjson::Document document;
};

} // namespace studio
