// Menus and menu items built from scripts: the creation forms, toggles, tap handlers and the
// layout from a list of counts, with their count errors.
#include "LuaManualBindingsSupport.h"

namespace {

using Mgr = ge::ScriptHandlerMgr;

// Each test runs a Lua chunk through run, which answers an empty string on success and the error
// text otherwise, then compares the globals the chunk left with the engine objects behind them.
// SetUp puts the items a and b, a plain node and an empty table calls into the Lua state. Taps
// leave two separate trails: script handlers append to the Lua table calls, while the items' own
// engine callbacks push their tag to engineCalls. A test can therefore tell which of the two ran,
// and how often.
class MenuBindingsTest : public luatest::ManualBindingsFixture {
protected:
    void SetUp() override {
        ManualBindingsFixture::SetUp();
        a = item("a", 1);
        b = item("b", 2);
        node = ge::Node::create();
        setGlobal("node", node, "ge.Node");
        ASSERT_EQ(run("calls = {}"), "");
    }

    ge::MenuItem* item(const char* global, int tag) {
        // The callback captures this, so the item must not be activated after the fixture is gone.
        ge::MenuItem* made = ge::MenuItem::create([this, tag](ge::Ref*) { engineCalls.push_back(tag); });
        made->setTag(tag);
        // A size other than zero gives the row and column layouts real item extents to work with.
        made->setContentSize(ge::Size(40, 20));
        setGlobal(global, made, "ge.MenuItem");
        return made;
    }

    // Copies the children into a plain vector, so that one comparison covers their number, order
    // and identity.
    static std::vector<ge::Node*> children(ge::Node* parent) {
        std::vector<ge::Node*> out;
        for (ge::Node* child : parent->getChildren()) out.push_back(child);
        return out;
    }

    // Plain pointers that the fixture does not retain: they are valid only as long as the engine
    // keeps the objects.
    ge::MenuItem* a = nullptr;
    ge::MenuItem* b = nullptr;
    ge::Node* node = nullptr;
    std::vector<int> engineCalls;
};

TEST_F(MenuBindingsTest, createTakesTheMenuItemsAmongItsArgumentsInOrder) {
    // The nil stands between the two items on purpose: reading that stopped at the first nil would
    // lose b. A create without arguments must still give a menu.
    ASSERT_EQ(run("empty = ge.Menu:create()\n"
                  "menu = ge.Menu:create(a, nil, b)\n"
                  "kind = tolua.type(menu)"),
              "");
    EXPECT_EQ(text("kind"), "ge.Menu");
    ge::Menu* empty = objectGlobal<ge::Menu>("empty", "ge.Menu");
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->getChildren().empty());
    ge::Menu* menu = objectGlobal<ge::Menu>("menu", "ge.Menu");
    ASSERT_NE(menu, nullptr);
    // The comparison is by pointer: the menu holds the very items the script passed, and the nil
    // leaves no gap.
    EXPECT_EQ(children(menu), (std::vector<ge::Node*>{a, b}));
}

TEST_F(MenuBindingsTest, anArgumentThatIsNoMenuItemIsSkipped) {
    ge::MenuItem* c = item("c", 3);
    ge::MenuItem* d = item("d", 4);
    // The arguments to skip are of different kinds: an engine object of another class, a number, a
    // string and, for the toggle, a nil. None of them raises an error.
    ASSERT_EQ(run("mixed = ge.Menu:create(b, node, 5, 'x', a)\n"
                  "toggle = ge.MenuItemToggle:create(c, nil, node, d)"),
              "");
    ge::Menu* mixed = objectGlobal<ge::Menu>("mixed", "ge.Menu");
    ASSERT_NE(mixed, nullptr);
    // b comes before a although it was made later and has the higher tag, so the order can only
    // come from the arguments.
    EXPECT_EQ(children(mixed), (std::vector<ge::Node*>{b, a}));
    auto* toggle = objectGlobal<ge::MenuItemToggle>("toggle", "ge.MenuItemToggle");
    ASSERT_NE(toggle, nullptr);
    // Asserted, not just expected, because the at calls below would read out of range on a shorter
    // list.
    ASSERT_EQ(toggle->getSubItems().size(), 2u);
    EXPECT_EQ(toggle->getSubItems().at(0), c);
    EXPECT_EQ(toggle->getSubItems().at(1), d);
}

