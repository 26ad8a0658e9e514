// Screen overlays found by tag (replaced or added beside), their settings and callbacks, and the
// reply check with its toasts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/node/Node.h"
#include "2d/node/Scene.h"
#include "client/base/CommonHelpers.h"
#include "client/base/IScreenOverlays.h"
#include "client/ui/ScreenOverlays.h"
#include "client/ui/CShowInfoLayer.h"
#include "client/ui/CToastLayer.h"
#include "client/ui/CWaittingLayer.h"
#include "client/ui/CWebViewLayer.h"
#include "ui/UIButton.h"
#include "client/web/ReplyRecords.h"
#include "engine/base/DirectorTestSupport.h"

namespace {

// Collects every match, whereas getChildByTag stops at the first, so the tests can tell a replaced
// overlay from one added beside it. The result follows the order of the child list.
std::vector<ge::Node*> childrenWithTag(ge::Node* node, int tag) {
    std::vector<ge::Node*> found;
    for (ge::Node* child : node->getChildren()) {
        if (child->getTag() == tag) found.push_back(child);
    }
    return found;
}

// The screen here is a bare node that never enters a running scene. Removals that wait for
// scheduler ticks therefore do not happen, and a closed message box stays among the children.
class ScreenOverlaysTest : public getest::DirectorTestBase {
protected:
    void SetUp() override {
        DirectorTestBase::SetUp();
        screen = ge::Node::create();
        // The node has no parent, so this reference keeps it alive for the whole test; TearDown
        // releases it before the director is taken down.
        screen->retain();
    }
    void TearDown() override {
        screen->release();
        DirectorTestBase::TearDown();
    }
    // Gives null when there is no toast, since a dynamic_cast of null is null. Tests use that to
    // check that none was shown.
    CToastLayer* toast() const { return dynamic_cast<CToastLayer*>(screen->getChildByTag(kToastLayerTag)); }

    ge::Node* screen = nullptr;
};

TEST_F(ScreenOverlaysTest, replacingOverlaysKeepOneAndMessageBoxesStack) {
    ShowToast(screen, "first", 200, 1);
    // Differs from the first toast in text, opacity and position, so the checks below show that
    // the remaining toast is the new one and not the old one with some values changed.
    ShowToast(screen, "second", 120, 0);
    ASSERT_EQ(childrenWithTag(screen, kToastLayerTag).size(), 1u);
    EXPECT_EQ(toast()->GetText(), "second");
    EXPECT_EQ(toast()->GetBoxOpacity(), 120);
    EXPECT_EQ(toast()->GetPosition(), 0);
    EXPECT_EQ(toast()->getLocalZOrder(), 9999);

    ShowMessageBox(screen, "one", kMessageBoxOneButton, nullptr);
    ShowMessageBox(screen, "two", kMessageBoxTwoButtons, nullptr);
    // Both boxes carry the same tag, and index 1 is the one added later, which is why "two" is
    // expected there.
    std::vector<ge::Node*> boxes = childrenWithTag(screen, kMessageBoxTag);
    ASSERT_EQ(boxes.size(), 2u);
    auto* second = dynamic_cast<CPopupLayer*>(boxes[1]);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetMessage(), "two");
    EXPECT_EQ(second->GetTitle(), "我爱墨岚游戏中心");
    EXPECT_EQ(second->GetButtonStyle(), 16);
    EXPECT_EQ(second->getLocalZOrder(), 9999);

    ShowWaittingLayer(screen, "wait 1", nullptr, false);
    ShowWaittingLayer(screen, "wait 2", nullptr, true);
    std::vector<ge::Node*> waits = childrenWithTag(screen, kWaittingLayerTag);
    ASSERT_EQ(waits.size(), 1u);
    auto* waiting = dynamic_cast<CWaittingLayer*>(waits[0]);
    ASSERT_NE(waiting, nullptr);
    EXPECT_EQ(waiting->GetTipText(), "wait 2");
    EXPECT_TRUE(waiting->IsCloseVisible());
    EXPECT_EQ(waiting->getLocalZOrder(), 9999);
    // Here removal is immediate: the waiting layer is gone on the next line although the screen is
    // not running and no tick has passed.
    CloseWaittingLayer(screen);
    EXPECT_EQ(screen->getChildByTag(kWaittingLayerTag), nullptr);
    CloseWaittingLayer(screen);   // none left: nothing happens

