// The edit box on the device view: fonts and frames in screen points, keyboard and entry
// settings, the delegate and script events as the host keyboard types, the length limit,
// password dots, the view sliding away from the keyboard, and a box without a background.
// Runs on a real Mesa context with the host keyboard's injection.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "2d/labels/Label.h"
#include "2d/node/Scene.h"
#include "2d/sprites/SpriteFrame.h"
#include "2d/sprites/SpriteFrameCache.h"
#include "base/ScriptSupport.h"
#include "engine/base/DirectorTestSupport.h"
#include "engine/ui/DeviceViewTestSupport.h"
#include "engine/base/FakeScriptEngine.h"
#include "platform/GEDirectorCaller.h"
#include "platform/GEEAGLView.h"
#include "platform/GLViewImpl.h"
#include "platform/host/Application.h"
#include "platform/host/Environment.h"
#include "platform/host/KeyInjector.h"
#include "platform/host/Keyboard.h"
#include "platform/host/NotificationCenter.h"
#include "platform/host/RunLoop.h"
#include "platform/host/TouchInjector.h"
#include "platform/host/Window.h"
#include "renderer/Texture2D.h"
#include "ui/UIEditBox.h"
#include "ui/UIEditBoxImplIOS.h"
#include "ui/UIEditBoxImplIOS_objc.h"
#include "ui/UIScale9Sprite.h"

namespace {

using getest::director;
using ge::ui::EditBox;
using ge::ui::EditBoxImplIOS;

// Delegate calls and script events land in one trace, so their order shows.
class TraceDelegate : public ge::ui::EditBoxDelegate {
public:
    // The trace is borrowed, not owned, so the vector has to outlive the delegate. The tests pass
    // the fixture's own member, which outlives any delegate declared in a test body.
    explicit TraceDelegate(std::vector<std::string>* trace) : trace(trace) {}
    void editBoxEditingDidBegin(EditBox* box) override { note("begin", box); }
    void editBoxEditingDidEnd(EditBox* box) override { note("end", box); }
    void editBoxTextChanged(EditBox* box, const std::string& text) override { note("changed:" + text, box); }
    void editBoxReturn(EditBox* box) override { note("return", box); }

    std::vector<std::string>* trace;
    // Optional hook, run after the call's own entry has been pushed. Whatever the hook appends
    // therefore follows the event it belongs to, and the event is recorded even when the hook
    // removes the box.
    std::function<void(const std::string&, EditBox*)> onCall;

private:
    // The four overrides end here, so a delegate call gives exactly one entry plus whatever the
    // hook adds. The box is passed on rather than stored, which leaves the delegate with no
    // pointer to a box that may be gone later.
    void note(const std::string& what, EditBox* box) {
        trace->push_back(what);
        if (onCall) onCall(what, box);
    }
};

// Records the script side of an edit in the same vector the delegate writes to. Common events
// alone are noted, and every event still goes on to the fake engine, so its bookkeeping and return
// value stay in force.
class TraceScriptEngine : public getest::FakeScriptEngine {
public:
    explicit TraceScriptEngine(std::vector<std::string>* trace) : trace(trace) {}
    int32_t sendEvent(ge::ScriptEvent* event) override {
        if (event->type == ge::kCommonEvent) {
            auto* data = static_cast<ge::CommonScriptData*>(event->data);
            // The handler number is part of the entry: a "began" event for handler 7 reads
            // "script:began@7". A call routed to the wrong handler then fails the same comparison
            // as a wrong order.
            trace->push_back("script:" + std::string(data->eventName) + "@" + std::to_string(data->handler));
            sources.push_back(data->eventSource);
            classNames.push_back(data->eventSourceClassName);
        }
        return FakeScriptEngine::sendEvent(event);
    }
    std::vector<std::string>* trace;
    // Filled in step with classNames, one entry in each per common event, so an index means the
    // same event in both. The pointers are not retained and serve for identity comparison.
    std::vector<ge::Ref*> sources;
    std::vector<std::string> classNames;
};

// Shared ground for the tests: it builds boxes, turns design points into touches and collects
// events in one trace. A test calls makeView first, because makeBox needs the scene and the touch
// helpers need the view.
class EditBoxTest : public getest::DeviceViewTestBase {
protected:
    void SetUp() override {
        DeviceViewTestBase::SetUp();
        // The version is set before a test body runs, so it is in place by the time the view and
        // the boxes are created.
        host::Environment::current().systemVersion = "9.0";
    }
    // The script engine is removed after the base teardown, because a box that dies hands its
    // script handler back to the engine. The trace the engine writes to is a fixture member and is
    // still alive here.
    void TearDown() override {
        DeviceViewTestBase::TearDown();
        ge::ScriptEngineManager::getInstance()->removeScriptEngine();
    }


    // A box with its bottom-left corner at (x, y) design points, on the scene.
    EditBox* makeBox(float x, float y, float w = 200, float h = 40, ge::Node* parent = nullptr) {
        // The box comes from create without a reference of its own for the caller; the parent's
        // reference keeps it alive once the pool is cleared. On failure the helper records the
        // error and returns null, which is why the tests assert on the result.
        EditBox* box = EditBox::create(ge::Size(w, h), ge::ui::Scale9Sprite::create());
        EXPECT_NE(box, nullptr);
        if (!box) return nullptr;
        // With the anchor at the corner, the position is the bottom-left corner itself. The
        // expected numbers in the tests, such as a top edge at 80 + 40 = 120, rest on this.
        box->setAnchorPoint(ge::Vec2::ZERO);
        box->setPosition(ge::Vec2(x, y));
        (parent ? parent : scene)->addChild(box);
        return box;
    }

    // An unchecked downcast, valid while the box's implementation is the iOS one. The labels, the
    // caret and the native field are reached through it.
    static EditBoxImplIOS* impl(EditBox* box) { return static_cast<EditBoxImplIOS*>(box->getImpl()); }
    static UICustomUITextField* field(EditBox* box) { return impl(box)->getSystemControl()->textField(); }

