// Layer constants.
#include "platform/host/Layer.h"

namespace host {

const char* const kEAGLColorFormatRGBA8 = "EAGLColorFormatRGBA8";
const char* const kEAGLColorFormat565 = "EAGLColorFormat565";

} // namespace host
