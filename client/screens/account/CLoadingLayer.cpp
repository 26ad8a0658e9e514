// CLoadingLayer: the sheets loaded a tick each under the progress bar, then the login. Main thread;
// the sheets' pictures are decoded on the texture cache's loader thread.
#include "client/screens/account/CLoadingLayer.h"

#include <algorithm>

#include "2d/node/Scene.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/Scheduler.h"
#include "client/base/CommonHelpers.h"
#include "client/screens/account/CLoginLayer.h"
#include "client/ui/SpriteHelpers.h"
#include "client/ui/StartupArtwork.h"
#include "renderer/TextureCache.h"
#include "ui/UILoadingBar.h"

namespace {

constexpr int kLoadSheetTask = 0;
constexpr const char* kLoadSheetTaskKey = "checkversion";

} // namespace

CLoadingLayer* CLoadingLayer::create() {
    auto* layer = new CLoadingLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

CLoadingLayer::CLoadingLayer()
    : m_sheets{{"platform/imgs/comm.plist", "platform/imgs/comm.png"},
               {"platform/imgs/login.plist", "platform/imgs/login.png"},
               {"platform/imgs/plaza.plist", "platform/imgs/plaza.png"},
               {"platform/imgs/room.plist", "platform/imgs/room.png"},
               {"platform/imgs/head.plist", "platform/imgs/head.png"},
               {"platform/imgs/express.plist", "platform/imgs/express.png"}},
      m_total(static_cast<int>(m_sheets.size())),
      m_pictureReady(std::make_shared<std::vector<bool>>(m_sheets.size(), false)) {}

bool CLoadingLayer::init() {
    if (!CBaseLayer::init()) return false;
    const tagStartupArtwork art = AddStartupArtwork(this, "loadres.png");
    // Its percentage is first set by the first sheet's tick.
    if (art.background) m_progressBar = AddStartupProgressBar(art.background);
    DecodePicturesAhead();
    ScheduleLayerTask(kLoadSheetTask, kLoadSheetTaskKey, ge::kRepeatForever, 0, 0);
    ge::log("plaza: loading screen");
    return true;
}

// Each picture is decoded off the main thread and made a texture in a frame of its own; a sheet
// whose picture could not be decoded there tries again when it is loaded, and says why not.
void CLoadingLayer::DecodePicturesAhead() {
    ge::Director* director = ge::Director::getInstance();
    ge::TextureCache* textures = director ? director->getTextureCache() : nullptr;
    for (size_t i = 0; i < m_sheets.size(); ++i) {
        if (!textures) {
            (*m_pictureReady)[i] = true;
            continue;
        }
        // The flags outlive the layer: a picture may come after the screen has gone.
        textures->addImageAsync(m_sheets[i].second,
                                [ready = m_pictureReady, i](ge::Texture2D*) { (*ready)[i] = true; });
    }
}

void CLoadingLayer::OnLayerTask(int taskId, float) {
    if (taskId != kLoadSheetTask || m_loaded >= m_total) return;
    // The next sheet waits for its picture; the screen is drawn meanwhile.
    if (!(*m_pictureReady)[static_cast<size_t>(m_loaded)]) return;
    const auto& sheet = m_sheets[static_cast<size_t>(m_loaded)];
    LoadSpriteSheet(sheet.first, sheet.second);
    m_loaded = std::min(m_loaded + 1, m_total);
    if (m_progressBar) m_progressBar->setPercent(static_cast<float>(m_loaded) / m_total * 100.0f);
    if (m_loaded >= m_total) {
        UnscheduleLayerTask(kLoadSheetTaskKey);
        if (ge::Scene* login = CLoginLayer::CreateScene()) PushScene(login);
    }
}
