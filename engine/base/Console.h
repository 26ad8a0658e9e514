// ge::Console: the debug console on a TCP port, owned by the director. The server, its
// commands and log forwarding come with the console's own subsystem; until then the object
// exists and listens nowhere. Main thread, except where the console's thread is named.
#pragma once

#include "base/Ref.h"

namespace ge {

class Console : public Ref {
public:
    Console();
    ~Console() override;

    // Whether log lines are mirrored to the console's clients.
    bool isForwardingLog() const { return forwardingLog; }

private:
    bool forwardingLog = false;
};

} // namespace ge
