// studio::TextureData and studio::ContourData: contours by index.
#include "studio/armature/TextureData.h"

#include "studio/armature/DataCreate.h"

namespace studio {

ContourData* ContourData::create() { return createData<ContourData>(); }
TextureData* TextureData::create() { return createData<TextureData>(); }

void TextureData::addContourData(ContourData* contourData) {
    // Null is ignored, so indices count only the contours really added, in order of adding; adding
    // the same contour twice gives it two entries.
    if (contourData) contourDataList.pushBack(contourData);
}

ContourData* TextureData::getContourData(int index) const {
    return entryOrNull(contourDataList, index);
}

} // namespace studio
