// Registration, password recovery and mobile binding against the web service of tools/sim:
// the picture code and its cookie, the SMS code and its countdown, the checks, the bodies and
// what each success does.
#include "client/support/AccountScreenFixture.h"

#include <functional>

#include "2d/labels/Label.h"
#include "2d/menus/MenuItem.h"
#include "2d/sprites/Sprite.h"
#include "base/CMD5Checksum.h"
#include "client/screens/account/CBangMobileLayer.h"
#include "client/screens/account/CFindPwdLayer.h"
#include "client/screens/account/CLoginLayer.h"
#include "client/screens/account/CRegisterLayer.h"
#include "client/ui/CPopupLayer.h"
#include "client/ui/CShowInfoLayer.h"
#include "engine/platform/ImageTestSupport.h"
#include "platform/host/ViewController.h"
#include "platform/host/WebView.h"
#include "platform/host/Window.h"
#include "ui/UIButton.h"
#include "ui/UIEditBox.h"
#include "ui/UILayout.h"

namespace {

using accounttest::hexOf;

// One of the three screens with the picture and SMS code.
struct CodeScreen {
    const char* name;
    // Value expected as "logicscene" in this screen's SMS code request.
    const char* scene;
    // Builds the screen when called, so that it is created inside a running test and not while the
    // table is initialised.
    std::function<CVerifyCodeLayer*()> make;
};

// The order matters: tests take entry 0 as the registration screen, and one casts its result to
// CRegisterLayer without a check.
const CodeScreen kCodeScreens[] = {
    {"register", "regedit", [] { return CRegisterLayer::create(); }},
    {"findpwd", "findpass", [] { return CFindPwdLayer::create(); }},
    {"bangmobile", "bangmobile", [] { return CBangMobileLayer::create(); }},
};

// Keeps what the tests share on top of the account fixture: bringing up a screen whose first
// picture request is answered, and finding the picture it shows.
class AccountScreensPeerTest : public accounttest::AccountScreenFixture {
protected:
    // The screen on the running scene once its first picture code is in.
    CVerifyCodeLayer* show(const CodeScreen& kind) {
        // Returns null when creation fails, which callers check with ASSERT_NE. The wait below is
        // an EXPECT because ASSERT macros cannot be used in a function that returns a value.
        CVerifyCodeLayer* screen = kind.make();
        if (!screen) return nullptr;
        scene->addChild(screen);
        EXPECT_TRUE(waitForReplies(screen));
        return screen;
    }
    // Gives the sprite only when it is the area's single child. A new picture laid over an old one
    // makes two children and yields null, so this also checks that pictures are replaced and not
    // stacked.
    static ge::Sprite* picture(ge::ui::Layout* area) {
        return area->getChildrenCount() == 1 ? dynamic_cast<ge::Sprite*>(area->getChildren().at(0)) : nullptr;
    }
};

TEST_F(AccountScreensPeerTest, pictureCodeFillsTheAreaAndAFailureKeepsTheOldOne) {
    startWebService();
    const getest::Bytes jpeg = getest::makeJpeg(30, 10, 3, getest::Bytes(30 * 10 * 3, 128));
    // Must be set before a screen is shown, because showing it already requests the picture.
    route("sys/ValidCode", R"({"hex": ")" + hexOf(jpeg) + R"(", "contentType": "image/jpeg"})");
    for (const CodeScreen& kind : kCodeScreens) {
        SCOPED_TRACE(kind.name);
        CVerifyCodeLayer* screen = show(kind);
        ASSERT_NE(screen, nullptr);
        ge::ui::Layout* area = screen->GetPictureArea();
        ge::Sprite* first = picture(area);
        ASSERT_NE(first, nullptr) << "the sim's own picture is a 4 x 2 PNG, the route's a 30 x 10 JPEG";
        // The displayed size is content size times scale. The 30 x 10 picture must fill 153 x 64,
        // which means scales of 5.1 and 6.4: the two axes are stretched separately and the
        // proportions are not kept.
        EXPECT_FLOAT_EQ(first->getContentSize().width * first->getScaleX(), 153);
        EXPECT_FLOAT_EQ(first->getContentSize().height * first->getScaleY(), 64);
        EXPECT_EQ(first->getAnchorPoint(), ge::Vec2::ZERO);
        screen->removeFromParent();
    }
    // The picture is fetched with a POST that has no body.
    auto posted = waitRequest("sys/ValidCode");
    ASSERT_TRUE(posted.HasMember("request"));
    EXPECT_STREQ(posted["request"]["method"].GetString(), "POST");
    EXPECT_STREQ(posted["request"]["body"].GetString(), "");

    CVerifyCodeLayer* screen = show(kCodeScreens[0]);
    ASSERT_NE(screen, nullptr);
    ge::ui::Layout* area = screen->GetPictureArea();
    // Kept as a pointer so that the loop below can tell whether this very sprite survives each
    // failure.
    ge::Sprite* shown = picture(area);
    ASSERT_NE(shown, nullptr);
    // Two texts are told apart: bytes that arrive but cannot be decoded as a picture, and replies
    // that bring no picture at all, such as the status 500.
    const struct {
        const char* answer;
        const char* toast;
    } failures[] = {
        {R"({"hex": "00112233445566778899", "contentType": "image/png"})", "图形验证码生成出错，请点击验证码刷新重试！"},
        {R"({"hex": ""})", "获取图形验证码出错，请点击验证码刷新重试！"},
        {R"({"status": 500, "text": "busy"})", "获取图形验证码出错，请点击验证码刷新重试！"},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.answer);
        route("sys/ValidCode", f.answer);
        // The last two rows expect the same text, so a toast left over from the row before would
        // hide a missing one.
        scene->removeChildByTag(kToastLayerTag);
        // Stands for a tap on the picture, which requests a new one.
        screen->OnWidgetClickB(nullptr, 0);
        ASSERT_TRUE(waitForReplies(screen));
        EXPECT_EQ(toastOn(scene), f.toast);
        EXPECT_EQ(picture(area), shown) << "the old picture stays";
    }
}

