// studio::GameMapReader: tile maps ("GameMap") from a plain TMX file.
#include "studio/GameMapReader.h"

#include <tinyxml2.h>

#include "2d/tilemaps/TMXTiledMap.h"
#include "studio/NodeFile_generated.h"
#include "studio/NodeReader.h"
#include "studio/ReaderInstance.h"
#include "studio/ReaderXml.h"

namespace studio {

// Writes a tile map's XML element into a FlatBuffers record and later builds the map node from
// such a record. The properties shared by nodes pass through NodeReader both ways, so only the
// file reference is handled here. On loading, the file is checked and the map made before the
// options are applied to it.
GE_STUDIO_READER_INSTANCE(GameMapReader)

flatbuffers::Offset<flatbuffers::Table> GameMapReader::createOptionsFromXml(const tinyxml2::XMLElement* element,
                                                                            flatbuffers::FlatBufferBuilder* builder) {
    // FlatBuffers can't nest table building, so both parts are written before the record that
    // refers to them.
    auto nodeOptions = NodeReader::getInstance()->createOptionsFromXml(element, builder);
    // A tile map always comes from a plain file, whatever "Type" says.
    auto fileNameData = plainFileFromXml(element, builder);
    return asTableOffset(
        CreateGameMapOptionsRecord(*builder, flatbuffers::Offset<NodeOptionsRecord>(nodeOptions.o), fileNameData));
}

void GameMapReader::applyFlatBuffersOptions(ge::Node* node, const flatbuffers::Table* table) {
    const auto* options = tableAs<GameMapOptionsRecord>(table);
    if (options) NodeReader::getInstance()->applyFlatBuffersOptions(node, asTable(options->nodeOptions()));
}

ge::Node* GameMapReader::createNodeFromFlatBuffers(const flatbuffers::Table* table) {
    const auto* options = tableAs<GameMapOptionsRecord>(table);
    if (!options) return nullptr;
    const ResourceRecord* file = options->fileNameData();
    // A resourceType of 1, say, or an empty path ends in null before a map is loaded.
    if (file->resourceType() != 0 || file->path()->size() == 0) return nullptr;
    ge::TMXTiledMap* map = ge::TMXTiledMap::create(file->path()->str());
    if (map) applyFlatBuffersOptions(map, table);
    return map;
}

} // namespace studio
