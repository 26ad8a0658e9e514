// The one instance of each reader kind and its entry in the object factory, written once in the
// reader's source: GE_STUDIO_READER_INSTANCE(Reader) defines Reader::getInstance (made on first
// use, kept for the process), Reader::createInstance (the factory's creator, handing out that
// instance, not owned by the caller) and the factory entry under the class's own name, by which
// the documents ask for the reader. Main thread only.
#pragma once

#include <new>

#include "base/ObjectFactory.h"

#define GE_STUDIO_READER_INSTANCE(Reader)                                                   \
    Reader* Reader::getInstance() {                                                         \
        static Reader* instance = new (std::nothrow) Reader();                              \
        return instance;                                                                    \
    }                                                                                       \
    ge::Ref* Reader::createInstance() { return getInstance(); }                             \
    namespace {                                                                             \
    const ge::ObjectFactory::TypeInfo registered##Reader(#Reader, &Reader::createInstance); \
    }
