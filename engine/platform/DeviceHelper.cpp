// DeviceHelper: the root view looked up, a failure logged. Main thread.
#include "platform/DeviceHelper.h"

#include "base/Log.h"
#include "platform/host/RootViewLookup.h"

namespace ge {

host::View* DeviceHelper::getRootView() {
    host::RootViewResult found = host::RootViewLookup::rootView();
    if (!found.view) logWarning("%s", found.error.c_str());
    return found.view;
}

} // namespace ge