TEST_F(MenuBindingsTest, aToggleShowsItsFirstItemAndSwitchesBeforeTheTapHandlerRuns) {
    // Gives the script a way to read the selected index from inside the handler. Reading it from
    // C++ after activate would show the final index but not whether the switch came before the
    // handler.
    ge::luaExtendClass(L, "ge.MenuItemToggle", {{"shownIndex", [](lua_State* state) {
                                                    auto* self = ge::luaSelf<ge::MenuItemToggle>(
                                                        state, "ge.MenuItemToggle", "shownIndex");
                                                    lua_pushinteger(state, self->getSelectedIndex());
                                                    return 1;
                                                }}});
    ASSERT_EQ(run("t = ge.MenuItemToggle:create(a, b)\n"
                  "t:registerScriptTapHandler(function(tag, item)\n"
                  "  calls[#calls + 1] = tag .. ' ' .. tolua.type(item) .. ' ' .. tostring(item == t) .. ' ' .."
                  "    item:shownIndex() end)"),
              "");
    auto* toggle = objectGlobal<ge::MenuItemToggle>("t", "ge.MenuItemToggle");
    ASSERT_NE(toggle, nullptr);
    // The tag is set after the handler was registered, yet the handler reports 9: it is read at
    // the tap, not at registration.
    toggle->setTag(9);
    EXPECT_EQ(toggle->getSelectedItem(), a);
    // The shown item is also a child of the toggle, found under kCurrentItemTag.
    EXPECT_EQ(toggle->getChildByTag(ge::MenuItemToggle::kCurrentItemTag), a);
    toggle->activate();
    EXPECT_EQ(toggle->getSelectedItem(), b);
    // The index starts at 0 for a and the tap moves it to 1 for b. A handler called before the
    // switch would have ended its line in 0.
    EXPECT_EQ(strings("calls"), (std::vector<std::string>{"9 ge.MenuItemToggle true 1"}));
}

TEST_F(MenuBindingsTest, anUnregisteredTapRunsOnlyTheItemsOwnCallback) {
    ASSERT_EQ(run("a:registerScriptTapHandler(function(tag, item) calls[#calls + 1] = tag .. ' ' .. "
                  "tolua.type(item) end)"),
              "");
    // The first tap runs both sides: calls gets one line and engineCalls gets a 1. After the
    // unregistration below, the second tap adds only another 1 to engineCalls.
    a->activate();
    ASSERT_EQ(run("a:unregisterScriptTapHandler()"), "");
    a->activate();
    EXPECT_EQ(strings("calls"), (std::vector<std::string>{"1 ge.MenuItem"}));
    EXPECT_EQ(engineCalls, (std::vector<int>{1, 1}));
    // An id of 0 means that no handler is registered for the item.
    EXPECT_EQ(Mgr::getInstance()->getObjectHandler(a, Mgr::kMenuClicked), 0);
}

TEST_F(MenuBindingsTest, itemCreatorsPushTheirOwnClass) {
    ge::Node* normal = ge::Node::create();
    ge::Node* selected = ge::Node::create();
    // Only the normal image gets a size, so the 30 by 12 expected of the sprite item below must
    // come from it.
    normal->setContentSize(ge::Size(30, 12));
    setGlobal("normal", normal, "ge.Node");
    setGlobal("selected", selected, "ge.Node");
    // Two images are enough for a sprite item; the disabled image then stays null.
    ASSERT_EQ(run("sprite = ge.MenuItemSprite:create(normal, selected)\n"
                  "kinds = {tolua.type(ge.MenuItemImage:create()), tolua.type(ge.MenuItemLabel:create(node)),\n"
                  "  tolua.type(sprite)}"),
              "");
    EXPECT_EQ(strings("kinds"),
              (std::vector<std::string>{"ge.MenuItemImage", "ge.MenuItemLabel", "ge.MenuItemSprite"}));
    auto* sprite = objectGlobal<ge::MenuItemSprite>("sprite", "ge.MenuItemSprite");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getNormalImage(), normal);
    EXPECT_EQ(sprite->getSelectedImage(), selected);
    EXPECT_EQ(sprite->getDisabledImage(), nullptr);
    EXPECT_EQ(sprite->getContentSize(), ge::Size(30, 12));
    // select('#') counts returned values, so 0 means that nothing at all was pushed. A pushed nil
    // would count as 1.
    ASSERT_EQ(run("none = select('#', ge.MenuItemLabel:create(42))"), "");
    EXPECT_EQ(number("none"), 0) << "a value that does not convert reaches no creator";
}

