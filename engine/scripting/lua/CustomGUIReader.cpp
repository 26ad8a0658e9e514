// studio::CustomGUIReader: the script's create and properties functions called. Main thread only.
#include "CustomGUIReader.h"

#include <new>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "LuaBasicConversions.h"
#include "LuaEngine.h"
#include "LuaStack.h"
#include "base/ObjectFactory.h"
#include "base/RefPtr.h"
#include "base/ScriptSupport.h"
#include "studio/GUIReader.h"
#include "ui/UIWidget.h"

namespace studio {

namespace {

ge::LuaStack* scriptStack() {
    ge::LuaEngine* engine = ge::LuaEngine::existingInstance();
    return engine ? engine->luaStack() : nullptr;
}

} // namespace

CustomGUIReader* CustomGUIReader::create(const std::string& widgetClass, int createHandler, int propertiesHandler) {
    auto* reader = new (std::nothrow) CustomGUIReader();
    if (!reader) return nullptr;
    reader->className = widgetClass;
    reader->createFunction = createHandler;
    reader->setPropertiesFunction = propertiesHandler;

    // The factory's record holds the reader for as long as the record lives; a record the
    // factory refuses (the name is taken) lets go of it again at once.
    ge::RefPtr<CustomGUIReader> held(reader);
    ge::ObjectFactory::TypeInfo type;
    type.className = widgetClass;
    type.creatorFunction = [held]() { return held->createInstance(); };
    ge::ObjectFactory::getInstance()->registerType(type);

    // The UI reader's map retains its parsers and releases the one it replaces.
    GUIReader::getInstance()->registerCustomWidgetParser(
        widgetClass, reader, static_cast<GUIReader::CustomParseCallback>(&CustomGUIReader::applyCustomProperties));
    return reader;
}

CustomGUIReader::~CustomGUIReader() {
    ge::ScriptEngineProtocol* engine = ge::ScriptEngineManager::getInstalledEngine();
    for (int* handler : {&createFunction, &setPropertiesFunction}) {
        if (*handler != 0 && engine) engine->releaseHandler(*handler);
        *handler = 0;
    }
}

ge::Ref* CustomGUIReader::createInstance() {
    ge::LuaStack* stack = scriptStack();
    if (!stack || createFunction == 0) return nullptr;
    ge::Ref* object = nullptr;
    stack->callHandlerWithCallback(createFunction, 0, 1, [&object](lua_State* L, int) {
        ge::Ref* result = nullptr;
        // Nil, a plain value or a foreign userdata all give no object.
        if (lua_isuserdata(L, -1) && luaval_to_object(L, lua_gettop(L), "ge.Ref", &result)) object = result;
    });
    return object;
}

void CustomGUIReader::applyCustomProperties(const std::string& typeName, ge::ui::Widget* widget,
                                            const rapidjson::Value& options) {
    if (setPropertiesFunction == 0) return;
    ge::LuaStack* stack = scriptStack();
    if (!stack) return;
    rapidjson::StringBuffer buffer(nullptr, 256);
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    options.Accept(writer);
    stack->pushString(typeName.c_str(), static_cast<int>(typeName.size()));
    stack->pushObject(widget, "ge.Ref");
    stack->pushString(buffer.GetString(), static_cast<int>(buffer.GetSize()));
    stack->callHandler(setPropertiesFunction, 3);
}

} // namespace studio