TEST_F(AccountScreensPeerTest, smsCodeIsRefusedBeforeSendingForABadMobileOrNoPictureCode) {
    startWebService();
    // Each row has one fault: no number, ten digits, a first digit other than 1, a letter in the
    // last place, and no picture code. All must be caught on the client.
    const struct {
        const char* mobile;
        const char* pictureCode;
        const char* toast;
    } cases[] = {
        {"", "ab12", "请输入手机号码！"},
        {"1380013800", "ab12", "请输入正确手机号码！"},
        {"23800138000", "ab12", "请输入正确手机号码！"},
        {"1380013800a", "ab12", "请输入正确手机号码！"},
        {"13800138000", "", "请输入图形验证码！"},
    };
    for (const CodeScreen& kind : kCodeScreens) {
        CVerifyCodeLayer* screen = show(kind);
        ASSERT_NE(screen, nullptr);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(kind.name) + " " + c.mobile + "/" + c.pictureCode);
            screen->GetMobileBox()->setText(c.mobile);
            screen->GetPictureCodeBox()->setText(c.pictureCode);
            // On all three screens, id 1 is the button that asks for the SMS code.
            screen->OnWidgetClickA(nullptr, 1);
            EXPECT_EQ(toastOn(screen), c.toast);
            // A request in progress would show as an HTTP client child of the screen, so its
            // absence proves that none was begun.
            EXPECT_EQ(screen->getChildByTag(kHttpClientLayerTag), nullptr);
        }
        screen->removeFromParent();
    }
    // Checked at the server once all screens and rows are done, so a request that slipped out of
    // any of them is counted.
    EXPECT_EQ(requestCount("User/SmsCode"), 0);
}

