// host::share: the stand-in for the social-sharing kit and its WeChat connector: registration,
// channel connections, publish content with WeChat units, the share container with its pad
// anchor, and the share sheet whose outcome is scripted and delivered on later run-loop passes.
// The application key, WeChat id and secret are never logged or kept in the records: only
// their SHA-256 fingerprints are, so tests can tell which values were used. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace host {

class View;

namespace share {

// A text the caller may leave out (an absent dictionary value).
using Text = std::optional<std::string>;

// Share targets of the sheet.
enum TargetType { kTargetSMS = 19, kTargetWeixinSession = 22, kTargetWeixinTimeline = 23, kTargetWeixinFav = 37 };
// Response states of the result handler.
enum ResponseState { kStateBegin = 0, kStateSuccess = 1, kStateFail = 2, kStateCancel = 3 };
constexpr int kMediaTypeNews = 2;
constexpr int kArrowDirectionUp = 1;

struct Attachment {
    std::string url;  // kept only; nothing is downloaded
};

struct Error {
    int code = 0;
    std::string description;
};

// One WeChat unit; fields not set here are inherited from the main content.
struct WeixinUnit {
    int type = kMediaTypeNews;
    Text content;
    Text title;
    Text url;
    std::shared_ptr<Attachment> image;
    bool inheritThumb = true;
    bool inheritMusicFileUrl = true;
    bool inheritExtInfo = true;
    bool inheritFileData = true;
    bool inheritEmoticonData = true;
};

class PublishContent {
public:
    Text content;
    Text defaultContent;
    std::shared_ptr<Attachment> image;
    Text title;
    Text url;
    Text description;
    int mediaType = 0;

    void addWeixinSessionUnit(const WeixinUnit& unit) { sessionUnit = unit; }
    void addWeixinTimelineUnit(const WeixinUnit& unit) { timelineUnit = unit; }
    void addWeixinFavUnit(const WeixinUnit& unit) { favUnit = unit; }
    std::optional<WeixinUnit> sessionUnit;
    std::optional<WeixinUnit> timelineUnit;
    std::optional<WeixinUnit> favUnit;
};

class Container {
public:
    void setIPadContainerWithView(const std::shared_ptr<View>& view, int arrowDirection) {
        anchorView_ = view;
        arrowDirection_ = arrowDirection;
    }
    const std::shared_ptr<View>& anchorView() const { return anchorView_; }
    int arrowDirection() const { return arrowDirection_; }

private:
    std::shared_ptr<View> anchorView_;
    int arrowDirection_ = 0;
};

// (target type, state, status information, error or null, end)
using ResultHandler = std::function<void(int, int, const std::string&, const Error*, bool)>;

// One step of a scripted outcome.
struct OutcomeStep {
    int state = kStateSuccess;
    int target = kTargetWeixinSession;
    Error error;  // failure steps
};

// What the tests look at afterwards. Secrets appear only as SHA-256 fingerprints (hex).
struct Records {
    bool registered = false;
    std::string appKeyFingerprint;
    bool weChatConnected = false;
    std::string weChatAppIdFingerprint;
    std::string weChatSecretFingerprint;
    std::string weChatApiClass;
    bool smsConnected = false;
    int sheetsShown = 0;
    std::shared_ptr<PublishContent> lastContent;
    std::shared_ptr<Container> lastContainer;
    std::vector<int> lastShareList;
    bool lastStatusBarTips = false;
    bool networkIndicatorWhileShowing = false;
};

class ShareKit {
public:
    // Empty keys are refused (logged, nothing registered).
    static void registerApp(const std::string& appKey);
    static void connectWeChat(const std::string& appId, const std::string& appSecret,
                              const std::string& apiClassName);
    static void connectSMS();

    static std::shared_ptr<Attachment> imageWithUrl(const Text& url);
    static std::shared_ptr<PublishContent> content(const Text& content, const Text& defaultContent,
                                                   const std::shared_ptr<Attachment>& image,
                                                   const Text& title, const Text& url,
                                                   const Text& description, int mediaType);
    static std::shared_ptr<Container> container();
    // Shows the sheet; the scripted outcome reaches the handler on later passes. Sharing before
    // registration, or to a channel not connected, fails with a description saying so.
    static void showShareActionSheet(const std::shared_ptr<Container>& container,
                                     const std::vector<int>& shareList,
                                     const std::shared_ptr<PublishContent>& content, bool statusBarTips,
                                     const void* authOptions, const void* shareOptions,
                                     ResultHandler handler);

    // Test script: the steps the next sheets produce (default: one success to WeChat chats).
    static void scriptOutcome(std::vector<OutcomeStep> steps);
    static const Records& records();
    // A new process: nothing registered, no records, the default outcome.
    static void reset();
    // SHA-256 of a text, lower-case hex (what the records keep of a secret).
    static std::string fingerprint(const std::string& text);
};

} // namespace share
} // namespace host
