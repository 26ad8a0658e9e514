// ge::LabelAtlas. Main thread only.
#include "2d/LabelAtlas.h"

#include <new>

#include "base/Director.h"
#include "base/Log.h"

namespace ge {

// Sizes a character-map label from its text. initWithString prepares the atlas for the string's
// length and then passes the string to setString, which keeps the cell count and the content size
// in step with it. A label from create has no text or texture until initWithString runs.
LabelAtlas::LabelAtlas() = default;

LabelAtlas::~LabelAtlas() = default;

LabelAtlas* LabelAtlas::create() {
    LabelAtlas* label = new (std::nothrow) LabelAtlas();
    if (label && label->init()) {
        label->autorelease();
        return label;
    }
    delete label;
    return nullptr;
}

bool LabelAtlas::initWithString(const std::string& string, Texture2D* tex, int width, int height, int startCharMap) {
    if (!initWithTexture(tex, width, height, static_cast<int>(string.size()))) return false;
    mapStartChar = startCharMap;
    // Cleared so that setString does not take a repeated string for unchanged and keep a size
    // computed from the former cell dimensions.
    text.clear();
    setString(string);
    return true;
}

void LabelAtlas::setString(const std::string& string) {
    if (string == text && quantityOfItemsToRender == static_cast<int>(string.size())) return;
    text = string;
    // Cells are counted in bytes, so a multi-byte UTF-8 character takes several.
    quantityOfItemsToRender = static_cast<int>(text.size());
    float scale = 1.0f;
    if (!ignoreContentScaleFactor) {
        if (Director* director = Director::getInstance()) scale = director->getContentScaleFactor();
    }
    // Five characters of width 16 at scale 2 give 5 * 16 / 2 = 40.
    setContentSize(Size(static_cast<float>(text.size()) * itemWidth / scale, itemHeight / scale));
}

std::string LabelAtlas::getDescription() const {
    return formatString("<LabelAtlas | Tag = %d, Label = '%s'>", tag, text.c_str());
}

} // namespace ge