TEST_F(AccountScreensPeerTest, smsCodeCarriesThePictureCookieAndStartsTheCountdown) {
    startWebService(R"({"routes": {"User/SmsCode": {"merge": {"errordesc": "验证码已发送"}}}})");
    // Counts the requests across the screens. waitRequest gets the running number, so the second
    // and third passes do not read the first screen's request again.
    int sent = 0;
    for (const CodeScreen& kind : kCodeScreens) {
        SCOPED_TRACE(kind.name);
        // Each screen's picture reply sets the session cookie to that screen's name. The SMS
        // request must send the same value back, so a cookie left from the previous screen would
        // be noticed. The picture is 2 x 2 with four bytes per pixel, hence 16 bytes.
        route("sys/ValidCode", std::string(R"({"hex": ")") + hexOf(getest::makeRgbaPng(2, 2, getest::Bytes(16, 255))) +
                                   R"(", "setCookie": "ASP.NET_SessionId=)" + kind.name + R"(; Path=/"})");
        CVerifyCodeLayer* screen = show(kind);
        ASSERT_NE(screen, nullptr);
        screen->GetMobileBox()->setText("13800138000");
        // Contains both form separators. Encoded it is a%26b%3D1; sent as it stands it would end
        // the webcode value early and add a second parameter.
        screen->GetPictureCodeBox()->setText("a&b=1");
        screen->OnWidgetClickA(nullptr, 1);
        ASSERT_TRUE(waitForReplies(screen));
        auto posted = waitRequest("User/SmsCode", ++sent);
        ASSERT_TRUE(posted.HasMember("request"));
        const auto& request = posted["request"];
        EXPECT_EQ(std::string(request["body"].GetString()),
                  std::string("mobile=13800138000&logicscene=") + kind.scene + "&website=1&webcode=a%26b%3D1");
        ASSERT_TRUE(request["cookies"].HasMember("ASP.NET_SessionId"));
        EXPECT_STREQ(request["cookies"]["ASP.NET_SessionId"].GetString(), kind.name);
        EXPECT_EQ(toastOn(screen), "验证码已发送");

        ge::ui::Button* button = screen->GetCodeButton();
        // The countdown has begun by the time the reply is handled: the button shows 120 and can
        // neither be pressed nor looks active.
        EXPECT_EQ(button->getTitleText(), "120");
        EXPECT_FALSE(button->isEnabled());
        EXPECT_FALSE(button->isBright());
        // Runs the countdown task by hand instead of waiting two minutes. The first call takes 120
        // to 119 and the 119th leaves 1, with the button disabled all the way. ASSERT stops at the
        // first wrong number instead of reporting every later one.
        for (int left = 119; left >= 1; --left) {
            screen->OnLayerTask(CVerifyCodeFlow::kCountdownTask, 1.0f);
            ASSERT_EQ(button->getTitleText(), std::to_string(left));
            ASSERT_FALSE(button->isEnabled());
        }
        // The 120th call reaches zero, which clears the number and makes the button usable again.
        screen->OnLayerTask(CVerifyCodeFlow::kCountdownTask, 1.0f);
        EXPECT_EQ(button->getTitleText(), "");
        EXPECT_TRUE(button->isEnabled());
        EXPECT_TRUE(button->isBright());
        screen->removeFromParent();
    }
}

TEST_F(AccountScreensPeerTest, refusedSmsCodeToastsTheServersTextAndLeavesTheButtonReady) {
    startWebService(R"({"routes": {"User/SmsCode": {"error": "手机号已注册"}}})");
    CVerifyCodeLayer* screen = show(kCodeScreens[0]);
    ASSERT_NE(screen, nullptr);
    screen->GetMobileBox()->setText("13800138000");
    screen->GetPictureCodeBox()->setText("ab12");
    screen->OnWidgetClickA(nullptr, 1);
    ASSERT_TRUE(waitForReplies(screen));
    EXPECT_EQ(toastOn(screen), "手机号已注册");
    EXPECT_TRUE(screen->GetCodeButton()->isEnabled());
    // A refusal must not start the countdown, so the user can ask again at once.
    EXPECT_EQ(screen->GetCodeFlow().GetCountdown(), 0);
}

