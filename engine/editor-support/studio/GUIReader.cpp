// studio::GUIReader: the older UI files (JSON or binary) turned into widget trees.
#include "studio/GUIReader.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <rapidjson/document.h>

#include "base/Data.h"
#include "base/FileUtils.h"
#include "base/LoadBudget.h"
#include "base/Log.h"
#include "base/ObjectFactory.h"
#include "studio/ActionManagerEx.h"
#include "studio/BinaryLoader.h"
#include "studio/JsonValueHelper.h"
#include "studio/NodeFileVerifier.h"
#include "studio/ReaderKinds.h"
#include "studio/WidgetPropertiesReader0250.h"
#include "studio/WidgetPropertiesReader0300.h"
#include "studio/WidgetReaderProtocol.h"
#include "ui/UIButton.h"
#include "ui/UICheckBox.h"
#include "ui/UIImageView.h"
#include "ui/UIListView.h"
#include "ui/UILoadingBar.h"
#include "ui/UIPageView.h"
#include "ui/UISlider.h"
#include "ui/UIText.h"
#include "ui/UITextAtlas.h"
#include "ui/UITextBMFont.h"
#include "ui/UITextField.h"

namespace studio {

namespace {

// Loads a UI file and hands the parsed document to the properties reader that fits its version,
// which builds the widget tree. Both entry points check that the file is there and run the load
// under a LoadBudget; JSON goes to the 0250 or the 0300 reader, binary to the 0300 reader alone.
// One shared instance, made on demand, remembers the folder of the last load, design sizes by file
// name and custom parsers by class name. The remaining methods map widgets and class names to
// objects and readers made by the object factory.
GUIReader* sharedReader = nullptr;

// Files of this version and later name their widgets' readers by class.
constexpr int kClassReadersVersion = 250;
// Keeps the weighted sum in getVersionInteger far from overflow: four parts at the limit add up to
// 1111 times it, about 1.1e15, while a long long holds about 9.2e18.
constexpr long long kPartLimit = 1000000000000LL;

// "ui/menu/main.json" gives "ui/menu/", with the slash, so a relative name can be appended
// directly; a bare file name gives an empty prefix.
std::string folderPrefixOf(const std::string& fileName) {
    size_t slash = fileName.rfind('/');
    return slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
}

// True for derived classes as well, which is why the order of the tests in readerNameForWidget
// matters.
template <class T>
bool isA(const ge::ui::Widget* widget) {
    return dynamic_cast<const T*>(widget) != nullptr;
}

} // namespace

GUIReader* GUIReader::getInstance() {
    if (!sharedReader) sharedReader = new GUIReader();
    return sharedReader;
}

void GUIReader::destroyInstance() {
    if (sharedReader) sharedReader->release();
    // Cleared so that the next getInstance makes a new reader, without the design sizes and custom
    // parsers of the old one.
    sharedReader = nullptr;
}

GUIReader::GUIReader() { registerReaderKinds(); }

int GUIReader::getVersionInteger(const char* version) {
    if (!version || std::strlen(version) < 7) return 0;
    // Missing parts (fewer than three dots) count 0; numbers too large for the sum saturate.
    long long parts[4] = {0, 0, 0, 0};
    const char* p = version;
    for (int i = 0; i < 4 && p; ++i) {
        // strtoll stops at the dot, gives 0 where no digits start the part, and returns its
        // extreme value on overflow, which the clamp then cuts down.
        parts[i] = std::clamp(std::strtoll(p, nullptr, 10), -kPartLimit, kPartLimit);
        p = std::strchr(p, '.');
        if (p) ++p;
    }
    long long number = parts[0] * 1000 + parts[1] * 100 + parts[2] * 10 + parts[3];
    // The sum can be larger than an int, so it is limited before the cast.
    return static_cast<int>(std::clamp<long long>(number, INT_MIN, INT_MAX));
}

GUIActionsLoaderProtocol* GUIReader::getActionsLoader() const {
    return actionsLoader ? actionsLoader : ActionManagerEx::getInstance();
}

// Stores two entries per file, "a.jsonwidth" and "a.jsonheight" for "a.json". Recording the same
// file again overwrites them, and a lookup must spell the name exactly the same way.
void GUIReader::recordFileDesignSize(const std::string& fileName, const ge::Size& size) {
    fileDesignSizes[fileName + "width"] = ge::Value(size.width);
    fileDesignSizes[fileName + "height"] = ge::Value(size.height);
}

ge::Size GUIReader::getFileDesignSize(const std::string& fileName) const {
    auto width = fileDesignSizes.find(fileName + "width"), height = fileDesignSizes.find(fileName + "height");
    // A file that was never recorded reports a size of 0 by 0.
    if (width == fileDesignSizes.end() || height == fileDesignSizes.end()) return ge::Size(0, 0);
    return ge::Size(width->second.asFloat(), height->second.asFloat());
}

// [SECTION] Entry points

ge::ui::Widget* GUIReader::widgetFromJsonFile(const std::string& fileName) {
    if (!ge::FileUtils::getInstance()->fileIsThereFor("UI file", fileName)) return nullptr;
    return ge::LoadBudget::guard("UI file", fileName, [&]() -> ge::ui::Widget* {
        // One load with every picture, sheet and font its widgets name.
        ge::LoadBudget::Scope load(ge::FileUtils::getInstance()->fullPathForFilename(fileName));
        ge::ui::Widget* root = widgetFromJsonText(fileName);
        // Tested after the tree is built, because loading what the widgets name is part of the
        // same budget; a tree that went over it is not handed out.
        return load.exceeded() ? nullptr : root;
    });
}

ge::ui::Widget* GUIReader::widgetFromJsonText(const std::string& fileName) {
    // Set before the reader runs, since it is passed on as the folder of the file's resources.
    filePath = folderPrefixOf(fileName);
    std::string text = ge::FileUtils::getInstance()->getStringFromFile(fileName);
    rapidjson::Document document;
    document.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
    // An empty file is a parse error too. The object test has to precede the version lookup, which
    // reads a member.
    if (document.HasParseError() || !document.IsObject()) {
        ge::logWarning("cannot load the UI file \"%s\": not a JSON object", fileName.c_str());
        return nullptr;
    }
    const char* version = JsonValueHelper::getInstance()->getStringValue(document, "version");
    std::unique_ptr<WidgetPropertiesReader> reader;
    if (version && getVersionInteger(version) >= kClassReadersVersion)
        reader = std::make_unique<WidgetPropertiesReader0300>();
    else
        reader = std::make_unique<WidgetPropertiesReader0250>();
    return reader->createWidgetFromJson(document, filePath, fileName);
}

ge::ui::Widget* GUIReader::widgetFromBinaryFile(const std::string& fileName) {
    if (!ge::FileUtils::getInstance()->fileIsThereFor("UI file", fileName)) return nullptr;
    return ge::LoadBudget::guard("UI file", fileName, [&]() -> ge::ui::Widget* {
        ge::LoadBudget::Scope load(ge::FileUtils::getInstance()->fullPathForFilename(fileName));
        ge::ui::Widget* root = widgetFromBinaryData(fileName);
        // As for JSON, an overrun shows only once the tree is made, and the caller then gets null.
        return load.exceeded() ? nullptr : root;
    });
}

ge::ui::Widget* GUIReader::widgetFromBinaryData(const std::string& fileName) {
    filePath = folderPrefixOf(fileName);
    ge::FileUtils* files = ge::FileUtils::getInstance();
    ge::Data data = files->getDataFromFile(files->fullPathForFilename(fileName));
    if (data.isNull() || data.getSize() == 0) return nullptr;
    // Has to outlive the widget creation at the end: the nodes are read through it, and version
    // points to text obtained from it.
    BinaryLoader loader;
    if (!loader.readBinaryBuffer(reinterpret_cast<const char*>(data.getBytes()), static_cast<size_t>(data.getSize())))
        return nullptr;
    const stExpBinaryNode* root = loader.getRootNode();
    int type = root->getType(&loader);
    if (type != 3 && type != 4) return nullptr;
    const char* version = "";
    const stExpBinaryNode* members = root->getChildren(&loader);
    // Stops at the first "version" member; the null test covers a root without a member array.
    for (int i = 0; members && i < root->getChildCount(); ++i) {
        if (std::strcmp(members[i].getName(&loader), "version") == 0) {
            version = members[i].getValue(&loader);
            break;
        }
    }
    // The older era's binary files are not read.
    if (getVersionInteger(version) < kClassReadersVersion) return nullptr;
    WidgetPropertiesReader0300 reader;
    // This route gives the reader its folder beforehand, where the JSON route passes it as an
    // argument.
    reader.setFilePrefix(filePath);
    return reader.createWidgetFromBinaryDocument(&loader, root, fileName);
}

// [SECTION] Classes and readers by name

std::string GUIReader::readerNameForWidget(const ge::ui::Widget* widget) {
    // The first match wins, so a class must be tested before any class it derives from; the
    // general ScrollView and Layout therefore come last, and whatever matches nothing gets the
    // plain widget reader.
    if (!widget) return "";
    if (isA<ge::ui::Button>(widget)) return "ButtonReader";
    if (isA<ge::ui::CheckBox>(widget)) return "CheckBoxReader";
    if (isA<ge::ui::ImageView>(widget)) return "ImageViewReader";
    if (isA<ge::ui::TextAtlas>(widget)) return "TextAtlasReader";
    if (isA<ge::ui::TextBMFont>(widget)) return "TextBMFontReader";
    if (isA<ge::ui::Text>(widget)) return "TextReader";
    if (isA<ge::ui::LoadingBar>(widget)) return "LoadingBarReader";
    if (isA<ge::ui::Slider>(widget)) return "SliderReader";
    if (isA<ge::ui::TextField>(widget)) return "TextFieldReader";
    if (isA<ge::ui::ListView>(widget)) return "ListViewReader";
    if (isA<ge::ui::PageView>(widget)) return "PageViewReader";
    if (isA<ge::ui::ScrollView>(widget)) return "ScrollViewReader";
    if (isA<ge::ui::Layout>(widget)) return "LayoutReader";
    return "WidgetReader";
}

// Maps the class name just as createWidgetByClassName does, so widget and reader are chosen from
// the same name.
std::string GUIReader::readerNameForClass(const std::string& className) {
    return NodeFileVerifier::widgetClassNameFor(className) + "Reader";
}

ge::ui::Widget* GUIReader::createWidgetByClassName(const std::string& className) {
    ge::Ref* object = ge::ObjectFactory::getInstance()->createObject(NodeFileVerifier::widgetClassNameFor(className));
    // The cast gives null for a null object as well as for one that is not a widget, so callers
    // must test the result.
    return dynamic_cast<ge::ui::Widget*>(object);
}

WidgetReaderProtocol* GUIReader::createReaderByName(const std::string& readerName) {
    // Callable before any reader or loader is made: the kinds are registered on first need.
    registerReaderKinds();
    return dynamic_cast<WidgetReaderProtocol*>(ge::ObjectFactory::getInstance()->createObject(readerName));
}

// Object and member callback are kept in separate maps under the same class name;
// applyCustomParser needs both.
void GUIReader::registerCustomWidgetParser(const std::string& className, ge::Ref* object,
                                           CustomParseCallback callback) {
    customParsers.insert(className, object);
    customParseCallbacks[className] = callback;
}

// Returns false without touching the widget when the class has no usable parser; true means the
// callback ran, not that it accepted the options.
bool GUIReader::applyCustomParser(const std::string& className, ge::ui::Widget* widget,
                                  const rapidjson::Value& customOptions) const {
    ge::Ref* object = customParsers.at(className);
    auto callback = customParseCallbacks.find(className);
    if (!object || callback == customParseCallbacks.end() || !callback->second) return false;
    (object->*(callback->second))(className, widget, customOptions);
    return true;
}

} // namespace studio
