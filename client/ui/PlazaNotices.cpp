// PlazaNotices: a toast on the running scene. Main thread only.
#include "client/ui/PlazaNotices.h"

#include "2d/node/Scene.h"
#include "client/base/CommonHelpers.h"
#include "client/base/IScreenOverlays.h"

void PlazaNotices::ShowNotice(const std::string& text) {
    IScreenOverlays::GetDefault()->ShowToast(GetRunningScene(), text, kToastOpacity, kToastCentre);
}