TEST_F(AccountScreensPeerTest, registrationChecksRunInOrderWithTheirTexts) {
    startWebService();
    // Safe as long as entry 0 of the table creates a CRegisterLayer; static_cast does not check
    // it.
    auto* screen = static_cast<CRegisterLayer*>(show(kCodeScreens[0]));
    ASSERT_NE(screen, nullptr);
    // Each refused row spoils one field and leaves the others valid, so its toast names the check
    // that stopped it. For passwords the faults are no digit, no letter and 16 characters. For
    // nicknames, one Chinese character with two letters and five letters are too short, while two
    // Chinese characters or six letters pass.
    const struct {
        const char* mobile;
        const char* password;
        const char* nickname;
        const char* sms;
        const char* toast;   // "" passes
    } cases[] = {
        {"", "abcd1234", "玩家一", "123456", "请输入手机号码！"},
        {"12345", "abcd1234", "玩家一", "123456", "请输入正确手机号码！"},
        {"13800138000", "", "玩家一", "123456", "请输入密码！"},
        {"13800138000", "abcdefgh", "玩家一", "123456", "请输入8-15位包含字母及数字的密码！"},
        {"13800138000", "12345678", "玩家一", "123456", "请输入8-15位包含字母及数字的密码！"},
        {"13800138000", "abcd1234abcd1234", "玩家一", "123456", "请输入8-15位包含字母及数字的密码！"},
        {"13800138000", "abcd1234", "", "123456", "请输入昵称！"},
        {"13800138000", "abcd1234", "张ab", "123456", "请输入2个以上中文或6个以上字符！"},
        {"13800138000", "abcd1234", "abcde", "123456", "请输入2个以上中文或6个以上字符！"},
        {"13800138000", "abcd1234", "张三", "", "请输入验证码！"},
        {"13800138000", "abcd1234", "张三", "12a4", "请输入正确验证码！"},
        {"13800138000", "abcd1234", "张三", "1234", ""},
        {"13800138000", "abcdef12", "abcdef", "1234", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.password) + "/" + c.nickname + "/" + c.sms);
        // Passing rows expect no text, so the toast of the row before has to go first.
        screen->removeChildByTag(kToastLayerTag);
        screen->GetMobileBox()->setText(c.mobile);
        screen->GetPasswordBox()->setText(c.password);
        screen->GetNicknameBox()->setText(c.nickname);
        screen->GetSmsCodeBox()->setText(c.sms);
        // An empty toast marks a row that must pass, so the expected result follows from the text
        // column.
        EXPECT_EQ(screen->CheckAndFillRegister(), *c.toast == 0);
        EXPECT_EQ(toastOn(screen), c.toast);
    }
    // The other boxes still hold the last passing row, so the empty password alone has to stop the
    // submit. This goes through the button, whereas the loop called the check directly.
    screen->GetPasswordBox()->setText("");
    screen->OnWidgetClickA(nullptr, CRegisterLayer::kBtnSubmit);
    EXPECT_EQ(screen->getChildByTag(kHttpClientLayerTag), nullptr);
    EXPECT_EQ(requestCount("User/Register"), 0);
}

