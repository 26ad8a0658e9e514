// COptionsLayer: the app options request, the update dialog and the hand-over. Main thread only.
#include "client/screens/account/COptionsLayer.h"

#include <vector>

#include "2d/node/Scene.h"
#include "2d/sprites/Sprite.h"
#include "2d/sprites/SpriteFrameCache.h"
#include "base/Director.h"
#include "base/FileUtils.h"
#include "base/Log.h"
#include "base/RefPtr.h"
#include "client/base/CommonHelpers.h"
#include "client/screens/account/CLoadingLayer.h"
#include "client/settings/CAppSettings.h"
#include "client/ui/ScreenOverlays.h"
#include "client/ui/SpriteHelpers.h"
#include "client/ui/StartupArtwork.h"
#include "client/ui/WidgetHelpers.h"
#include "client/web/WebApiPaths.h"
#include "client/web/WebErrorText.h"
#include "network/HttpClient.h"
#include "network/HttpRequest.h"
#include "network/HttpResponse.h"
#include "ui/UILayout.h"

namespace {

// Our own UTF-8 texts.
constexpr const char* kOptionsCheckingUpdateText = "正在检查更新，请稍后...";

} // namespace

// Chains the start-up steps, each begun by the one before it. CreateScene wraps the layer, whose
// init draws the artwork and posts the options request; the reply handler writes what it learns
// into the shared CAppSettings, then asks those settings whether to open the update dialog. With
// or without the dialog, control ends in EnterLoading, and a failed request or update still goes
// on to it. If the layer can't be created, the scene comes back without it; the result is null
// only when the scene itself can't be made.
ge::Scene* COptionsLayer::CreateScene() {
    ge::Scene* scene = ge::Scene::create();
    if (!scene) return nullptr;
    if (COptionsLayer* layer = COptionsLayer::create()) scene->addChild(layer);
    return scene;
}

// Two-phase creation: the layer is autoreleased only after init succeeds. On failure nobody else
// holds it, so it is deleted directly. A caller must add the result to a node or retain it, or the
// autorelease pool frees it.
COptionsLayer* COptionsLayer::create() {
    auto* layer = new COptionsLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

COptionsLayer::~COptionsLayer() = default;

bool COptionsLayer::init() {
    if (!CBaseLayer::init()) return false;
    // The start-up artwork; frames or files that are missing are left out.
    if (!AddStartupArtwork(this, "loadoptions.png").background) return false;

    // Stays the last step: create() deletes a layer whose init fails, so nothing may be posted for
    // it before the checks above have passed.
    RequestAppOptions();
    return true;
}

// Fills the request by slot number: platform word, website id, client version. Without a settings
// object the compiled-in kPlazaVersion is sent, so the request still carries a version.
void COptionsLayer::RequestAppOptions() {
    CAppSettings* settings = CAppSettings::GetInstance();
    m_request.SetValue(0, "ios");
    m_request.SetValue(1, std::to_string(GetWebsiteID()));
    m_request.SetValue(2, std::to_string(settings ? settings->GetPlazaVersion() : CAppSettings::kPlazaVersion));
    const std::string body = m_request.GetQueryString();
    const std::string url = MakeWebServiceUrl(kWebPathAppOptions);

    // adopt takes over the reference that new created instead of adding one, so this method's hold
    // on the request ends when it returns.
    auto request = ge::RefPtr<ge::network::HttpRequest>::adopt(new ge::network::HttpRequest());
    request->setRequestType(ge::network::HttpRequest::Type::POST);
    request->setUrl(url);
    request->setTag(url);
    request->setRequestData(body.data(), body.size());
    // The request retains this layer until the reply has been handled.
    request->setResponseCallback(this, GE_HTTPRESPONSE_SELECTOR(COptionsLayer::OnAppOptionsResponse));
    ge::network::HttpClient::getInstance()->send(request);
}

void COptionsLayer::OnAppOptionsResponse(ge::network::HttpClient*, ge::network::HttpResponse* response) {
    if (!response) return;
    const bool succeeded = response->isSucceeded();
    if (!succeeded) {
        ShowToast(getParent(), WebErrorText(*response, "the app options"), kReplyToastOpacity, kReplyToastPosition);
    }
    CAppSettings* settings = CAppSettings::GetInstance();
    // Parsing stands first in the condition, so m_response is filled even when there is no
    // settings object. If parsing fails, the settings keep the values they already had.
    if (ParseHttpResponse(this, ResponseDataToString(response->getResponseData()), succeeded, &m_response) &&
        settings) {
        settings->SetIAPEnabled(m_response.GetIAP() != 0);
        settings->SetHotUpdateEnabled(m_response.GetHv() != 0);
        // Stored as UTF-8, like the built-in share text it replaces.
        const std::string share = m_response.GetShareInfo();
        // A two-byte GBK character takes at most three bytes in UTF-8 and an ASCII byte stays one,
        // so double the length plus the terminator is enough: 10 Chinese characters are 20 bytes,
        // need up to 31 and get 41.
        std::vector<char> converted(share.size() * 2 + 1);
        settings->SetShareText(GBK2UTF8Buf(share.c_str(), converted.data(), converted.size()));
        settings->SetAppUpdateRequired(m_response.GetUpdate() != 0);
    }
    // Asked after the block above, so the answer can take the flags just stored into account;
    // after a failed reply it rests on the earlier settings.
    if (settings && settings->ShouldCheckHotUpdate()) {
        ShowAssetsManagerLayer(
            this, kOptionsCheckingUpdateText, settings->GetUpdateDir(),
            [this](ge::Ref* sender, int code, void* text) { OnUpdateFinished(sender, code, text); },
            0);
    } else {
        EnterLoading();
    }
}

// A failed update does not stop the start: its text is shown and the client goes on with the files
// it has. A null text becomes an empty toast.
void COptionsLayer::OnUpdateFinished(ge::Ref*, int code, void* text) {
    m_updateResult = code;
    if (code != CAssetsManagerLayer::kResultUpToDate && code != CAssetsManagerLayer::kResultUpdated) {
        ShowToast(GetRunningScene(), text ? static_cast<const char*>(text) : "", kReplyToastOpacity,
                  kReplyToastPosition);
    }
    EnterLoading();
}

// Registration waits until here so that it runs after the update dialog has ended, when there was
// one. The loading screen becomes a child of this layer, so this layer has to stay in the scene
// beneath it.
void COptionsLayer::EnterLoading() {
    if (CAppSettings* settings = CAppSettings::GetInstance()) {
        settings->RegisterLuaModules();
        settings->RegisterGameScriptApi();
    }
    if (CLoadingLayer* loading = CLoadingLayer::create()) addChild(loading);
}
