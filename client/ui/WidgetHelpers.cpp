// Lobby widget helpers: rich-text elements. Main thread only.
#include "client/ui/WidgetHelpers.h"

#include "ui/UIRichText.h"

const char* const kLobbyFontFile = "lanting_hei_gbk.ttf";

ge::ui::RichElementText* CreateRichElementText(int tag, const std::string& text, const ge::Color3B& color,
                                               float fontSize) {
    return ge::ui::RichElementText::create(tag, color, 255, text, kLobbyFontFile, fontSize);
}

ge::ui::RichElementCustomNode* CreateRichElementNode(int tag, const ge::Color3B& color, ge::Node* node) {
    return ge::ui::RichElementCustomNode::create(tag, color, 255, node);
}
