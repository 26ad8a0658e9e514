// IPlazaNotices: the installed notices, and the log line when there are none. Main thread only.
#include "client/data/IPlazaNotices.h"

#include "base/Log.h"

namespace {

IPlazaNotices* g_plazaNotices = nullptr;  // not held: the application, for its life

} // namespace

IPlazaNotices* IPlazaNotices::Install(IPlazaNotices* notices) {
    IPlazaNotices* previous = g_plazaNotices;
    g_plazaNotices = notices;
    return previous;
}

void IPlazaNotices::Tell(const std::string& text) {
    if (g_plazaNotices) {
        g_plazaNotices->ShowNotice(text);
        return;
    }
    ge::logWarning("plaza: no notices are installed to tell the player: %s", text.c_str());
}
