// The one instance of each reader kind, written once in the reader's source:
// GE_STUDIO_READER_INSTANCE(Reader) defines Reader::getInstance (made on first use, kept for the
// process), Reader::createInstance (the factory's creator, handing out that instance, not owned
// by the caller) and the maker that the list of kinds (studio/ReaderKinds.h) registers under
// the reader's name. Main thread only.
#pragma once

#include <new>

#include "base/Ref.h"

namespace studio {

// Notes a reader the engine defines, so a test can hold every one to the list of kinds.
struct ReaderDefinition {
    explicit ReaderDefinition(const char* name);
};

} // namespace studio

#define GE_STUDIO_READER_INSTANCE(Reader)                                \
    Reader* Reader::getInstance() {                                      \
        static Reader* instance = new (std::nothrow) Reader();           \
        return instance;                                                 \
    }                                                                    \
    ge::Ref* Reader::createInstance() { return getInstance(); }          \
    ge::Ref* make##Reader() { return Reader::getInstance(); }            \
    namespace {                                                          \
    const ::studio::ReaderDefinition defined##Reader(#Reader);           \
    }
