// Overlay helpers and the reply check. Main thread only.
#include "client/ui/ScreenOverlays.h"

#include "2d/node/Scene.h"
#include "base/Director.h"
#include "client/base/CommonHelpers.h"
#include "client/ui/CShowInfoLayer.h"
#include "client/ui/CToastLayer.h"
#include "client/ui/CWaittingLayer.h"
#include "client/ui/CWebViewLayer.h"
#include "client/web/tagParser.h"
#include "ui/UICheckBox.h"
#include "ui/UIWebView.h"

// Our own UTF-8 texts: shown as they are, never run through the GB2312 converter.
const char* const kMessageBoxTitle = "我爱墨岚游戏中心";
const char* const kReplyParseErrorText = "数据解析错误，请稍后重试！";

// Unlike the other overlays, this does not remove an earlier box, so boxes on one node can stack.
// When node is null or the box cannot be made, callback never runs.
void ShowMessageBox(ge::Node* node, const std::string& text, int buttonStyle, const PopupResultCallback& callback) {
    if (!node) {
        return;
    }
    CPopupLayer* box = CPopupLayer::create();
    if (!box) {
        return;
    }
    node->addChild(box, kOverlayZOrder, kMessageBoxTag);
    box->SetMessage(text);
    box->SetTitle(kMessageBoxTitle);
    box->SetButtonStyle(buttonStyle);
    box->SetResultCallback(callback);
    box->Show();
}

// The old layer goes first, so a node has at most one waiting layer from here. CloseWaittingLayer
// relies on that, as removeChildByTag removes only the first match.
void ShowWaittingLayer(ge::Node* node, const std::string& text, const std::function<void()>& callback,
                       bool closeVisible) {
    if (!node) {
        return;
    }
    node->removeChildByTag(kWaittingLayerTag);
    CWaittingLayer* waiting = CWaittingLayer::create();
    if (!waiting) {
        return;
    }
    node->addChild(waiting, kOverlayZOrder, kWaittingLayerTag);
    waiting->SetTipText(text);
    waiting->SetCallback(callback);
    waiting->SetCloseVisible(closeVisible);
    waiting->Show();
}

void CloseWaittingLayer(ge::Node* node) {
    if (node) {
        node->removeChildByTag(kWaittingLayerTag);
    }
}

void ShowToast(ge::Node* node, const std::string& text, uint8_t opacity, int position) {
    // No words, no box: a reply's empty description would flash a dark box over the form.
    if (!node || text.empty()) {
        return;
    }
    // Only a toast with words replaces the one on show; an empty text has returned above and
    // leaves it standing.
    node->removeChildByTag(kToastLayerTag);
    CToastLayer* toast = CToastLayer::create();
    if (!toast) {
        return;
    }
    node->addChild(toast, kOverlayZOrder, kToastLayerTag);
    toast->Show(text, opacity, position);
}

void ShowInfoLayer(ge::Node* node, const std::vector<std::string>& lines, const std::function<void()>& closeCallback) {
    if (!node) {
        return;
    }
    node->removeChildByTag(kShowInfoLayerTag);
    CShowInfoLayer* info = CShowInfoLayer::create();
    if (!info) {
        return;
    }
    // Added at order 0, not kOverlayZOrder, so it is sorted among the node's ordinary children.
    node->addChild(info, 0, kShowInfoLayerTag);
    info->SetInfoLines(lines);
    info->SetCloseCallback(closeCallback);
}

// The node is ignored: the page hangs on the running scene, so it stays when the dialog that
// opened it is removed. Before any scene runs, nothing opens.
void ShowWebViewLayer(ge::Node*, const std::string& url, int mode) {
    ge::Scene* scene = ge::Director::getInstance()->getRunningScene();
    if (!scene) {
        return;
    }
    scene->removeChildByTag(kWebViewLayerTag);
    CWebViewLayer* page = CWebViewLayer::create();
    if (!page) {
        return;
    }
    scene->addChild(page, kOverlayZOrder, kWebViewLayerTag);
    page->OpenUrl(url, mode);
}

