// CVerifyCodeLayer: the shared widgets and ids of the code-proving screens. Main thread only.
#include "client/screens/account/CVerifyCodeLayer.h"

// Routes the shared clicks and timer ticks to the code flow, while Submit is left to the derived
// screen; ids it does not know are ignored.
void CVerifyCodeLayer::OnWidgetClickA(ge::Ref*, int id) {
    switch (id) {
    case kBtnBack: Close(); break;
    case kBtnGetCode: m_codeFlow.RequestSmsCode(); break;
    case kBtnSubmit: Submit(); break;
    default: break;
    }
}

void CVerifyCodeLayer::OnWidgetClickB(ge::Ref*, int id) {
    if (id == kLayoutPictureCode) m_codeFlow.RequestPictureCode();
}

void CVerifyCodeLayer::OnLayerTask(int taskId, float) {
    if (taskId == CVerifyCodeFlow::kCountdownTask) m_codeFlow.OnCountdownTick();
}

void CVerifyCodeLayer::StartCodeFlow() {
    // Binding comes first, because a picture request without a screen does nothing.
    m_codeFlow.Attach(this, m_pictureArea, m_mobileBox, m_pictureCodeBox, m_codeButton);
    m_codeFlow.RequestPictureCode();
}