    ShowInfoLayer(screen, {"a"}, nullptr);
    ShowInfoLayer(screen, {"b", "c"}, nullptr);
    std::vector<ge::Node*> infos = childrenWithTag(screen, kShowInfoLayerTag);
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(dynamic_cast<CShowInfoLayer*>(infos[0])->GetInfoLines(), (std::vector<std::string>{"b", "c"}));
    // The info layer and the update dialog sit at z order 0, unlike the toast, message box and
    // waiting layer, which are put at 9999.
    EXPECT_EQ(infos[0]->getLocalZOrder(), 0);

    ShowAssetsManagerLayer(screen, "tip 1", "update/game1", nullptr, 1);
    ShowAssetsManagerLayer(screen, "tip 2", "update/game2", nullptr, 0);
    std::vector<ge::Node*> dialogs = childrenWithTag(screen, kAssetsManagerLayerTag);
    ASSERT_EQ(dialogs.size(), 1u);
    auto* dialog = dynamic_cast<CAssetsManagerLayer*>(dialogs[0]);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetStorageDir(), "update/game2");
    EXPECT_EQ(dialog->GetRequireLocalManifest(), 0);
    EXPECT_EQ(dialog->getLocalZOrder(), 0);
}

// Most of these calls have no result to check; the test passes if none of them crashes. The last
// one has neither a screen for the toast nor a record to fill, and must still report failure.
TEST_F(ScreenOverlaysTest, nullScreensAreIgnored) {
    ShowToast(nullptr, "x", 200, 1);
    ShowMessageBox(nullptr, "x", 1, nullptr);
    ShowWaittingLayer(nullptr, "x", nullptr, true);
    CloseWaittingLayer(nullptr);
    ShowInfoLayer(nullptr, {}, nullptr);
    ShowAssetsManagerLayer(nullptr, "", "", nullptr, 0);
    SendHttpRequest(nullptr, "", "http://127.0.0.1:1/", "", nullptr, 1);
    ShowWebViewLayer(nullptr, "http://127.0.0.1:1/page", 0);   // no running scene
    EXPECT_FALSE(ParseHttpResponse(nullptr, "nonsense", true, nullptr));
}

TEST_F(ScreenOverlaysTest, messageBoxButtonsReachTheCallbackThenClose) {
    std::vector<int> pressed;
    // The callback receives the button node, and its tag is the button's index, 0 or 1. The vector
    // is captured by reference, so buttons may be pressed only while this test function runs.
    auto record = [&pressed](ge::Node* button) { pressed.push_back(button->getTag()); };
    ShowMessageBox(screen, "two buttons", kMessageBoxTwoButtons, record);
    auto* box = dynamic_cast<CPopupLayer*>(childrenWithTag(screen, kMessageBoxTag).back());
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->GetButton(0), nullptr);
    ASSERT_NE(box->GetButton(1), nullptr);
    box->PressButton(1);
    EXPECT_EQ(pressed, (std::vector<int>{1}));
    // Hidden at once; removed by ticks once the screen runs.
    EXPECT_FALSE(box->isVisible());

    ShowMessageBox(screen, "one button", kMessageBoxOneButton, record);
    // The first box is hidden but still a child with the same tag, so the newest has to be taken
    // from the back of the list; getChildByTag would return the old one.
    box = dynamic_cast<CPopupLayer*>(childrenWithTag(screen, kMessageBoxTag).back());
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->GetButton(1), nullptr);
    // A box with one button still creates the second one and merely hides it, so code that looks
    // up button 1 gets an object and must check its visibility.
    EXPECT_FALSE(box->GetButton(1)->isVisible());
    box->PressButton(1);   // hidden: not pressable
    EXPECT_EQ(pressed.size(), 1u);
    box->PressButton(0);
    // The 1 was left by the first box and the 0 comes from this one; the press on the hidden
    // button added nothing.
    EXPECT_EQ(pressed, (std::vector<int>{1, 0}));
}