    // A design point as a point of the key window (the view may have slid).
    host::Point windowPoint(float x, float y) const {
        // Pixels per screen point. A design point is first scaled to pixels and moved by the
        // viewport's origin, then divided by this to give view points.
        const float c = 2.0f;
        const ge::Rect& vp = glview->getViewPortRect();
        // Design y grows upwards and view y downwards, so y is taken from the view's height. At
        // scale 1.2 with a 960 pixel view, design y 120 is 144 pixels up and lands at (960 - 144)
        // / 2 = 408 points.
        const host::Point inView{(x * glview->getScaleX() + vp.origin.x) / c,
                                 (eagl->getHeight() - (y * glview->getScaleY() + vp.origin.y)) / c};
        // A null target means the window. Going through the view's current frame keeps taps on the
        // box even after the keyboard has lifted the view.
        return eagl->convertPointToView(inView, nullptr);
    }
    void tap(float x, float y) {
        const host::Point p = windowPoint(x, y);
        // Both halves of the tap use the same touch id and the same point, and the point is worked
        // out before the touch begins. The run loop is not run in between or afterwards, so
        // callers can look at the state before posted work is done.
        host::TouchInjector::began({{1, p}}, eagl.get());
        host::TouchInjector::ended({{1, p}});
    }
    void tapBox(EditBox* box) {
        // The bounding box is in the parent's coordinates, while tap expects scene coordinates.
        // The two agree as long as the parent sits at the origin without scaling, as it does
        // wherever this helper is used.
        const ge::Rect r = box->getBoundingBox();
        tap(r.getMidX(), r.getMidY());
    }
    // Runs the work queued on the main loop. Focus moves during the tap itself, but the keyboard's
    // appearing and hiding, and the view's slide, are seen after this.
    static void settle() { host::RunLoop::main().runUntilIdle(); }
    TraceScriptEngine* installScriptEngine() {
        // Shares the fixture's trace, so script entries and delegate entries interleave in the
        // order they happened. TearDown takes the engine out of the manager again.
        auto* engine = new TraceScriptEngine(&trace);
        ge::ScriptEngineManager::getInstance()->setScriptEngine(engine);
        return engine;
    }

