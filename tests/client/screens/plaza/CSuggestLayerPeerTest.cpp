// Feedback form against the web-service simulator: the checks in order with their toasts, the
// submit body (every value percent-encoded), what a success empties, the replies tab with both
// kinds of status line and a reload on every press, the input limits, and the customer-service
// line that dials the configured number.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "2d/labels/Label.h"
#include "2d/menus/MenuItem.h"
#include "client/screens/plaza/CSuggestLayer.h"
#include "client/support/InfoScreenFixture.h"
#include "platform/host/View.h"
#include "platform/host/ViewController.h"
#include "platform/host/WebView.h"
#include "platform/host/Window.h"
#include "ui/UIButton.h"
#include "ui/UIEditBox.h"
#include "ui/UILayout.h"
#include "ui/UIListView.h"
#include "ui/UITextField.h"

namespace {

// Drives the feedback form through its own widgets and reads the outcome from toasts, message
// boxes and the request bodies recorded by the simulator. Tests that expect traffic, or its
// absence, call startWeb before openForm. The form then goes under the fixture's scene, fill sets
// the three inputs, and a tap on the submit button or a tab starts the action. A request shows as
// an overlay on the form, so tests wait for that overlay to go before they look at results. The
// limits, keyboard and dialling tests need no web service.
class CSuggestLayerPeerTest : public infotest::InfoScreenFixture {
protected:
    // Selects the question tab before the form joins the scene. The result is null when creation
    // fails, so each test asserts it before use.
    CSuggestLayer* openForm() {
        CSuggestLayer* form = CSuggestLayer::create();
        if (!form) return nullptr;
        form->OpenQuestionTab();
        scene->addChild(form);
        return form;
    }
    // Writes all three inputs on each call, so a value from an earlier case cannot leak into the
    // next one. The values go in through the setters, not through simulated typing.
    static void fill(CSuggestLayer* form, const std::string& question, const std::string& name,
                     const std::string& mobile) {
        form->GetQuestionField()->setString(question);
        form->GetNameBox()->setText(name.c_str());
        form->GetMobileBox()->setText(mobile.c_str());
    }
};

TEST_F(CSuggestLayerPeerTest, theChecksRunInOrderAndARefusedInputSendsNothing) {
    startWeb();
    CSuggestLayer* form = openForm();
    ASSERT_NE(form, nullptr);
    struct Case { const char* question; const char* name; const char* mobile; const char* toast; };
    // The rows climb through the checks. With all three inputs empty the question's toast wins,
    // which fixes it as the first check; a name is looked at before the number. 1380013800 has 10
    // digits where 13800138000 has 11, and 23800138000 has 11 but starts with 2.
    const Case cases[] = {
        {"", "", "", "请输入您的问题或建议！"},
        {"问题", "", "", "请输入真实姓名！"},
        {"问题", "Tom", "13800138000", "真实姓名格式输入有误！"},
        {"问题", "张三1", "13800138000", "真实姓名格式输入有误！"},
        {"问题", "   ", "", "请输入手机号码！"},           // spaces only: a name that passes
        {"问题", "张三", "", "请输入手机号码！"},
        {"问题", "张三", "+8613800138000", "请输入正确手机号码！"},
        {"问题", "张三", "1380013800", "请输入正确手机号码！"},
        {"问题", "张三", "23800138000", "请输入正确手机号码！"},
    };
    for (const Case& c : cases) {
        // Takes away the toast of the previous row, so the text read below can come only from this
        // press.
        form->removeChildByTag(kToastLayerTag);
        fill(form, c.question, c.name, c.mobile);
        tapNode(form->GetSubmitButton());
        EXPECT_EQ(toastText(form), c.toast) << c.question << "/" << c.name << "/" << c.mobile;
        EXPECT_EQ(pendingRequest(form), nullptr) << c.name << "/" << c.mobile;
    }
    // Gives a request that slipped past the checks time to reach the simulator; counting straight
    // after the taps could miss it.
    ge::test::pumpMainThreadFor(0.2);
    EXPECT_EQ(requestCount("User/SetQuestion"), 0);
}

TEST_F(CSuggestLayerPeerTest, aSubmitPostsEveryValueEncodedAndASuccessEmptiesOnlyTheQuestion) {
    startWeb();
    CSuggestLayer* form = openForm();
    ASSERT_NE(form, nullptr);
    // The question mixes a space, the form separators & and =, a plus sign and a Chinese
    // character, since each of them would damage the body if it were sent as it is.
    fill(form, "a b&c=d+e你", "张三", "13800138000");
    tapNode(form->GetSubmitButton());
    // Read straight after the tap with no pumping between, so the overlay has to be up as soon as
    // the press is handled.
    ASSERT_NE(pendingRequest(form), nullptr);
    EXPECT_EQ(pendingRequest(form)->GetTipText(), "正在提交建议，请稍后...");
    ASSERT_TRUE(ge::test::pumpMainThreadUntil([&] { return !hasRequestOverlay(form); }, 60));
    // The whole body is compared, so the order of the fields counts too. The space becomes %20 and
    // not a plus, and 你 becomes its three UTF-8 bytes, %E4%BD%A0.
    EXPECT_EQ(requestBody("User/SetQuestion"),
              std::string("userid=1001&password=") + infotest::kUserPassword +
                  "&question=a%20b%26c%3Dd%2Be%E4%BD%A0&mobile=13800138000&username=%E5%BC%A0%E4%B8%89");
    ASSERT_NE(messageBox(form), nullptr);
    EXPECT_EQ(messageBox(form)->GetMessage(), "提交成功，感谢您的宝贵建议，谢谢！");
    EXPECT_EQ(messageBox(form)->GetButtonStyle(), 1);
    EXPECT_EQ(form->GetQuestionField()->getString(), "");
    EXPECT_STREQ(form->GetNameBox()->getText(), "张三");
    EXPECT_STREQ(form->GetMobileBox()->getText(), "13800138000");

    messageBox(form)->removeFromParent();
    // The name and number are still valid, so this press can be stopped only by the question
    // check; its toast confirms that the field was really emptied.
    tapNode(form->GetSubmitButton());
    EXPECT_EQ(toastText(form), "请输入您的问题或建议！") << "the name and number stay, the question does not";
}

TEST_F(CSuggestLayerPeerTest, aFailedSubmitKeepsWhatWasTyped) {
    startWeb();
    CSuggestLayer* form = openForm();
    ASSERT_NE(form, nullptr);
    // The first lambda makes one attempt from a known state: old toast gone, inputs refilled,
    // submit pressed. The second is what must hold after a failure: the question is still there
    // and no message box is up, as one is after a success.
    checkReplyFailures(
        "User/SetQuestion",
        [&] {
            form->removeChildByTag(kToastLayerTag);
            fill(form, "问题", "张三", "13800138000");
            tapNode(form->GetSubmitButton());
            return form;
        },
        [&](ge::Node*) { return form->GetQuestionField()->getString() == "问题" && !messageBox(form); });
}

TEST_F(CSuggestLayerPeerTest, theRepliesTabLoadsOnEveryPressAndShowsBothStatusLines) {
    startWeb();
    // One row without an answer and one with. Row 2 has different dates in timer and uptimer, so
    // the status line shows which of them it uses: 2026-12-05 is uptimer.
    route("User/QusetionUserList", R"({"itemList": [
        {"id": 1, "replyflag": 0, "question": "怎么充值？", "reply": "", "timer": "2026-12-01", "uptimer": ""},
        {"id": 2, "replyflag": 1, "question": "游戏卡顿", "reply": "已经修复，谢谢反馈。", "timer": "2026-12-02",
         "uptimer": "2026-12-05"}]})");
    CSuggestLayer* form = openForm();
    ASSERT_NE(form, nullptr);
    // The second press comes while the replies page is already showing, so a count of 2 proves
    // that the press itself loads, not the change of page.
    for (int press = 1; press <= 2; ++press) {
        tapNode(form->GetTab(1));
        ASSERT_TRUE(ge::test::pumpMainThreadUntil([&] { return pendingRequest(form) != nullptr; }, 30));
        EXPECT_EQ(pendingRequest(form)->GetTipText(), "正在加载回复，请稍后...");
        ASSERT_TRUE(ge::test::pumpMainThreadUntil([&] { return !hasRequestOverlay(form); }, 60));
        EXPECT_EQ(requestCount("User/QusetionUserList"), press);
    }
    EXPECT_EQ(requestBody("User/QusetionUserList"), std::string("userid=1001&password=") + infotest::kUserPassword + "&top=10");
    EXPECT_FALSE(form->GetPage(0)->isVisible());
    EXPECT_TRUE(form->GetPage(1)->isVisible());
    ge::ui::ListView* replies = form->GetReplyList();
    ASSERT_NE(replies, nullptr);
    // Two loads of two rows still give two items: a reload replaces the list. Appending would give
    // four.
    ASSERT_EQ(replies->getItems().size(), 2u);
    // The unanswered row keeps its third label, with empty text, so both kinds of row have three
    // labels.
    EXPECT_EQ(labelsUnder(replies->getItem(0)), (std::vector<std::string>{"怎么充值？", "请耐心等待客服回复...", ""}));
    EXPECT_EQ(labelsUnder(replies->getItem(1)),
              (std::vector<std::string>{"游戏卡顿", "客服回复（2026-12-05）:", "已经修复，谢谢反馈。"}));
    EXPECT_EQ(replies->getItem(1)->getContentSize().width, 880);
}

