// CAssetsManagerLayer: the update's start, its progress events and the one result. Main thread.
#include "client/ui/CAssetsManagerLayer.h"

#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/FileUtils.h"
#include "base/Log.h"
#include "base/RefPtr.h"
#include "client/ui/StartupArtwork.h"
#include "extensions/assets-manager/AssetsManagerEx.h"
#include "extensions/assets-manager/EventAssetsManagerEx.h"
#include "extensions/assets-manager/EventListenerAssetsManagerEx.h"
#include "ui/UILoadingBar.h"

namespace {

// Shared by every dialog: failures counted in one that later finished still count in the next;
// only giving up resets it.
int g_updateFailures = 0;

} // namespace

CAssetsManagerLayer* CAssetsManagerLayer::create() {
    auto* layer = new CAssetsManagerLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

CAssetsManagerLayer::~CAssetsManagerLayer() { ReleaseManager(); }

int CAssetsManagerLayer::GetFailureCount() { return g_updateFailures; }

int CAssetsManagerLayer::GetResultCode(int eventCode) {
    switch (eventCode) {
    case 0: return kResultNoLocalManifest;
    case 1: return kResultManifestDownloadFailed;
    case 2: return kResultManifestParseFailed;
    case 4: return kResultUpToDate;
    case 7: return kResultAssetFailed;
    case 8: return kResultUpdated;
    case 9: return kResultDownloadFailed;
    case 10: return kResultUnzipFailed;
    default: return kResultUnknown;
    }
}

std::string CAssetsManagerLayer::GetResultText(int eventCode) {
    switch (eventCode) {
    case 0: return "更新失败，本地更新配置文件不存在，请重新下载安装或联系官方客服！";
    case 1: return "下载更新配置文件失败，请稍后重试！";
    case 2: return "解析更新配置文件失败，请稍后重试！";
    case 4: return "已经更新到最新版本！";
    case 7: return "下载失败，请稍后重试！";
    case 8: return "更新完成！";
    case 9: return "更新失败，下载错误！";
    case 10: return "文件解压失败，请稍后重试！";
    default: return "更新失败，未知错误！";
    }
}

bool CAssetsManagerLayer::init() {
    if (!CMaskLayer::init()) return false;
    const tagStartupArtwork art = AddStartupArtwork(this, "loadversion.png");
    m_versionPicture = art.caption;
    // Left at the widget's initial percentage until the first per-file progress.
    if (art.background) m_progressBar = AddStartupProgressBar(art.background);
    return true;
}

void CAssetsManagerLayer::onEnter() {
    CMaskLayer::onEnter();
    if (m_reported || m_manager) return;
    ge::FileUtils* files = ge::FileUtils::getInstance();
    const std::string storagePath = files->getWritablePath() + m_storageDir;
    if (m_requireLocalManifest && !files->isFileExist(storagePath + "/" + kLocalManifestName)) {
        Report(GetResultCode(0), GetResultText(0));
        return;
    }
    m_manager = ge::extension::AssetsManagerEx::create(kLocalManifestName, storagePath);
    if (!m_manager) {
        Report(GetResultCode(0), GetResultText(0));
        return;
    }
    const ge::extension::Manifest* local = m_manager->getLocalManifest();
    if (!local || !local->isLoaded()) {
        Report(GetResultCode(0), GetResultText(0));
        return;
    }
    m_listener = ge::extension::EventListenerAssetsManagerEx::create(
        m_manager, [this](ge::extension::EventAssetsManagerEx* event) { OnUpdateEvent(event); });
    if (m_listener) ge::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(m_listener, 1);
    scheduleOnce(GE_SCHEDULE_SELECTOR(CAssetsManagerLayer::StartUpdate), kStartDelay);
}

void CAssetsManagerLayer::onExit() {
    unschedule(GE_SCHEDULE_SELECTOR(CAssetsManagerLayer::StartUpdate));
    ReleaseManager();
    CMaskLayer::onExit();
}

void CAssetsManagerLayer::ReleaseManager() {
    if (m_listener) {
        ge::Director::getInstance()->getEventDispatcher()->removeEventListener(m_listener);
        m_listener.reset();
    }
    if (m_manager) {
        // The dialog may leave from inside one of the manager's own events: it goes at the end
        // of the frame, not in the middle of its dispatch.
        m_manager.detach()->autorelease();
    }
}

void CAssetsManagerLayer::StartUpdate(float) {
    if (m_manager && !m_reported) m_manager->update();
}

void CAssetsManagerLayer::OnUpdateEvent(ge::extension::EventAssetsManagerEx* event) {
    if (!event || m_reported) return;
    using Code = ge::extension::EventAssetsManagerEx::EventCode;
    const Code code = event->getEventCode();
    const int eventCode = static_cast<int>(code);
    // A full storage cannot be retried away: the player is told so at once, the log names where.
    if (event->isStorageFull() &&
        (code == Code::MANIFEST_DOWNLOAD_FAILED || code == Code::FILE_DOWNLOAD_FAILED)) {
        ge::logWarning("plaza: the update of \"%s\" cannot be written, the storage is full: %s", m_storageDir.c_str(),
                       event->getMessage().c_str());
        g_updateFailures = 0;
        const int resultEvent = code == Code::MANIFEST_DOWNLOAD_FAILED ? eventCode : static_cast<int>(Code::UPDATE_FAILED);
        Report(GetResultCode(resultEvent), kStorageFullText);
        return;
    }
    switch (code) {
    case Code::MANIFEST_DOWNLOAD_FAILED:
        // The player's text says only that it failed; the downloader's message says why.
        if (!event->getMessage().empty()) {
            ge::logWarning("plaza: the update manifest of \"%s\" was not downloaded: %s", m_storageDir.c_str(),
                           event->getMessage().c_str());
        }
        Report(GetResultCode(eventCode), event->isUntrustedServer() ? kUntrustedServerText : GetResultText(eventCode));
        return;
    case Code::LOCAL_MANIFEST_MISSING:
    case Code::MANIFEST_PARSE_FAILED:
    case Code::UP_TO_DATE:
    case Code::UPDATE_DONE:
    case Code::UNZIP_FAILED:
        Report(GetResultCode(eventCode), GetResultText(eventCode));
        return;
    case Code::PROGRESS: {
        const std::string& id = event->getAssetId();
        if (id == ge::extension::AssetsManagerEx::VERSION_ID || id == ge::extension::AssetsManagerEx::MANIFEST_ID) return;
        if (m_progressBar) m_progressBar->setPercent(event->getPercentByFile());
        return;
    }
    case Code::FILE_DOWNLOAD_FAILED:
        ge::logWarning("plaza: the update file \"%s\" of \"%s\" was not downloaded: %s", event->getAssetId().c_str(),
                       m_storageDir.c_str(), event->getMessage().c_str());
        m_failedAssets.push_back(event->getAssetId());
        if (m_refusedText.empty() && event->getRefusal() != ge::extension::EventAssetsManagerEx::Refusal::NONE) {
            m_refusedText = std::string(event->getRefusal() == ge::extension::EventAssetsManagerEx::Refusal::TOO_LARGE
                                            ? kFileTooLargeText
                                            : kFileDamagedText) +
                            "(" + event->getAssetId() + ")";
        }
        return;
    case Code::UPDATE_FAILED: {
        // A refusal a retry cannot mend is told at once.
        if (!m_refusedText.empty()) {
            g_updateFailures = 0;
            Report(GetResultCode(eventCode), m_refusedText);
            return;
        }
        if (++g_updateFailures <= kFailedAssetRetries) {
            if (m_manager) m_manager->downloadFailedAssets();
            return;
        }
        g_updateFailures = 0;
        std::string text = GetResultText(eventCode);
        if (!m_failedAssets.empty()) text += "(" + m_failedAssets.front() + ")";
        Report(GetResultCode(eventCode), text);
        return;
    }
    default:
        return;   // 3 new version, 6 one asset updated, anything above 10
    }
}

void CAssetsManagerLayer::Report(int resultCode, const std::string& text) {
    if (m_reported) return;
    m_reported = true;
    // Up to date or updated is progress; any other end is a failure the player is told of.
    const bool ended = resultCode == kResultUpToDate || resultCode == kResultUpdated;
    ge::logAt(ended ? ge::LogLevel::Info : ge::LogLevel::Warning, "plaza: hot update of \"%s\" ended with %d (%s)",
              m_storageDir.c_str(), resultCode, text.c_str());
    // The callback may take the dialog off its parent.
    const ge::RefPtr<CAssetsManagerLayer> keepSelf(this);
    const AssetsResultCallback callback = m_resultCallback;
    if (callback) callback(getParent(), resultCode, const_cast<char*>(text.c_str()));
    setVisible(false);
    Close();
}
