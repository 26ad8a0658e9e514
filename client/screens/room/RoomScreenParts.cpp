// The room screen and dialogs: building pieces. Main thread only.
#include "client/screens/room/RoomScreenParts.h"

#include <cstdio>
#include <vector>

#include "2d/labels/Label.h"
#include "2d/sprites/Sprite.h"
#include "client/settings/CAppSettings.h"
#include "client/ui/CBaseLayer.h"
#include "client/ui/CMaskLayer.h"
#include "client/ui/LayerWidgetDispatch.h"
#include "client/ui/ChatRichText.h"
#include "client/ui/SpriteHelpers.h"
#include "client/ui/WidgetHelpers.h"
#include "client/ui/LobbyPalette.h"
#include "ui/UIButton.h"
#include "ui/UILayout.h"
#include "ui/UIListView.h"
#include "ui/UIRichText.h"
#include "ui/UIScale9Sprite.h"

// Wraps the widget helpers so that one call makes a piece and sets its size, anchor and position,
// and gives null if the piece could not be made. The box is a holder centred on the visible area,
// and cells differ from holders in that they take touches. Message rows are measured from their
// laid-out text, after which the list is resized and scrolled to the new row.
ge::ui::Layout* AddDialogBox(ge::Node* dialog, const ge::Size& size) {
    CAppSettings* settings = CAppSettings::GetInstance();
    float w = 0, h = 0;
    settings->GetVisibleSize(w, h);
    return AddDialogHolder(dialog, size, ge::Vec2(0.5f, 0.5f),
                           ge::Vec2(settings->GetPosX(w / 2, 0), settings->GetPosY(h / 2, 0)));
}

ge::ui::Layout* AddDialogHolder(ge::Node* parent, const ge::Size& size, const ge::Vec2& anchor, const ge::Vec2& at) {
    ge::ui::Layout* layout = AddLayout(parent, size);
    if (!layout) return nullptr;
    // With touch off, the panel does not take the taps meant for what lies under or inside it.
    layout->setTouchEnabled(false);
    layout->setAnchorPoint(anchor);
    layout->setPosition(at);
    return layout;
}

ge::ui::Layout* AddDialogCell(CMaskLayer* dialog, ge::Node* parent, const ge::Size& size, const ge::Vec2& anchor,
                              const ge::Vec2& at, int id, int tag) {
    ge::ui::Layout* cell = AddLayout(parent, size);
    if (!cell) return nullptr;
    cell->setAnchorPoint(anchor);
    cell->setPosition(at);
    cell->setTag(tag);
    // Cells may share an id, in which case the tag is what tells them apart; ExpressionCode works
    // from such a tag.
    BindTouchesB(dialog, cell, id);
    return cell;
}

ge::Label* AddDialogLabel(ge::Node* parent, const ge::Size& size, float fontSize, const ge::Vec2& anchor,
                          const ge::Vec2& at, const ge::Color4B& colour, const std::string& text) {
    ge::Label* label = AddLabel(parent, size, true, fontSize);
    if (!label) return nullptr;
    // Callers that want another alignment set it on the returned label, as the match panel does
    // for its fee.
    label->setHorizontalAlignment(ge::TextHAlignment::LEFT);
    label->setAnchorPoint(anchor);
    label->setPosition(at);
    label->setTextColor(colour);
    label->setString(text);
    return label;
}

void AddDialogNineSlice(ge::Node* parent, const char* name, const ge::Rect& insets, const ge::Size& size,
                        const ge::Vec2& anchor, const ge::Vec2& at) {
    if (ge::ui::Scale9Sprite* picture = AddScale9Sprite(parent, insets, name)) {
        picture->setContentSize(size);
        picture->setAnchorPoint(anchor);
        picture->setPosition(at);
    }
}

ge::Sprite* AddDialogSprite(ge::Node* parent, const std::string& name, const ge::Vec2& anchor, const ge::Vec2& at) {
    ge::Sprite* sprite = AddSprite(parent, name);
    if (!sprite) return nullptr;
    sprite->setAnchorPoint(anchor);
    sprite->setPosition(at);
    return sprite;
}

void AddMessageRow(ge::ui::ListView* list, size_t maxRows, uint32_t kind, const std::string& text,
                   const tagMessageRowStyle& style) {
    if (!list) return;
    // Removing before adding keeps the list at its limit: with maxRows 50, a full list drops to 49
    // and the new row makes 50 again.
    if (list->getItems().size() >= maxRows) list->removeItem(0);
    ge::ui::Layout* row = CreateLayout(ge::Size(0, 0));
    if (!row) return;
    row->setTouchEnabled(false);
    list->pushBackCustomItem(row);
    std::vector<tagChatPiece> pieces;
    SplitChatText(text, pieces);
    if (ge::ui::RichText* rich = AddRichText(row, style.richSize)) {
        // Entering the row gave the rich text its empty rows' size: the width it wraps at again.
        rich->ignoreContentAdaptWithSize(false);
        rich->setContentSize(style.richSize);
        const ge::Color3B colour = lobbyColour3(kLobbyDeepBrown);
        if (style.largeExpressions) {
            AppendChatRichText44(rich, pieces, colour, style.fontSize);
        } else {
            AppendChatRichText30(rich, pieces, colour, style.fontSize);
        }
        // Laid out now, so the row is as tall as its wrapped lines (one line at least).
        rich->formatText();
        // The style's height is the minimum: with a richSize of 400 x 30, text 24 high gives a row
        // of 30 and text 72 high gives a row of 72.
        const ge::Size size(style.richSize.width, std::max(style.richSize.height, rich->getVirtualRendererSize().height));
        rich->setContentSize(size);
        if (ge::Node* lines = rich->getRowsNode()) lines->setPosition(ge::Vec2(0, size.height / 2));
        row->setContentSize(size);
        rich->setAnchorPoint(ge::Vec2(0, 0.5f));
        // The left edge at 50 leaves room for the icon, which starts at 15.
        rich->setPosition(ge::Vec2(50, size.height / 2));
    }
    // The icon comes after the text because it hangs from the row's top edge, and the row has its
    // final height only now.
    if (ge::Sprite* icon = CreateMessageTypeIcon(row, static_cast<int>(kind))) {
        icon->setAnchorPoint(ge::Vec2(0, 1));
        icon->setPosition(ge::Vec2(15, row->getContentSize().height));
    }
    // Rows under each other with the list's margin between them.
    float height = 0;
    for (ge::ui::Widget* item : list->getItems()) height += item->getContentSize().height;
    // There is one margin fewer than there are rows: heights 30, 72 and 30 with a margin of 5 give
    // 132 + 10 = 142. The row added above keeps the count at 1 or more, so the unsigned
    // subtraction cannot wrap.
    height += list->getItemsMargin() * static_cast<float>(list->getItems().size() - 1);
    // The size must be set before the jump, which goes by the inner container's height.
    list->setInnerContainerSize(ge::Size(list->getContentSize().width, height));
    list->jumpToBottom();
}

std::string ExpressionCode(int cellTag) {
    char code[16];
    // Tag 8 gives "/:09". The buffer fits the widest int too: 2 characters, 11 for the number and
    // the terminator make 14.
    std::snprintf(code, sizeof code, "/:%02d", cellTag + 1);
    return code;
}
