// studio::TextureData: one sprite image of an armature, its size, pivot and collision
// contours (studio::ContourData). Plain data, written by one thread, then read.
#pragma once

#include <string>
#include <vector>

#include "base/Ref.h"
#include "base/Vector.h"
#include "math/Vec2.h"

namespace studio {

class ContourData : public ge::Ref {
public:
    static ContourData* create();

    ContourData() = default;
    ~ContourData() override = default;

    virtual bool init() { return true; }
    virtual void addVertex(const ge::Vec2& vertex) { vertexList.push_back(vertex); }

    std::vector<ge::Vec2> vertexList;  // in the order added
};

class TextureData : public ge::Ref {
public:
    static TextureData* create();

    TextureData() = default;
    ~TextureData() override = default;

    virtual bool init() { return true; }
    void addContourData(ContourData* contourData);
    // Null for an index outside the list (scripts reach it).
    ContourData* getContourData(int index) const;

    float height = 0.0f;
    float width = 0.0f;
    float pivotX = 0.5f;  // anchor as a fraction of the width
    float pivotY = 0.5f;  // anchor as a fraction of the height
    std::string name;     // also the sprite frame's name
    ge::Vector<ContourData*> contourDataList;
};

} // namespace studio
