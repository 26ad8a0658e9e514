// studio::registerReaderKinds: the readers of the one list of kinds, in the object factory.
#include "studio/ReaderKinds.h"

#include "base/ObjectFactory.h"
#include "studio/ReaderInstance.h"

namespace studio {

// Each maker is defined beside its reader by GE_STUDIO_READER_INSTANCE.
#define GE_STUDIO_DECLARE_MAKER(Name, Options) ge::Ref* make##Name##Reader();
// Expands the one list of kinds into maker declarations, factory registrations and class names, so
// the three stay in step. Apart from that, it collects the names that ReaderDefinition objects
// report from their constructors.
GE_STUDIO_READER_KINDS(GE_STUDIO_DECLARE_MAKER)
#undef GE_STUDIO_DECLARE_MAKER

void registerReaderKinds() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    ge::ObjectFactory* factory = ge::ObjectFactory::getInstance();
    auto add = [factory](const char* name, ge::ObjectFactory::Instance creator) {
        ge::ObjectFactory::TypeInfo type;
        type.className = name;
        type.creator = creator;
        factory->registerType(type);
    };
#define GE_STUDIO_ADD_READER(Name, Options) add(#Name "Reader", &make##Name##Reader);
    // The entry for Sprite, for example, registers makeSpriteReader under "SpriteReader".
    GE_STUDIO_READER_KINDS(GE_STUDIO_ADD_READER)
#undef GE_STUDIO_ADD_READER
}

const std::vector<std::string>& readerKindNames() {
#define GE_STUDIO_NAME(Name, Options) #Name,
    static const std::vector<std::string> names = {GE_STUDIO_READER_KINDS(GE_STUDIO_NAME)};
#undef GE_STUDIO_NAME
    return names;
}

std::vector<std::string>& definedReaderList() {
    // Local to the function so that it exists before the first name is added, whatever order the
    // static ReaderDefinition objects of different sources are constructed in.
    static std::vector<std::string> list;
    return list;
}

const std::vector<std::string>& definedReaders() { return definedReaderList(); }

ReaderDefinition::ReaderDefinition(const char* name) { definedReaderList().emplace_back(name); }

} // namespace studio
