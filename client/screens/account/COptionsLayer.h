// COptionsLayer: the client's first screen. It asks the web service for the app options, keeps
// what the reply decides in the settings, runs the hot-update dialog when asked, then registers
// the script modules and the game-script API and hands over to the loading screen.
// Main thread only (the request itself runs on the HTTP client's thread).
#pragma once

#include <string>

#include "client/ui/CBaseLayer.h"
#include "client/web/ReplyRecords.h"
#include "client/web/tagHttpRequest.h"

namespace ge {
class Scene;
namespace network {
class HttpClient;
class HttpResponse;
} // namespace network
} // namespace ge

class COptionsLayer : public CBaseLayer {
public:
    static ge::Scene* CreateScene();
    static COptionsLayer* create();

    ~COptionsLayer() override;
    bool init() override;

    void RequestAppOptions();
    void OnAppOptionsResponse(ge::network::HttpClient* client, ge::network::HttpResponse* response);
    // The hot-update dialog's result: 7 and 8 are success; any other shows the dialog's text.
    void OnUpdateFinished(ge::Ref* sender, int code, void* text);
    void EnterLoading();

    const tagAppOptionsRequest& GetRequest() const { return m_request; }
    // The result code of the client tree's hot update; 0 while none has ended.
    int GetUpdateResult() const { return m_updateResult; }

private:
    tagAppOptionsRequest m_request;
    tagAppOptionsResponse m_response;
    int m_updateResult = 0;
};
