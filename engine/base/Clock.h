// The engine's one clock: seconds that never go back, which the director's frame time and so
// the scheduler and every action read. The host puts its run loop's clock here (the virtual one
// under --virtual-clock, which makes a run repeatable frame by frame); until it does, the
// process's monotonic clock. Any thread may read it; the host sets it on the main thread.
#pragma once

namespace ge {

using ClockReader = double (*)();

// Null puts the process's monotonic clock back.
void setClock(ClockReader reader);
double clockSeconds();

} // namespace ge
