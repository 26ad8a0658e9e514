// CLoadingLayer: the start-up loading screen. It loads the six shared lobby sprite sheets into
// the sprite-frame cache, one per scheduler tick once its picture is decoded (off the main thread,
// all six asked for at the start), while its progress bar fills, then pushes the login scene over
// itself. It has no buttons. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "client/ui/CBaseLayer.h"

namespace ge {
namespace ui {
class LoadingBar;
}
} // namespace ge

class CLoadingLayer : public CBaseLayer {
public:
    static CLoadingLayer* create();

    CLoadingLayer();

    bool init() override;
    // Task 0 loads the next sheet once its picture is decoded; other ids do nothing.
    void OnLayerTask(int taskId, float elapsed) override;

    int GetLoadedCount() const { return m_loaded; }
    int GetTotalCount() const { return m_total; }
    ge::ui::LoadingBar* GetProgressBar() const { return m_progressBar; }
    // (plist, texture) pairs in loading order.
    const std::vector<std::pair<std::string, std::string>>& GetSheets() const { return m_sheets; }

private:
    void DecodePicturesAhead();

    std::vector<std::pair<std::string, std::string>> m_sheets;
    int m_loaded = 0;
    int m_total = 0;
    ge::ui::LoadingBar* m_progressBar = nullptr;
    // Per sheet: its picture's decode has ended (a texture made, or none).
    std::shared_ptr<std::vector<bool>> m_pictureReady;
};