TEST_F(MenuBindingsTest, alignItemsInRowsHandsTheCountsToTheMenu) {
    // Makes a menu of five items with the tags 10 to 14 and the globals s0 to s4 or n0 to n4.
    // Different prefixes keep the second set from replacing the globals of the first.
    auto fiveItems = [this](const char* prefix) {
        ge::Vector<ge::MenuItem*> items;
        for (int i = 0; i < 5; ++i) {
            const std::string name = std::string(prefix) + std::to_string(i);
            items.pushBack(item(name.c_str(), 10 + i));
        }
        return ge::Menu::createWithArray(items);
    };
    ge::Menu* scripted = fiveItems("s");
    ge::Menu* native = fiveItems("n");
    setGlobal("menu", scripted, "ge.Menu");
    // The same counts go once through the script and once straight to the engine, so the native
    // menu supplies the expected positions and no layout numbers are written here. The counts 2
    // and 3 add up to the five items.
    ASSERT_EQ(run("menu:alignItemsInRows(2, 3)"), "");
    native->alignItemsInRowsWithArray({ge::Value(2.0), ge::Value(3.0)});
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(scripted->getChildren().at(i)->getPosition(), native->getChildren().at(i)->getPosition()) << i;
    }
    // The columns are laid out on the menus that already have row positions. A scripted call
    // without effect would leave those in place and differ from the native menu.
    ASSERT_EQ(run("menu:alignItemsInColumns(3, 2)"), "");
    native->alignItemsInColumnsWithArray({ge::Value(3.0), ge::Value(2.0)});
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(scripted->getChildren().at(i)->getPosition(), native->getChildren().at(i)->getPosition()) << i;
    }
}

// A chunk to run and the text its error must end with. Whatever stands before that ending is not
// compared.
struct MenuCountCase {
    const char* code;
    const char* message;
};

class MenuCountErrorTest : public MenuBindingsTest, public ::testing::WithParamInterface<MenuCountCase> {};

TEST_P(MenuCountErrorTest, wrongCountRaisesAndRegistersNothing) {
    // Registers a valid handler first, so that a failing call has something to damage. The global
    // menu serves the alignItems cases.
    ASSERT_EQ(run("a:registerScriptTapHandler(print)\nmenu = ge.Menu:create(a, b)"), "");
    const int handler = Mgr::getInstance()->getObjectHandler(a, Mgr::kMenuClicked);
    const int stored = storedFunctionCount();
    const std::string error = run(GetParam().code);
    EXPECT_TRUE(endsWith(error, GetParam().message)) << error;
    // The old id still stands and the number of stored functions is unchanged: the failed call
    // neither replaced the handler nor left a function behind.
    EXPECT_EQ(Mgr::getInstance()->getObjectHandler(a, Mgr::kMenuClicked), handler);
    EXPECT_EQ(storedFunctionCount(), stored);
}

// The reported count leaves out self, so a call with a colon and no arguments gives 0.
// ge.Menu.create() is called with a dot and passes not even the class, which gives 0 - 1 = -1. The
// expected count in a message need not be the only one accepted: the sprite message names 3, while
// two images also work.
INSTANTIATE_TEST_SUITE_P(
    Functions, MenuCountErrorTest,
    ::testing::Values(
        MenuCountCase{"a:registerScriptTapHandler()",
                      "ge.MenuItem:registerScriptTapHandler has wrong number of arguments: 0, was expecting 1\n"},
        MenuCountCase{"a:unregisterScriptTapHandler(print)",
                      "ge.MenuItem:unregisterScriptTapHandler has wrong number of arguments: 1, was expecting 0\n"},
        MenuCountCase{"ge.MenuItemImage:create('x')",
                      "ge.MenuItemImage:create has wrong number of arguments: 1, was expecting 0\n"},
        MenuCountCase{"ge.MenuItemImage:create('x', 'y', 'z', 'w')",
                      "ge.MenuItemImage:create has wrong number of arguments: 4, was expecting 0\n"},
        MenuCountCase{"ge.MenuItemLabel:create()",
                      "ge.MenuItemLabel:create has wrong number of arguments: 0, was expecting 1\n"},
        MenuCountCase{"ge.MenuItemFont:create('a', 'b')",
                      "ge.MenuItemFont:create has wrong number of arguments: 2, was expecting 1\n"},
        MenuCountCase{"ge.MenuItemSprite:create(node)",
                      "ge.MenuItemSprite:create has wrong number of arguments: 1, was expecting 3\n"},
        MenuCountCase{"ge.MenuItemToggle:create()",
                      "ge.MenuItemToggle:create has wrong number of arguments: 0, was expecting 1\n"},
        MenuCountCase{"ge.Menu.create()", "create wrong number of arguments: -1, was expecting 0\n"},
        MenuCountCase{"menu:alignItemsInRows()",
                      "'alignItemsInRows' has wrong number of arguments in tolua_ge_Menu_alignItemsInRows: 0, was "
                      "expecting 1\n"},
        MenuCountCase{"menu:alignItemsInColumns()",
                      "'alignItemsInColumns' has wrong number of arguments in tolua_ge_Menu_alignItemsInColumns: 0, "
                      "was expecting 1\n"}));

} // namespace
