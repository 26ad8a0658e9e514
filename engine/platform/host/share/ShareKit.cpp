// The stand-in sharing kit. Main thread only.
#include "platform/host/share/ShareKit.h"

#include <openssl/evp.h>

#include "base/Hex.h"
#include "base/Log.h"
#include "platform/host/Application.h"
#include "platform/host/RunLoop.h"

namespace host {
namespace share {

namespace {

// Plays back a scripted sharing result and keeps a record of what callers passed in. All state
// sits in one static object: registration and the channel connections set flags in its records,
// and showing a sheet stores the sheet's arguments there and schedules the script. Each scripted
// step then runs on its own run-loop callback, where it is checked against those flags and handed
// to the result handler. A generation number ties scheduled steps to the state they started under,
// so a reset silences the ones still waiting.
struct ShareKitState {
    Records records;
    // The braces make a list of one default step, so a sheet shown without a script still reports
    // one result.
    std::vector<OutcomeStep> script{OutcomeStep()};
    unsigned generation = 0;
};

ShareKitState& shareKitState() {
    static ShareKitState state;
    return state;
}

bool isWeChatTarget(int target) {
    return target == kTargetWeixinSession || target == kTargetWeixinTimeline || target == kTargetWeixinFav;
}

// Handles one step per callback and reschedules itself for the next. With a script of Begin then
// Success, index 0 reports end as false and schedules index 1, which reports true because 1 + 1
// equals the size.
void deliverShareSteps(std::vector<OutcomeStep> steps, size_t index, ResultHandler handler, unsigned generation) {
    RunLoop::main().performAfterDelay(
        [steps = std::move(steps), index, handler = std::move(handler), generation]() mutable {
            ShareKitState& s = shareKitState();
            // A step scheduled before reset() carries the old generation and stops here, so its
            // handler is not called in the new state.
            if (generation != s.generation || index >= steps.size()) return;
            OutcomeStep step = steps[index];
            // The flags are read at delivery, not when the sheet was shown, so a channel connected
            // in between counts as connected.
            const Records& r = s.records;
            // The kit's own checks come before what the script asks for.
            if (step.state == kStateSuccess || step.state == kStateBegin) {
                // Registration is tested first, so with nothing set up a WeChat step reports -1
                // rather than -2. Cancel and Fail steps skip these checks and pass through as
                // scripted.
                if (!r.registered) {
                    step.state = kStateFail;
                    step.error = {-1, "The application is not registered with the share service"};
                } else if (isWeChatTarget(step.target) && !r.weChatConnected) {
                    step.state = kStateFail;
                    step.error = {-2, "WeChat is not connected"};
                } else if (step.target == kTargetSMS && !r.smsConnected) {
                    step.state = kStateFail;
                    step.error = {-3, "SMS is not connected"};
                }
            }
            // Worked out after the checks above, because they can turn a step into a failure, and
            // a failure ends the sequence even when more steps are scripted.
            const bool end = index + 1 == steps.size() || step.state == kStateFail;
            const bool hasError = step.state == kStateFail;
            // The error pointer refers to a local copy of the step, so a handler may use it only
            // during the call.
            if (handler) handler(step.target, step.state, std::string(), hasError ? &step.error : nullptr, end);
            if (!end) deliverShareSteps(std::move(steps), index + 1, std::move(handler), generation);
        },
        0);
}

} // namespace

std::string ShareKit::fingerprint(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // A digest failure gives an empty string; otherwise the 32 bytes become 64 hex characters.
    if (!EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr)) return std::string();
    return ge::hexEncode(digest, length);
}

void ShareKit::registerApp(const std::string& appKey) {
    Records& r = shareKitState().records;
    // An empty key also cancels an earlier registration, so later Begin and Success steps fail.
    if (appKey.empty()) {
        ge::logWarning("share kit: no application key is configured; not registered");
        r.registered = false;
        return;
    }
    r.registered = true;
    r.appKeyFingerprint = fingerprint(appKey);
}

void ShareKit::connectWeChat(const std::string& appId, const std::string& appSecret,
                             const std::string& apiClassName) {
    Records& r = shareKitState().records;
    // All three values are required; one missing value also drops a connection made earlier.
    if (appId.empty() || appSecret.empty() || apiClassName.empty()) {
        ge::logWarning("share kit: the WeChat id, secret or API class is missing; WeChat is not connected");
        r.weChatConnected = false;
        return;
    }
    r.weChatConnected = true;
    r.weChatAppIdFingerprint = fingerprint(appId);
    r.weChatSecretFingerprint = fingerprint(appSecret);
    r.weChatApiClass = apiClassName;
}

void ShareKit::connectSMS() { shareKitState().records.smsConnected = true; }

std::shared_ptr<Attachment> ShareKit::imageWithUrl(const Text& url) {
    auto a = std::make_shared<Attachment>();
    // An absent address becomes an empty string, so the two cases look the same afterwards.
    a->url = url.value_or(std::string());
    return a;
}

std::shared_ptr<PublishContent> ShareKit::content(const Text& content, const Text& defaultContent,
                                                  const std::shared_ptr<Attachment>& image, const Text& title,
                                                  const Text& url, const Text& description, int mediaType) {
    auto c = std::make_shared<PublishContent>();
    c->content = content;
    c->defaultContent = defaultContent;
    c->image = image;
    c->title = title;
    c->url = url;
    c->description = description;
    c->mediaType = mediaType;
    return c;
}

std::shared_ptr<Container> ShareKit::container() { return std::make_shared<Container>(); }

void ShareKit::showShareActionSheet(const std::shared_ptr<Container>& container, const std::vector<int>& shareList,
                                    const std::shared_ptr<PublishContent>& content, bool statusBarTips,
                                    const void* /*authOptions*/, const void* /*shareOptions*/,
                                    ResultHandler handler) {
    ShareKitState& s = shareKitState();
    ++s.records.sheetsShown;
    s.records.lastContainer = container;
    s.records.lastContent = content;
    s.records.lastShareList = shareList;
    s.records.lastStatusBarTips = statusBarTips;
    s.records.networkIndicatorWhileShowing = Application::shared().isNetworkActivityIndicatorVisible();
    // The script is passed by value, so a later scriptOutcome affects only later sheets. An empty
    // script schedules nothing and the handler is not called.
    if (!s.script.empty()) deliverShareSteps(s.script, 0, std::move(handler), s.generation);
}

void ShareKit::scriptOutcome(std::vector<OutcomeStep> steps) { shareKitState().script = std::move(steps); }

const Records& ShareKit::records() { return shareKitState().records; }

void ShareKit::reset() {
    ShareKitState& s = shareKitState();
    // The counter must survive the assignment below, which would put it back to 0. Going from 2 to
    // 3 leaves steps scheduled under 2 without a match.
    const unsigned generation = s.generation + 1;
    s = ShareKitState();
    s.generation = generation;
}

} // namespace share
} // namespace host
