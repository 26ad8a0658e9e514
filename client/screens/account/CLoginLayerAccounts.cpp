// CLoginLayer: the drop-down of remembered accounts, newest first, with a delete button per row.
#include "client/screens/account/CLoginLayer.h"

#include "2d/labels/Label.h"
#include "client/settings/CAppSettings.h"
#include "client/ui/WidgetHelpers.h"
#include "client/ui/LobbyPalette.h"
#include "ui/UIButton.h"
#include "ui/UIEditBox.h"
#include "ui/UILayout.h"
#include "ui/UIListView.h"
#include "ui/UIScale9Sprite.h"

namespace {

constexpr float kAccountListWidth = 300.0f;
constexpr float kAccountListHeight = 174.0f;
// Stands in for a stored password, of which only the digest is known. The number of stars is fixed
// and says nothing about the real length.
constexpr const char* kLoginStars = "********";

// A row's tag packs two numbers: the place in the list in the high 16 bits and the index in the
// account store in the low 16. Tag 0x20003 is the third row and store index 3.
int accountIndexOf(int tag) { return tag & 0xFFFF; }

// A nine-slice of the lobby sheets, sized, with its anchor and place in the parent.
void loginNineSlice(ge::Node* parent, const std::string& frame, const ge::Rect& insets, const ge::Size& size,
                    const ge::Vec2& anchor, const ge::Vec2& position) {
    ge::ui::Scale9Sprite* sprite = AddScale9Sprite(parent, insets, frame);
    if (!sprite) return;
    sprite->setContentSize(size);
    sprite->setAnchorPoint(anchor);
    sprite->setPosition(position);
}

} // namespace

// Builds the rows from nothing and expects an empty frame. OnWidgetClickB removes the old children
// first; without that, a second panel would be stacked on the first. With no accounts stored,
// nothing is shown.
void CLoginLayer::ShowAccountList() {
    CAppSettings* settings = CAppSettings::GetInstance();
    const int count = static_cast<int>(settings->GetAccounts().size());
    if (count == 0 || !m_accountListFrame) return;
    m_accountListFrame->setVisible(true);
    // Paired with RemoveModalTouchListener in HideAccountList, so each showing must be ended there
    // and not by hiding the frame alone.
    AddModalTouchListener(m_accountListFrame);

    const ge::Size listSize(kAccountListWidth, kAccountListHeight);
    // The panel only holds the list: a touch on it outside the rows must reach the screen.
    ge::ui::Layout* panel = AddLayout(m_accountListFrame, listSize);
    panel->setTouchEnabled(false);
    panel->setPosition(ge::Vec2(kAccountListWidth / 2, kAccountListHeight / 2));
    loginNineSlice(panel, "dropbg1.png", ge::Rect(10, 10, 2, 2), listSize, ge::Vec2(0.5f, 0.5f),
                   ge::Vec2(kAccountListWidth / 2, kAccountListHeight / 2));
    m_accountList = AddListView(panel, listSize);
    // The list hangs from its top left corner at height 174, the top edge of the panel, so it
    // covers the panel exactly.
    m_accountList->setAnchorPoint(ge::Vec2(0.0f, 1.0f));
    m_accountList->setPosition(ge::Vec2(0.0f, kAccountListHeight));
    m_accountList->setDirection(ge::ui::ScrollView::Direction::VERTICAL);
    m_accountList->setItemsMargin(0.0f);

    // The store is walked from its end so that its last entry comes first on the screen. Three
    // accounts give index 2 at place 0, index 1 at place 1 and index 0 at place 2, with tags 0x2,
    // 0x10001 and 0x20000.
    for (int index = count - 1, position = 0; index >= 0; --index, ++position) {
        std::string name, password;
        settings->GetAccount(index, name, password);
        const int tag = position << 16 | index;
        ge::ui::Layout* row = CreateLayout(ge::Size(296.0f, 58.0f));
        row->setTag(tag);
        row->addTouchEventListener([this](ge::Ref* sender, ge::ui::Widget::TouchEventType type) {
            OnWidgetTouchC(sender, type, kListItemAccount);
        });
        m_accountList->pushBackCustomItem(row);
        loginNineSlice(row, "dropline1.png", ge::Rect(0, 0, 40, 2), ge::Size(296, 2), ge::Vec2(0.0f, 0.0f),
                       ge::Vec2(2.0f, 0.0f));
        if (ge::Label* label = AddLabel(row, ge::Size(260.0f, 23.0f), true, 24.0f)) {
            label->setString(name);
            label->setTextColor(kLobbyBoxBrown);
            label->setAnchorPoint(ge::Vec2(0.0f, 0.5f));
            label->setPosition(ge::Vec2(5.0f, 29.0f));
        }
        ge::ui::Button* remove = AddButton(row, "bt_close2_nor.png", true, "bt_close2_press.png", "", 1);
        remove->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
        remove->setPosition(ge::Vec2(275.0f, 29.0f));
        // The button carries the same tag as its row. OnDeleteAccountClick receives only the
        // button and finds the row by comparing tags.
        remove->setTag(tag);
        remove->addTouchEventListener([this](ge::Ref* sender, ge::ui::Widget::TouchEventType type) {
            OnWidgetTouchA(sender, type, kBtnDeleteAccount);
        });
    }
}

