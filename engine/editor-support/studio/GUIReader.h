// studio::GUIReader: turns a UI file of the studio editor's older generation (old UI JSON or the
// 1.x binary file) into a tree of widgets. The document's "version" picks the property reader:
// older files have their own per-widget setters, newer ones make widgets and readers by class
// name. Also loads the file's sprite sheets, records its design size and hands its actions to
// the actions loader. A singleton, main thread only.
#pragma once

#include <map>
#include <string>

#include <rapidjson/fwd.h>

#include "base/Map.h"
#include "base/Ref.h"
#include "base/Value.h"
#include "math/Size.h"

namespace ge {
namespace ui {
class Widget;
}
} // namespace ge

namespace studio {

class GUIActionsLoaderProtocol;
class WidgetReaderProtocol;

class GUIReader : public ge::Ref {
public:
    // A script-side parser of a custom widget class's "customProperty" document.
    using CustomParseCallback = void (ge::Ref::*)(const std::string& className, ge::ui::Widget* widget,
                                                  const rapidjson::Value& customOptions);

    static GUIReader* getInstance();
    static void destroyInstance();

    // The root widget (autoreleased), or null for a file that cannot be read or parsed.
    ge::ui::Widget* widgetFromJsonFile(const std::string& fileName);
    // Also null for a damaged file, a root that is neither object nor array, or a version
    // older than 0.2.5.0.
    ge::ui::Widget* widgetFromBinaryFile(const std::string& fileName);

    // "a.b.c.d" as a*1000 + b*100 + c*10 + d; 0 for a text shorter than 7 characters; parts
    // missing after the last dot count 0.
    static int getVersionInteger(const char* version);

    void setFilePath(const std::string& path) { filePath = path; }
    const std::string& getFilePath() const { return filePath; }

    void recordFileDesignSize(const std::string& fileName, const ge::Size& size);
    // The recorded size, zero for a file never read.
    ge::Size getFileDesignSize(const std::string& fileName) const;

    // Who takes the files' actions: not owned; null (the default) is the legacy UI action manager.
    void setActionsLoader(GUIActionsLoaderProtocol* loader) { actionsLoader = loader; }
    GUIActionsLoaderProtocol* getActionsLoader() const;

    // The reader class of the first widget class the widget is (subclasses first), "WidgetReader"
    // for any other widget, empty without one.
    static std::string readerNameForWidget(const ge::ui::Widget* widget);
    // The current class name for a legacy one ("Panel" is "Layout"), + "Reader".
    static std::string readerNameForClass(const std::string& className);
    // The object factory's object of the (current) class name when it is a widget, else null.
    static ge::ui::Widget* createWidgetByClassName(const std::string& className);
    // The object factory's object of that name when it is a widget reader, else null.
    static WidgetReaderProtocol* createReaderByName(const std::string& readerName);

    void registerCustomWidgetParser(const std::string& className, ge::Ref* object, CustomParseCallback callback);
    // Runs the class's parser when one is registered; false when none is.
    bool applyCustomParser(const std::string& className, ge::ui::Widget* widget,
                           const rapidjson::Value& customOptions) const;

private:
    ge::ui::Widget* widgetFromJsonText(const std::string& fileName);
    ge::ui::Widget* widgetFromBinaryData(const std::string& fileName);
    GUIReader();

    std::string filePath;
    ge::ValueMap fileDesignSizes;
    std::map<std::string, CustomParseCallback> customParseCallbacks;
    ge::Map<std::string, ge::Ref*> customParsers;
    GUIActionsLoaderProtocol* actionsLoader = nullptr;
};

} // namespace studio