    std::vector<std::string> trace;
};

TEST_F(EditBoxTest, fieldFrameFontAndInsetFollowTheDesignScale) {
    // One design point is 1.2 / 2 = 0.6 screen points here. A scale other than 1 makes a forgotten
    // or doubled conversion show up in the numbers below.
    makeView(1.2f);
    EditBox* box = makeBox(0, 80);
    ASSERT_NE(box, nullptr);
    UICustomUITextField* f = field(box);
    // 200 x 40 design points at scale 1.2 and content scale 2.
    EXPECT_NEAR(f->frame().size.width, 120, 1e-3);
    EXPECT_NEAR(f->frame().size.height, 24, 1e-3);
    EXPECT_EQ(impl(box)->getTextLabel()->getSystemFontSize(), 26.0f);  // 40 * 2 / 3, truncated
    EXPECT_EQ(impl(box)->getPlaceholderLabel()->getSystemFontSize(), 26.0f);
    EXPECT_EQ(f->font().name, host::Font::kSystemFontName);
    // The label keeps the design size and the field gets the converted one: 26 * 1.2 / 2 = 15.6.
    EXPECT_NEAR(f->font().pointSize, 15.6, 1e-4);
    // The margin is 3 screen points on each side, which is 5 design points * 0.6, the same 5 the
    // labels are set in by. The size shrinks by twice that: 120 - 6 = 114 and 24 - 6 = 18.
    const host::Rect inset = f->textRectForBounds(host::Rect(0, 0, 120, 24));
    EXPECT_NEAR(inset.origin.x, 3, 1e-4);
    EXPECT_NEAR(inset.origin.y, 3, 1e-4);
    EXPECT_NEAR(inset.size.width, 114, 1e-4);
    EXPECT_NEAR(inset.size.height, 18, 1e-4);
    // Editing and resting text share one rectangle, so text does not jump when an edit starts.
    EXPECT_EQ(f->editingRectForBounds(host::Rect(0, 0, 120, 24)), inset);

    // The field's top-left corner: design (0, 120) -> (0, (960 - 120 * 1.2) / 2) points.
    EXPECT_NEAR(f->frame().origin.x, 0, 1e-3);
    EXPECT_NEAR(f->frame().origin.y, 408, 1e-3);
    // The labels sit 5 points in, halfway up.
    EXPECT_EQ(impl(box)->getTextLabel()->getPosition(), ge::Vec2(5, 20));

    // An ancestor's move reaches the field on the next position check, not before.
    ge::Node* holder = ge::Node::create();
    scene->addChild(holder);
    // Removing the box drops the parent's reference. The extra one held here keeps it alive until
    // the new parent has taken its own.
    box->retain();
    box->removeFromParent();
    holder->addChild(box);
    box->release();
    // Lets the field settle under the new parent first, so that the move below is the one change
    // still to be picked up.
    getest::runFrame();
    holder->setPosition(ge::Vec2(50, 0));
    EXPECT_NEAR(f->frame().origin.x, 0, 1e-3);
    // Advancing the scheduler by 0.2 seconds is enough for the periodic position check to run.
    // Moving the ancestor does not notify the box, so the field still held its old origin one line
    // earlier.
    director()->getScheduler()->update(0.2f);
    EXPECT_NEAR(f->frame().origin.x, 50 * 1.2 / 2, 1e-3);
}

TEST_F(EditBoxTest, fontChangesWaitForBothNameAndSize) {
    makeView(1.2f);
    EditBox* box = makeBox(0, 80);
    ASSERT_NE(box, nullptr);
    // The pointers are taken once and used throughout, so the test also relies on font changes
    // being applied to the existing labels.
    ge::Label* text = impl(box)->getTextLabel();
    ge::Label* placeholder = impl(box)->getPlaceholderLabel();

    box->setFontSize(20);  // no name given yet: nothing reaches the platform
    EXPECT_EQ(text->getSystemFontSize(), 26.0f);
    // The name completes the pair, and the size given earlier is applied along with it. For the
    // field, 20 * 1.2 / 2 = 12 points.
    box->setFontName("Arial");
    EXPECT_EQ(text->getSystemFontName(), "Arial");
    EXPECT_EQ(text->getSystemFontSize(), 20.0f);
    EXPECT_EQ(field(box)->font().name, "Arial");
    EXPECT_NEAR(field(box)->font().pointSize, 12, 1e-4);
    // A font the system lacks falls back to the system font of that size.
    box->setFont("No Such Face", 10);
    EXPECT_EQ(text->getSystemFontName(), "No Such Face");
    EXPECT_EQ(field(box)->font().name, host::Font::kSystemFontName);
    EXPECT_NEAR(field(box)->font().pointSize, 6, 1e-4);

    // The placeholder waits for its own name and size. The names already given for the text font
    // do not count towards it, so the size stays at 26 until the name follows.
    box->setPlaceholderFontSize(18);
    EXPECT_EQ(placeholder->getSystemFontSize(), 26.0f);
    box->setPlaceholderFontName("Georgia");
    EXPECT_EQ(placeholder->getSystemFontName(), "Georgia");
    EXPECT_EQ(placeholder->getSystemFontSize(), 18.0f);
    EXPECT_EQ(text->getSystemFontSize(), 10.0f);             // the text font is untouched
    EXPECT_NEAR(field(box)->font().pointSize, 6, 1e-4);      // and so is the field's

    box->setFontColor(ge::Color3B(255, 0, 51));
    EXPECT_EQ(text->getColor(), ge::Color3B(255, 0, 51));
    // The field's colour channels run from 0 to 1 and the label's from 0 to 255: 51 / 255 = 0.2.
    // Alpha, which the three-channel colour lacks, becomes 1.
    EXPECT_EQ(field(box)->textColor(), (host::Color{1.0, 0.0, 0.2, 1.0}));
    box->setPlaceholderFontColor(ge::Color3B(1, 2, 3));
    EXPECT_EQ(placeholder->getColor(), ge::Color3B(1, 2, 3));
}

TEST_F(EditBoxTest, textAndPlaceholderIgnoreNullAndDropAttachmentCharacters) {
    makeView();
    EditBox* box = makeBox(100, 600);
    ASSERT_NE(box, nullptr);
    EXPECT_STREQ(box->getText(), "");
    EXPECT_EQ(box->getMaxLength(), 0);
    // The box reports 0 while its implementation holds -1, the value that means no limit. The two
    // differ until setMaxLength is called.
    EXPECT_EQ(impl(box)->getMaxLength(), -1);

    box->setPlaceHolder("Account");
    // Null leaves the earlier placeholder in place, in the box, the label and the field alike. An
    // empty string is a real value, as the setText("") case below shows for the text.
    box->setPlaceHolder(nullptr);
    EXPECT_STREQ(box->getPlaceHolder(), "Account");
    EXPECT_EQ(impl(box)->getPlaceholderLabel()->getString(), "Account");
    EXPECT_EQ(field(box)->placeholder(), "Account");
    // Exactly one of the two labels is visible at a time, chosen by whether the text is empty.
    EXPECT_TRUE(impl(box)->getPlaceholderLabel()->isVisible());
    EXPECT_FALSE(impl(box)->getTextLabel()->isVisible());

    box->setText("guest");
    box->setText(nullptr);
    EXPECT_STREQ(box->getText(), "guest");
    EXPECT_EQ(impl(box)->getTextLabel()->getString(), "guest");
    EXPECT_TRUE(impl(box)->getTextLabel()->isVisible());
    EXPECT_FALSE(impl(box)->getPlaceholderLabel()->isVisible());
    box->setText("");
    EXPECT_FALSE(impl(box)->getTextLabel()->isVisible());
    EXPECT_TRUE(impl(box)->getPlaceholderLabel()->isVisible());

    // The three bytes EF BF BC are U+FFFC, the character that stands for an attachment in text. It
    // is put into the field directly, so the stripping has to happen on the way from the field to
    // the box. The literal is split before "b" because b is a hex digit and would otherwise be
    // read as part of the escape.
    field(box)->setText("a\xEF\xBF\xBC" "b\xEF\xBF\xBC\xEF\xBF\xBC");
    EXPECT_STREQ(box->getText(), "ab");
}

TEST_F(EditBoxTest, modesReturnKeysAndFlagsMapToTheFieldsSettings) {
    makeView();
    EditBox* box = makeBox(100, 600);
    ASSERT_NE(box, nullptr);
    UICustomUITextField* f = field(box);
    using Mode = EditBox::InputMode;
    // Expected raw keyboard type for each mode. The last row casts a number outside the enum,
    // which has to end at the default 0 like ANY.
    const struct {
        Mode mode;
        int keyboard;
    } modes[] = {
        {Mode::NUMERIC, 8}, {Mode::DECIMAL, 8}, {Mode::PHONE_NUMBER, 5}, {Mode::EMAIL_ADDRESS, 7},
        {Mode::URL, 3},     {Mode::ANY, 0},     {Mode::SINGLE_LINE, 0},  {static_cast<Mode>(42), 0},
    };
    for (const auto& c : modes) {
        // An impossible value goes in first. Without it, a mode that maps to 0 would pass even if
        // the call had set nothing.
        f->setKeyboardType(-1);
        box->setInputMode(c.mode);
        EXPECT_EQ(f->keyboardType(), c.keyboard) << static_cast<int>(c.mode);
    }
    using Ret = EditBox::KeyboardReturnType;
    const struct {
        Ret type;
        int key;
    } returns[] = {{Ret::DONE, 9}, {Ret::SEND, 7}, {Ret::SEARCH, 6}, {Ret::GO, 1}, {Ret::DEFAULT, 0},
                   {static_cast<Ret>(-3), 0}};
    for (const auto& c : returns) {
        // Reset for the same reason as the keyboard type: DEFAULT and the out-of-range -3 both
        // expect 0, and a leftover 0 would hide a missing write.
        f->setReturnKeyType(-1);
        box->setReturnType(c.type);
        EXPECT_EQ(f->returnKeyType(), c.key) << static_cast<int>(c.type);
    }

    using Flag = EditBox::InputFlag;
    // Flags build up on the field. Each one writes its own setting and leaves the others alone, so
    // the order of the calls below matters to the final checks.
    box->setInputFlag(Flag::PASSWORD);
    EXPECT_TRUE(f->isSecureTextEntry());
    box->setInputFlag(Flag::SENSITIVE);
    EXPECT_EQ(f->autocorrectionType(), 1);
    EXPECT_TRUE(f->isSecureTextEntry()) << "a later flag does not clear secure entry";
    const struct {
        Flag flag;
        int capitalization;
    } caps[] = {{Flag::INITIAL_CAPS_WORD, 1}, {Flag::INITIAL_CAPS_SENTENCE, 2}, {Flag::INITIAL_CAPS_ALL_CHARACTERS, 3}};
    for (const auto& c : caps) {
        box->setInputFlag(c.flag);
        EXPECT_EQ(f->autocapitalizationType(), c.capitalization);
    }
    // A value outside the enum changes nothing: the capitalization from the last loop pass, the
    // autocorrection setting and secure entry all remain.
    box->setInputFlag(static_cast<Flag>(17));
    EXPECT_EQ(f->autocapitalizationType(), 3);
    EXPECT_EQ(f->autocorrectionType(), 1);
    EXPECT_TRUE(f->isSecureTextEntry());
}

TEST_F(EditBoxTest, onlyATouchEndingOnTheBoxOpensTheKeyboard) {
    makeView();
    EditBox* box = makeBox(100, 600);
    ASSERT_NE(box, nullptr);
    box->setText("old");

    // Slid off before lifting: canceled, nothing opens.
    host::TouchInjector::began({{1, windowPoint(200, 620)}}, eagl.get());
    host::TouchInjector::moved({{1, windowPoint(500, 100)}});
    host::TouchInjector::ended({{1, windowPoint(500, 100)}});
    // The handler is also called directly with CANCELED, so its refusal to open is covered apart
    // from the touch dispatch.
    box->touchDownAction(box, ge::ui::Widget::TouchEventType::CANCELED);
    settle();
    EXPECT_FALSE(field(box)->isFirstResponder());
    EXPECT_FALSE(host::Keyboard::shared().isVisible());
    EXPECT_TRUE(impl(box)->getTextLabel()->isVisible());

    tapBox(box);
    // Focus and the editing state change within the tap, before the run loop runs. The keyboard
    // itself is checked after settle, since its notifications are posted.
    EXPECT_TRUE(field(box)->isFirstResponder());
    EXPECT_TRUE(box->getImpl()->isEditing());
    EXPECT_FALSE(field(box)->isHidden());
    EXPECT_EQ(field(box)->superview(), eagl.get());
    // The field is not drawn: the box's label keeps showing the text, with the caret.
    EXPECT_TRUE(impl(box)->getTextLabel()->isVisible());
    EXPECT_EQ(impl(box)->getTextLabel()->getString(), "old");
    EXPECT_FALSE(impl(box)->getPlaceholderLabel()->isVisible());
    EXPECT_TRUE(impl(box)->getCaret()->isVisible());
    settle();
    EXPECT_TRUE(host::Keyboard::shared().isVisible());
    EXPECT_TRUE(eagl->isKeyboardShown());

    // A tap on the game surface while the keyboard is up ends the edit.
    tap(500, 300);
    EXPECT_FALSE(field(box)->isFirstResponder());
    EXPECT_FALSE(box->getImpl()->isEditing());
    EXPECT_TRUE(field(box)->isHidden());
    EXPECT_TRUE(impl(box)->getTextLabel()->isVisible());
    settle();
    EXPECT_FALSE(host::Keyboard::shared().isVisible());
}

TEST_F(EditBoxTest, typingReportsChangesAndEndingFiresItsEventsInOrder) {
    makeView();
    TraceScriptEngine* engine = installScriptEngine();
    EditBox* box = makeBox(100, 600);
    ASSERT_NE(box, nullptr);
    TraceDelegate delegate(&trace);
    // Notes whether the field was still showing when "end" and "return" arrived. A delegate that
    // looks at the field in these calls sees it before it is hidden.
    delegate.onCall = [this](const std::string& what, EditBox* b) {
        if (what == "end" || what == "return") trace.push_back(field(b)->isHidden() ? "  hidden" : "  shown");
    };
    box->setDelegate(&delegate);
    box->registerScriptEditBoxHandler(7);
    box->setPlaceHolder("Say something");

    tapBox(box);
    settle();
    host::Keyboard& keyboard = host::Keyboard::shared();
    // Each insertion gives one change whatever its length, so "hi" is one event and not two.
    // Composed text counts as a change at once, giving "hini", while committing it leaves the text
    // as it is and adds no event.
    ASSERT_TRUE(keyboard.type("hi"));
    ASSERT_TRUE(keyboard.compose("ni"));
    ASSERT_TRUE(keyboard.commit());
    ASSERT_TRUE(keyboard.backspace());
    ASSERT_TRUE(keyboard.pressReturn());
    // For begin and change, the delegate comes first and its script event follows directly. At the
    // end both delegate calls run before either script event, so the pairs are not interleaved
    // there.
    const std::vector<std::string> expected = {
        "begin",   "script:began@7",   "changed:hi",     "script:changed@7", "changed:hini", "script:changed@7",
        "changed:hin", "script:changed@7", "end", "  shown", "return", "  shown", "script:ended@7",
        "script:return@7",
    };
    EXPECT_EQ(trace, expected);
    // Only after the four: the field hides and the label shows the text.
    EXPECT_TRUE(field(box)->isHidden());
    EXPECT_TRUE(impl(box)->getTextLabel()->isVisible());
    EXPECT_FALSE(impl(box)->getPlaceholderLabel()->isVisible());
    EXPECT_EQ(impl(box)->getTextLabel()->getString(), "hin");
    EXPECT_STREQ(box->getText(), "hin");
    // The event carries the box as its source, and the class name is left empty.
    for (size_t i = 0; i < engine->sources.size(); ++i) {
        EXPECT_EQ(engine->sources[i], box);
        EXPECT_EQ(engine->classNames[i], "");
    }
    settle();
    EXPECT_FALSE(keyboard.isVisible());

    // Emptied text shows the placeholder again after the edit.
    tapBox(box);
    settle();
    // Three deletions empty "hin" exactly. The placeholder comes back because the text is empty,
    // not because of how the edit ended.
    for (int i = 0; i < 3; ++i) keyboard.backspace();
    keyboard.pressReturn();
    EXPECT_FALSE(impl(box)->getTextLabel()->isVisible());
    EXPECT_TRUE(impl(box)->getPlaceholderLabel()->isVisible());
}

TEST_F(EditBoxTest, scriptHandlersAreReleasedWhenReplacedOrWithTheBox) {
    makeView();
    TraceScriptEngine* engine = installScriptEngine();
    EditBox* box = makeBox(100, 600);
    ASSERT_NE(box, nullptr);
    box->registerScriptEditBoxHandler(3);
    // Registering again releases the handler it replaces, so 3 goes back to the engine here and 4
    // becomes the current one.
    box->registerScriptEditBoxHandler(4);
    EXPECT_EQ(engine->releasedHandlers, std::vector<int32_t>{3});
    EXPECT_EQ(box->getScriptEditBoxHandler(), 4);
    box->unregisterScriptEditBoxHandler();
    // The second call finds no handler and releases nothing. A repeated release would show as
    // another 4 in the list.
    box->unregisterScriptEditBoxHandler();
    EXPECT_EQ(engine->releasedHandlers, (std::vector<int32_t>{3, 4}));
    EXPECT_EQ(box->getScriptEditBoxHandler(), 0);

    // Without a handler nothing reaches the script engine.
    tapBox(box);
    settle();
    host::Keyboard::shared().type("x");
    host::Keyboard::shared().pressReturn();
    // No delegate is set either, so a complete edit leaves the shared trace empty.
    EXPECT_TRUE(trace.empty());

    box->registerScriptEditBoxHandler(9);
    box->removeFromParent();
    // The pool may still hold the reference from create, so the box dies here and not at
    // removeFromParent. Its destruction releases handler 9.
    getest::clearPool();
    EXPECT_EQ(engine->releasedHandlers, (std::vector<int32_t>{3, 4, 9}));
}

TEST_F(EditBoxTest, maxLengthCountsUtf16UnitsAndAcceptsReplacingASelection) {
    makeView();
    EditBox* box = makeBox(100, 600);
    ASSERT_NE(box, nullptr);
    // What counts is the length after the edit: current units - selected units + typed units.
    // Replacing one of five gives 5 - 1 + 1 = 5 and fits, while adding two to four gives 6 and is
    // refused whole, not cut to fit. The selection is a start and a length in the same units.
    const struct {
        int max;
        const char* text;
        host::TextRange selection;
        const char* typed;
        const char* result;
    } cases[] = {
        {5, "12345", {5, 0}, "6", "12345"},            // a sixth character is refused
        {5, "12345", {4, 1}, "x", "1234x"},            // replacing a selected one is not
        {5, "1234", {4, 0}, "56", "1234"},             // two past the limit: the whole insert goes
        {5, "123", {3, 0}, "\xF0\x9F\x98\x80", "123\xF0\x9F\x98\x80"},   // a pair is two units: 5
        {4, "123", {3, 0}, "\xF0\x9F\x98\x80", "123"},                   // 5 > 4
        {3, "", {0, 0}, "\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97", "\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97"},
        {0, "", {0, 0}, "a", ""},
        {-1, "1234567890", {10, 0}, "x", "1234567890x"},   // negative: no limit
    };
    for (const auto& c : cases) {
        // One box serves all rows, so the limit and the text are both set afresh before each edit.
        box->setMaxLength(c.max);
        EXPECT_EQ(box->getMaxLength(), c.max);
        box->setText(c.text);
        tapBox(box);
        settle();
        // Set after the tap, since opening the edit may place the caret itself and the row needs
        // its own selection.
        field(box)->setSelectedRange(c.selection);
        // The key press succeeds even when the limit refuses the text, so the refusal is read from
        // the box's text and not from this result.
        ASSERT_TRUE(host::Keyboard::shared().type(c.typed));
        EXPECT_STREQ(box->getText(), c.result) << c.max << " " << c.text << " + " << c.typed;
        // Ends the edit and lets the keyboard go, so the next row opens a new edit instead of
        // tapping a box already in use.
        host::Keyboard::shared().pressReturn();
        settle();
    }
}

// A limit of 0 that was set explicitly refuses all input, as the table above shows. A box whose
// limit was never set also reports 0 but accepts text, so the reported value cannot tell the two
// apart.
TEST_F(EditBoxTest, freshBoxHasNoLimitAlthoughItReportsZero) {
    makeView();
    EditBox* box = makeBox(100, 600);
    ASSERT_NE(box, nullptr);
    tapBox(box);
    settle();
    ASSERT_TRUE(host::Keyboard::shared().type("no limit here"));
    EXPECT_STREQ(box->getText(), "no limit here");
    EXPECT_EQ(box->getMaxLength(), 0);
}

TEST_F(EditBoxTest, passwordShowsOneDotPerByteAndLongTextStaysInsideTheBox) {
    makeView();
    EditBox* box = makeBox(100, 600, 100, 40);
    ASSERT_NE(box, nullptr);
    ge::Label* label = impl(box)->getTextLabel();
    // A filled circle, itself three bytes long in UTF-8. The expected strings repeat it once for
    // each byte of the password.
    const std::string dot = "\xE2\x97\x8F";

    box->setText("abc");
    EXPECT_EQ(label->getString(), "abc");
    box->setInputFlag(EditBox::InputFlag::PASSWORD);
    // The text is set again after the flag, and this is the label content being compared. What the
    // label shows between the two calls is left open.
    box->setText("xyz");
    EXPECT_EQ(label->getString(), dot + dot + dot);
    // The dots follow the byte count, so two characters give 6 dots. The real text stays untouched
    // in the box.
    box->setText("\xE4\xB8\xAD\xE6\x96\x87");  // two characters, six bytes
    EXPECT_EQ(label->getString(), dot + dot + dot + dot + dot + dot);
    EXPECT_STREQ(box->getText(), "\xE4\xB8\xAD\xE6\x96\x87");

    // A text wider than the box less 10 points is held to that width.
    EditBox* wide = makeBox(100, 700, 100, 40);
    ASSERT_NE(wide, nullptr);
    ge::Label* wideLabel = impl(wide)->getTextLabel();
    wide->setText("ab");
    const float shortWidth = wideLabel->getContentSize().width;
    // Guards for the font in use: the short text must have a width and fit within 100 - 10 = 90,
    // or the comparison with the long one would mean nothing.
    ASSERT_GT(shortWidth, 0.0f);
    ASSERT_LT(shortWidth, 90.0f);
    // Zero dimensions leave the label to size itself. They are fixed once the text is too wide, as
    // the long line below shows.
    EXPECT_EQ(wideLabel->getDimensions(), ge::Size::ZERO);
    wide->setText("a long line of text that cannot fit inside a narrow box at all");
    ASSERT_GT(wideLabel->getDimensions().width, 0.0f);
    EXPECT_EQ(wideLabel->getDimensions().width, 90.0f);
    EXPECT_LE(wideLabel->getContentSize().width, 90.0f);
}

// The host's field takes the keys but is not drawn: the box's own labels and caret show the
// text as it is typed.
TEST_F(EditBoxTest, typedTextAndTheCaretShowWhileTheBoxIsEdited) {
    makeView();
    host::Keyboard& keyboard = host::Keyboard::shared();
    const std::string dot = "\xE2\x97\x8F";
    struct Case {
        const char* name;
        bool password;
        std::string typed;
        std::string shown;
    };
    const Case cases[] = {
        {"plain", false, "ali", "ali"},
        {"password", true, "ab1", dot + dot + dot},
        {"chinese", false, "\xE4\xBD\xA0\xE5\xA5\xBD", "\xE4\xBD\xA0\xE5\xA5\xBD"},
    };
    float y = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The step is added before use, so the boxes sit at 160, 220 and 280. The 60 points leave
        // a gap of 20 between boxes 40 high, and a tap reaches the intended one.
        EditBox* box = makeBox(100, y += 60);
        ASSERT_NE(box, nullptr);
        // The flag is set before any typing, so the label shows dots from the first character on.
        if (c.password) box->setInputFlag(EditBox::InputFlag::PASSWORD);
        box->setPlaceHolder("Account");
        ge::Label* label = impl(box)->getTextLabel();
        ge::Label* placeholder = impl(box)->getPlaceholderLabel();
        ge::Node* caret = impl(box)->getCaret();
        ASSERT_NE(caret, nullptr);
        EXPECT_FALSE(caret->isVisible());

        tapBox(box);
        settle();
        ASSERT_FALSE(field(box)->isHidden());
        // Empty: the placeholder and the caret at the start.
        EXPECT_TRUE(placeholder->isVisible());
        EXPECT_FALSE(label->isVisible());
        EXPECT_TRUE(caret->isVisible());
        float caretX = caret->getPositionX();
        // An empty box puts the caret where the text would start, 5 points in.
        EXPECT_NEAR(caretX, 5.0f, 0.5f);

        ASSERT_TRUE(keyboard.type(c.typed));
        EXPECT_TRUE(label->isVisible());
        EXPECT_FALSE(placeholder->isVisible());
        EXPECT_EQ(label->getString(), c.shown);
        EXPECT_TRUE(caret->isVisible());
        // With the caret at the end, it stands one label width past that start. The tolerance
        // leaves room for rounding in the glyph widths.
        EXPECT_NEAR(caret->getPositionX(), 5.0f + label->getContentSize().width, 1.0f);
        EXPECT_GT(caret->getPositionX(), caretX);

        // A deletion moves the caret back with the text.
        const float typedX = caret->getPositionX();
        ASSERT_TRUE(keyboard.backspace());
        // The sizes are in bytes and shrink in all three cases: one byte for the plain text, three
        // for a dot and three for a Chinese character.
        EXPECT_LT(label->getString().size(), c.shown.size());
        EXPECT_LT(caret->getPositionX(), typedX);

        ASSERT_TRUE(keyboard.pressReturn());
        EXPECT_FALSE(caret->isVisible());
        EXPECT_TRUE(label->isVisible());
    }

