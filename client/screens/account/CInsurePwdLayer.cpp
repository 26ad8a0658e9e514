// CInsurePwdLayer: the change form's checks, digests and its one lobby connection. Main thread.
#include "client/screens/account/CInsurePwdLayer.h"

#include <cstring>
#include <vector>

#include "base/CMD5Checksum.h"
#include "client/base/CommonHelpers.h"
#include "client/base/IScreenOverlays.h"
#include "client/data/CPlazaData.h"
#include "client/data/LobbyMessages.h"
#include "client/screens/account/AccountScreenParts.h"
#include "client/settings/CAppSettings.h"
#include "client/ui/ScreenOverlays.h"
#include "ui/UIButton.h"
#include "ui/UIEditBox.h"
#include "ui/UILayout.h"

namespace {

// Changes the bank password over a single lobby request. The digest made here is used for three
// things that must agree: the comparison with the stored one, the two values sent, and the new
// stored value. A submit runs CheckInput and, if that passes, StartModify; m_request then calls
// SendModify to write the message and ReadReply for what comes back. Success replaces the digest
// in the own user's data, which the next CheckInput compares against, while a refusal only shows a
// box.
std::string insureDigest(const std::string& password) {
    return CMD5Checksum::DigestToHex(password.data(), static_cast<int32_t>(password.size()));
}

} // namespace

CInsurePwdLayer::CInsurePwdLayer() = default;

// The request goes first: no event may reach a screen being destroyed.
CInsurePwdLayer::~CInsurePwdLayer() { m_request.Cancel(); }

