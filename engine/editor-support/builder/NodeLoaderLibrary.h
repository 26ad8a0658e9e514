// builder::NodeLoaderLibrary: the loaders of the builder reader by editor class name; one
// process-wide instance holds the fourteen standard loaders. Main thread only.
#pragma once

#include <string>
#include <unordered_map>

#include "base/Ref.h"
#include "base/RefPtr.h"

namespace builder {

class NodeLoader;

class NodeLoaderLibrary : public ge::Ref {
public:
    // Made with the standard loaders on first use; lives as long as the process.
    static NodeLoaderLibrary* getInstance();

    NodeLoaderLibrary() = default;
    ~NodeLoaderLibrary() override;

    void registerStandardLoaders();
    // A name already registered keeps its first loader.
    void registerLoader(const char* className, NodeLoader* loader);
    // Null when no loader has the name.
    NodeLoader* findLoader(const char* className) const;
    void removeAllLoaders(bool releaseLoaders);

private:
    std::unordered_map<std::string, ge::RefPtr<NodeLoader>> loaders;
};

} // namespace builder