TEST_F(ScreenOverlaysTest, defaultOverlaySeamShowsTheRealOverlays) {
    IScreenOverlays* overlays = IScreenOverlays::GetDefault();
    std::vector<int> pressed;
    // Through the interface the callback takes the button's tag as an int, not the node as in
    // ShowMessageBox above, so callers of the interface need no engine types for it.
    overlays->ShowMessageBox(screen, "question", kMessageBoxTwoButtons,
                             [&pressed](int tag) { pressed.push_back(tag); });
    auto* box = dynamic_cast<CPopupLayer*>(screen->getChildByTag(kMessageBoxTag));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetMessage(), "question");
    box->PressButton(0);
    EXPECT_EQ(pressed, (std::vector<int>{0}));

    overlays->ShowWaittingLayer(screen, "connecting", nullptr, true);
    ASSERT_NE(dynamic_cast<CWaittingLayer*>(screen->getChildByTag(kWaittingLayerTag)), nullptr);
    overlays->CloseWaittingLayer(screen);
    EXPECT_EQ(screen->getChildByTag(kWaittingLayerTag), nullptr);
    overlays->ShowToast(screen, "notice", 200, 0);
    ASSERT_NE(toast(), nullptr);
    EXPECT_EQ(toast()->GetPosition(), 0);
}

TEST_F(ScreenOverlaysTest, waitingAndInfoCloseButtonsRunTheirCallbacks) {
    int waitingCloses = 0;
    // The last argument hides the close button, and a press on a hidden one is ignored. After
    // SetCloseVisible(true) the same call runs the callback, so the count goes from 0 to 1.
    ShowWaittingLayer(screen, "wait", [&waitingCloses] { ++waitingCloses; }, false);
    auto* waiting = dynamic_cast<CWaittingLayer*>(screen->getChildByTag(kWaittingLayerTag));
    waiting->PressClose();   // hidden close button
    EXPECT_EQ(waitingCloses, 0);
    waiting->SetCloseVisible(true);
    waiting->PressClose();
    EXPECT_EQ(waitingCloses, 1);

    int infoCloses = 0;
    ShowInfoLayer(screen, {"line"}, [&infoCloses] { ++infoCloses; });
    dynamic_cast<CShowInfoLayer*>(screen->getChildByTag(kShowInfoLayerTag))->PressClose();
    EXPECT_EQ(infoCloses, 1);
}

TEST_F(ScreenOverlaysTest, hotUpdateEventsMapToResultCodesAndTexts) {
    // Result codes follow their own numbering, so an event must not be used as a result: event 4
    // gives 7, event 7 gives 4. Event 3 and the unlisted value -1 share the unknown error, 9.
    // Events 5 and 6 have no row here.
    const struct {
        int event;
        int result;
        const char* text;
    } table[] = {
        {0, 1, "更新失败，本地更新配置文件不存在，请重新下载安装或联系官方客服！"},
        {1, 2, "下载更新配置文件失败，请稍后重试！"},
        {2, 3, "解析更新配置文件失败，请稍后重试！"},
        {3, 9, "更新失败，未知错误！"},
        {4, 7, "已经更新到最新版本！"},
        {7, 4, "下载失败，请稍后重试！"},
        {8, 8, "更新完成！"},
        {9, 6, "更新失败，下载错误！"},
        {10, 5, "文件解压失败，请稍后重试！"},
        {-1, 9, "更新失败，未知错误！"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.event);
        EXPECT_EQ(CAssetsManagerLayer::GetResultCode(row.event), row.result);
        EXPECT_EQ(CAssetsManagerLayer::GetResultText(row.event), row.text);
    }
}

TEST_F(ScreenOverlaysTest, webPageGoesOnTheRunningScene) {
    getest::director()->setOpenGLView(getest::FakeGLView::create(960, 640));
    ge::Scene* scene = ge::Scene::create();
    RunWithScene(scene);
    // A scene handed to the director becomes the running one only while frames are processed, so
    // frames are run before GetRunningScene() is checked.
    getest::runFrame();
    getest::runFrame();
    ASSERT_EQ(GetRunningScene(), scene);

    ShowWebViewLayer(screen, "http://127.0.0.1:1/topic/gamerule/3", 0);
    // The node argument does not decide where the page goes: with a screen or with null it lands
    // on the running scene. The second call replaces the first page, so one page with the second
    // address and mode 2 remains.
    ShowWebViewLayer(nullptr, "http://127.0.0.1:1/sys/protocol/1", 2);
    EXPECT_EQ(screen->getChildByTag(kWebViewLayerTag), nullptr);
    std::vector<ge::Node*> pages = childrenWithTag(scene, kWebViewLayerTag);
    ASSERT_EQ(pages.size(), 1u);
    auto* page = dynamic_cast<CWebViewLayer*>(pages[0]);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetUrl(), "http://127.0.0.1:1/sys/protocol/1");
    EXPECT_EQ(page->GetMode(), 2);
    EXPECT_EQ(page->getLocalZOrder(), 9999);
}