TEST_F(CSuggestLayerPeerTest, inputLimitsAndTheServiceLineThatDialsTheConfiguredNumber) {
    CSuggestLayer* form = openForm();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->GetQuestionField()->isMaxLengthEnabled());
    EXPECT_EQ(form->GetQuestionField()->getMaxLength(), 120);
    EXPECT_EQ(form->GetNameBox()->getMaxLength(), 16);
    EXPECT_EQ(form->GetMobileBox()->getMaxLength(), 20);

    const std::string number = CProtocolSettings::GetInstance().GetServicePhone();
    // An empty number would let the label and the dialled address match without proving anything,
    // so the test stops here.
    ASSERT_FALSE(number.empty()) << "the setting of the resource tree";
    auto* line = dynamic_cast<ge::Label*>(form->GetServiceLine()->getLabel());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->getString(), "客服电话:" + number);

    // Calls are offered through a hidden web view under the root view.
    std::shared_ptr<host::Window> window = host::Window::create(host::Rect(0, 0, 568, 320));
    // The window needs its root view and key status before the tap, because the web view that
    // takes the call is looked for under that root.
    auto controller = std::make_shared<host::ViewController>();
    controller->setView(host::View::create(host::Rect(0, 0, 568, 320)));
    window->setRootViewController(controller);
    window->makeKeyAndVisible();
    tapNode(form->GetServiceLine());
    // Stays empty if no web view turns up, and then the comparison below fails. Comparing the
    // whole vector also rules out a second load.
    std::vector<std::string> calls;
    for (const auto& child : controller->view()->subviews()) {
        if (child->isKindOf("WebView")) calls = static_cast<host::WebView*>(child.get())->loadedRequests();
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"tel:" + number}));
}

TEST_F(CSuggestLayerPeerTest, tappingTheTextAreaOpensTheKeyboardForTheQuestion) {
    CSuggestLayer* form = openForm();
    ASSERT_NE(form, nullptr);
    // Checked before the tap, so that the attached state afterwards can be credited to it.
    EXPECT_FALSE(form->GetQuestionField()->getAttachWithIME());
    tapNode(form->GetTextArea());
    EXPECT_TRUE(form->GetQuestionField()->getAttachWithIME());
}

} // namespace
