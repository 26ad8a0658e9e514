// DeviceHelper: finds the root view the device services put their own views under. Main thread.
#pragma once

namespace host {
class View;
}

namespace ge {

class DeviceHelper {
public:
    // Null, after logging "Could not find a root view.", when there is none.
    static host::View* getRootView();
};

} // namespace ge
