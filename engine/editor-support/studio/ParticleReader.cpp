// studio::ParticleReader: particle systems ("Particle") from a property-list file.
#include "studio/ParticleReader.h"

#include <tinyxml2.h>

#include "2d/particles/ParticleSystemQuad.h"
#include "studio/NodeFile_generated.h"
#include "studio/NodeReader.h"
#include "studio/ReaderInstance.h"
#include "studio/ReaderXml.h"

namespace studio {

// Turns a particle element into an options record, and that record back into a quad particle
// system. The XML side writes the shared node options and one file reference; the loading side
// checks the reference, creates the system from its path and lets NodeReader apply the nested node
// options. The reader keeps no state between calls.
GE_STUDIO_READER_INSTANCE(ParticleReader)

flatbuffers::Offset<flatbuffers::Table> ParticleReader::createOptionsFromXml(const tinyxml2::XMLElement* element,
                                                                             flatbuffers::FlatBufferBuilder* builder) {
    // Child tables are finished before the enclosing record is created, because a FlatBuffers
    // builder cannot nest one table's construction inside another.
    auto nodeOptions = NodeReader::getInstance()->createOptionsFromXml(element, builder);
    // A particle system always comes from a plain file, whatever "Type" says.
    auto fileNameData = plainFileFromXml(element, builder);
    return asTableOffset(
        CreateParticleOptionsRecord(*builder, flatbuffers::Offset<NodeOptionsRecord>(nodeOptions.o), fileNameData));
}

void ParticleReader::applyFlatBuffersOptions(ge::Node* node, const flatbuffers::Table* table) {
    const auto* options = tableAs<ParticleOptionsRecord>(table);
    if (options) NodeReader::getInstance()->applyFlatBuffersOptions(node, asTable(options->nodeOptions()));
}

ge::Node* ParticleReader::createNodeFromFlatBuffers(const flatbuffers::Table* table) {
    const auto* options = tableAs<ParticleOptionsRecord>(table);
    if (!options) return nullptr;
    const ResourceRecord* file = options->fileNameData();
    // An element without a FileData child is written with an empty path, so it ends here with no
    // node.
    if (file->resourceType() != 0 || file->path()->size() == 0) return nullptr;
    ge::ParticleSystemQuad* particles = ge::ParticleSystemQuad::create(file->path()->str());
    if (particles) applyFlatBuffersOptions(particles, table);
    return particles;
}

} // namespace studio