CInsurePwdLayer* CInsurePwdLayer::create() {
    auto* layer = new CInsurePwdLayer();
    // If init fails, the layer is deleted here, which also runs the destructor's Cancel on a
    // request that was not started.
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

// The choice is made at each call, so overlays set after init still take effect.
IScreenOverlays* CInsurePwdLayer::Overlays() const { return m_overlays ? m_overlays : IScreenOverlays::GetDefault(); }

bool CInsurePwdLayer::init() {
    if (!CBaseLayer::init()) return false;
    const CAppSettings* settings = CAppSettings::GetInstance();
    float w = 0, h = 0;
    settings->GetVisibleSize(w, h);
    ge::ui::Layout* background = AddAccountScreenFrame(this, "insurepass/title_insurepass.png", &m_backButton);
    ge::ui::Layout* form = AddAccountForm(background, ge::Size(594, 272), ge::Vec2(w / 2 - 54, h / 2 + 52));
    AddAccountCaption(form, "新银行密码：", 180, 254);
    AddAccountCaption(form, "确认新密码：", 180, 150);
    AddAccountCaption(form, "旧银行密码：", 180, 46);
    // The limit of 33 lies well above the 15 characters of the hint, so an overlong entry is
    // refused by CheckInput rather than silently shortened.
    m_newBox = AddAccountEditBox(form, ge::Size(400, 64), ge::Vec2(194, 272), 33, "8--15个字符，必须含有字母及数字", true);
    m_repeatBox = AddAccountEditBox(form, ge::Size(400, 64), ge::Vec2(194, 168), 33, "必须与新银行密码一致", true);
    m_oldBox = AddAccountEditBox(form, ge::Size(400, 64), ge::Vec2(194, 68), 33, "输入旧银行密码进行修改验证", true);
    m_submitButton = AddAccountButton(this, this, "insurepass/btn_modifysub_nor.png",
                                      "insurepass/btn_modifysub_press.png", "", ge::Vec2(0.5f, 0.5f),
                                      ge::Vec2(settings->GetPosX(w / 2, 0), settings->GetPosY(h / 2 - 176, 0)),
                                      kBtnSubmit);
    return true;
}

void CInsurePwdLayer::OnWidgetClickA(ge::Ref*, int id) {
    // AddAccountScreenFrame binds the back button with kAccountBackButtonId, so kBtnBack has to
    // keep that same value, 0.
    switch (id) {
    case kBtnBack: Close(); break;
    case kBtnSubmit:
        if (CheckInput()) StartModify();
        break;
    default: break;
    }
}

bool CInsurePwdLayer::CheckInput() {
    const std::string newPassword = EditBoxText(m_newBox);
    const std::string repeat = EditBoxText(m_repeatBox);
    const std::string oldPassword = EditBoxText(m_oldBox);
    // The chain keeps only the first failure. With "abc12345" as the new password, "abc12346" as
    // the repeat and an empty old box, the first four tests pass and the player is told of the
    // mismatch; the empty old password is reported only at a later attempt.
    const char* failure = nullptr;
    if (newPassword.empty()) {
        failure = "请输入新的银行密码！";
    } else if (!IsValidPassword(newPassword)) {
        failure = "新的银行密码有误，请重新输入！";
    } else if (newPassword == oldPassword) {
        // An empty old box cannot end up here, since the new password is known to be non-empty by
        // now.
        failure = "新的银行密码与旧的银行密码不能相同，请重新输入！";
    } else if (repeat.empty()) {
        failure = "请重复新的银行密码！";
    } else if (repeat != newPassword) {
        failure = "新的银行密码输入不一致！";
    } else if (oldPassword.empty()) {
        failure = "请输入旧的银行密码！";
    } else {
        const tagOwnUserData& own = CPlazaData::GetInstance()->GetOwnUser();
        // The stored digest may fill its array, so its length is bounded by the array size. The
        // comparison is exact, so both sides need the same hex letter case, and an empty stored
        // digest matches no input.
        const std::string stored(own.bankPasswordDigest, strnlen(own.bankPasswordDigest, sizeof(own.bankPasswordDigest)));
        if (insureDigest(oldPassword) != stored) failure = "旧的银行密码有误，请重新输入！";
    }
    if (!failure) return true;
    Overlays()->ShowToast(this, failure, kToastOpacity, kToastCentre);
    return false;
}

void CInsurePwdLayer::StartModify() {
    // The input is not checked again here, so CheckInput must have passed. The callbacks capture
    // this screen, which is why the destructor cancels the request.
    m_request.Start(this, Overlays(), "正在修改银行密码......", [this](CClientSocket& socket) { SendModify(socket); },
                    [this](uint32_t command, const void* data, uint16_t size) { return ReadReply(command, data, size); });
}

void CInsurePwdLayer::SendModify(CClientSocket& socket) {
    // The digests of what is typed now go out; the lobby checks the old one against its own.
    const std::vector<uint8_t> payload = BuildModifyUserInfo(CPlazaData::GetInstance()->GetOwnUser(),
                                                             insureDigest(EditBoxText(m_newBox)),
                                                             insureDigest(EditBoxText(m_oldBox)));
    // The size travels as 16 bits, so the payload has to stay below 65536 bytes.
    socket.SendData(kMdmGpUserService, kSubGpModifyUserInfo, payload.data(), static_cast<uint16_t>(payload.size()));
}

CLobbyRequest::Read CInsurePwdLayer::ReadReply(uint32_t command, const void* data, uint16_t size) {
    // The main command is in the low 16 bits and the sub command in the high 16. The 104/146 reply
    // thus arrives as 146 * 65536 + 104 = 9568360.
    const auto mainCmd = static_cast<uint16_t>(command & 0xFFFF);
    const auto subCmd = static_cast<uint16_t>(command >> 16);
    // A message of another main command is reported as not ours, while an unexpected sub command
    // under our own main command counts as garbled. Neither finishes the request here.
    if (mainCmd != kMdmGpUserService) return CLobbyRequest::Read::kOther;
    if (subCmd != kSubGpUserInfoChanged) return CLobbyRequest::Read::kGarbled;
    // The request is finished before the result is looked at, because acceptance and refusal both
    // end it.
    m_request.Finish();
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Pointer and size are tested before the first byte is read; a reply without that byte falls
    // through to the failure text.
    if (data && size >= 1 && bytes[0] == kModifyUserInfoOk) {
        tagOwnUserData& own = CPlazaData::GetInstance()->GetOwnUser();
        const std::string digest = insureDigest(EditBoxText(m_newBox));
        // Clearing the whole array first and copying at most its size less one keeps a terminating
        // zero and leaves no remains of the old digest.
        std::memset(own.bankPasswordDigest, 0, sizeof(own.bankPasswordDigest));
        std::memcpy(own.bankPasswordDigest, digest.data(), std::min(digest.size(), sizeof(own.bankPasswordDigest) - 1));
        // The notice goes on the parent and has no callback, so closing it does not close this
        // screen.
        if (ge::Node* parent = getParent()) ShowInfoLayer(parent, {"银行密码修改成功！"}, nullptr);
        return CLobbyRequest::Read::kTaken;
    }
    // An empty reply is a failure as well, with a generic text.
    const std::string text = ReadLobbyText(data, size, 1);
    // The lobby's text is GBK and is converted to UTF-8 for display; the fixed text needs no
    // conversion. The box lies on this screen, so the form and its input remain for another try.
    Overlays()->ShowMessageBox(this, text.empty() ? "银行密码修改失败！" : GBK2UTF8(text.c_str()), kMessageBoxOneButton,
                               nullptr);
    return CLobbyRequest::Read::kTaken;
}
