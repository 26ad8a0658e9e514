// builder::GEBSequenceProperty: one channel of a builder timeline: the keyframes of one
// property of one node in one sequence, or a sequence's callback or sound keyframes. Data
// only; main thread.
#pragma once

#include <string>

#include "base/Ref.h"
#include "base/Vector.h"
#include "builder/GEBKeyframe.h"

namespace builder {

class GEBSequenceProperty : public ge::Ref {
public:
    GEBSequenceProperty();
    ~GEBSequenceProperty() override = default;

    virtual bool init() { return true; }

    const char* getName() const { return name.c_str(); }
    void setName(const char* newName) { name = newName ? newName : ""; }
    // The property type code of the document; the animation manager does not use it.
    int getType() const { return type; }
    void setType(int newType) { type = newType; }
    // In time order; the reader appends to the list itself.
    ge::Vector<GEBKeyframe*>& getKeyframes() { return keyframes; }

private:
    std::string name;
    int type = 0;
    ge::Vector<GEBKeyframe*> keyframes;  // each retained
};

} // namespace builder
