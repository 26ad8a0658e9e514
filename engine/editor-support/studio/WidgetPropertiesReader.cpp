// studio::WidgetPropertiesReader: the widget tree of one legacy UI document.
#include "studio/WidgetPropertiesReader.h"

#include <rapidjson/document.h>

#include "2d/sprites/SpriteFrameCache.h"
#include "base/Director.h"
#include "studio/GUIActionsLoaderProtocol.h"
#include "studio/GUIReader.h"
#include "studio/JsonValueHelper.h"
#include "ui/UIWidget.h"

namespace studio {

// Builds the widget tree of one parsed JSON document and does the document-level work around it.
// The folder prefix is stored first, because the subclass reads it while it builds. Sprite sheets
// load before the tree, so their frames exist when widgets name them, and the design size is
// recorded before any widget is made. The subclass's widgetFromJsonNode then gives the root, which
// goes to the actions loader last, once the tree is complete.
ge::ui::Widget* WidgetPropertiesReader::createWidgetFromJson(const rapidjson::Value& document,
                                                             const std::string& prefix, const std::string& fileName) {
    const JsonValueHelper& j = *JsonValueHelper::getInstance();
    filePrefix = prefix;
    int sheets = j.getArrayCount(document, "textures");
    for (int i = 0; i < sheets; ++i) {
        if (const char* sheet = j.getStringValueAt(document, "textures", i))
            ge::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(filePrefix + sheet);
    }
    float designWidth = j.getFloatValue(document, "designWidth");
    float designHeight = j.getFloatValue(document, "designHeight");
    GUIReader* reader = GUIReader::getInstance();
    reader->recordFileDesignSize(fileName, designWidth <= 0 || designHeight <= 0
                                               ? ge::Director::getInstance()->getWinSize()
                                               : ge::Size(designWidth, designHeight));
    ge::ui::Widget* root = widgetFromJsonNode(j.getSubValue(document, "widgetTree"));
    // The sheets and the recorded design size stay even when no root comes out.
    if (!root) return nullptr;
    // Whatever class the root is: a zero-size root takes the file's design size.
    if (root->getContentSize().equals(ge::Size(0, 0))) root->setContentSize(ge::Size(designWidth, designHeight));
    if (GUIActionsLoaderProtocol* actions = reader->getActionsLoader())
        actions->loadActionsFromJson(fileName, j.getSubValue(document, "animation"), root);
    return root;
}

void WidgetPropertiesReader::offsetByParentAnchor(const ge::ui::Widget* parent, ge::ui::Widget* child) {
    if (child->getPositionType() == ge::ui::Widget::PositionType::PERCENT)
        child->setPositionPercent(child->getPositionPercent() + parent->getAnchorPoint());
    // Runs for percent children too. With a parent anchor of (100, 50) in points, a child at (10,
    // 20) lands at (110, 70).
    child->setPosition(child->getPosition() + parent->getAnchorPointInPoints());
}

} // namespace studio
