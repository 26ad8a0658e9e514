// CAssetsManagerLayer: the modal hot-update dialog. It brings one resource tree up to date from
// its manifest through the engine's assets manager, shows a picture and a per-file progress bar,
// and ends by handing one result code and its text to its caller, after which it hides and
// closes itself. It has no buttons; the modal sheet swallows every touch while it is up.
// Main thread only: the manager's events are handed back to the main thread before dispatch.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/RefPtr.h"
#include "client/ui/CMaskLayer.h"

namespace ge {
class Sprite;
namespace ui {
class LoadingBar;
}
namespace extension {
class AssetsManagerEx;
class EventAssetsManagerEx;
class EventListenerAssetsManagerEx;
} // namespace extension
} // namespace ge

// Receives the dialog's parent node, the result code and the text (a NUL-terminated UTF-8
// const char*, valid during the call).
using AssetsResultCallback = std::function<void(ge::Ref* sender, int code, void* text)>;

class CAssetsManagerLayer : public CMaskLayer {
public:
    // Result codes. 4 (one asset failed) has a text but is never reported: a failed asset only
    // counts towards the update-failed event that follows it.
    enum : int {
        kResultNoLocalManifest = 1,
        kResultManifestDownloadFailed = 2,
        kResultManifestParseFailed = 3,
        kResultAssetFailed = 4,
        kResultUnzipFailed = 5,
        kResultDownloadFailed = 6,
        kResultUpToDate = 7,
        kResultUpdated = 8,
        kResultUnknown = 9,
    };
    // Update-failed events answered by another download of the failed assets before giving up.
    static constexpr int kFailedAssetRetries = 4;
    static constexpr const char* kLocalManifestName = "project.manifest";
    // Seconds between entering the scene and starting the update.
    static constexpr float kStartDelay = 0.5f;

    static CAssetsManagerLayer* create();
    ~CAssetsManagerLayer() override;

    // The result code and text of a manager event code.
    static int GetResultCode(int eventCode);
    static std::string GetResultText(int eventCode);
    // What the player reads when a download could not be written for lack of space.
    static constexpr const char* kStorageFullText = "更新失败，存储空间不足，请清理手机存储空间后重试！";
    // A file refused for good (past the download ceiling, or not the manifest's bytes): no retry.
    static constexpr const char* kFileTooLargeText = "更新失败，文件过大！";
    static constexpr const char* kFileDamagedText = "更新失败，文件已损坏！";
    // The update server's certificate could not be verified: a later try meets the same server.
    static constexpr const char* kUntrustedServerText = "更新失败，无法验证更新服务器的证书！";

    // Relative to the writable folder, joined to it without a separator.
    void SetStorageDir(const char* dir) { m_storageDir = dir ? dir : ""; }
    // 1: the storage folder must already hold the local manifest.
    void SetRequireLocalManifest(const int& flag) { m_requireLocalManifest = flag != 0; }
    void SetResultCallback(const AssetsResultCallback& callback) { m_resultCallback = callback; }
    // The dialog shows no text: the tip is accepted and dropped.
    void SetTipText(const std::string& /*text*/) {}

    void OnUpdateEvent(ge::extension::EventAssetsManagerEx* event);
    void StartUpdate(float elapsed);

    bool init() override;
    void onEnter() override;
    // Removes the listener and lets the manager go, so no event reaches a dialog that has left.
    void onExit() override;

    const std::string& GetStorageDir() const { return m_storageDir; }
    int GetRequireLocalManifest() const { return m_requireLocalManifest ? 1 : 0; }
    ge::ui::LoadingBar* GetProgressBar() const { return m_progressBar; }
    ge::Sprite* GetVersionPicture() const { return m_versionPicture; }
    ge::extension::AssetsManagerEx* GetAssetsManager() const { return m_manager; }
    const std::vector<std::string>& GetFailedAssets() const { return m_failedAssets; }
    bool HasReported() const { return m_reported; }
    // Update-failed events counted by every dialog since the last give-up.
    static int GetFailureCount();

private:
    CAssetsManagerLayer() = default;

    // The common end: the callback once, then hidden and closed.
    void Report(int resultCode, const std::string& text);
    void ReleaseManager();

    ge::Sprite* m_versionPicture = nullptr;
    ge::ui::LoadingBar* m_progressBar = nullptr;
    AssetsResultCallback m_resultCallback;
    ge::RefPtr<ge::extension::AssetsManagerEx> m_manager;
    ge::WeakRef<ge::extension::EventListenerAssetsManagerEx> m_listener;  // held by the dispatcher
    std::string m_storageDir;
    bool m_requireLocalManifest = false;
    bool m_reported = false;
    std::vector<std::string> m_failedAssets;
    std::string m_refusedText;   // the final refusal's text, with its file, once one is heard
};
