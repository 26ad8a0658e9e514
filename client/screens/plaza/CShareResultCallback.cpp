// CShareResultCallback: the share plugin's outcome shown in a message box. Main thread.
#include "client/screens/plaza/CShareResultCallback.h"

#include <string>

#include "client/base/IScreenOverlays.h"

void CShareResultCallback::onShareResult(int code, const char* message) {
    if (!m_owner) return;
    // The plugin's message is shown as it stands, never used as a format.
    const std::string text = code == 0 ? std::string("分享成功！") : "分享失败！（" + std::string(message ? message : "") + "）";
    IScreenOverlays* overlays = m_overlays ? m_overlays : IScreenOverlays::GetDefault();
    overlays->ShowMessageBox(m_owner, text, kMessageBoxOneButton, nullptr);
}