    // A text wider than the box shows its end, where the caret is, inside the box.
    EditBox* narrow = makeBox(100, 900, 100, 40);
    ASSERT_NE(narrow, nullptr);
    tapBox(narrow);
    settle();
    ASSERT_TRUE(keyboard.type("a long line of text that cannot fit inside a narrow box at all"));
    ge::Label* label = impl(narrow)->getTextLabel();
    const std::string shown = label->getString();
    ASSERT_FALSE(shown.empty());
    EXPECT_LE(label->getContentSize().width, 90.0f);
    // The typed line ends in "all" and starts with "a long". The label holds the tail of it, so
    // its last character is the text's last and its first is cut away.
    EXPECT_EQ(shown.back(), 'l');
    EXPECT_NE(shown.front(), 'a');
    EXPECT_NEAR(impl(narrow)->getCaret()->getPositionX(), 5.0f + label->getContentSize().width, 1.0f);
    // Moved to the start, the caret sits there and the text's start shows.
    field(narrow)->setSelectedRange(host::TextRange{0, 0});
    ASSERT_TRUE(keyboard.type("X"));
    EXPECT_EQ(label->getString().substr(0, 2), "Xa");
    EXPECT_LE(label->getContentSize().width, 90.0f);
    // One letter past the 5 point start is well below 30, while a caret left at the old end would
    // be near 95.
    EXPECT_LT(impl(narrow)->getCaret()->getPositionX(), 30.0f);
    ASSERT_TRUE(keyboard.pressReturn());
    // The label's cut is for display alone; the box keeps the whole line, including the part that
    // was out of view.
    EXPECT_STREQ(narrow->getText(), "Xa long line of text that cannot fit inside a narrow box at all");
}