TEST_F(ScreenOverlaysTest, replyCheckToastsParseErrorsAndServiceErrors) {
    struct Case {
        const char* name;
        std::string text;
        bool succeeded;
        bool result;
        const char* toast;   // null: no toast
    };
    // "密码错误" in GB2312, as the service sends it.
    const std::string gbDesc = "\xC3\xDC\xC2\xEB\xB4\xED\xCE\xF3";
    // A failed transfer gives false with no toast, whatever the text says. For a finished one,
    // text that does not parse, or an errorcode of the wrong type such as "0" in quotes, shows the
    // parse error. A non-zero code shows the service's own words, converted from GB2312 to the
    // UTF-8 expected here, or nothing if they are empty.
    const Case cases[] = {
        {"failedTransfer", R"({"errorcode":0,"errordesc":""})", false, false, nullptr},
        {"failedTransferWithError", R"({"errorcode":3,"errordesc":"x"})", false, false, nullptr},
        {"success", R"({"errorcode":0,"errordesc":"ignored"})", true, true, nullptr},
        {"notJson", "<html>", true, false, "数据解析错误，请稍后重试！"},
        {"empty", "", true, false, "数据解析错误，请稍后重试！"},
        {"wrongKind", R"({"errorcode":"0","errordesc":""})", true, false, "数据解析错误，请稍后重试！"},
        {"serviceError", "{\"errorcode\":5,\"errordesc\":\"" + gbDesc + "\"}", true, false, "密码错误"},
        {"serviceErrorWithoutWords", R"({"errorcode":5,"errordesc":""})", true, false, nullptr},
    };
    for (const Case& c : cases) {
        // Removes the toast of the previous case, which would otherwise make a case that expects
        // none fail, or let a case that expects one pass on an old box.
        screen->removeChildByTag(kToastLayerTag);
        tagHttpResponse reply;
        EXPECT_EQ(ParseHttpResponse(screen, c.text, c.succeeded, &reply), c.result) << c.name;
        if (!c.toast) {
            EXPECT_EQ(toast(), nullptr) << c.name;
            continue;
        }
        ASSERT_NE(toast(), nullptr) << c.name;
        EXPECT_EQ(toast()->GetText(), c.toast) << c.name;
        EXPECT_EQ(toast()->GetBoxOpacity(), 200) << c.name;
        EXPECT_EQ(toast()->GetPosition(), 1) << c.name;
    }

    // A toast of no words shows no box.
    screen->removeChildByTag(kToastLayerTag);
    ShowToast(screen, "", 200, 1);
    EXPECT_EQ(toast(), nullptr);

    // A reply that reports an error but lacks the record's own keys shows the parse error.
    screen->removeChildByTag(kToastLayerTag);
    // The missing keys win over the reported error: although errorcode is 1 and the description is
    // "x", the toast shows the parse error and not "x".
    tagAppOptionsResponse options;
    EXPECT_FALSE(ParseHttpResponse(screen, R"({"errorcode":1,"errordesc":"x"})", true, &options));
    EXPECT_EQ(toast()->GetText(), "数据解析错误，请稍后重试！");
}

TEST_F(ScreenOverlaysTest, responseDataBecomesText) {
    EXPECT_EQ(ResponseDataToString(nullptr), "");
    std::vector<char> empty;
    EXPECT_EQ(ResponseDataToString(&empty), "");
    std::vector<char> bytes = {'{', '}', '\0', 'x'};
    // The length is given because a std::string built from the literal alone would stop at the
    // zero byte and hold 2 characters. All 4 bytes must survive, so the conversion has to go by
    // size and not by terminator.
    EXPECT_EQ(ResponseDataToString(&bytes), std::string("{}\0x", 4));
}

} // namespace