// The rows stay in the hidden frame until the next opening rebuilds them. The visibility test
// makes repeated calls harmless, which matters because every touch that ends on the layer comes
// here.
void CLoginLayer::HideAccountList() {
    if (!m_accountListFrame || !m_accountListFrame->isVisible()) return;
    m_accountListFrame->setVisible(false);
    RemoveModalTouchListener(m_accountListFrame);
}

void CLoginLayer::OnAccountRowClick(ge::Ref* sender) {
    auto* row = dynamic_cast<ge::Node*>(sender);
    if (!row) return;
    // The store writes straight into the members the logon uses. The stars put in the box below
    // are for show and are not hashed here, so the remembered digest stays intact.
    CAppSettings::GetInstance()->GetAccount(accountIndexOf(row->getTag()), m_account, m_passwordDigest);
    if (m_accountBox) m_accountBox->setText(m_account.c_str());
    if (m_passwordBox) m_passwordBox->setText(m_passwordDigest.empty() ? "" : kLoginStars);
    HideAccountList();
}

void CLoginLayer::OnDeleteAccountClick(ge::Ref* sender) {
    auto* button = dynamic_cast<ge::Node*>(sender);
    if (!button || !m_accountList) return;
    // The tag is copied first, because the button is a child of the row removed below and may be
    // gone along with it.
    const int tag = button->getTag();
    const int removed = accountIndexOf(tag);
    ge::ui::Widget* doomed = nullptr;
    // The loop only looks for the row; the removal waits until it has ended, since removeItem
    // changes the container being walked.
    for (ge::ui::Widget* row : m_accountList->getItems()) {
        if (row->getTag() == tag) doomed = row;
    }
    if (doomed) m_accountList->removeItem(m_accountList->getIndex(doomed));
    CAppSettings::GetInstance()->RemoveAccount(removed);
    ScheduleOnce(kTaskSaveConfigure, "saveconfigure");
    // The store closed the gap: rows behind the removed one now carry an index one lower, so
    // each row and its button still act on the account whose name they show.
    for (ge::ui::Widget* row : m_accountList->getItems()) {
        const int index = accountIndexOf(row->getTag());
        if (index <= removed) continue;
        // Only the store index drops by one and the place bits stay, so tags remain unique. Of the
        // tags 0x2, 0x10001 and 0x20000, deleting index 1 takes away the middle row, turns 0x2
        // into 0x1 and leaves 0x20000 alone.
        const int moved = (row->getTag() & ~0xFFFF) | (index - 1);
        row->setTag(moved);
        for (ge::Node* child : row->getChildren()) {
            // The row's other children, its label and dividing line, carry no account tag, so only
            // the delete button is renumbered.
            if (dynamic_cast<ge::ui::Button*>(child)) child->setTag(moved);
        }
    }
}