// The caret moves with the desktop's keys, and Tab goes on through the form's boxes in
// reading order, past those a person cannot reach, round to the first.
TEST_F(EditBoxTest, arrowsMoveTheCaretAndTabGoesThroughTheForm) {
    makeView();
    host::Keyboard& keyboard = host::Keyboard::shared();
    ge::Node* form = ge::Node::create();
    ge::Node* other = ge::Node::create();
    ASSERT_TRUE(form && other);
    scene->addChild(form);
    scene->addChild(other);
    // Made out of reading order: the second row's right box, then the top, then its left.
    EditBox* rowTwoRight = makeBox(400, 500, 200, 40, form);
    EditBox* top = makeBox(100, 600, 200, 40, form);
    EditBox* rowTwoLeft = makeBox(100, 505, 200, 40, form);
    EditBox* hidden = makeBox(100, 400, 200, 40, form);
    EditBox* elsewhere = makeBox(100, 300, 200, 40, other);
    ASSERT_TRUE(rowTwoRight && top && rowTwoLeft && hidden && elsewhere);
    // Hidden but still a child of the form, so the Tab order has to skip it by visibility.
    hidden->setVisible(false);

    tapBox(top);
    settle();
    ASSERT_TRUE(keyboard.type("abc"));
    ge::Node* caret = impl(top)->getCaret();
    const float atEnd = caret->getPositionX();
    ASSERT_TRUE(keyboard.pressKey(host::kKeyLeft, ""));
    const float oneBack = caret->getPositionX();
    EXPECT_LT(oneBack, atEnd);
    // One step back from the end of "abc" leaves two characters before the caret, so it must lie
    // clearly right of the start at 5.
    EXPECT_GT(oneBack, 5.5f);
    ASSERT_TRUE(keyboard.pressKey(host::kKeyHome, ""));
    EXPECT_NEAR(caret->getPositionX(), 5.0f, 0.5f);
    // Delete takes the character after the caret. With the caret at the start, "abc" becomes "bc";
    // a backspace there would have had nothing to remove.
    ASSERT_TRUE(keyboard.pressKey(host::kKeyDelete, ""));
    EXPECT_EQ(impl(top)->getTextLabel()->getString(), "bc");
    ASSERT_TRUE(keyboard.pressKey(host::kKeyEnd, ""));
    EXPECT_NEAR(caret->getPositionX(), 5.0f + impl(top)->getTextLabel()->getContentSize().width, 1.0f);

    // The edit begins in the top box, so the walk starts with the second row and comes round to
    // the top after three presses.
    const std::vector<EditBox*> order = {rowTwoLeft, rowTwoRight, top};
    for (EditBox* next : order) {
        ASSERT_TRUE(keyboard.pressKey(host::kKeyTab, ""));
        settle();
        EXPECT_TRUE(field(next)->isFirstResponder());
        EXPECT_TRUE(impl(next)->getCaret()->isVisible());
    }
    EXPECT_FALSE(impl(rowTwoLeft)->getCaret()->isVisible());
    EXPECT_STREQ(top->getText(), "bc");
    // The same order can be asked for without a key press and gives the box that the first Tab
    // reached.
    EXPECT_EQ(top->nextInForm(), rowTwoLeft);
    // A box alone under its screen goes nowhere.
    EXPECT_EQ(elsewhere->nextInForm(), nullptr);
}

