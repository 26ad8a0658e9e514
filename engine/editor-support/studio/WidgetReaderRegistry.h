// The widget readers and the widget classes under their class names in the object factory, for
// the readers that make both by name from a file. A name already registered keeps its first
// creator. Main thread only.
#pragma once

namespace studio {

void registerWidgetReaders();

} // namespace studio
