// registerUiModuleExtras: the generated "geui" classes, then the hand-written functions that
// take Lua handlers (the widgets' event listeners, the edit box's script handler) and the
// layout parameter's margin as a table; then the video player and the focus listener
// (LuaUIVideoPlayer.cpp, LuaUIFocusListener.cpp). Main thread only.
#include <lua.hpp>

#include <utility>

#include "LuaAppModules.h"
#include "LuaBindingSupport.h"
#include "LuaEngine.h"
#include "LuaStack.h"
#include "LuaUIModuleExtras.h"
#include "ScriptHandlerMgr.h"
#include "generated/LuaGeneratedModules.h"
#include "tolua_fix.h"
#include "ui/UICheckBox.h"
#include "ui/UIEditBox.h"
#include "ui/UILayoutParameter.h"
#include "ui/UIListView.h"
#include "ui/UIPageView.h"
#include "ui/UIScrollView.h"
#include "ui/UISlider.h"
#include "ui/UITextField.h"
#include "ui/UIWidget.h"

namespace ge {

LuaStack* luaStackOfState(lua_State* L) {
    LuaEngine* engine = LuaEngine::existingInstance();
    LuaStack* stack = engine ? engine->luaStack() : nullptr;
    return stack && stack->luaState() == L ? stack : nullptr;
}

void luaCallSenderEventHandler(lua_State* L, int handler, Ref* sender, int eventType) {
    LuaStack* stack = luaStackOfState(L);
    if (!stack || handler == 0) return;
    stack->pushObject(sender, "ge.Ref");
    stack->pushInt(eventType);
    stack->callHandler(handler, 2);
    stack->clearStack();
}

// Named apart from the generated bindings of the same names, which may share a unity file.
namespace lua_ui_manual {
namespace {

// Calls the handler with the sender and the number of the event. The widget's entry holds the
// id it was registered with; each copy of the callback (the widget's own stored one, a clone's,
// a list view's default item's) takes an id of its own and gives it back when it goes, so a clone
// goes on calling after the widget it was copied from is gone.
class SenderEventHandler {
public:
    SenderEventHandler(lua_State* state, int handler) : state(state), handler(handler) {}
    SenderEventHandler(const SenderEventHandler& other) : state(other.state), handler(duplicate(other.handler)), owned(true) {}
    SenderEventHandler(SenderEventHandler&& other) noexcept
        : state(other.state), handler(other.handler), owned(other.owned) {
        other.owned = false;
    }
    SenderEventHandler& operator=(const SenderEventHandler&) = delete;
    SenderEventHandler& operator=(SenderEventHandler&&) = delete;
    ~SenderEventHandler() {
        if (!owned || handler == 0) return;
        if (ScriptEngineProtocol* engine = ScriptEngineManager::getInstalledEngine()) engine->releaseHandler(handler);
    }

    template <class Type>
    void operator()(Ref* sender, Type type) const {
        luaCallSenderEventHandler(state, handler, sender, static_cast<int>(type));
    }

private:
    static int duplicate(int handler) {
        ScriptEngineProtocol* engine = ScriptEngineManager::getInstalledEngine();
        return engine && handler != 0 ? engine->duplicateHandler(handler) : 0;
    }