TEST_F(EditBoxTest, keyboardLiftsTheViewOnlyForTheEditedBoxItCovers) {
    makeView();
    EditBox* low = makeBox(100, 100);
    EditBox* high = makeBox(100, 600);
    ASSERT_NE(low, nullptr);
    ASSERT_NE(high, nullptr);
    // Taken before any keyboard appears, as the resting position that each later frame is compared
    // with.
    const host::Rect home = eagl->frame();

    // The keyboard's top is at 432 design points; the low box's bottom, lowered by 4, at 96.
    tapBox(low);
    settle();
    ASSERT_TRUE(eagl->isKeyboardShown());
    // The lift needed is 432 - (100 - 4) = 336 design points. The high box has its bottom at 600,
    // above the keyboard, and needs none.
    EXPECT_FLOAT_EQ(low->getAdjustHeight(), 432 - 100 + 4);
    EXPECT_FLOAT_EQ(high->getAdjustHeight(), 0);
    // The frame is in screen points, so the lift of 336 becomes 336 / 2 = 168. The size does not
    // change; the view slides and is not squeezed.
    EXPECT_EQ(eagl->frame(), host::Rect(home.origin.x, home.origin.y - 336 / 2.0, home.size.width, home.size.height));

    // Hiding brings the view home.
    host::Keyboard::shared().pressReturn();
    settle();
    EXPECT_FALSE(eagl->isKeyboardShown());
    EXPECT_EQ(eagl->frame(), home);

    // The low box is covered again, but it is not the one being edited.
    tapBox(high);
    settle();
    ASSERT_TRUE(eagl->isKeyboardShown());
    // The height is worked out for any box from its place and the keyboard, edited or not. Whether
    // the view moves depends on the box being edited, so it stays home here.
    EXPECT_FLOAT_EQ(low->getAdjustHeight(), 336);
    EXPECT_EQ(eagl->frame(), home);
    host::Keyboard::shared().pressReturn();
    settle();
    EXPECT_EQ(eagl->frame(), home);
}