TEST_F(AccountScreensPeerTest, registrationPostsTheFormThenTheLoginScreenSignsInWithIt) {
    startWebService();
    CAppSettings::GetInstance()->LoadConfig();
    CLoginLayer* login = CLoginLayer::create();
    ASSERT_NE(login, nullptr);
    // Set before the layer joins the scene, so that its overlay calls go to the recorder from the
    // start.
    login->SetOverlays(&overlays);
    scene->addChild(login);
    ASSERT_TRUE(waitForReplies(login));
    CRegisterLayer* screen = CRegisterLayer::create();
    ASSERT_NE(screen, nullptr);
    // Links the two screens: the account registered here is handed to this login screen when the
    // information is closed.
    screen->SetLoginLayer(login);
    login->addChild(screen);
    ASSERT_TRUE(waitForReplies(screen));

    screen->GetMobileBox()->setText("13800138000");
    screen->GetPasswordBox()->setText("abcd1234");
    // Unencoded, this nickname would add a userid parameter of its own to the form. The body below
    // must carry it as x%26userid%3D1.
    screen->GetNicknameBox()->setText("x&userid=1");
    screen->GetSmsCodeBox()->setText("654321");
    screen->GetRecommenderBox()->setText("");
    screen->OnWidgetClickA(nullptr, CRegisterLayer::kBtnSubmit);
    auto posted = waitRequest("User/Register");
    ASSERT_TRUE(posted.HasMember("request"));
    EXPECT_TRUE(posted["request"]["paramsOk"].GetBool());
    // Compared whole, so names, order and encoding are all fixed. The mobile number serves as the
    // account, and the empty recommender is still sent as an empty parameter.
    EXPECT_EQ(std::string(posted["request"]["body"].GetString()),
              "accounts=13800138000&nickname=x%26userid%3D1&password=abcd1234&spreaderaccounts=&checkcode=654321"
              "&logicscene=regedit&userentrypoint=www&cooperchannel=CC_Velmor&devicetype=4&machineserical=" +
                  PercentEncodeFormText(ge::Device::getVendorIdentifier()));

    // The information appears on the login screen, not on the registration screen that posted the
    // form, so it does not depend on that screen staying alive.
    ASSERT_TRUE(ge::test::pumpMainThreadUntil([&] { return login->getChildByTag(kShowInfoLayerTag) != nullptr; }, 20));
    auto* info = dynamic_cast<CShowInfoLayer*>(login->getChildByTag(kShowInfoLayerTag));
    ASSERT_NE(info, nullptr);
    const std::vector<std::string> lines = info->GetInfoLines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "注册成功！");
    EXPECT_EQ(lines[1], "账号：13800138000");
    // The password must not appear in any of the lines shown to the user.
    for (const std::string& line : lines) EXPECT_EQ(line.find("abcd1234"), std::string::npos) << line;

    // Closing the information starts the logon: the account and the password's digest reach the
    // login screen, and the connecting overlay comes up without another tap.
    info->PressClose();
    EXPECT_EQ(login->GetAccount(), "13800138000");
    EXPECT_EQ(login->GetPasswordDigest(), CMD5Checksum::DigestToHex("abcd1234", 8));
    ASSERT_NE(overlays.last("wait"), nullptr);
    EXPECT_EQ(overlays.last("wait")->text, "正在连接服务器......");
    // Gives the main thread a few turns so that the registration screen is gone before it is
    // counted.
    ge::test::pumpMainThreadFor(0.2);
    EXPECT_EQ(countChildren<CRegisterLayer>(login), 0);
    // Signing in this way must leave both options off, so the new account is neither remembered
    // nor logged on by itself later.
    EXPECT_FALSE(CAppSettings::GetInstance()->GetRememberPwd());
    EXPECT_FALSE(CAppSettings::GetInstance()->GetAutoLogin());
    // Closing the information began a real connection. It is closed here so that it does not
    // outlive this test.
    login->GetSocket().CloseSocket();
}

