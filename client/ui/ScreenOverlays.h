// Overlays a screen puts on itself and finds again by tag (message box, waiting overlay, toast,
// info dialog, web page, HTTP request, hot-update dialog), and the check of a web-service reply.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "client/base/IScreenOverlays.h"
#include "client/ui/CAssetsManagerLayer.h"
#include "client/ui/CHttpClientLayer.h"
#include "client/ui/CPopupLayer.h"
#include "client/web/WebApiPaths.h"

namespace ge {
class Node;
class Size;
namespace experimental {
namespace ui {
class WebView;
}
} // namespace experimental
namespace ui {
class CheckBox;
}
} // namespace ge
class tagHttpResponse;

constexpr int kMessageBoxTag = 0;
constexpr int kWaittingLayerTag = 1;
constexpr int kHttpClientLayerTag = 3;
constexpr int kAssetsManagerLayerTag = 4;
constexpr int kToastLayerTag = 5;
constexpr int kShowInfoLayerTag = 6;
constexpr int kWebViewLayerTag = 7;
constexpr int kOverlayZOrder = 9999;


// Texts shown by these helpers.
extern const char* const kMessageBoxTitle;
extern const char* const kReplyParseErrorText;

// Adds a message box (tag 0, z 9999); boxes already shown stay.
void ShowMessageBox(ge::Node* node, const std::string& text, int buttonStyle, const PopupResultCallback& callback);
// Replaces the node's waiting overlay (tag 1, z 9999).
void ShowWaittingLayer(ge::Node* node, const std::string& text, const std::function<void()>& callback,
                       bool closeVisible);
void CloseWaittingLayer(ge::Node* node);
// Replaces the node's toast (tag 5, z 9999) by a new one showing the text.
// position: a ToastPosition (top, screen or bottom centre).
void ShowToast(ge::Node* node, const std::string& text, uint8_t opacity, int position);
// Replaces the node's info dialog (tag 6).
void ShowInfoLayer(ge::Node* node, const std::vector<std::string>& lines, const std::function<void()>& closeCallback);
// Replaces the running scene's web page (tag 7, z 9999); the node argument is not used.
void ShowWebViewLayer(ge::Node* node, const std::string& url, int mode);
// A web view of the content size added to the parent (a null parent adds nothing).
ge::experimental::ui::WebView* AddWebView(ge::Node* parent, const ge::Size& size);
// A check box of the five images (texture type 0 files, 1 sprite frames; an empty name loads
// none) added to the parent with its own z order and tag (a null parent adds nothing).
ge::ui::CheckBox* AddCheckBox(ge::Node* parent, const std::string& background, const std::string& backgroundSelected,
                              const std::string& cross, const std::string& backgroundDisabled,
                              const std::string& crossDisabled, int textureType);
// Adds an HTTP request overlay (tag 3) that posts the body to the URL (request type 0 GET, 1 POST).
void SendHttpRequest(ge::Node* node, const std::string& tipText, const std::string& url, const std::string& body,
                     const HttpResultCallback& callback, int requestType);
// Posts the body to the web-service path with the screen's request overlay; the reply goes to
// the screen's member handler.
template <class Screen>
void PostWebRequest(Screen* screen, const char* tipText, const char* path, const std::string& body,
                    void (Screen::*handler)(ge::Node*, const std::vector<char>*, bool)) {
    SendHttpRequest(
        screen, tipText, MakeWebServiceUrl(path), body,
        [screen, handler](ge::Node* sender, const std::vector<char>* data, bool ok) { (screen->*handler)(sender, data, ok); },
        CHttpClientLayer::kRequestPost);
}
// Replaces the node's hot-update dialog (tag 4).
void ShowAssetsManagerLayer(ge::Node* node, const std::string& tipText, const std::string& storageFolder,
                            const AssetsResultCallback& callback, int requireLocalManifest);

// The reply body as text; "" when there is none.
std::string ResponseDataToString(const std::vector<char>* data);
// True when the transfer succeeded, the text parses into the record and its errorcode is 0.
// A parse failure toasts the fixed parse-error text, a non-zero errorcode the reply's errordesc
// (GB2312, converted for display); a failed transfer has already been reported and toasts nothing.
bool ParseHttpResponse(ge::Node* node, const std::string& text, bool succeeded, tagHttpResponse* parser);
