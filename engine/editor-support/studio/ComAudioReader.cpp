// studio::ComAudioReader: the options of a sound holder node ("SimpleAudio").
#include "studio/ComAudioReader.h"

#include <tinyxml2.h>

#include "studio/ComAudio.h"
#include "studio/NodeFile_generated.h"
#include "studio/NodeReader.h"
#include "studio/ReaderXml.h"

namespace studio {

// Turns the XML attributes of a sound holder into an options table, and later turns such a table
// into a ComAudio component. The general node options are nested inside the table, and NodeReader
// both writes and applies them. Applying options touches just the node; file, loop flag and name
// reach the component through createComAudioFromFlatBuffers. The one instance is made on the first
// call and is not deleted here.
ComAudioReader* ComAudioReader::getInstance() {
    static ComAudioReader* instance = new ComAudioReader();
    return instance;
}

flatbuffers::Offset<flatbuffers::Table> ComAudioReader::createOptionsFromXml(const tinyxml2::XMLElement* element,
                                                                             flatbuffers::FlatBufferBuilder* builder) {
    // A FlatBuffers table cannot be started while another is open, so the nested options, the
    // strings and the file data are all finished before the record that refers to them.
    auto nodeOptions = NodeReader::getInstance()->createOptionsFromXml(element, builder);
    bool loop = xmlBool(element->Attribute("Loop"));
    // Stored cut toward zero and never read back: 0.8 is 0.
    int volume = static_cast<int>(xmlFloat(element->Attribute("Volume")));
    const char* name = element->Attribute("Name");
    // A missing Name attribute is stored as an empty string.
    auto nameOffset = builder->CreateString(name ? name : "");
    auto fileNameData = plainFileFromXml(element, builder);
    return asTableOffset(CreateComAudioOptionsRecord(*builder, flatbuffers::Offset<NodeOptionsRecord>(nodeOptions.o),
                                                     nameOffset, false, loop, volume, fileNameData));
}

void ComAudioReader::applyFlatBuffersOptions(ge::Node* node, const flatbuffers::Table* table) {
    const auto* options = tableAs<ComAudioOptionsRecord>(table);
    if (options) NodeReader::getInstance()->applyFlatBuffersOptions(node, asTable(options->nodeOptions()));
}

ge::Node* ComAudioReader::createNodeFromFlatBuffers(const flatbuffers::Table*) { return nullptr; }

ComAudio* ComAudioReader::createComAudioFromFlatBuffers(const flatbuffers::Table* table) {
    const auto* options = tableAs<ComAudioOptionsRecord>(table);
    ComAudio* audio = ComAudio::create();
    // Without options the component is returned with its defaults: no file, no looping and the
    // name "GEComAudio".
    if (!options || !audio) return audio;
    // Other resource types leave the file unset, while loop flag and name are still taken over.
    if (options->fileNameData()->resourceType() == 0) audio->setFile(options->fileNameData()->path()->c_str());
    audio->setLoop(options->loop());
    audio->setName(options->name()->str());
    return audio;
}

} // namespace studio