// A desktop's keyboard covers nothing: a box at the very bottom edge stays where it is, so
// taps keep landing where the picture shows them.
TEST_F(EditBoxTest, aKeyboardOfNoHeightLiftsNothing) {
    makeView();
    // Set before the tap, so that the keyboard already has no height when it announces itself.
    host::Keyboard::shared().setHeight(0);
    EditBox* bottom = makeBox(100, 0);
    ASSERT_NE(bottom, nullptr);
    const host::Rect home = eagl->frame();
    tapBox(bottom);
    settle();
    ASSERT_TRUE(eagl->isKeyboardShown());
    // The sum used for a covered box would still give 0 - 0 + 4 = 4 for a box on the bottom edge.
    // A keyboard without height therefore has to count as covering nothing.
    EXPECT_FLOAT_EQ(bottom->getAdjustHeight(), 0);
    EXPECT_EQ(eagl->frame(), home);
    host::Keyboard::shared().pressReturn();
    settle();
    EXPECT_EQ(eagl->frame(), home);
}

TEST_F(EditBoxTest, secondBoxWhileTheKeyboardIsUpReplaysWillShowOnceOnTheNextPass) {
    makeView();
    EditBox* first = makeBox(100, 600);
    // Low enough to be covered, while the first box is not. A slide of the view then belongs to
    // the second box alone.
    EditBox* second = makeBox(100, 100);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    TraceDelegate delegate(&trace);
    first->setDelegate(&delegate);
    int willShows = 0;
    int token = 0;
    // The address of the token identifies the observer and is what removes it at the end. The
    // callback refers to a local counter, so it must not stay registered past this test.
    host::NotificationCenter::defaultCenter().addObserver(&token, host::kKeyboardWillShowNotification, nullptr,
                                                          [&](const host::Notification&) { ++willShows; });
    const host::Rect home = eagl->frame();

    tapBox(first);
    settle();
    ASSERT_EQ(willShows, 1);
    EXPECT_EQ(eagl->frame(), home);

    tapBox(second);
    // The delegate is set on the first box alone, so the trace shows that edit closing as the
    // second one opens. It closes within the tap, before the run loop runs.
    EXPECT_EQ(trace, (std::vector<std::string>{"begin", "end", "return"}));
    EXPECT_TRUE(field(second)->isFirstResponder());
    EXPECT_EQ(willShows, 1) << "not before the next pass";
    EXPECT_EQ(eagl->frame(), home);
    // The keyboard is already up and would not announce itself again for the second box. The
    // replay on this pass gives the view its cue to slide, and the count of 2 shows that it comes
    // once.
    settle();
    EXPECT_EQ(willShows, 2);
    EXPECT_TRUE(host::Keyboard::shared().isVisible());
    // The replayed will-show lifts the view for the box now edited.
    EXPECT_EQ(eagl->frame().origin.y, home.origin.y - 336 / 2.0);
    host::NotificationCenter::defaultCenter().removeObserver(&token);
}