TEST_F(AccountScreensPeerTest, passwordRecoveryPostsTheResetAndClosesAfterTheInformation) {
    startWebService();
    // The recovery screen gets a parent of its own, because the information is looked for on the
    // parent and the screen must later be gone from it.
    ge::Node* parent = ge::Node::create();
    scene->addChild(parent);
    CFindPwdLayer* screen = CFindPwdLayer::create();
    ASSERT_NE(screen, nullptr);
    parent->addChild(screen);
    ASSERT_TRUE(waitForReplies(screen));

    const struct {
        const char* mobile;
        const char* password;
        const char* sms;
        const char* toast;
    } refused[] = {
        {"", "abcd1234", "1234", "请输入手机号码！"},
        {"13800138000", "abcdefgh", "1234", "请输入8-15位包含字母及数字的密码！"},
        {"13800138000", "abcd1234", "", "请输入验证码！"},
        {"13800138000", "abcd1234", "12b4", "请输入正确验证码！"},
    };
    // The toast is not removed between rows: the four texts differ, so an old one cannot pass for
    // the next.
    for (const auto& c : refused) {
        SCOPED_TRACE(c.toast);
        screen->GetMobileBox()->setText(c.mobile);
        screen->GetPasswordBox()->setText(c.password);
        screen->GetSmsCodeBox()->setText(c.sms);
        screen->SubmitFindPass();
        EXPECT_EQ(toastOn(screen), c.toast);
    }
    EXPECT_EQ(requestCount("User/FindPass"), 0);

    // The mobile box still holds 13800138000 from the last refused row; only the code and the
    // password are replaced.
    screen->GetSmsCodeBox()->setText("778899");
    screen->GetPasswordBox()->setText("newpass12");
    screen->OnWidgetClickA(nullptr, CFindPwdLayer::kBtnSubmit);
    auto posted = waitRequest("User/FindPass");
    ASSERT_TRUE(posted.HasMember("request"));
    EXPECT_TRUE(posted["request"]["paramsOk"].GetBool());
    // Here logicscene is expected empty, although this screen's SMS code request carries
    // "findpass".
    EXPECT_STREQ(posted["request"]["body"].GetString(),
                 "mobile=13800138000&password=newpass12&checkcode=778899&logicscene=&findpass=");
    ASSERT_TRUE(ge::test::pumpMainThreadUntil([&] { return parent->getChildByTag(kShowInfoLayerTag) != nullptr; }, 20));
    auto* info = dynamic_cast<CShowInfoLayer*>(parent->getChildByTag(kShowInfoLayerTag));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GetInfoLines(), (std::vector<std::string>{"密码找回成功！", "点击关闭返回登录界面！"}));
    // Closing the information also closes the recovery screen, which leaves the parent without
    // one.
    info->PressClose();
    ge::test::pumpMainThreadFor(0.2);
    EXPECT_EQ(countChildren<CFindPwdLayer>(parent), 0);
}

TEST_F(AccountScreensPeerTest, customerServiceLineCallsTheNumberOfTheSettings) {
    // The web view that places the call is looked for in the view of the key window's root
    // controller, so a window has to be up before the menu item is used.
    auto window = host::Window::create(host::Rect(0, 0, 568, 320));
    auto controller = std::make_shared<host::ViewController>();
    controller->setView(host::View::create(host::Rect(0, 0, 568, 320)));
    window->setRootViewController(controller);
    window->makeKeyAndVisible();
    // The settings are shared by the whole process, so the number is kept here and put back at the
    // end.
    const std::string savedPhone = CProtocolSettings::GetInstance().GetServicePhone();
    // Must come before the screen is created, so that its label is built with this number.
    CProtocolSettings::GetInstance().SetServicePhone("400-123-4567");
    startWebService();
    CFindPwdLayer* screen = CFindPwdLayer::create();
    ASSERT_NE(screen, nullptr);
    scene->addChild(screen);
    ASSERT_TRUE(waitForReplies(screen));
    auto* label = dynamic_cast<ge::Label*>(screen->GetServiceLine()->getLabel());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "客服电话:400-123-4567");
    screen->OnMenuItem(screen->GetServiceLine(), CFindPwdLayer::kMenuServicePhone);
    std::vector<std::string> calls;
    // Gathers the requests of every web view under the root view. The comparison with a
    // one-element list then also fails on a second call, not just on a wrong number. The kind is
    // checked before the cast, since other views may be there.
    for (const auto& child : controller->view()->subviews()) {
        if (child->isKindOf("WebView")) {
            const auto& loaded = static_cast<host::WebView*>(child.get())->loadedRequests();
            calls.insert(calls.end(), loaded.begin(), loaded.end());
        }
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"tel:400-123-4567"}));
    CProtocolSettings::GetInstance().SetServicePhone(savedPhone);
}