    lua_State* state;
    int handler;
    bool owned = false;
};

// A widget callback of the given kind that calls the handler with the sender and the number
// of the event.
template <class Callback>
Callback senderEventCallback(lua_State* L, int handler) {
    return Callback(SenderEventHandler(luaEngineStateOf(L), handler));
}

// The widget replaces its earlier callback of that kind; the earlier handler id stays entered
// under the widget, so every id lives until the widget dies.
template <class Widget, class Install>
int addWidgetListener(lua_State* L, Widget* self, const char* method, const char* className, Install install) {
    const int argc = luaArgumentCount(L);
    if (argc != 1) return luaErrorMethodArgumentCount(L, method, className, argc, 1);
    const int handler = luaHandlerArgument(L, 2);
    install(self, handler);
    if (handler != 0) ScriptHandlerMgr::getInstance()->registerCustomHandler(static_cast<Ref*>(self), handler);
    return 0;
}

int lua_ge_Widget_addTouchEventListener(lua_State* L) {
    auto* self = luaSelf<ui::Widget>(L, "geui.Widget", "lua_ge_Widget_addTouchEventListener");
    return addWidgetListener(L, self, "addTouchEventListener", "Widget", [L](ui::Widget* w, int handler) {
        w->addTouchEventListener(senderEventCallback<ui::Widget::WidgetTouchCallback>(L, handler));
    });
}

int lua_ge_CheckBox_addEventListener(lua_State* L) {
    auto* self = luaSelf<ui::CheckBox>(L, "geui.CheckBox", "lua_ge_CheckBox_addEventListener");
    return addWidgetListener(L, self, "addEventListener", "CheckBox", [L](ui::CheckBox* w, int handler) {
        w->addEventListener(senderEventCallback<ui::CheckBox::ccCheckBoxCallback>(L, handler));
    });
}

int lua_ge_Slider_addEventListener(lua_State* L) {
    auto* self = luaSelf<ui::Slider>(L, "geui.Slider", "lua_ge_Slider_addEventListener");
    return addWidgetListener(L, self, "addEventListener", "Slider", [L](ui::Slider* w, int handler) {
        w->addEventListener(senderEventCallback<ui::Slider::ccSliderCallback>(L, handler));
    });
}

int lua_ge_TextField_addEventListener(lua_State* L) {
    auto* self = luaSelf<ui::TextField>(L, "geui.TextField", "lua_ge_TextField_addEventListener");
    return addWidgetListener(L, self, "addEventListener", "TextField", [L](ui::TextField* w, int handler) {
        w->addEventListener(senderEventCallback<ui::TextField::ccTextFieldCallback>(L, handler));
    });
}

int lua_ge_PageView_addEventListener(lua_State* L) {
    auto* self = luaSelf<ui::PageView>(L, "geui.PageView", "lua_ge_PageView_addEventListener");
    return addWidgetListener(L, self, "addEventListener", "PageView", [L](ui::PageView* w, int handler) {
        w->addEventListener(senderEventCallback<ui::PageView::PageViewCallback>(L, handler));
    });
}

int lua_ge_ScrollView_addEventListener(lua_State* L) {
    auto* self = luaSelf<ui::ScrollView>(L, "geui.ScrollView", "lua_ge_ScrollView_addEventListener");
    return addWidgetListener(L, self, "addEventListener", "ScrollView", [L](ui::ScrollView* w, int handler) {
        w->addEventListener(senderEventCallback<ui::ScrollView::ccScrollViewCallback>(L, handler));
    });
}

int lua_ge_ListView_addEventListener(lua_State* L) {
    auto* self = luaSelf<ui::ListView>(L, "geui.ListView", "lua_ge_ListView_addEventListener");
    return addWidgetListener(L, self, "addEventListener", "ListView", [L](ui::ListView* w, int handler) {
        w->addEventListener(senderEventCallback<ui::ListView::ccListViewCallback>(L, handler));
    });
}

// The scroll events every UI scroll view has, which the list view's own addEventListener hides.
int lua_ge_ListView_addScrollViewEventListener(lua_State* L) {
    auto* self = luaSelf<ui::ListView>(L, "geui.ListView", "lua_ge_ListView_addScrollViewEventListener");
    return addWidgetListener(L, self, "addScrollViewEventListener", "ListView", [L](ui::ListView* w, int handler) {
        w->ui::ScrollView::addEventListener(senderEventCallback<ui::ScrollView::ccScrollViewCallback>(L, handler));
    });
}

// Ordinary indexing, so a value that cannot be indexed raises the interpreter's own error.
float marginField(lua_State* L, const char* name) {
    lua_getfield(L, 2, name);
    const float value = lua_type(L, -1) == LUA_TNUMBER ? static_cast<float>(lua_tonumber(L, -1)) : 0.0f;
    lua_pop(L, 1);
    return value;
}

int lua_ge_LayoutParameter_setMargin(lua_State* L) {
    auto* self = luaSelf<ui::LayoutParameter>(L, "geui.LayoutParameter", "lua_ge_LayoutParameter_setMargin");
    const int argc = luaArgumentCount(L);
    if (argc != 1) return luaErrorMethodArgumentCount(L, "setMargin", "LayoutParameter", argc, 1);
    ui::Margin margin;
    margin.left = marginField(L, "left");
    margin.top = marginField(L, "top");
    margin.right = marginField(L, "right");
    margin.bottom = marginField(L, "bottom");
    self->setMargin(margin);
    return 0;
}

int lua_ge_LayoutParameter_getMargin(lua_State* L) {
    auto* self = luaSelf<ui::LayoutParameter>(L, "geui.LayoutParameter", "lua_ge_LayoutParameter_getMargin");
    const int argc = luaArgumentCount(L);
    if (argc != 0) return luaErrorMethodArgumentCount(L, "getMargin", "LayoutParameter", argc, 0);
    const ui::Margin& margin = self->getMargin();
    lua_createtable(L, 0, 4);
    const std::pair<const char*, float> fields[] = {
        {"left", margin.left}, {"top", margin.top}, {"right", margin.right}, {"bottom", margin.bottom}};
    for (const auto& field : fields) {
        lua_pushnumber(L, field.second);
        lua_setfield(L, -2, field.first);
    }
    return 1;
}

// The box keeps one id: registering releases the previous one (the box's own rule).
int editBoxArgumentCount(lua_State* L, const char* luaName, int argc, int expected) {
    return luaL_error(L, "%s function of EditBox  has wrong number of arguments: %d, was expecting %d\n", luaName,
                      argc, expected);
}

int lua_ge_EditBox_registerScriptEditBoxHandler(lua_State* L) {
    auto* self = luaSelf<ui::EditBox>(L, "geui.EditBox", "lua_ge_EditBox_registerScriptEditBoxHandler");
    const int argc = luaArgumentCount(L);
    if (argc != 1) return editBoxArgumentCount(L, "geui.EditBox:registerScriptEditBoxHandler", argc, 1);
    self->registerScriptEditBoxHandler(luaHandlerArgument(L, 2));
    return 0;
}

int lua_ge_EditBox_unregisterScriptEditBoxHandler(lua_State* L) {
    auto* self = luaSelf<ui::EditBox>(L, "geui.EditBox", "lua_ge_EditBox_unregisterScriptEditBoxHandler");
    const int argc = luaArgumentCount(L);
    if (argc != 0) return editBoxArgumentCount(L, "geui.EditBox:unregisterScriptEditBoxHandler", argc, 0);
    self->unregisterScriptEditBoxHandler();
    return 0;
}

} // namespace
} // namespace lua_ui_manual

int registerUiModuleExtras(lua_State* L) {
    if (!luaGlobalTableIsTable(L)) return 0;
    registerGeneratedUiModule(L);
    using namespace lua_ui_manual;
    luaExtendClass(L, "geui.Widget", {{"addTouchEventListener", lua_ge_Widget_addTouchEventListener}});
    luaExtendClass(L, "geui.CheckBox", {{"addEventListener", lua_ge_CheckBox_addEventListener}});
    luaExtendClass(L, "geui.Slider", {{"addEventListener", lua_ge_Slider_addEventListener}});
    luaExtendClass(L, "geui.TextField", {{"addEventListener", lua_ge_TextField_addEventListener}});
    luaExtendClass(L, "geui.PageView", {{"addEventListener", lua_ge_PageView_addEventListener}});
    luaExtendClass(L, "geui.ScrollView", {{"addEventListener", lua_ge_ScrollView_addEventListener}});
    luaExtendClass(L, "geui.ListView", {{"addEventListener", lua_ge_ListView_addEventListener},
                                        {"addScrollViewEventListener", lua_ge_ListView_addScrollViewEventListener}});
    luaExtendClass(L, "geui.LayoutParameter", {{"setMargin", lua_ge_LayoutParameter_setMargin},
                                               {"getMargin", lua_ge_LayoutParameter_getMargin}});
    luaExtendClass(L, "geui.EditBox",
                   {{"registerScriptEditBoxHandler", lua_ge_EditBox_registerScriptEditBoxHandler},
                    {"unregisterScriptEditBoxHandler", lua_ge_EditBox_unregisterScriptEditBoxHandler}});
    registerGeneratedVideoPlayerModule(L);
    registerVideoPlayerExtras(L);
    registerFocusListenerExtras(L);
    return 1;
}

} // namespace ge
