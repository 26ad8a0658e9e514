// studio::CustomGUIReader: a widget reader written in Lua. Registered under a widget class name
// with the object factory (which makes widgets of that name through the script's create
// function) and the UI reader (which hands the class's custom properties, as JSON text, to the
// script's properties function). Both registries hold the reader, so a script releasing it
// leaves no dangling entry. Main thread only.
#pragma once

#include <string>

#include <rapidjson/fwd.h>

#include "base/Ref.h"

namespace ge {
namespace ui {
class Widget;
}
} // namespace ge

namespace studio {

class CustomGUIReader : public ge::Ref {
public:
    // A new reader (count 1, not autoreleased) registered under widgetClass: the object
    // factory keeps an earlier record of that name, the UI reader replaces one (releasing the
    // reader it held). Handler ids are script handler ids, 0 for none; the reader owns them.
    static CustomGUIReader* create(const std::string& widgetClass, int createHandler, int propertiesHandler);

    ~CustomGUIReader() override;

    // The native object of the create function's one result; null without a function, after a
    // failed call, or when the result is not a live engine object.
    ge::Ref* createInstance();
    // The properties function with (type name, widget, compact JSON text of the options);
    // nothing without one.
    void applyCustomProperties(const std::string& typeName, ge::ui::Widget* widget, const rapidjson::Value& options);

    std::string className;
    int createFunction = 0;
    int setPropertiesFunction = 0;

private:
    CustomGUIReader() = default;
};

} // namespace studio