// With a null parent nothing holds the view yet, so the caller must add it to a node or retain it
// before the current frame ends.
ge::experimental::ui::WebView* AddWebView(ge::Node* parent, const ge::Size& size) {
    ge::experimental::ui::WebView* view = ge::experimental::ui::WebView::create();
    if (!view) {
        return nullptr;
    }
    view->setContentSize(size);
    if (parent) {
        parent->addChild(view);
    }
    return view;
}

ge::ui::CheckBox* AddCheckBox(ge::Node* parent, const std::string& background, const std::string& backgroundSelected,
                              const std::string& cross, const std::string& backgroundDisabled,
                              const std::string& crossDisabled, int textureType) {
    // 1 takes the pictures from loaded sprite sheets, any other value from single files. It
    // applies to all five names, so the two kinds cannot be mixed.
    const auto kind = textureType == 1 ? ge::ui::Widget::TextureResType::PLIST : ge::ui::Widget::TextureResType::LOCAL;
    ge::ui::CheckBox* box =
        ge::ui::CheckBox::create(background, backgroundSelected, cross, backgroundDisabled, crossDisabled, kind);
    if (box && parent) {
        parent->addChild(box);
    }
    return box;
}

// Earlier request layers are not removed, so several requests may run on one node under the same
// tag. When node is null or the layer cannot be made, callback never runs, so a caller must not
// wait for it alone.
void SendHttpRequest(ge::Node* node, const std::string& tipText, const std::string& url, const std::string& body,
                     const HttpResultCallback& callback, int requestType) {
    if (!node) {
        return;
    }
    CHttpClientLayer* layer = CHttpClientLayer::create();
    if (!layer) {
        return;
    }
    layer->setTag(kHttpClientLayerTag);
    layer->SetTipText(tipText);
    layer->SetResultCallback(callback);
    layer->SetUrl(url);
    layer->SetPostData(body);
    layer->Show();
    node->addChild(layer);
    // Sent last, when the address, body and callback are set and the node holds the layer.
    layer->Send(requestType);
}

void ShowAssetsManagerLayer(ge::Node* node, const std::string& tipText, const std::string& storageFolder,
                            const AssetsResultCallback& callback, int requireLocalManifest) {
    if (!node) {
        return;
    }
    node->removeChildByTag(kAssetsManagerLayerTag);
    CAssetsManagerLayer* dialog = CAssetsManagerLayer::create();
    if (!dialog) {
        return;
    }
    dialog->setTag(kAssetsManagerLayerTag);
    dialog->SetStorageDir(storageFolder.c_str());
    dialog->SetRequireLocalManifest(requireLocalManifest);
    dialog->SetResultCallback(callback);
    dialog->SetTipText(tipText);
    dialog->setVisible(true);
    // Added last because on a running node addChild calls the dialog's onEnter at once, and its
    // settings must be in place by then.
    node->addChild(dialog);
}

std::string ResponseDataToString(const std::vector<char>* data) {
    if (!data || data->empty()) {
        return std::string();
    }
    // Copies by length, so the data needs no closing zero and zero bytes inside it are kept.
    return std::string(data->begin(), data->end());
}

// True only for a reply that arrived, parsed and carries error code 0; parser then holds its
// contents. A failed transfer returns false without a toast, so telling the player is left to the
// caller.
bool ParseHttpResponse(ge::Node* node, const std::string& text, bool succeeded, tagHttpResponse* parser) {
    if (!succeeded) {
        return false;
    }
    if (!parser || !parser->Parse(text.c_str())) {
        ShowToast(node, kReplyParseErrorText, kReplyToastOpacity, kReplyToastPosition);
        return false;
    }
    if (parser->GetErrorCode() != 0) {
        // The description is converted from GBK, unlike our own text above, which is already
        // UTF-8. An empty one shows no toast, but the answer is still false.
        ShowToast(node, GBK2UTF8(parser->GetErrorDesc().c_str()), kReplyToastOpacity, kReplyToastPosition);
        return false;
    }
    return true;
}