TEST_F(EditBoxTest, leavingTheSceneClosesTheKeyboardAndADelegateMayDropTheBox) {
    makeView();
    EditBox* box = makeBox(100, 600);
    ASSERT_NE(box, nullptr);
    TraceDelegate delegate(&trace);
    box->setDelegate(&delegate);
    tapBox(box);
    settle();
    ASSERT_TRUE(host::Keyboard::shared().isVisible());
    // Leaving the scene in the middle of an edit closes it as Return would: the delegate hears
    // "end" and "return". The delegate is a local declared after the box was made, and it is still
    // alive when the box goes.
    box->removeFromParent();
    getest::clearPool();   // gone
    EXPECT_EQ(trace, (std::vector<std::string>{"begin", "end", "return"}));
    settle();
    EXPECT_FALSE(host::Keyboard::shared().isVisible());
    // The native field belongs to the view's subviews while in use, so the box has to take it out
    // when it dies.
    for (const auto& view : eagl->subviews()) EXPECT_FALSE(view->isKindOf("UICustomUITextField"));

    // A delegate that takes the box off the scene on return.
    trace.clear();
    EditBox* dropped = makeBox(100, 600);
    ASSERT_NE(dropped, nullptr);
    // Clears the reference left by create. Without this, the pool would keep the box alive and the
    // removal inside the callback would prove less.
    getest::clearPool();   // only the scene holds it now
    TraceDelegate dropper(&trace);
    dropper.onCall = [](const std::string& what, EditBox* b) {
        // The box loses its parent's reference while it is still reporting the end of its own
        // edit. The code after the callback must not depend on the scene holding the box.
        if (what == "return") b->removeFromParent();
    };
    dropped->setDelegate(&dropper);
    tapBox(dropped);
    settle();
    host::Keyboard::shared().type("z");
    host::Keyboard::shared().pressReturn();
    EXPECT_EQ(trace, (std::vector<std::string>{"begin", "changed:z", "end", "return"}));
    getest::clearPool();
    settle();
    EXPECT_FALSE(host::Keyboard::shared().isVisible());
}

TEST_F(EditBoxTest, backgroundFollowsTheSizeAndAMissingOneLeavesAUsableBox) {
    makeView();
    EditBox* box = makeBox(100, 600);
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->getBackgroundSprite(), nullptr);
    EXPECT_EQ(box->getBackgroundSprite()->getContentSize(), ge::Size(200, 40));
    EXPECT_EQ(box->getBackgroundSprite()->getPosition(), ge::Vec2(100, 20));
    box->setContentSize(ge::Size(300, 50));
    // The new size reaches the background by way of a frame, so the check waits for one. It stays
    // centred: 300 / 2 = 150 and 50 / 2 = 25.
    getest::runFrame();
    EXPECT_EQ(box->getBackgroundSprite()->getContentSize(), ge::Size(300, 50));
    EXPECT_EQ(box->getBackgroundSprite()->getPosition(), ge::Vec2(150, 25));
    // At a design scale of 1 and two pixels per point, 300 design points are 150 screen points.
    EXPECT_NEAR(field(box)->frame().size.width, 150, 1e-3);

    // The image name is a sprite frame for PLIST and a file for LOCAL.
    auto* texture = new ge::Texture2D();
    // Four bytes for each of the 8 by 8 pixels, 256 in all, at full value in every channel.
    const std::vector<unsigned char> pixels(8 * 8 * 4, 255);
    ASSERT_TRUE(texture->initWithData(pixels.data(), pixels.size(), ge::Texture2D::PixelFormat::RGBA8888, 8, 8,
                                      ge::Size(8, 8)));
    ge::SpriteFrameCache::getInstance()->addSpriteFrame(
        ge::SpriteFrame::createWithTexture(texture, ge::Rect(0, 0, 8, 8)), "edit-bg");
    texture->release();
    EditBox* fromFrame = EditBox::create(ge::Size(80, 30), "edit-bg", ge::ui::Widget::TextureResType::PLIST);
    ASSERT_NE(fromFrame, nullptr);
    ASSERT_NE(fromFrame->getBackgroundSprite(), nullptr);
    EXPECT_NE(fromFrame->getBackgroundSprite()->getSprite(), nullptr);

    // The first row uses the name that worked as a frame, now looked up as a file, which shows
    // that the two kinds of name are kept apart. The cast in the last row picks the overload that
    // takes a sprite and passes it none.
    EditBox* bare[] = {
        EditBox::create(ge::Size(80, 30), "edit-bg", ge::ui::Widget::TextureResType::LOCAL),
        EditBox::create(ge::Size(80, 30), "no-such-image.png"),
        EditBox::create(ge::Size(80, 30), "no-such-frame", ge::ui::Widget::TextureResType::PLIST),
        EditBox::create(ge::Size(80, 30), static_cast<ge::ui::Scale9Sprite*>(nullptr)),
    };
    for (EditBox* b : bare) {
        ASSERT_NE(b, nullptr);
        // No image: no background, or an empty nine-slice node.
        ge::ui::Scale9Sprite* background = b->getBackgroundSprite();
        EXPECT_TRUE(!background || !background->getSprite());
        b->setAnchorPoint(ge::Vec2::ZERO);
        b->setPosition(ge::Vec2(300, 600));
        scene->addChild(b);
        // Resizing also adjusts the background, so it has to cope with there being none.
        b->setContentSize(ge::Size(90, 30));
    }
    EXPECT_EQ(bare[3]->getBackgroundSprite(), nullptr);
    getest::runFrame();
    // The four boxes share one position, which also lies inside the first box of this test. This
    // one was added last and so is on top, where the tap reaches it.
    EditBox* b = bare[3];
    tapBox(b);
    settle();
    ASSERT_TRUE(host::Keyboard::shared().type("still works"));
    host::Keyboard::shared().pressReturn();
    EXPECT_STREQ(b->getText(), "still works");
    EXPECT_TRUE(impl(b)->getTextLabel()->isVisible());
    // One more frame after the edit, so that drawing and layout also run for the box without a
    // background once it holds text.
    getest::runFrame();
}

} // namespace