TEST_F(AccountScreensPeerTest, mobileBindingShowsTheBindingPostsAsTheUserAndKeepsTheStoredNumber) {
    startWebService();
    tagOwnUserData& own = data->GetOwnUser();
    own.userID = 1001;
    // Any 32 characters will do as a digest; the request below must repeat them unchanged.
    plazatest::copyField(own.passwordDigest, sizeof own.passwordDigest, std::string(32, 'a'));
    // A stored number counts as a binding only if it looks like a mobile number. Ten digits, or a
    // first digit of 2, are shown as no binding, just like an empty field.
    const struct {
        const char* stored;
        const char* line;
    } lines[] = {
        {"13912345678", "当前绑定：13912345678"},
        {"", "当前无绑定，绑定手机便于找回密码！"},
        {"1391234567", "当前无绑定，绑定手机便于找回密码！"},
        {"23912345678", "当前无绑定，绑定手机便于找回密码！"},
    };
    for (const auto& l : lines) {
        SCOPED_TRACE(l.stored);
        plazatest::copyField(own.mobileNumber, sizeof own.mobileNumber, l.stored);
        CBangMobileLayer* screen = CBangMobileLayer::create();
        ASSERT_NE(screen, nullptr);
        // Read before the screen joins the scene, so the line has to be filled in during creation.
        EXPECT_EQ(screen->GetBindingLine()->getString(), l.line);
        scene->addChild(screen);
        ASSERT_TRUE(waitForReplies(screen));
        screen->removeFromParent();
    }

    // The last row left an unusable number in the shared record; a valid one is needed to see
    // below that binding does not change it.
    plazatest::copyField(own.mobileNumber, sizeof own.mobileNumber, "13912345678");
    ge::Node* parent = ge::Node::create();
    scene->addChild(parent);
    CBangMobileLayer* screen = CBangMobileLayer::create();
    parent->addChild(screen);
    ASSERT_TRUE(waitForReplies(screen));
    screen->GetMobileBox()->setText("13800138000");
    // The letter makes the code invalid, and the zero count shows that the check comes before any
    // request.
    screen->GetSmsCodeBox()->setText("12x");
    screen->SubmitBind();
    EXPECT_EQ(toastOn(screen), "请输入正确验证码！");
    EXPECT_EQ(requestCount("User/BangMobile"), 0);
    screen->GetSmsCodeBox()->setText("123456");
    screen->OnWidgetClickA(nullptr, CBangMobileLayer::kBtnConfirm);
    auto posted = waitRequest("User/BangMobile");
    ASSERT_TRUE(posted.HasMember("request"));
    EXPECT_TRUE(posted["request"]["paramsOk"].GetBool());
    // The user is identified by id and stored digest, without a password being asked for. The new
    // number goes into "mobile", not the stored one.
    EXPECT_EQ(std::string(posted["request"]["body"].GetString()),
              "userid=1001&password=" + std::string(32, 'a') + "&mobile=13800138000&checkcode=123456&logicscene=bangmobile");
    ASSERT_TRUE(ge::test::pumpMainThreadUntil([&] { return parent->getChildByTag(kMessageBoxTag) != nullptr; }, 20));
    auto* box = dynamic_cast<CPopupLayer*>(parent->getChildByTag(kMessageBoxTag));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetMessage(), "手机绑定成功，点击确定返回用户中心！");
    // The record keeps the old number even after the server accepted 13800138000, so code that
    // reads it must not expect the new number at this point.
    EXPECT_STREQ(own.mobileNumber, "13912345678");
    // Confirming the message is what closes the binding screen; the pump then lets the removal
    // finish before the count.
    box->PressButton(CPopupLayer::kConfirmButtonTag);
    ge::test::pumpMainThreadFor(0.2);
    EXPECT_EQ(countChildren<CBangMobileLayer>(parent), 0);
}

} // namespace
